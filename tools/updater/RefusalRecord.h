#pragma once

#include "RefusedUpdate.h"

#include <string>

// The updater's side of the refusal record beside the program. Only while
// holding the program folder's lock.

// Replaces the record with `refused`, whose run it names itself. Nothing
// happens when it cannot be written: the log still says why.
void RecordRefusal(const std::string& program, RefusedUpdate refused);

// Takes the record away: the update it told of is past.
void ForgetRefusal(const std::string& program);

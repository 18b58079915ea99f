#pragma once

#include "RefusedUpdate.h"

#include <string>

// The updater's side of the refusal record beside the program. Only while
// holding the program folder's lock.

// Replaces the record with `refused`. A refusal of the manifest the last
// record named keeps that record's run and, while the package keeps
// arriving wrong, counts on from it; any other starts a run of its own.
// Nothing happens when it cannot be written: the log still says why.
void RecordRefusal(const std::string& program, RefusedUpdate refused);

// Takes the record away: the update it told of is past.
void ForgetRefusal(const std::string& program);

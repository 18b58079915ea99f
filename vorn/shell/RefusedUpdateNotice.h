#pragma once

#include "RefusedUpdate.h"

#include <string>

// What the user is told of an update the updater refused: what was refused
// and why, in Chinese. The updater's own words (English) go to the log file
// only.
std::wstring RefusedUpdateText(const RefusedUpdate& refused);

// Tells the user of the refusal recorded beside `program`, once, and writes
// the updater's record of it to the log file: a refusal already told (the
// profile keeps which) is not told again.
void TellRefusedUpdateOnce(const std::string& program);
// The same for the installed program.
void TellRefusedUpdateOnce();

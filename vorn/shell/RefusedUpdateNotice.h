#pragma once

#include "RefusedUpdate.h"

#include <string>

// What the user is told of an update the updater refused: what was refused
// and why, in Chinese, with the updater's own words under it.
std::wstring RefusedUpdateText(const RefusedUpdate& refused);

// Tells the user of the refusal recorded beside `program`, once: a refusal
// already told (the profile keeps which) is not told again.
void TellRefusedUpdateOnce(const std::string& program);
// The same for the installed program.
void TellRefusedUpdateOnce();

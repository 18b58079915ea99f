#pragma once

#include "StepBounds.h"

#include <chrono>
#include <functional>

// Delivers what is queued for the UI thread until `done` holds; false when
// the time ran out first. By default a database step's bound: a step that
// takes longer names its own.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = step_bounds::kDatabaseStep);

#pragma once

#include <chrono>
#include <functional>

// Delivers what is queued for the UI thread until `done` holds; false when
// the time ran out first.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

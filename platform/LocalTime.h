#pragma once

namespace platform {

// The wall-clock time in the local time zone, split into its fields.
struct LocalTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

LocalTime LocalTimeNow();

} // namespace platform

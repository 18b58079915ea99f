#pragma once

// The program's version, as the update check and the status bar name it.
inline constexpr const char* kProgramVersion = "1.1.7";
inline constexpr const char* kFrameTitle = "Telmar外推管理平台 Ver:1.1.7";

#pragma once

// The application's title: the caption of the message boxes that do not say
// "提示".
inline constexpr wchar_t kAppTitle[] = L"Vorn";

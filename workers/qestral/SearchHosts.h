#pragma once

#include <string>

// The search engines' host names: VORN_BAIDU_HOST and VORN_SO360_HOST when
// set, else the engines' own.
std::string BaiduHost();
std::string So360Host();

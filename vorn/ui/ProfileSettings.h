#pragma once

#include <QString>

#include <string>

// The program's standard profile: a few values kept between runs under the
// application's key in the user's configuration folder.
namespace profile {

inline constexpr int kDefaultApplicationLook = 215;

// The key every value is kept under.
QString RegistryKey();

int ApplicationLook();
void SetApplicationLook(int look);
bool OutlookAnimation();
// Which refusal of the updater the user was last told of; empty: none.
std::string ToldUpdateRefusal();
void SetToldUpdateRefusal(const std::string& run);

} // namespace profile

#pragma once

#include <QString>

// The visual styles a user can choose; each is a style sheet made from one
// template and the style's colours.
namespace visual_styles {

bool IsKnownLook(int look);
// The style sheet of a known look; the default look's for any other number.
QString StyleSheet(int look);

} // namespace visual_styles

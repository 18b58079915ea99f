/*
 * Builds a look's Qt style sheet from one template read from the program's resources. The template
 * holds placeholders written as @name@, one for each entry of kNames. StyleSheet replaces every
 * occurrence with the colour at the same index in the chosen Look. A look number not in kLooks
 * gets the colours of profile::kDefaultApplicationLook.
 */
#include "VisualStyles.h"

#include "ProfileSettings.h"

#include <QFile>

#include <array>

namespace visual_styles {
namespace {

// One selectable look: its number and its colours, in kNames order.
struct Look {
    int id;
    // workspace, ribbonTop, ribbonBottom, page, border, accent, text, muted,
    // hover, hoverBorder, selected
    std::array<const char*, 11> colours;
};

// The placeholder names. A name's index is the index of its colour in every Look, so this list and
// the colour arrays must change together.
constexpr std::array<const char*, 11> kNames = {"workspace", "ribbonTop", "ribbonBottom",
                                                "page", "border", "accent", "text", "muted",
                                                "hover", "hoverBorder", "selected"};

// 205-210 are the older looks, 215-218 the four colours of the office look,
// 219 the Windows 7 look.
constexpr std::array<Look, 11> kLooks = {{
    {205, {"#808080", "#f0f0f0", "#d4d0c8", "#ece9d8", "#a0a0a0", "#0a246a", "#000000", "#404040", "#b6bdd2", "#0a246a", "#c1d2ee"}},
    {206, {"#8f8f8f", "#f7f6f3", "#e3e1da", "#f7f6f3", "#b1b0ab", "#316ac5", "#000000", "#555555", "#c1d2ee", "#316ac5", "#c1d2ee"}},
    {207, {"#6d8bc4", "#f0f4fd", "#c4d3f2", "#eef3fc", "#7f9db9", "#245edb", "#000000", "#3b4f77", "#ffe8a6", "#e0a030", "#ffd47a"}},
    {208, {"#7e9bd0", "#e3efff", "#a9c5f0", "#e3efff", "#6f90c8", "#2a5aa8", "#10233f", "#3d5a8a", "#ffeebf", "#f0b948", "#ffd47a"}},
    {209, {"#808080", "#f5f4ee", "#dfddd0", "#f5f4ee", "#aca899", "#316ac5", "#000000", "#555555", "#c1d2ee", "#316ac5", "#c1d2ee"}},
    {210, {"#9ba7b7", "#eef0f4", "#cfd6e5", "#eef0f4", "#9ea9ba", "#3d6aa8", "#1b293e", "#4b5a70", "#ffefbb", "#e5c365", "#ffe8a6"}},
    {215, {"#abc1de", "#e3edf9", "#c2d9f2", "#dbe7f7", "#8db2e3", "#1e5aa8", "#15428b", "#3e6aaa", "#ffe9a8", "#f1c15f", "#ffd47a"}},
    {216, {"#535353", "#5e5e5e", "#383838", "#e5e6e7", "#3a3a3a", "#d37a1c", "#111111", "#4c4c4c", "#ffe9a8", "#f1c15f", "#ffd47a"}},
    {217, {"#c2c5cb", "#f4f5f7", "#dfe1e6", "#eff0f2", "#a7abb0", "#5b6a80", "#3b3b3b", "#5c5c5c", "#ffe9a8", "#f1c15f", "#ffd47a"}},
    {218, {"#a0c4c8", "#e5f3f4", "#bfdde0", "#e0f0f1", "#87b7bc", "#237d87", "#16464c", "#3a6c72", "#ffe9a8", "#f1c15f", "#ffd47a"}},
    {219, {"#d6dbe9", "#ffffff", "#e7ecf5", "#f5f6f7", "#b9c9da", "#1979ca", "#1e395b", "#4b6284", "#dde9f7", "#a8c8eb", "#cce4f7"}},
}};

// Linear search over kLooks. Returns nullptr when no look has that number.
const Look* FindLook(int look)
{
    for (const Look& candidate : kLooks)
        if (candidate.id == look)
            return &candidate;
    return nullptr;
}

// The template is read anew on every call. The ":/" prefix names a file compiled into the
// program's Qt resources.
QString Template()
{
    QFile file(QStringLiteral(":/vorn/styles/look.qss"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

bool IsKnownLook(int look)
{
    return FindLook(look) != nullptr;
}

QString StyleSheet(int look)
{
    const Look* chosen = FindLook(look);
    // An unknown number, such as 300, gets the default look's colours rather than an empty sheet.
    if (!chosen)
        chosen = FindLook(profile::kDefaultApplicationLook);
    QString sheet = Template();
    // For example, with look 219, i = 5 replaces every "@accent@" with "#1979ca". A placeholder
    // whose name is not in kNames stays in the sheet as written.
    for (size_t i = 0; i < kNames.size(); ++i)
        sheet.replace(QLatin1Char('@') + QLatin1String(kNames[i]) + QLatin1Char('@'),
                      QLatin1String(chosen->colours[i]));
    return sheet;
}

} // namespace visual_styles

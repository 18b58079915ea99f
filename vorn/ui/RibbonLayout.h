#pragma once

#include <QString>

#include <optional>
#include <vector>

// What the ribbon shows, as read from its layout file: the application
// button's menu and the categories with their panels and commands.
struct RibbonElement {
    enum class Kind { LargeButton, SmallButton, CheckBox, Link };
    Kind kind = Kind::LargeButton;
    unsigned int id = 0;
    QString label;
};

struct RibbonPanel {
    QString label;
    std::vector<RibbonElement> elements;
};

struct RibbonCategory {
    QString label;
    std::vector<RibbonPanel> panels;
};

struct RibbonMenuItem {
    unsigned int id = 0;  // 0 for a submenu
    QString label;
    std::vector<RibbonMenuItem> items;  // a submenu's entries
};

struct RibbonLayout {
    unsigned int applicationId = 0;
    QString applicationLabel;
    std::vector<RibbonMenuItem> applicationMenu;
    // Index 0 stands for the application button's category, so that a
    // category's index here is its index in the ribbon.
    std::vector<RibbonCategory> categories;
};

// Reads a layout; nothing when the text is not a well-formed layout.
std::optional<RibbonLayout> ParseRibbonLayout(const QByteArray& xml);

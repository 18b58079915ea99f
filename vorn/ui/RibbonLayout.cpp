/*
 * Parses the ribbon's XML layout into a RibbonLayout with one QXmlStreamReader, depth first. The
 * root must be <ribbon>. Each child of it is either <application>, whose id, label and nested menu
 * are read by ReadMenu, or a category, whose panels are read by ReadCategory and ReadPanel. Every
 * loop ends when readNextStartElement meets its parent's end tag, so each helper returns with the
 * reader just past the element it was given.
 */
#include "RibbonLayout.h"

#include <QXmlStreamReader>

namespace {

unsigned int IdOf(const QXmlStreamReader& reader)
{
    // toUInt yields 0 for a missing or non-numeric id, so such an entry reads as id 0, the value a
    // submenu carries.
    return reader.attributes().value(QStringLiteral("id")).toUInt();
}

QString LabelOf(const QXmlStreamReader& reader)
{
    return reader.attributes().value(QStringLiteral("label")).toString();
}

std::optional<RibbonElement::Kind> ElementKind(const QXmlStreamReader& reader)
{
    const auto name = reader.name();
    // Any size other than "small", including no size at all, gives a large button.
    if (name == QStringLiteral("button"))
        return reader.attributes().value(QStringLiteral("size")) == QStringLiteral("small")
                   ? RibbonElement::Kind::SmallButton
                   : RibbonElement::Kind::LargeButton;
    if (name == QStringLiteral("check"))
        return RibbonElement::Kind::CheckBox;
    if (name == QStringLiteral("link"))
        return RibbonElement::Kind::Link;
    return std::nullopt;
}

// Reads the entries of <application> or of a <menu> inside it.
void ReadMenu(QXmlStreamReader& reader, std::vector<RibbonMenuItem>& items)
{
    // Any element becomes an item. Only <menu> recurses into its children; any other element's
    // content is skipped.
    while (reader.readNextStartElement()) {
        RibbonMenuItem item{IdOf(reader), LabelOf(reader), {}};
        if (reader.name() == QStringLiteral("menu"))
            ReadMenu(reader, item.items);
        else
            reader.skipCurrentElement();
        items.push_back(std::move(item));
    }
}

void ReadPanel(QXmlStreamReader& reader, RibbonPanel& panel)
{
    while (reader.readNextStartElement()) {
        if (auto kind = ElementKind(reader))
            panel.elements.push_back({*kind, IdOf(reader), LabelOf(reader)});
        else
            reader.raiseError(QStringLiteral("unknown ribbon element"));
        // Runs after the error too. Once raiseError is called the reader stops, so the loop ends
        // and the error reaches ParseRibbonLayout.
        reader.skipCurrentElement();
    }
}

void ReadCategory(QXmlStreamReader& reader, RibbonCategory& category)
{
    while (reader.readNextStartElement()) {
        // Every child of a category is taken as a panel, whatever its element name.
        RibbonPanel panel{LabelOf(reader), {}};
        ReadPanel(reader, panel);
        category.panels.push_back(std::move(panel));
    }
}

} // namespace

std::optional<RibbonLayout> ParseRibbonLayout(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QStringLiteral("ribbon"))
        return std::nullopt;
    RibbonLayout layout;
    // The placeholder is pushed before any category is read, so that the first real category lands
    // at index 1.
    layout.categories.emplace_back();  // the application button's category
    while (reader.readNextStartElement()) {
        if (reader.name() == QStringLiteral("application")) {
            layout.applicationId = IdOf(reader);
            layout.applicationLabel = LabelOf(reader);
            ReadMenu(reader, layout.applicationMenu);
        } else {
            // Every top-level element not named application is read as a category.
            RibbonCategory category{LabelOf(reader), {}};
            ReadCategory(reader, category);
            layout.categories.push_back(std::move(category));
        }
    }
    // Any error, whether malformed XML or an unknown panel element, discards everything read so
    // far.
    if (reader.hasError())
        return std::nullopt;
    // This is set last, so it holds the label even when <application> came after the categories.
    // Without <application> it stays empty.
    layout.categories.front().label = layout.applicationLabel;
    return layout;
}

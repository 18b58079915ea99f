#include "Workbook.h"

#include "CodePage.h"
#include "ZipArchive.h"

#include <pugixml.hpp>

#include <charconv>
#include <vector>

namespace {

// The size of a sheet in the format; a reference beyond it is damage.
constexpr unsigned int kMaxRows = 1048576;
constexpr unsigned int kMaxColumns = 16384;

// Writers differ in namespace prefixes ("x:sheet"), so elements are matched
// by local name.
bool IsNamed(const pugi::xml_node& node, std::string_view localName)
{
    const std::string_view name = node.name();
    const size_t colon = name.find(':');
    return (colon == std::string_view::npos ? name : name.substr(colon + 1)) == localName;
}

pugi::xml_node FirstChild(const pugi::xml_node& parent, std::string_view localName)
{
    for (const pugi::xml_node& child : parent.children())
        if (IsNamed(child, localName))
            return child;
    return {};
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

template <class Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// Part names have no leading '/': "xl/workbook.xml".
std::string FolderOf(const std::string& part) { return part.substr(0, part.rfind('/') + 1); }

// A relationship's target taken relative to the part that names it.
std::optional<std::string> ResolveTarget(const std::string& sourcePart, std::string_view target)
{
    std::string path = target.starts_with('/') ? std::string(target.substr(1))
                                               : FolderOf(sourcePart) + std::string(target);
    std::vector<std::string> segments;
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (segments.empty())
                return std::nullopt;
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& segment : segments)
        resolved += (resolved.empty() ? "" : "/") + segment;
    return resolved;
}

std::unique_ptr<pugi::xml_document> ParsePart(ZipArchive& archive, const std::string& part)
{
    const std::optional<std::string> bytes = archive.Read(part);
    if (!bytes)
        return nullptr;
    auto document = std::make_unique<pugi::xml_document>();
    // Keep a text that is only blanks (a cell holding " "); it is the value.
    if (!document->load_buffer(bytes->data(), bytes->size(),
                               pugi::parse_default | pugi::parse_ws_pcdata_single))
        return nullptr;
    return document;
}

struct Relationship {
    std::string id;
    std::string type;
    std::string part;
};

// The relationships of a part ("" for the package itself), from its
// "_rels/<name>.rels" part; external targets are left out.
std::optional<std::vector<Relationship>> ReadRelationships(ZipArchive& archive,
                                                           const std::string& sourcePart)
{
    const std::string name = sourcePart.substr(FolderOf(sourcePart).size());
    const auto document = ParsePart(archive, FolderOf(sourcePart) + "_rels/" + name + ".rels");
    if (!document)
        return std::nullopt;
    std::vector<Relationship> relationships;
    for (const pugi::xml_node& entry : FirstChild(*document, "Relationships").children()) {
        if (!IsNamed(entry, "Relationship") ||
            std::string_view(entry.attribute("TargetMode").value()) == "External")
            continue;
        const auto part = ResolveTarget(sourcePart, entry.attribute("Target").value());
        if (part)
            relationships.push_back({entry.attribute("Id").value(), entry.attribute("Type").value(), *part});
    }
    return relationships;
}

const Relationship* FindRelationship(const std::vector<Relationship>& relationships,
                                     std::string_view typeEnd)
{
    for (const Relationship& relationship : relationships)
        if (EndsWith(relationship.type, typeEnd))
            return &relationship;
    return nullptr;
}

// The text of a string item (<si> or <is>): its own <t> or the <t> of each
// rich-text run. Phonetic runs (<rPh>) are readings, not part of the text.
std::wstring ItemText(const pugi::xml_node& item)
{
    std::string text;
    for (const pugi::xml_node& child : item.children()) {
        if (IsNamed(child, "t"))
            text += child.child_value();
        else if (IsNamed(child, "r"))
            text += FirstChild(child, "t").child_value();
    }
    return codepage::Utf8ToWide(text);
}

struct CellPosition {
    unsigned int row;
    unsigned int column;
};

// "B12" -> row 11, column 1.
std::optional<CellPosition> ParseCellReference(std::string_view reference)
{
    size_t letters = 0;
    unsigned int column = 0;
    for (; letters < reference.size() && letters < 3; ++letters) {
        const char c = reference[letters];
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + static_cast<unsigned int>(c - 'A' + 1);
    }
    const auto row = ParseNumber<unsigned int>(reference.substr(letters));
    if (letters == 0 || column > kMaxColumns || !row || *row == 0 || *row > kMaxRows)
        return std::nullopt;
    return CellPosition{*row - 1, column - 1};
}

// A cell's value by its type attribute; nullopt when the cell is damaged.
std::optional<CellValue> ValueOf(const pugi::xml_node& cell, const std::vector<std::wstring>& sharedStrings)
{
    const std::string_view type = cell.attribute("t").value();
    if (type == "inlineStr") {
        const pugi::xml_node item = FirstChild(cell, "is");
        return item ? CellValue(ItemText(item)) : CellValue();
    }
    const pugi::xml_node valueNode = FirstChild(cell, "v");
    if (!valueNode)
        return CellValue();
    const std::string_view value = valueNode.child_value();
    if (type == "s") {
        const auto index = ParseNumber<size_t>(value);
        if (!index || *index >= sharedStrings.size())
            return std::nullopt;
        return sharedStrings[*index];
    }
    if (type == "str" || type == "d")
        return codepage::Utf8ToWide(value);
    if (type == "b")
        return value == "1";
    if (type == "e")
        return CellValue();
    if (type.empty() || type == "n") {
        if (value.empty())
            return CellValue();
        const auto number = ParseNumber<double>(value);
        return number ? std::optional<CellValue>(*number) : std::nullopt;
    }
    return std::nullopt;
}

// Rows and cells may leave out their reference; they then follow the one
// before.
std::optional<SheetCells> ReadCells(const pugi::xml_document& sheet,
                                    const std::vector<std::wstring>& sharedStrings)
{
    const pugi::xml_node data = FirstChild(FirstChild(sheet, "worksheet"), "sheetData");
    if (!data)
        return std::nullopt;
    SheetCells cells;
    unsigned int nextRow = 0;
    for (const pugi::xml_node& row : data.children()) {
        if (!IsNamed(row, "row"))
            continue;
        unsigned int rowIndex = nextRow;
        if (const pugi::xml_attribute number = row.attribute("r")) {
            const auto parsed = ParseNumber<unsigned int>(number.value());
            if (!parsed || *parsed == 0 || *parsed > kMaxRows)
                return std::nullopt;
            rowIndex = *parsed - 1;
        }
        CellPosition position{rowIndex, 0};
        for (const pugi::xml_node& cell : row.children()) {
            if (!IsNamed(cell, "c"))
                continue;
            if (const pugi::xml_attribute reference = cell.attribute("r")) {
                const auto parsed = ParseCellReference(reference.value());
                if (!parsed)
                    return std::nullopt;
                position = *parsed;
            }
            if (position.column >= kMaxColumns)
                return std::nullopt;
            const std::optional<CellValue> value = ValueOf(cell, sharedStrings);
            if (!value)
                return std::nullopt;
            cells.Put(position.row, position.column, *value);
            ++position.column;
        }
        nextRow = rowIndex + 1;
    }
    return cells;
}

struct SheetEntry {
    std::wstring name;
    std::string relationshipId;
};

// The relationship id of a <sheet> sits in the relationships namespace,
// whatever its prefix ("r:id").
std::string RelationshipIdOf(const pugi::xml_node& sheet)
{
    for (const pugi::xml_attribute& attribute : sheet.attributes())
        if (EndsWith(attribute.name(), ":id"))
            return attribute.value();
    return {};
}

class OpenXmlWorkbook final : public Workbook {
public:
    OpenXmlWorkbook(ZipArchive archive, std::vector<Relationship> relationships,
                    std::vector<SheetEntry> sheets)
        : archive_(std::move(archive)), relationships_(std::move(relationships)), sheets_(std::move(sheets))
    {
    }

    std::optional<std::vector<CellValue>> ReadColumn(std::wstring_view sheet, std::wstring_view title) override
    {
        const std::optional<SheetCells> cells = ReadSheet(sheet);
        return cells ? cells->Column(title) : std::nullopt;
    }

private:
    std::optional<SheetCells> ReadSheet(std::wstring_view name)
    {
        for (const SheetEntry& sheet : sheets_) {
            if (!SameSheetName(sheet.name, name))
                continue;
            const Relationship* part = FindById(sheet.relationshipId);
            const std::vector<std::wstring>* sharedStrings = SharedStrings();
            if (!part || !sharedStrings)
                return std::nullopt;
            const auto document = ParsePart(archive_, part->part);
            return document ? ReadCells(*document, *sharedStrings) : std::nullopt;
        }
        return std::nullopt;
    }

    const Relationship* FindById(const std::string& id) const
    {
        for (const Relationship& relationship : relationships_)
            if (relationship.id == id)
                return &relationship;
        return nullptr;
    }

    // Read once; a workbook without any text cell has no such part.
    const std::vector<std::wstring>* SharedStrings()
    {
        if (sharedStrings_)
            return &*sharedStrings_;
        const Relationship* part = FindRelationship(relationships_, "/sharedStrings");
        std::vector<std::wstring> strings;
        if (part) {
            const auto document = ParsePart(archive_, part->part);
            if (!document)
                return nullptr;
            for (const pugi::xml_node& item : FirstChild(*document, "sst").children())
                if (IsNamed(item, "si"))
                    strings.push_back(ItemText(item));
        }
        sharedStrings_ = std::move(strings);
        return &*sharedStrings_;
    }

    ZipArchive archive_;
    std::vector<Relationship> relationships_;
    std::vector<SheetEntry> sheets_;
    std::optional<std::vector<std::wstring>> sharedStrings_;
};

} // namespace

std::unique_ptr<Workbook> OpenOpenXmlWorkbook(const std::string& path)
{
    std::optional<ZipArchive> archive = ZipArchive::Open(path);
    if (!archive)
        return nullptr;
    const auto packageRelationships = ReadRelationships(*archive, "");
    const Relationship* workbookPart =
        packageRelationships ? FindRelationship(*packageRelationships, "/officeDocument") : nullptr;
    if (!workbookPart)
        return nullptr;
    auto relationships = ReadRelationships(*archive, workbookPart->part);
    const auto workbook = ParsePart(*archive, workbookPart->part);
    if (!relationships || !workbook)
        return nullptr;
    std::vector<SheetEntry> sheets;
    for (const pugi::xml_node& sheet : FirstChild(FirstChild(*workbook, "workbook"), "sheets").children())
        if (IsNamed(sheet, "sheet"))
            sheets.push_back({codepage::Utf8ToWide(sheet.attribute("name").value()), RelationshipIdOf(sheet)});
    return std::make_unique<OpenXmlWorkbook>(std::move(*archive), std::move(*relationships), std::move(sheets));
}

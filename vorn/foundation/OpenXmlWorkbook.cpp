#include "Workbook.h"

#include "CodePage.h"
#include "ZipArchive.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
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

// Which cell formats show their number as a date or a time: per cell
// format (the "s" of a cell), and the day the serial numbers count from.
struct DateFormats {
    std::vector<bool> dated;
    bool from1904 = false;

    bool Dated(std::string_view style) const
    {
        const auto index = ParseNumber<size_t>(style);
        return index && *index < dated.size() && dated[*index];
    }
};

// The built-in number formats that show a date or a time: the general ones
// and those of the Chinese, Japanese and Korean settings.
bool IsBuiltInDateFormat(unsigned int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format code that shows a date or a time: one of y, m, d, h, s outside
// quoted text, escaped characters and bracketed colours, conditions and
// currencies ("[h]" elapsed hours count).
bool IsDateFormatCode(std::string_view code)
{
    for (size_t at = 0; at < code.size(); ++at) {
        const char c = code[at];
        if (c == '"') {
            at = std::min(code.find('"', at + 1), code.size());
        } else if (c == '\\' || c == '_' || c == '*') {
            ++at;
        } else if (c == '[') {
            const size_t end = std::min(code.find(']', at), code.size());
            const std::string_view inside = code.substr(at + 1, end - at - 1);
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos)
                return true;
            at = end;
        } else if (std::string_view("yYmMdDhHsS").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

DateFormats ReadDateFormats(ZipArchive& archive, const std::vector<Relationship>& relationships)
{
    DateFormats formats;
    const Relationship* part = FindRelationship(relationships, "/styles");
    const auto document = part ? ParsePart(archive, part->part) : nullptr;
    if (!document)
        return formats;
    const pugi::xml_node styleSheet = FirstChild(*document, "styleSheet");
    std::vector<unsigned int> customDates;
    for (const pugi::xml_node& format : FirstChild(styleSheet, "numFmts").children())
        if (IsNamed(format, "numFmt") && IsDateFormatCode(format.attribute("formatCode").value()))
            customDates.push_back(format.attribute("numFmtId").as_uint());
    for (const pugi::xml_node& xf : FirstChild(styleSheet, "cellXfs").children()) {
        if (!IsNamed(xf, "xf"))
            continue;
        const unsigned int id = xf.attribute("numFmtId").as_uint();
        formats.dated.push_back(IsBuiltInDateFormat(id) ||
                                std::find(customDates.begin(), customDates.end(), id) != customDates.end());
    }
    return formats;
}

// A serial day number as year-month-day, with hh:mm:ss when it has a time
// of day, or the time alone before the first day. The 1900 system counts
// 29 February 1900, a day that never was, so its days before 1 March 1900
// count from 31 December 1899 and the later ones from 30 December.
std::wstring DateText(double serial, bool from1904)
{
    const long long seconds = std::llround(serial * 86400.0);
    long long days = seconds / 86400;
    const long long time = seconds % 86400;
    // Days since 1970-01-01 of the serial's day.
    days += from1904 ? -24107 : days < 61 ? -25568 : -25569;
    char text[40];
    const auto clock = [&](char* at, size_t size) {
        std::snprintf(at, size, "%02lld:%02lld:%02lld", time / 3600, time / 60 % 60, time % 60);
    };
    if (seconds < 86400 && !from1904) {
        clock(text, sizeof text);
        return codepage::Utf8ToWide(text);
    }
    // Civil date from a day count (proleptic Gregorian).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2);
    int written = std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
    if (time != 0) {
        text[written++] = ' ';
        clock(text + written, sizeof text - size_t(written));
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

// A cell's value by its type attribute and, for a number, its format;
// nullopt when the cell is damaged. `row` from 0.
std::optional<CellValue> ValueOf(const pugi::xml_node& cell, unsigned int row,
                                 const std::vector<std::wstring>& sharedStrings, const DateFormats& dates)
{
    const std::string_view type = cell.attribute("t").value();
    if (type == "inlineStr") {
        const pugi::xml_node item = FirstChild(cell, "is");
        return item ? CellValue(ItemText(item)) : CellValue();
    }
    const pugi::xml_node valueNode = FirstChild(cell, "v");
    if (!valueNode)
        return FirstChild(cell, "f") ? CellValue(UncomputedFormula{}) : CellValue();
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
        if (!number)
            return std::nullopt;
        if (dates.Dated(cell.attribute("s").value()) && std::isfinite(*number) && *number >= 0 && *number < 3e6)
            return DateCell{DateText(*number, dates.from1904), row + 1};
        return *number;
    }
    return std::nullopt;
}

// Rows and cells may leave out their reference; they then follow the one
// before.
std::optional<SheetCells> ReadCells(const pugi::xml_document& sheet,
                                    const std::vector<std::wstring>& sharedStrings, const DateFormats& dates)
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
            const std::optional<CellValue> value = ValueOf(cell, position.row, sharedStrings, dates);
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
                    std::vector<SheetEntry> sheets, bool from1904)
        : archive_(std::move(archive)), relationships_(std::move(relationships)), sheets_(std::move(sheets))
    {
        dates_ = ReadDateFormats(archive_, relationships_);
        dates_.from1904 = from1904;
    }

    std::optional<SheetColumn> ReadColumn(std::wstring_view sheet, std::wstring_view title) override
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
            return document ? ReadCells(*document, *sharedStrings, dates_) : std::nullopt;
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
    DateFormats dates_;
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
    const pugi::xml_node root = FirstChild(*workbook, "workbook");
    std::vector<SheetEntry> sheets;
    for (const pugi::xml_node& sheet : FirstChild(root, "sheets").children())
        if (IsNamed(sheet, "sheet"))
            sheets.push_back({codepage::Utf8ToWide(sheet.attribute("name").value()), RelationshipIdOf(sheet)});
    const bool from1904 = FirstChild(root, "workbookPr").attribute("date1904").as_bool();
    return std::make_unique<OpenXmlWorkbook>(std::move(*archive), std::move(*relationships), std::move(sheets),
                                             from1904);
}

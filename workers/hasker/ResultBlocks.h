#pragma once

#include "MyString.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The blocks of a Baidu result page, found by the id attributes the page
// gives them: natural results numbered across pages, and three families of
// promotion blocks.
namespace BAIDUSEARCH_QV {

// Where a block stands in the page: [start, end) in bytes.
struct Block {
    std::size_t start = 0;
    std::size_t end = 0;
};

enum class BlockTag { Table, Td, Div };

// The block whose opening tag carries ` id=` + idText (the id with its double
// quotes, so "1" never matches "11"), searched from `from`, up to the closing
// tag that matches its opening tag. None when there is no such opening tag or
// the page ends before its closing tag.
std::optional<Block> FindBlock(BlockTag tag, std::string_view idText, std::string_view page, std::size_t from);

// The first link target of a block; "about:blank" when it has none.
MYSTRING_QV::CMyString FirstLink(std::string_view block);

// The four lists of one result page and the questions asked about them.
// Page and stop flag belong to the reader: once the flag is set, parsing
// ends and every getter gives false without touching its output. A block
// read after the page has changed under it gives only what is left of it.
class CResultBlocks {
public:
    CResultBlocks(const std::string& page, const std::atomic<bool>& stopped) : page_(page), stopped_(stopped) {}

    // Fills the lists anew (page number 1..5). True when the page has at
    // least one right-hand promotion block.
    bool Parse(int pageNumber);
    // Empties the natural list; the promotion lists stay.
    void ClearNatural() { natural_.clear(); }

    bool GetNaturalLinks(std::vector<MYSTRING_QV::CMyString>& out) const;
    bool GetPromotionLinks1(std::vector<MYSTRING_QV::CMyString>& out) const;
    bool GetPromotionLinks2(std::vector<MYSTRING_QV::CMyString>& out) const;
    bool GetPromotionLinks3(std::vector<MYSTRING_QV::CMyString>& out) const;
    // Per right-hand block: the text of its last font element.
    bool GetRightTexts(std::vector<MYSTRING_QV::CMyString>& out) const;
    // Per natural block: its last date, "0000-00-00" when it has none.
    bool GetNaturalDates(std::vector<MYSTRING_QV::CMyString>& out) const;

    // The 1-based place on this page of the first natural block holding a
    // match of `pattern`; -1 when none.
    int FindNaturalPosition(const char* pattern) const;
    // The 1-based place within the first promotion family (0, 1, 2 into
    // `group`) holding a match of `pattern`; -1 and group -1 when none.
    int FindPromotionPosition(const char* pattern, int* group) const;

private:
    // Blocks for `ids` in order, each searched from the end of the one
    // before; the list ends at the first id that is not found.
    std::vector<Block> FindSeries(BlockTag tag, const std::vector<std::string>& ids, std::size_t from) const;
    std::string_view Text(const Block& block) const;
    bool Links(const std::vector<Block>& blocks, std::vector<MYSTRING_QV::CMyString>& out) const;

    const std::string& page_;
    const std::atomic<bool>& stopped_;
    std::vector<Block> natural_;
    std::vector<Block> group1_;
    std::vector<Block> group2_;
    std::vector<Block> group3_;
};

} // namespace BAIDUSEARCH_QV

#pragma once

#include <vector>

// How a natural-rank cell sorts. The keyword engine writes one "第N" per
// group domain it found ("第7", "第3,第12"), and "-" when it found none; a
// cell not checked since the last start reads "-1". Ranked cells order by
// their numbers, the first and then the next; a cell without a rank comes
// after every ranked one; cells with the same numbers order by their bytes.
// Text in the program's code page; the key points into it.
class RankKey {
public:
    explicit RankKey(const char* cell);

    bool operator<(const RankKey& other) const;
    // The N of each "第N", in the cell's order; empty without a rank.
    const std::vector<unsigned>& Numbers() const { return numbers_; }

private:
    const char* cell_;
    std::vector<unsigned> numbers_;
};

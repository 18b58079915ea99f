/*
 * Computes a user's edit of a line list as counted additions and removals, then replays it on
 * whatever list is stored now. The constructor matches trimmed, non-blank shown and edited lines
 * by count and records, for each touched line, how often it was shown. ApplyTo turns these into
 * target counts, removes surplus copies from the end of the held list, inserts missing ones beside
 * their predecessor and reports lines where another write disagreed.
 */
#include "LineChange.h"

#include "WhiteSpace.h"

#include <algorithm>

namespace {

using Counts = std::map<std::string, int>;

// A line as it compares: "" for a blank one, which no change touches.
std::string Meant(std::string_view line) { return std::string(TrimAnsiWhiteSpace(line)); }

std::vector<std::string> MeantLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> meant;
    for (const std::string& line : lines)
        if (std::string trimmed = Meant(line); !trimmed.empty())
            meant.push_back(std::move(trimmed));
    return meant;
}

Counts CountOf(const std::vector<std::string>& lines)
{
    Counts counts;
    for (const std::string& line : lines)
        ++counts[Meant(line)];
    return counts;
}

int CountIn(const Counts& counts, const std::string& line)
{
    const auto found = counts.find(line);
    return found == counts.end() ? 0 : found->second;
}

} // namespace

LineChange::LineChange(const std::vector<std::string>& shownLines, const std::vector<std::string>& editedLines)
{
    const std::vector<std::string> shown = MeantLines(shownLines);
    const std::vector<std::string> edited = MeantLines(editedLines);
    const Counts shownCounts = CountOf(shown);
    Counts unmatched = shownCounts;
    // Example: shown a,a,b and edited a,c. The edited a uses up one shown a. The c has no shown
    // copy left, so it is added after a. The next loop then removes the leftover a and the b, and
    // shownCounts_ becomes a:2, b:1, c:0.
    for (std::size_t i = 0; i < edited.size(); ++i) {
        int& left = unmatched[edited[i]];
        if (left > 0)
            --left;
        else
            added_.push_back({edited[i], i == 0 ? std::nullopt : std::optional<std::string>(edited[i - 1])});
    }
    for (const std::string& line : shown) {
        int& left = unmatched[line];
        if (left > 0) {
            --left;
            removed_.push_back(line);
        }
    }
    for (const AddedLine& added : added_)
        shownCounts_[added.line] = CountIn(shownCounts, added.line);
    for (const std::string& line : removed_)
        shownCounts_[line] = CountIn(shownCounts, line);
}

ListMerge LineChange::ApplyTo(const std::vector<std::string>& held) const
{
    ListMerge merge{held, {}, {}, {}, {}};
    Counts count = CountOf(held);

    // The count the user left each changed line at: theirs, whatever the
    // list held meanwhile.
    Counts wanted = shownCounts_;
    for (const AddedLine& added : added_)
        ++wanted[added.line];
    for (const std::string& line : removed_)
        --wanted[line];
    // A line is overridden when its held count matches neither the shown nor the wanted count. It
    // is unmatched when the user lowered its count and the held list is already at or below that.
    // The map iterates in byte order, so each line appears once.
    for (const auto& [line, shownCount] : shownCounts_) {
        const int now = CountIn(count, line);
        if (now != shownCount && now != wanted[line])
            merge.overridden.push_back(line);
        if (wanted[line] < shownCount && now <= wanted[line])
            merge.unmatched.push_back(line);
    }

    std::vector<std::string>& lines = merge.lines;
    // Walks backward so surplus copies go from the end. The erase returns the following element,
    // which the next decrement steps past. The taken list keeps the stored text, blanks included,
    // so a caller can find the stored row.
    for (auto line = lines.end(); line != lines.begin();) {
        --line;
        const std::string meant = Meant(*line);
        const auto target = wanted.find(meant);
        if (target != wanted.end() && count[meant] > target->second) {
            --count[meant];
            merge.taken.push_back(*line);
            line = lines.erase(line);
        }
    }

    // Lines put in one after the other follow each other without a search.
    std::size_t lastPut = lines.size();
    const auto put = [&](const std::string& line, std::size_t at) {
        lines.insert(lines.begin() + std::ptrdiff_t(at), line);
        ++count[line];
        merge.put.push_back(line);
        lastPut = at;
    };
    // Skips an addition another write already made. A line with no predecessor goes to the top.
    // Otherwise it goes right after the last line put when that is its predecessor, else after the
    // first matching line. A predecessor that is missing makes find_if give size+1, which is
    // clamped to the end.
    for (const AddedLine& added : added_) {
        if (count[added.line] >= wanted[added.line])
            continue;
        std::size_t at = 0;
        const auto follows = [&](const std::string& line) { return TrimAnsiWhiteSpace(line) == *added.after; };
        if (added.after && lastPut < lines.size() && follows(lines[lastPut]))
            at = lastPut + 1;
        else if (added.after)
            at = std::min<std::size_t>(std::find_if(lines.begin(), lines.end(), follows) - lines.begin() + 1,
                                       lines.size());
        put(added.line, at);
    }
    // A copy the user kept that another write took out comes back too.
    for (const auto& [line, target] : wanted)
        while (count[line] < target)
            put(line, lines.size());
    return merge;
}

// A trailing newline yields a final empty line, so "a\n" gives a and "", and JoinedLines turns
// that back into "a\n".
std::vector<std::string> TextLines(std::string_view text)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    for (std::size_t begin = 0;;) {
        const std::size_t end = text.find('\n', begin);
        lines.emplace_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos)
            return lines;
        begin = end + 1;
    }
}

std::string JoinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text.append(i ? "\n" : "").append(lines[i]);
    return text;
}

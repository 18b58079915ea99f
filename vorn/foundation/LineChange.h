#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the user changed in a list of lines (a category's keywords, a
// project's group URLs, a category's fingerprint positions) against the list
// the dialog showed. The database applies it to the list it holds now, so
// what another write changed meanwhile (a colleague's, or the user's own
// earlier one still on its way) keeps that change. Lines compare as the user
// means them, trimmed of white space (WhiteSpace.h), blank ones not counted,
// and otherwise byte for byte, whether shown, edited or stored: a stored
// line with blanks around it that the user left as it was is left alone,
// and one the user took out goes, blanks and all. Lines count with their
// copies: a list showing "a" twice of which the user left one has one "a"
// removed. The lines put in are the trimmed ones.
//
//   LineChange change(shownLines, editedLines);
//   ListMerge merged = change.ApplyTo(storedLines);  // what to store now
//
// Where both changed the same line, the user's count wins: the line is
// named in ListMerge::overridden, for the log. With nothing changed in
// between, the result is the user's list.
struct ListMerge {
    std::vector<std::string> lines;
    // What went in, in the order it went in, and what went out: the list
    // held becomes `lines` by these.
    std::vector<std::string> put;
    std::vector<std::string> taken;
    // The lines whose count another write had changed otherwise, once
    // each, in byte order.
    std::vector<std::string> overridden;
    // The lines the user took out that the list held no more (another
    // write took them out first), once each, in byte order.
    std::vector<std::string> unmatched;
};

class LineChange {
public:
    LineChange() = default;
    LineChange(const std::vector<std::string>& shown, const std::vector<std::string>& edited);

    // The change applied to the list held now. Lines taken out go from the
    // end; a line put in goes after the line it followed in the user's list
    // (at the top when it came first, at the end when that line is gone).
    ListMerge ApplyTo(const std::vector<std::string>& held) const;

private:
    struct AddedLine {
        std::string line;
        std::optional<std::string> after;  // the line before it in the user's list
    };

    std::vector<AddedLine> added_;
    std::vector<std::string> removed_;
    // How often each line put in or taken out stood in the list shown.
    std::map<std::string, int> shownCounts_;
};

// A list after a change: its text as stored now (for a list kept in one
// column), the lines where the user's choice replaced another write's, and
// the lines the user took out that were no longer there.
struct StoredList {
    std::string text;
    std::vector<std::string> overridden;
    std::vector<std::string> unmatched;
};

// A text as its lines ("\n" apart, empty lines too; none for an empty
// text), and back.
std::vector<std::string> TextLines(std::string_view text);
std::string JoinedLines(const std::vector<std::string>& lines);

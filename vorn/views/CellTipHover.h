#pragma once

#include <functional>
#include <string>

// When a list's cell tip shows and hides, as the mouse moves over the list.
// The tooltip window turns each answer into a timer start, a show or a hide:
// a tip shows after the mouse has rested on its cell for the show delay and
// then stays until the mouse moves to another cell, leaves the list, or the
// user clicks, scrolls or types. A tip hidden that way comes back only after
// the mouse has visited another cell. A tip is never shown for a cell the
// mouse is no longer on.
class CellTipHover {
public:
    struct Cell {
        int row = -1;
        int column = -1;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    // A cell's tip text; empty when it has none.
    using TipOf = std::function<std::wstring(Cell)>;

    enum class Step {
        kKeep,  // leave the tip and the show timer as they are
        kHide,  // hide the tip at once and stop the show timer
        kWait,  // hide the tip at once and (re)start the show timer
        kShow,  // show Text() now
    };

    Step MouseOnCell(Cell cell, const TipOf& tipOf);
    // The mouse left the cells for anything but the tip itself.
    Step MouseOffCells();
    // The show delay ran out with the mouse now on `cell`: a list that
    // scrolled or lost rows under it, or a mouse gone without a move the
    // list saw, shows nothing.
    Step RestElapsed(Cell cell);
    // A click, key, wheel turn or the application losing activation.
    Step Dismiss();

    bool Shown() const { return state_ == State::kShown; }
    const std::wstring& Text() const { return text_; }

private:
    enum class State { kHidden, kWaiting, kShown };

    State state_ = State::kHidden;
    Cell cell_;              // the cell waited for or shown
    bool dismissed_ = false; // hidden, and cell_ keeps it hidden
    std::wstring text_;
};

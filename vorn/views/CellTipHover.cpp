#include "CellTipHover.h"

CellTipHover::Step CellTipHover::MouseOnCell(Cell cell, const TipOf& tipOf)
{
    if (cell == cell_) {
        if (state_ == State::kShown || dismissed_)
            return Step::kKeep;
        if (state_ == State::kWaiting)
            return Step::kWait;  // every move restarts the rest
    }
    std::wstring text = cell.row < 0 || cell.column < 0 ? std::wstring() : tipOf(cell);
    if (text.empty())
        return MouseOffCells();
    state_ = State::kWaiting;
    cell_ = cell;
    dismissed_ = false;
    text_ = std::move(text);
    return Step::kWait;
}

CellTipHover::Step CellTipHover::MouseOffCells()
{
    state_ = State::kHidden;
    cell_ = {};
    dismissed_ = false;
    return Step::kHide;
}

CellTipHover::Step CellTipHover::RestElapsed(Cell cell)
{
    if (state_ != State::kWaiting)
        return Step::kKeep;
    if (cell != cell_)
        return MouseOffCells();
    state_ = State::kShown;
    return Step::kShow;
}

CellTipHover::Step CellTipHover::Dismiss()
{
    // A tip on screen stays away while the mouse is on its cell; a tip still
    // waiting starts waiting again with the next move.
    if (state_ == State::kShown)
        dismissed_ = true;
    else
        cell_ = {};
    state_ = State::kHidden;
    return Step::kHide;
}

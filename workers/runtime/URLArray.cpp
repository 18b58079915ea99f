/*
 * Keeps rows of copied column texts in insertion order and lets a reader walk them with one cursor
 * through the IEnumPtr calls.
 */
#include "URLArray.h"

#include <algorithm>

using MYSTRING_QV::CMyString;

// A negative count becomes 0, so such an array takes only empty rows.
CURLArray::CURLArray(int columns) : columns_(std::max(columns, 0)) {}

bool CURLArray::AddRow(std::initializer_list<const char*> texts)
{
    if (std::any_of(texts.begin(), texts.end(), [](const char* text) { return text == nullptr; }))
        return false;
    return AddRow(std::vector<CMyString>(texts.begin(), texts.end()));
}

bool CURLArray::AddRow(const std::vector<CMyString>& texts)
{
    if (texts.size() != static_cast<std::size_t>(columns_))
        return false;
    rows_.push_back(texts);
    return true;
}

void CURLArray::Release() { delete this; }

void CURLArray::MoveFirst() { cursor_ = 0; }

bool CURLArray::IsEnd() { return cursor_ >= rows_.size(); }

void CURLArray::MoveNext()
{
    // The guard also keeps the initial SIZE_MAX cursor from wrapping to 0 and restarting at the
    // first row.
    if (!IsEnd())
        ++cursor_;
}

int CURLArray::FieldCount() { return columns_; }

const char* CURLArray::GetField(int column)
{
    if (column < 0 || column >= columns_ || IsEnd())
        return nullptr;
    return rows_[cursor_][static_cast<std::size_t>(column)].c_str();
}

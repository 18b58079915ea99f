#pragma once

#include "EnumPtr.h"
#include "MyString.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

// Rows of a fixed number of text columns behind IEnumPtr. Made with `new`
// inside a worker library and destroyed only through Release.
class CURLArray final : public IEnumPtr {
public:
    explicit CURLArray(int columns);
    CURLArray(const CURLArray&) = delete;
    CURLArray& operator=(const CURLArray&) = delete;

    // Copies one row, its texts in column order, to the end; the cursor
    // stays. A row with another number of texts than columns, or with a null
    // text, is refused (false).
    bool AddRow(std::initializer_list<const char*> texts);
    bool AddRow(const std::vector<MYSTRING_QV::CMyString>& texts);

    void Release() override;
    void MoveFirst() override;
    bool IsEnd() override;
    void MoveNext() override;
    int FieldCount() override;
    const char* GetField(int column) override;

private:
    ~CURLArray() = default;

    const int columns_;
    // A deque keeps every row where it is while rows are added, so field
    // pointers handed out stay valid.
    std::deque<std::vector<MYSTRING_QV::CMyString>> rows_;
    // Past every row until MoveFirst.
    std::size_t cursor_ = SIZE_MAX;
};

#pragma once

// The rows of results a worker library hands to the main program. The
// producer puts the cursor on the first row; the consumer tests IsEnd, reads
// fields, moves on, and releases the enumerator.
class IEnumPtr {
public:
    // Frees the enumerator with all its rows.
    virtual void Release() = 0;
    // To the first row, or to the end when there is none.
    virtual void MoveFirst() = 0;
    virtual bool IsEnd() = 0;
    // At the end it stays there.
    virtual void MoveNext() = 0;
    virtual int FieldCount() = 0;
    // The column's NUL-terminated ANSI text in the cursor's row, valid until
    // Release; null for a column out of range or at the end.
    virtual const char* GetField(int column) = 0;

protected:
    IEnumPtr() = default;
    IEnumPtr(const IEnumPtr&) = default;
    IEnumPtr& operator=(const IEnumPtr&) = default;
    ~IEnumPtr() = default;
};

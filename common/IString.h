#pragma once

// The narrow-string contract between the program and its worker libraries.
// A library fills a caller's string only through this table of operations,
// so their order is fixed. There is deliberately no virtual destructor: the
// table must hold exactly these five slots, and nobody deletes through it.
class IString {
public:
    virtual int Clear() = 0;
    virtual int GetLength() = 0;
    virtual char* GetBuffer() = 0;
    virtual void AppendChar(char c) = 0;
    virtual void Assign(const char* text) = 0;

protected:
    IString() = default;
    IString(const IString&) = default;
    IString& operator=(const IString&) = default;
    ~IString() = default;
};

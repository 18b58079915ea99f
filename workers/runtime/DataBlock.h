/*
 * Hands a string's bytes out as an IByteBlock. The private destructor makes Release the only way
 * to free one, so instances must come from new.
 */
#pragma once

#include "HttpComponent.h"

#include <string>

class CDataBlock final : public IByteBlock {
public:
    explicit CDataBlock(std::string data) : data_(std::move(data)) {}
    CDataBlock(const CDataBlock&) = delete;
    CDataBlock& operator=(const CDataBlock&) = delete;

    void Release() override { delete this; }
    unsigned GetSize() override { return static_cast<unsigned>(data_.size()); }
    // std::string keeps a zero byte after its data.
    const char* GetData() override { return data_.c_str(); }

private:
    ~CDataBlock() = default;

    std::string data_;
};

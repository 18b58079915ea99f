#pragma once

#include "PrivateStack.h"

#include <gtest/gtest.h>

#include <memory>

// A stack fixture moved onto a PrivateStack, so that its test may stop the
// database. `Fixture` opens its scratch database `db` with Open(stack); the
// database goes before the stack does.
template <class Fixture>
class OnPrivateStack : public Fixture {
protected:
    void SetUp() override
    {
        REQUIRE_STACK(shared);
        stack = std::make_unique<PrivateStack>(shared);
        this->Open(stack->Env());
    }
    void TearDown() override
    {
        Fixture::TearDown();
        this->db.reset();
    }

    std::unique_ptr<PrivateStack> stack;
};

// A fixture for tests of the module's own routines: the module started for each test, and every
// array the allocator handed out during the test given back by its end.
#pragma once
#include <gtest/gtest.h>

#include "plc_middleware/array_allocator.h"
#include "plc_middleware/module_state.h"
#include "support/twr_fixture.h"

namespace twr::plcmw::test {

class ModuleArraysFixture : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ModuleStart();
        before = AllocatedArrays();
    }
    void TearDown() override {
        EXPECT_EQ(AllocatedArrays(), before) << "blocks left allocated";
        ModuleExit();
        TwrFixture::TearDown();
    }
    long before = 0;
};

}  // namespace twr::plcmw::test

// The program's folders started afresh for each test and put back after it, as the whole-program
// tests need them (each test wires what it starts).
#pragma once

#include "app/kinemath_test_seam.h"
#include "mainwin/main_state.h"
#include "mainwin/menu_model.h"
#include "platform/forms/form.h"
#include "program/program.h"
#include "support/comm_fixture.h"

namespace twr::test {

class ProgramFixture : public CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        ui.Clear();
        forms::ResetForms();
        mainwin::ResetMainState();
        mainwin::ResetMenuModel();
        kinemath::test::Reset();
        program::ResetProgram();
    }
    void TearDown() override {
        // Any box still asked for at the end is answered, so that closing the windows cannot wait.
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        forms::ResetForms();
        mainwin::ResetMainState();
        kinemath::test::Reset();
        program::ResetProgram();
        CommFixture::TearDown();
    }
};

}  // namespace twr::test

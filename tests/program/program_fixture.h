// The program's folders started afresh for each test and put back after it, as the whole-program
// tests need them (each test wires what it starts).
#pragma once

#include <QCoreApplication>
#include <QTimer>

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
        // A main window closed by an earlier test asked the event loop to end, and that request
        // stays until the loop runs: every modal window would return at once. One short run of
        // the loop takes the request.
        if (QCoreApplication::instance()) {
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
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

// The third step of the fixture ladder (tests/README.md): the communication fixture with the one
// application object of the test program made before it, and a scripted Ui that answers only what
// the test pushes (Answer). Windows a test leaves loaded are closed in the tear-down, their
// questions answered OK.
#pragma once
#include "platform/forms/form.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"

namespace twr::test {

class WindowFixture : public CommFixture {
protected:
    // The application object exists before the widgets of the test's own fixture.
    WindowFixture() { EnsureQtApplication(); }
    void SetUp() override {
        CommFixture::SetUp();
        ui.Clear();
    }
    void TearDown() override {
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        forms::ResetForms();
        CommFixture::TearDown();
    }

    // The button the next message box is answered with (1 OK, 2 Cancel, 6 Yes, 7 No ...).
    void Answer(int button) { ui.PushButton(button); }
};

}  // namespace twr::test

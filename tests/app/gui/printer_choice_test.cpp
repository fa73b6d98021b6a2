// The printer choice through a scripted print dialog, the set-up dialog of the hidden host window,
// and the system's kind.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/gui/printer_choice.h"
#include "app/wiring.h"
#include "platform/forms/printing.h"
#include "platform/forms/scripted_ui.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// The installed printers and the current printer are global to the process, so SetUp saves the
// current one and TearDown puts it back. The print dialog is answered from the queue in ui.
class PrinterChoiceTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        saved = forms::CurrentPrinter();
        // Two names differ only in their letters' case, so a search that ignores case has two
        // matches and a test can tell which one wins.
        forms::SetInstalledPrinters(std::vector<std::string>{"Office Laser", "Plotter", "office laser"});
        forms::CurrentPrinter() = Current();
        forms::ClearFormTypes();
        Wire();
    }
    void TearDown() override {
        // Loaded forms go before their types are cleared, and while app still exists.
        forms::ResetForms();
        forms::ClearFormTypes();
        forms::SetInstalledPrinters(std::nullopt);
        forms::CurrentPrinter() = saved;
        TwrFixture::TearDown();
    }
    // The baseline that results are compared with. None of its numbers is 0, so a zero wrongly
    // taken over from a dialog would show.
    static forms::PrinterSettings Current() {
        forms::PrinterSettings p;
        p.deviceName = "Plotter";
        p.driverName = "plot";
        p.port = "lpt1";
        p.copies = 2;
        p.duplex = 1;
        p.orientation = 1;
        p.paperSize = 9;
        p.printQuality = 300;
        p.zoom = 100;
        return p;
    }
    test::QtApp app;
    forms::ScriptedUi ui;
    forms::ScopedUi scopedUi{ui};
    forms::PrinterSettings saved;
};

TEST_F(PrinterChoiceTest, TheNewestSystemFamily) {
    EXPECT_EQ(OsKind, 0);
    // The call both returns the kind and stores it in OsKind, which ResetAppState left at 0.
    EXPECT_EQ(GetOsKind(), 4);
    EXPECT_EQ(OsKind, 4);
}

TEST_F(PrinterChoiceTest, AChosenNameInOtherLettersMakesTheInstalledPrinterCurrent) {
    forms::PrinterSettings chosen = Current();
    // The added '\0' is a real character of the string. The name has to be cut there before the
    // comparison, otherwise "junk" would keep it from matching an installed printer.
    chosen.deviceName = std::string("OFFICE LASER") + '\0' + "junk";
    chosen.driverName = "laser";
    chosen.port = "usb1";
    chosen.copies = 3;
    chosen.duplex = 2;
    chosen.orientation = 2;
    chosen.paperSize = 8;
    // A negative quality is taken over as it stands, unlike the zero copies and zoom of the next
    // test.
    chosen.printQuality = -4;
    chosen.zoom = 80;
    ui.PushPrinter(chosen);
    EXPECT_EQ(ChoosePrinter(nullptr, forms::PD_PRINTSETUP), 1);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].style, forms::PD_PRINTSETUP);
    // The dialog was opened with the settings from before the choice, so the user starts from the
    // current printer.
    EXPECT_EQ(ui.Requests()[0].printer, Current());
    const forms::PrinterSettings& now = forms::CurrentPrinter();
    EXPECT_EQ(now.deviceName, "office laser");  // the last installed match
    EXPECT_EQ(now.driverName, "laser");
    EXPECT_EQ(now.port, "usb1");
    EXPECT_EQ(now.copies, 3);
    EXPECT_EQ(now.duplex, 2);
    EXPECT_EQ(now.orientation, 2);
    EXPECT_EQ(now.paperSize, 8);
    EXPECT_EQ(now.printQuality, -4);
    EXPECT_EQ(now.zoom, 80);
}

TEST_F(PrinterChoiceTest, ConfirmingUnchangedKeepsThePrinterAndRefusedValuesKeepTheirs) {
    ui.PushPrinter(Current());
    EXPECT_EQ(ChoosePrinter(nullptr, forms::PD_PRINTSETUP), 1);
    EXPECT_EQ(forms::CurrentPrinter(), Current());

    // A printer without duplex answers 0; an unknown device stays out.
    forms::PrinterSettings odd = Current();
    odd.deviceName = "Not Installed";
    odd.duplex = 0;
    odd.copies = 0;
    odd.zoom = 0;
    odd.orientation = 5;
    ui.PushPrinter(odd);
    // The answer is still 1 because the dialog was confirmed. The refused values leave copies at
    // 2, duplex at 1, orientation at 1 and zoom at 100.
    EXPECT_EQ(ChoosePrinter(nullptr, forms::PD_PRINTSETUP), 1);
    EXPECT_EQ(forms::CurrentPrinter(), Current());
}

TEST_F(PrinterChoiceTest, CancelChangesNothing) {
    ui.PushCancel();
    EXPECT_EQ(ChoosePrinter(nullptr, forms::PD_PRINTSETUP), 0);
    EXPECT_EQ(forms::CurrentPrinter(), Current());
}

TEST_F(PrinterChoiceTest, SetUpTakesCopiesAndOrientationAndItsCancelUnloadsTheHost) {
    forms::PrinterSettings chosen = Current();
    // The name and the paper size differ from the current printer too. They are missing from
    // expected below, which proves that this call leaves them alone.
    chosen.deviceName = "Office Laser";
    chosen.copies = 4;
    chosen.orientation = 2;
    chosen.paperSize = 1;
    ui.PushPrinter(chosen);
    // Here 0 means confirmed and -1 cancelled, whereas ChoosePrinter answers 1 and 0.
    EXPECT_EQ(ShowPrinterSetup(forms::PD_PRINTSETUP), 0);
    forms::PrinterSettings expected = Current();
    expected.copies = 4;
    expected.orientation = 2;
    EXPECT_EQ(forms::CurrentPrinter(), expected);
    // After a confirmed dialog the host stays loaded, hidden and off the screen. The tolerance of
    // 15 twips is one pixel.
    forms::Form* host = forms::FindLoadedForm("cmddialo_frm");
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->Visible());
    EXPECT_NEAR(host->Left(), -500, 15);
    EXPECT_NEAR(host->Top(), -500, 15);
    EXPECT_NEAR(host->Width(), 500, 15);

    ui.PushCancel();
    EXPECT_EQ(ShowPrinterSetup(forms::PD_PRINTSETUP), -1);
    EXPECT_EQ(forms::FindLoadedForm("cmddialo_frm"), nullptr);
    // The cancel keeps what the first call set, 4 copies and orientation 2, and does not go back
    // to the values before it.
    EXPECT_EQ(forms::CurrentPrinter(), expected);

    // The next call loads it again; a failing dialog counts as a cancel.
    ui.PushPrinter(Current());
    EXPECT_EQ(ShowPrinterSetup(forms::PD_PRINTSETUP), 0);
    EXPECT_NE(forms::FindLoadedForm("cmddialo_frm"), nullptr);
    EXPECT_EQ(ShowPrinterSetup(forms::PD_PRINTSETUP), -1);  // nothing queued: the dialog fails
    EXPECT_EQ(forms::FindLoadedForm("cmddialo_frm"), nullptr);
}

}  // namespace
}  // namespace twr::app

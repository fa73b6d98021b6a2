// Entry point of the main program: the Qt application, the dialogs seam, the start-up procedure
// and the message loop.
#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/gui/setup_frm.h"
#include "app/startup.h"
#include "comm/wiring.h"
#include "params/params_wiring.h"
#include "platform/forms/form.h"
#include "platform/forms/qt_ui.h"
#include "testrun/point_table.h"

namespace {

// The frame window shown until the main window of its own folder takes its place.
class MainFrame final : public twr::forms::Form {
public:
    MainFrame() : Form("mdimain_frm", twr::forms::FormKind::TopLevel) {}

protected:
    void Form_Load() override {
        SetCaption("TWR4_608K");
        Move(0, 0, 1024 * 15, 768 * 15);
    }
};

std::unique_ptr<MainFrame> mainFrame;

void WireStartup() {
    auto& hooks = twr::app::Hooks();
    hooks.endProgram = [] { std::exit(EXIT_FAILURE); };
    hooks.showSplash = [] { twr::app::ShowSplash(); };
    hooks.timedWait = [](double seconds, const std::function<bool()>& done) {
        return twr::app::TimedWait(seconds, done);
    };
    twr::testrun::RegisterModelTableRoutines();
    hooks.showMainWindow = [] {
        if (!mainFrame) mainFrame = std::make_unique<MainFrame>();
        mainFrame->Show();
    };
    hooks.isMainWindowLoaded = [] { return twr::forms::FindLoadedForm("mdimain_frm") != nullptr; };
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    twr::forms::QtUi ui;
    twr::forms::SetCurrentUi(&ui);

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    twr::app::CommandLineText = commandLine;
    WireStartup();
    twr::comm::WireStartupHooks();
    twr::params::WireParamHooks();
    twr::app::Main();
    // Main returns without a window when its start-up failed before one was shown.
    if (twr::forms::LoadedForms().empty()) return EXIT_FAILURE;
    const int code = app.exec();
    twr::forms::UnloadAllForms();
    mainFrame.reset();
    return code;
}

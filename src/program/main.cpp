// Entry point of the main program: the Qt application, the dialogs seam, the start-up procedure
// and the message loop.
#include <QApplication>
#include <QMetaObject>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "app/gui/help_viewer.h"
#include "app/startup.h"
#include "comm/wiring.h"
#include "platform/com/thread_post.h"
#include "platform/forms/form.h"
#include "platform/forms/paged_line_printer.h"
#include "platform/forms/qt_ui.h"
#include "program/program.h"

namespace {

// Runs calls posted to the window thread (device events a server raises from a thread of its
// own) from the Qt event loop, while the application object lives.
class QtThreadDispatcher {
public:
    QtThreadDispatcher() {
        twr::com::SetThreadDispatcher(
            [gui = std::this_thread::get_id()](std::thread::id thread, std::function<void()> call) {
                if (thread != gui || !qApp) return false;
                return QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
            });
    }
    ~QtThreadDispatcher() { twr::com::SetThreadDispatcher({}); }
    QtThreadDispatcher(const QtThreadDispatcher&) = delete;
    QtThreadDispatcher& operator=(const QtThreadDispatcher&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtThreadDispatcher threadDispatcher;
    twr::forms::QtUi ui;
    twr::forms::SetCurrentUi(&ui);
    twr::forms::InstallPagedLinePrinter();
    twr::app::QtHelpViewer helpViewer;
    twr::app::SetHelpViewer(&helpViewer);

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    twr::app::CommandLineText = commandLine;
    twr::program::WireProgram();
    twr::app::Main();
    // Main returns without a window when its start-up failed before one was shown, and after
    // a start-up that ended the program.
    if (twr::program::EndRequested() || (twr::forms::LoadedForms().empty() && !twr::app::MainWindowClosed)) {
        twr::program::EndProgram();
        return EXIT_FAILURE;
    }
    // The main window closed during the start-up (the host's close while the data came or the
    // first window read): no event loop, the program ends as after one.
    int code = twr::app::MainWindowClosed ? 0 : app.exec();
    if (twr::program::EndRequested()) {
        // A start-up run from the window (a reconnect) ended the program.
        twr::program::EndProgram();
        return EXIT_FAILURE;
    }
    twr::forms::UnloadAllForms();
    // The windows go before the application object they live in, and the server objects before
    // the libraries that serve them are unloaded at exit.
    twr::forms::ResetForms();
    twr::comm::ResetCommState();
    return code;
}

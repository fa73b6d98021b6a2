// The program operation's windows as the rest of the program reaches them: by name through the
// window factory, the File menu's operations of the runner's window kind, and the start-up's
// automatic opening of the runner.
#include <memory>

#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "testrun/gui/autoope_frm.h"
#include "testrun/gui/prgedit_frm.h"
#include "testrun/gui/prgope_frm.h"

namespace twr::testrun {

void RegisterProgramOperationWindows() {
    forms::RegisterFormType("prgope_frm", [] { return std::make_unique<prgope_frm>(); });
    forms::RegisterFormType("prgedit_frm", [] { return std::make_unique<prgedit_frm>(); });
    forms::RegisterFormType("autoope_frm", [] { return std::make_unique<autoope_frm>(); });
    app::WindowFileOperations operations;
    operations.open = []() -> std::int16_t {
        RunnerView().SetProgramFileLabel(app::SelectedFilePath);
        PrgFileLoad(kProgramFromFile, RunnerView(), EditorView());
        return 3;
    };
    operations.save = [] {
        RunnerView().SetProgramFileLabel(app::SelectedFilePath);
        PrgFileSave(RunnerView());
    };
    operations.print = [] { PrgPrint(RunnerView()); };
    app::RegisterWindowFileOperations(kProgramOperationWindowKind, std::move(operations));
    // The start-up with automatic operation chosen: the runner in the main window.
    app::Hooks().showProgramOperationWindow = [] {
        app::CallHook(app::Hooks().showMainWindow, "app::Hooks().showMainWindow");
        forms::ShowForm("prgope_frm");
    };
}

}  // namespace twr::testrun

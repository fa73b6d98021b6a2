/*
 * Connects the File menu's open, save and print operations to the loaded parameter window. Each
 * operation looks the window up when it runs and does nothing without one. Opening and printing
 * pass a FileView, which forwards the file code's calls to the window's methods and labels, so
 * that code works through the ParamFileView interface alone.
 */
#include "params/gui/param_window_files.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "app/startup.h"
#include "app/window_files.h"
#include "params/gui/paramet_frm.h"
#include "params/hooks.h"
#include "params/param_file.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "params/sim_files.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_string.h"

namespace twr::params {

namespace {

// The parameter window as the parameter-file load and the list printing see it.
class FileView final : public ParamFileView {
public:
    // Keeps a reference, so the view must not outlive the window; here it lives on the stack for
    // one operation.
    explicit FileView(paramet_frm& window) : w_(window) {}
    int SelectedTab() const override { return w_.SelectedTab(); }
    void BlkDsp() override { w_.BlkDsp(); }
    void DispDataSet() override { w_.DispDataSet(); }
    void BaseDsp(std::int16_t flag) override { w_.BaseDsp(flag); }
    void BasePDataSet() override { w_.BasePDataSet(); }
    // The basic page starts again with no editor focused and no refused entry.
    void BaseFirstSet() override {
        w_.FocusEditorNo = 0;
        w_.InputErrorLock = false;
        w_.BaseFirstSet();
    }
    std::string Caption() const override { return w_.CaptionWithoutMarker(); }
    std::string PrintTitle() const override { return w_.Label100->Caption(); }
    std::string PrintHeading(int column) const override {
        // A column outside 0 to 5 gives an empty heading instead of an error.
        return column >= 0 && column < 6 ? w_.Label99[static_cast<std::size_t>(column)]->Caption() : std::string();
    }
    // Paints only: the user's clicks and keys wait until the list is printed.
    void KeepPainted() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

private:
    paramet_frm& w_;
};

// Null when the form is not loaded. It is looked up afresh for each operation, so no pointer to a
// closed window is kept.
paramet_frm* LoadedWindow() { return dynamic_cast<paramet_frm*>(forms::FindLoadedForm("paramet_frm")); }

// Returns 1 after a load and -1 when there is no window or the load fails. The caption and the
// model label change after a successful load, so a failed one leaves them as they were.
std::int16_t OpenParamFile() {
    paramet_frm* window = LoadedWindow();
    if (!window) return -1;
    FileView view(*window);
    if (!PrmFileLoad(1, 0, &view)) return -1;
    window->ShowFileInCaption(app::SelectedFilePath);
    window->Label16[0]->SetVisible(!text::Trim(TableModelName).empty());
    window->Label16[1]->SetCaption(TableModelName);
    app::CallHook(Hooks().buildProjectCaption, "params::Hooks().buildProjectCaption", CurrentBlockValue,
                  std::int16_t{0}, std::string());
    window->SetParamTabCaptions();
    // A file can be opened offline too, but the transfer buttons 0 to 3 are enabled just when the
    // amplifier is connected.
    if (app::IsOnline) window->CommandDsp(-1);
    return 1;
}

void SaveParamFile() {
    paramet_frm* window = LoadedWindow();
    if (!window) return;
    window->ShowFileInCaption(app::SelectedFilePath);
    PrmFileSave();
}

void PrintParamList() {
    paramet_frm* window = LoadedWindow();
    if (!window) return;
    FileView view(*window);
    PrmPrint(view);
}

}  // namespace

void RegisterParamWindowFiles() {
    app::WindowFileOperations operations;
    operations.open = OpenParamFile;
    operations.save = SaveParamFile;
    operations.print = PrintParamList;
    app::RegisterWindowFileOperations(kParamWindowKind, std::move(operations));
}

}  // namespace twr::params

/*
 * Connects the wizard's windows to the rest of the program: form types are registered by name with
 * a factory, and the hook tables of the monitor, graph, analyzer and io folders receive functions.
 * Hooks that need the wizard look it up at the time of the call through LoadedWizard instead of
 * keeping a pointer, so they follow the window as it opens and closes. Without a loaded wizard,
 * the setters do nothing, the flag query answers 0 and File Open gives -1.
 */
#include "advgs/wiring.h"

#include <memory>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/GetMotName_frm.h"
#include "advgs/gui/HEASetting_frm.h"
#include "advgs/gui/HeaFBSet_frm.h"
#include "advgs/gui/HeaOutPutGpf_frm.h"
#include "advgs/gui/heaGpfSave_frm.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/gui/hea_project_file.h"
#include "advgs/gui/hea_run_fbtune_offgs_frm.h"
#include "advgs/gui/hea_run_offgs_frm.h"
#include "advgs/gui/wizard_page.h"
#include "advgs/io/io_hooks.h"
#include "advgs/io/test_run.h"
#include "analyzer/hooks.h"
#include "app/window_files.h"
#include "graph/hooks.h"
#include "monitor/hooks.h"
#include "platform/forms/form.h"

namespace twr::advgs {

namespace {

// A null pointer passes through the cast as null, and a form of another type gives null too, so
// each caller tests the result before using it.
DivoDevUDE_frm* LoadedWizard() { return dynamic_cast<DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm")); }

}  // namespace

void Wire() {
    // The text is the key: LoadedWizard looks the wizard up by this same name, so the two must
    // change together.
    forms::RegisterFormType("DivoDevUDE_frm", [] { return std::make_unique<DivoDevUDE_frm>(); });
    forms::RegisterFormType("GetMotName_frm", [] { return std::make_unique<GetMotName_frm>(); });
    forms::RegisterFormType("heaGpfSave_frm", [] { return std::make_unique<heaGpfSave_frm>(); });
    forms::RegisterFormType("HeaOutPutGpf_frm", [] { return std::make_unique<HeaOutPutGpf_frm>(); });
    forms::RegisterFormType("HeaRunOffGs_frm", [] { return std::make_unique<HeaRunOffGs_frm>(); });
    forms::RegisterFormType("HeaRunFBtuneAndOffGs_frm", [] { return std::make_unique<HeaRunFBtuneAndOffGs_frm>(); });
    forms::RegisterFormType("HEASetting_frm", [] { return std::make_unique<HEASetting_frm>(); });
    forms::RegisterFormType("HeaParaList_frm", [] { return std::make_unique<HeaParaList_frm>(); });
    forms::RegisterFormType("HeaFBSet_frm", [] { return std::make_unique<HeaFBSet_frm>(); });
    forms::RegisterFormType("HeaFBCursor_frm", [] { return std::make_unique<HeaFBCursor_frm>(); });
    // The cast names the signature the hook needs, which also settles the choice if the function
    // is overloaded.
    monitor::Hooks().isHeaFormOpen = static_cast<void (*)(std::int16_t, std::int16_t&)>(IsHeaFormOpen);
    // The graph window reads and clears the wizard's request for the gain-search presets.
    graph::Hooks().heaGpfFlg = []() -> std::int16_t {
        const DivoDevUDE_frm* w = LoadedWizard();
        // As in Visual Basic, -1 stands for true and 0 for false.
        return w && w->HeaGpfFlg ? -1 : 0;
    };
    graph::Hooks().setHeaGpfFlg = [](std::int16_t flag) {
        if (DivoDevUDE_frm* w = LoadedWizard()) w->HeaGpfFlg = flag != 0;
    };
    // A measurement the wizard asked for: saved, registered, and the measuring window closes.
    auto handOver = [](std::int16_t kind) -> std::int16_t { return SaveMeasurementForHea(kind) ? -1 : 0; };
    graph::Hooks().saveMeasurementForHea = handOver;
    analyzer::Hooks().saveMeasurementForHea = handOver;
    graph::Hooks().pollRunStatus = [] {
        std::int16_t done = 0;
        // Both conditions count: the poll must succeed and done must be exactly -1, so a failed
        // poll reads as not finished.
        return PollRunStatus(done) && done == -1;
    };
    WireOnlineRunWindow();
    Io().wizardFrameIndex = WizardFrameIndex;
    // A measurement saved for the wizard is registered on its machine or command page.
    Io().inputHgfFileName = [](const std::string& path) {
        if (DivoDevUDE_frm* w = LoadedWizard()) w->InputHgfFileName(path);
    };
    Io().inputGpfFileName = [](const std::string& path) {
        if (DivoDevUDE_frm* w = LoadedWizard()) w->InputGpfFileName(path);
    };
    // File Open and File Save while the wizard is the active window (its File-menu kind).
    app::WindowFileOperations projectFile;
    projectFile.open = []() -> std::int16_t {
        DivoDevUDE_frm* w = LoadedWizard();
        return w && LoadHEAFile(*w) ? app::kMenuStateUnchanged : std::int16_t{-1};
    };
    projectFile.save = [] {
        if (DivoDevUDE_frm* w = LoadedWizard()) SaveHEA(*w);
    };
    // The operations are moved away here, so both must be set before this call.
    app::RegisterWindowFileOperations(82, std::move(projectFile));
}

}  // namespace twr::advgs

/*
 * Connects the tuning windows to the rest of the program at run time. It registers a factory for
 * each window under its form name, hands over the file operations of the gain search result, and
 * fills hooks of the application, simulation parameter, monitor and tuning folders. Nothing is
 * opened here: the code stores functions that do their work when they are called later. None of
 * them captures anything, so they do not depend on the locals of the function that installs them.
 */
#include "tuning/wiring.h"

#include "app/hooks.h"
#include "app/window_files.h"
#include "monitor/hooks.h"
#include "params/hooks.h"
#include "platform/forms/form.h"
#include "project/gain_search_file.h"
#include "tuning/gui/closdselect_frm.h"
#include "tuning/gui/closedfc_frm.h"
#include "tuning/gui/closedre_frm.h"
#include "tuning/gui/closedreinf_frm.h"
#include "tuning/gui/gain_frm.h"
#include "tuning/gui/gain_search_dialogs.h"
#include "tuning/gui/gain_search_pages.h"
#include "tuning/gui/gainsearch_frm.h"
#include "tuning/gui/graph2tune_frm.h"
#include "tuning/gui/graphRobust_frm.h"
#include "tuning/gui/robust_frm.h"
#include "tuning/gui/robust_param_windows.h"
#include "tuning/gui/sim_level_picture.h"
#include "tuning/gui/tuncmperr_frm.h"
#include "tuning/gui/tuncomflt_frm.h"
#include "tuning/gui/tunfltrmndtl_frm.h"
#include "tuning/gui/tunfltrmnul_frm.h"
#include "tuning/gui/tungain_frm.h"
#include "tuning/gui/tungainset_frm.h"
#include "tuning/gui/tuning_mode_windows.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/gui/tunmcn_frm.h"
#include "tuning/gui/tunvrfmnul_frm.h"
#include "tuning/gui/tunwtpr_frm.h"
#include "tuning/tuning_state.h"
#include "tuning/window_host.h"

namespace twr::tuning {

void Wire() {
    // Each factory makes a new window per call and passes its ownership to the caller. The name is
    // text the compiler cannot check against the class, so a renamed window needs both changed.
    forms::RegisterFormType("closedfc_frm", [] { return std::make_unique<closedfc_frm>(); });
    forms::RegisterFormType("closedre_frm", [] { return std::make_unique<closedre_frm>(); });
    forms::RegisterFormType("closedreinf_frm", [] { return std::make_unique<closedreinf_frm>(); });
    forms::RegisterFormType("closdselectfc_frm", [] { return std::make_unique<closdselectfc_frm>(); });
    forms::RegisterFormType("closdselectre_frm", [] { return std::make_unique<closdselectre_frm>(); });
    forms::RegisterFormType("TunWtPr_frm", [] { return std::make_unique<TunWtPr_frm>(); });
    forms::RegisterFormType("TunAmpPrMoni_frm", [] { return std::make_unique<TunAmpPrMoni_frm>(); });
    forms::RegisterFormType("TunCmpErr_frm", [] { return std::make_unique<TunCmpErr_frm>(); });
    // This name and the next are also the ones a tuning window host reports as its Name, so the
    // spellings must stay equal.
    forms::RegisterFormType("TunMnul_frm", [] { return std::make_unique<TunMnul_frm>(); });
    forms::RegisterFormType("TunAuto_frm", [] { return std::make_unique<TunAuto_frm>(); });
    forms::RegisterFormType("graph2Tune_frm", [] { return std::make_unique<graph2Tune_frm>(); });
    forms::RegisterFormType("TunGain_frm", [] { return std::make_unique<TunGain_frm>(); });
    forms::RegisterFormType("TunMcn_frm", [] { return std::make_unique<TunMcn_frm>(); });
    forms::RegisterFormType("TunVrfMnul_frm", [] { return std::make_unique<TunVrfMnul_frm>(); });
    forms::RegisterFormType("TunFltrMnDtl_frm", [] { return std::make_unique<TunFltrMnDtl_frm>(); });
    forms::RegisterFormType("TunFltrMnul_frm", [] { return std::make_unique<TunFltrMnul_frm>(); });
    forms::RegisterFormType("TunGainSet_frm", [] { return std::make_unique<TunGainSet_frm>(); });
    forms::RegisterFormType("TunComFltPT_frm", [] { return std::make_unique<TunComFltPT_frm>(); });
    forms::RegisterFormType("TunComFltVT_frm", [] { return std::make_unique<TunComFltVT_frm>(); });
    // The file operations below look the loaded window up by this same name.
    forms::RegisterFormType("gain_frm", [] { return std::make_unique<gain_frm>(); });
    forms::RegisterFormType("gainsearch_frm", [] { return std::make_unique<gainsearch_frm>(); });
    forms::RegisterFormType("gainsearchwiz1_frm", [] { return std::make_unique<gainsearchwiz1_frm>(); });
    forms::RegisterFormType("gainsearchwiz2_frm", [] { return std::make_unique<gainsearchwiz2_frm>(); });
    forms::RegisterFormType("gainsearchmsg_frm", [] { return std::make_unique<gainsearchmsg_frm>(); });
    forms::RegisterFormType("bfgainserch_frm", [] { return std::make_unique<bfgainserch_frm>(); });
    forms::RegisterFormType("gainplot_frm", [] { return std::make_unique<gainplot_frm>(); });
    forms::RegisterFormType("inpset_frm", [] { return std::make_unique<inpset_frm>(); });
    forms::RegisterFormType("robustwiz_frm", [] { return std::make_unique<robustwiz_frm>(); });
    forms::RegisterFormType("robust_frm", [] { return std::make_unique<robust_frm>(); });
    forms::RegisterFormType("robust_paramet_frm", [] { return std::make_unique<robust_paramet_frm>(); });
    forms::RegisterFormType("robust_flg_frm", [] { return std::make_unique<robust_flg_frm>(); });
    forms::RegisterFormType("graphRobust_frm", [] { return std::make_unique<graphRobust_frm>(); });
    app::WindowFileOperations gainFiles;
    // File > Open, Save and Save as JPEG of the gain search result.
    gainFiles.open = []() -> std::int16_t {
        // The window is looked up at each call rather than kept, so a closed window leaves no
        // dangling pointer. The cast gives null both when no such form is loaded and when it has
        // another type; either way the result is -1.
        auto* w = dynamic_cast<gain_frm*>(forms::FindLoadedForm("gain_frm"));
        return w ? w->OpenFile() : -1;
    };
    // Saving goes to the project folder's routine and, unlike the other two operations, does not
    // look for the window here.
    gainFiles.save = [] { project::GanFileSave(); };
    gainFiles.saveJpeg = [](const std::string& path) {
        // Without a loaded gain window this does nothing and the caller gets no sign of it.
        if (auto* w = dynamic_cast<gain_frm*>(forms::FindLoadedForm("gain_frm"))) w->SaveJpeg(path);
    };
    // The operations are filed under the gain map's window kind. `gainFiles` is moved from here,
    // so all its members must be set before this line.
    app::RegisterWindowFileOperations(kGainMapWindowKind, std::move(gainFiles));
    // This hook is a list that handlers are added to, while the hooks below are single slots that
    // are assigned. A second call of Wire would therefore add the handler again. The flag passed
    // in is ignored: the mode goes back to 0 in both cases, and the writer then picks no auto
    // tuning items.
    app::Hooks().resetWindowState.Add([](bool) { TuningWindowMode = 0; });
    params::Hooks().loadSimLevelPicture = [] { LoadSimLevelPicture(); };
    // The monitor folder can place its window through this slot without naming the tuning window
    // code.
    monitor::Hooks().fitTuningWindow = [](forms::Form& window) { FitTuningWindow(window); };
    // The unqualified Hooks is this folder's own table, through which tuning routines outside the
    // window library open sub-windows.
    Hooks().showSubWindow = [](const std::string& name) { ShowSubWindow(name); };
}

}  // namespace twr::tuning

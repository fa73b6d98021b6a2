#include "analyzer/wiring.h"

#include "analyzer/gui/VloopFilt_frm.h"
#include "analyzer/gui/Vloop_frm.h"
#include "analyzer/gui/macana_frm.h"
#include "analyzer/gui/macanacl_frm.h"
#include "analyzer/gui/macanapr_frm.h"
#include "analyzer/gui/manadat_frm.h"
#include "analyzer/gui/prtmacana_frm.h"
#include "analyzer/gui/start_dialogs.h"
#include "analyzer/param_guard.h"
#include "app/window_files.h"
#include "platform/forms/form.h"
#include "tuning/hooks.h"

namespace twr::analyzer {

namespace {
constexpr std::int16_t kAnalyzerWindowKind = 9;
}

void Wire() {
    forms::RegisterFormType("macana_frm", [] { return std::make_unique<macana_frm>(); });
    forms::RegisterFormType("manaope_frm", [] { return std::make_unique<manaope_frm>(); });
    forms::RegisterFormType("manamsg_frm", [] { return std::make_unique<manamsg_frm>(); });
    forms::RegisterFormType("manadat_frm", [] { return std::make_unique<manadat_frm>(); });
    forms::RegisterFormType("macanapr_frm", [] { return std::make_unique<macanapr_frm>(); });
    forms::RegisterFormType("macanacl_frm", [] { return std::make_unique<macanacl_frm>(); });
    forms::RegisterFormType("Vloop_frm", [] { return std::make_unique<Vloop_frm>(); });
    forms::RegisterFormType("VloopFilt_frm", [] { return std::make_unique<VloopFilt_frm>(); });
    app::WindowFileOperations files;
    // File > Open and File > Save of the machine-analyzer file.
    files.open = []() -> std::int16_t {
        auto* w = dynamic_cast<macana_frm*>(forms::FindLoadedForm("macana_frm"));
        return w && w->OpenFile() ? 1 : -1;
    };
    files.save = [] {
        if (auto* w = dynamic_cast<macana_frm*>(forms::FindLoadedForm("macana_frm"))) SaveHgfFile(w->FileView());
    };
    files.saveJpeg = [](const std::string& path) {
        if (auto* w = dynamic_cast<macana_frm*>(forms::FindLoadedForm("macana_frm"))) w->SaveJpeg(path);
    };
    // File > Print: the result as one page.
    files.print = [] { PrintAnalyzerPage(); };
    app::RegisterWindowFileOperations(kAnalyzerWindowKind, std::move(files));
    WireTestRunHook();
    // The robust-compensation reader shows an older file in the analyzer window when it is loaded.
    tuning::Hooks().analyzerFileWindow = []() -> tuning::HgfAnalyzerWindow* {
        auto* w = dynamic_cast<macana_frm*>(forms::FindLoadedForm("macana_frm"));
        return w ? &w->FileView() : nullptr;
    };
}

}  // namespace twr::analyzer

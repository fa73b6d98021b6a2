#include "analyzer/wiring.h"

#include "analyzer/gui/macana_frm.h"
#include "analyzer/gui/manadat_frm.h"
#include "analyzer/gui/start_dialogs.h"
#include "analyzer/param_guard.h"
#include "app/window_files.h"
#include "platform/forms/form.h"

namespace twr::analyzer {

namespace {
constexpr std::int16_t kAnalyzerWindowKind = 9;
}

void Wire() {
    forms::RegisterFormType("macana_frm", [] { return std::make_unique<macana_frm>(); });
    forms::RegisterFormType("manaope_frm", [] { return std::make_unique<manaope_frm>(); });
    forms::RegisterFormType("manamsg_frm", [] { return std::make_unique<manamsg_frm>(); });
    forms::RegisterFormType("manadat_frm", [] { return std::make_unique<manadat_frm>(); });
    app::WindowFileOperations files;
    files.saveJpeg = [](const std::string& path) {
        if (auto* w = dynamic_cast<macana_frm*>(forms::FindLoadedForm("macana_frm"))) w->SaveJpeg(path);
    };
    app::RegisterWindowFileOperations(kAnalyzerWindowKind, std::move(files));
    WireTestRunHook();
}

}  // namespace twr::analyzer

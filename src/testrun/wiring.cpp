#include "testrun/wiring.h"

#include <memory>

#include <QTimer>

#include "app/gui/window_in_host_mode.h"
#include "platform/forms/form.h"
#include "testrun/gui/jogope_frm.h"
#include "testrun/gui/motor_frm.h"
#include "testrun/gui/pointdt_frm.h"
#include "testrun/gui/posope_frm.h"
#include "testrun/gui/prgope_frm.h"
#include "testrun/gui/program_windows.h"
#include "testrun/gui/stepsend_frm.h"
#include "testrun/gui/testdo_frm.h"
#include "testrun/gui/testsel_frm.h"
#include "testrun/hooks.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_files.h"
#include "testrun/program_files.h"
#include "testrun/test_mode.h"

namespace twr::testrun {

namespace {
// The keep-alive behind a modal box: a modal box runs the application's timers in its own loop.
QTimer& KeepAliveTimer() {
    static QTimer* timer = [] {
        auto* t = new QTimer;
        t->setInterval(100);
        QObject::connect(t, &QTimer::timeout, [] { KeepTestModeAliveTick(); });
        return t;
    }();
    return *timer;
}
}  // namespace

void Wire() {
    WireModelTableRoutines();
    WireProgramFiles();
    WirePointFiles();
    forms::RegisterFormType("TestSel_frm", [] { return std::make_unique<TestSel_frm>(); });
    forms::RegisterFormType("jogope_frm", [] { return std::make_unique<jogope_frm>(); });
    forms::RegisterFormType("posope_frm", [] { return std::make_unique<posope_frm>(); });
    forms::RegisterFormType("motor_frm", [] { return std::make_unique<motor_frm>(); });
    forms::RegisterFormType("PointDt_frm", [] { return std::make_unique<PointDt_frm>(); });
    forms::RegisterFormType("PointPri_frm", [] { return std::make_unique<PointPri_frm>(); });
    RegisterProgramOperationWindows();
    forms::RegisterFormType("prgope2_frm", [] { return std::make_unique<prgope2_frm>(); });
    forms::RegisterFormType("stepsend_frm", [] { return std::make_unique<stepsend_frm>(); });
    forms::RegisterFormType("TestDo_frm", [] { return std::make_unique<TestDo_frm>(); });
    SetProgramCheckSink(&ProgramWindowSink());
    Hooks().pointTableView = []() -> PointTableView* {
        return dynamic_cast<PointDt_frm*>(forms::FindLoadedForm("PointDt_frm"));
    };
    Hooks().isFormLoaded = [](const std::string& name) { return forms::FindLoadedForm(name) != nullptr; };
    Hooks().isFormOpenInHostMode = [](const std::string& name) { return app::IsFormOpenInHostMode(name); };
    Hooks().isFormUnloading = [](const std::string& name) {
        const forms::Form* form = forms::FindLoadedForm(name);
        return !form || form->IsUnloading();
    };
    // The step-feed window's own check, while it is loaded (the protocol runs it as it enters).
    Hooks().turretDriveCheck = [] {
        auto* window = dynamic_cast<stepsend_frm*>(forms::FindLoadedForm("stepsend_frm"));
        return window != nullptr && window->TurretDriveChk();
    };
    Hooks().keepTestModeAlive = [](bool on) {
        if (on)
            KeepAliveTimer().start();
        else
            KeepAliveTimer().stop();
    };
    Hooks().showNotice = [] { forms::ShowForm("RDmsg_frm"); };
    Hooks().unloadNotice = [] {
        if (forms::Form* notice = forms::FindLoadedForm("RDmsg_frm")) notice->Unload();
    };
}

}  // namespace twr::testrun

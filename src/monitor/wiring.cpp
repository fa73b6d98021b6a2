#include "monitor/wiring.h"

#include "app/hooks.h"
#include "monitor/high_monitor.h"
#include "monitor/multi_axis_monitor.h"

#include "monitor/gui/absdata_frm.h"
#include "monitor/gui/alarm_frm.h"
#include "monitor/gui/alarmdsp_frm.h"
#include "monitor/gui/alarmhis_frm.h"
#include "monitor/gui/ampchk_screens.h"
#include "monitor/gui/ampchkans_frm.h"
#include "monitor/gui/debugmod_frm.h"
#include "monitor/gui/highmoni_frm.h"
#include "monitor/gui/highsel_frm.h"
#include "monitor/gui/inertia_frm.h"
#include "monitor/gui/monicmdstt_frm.h"
#include "monitor/gui/monidsp_frm.h"
#include "monitor/gui/monimlt_frm.h"
#include "monitor/gui/name_frm.h"
#include "monitor/gui/rotrea_frm.h"
#include "monitor/gui/sysinfo_frm.h"
#include "monitor/gui/vcauto_frm.h"
#include "monitor/gui/version_frm.h"

namespace twr::monitor {

void Wire() {
    forms::RegisterFormType("monidsp_frm", [] { return std::make_unique<monidsp_frm>(); });
    forms::RegisterFormType("alarm_frm", [] { return std::make_unique<alarm_frm>(); });
    forms::RegisterFormType("alarmhis_frm", [] { return std::make_unique<alarmhis_frm>(); });
    forms::RegisterFormType("AmpChk_frm", [] { return std::make_unique<AmpChk_frm>(); });
    forms::RegisterFormType("AmpChkRun_frm", [] { return std::make_unique<AmpChkRun_frm>(); });
    forms::RegisterFormType("AmpChkAns_frm", [] { return std::make_unique<AmpChkAns_frm>(); });
    forms::RegisterFormType("AmpChkStop_frm", [] { return std::make_unique<AmpChkStop_frm>(); });
    forms::RegisterFormType("AmpChkDetl_frm", [] { return std::make_unique<AmpChkDetl_frm>(); });
    forms::RegisterFormType("absdata_frm", [] { return std::make_unique<absdata_frm>(); });
    forms::RegisterFormType("sysinfo_frm", [] { return std::make_unique<sysinfo_frm>(); });
    forms::RegisterFormType("moniCmdStt_frm", [] { return std::make_unique<moniCmdStt_frm>(); });
    forms::RegisterFormType("version_frm", [] { return std::make_unique<version_frm>(); });
    forms::RegisterFormType("debugmod_frm", [] { return std::make_unique<debugmod_frm>(); });
    forms::RegisterFormType("rotrea_frm", [] { return std::make_unique<rotrea_frm>(); });
    forms::RegisterFormType("name_frm", [] { return std::make_unique<name_frm>(); });
    forms::RegisterFormType("inertia_frm", [] { return std::make_unique<inertia_frm>(); });
    forms::RegisterFormType("vcauto_frm", [] { return std::make_unique<vcauto_frm>(); });
    forms::RegisterFormType("moniMlt_frm", [] { return std::make_unique<moniMlt_frm>(); });
    forms::RegisterFormType("moniMltSel_frm", [] { return std::make_unique<moniMltSel_frm>(); });
    // The start-up procedure makes the multi-axis monitor build its tables again at its next
    // opening; the choice itself stays.
    app::Hooks().resetWindowState.Add([](bool) { MltMonitorTablesBuilt = 0; });
    forms::RegisterFormType("highmoni_frm", [] { return std::make_unique<highmoni_frm>(); });
    forms::RegisterFormType("highsel_frm", [] { return std::make_unique<highsel_frm>(); });
    forms::RegisterFormType("alarmdsp_frm", [] { return std::make_unique<alarmdsp_frm>(); });
    RegisterAlarmDisplayFiles();
    // A first start empties the high-speed monitor's remembered choices of model rows 0 to 9.
    app::Hooks().initRememberedTables.Add([] { EmptyRememberedHighMonitorRows(); });
}

}  // namespace twr::monitor

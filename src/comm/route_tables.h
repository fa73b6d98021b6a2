// The route through a host's motion controller: the translation of the host tool's route values
// (app::HostRouteValues) into the 29 values of SetTarvixCpu (app::RouteSettings) or the five of
// SetTarvixBoard (app::BoardRouteSettings), and the fixed routes used when the host's route
// cannot be translated. A field that no rule of a translation sets keeps its earlier value.
// GUI thread only.
#pragma once
#include <cstdint>

namespace twr::app {
struct CpuRouteFields;
}

namespace twr::comm {

// Translates HostRouteValues by its route code (compared as text: "7" matches, "07" and " 7"
// do not). False for a route code outside 0 to 51 (nothing set, no message) or after a run-time
// error (message "0039"; the fields set before it keep their new values).
bool SelectRouteParameters();

// The route families by route code: A (1-13), A1, A2, A3 (1-13 by MotionLinkKind), B (14-26),
// C (27-29), D (30-41), E (42-44), F (45-47), G (48-50). Each sets its fixed fields and the hop
// fields of the route code; false after a run-time error ("0039").
bool SetRouteFamilyA();
bool SetRouteFamilyA1();
bool SetRouteFamilyA2();
bool SetRouteFamilyA3();
bool SetRouteFamilyB();
bool SetRouteFamilyC();
bool SetRouteFamilyD();
bool SetRouteFamilyE();
bool SetRouteFamilyF();
bool SetRouteFamilyG();

// The field setters: CpuType by HostCpuCode, UnitType by PcUnitKind, ProtocolType by PcLinkKind,
// PortNumber by PcPortCode. A value no row lists leaves the field as it was.
bool SetRouteCpuType();
bool SetRouteUnitType();
bool SetRouteProtocolType();
bool SetRoutePortNumber();

// The CPU type of the fixed routes: by HostCpuKind (16 1569, 17 1570, 20 1573, 21 1574, other 0);
// 0 when the controller is a motion board (ViaMotionBoard 1).
std::int32_t FixedCpuType();
// The fixed route: the line set (lineSet, for controllers "ZM48D" and "ZM49D") or the plain set,
// with FixedCpuType(); the line set keeps the IONumber of RouteSettings.
app::CpuRouteFields FixedRoute(bool lineSet);

}  // namespace twr::comm

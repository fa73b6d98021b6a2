// The servo communication server's class and its twelve interfaces, declared from the member
// table sv_members.def, plus its event interface. The route record of Open is the network open record
// (outside/plc/abi/network_open_record.h).
#pragma once
#include <cstddef>

#include "outside/plc/abi/network_open_record.h"
#include "platform/com/automation_args.h"
#include "platform/com/com.h"
#include "platform/com/oleauto.h"

namespace twr::svcomm {
// Gives the server its class ID and turns one shared member table into twelve separate COM
// interfaces. Before each struct includes the row file, it sets SV_IFACE to its own short name;
// the selection macros compare such names during preprocessing and keep or drop tokens by the
// result. The included rows therefore become the struct's members, and their order fixes its
// vtable layout. The event interface stands apart: it derives from IDispatch and its one method is
// written out by hand.
inline constexpr CLSID CLSID_SvCommServer = twr::com::MakeGuid("{21C20295-89B0-42D0-833B-7CB0AEAF1243}");
// Type library of the server (it describes ISvServerEvents).
inline constexpr GUID LIBID_SvCommServer = twr::com::MakeGuid("{CFBDD341-95A3-45E0-BBDC-DAD2976BDE90}");
}  // namespace twr::svcomm

// ---- selecting the rows of one interface -------------------------------------------------------
#define SV_SECOND_(a, b, ...) b
#define SV_SECOND(...) SV_SECOND_(__VA_ARGS__)
// Yields 1 if x expands to "~, 1" and 0 otherwise: a match gives SV_SECOND(~, 1, 0, ~), an
// undefined name stays one token and gives SV_SECOND(name, 0, ~). The last ~ keeps the variadic
// part from being empty.
#define SV_PROBE(x) SV_SECOND(x, 0, ~)
#define SV_IS_(a, b) SV_PROBE(SV_SAME_##a##_##b)
// The extra step expands macro arguments such as SV_IFACE before SV_IS_ pastes them; pasted
// directly, the name SV_IFACE itself would end up in the token.
#define SV_IS(a, b) SV_IS_(a, b)
#define SV_WHEN_1(...) __VA_ARGS__
#define SV_WHEN_0(...)
#define SV_WHEN_(c) SV_WHEN_##c
// Expands c to 1 or 0 before the paste, so SV_WHEN(SV_IS(Alarm, Alarm))(x) leaves x and
// SV_WHEN(SV_IS(Alarm, Debug))(x) leaves nothing.
#define SV_WHEN(c) SV_WHEN_(c)
// A name equals only itself, through its own line here. A name without a line compares as 0 even
// with itself, with no compile error.
#define SV_SAME_Connection_Connection ~, 1
#define SV_SAME_System_System ~, 1
#define SV_SAME_Monitor_Monitor ~, 1
#define SV_SAME_MonitorEX_MonitorEX ~, 1
#define SV_SAME_Alarm_Alarm ~, 1
#define SV_SAME_Diagnosis_Diagnosis ~, 1
#define SV_SAME_Parameter_Parameter ~, 1
#define SV_SAME_TestRun_TestRun ~, 1
#define SV_SAME_PointTable_PointTable ~, 1
#define SV_SAME_Generic_Generic ~, 1
#define SV_SAME_MachineAnalyzer_MachineAnalyzer ~, 1
#define SV_SAME_Debug_Debug ~, 1

struct ISvConnection : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{111CDCE8-6C2A-4E23-B542-3503A80D5CF0}");
#define SV_IFACE Connection
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    // Protected and non-virtual: clients cannot delete through the interface and must use Release,
    // and no destructor entry enters the vtable.
    ~ISvConnection() = default;
};
struct ISvSystem : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{8AAD63A6-F1CA-4634-BFF2-EAE677C8D461}");
#define SV_IFACE System
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvSystem() = default;
};
struct ISvMonitor : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{00066722-AB63-4CAD-984E-31E15EF9D39D}");
#define SV_IFACE Monitor
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvMonitor() = default;
};
// Derives from IUnknown, not from ISvMonitor, so a client moves between the two with
// QueryInterface, not a cast.
struct ISvMonitorEX : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{E806AF64-2F4A-4ABD-8E19-88803667E80D}");
#define SV_IFACE MonitorEX
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvMonitorEX() = default;
};
struct ISvAlarm : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{30CD040B-FF23-480D-808A-3E0147D59DED}");
#define SV_IFACE Alarm
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvAlarm() = default;
};
struct ISvDiagnosis : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{CE329F12-DD4D-4C44-8BBE-7FB96A79903F}");
#define SV_IFACE Diagnosis
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvDiagnosis() = default;
};
struct ISvParameter : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{7FBC7D2A-774F-42E5-B834-C95FF6DF054F}");
#define SV_IFACE Parameter
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvParameter() = default;
};
struct ISvTestRun : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{7076BB29-0FC2-401A-9ECA-2E4926DF828E}");
#define SV_IFACE TestRun
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvTestRun() = default;
};
struct ISvPointTable : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{875A9159-6849-437D-8ECB-7578838DE397}");
#define SV_IFACE PointTable
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvPointTable() = default;
};
struct ISvGeneric : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{57AC8D84-C7DB-4583-8ABD-BD80FBC625A8}");
#define SV_IFACE Generic
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvGeneric() = default;
};
struct ISvMachineAnalyzer : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{25F566C1-9ACA-4905-8F64-ABA971295112}");
#define SV_IFACE MachineAnalyzer
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvMachineAnalyzer() = default;
};
struct ISvDebug : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{81911CEC-6E6D-4C89-AEF2-88E47B1D63D6}");
#define SV_IFACE Debug
#include "outside/svcomm/sv_outside_rows.inc"
protected:
    ~ISvDebug() = default;
};

// Device-change notifications of the server (1 attached, 2 removed).
struct ISvServerEvents : IDispatch {
    static constexpr IID kIid = twr::com::MakeGuid("{DF24ECE0-21A5-4705-932A-973A23481365}");
    // Comes after the three IUnknown and four IDispatch methods, so it is the eighth vtable slot.
    virtual HRESULT DeviceChange(LONG lEvent) = 0;

protected:
    ~ISvServerEvents() = default;
};

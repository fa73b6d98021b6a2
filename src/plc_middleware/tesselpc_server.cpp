#include "plc_middleware/tesselpc_server.h"

#include "plc_middleware/result_codes.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "plc_middleware/tesselpc_stubs.h"
#include "plc_middleware/tl_communication.h"
#include "plc_middleware/tl_compiler.h"
#include "plc_middleware/tl_configuration_data.h"
#include "plc_middleware/tl_database.h"
#include "plc_middleware/tl_device_code.h"
#include "plc_middleware/tl_monitoring.h"
#include "plc_middleware/tl_program_code.h"
#include "plc_middleware/tl_sub_function.h"
#include "plc_middleware/tl_system.h"

namespace twr::plcmw {

namespace {

// ---- the class table

struct ServerClass {
    com::ClassRegistration registration;
    com::CreatorFn creator;
};

com::ClassRegistration Registration(const char* clsid, const char* progId, const char* independentProgId,
                                    const char* description, const char* typeLib) {
    com::ClassRegistration reg;
    reg.clsid = com::MakeGuid(clsid);
    reg.description = description;
    reg.progId = progId;
    reg.versionIndependentProgId = independentProgId;
    reg.threadingModel = "Apartment";
    reg.typeLib = typeLib;
    return reg;
}

// In the order of registration; CTlCompiler last.
const std::vector<ServerClass>& ServerClasses() {
    static const std::vector<ServerClass> classes{
        {Registration("{D57365C6-ED60-4B95-A4BF-51A8441F3895}", "TesselPc.TlCommunication.1.20",
                      "TesselPc.TlCommunication", "CTlCommunication Class", "{B90CBED7-531E-40F5-97A6-44E719C1453F}"),
         &com::CreateObject<CTlCommunication>},
        {Registration("{64A315A5-9641-4ADC-945E-4BAE694728E2}", "TesselPc.TlMonitoring.1.4", "TesselPc.TlMonitoring",
                      "CTlMonitoring Class", "{C5FE4BB0-50FA-47B9-8596-A3E4984AFF9E}"),
         &com::CreateObject<CTlMonitoring>},
        {Registration("{8FF152DE-FBEE-11D4-9D48-00E0292A4FBB}", "TesselPc.TlDataBase.1", "TesselPc.TlDataBase",
                      "CTlDataBase Class", "{8FF152CA-FBEE-11D4-9D48-00E0292A4FBB}"),
         &com::CreateObject<CTlDataBase>},
        {Registration("{AC417C99-05EB-472B-BCAA-12E70DE88788}", "TesselPc.TlProgramCode.1.2", "TesselPc.TlProgramCode",
                      "CTlProgramCode Class", "{BDAE4A79-65C8-499A-A01C-BBB0009BCCC1}"),
         &com::CreateObject<CTlProgramCode>},
        {Registration("{0AEF14B5-F22E-45A6-88D4-9DCCE4077DC3}", "TesselPc.TlDeviceCode.1.2", "TesselPc.TlDeviceCode",
                      "CTlDeviceCode Class", "{63929193-C870-4D2F-9F34-FE33E8DC7932}"),
         &com::CreateObject<CTlDeviceCode>},
        {Registration("{949F3EB4-206B-49C7-ABE5-8B9AE520D486}", "TesselPc.TlSubFunction.1.1", "TesselPc.TlSubFunction",
                      "CTlSubFunction Class", "{BDAE4A79-65C8-499A-A01C-BBB0009BCCC1}"),
         &com::CreateObject<CTlSubFunction>},
        {Registration("{8FF152E6-FBEE-11D4-9D48-00E0292A4FBB}", "TesselPc.TlConfigurationData.1",
                      "TesselPc.TlConfigurationData", "CTlConfigurationData Class",
                      "{8FF152CA-FBEE-11D4-9D48-00E0292A4FBB}"),
         &com::CreateObject<CTlConfigurationData>},
        {Registration("{8FF152EC-FBEE-11D4-9D48-00E0292A4FBB}", "TesselPc.TlSystem.1", "TesselPc.TlSystem",
                      "CTlSystem Class", "{8FF152CA-FBEE-11D4-9D48-00E0292A4FBB}"),
         &com::CreateObject<CTlSystem>},
        {Registration("{53A5FDAE-DCF6-4EAD-86AD-5B7F1FB0020A}", "TesselPc.CTlCompiler.1", "TesselPc.CTlCompiler",
                      "CTlCompiler", "{CB299099-CE9E-4686-A65C-37FA5B912D09}"),
         &com::CreateObject<CTlCompiler>},
    };
    return classes;
}

const CLSID& ClassId(std::size_t index) { return ServerClasses()[index].registration.clsid; }

// The script of one class; CTlCommunication's also keeps the keys of two older releases.
com::RegistryScript ScriptOf(const ServerClass& c) {
    com::RegistryScript script = com::ServerClassScript(c.registration);
    if (&c == &ServerClasses().front()) {
        const unsigned kept = com::ScriptKey::kCreateIfAbsent | com::ScriptKey::kKeep;
        script.Key("TesselPc.TlCommunication.1.7", kept);
        script.Key("TesselPc.TlCommunication.1.8", kept);
        script.Key("CLSID\\{3C5DDE64-5E8E-43DA-9B02-5859E9733EED}", kept);
        script.Key("CLSID\\{BE4913BA-5DA2-4096-B1C0-240E75A7F071}", kept);
    }
    return script;
}

constexpr GUID kTypeLibId = com::MakeGuid("{63929193-C870-4D2F-9F34-FE33E8DC7932}");
constexpr WORD kTypeLibMajor = 1;
constexpr WORD kTypeLibMinor = 4;
constexpr LCID kTypeLibLocale = 0x0409;

std::vector<com::InterfaceKey> InterfaceKeys() {
    std::vector<com::InterfaceKey> keys;
    for (const TesselPcInterface& i : TesselPcInterfaces()) keys.push_back({i.iid, i.name});
    return keys;
}

// The module's name, the caption of the registration messages.
std::string ModuleName(const std::string& modulePath) {
    const std::size_t slash = modulePath.find_last_of('/');
    return slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
}

}  // namespace

HRESULT TesselPcGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (ppv) *ppv = nullptr;
    for (const ServerClass& c : ServerClasses())
        if (IsEqualCLSID(rclsid, c.registration.clsid))
            return com::GetClassObjectFrom({{&c.registration.clsid, c.creator}}, TesselPcModule(), rclsid, riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

const std::vector<RerouteRow>& TesselPcRerouteTable() {
    enum : std::size_t { kComm = 0, kMon = 1, kProgCode = 3, kDevCode = 4, kSubFunc = 5 };
    static const std::vector<RerouteRow> rows{
        {com::MakeGuid("{8FF152DA-FBEE-11D4-9D48-00E0292A4FBB}"), "TesselPc.TlCommunication.1", ClassId(kComm)},
        {com::MakeGuid("{8A03D04F-6906-4EA8-A3CE-BE20D86E1932}"), "TesselPc.TlCommunication.1.1", ClassId(kComm)},
        {com::MakeGuid("{1B3DD9DA-51FD-4E0F-A603-B47656DD8EEF}"), "TesselPc.TlCommunication.1.2", ClassId(kComm)},
        {com::MakeGuid("{8FF152DC-FBEE-11D4-9D48-00E0292A4FBB}"), "TesselPc.TlMonitoring.1", ClassId(kMon)},
        {com::MakeGuid("{70EE1B85-3292-4DB5-A8BD-C71BBDA378CB}"), "TesselPc.TlMonitoring.1.1", ClassId(kMon)},
        {com::MakeGuid("{5F2AF621-65FA-4731-AAEE-E4D7B2E4FD08}"), "TesselPc.TlCommunication.1.3", ClassId(kComm)},
        {com::MakeGuid("{8FF152E2-FBEE-11D4-9D48-00E0292A4FBB}"), "TesselPc.TlDeviceCode.1", ClassId(kDevCode)},
        {com::MakeGuid("{D018601E-1090-4AD1-8638-1378671209B4}"), "TesselPc.TlCommunication.1.4", ClassId(kComm)},
        {com::MakeGuid("{1D2D9D61-4350-40D4-AE50-AAF2760729A6}"), "TesselPc.TlMonitoring.1.2", ClassId(kMon)},
        {com::MakeGuid("{CC4410FC-19A8-41A1-AF76-A0B2A06164B1}"), "TesselPc.TlCommunication.1.5", ClassId(kComm)},
        {com::MakeGuid("{656B3EAF-5602-4525-BF3D-2170B32DF91A}"), "TesselPc.TlCommunication.1.6", ClassId(kComm)},
        {com::MakeGuid("{3C5DDE64-5E8E-43DA-9B02-5859E9733EED}"), "TesselPc.TlCommunication.1.7", ClassId(kComm)},
        {com::MakeGuid("{BE4913BA-5DA2-4096-B1C0-240E75A7F071}"), "TesselPc.TlCommunication.1.8", ClassId(kComm)},
        {com::MakeGuid("{8FF152E0-FBEE-11D4-9D48-00E0292A4FBB}"), "TesselPc.TlProgramCode.1", ClassId(kProgCode)},
        {com::MakeGuid("{6749235F-A8A7-4034-AB13-2D50F4ADF2F0}"), "TesselPc.TlCommunication.1.9", ClassId(kComm)},
        {com::MakeGuid("{191E8806-0B65-4B79-A09C-AEDDF417892F}"), "TesselPc.TlCommunication.1.10", ClassId(kComm)},
        {com::MakeGuid("{4A3DF4E0-1A81-4D24-96BE-602EB583455F}"), "TesselPc.TlCommunication.1.11", ClassId(kComm)},
        {com::MakeGuid("{8D7F3D9B-E891-474C-B7F0-6DF0F881DFEF}"), "TesselPc.TlCommunication.1.12", ClassId(kComm)},
        {com::MakeGuid("{C03C8F2F-7F29-403E-8F2E-12F3290057FB}"), "TesselPc.TlCommunication.1.13", ClassId(kComm)},
        {com::MakeGuid("{93F1266F-2C21-4070-B3D9-672B21FDE8C2}"), "TesselPc.TlCommunication.1.14", ClassId(kComm)},
        {com::MakeGuid("{08DB918C-F9A4-4C15-A944-80432111DECE}"), "TesselPc.TlProgramCode.1.1", ClassId(kProgCode)},
        {com::MakeGuid("{8FF152E4-FBEE-11D4-9D48-00E0292A4FBB}"), "TesselPc.TlSubFunction.1", ClassId(kSubFunc)},
        {com::MakeGuid("{9734141E-7128-47C2-810D-685A9FF852CB}"), "TesselPc.TlCommunication.1.15", ClassId(kComm)},
        {com::MakeGuid("{E13105B0-0AFD-44C8-B50A-C29F305C5AAD}"), "TesselPc.TlCommunication.1.16", ClassId(kComm)},
        {com::MakeGuid("{7D277C50-BB3D-4221-9163-5F7F1179070C}"), "TesselPc.TlMonitoring.1.3", ClassId(kMon)},
        {com::MakeGuid("{F24A6FFC-7532-4390-9199-3A3F944BB4A1}"), "TesselPc.TlCommunication.1.17", ClassId(kComm)},
        {com::MakeGuid("{B5296AEC-2944-42F2-A014-B2ED2496B071}"), "TesselPc.TlCommunication.1.18", ClassId(kComm)},
        {com::MakeGuid("{2D609D70-0112-40AE-B2A1-F47FA63AE66E}"), "TesselPc.TlCommunication.1.19", ClassId(kComm)},
    };
    return rows;
}

HRESULT TesselPcRegister(const std::string& modulePath) {
    HRESULT hr = com::RegisterInterfaceKeys(InterfaceKeys(), kTesselPcProxyStubClsid);
    if (FAILED(hr)) return hr;
    for (const ServerClass& c : ServerClasses()) {
        hr = com::ApplyRegistryScript(ScriptOf(c), modulePath);
        if (FAILED(hr)) return hr;
    }
    hr = com::RegisterTypeLibKeys(kTypeLibId, kTypeLibMajor, kTypeLibMinor, kTypeLibLocale, "TESSELPCLib", modulePath);
    if (FAILED(hr)) return hr;
    const std::string caption = ModuleName(modulePath);
    for (const RerouteRow& row : TesselPcRerouteTable())
        hr |= com::RerouteOldClass(row.oldClsid, row.oldProgId, row.currentClsid, com::RerouteCaptions::All(caption));
    return hr;
}

HRESULT TesselPcUnregister(const std::string& modulePath) {
    (void)com::UnregisterInterfaceKeys(InterfaceKeys());
    HRESULT hr = S_OK;
    for (const ServerClass& c : ServerClasses()) {
        hr = com::RemoveRegistryScript(ScriptOf(c));
        if (FAILED(hr)) return hr;
    }
    hr = com::UnregisterTypeLibKeys(kTypeLibId, kTypeLibMajor, kTypeLibMinor);
    if (FAILED(hr)) return hr;
    const std::string caption = ModuleName(modulePath);
    for (const RerouteRow& row : TesselPcRerouteTable()) {
        hr |= com::RemoveReroute(row.oldClsid, caption);
    }
    return hr;
}

}  // namespace twr::plcmw

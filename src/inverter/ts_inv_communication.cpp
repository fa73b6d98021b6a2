#include "inverter/ts_inv_communication.h"

#include "inverter/trace_writer.h"
#include "platform/com/oleauto.h"

namespace twr::inverter {

namespace {

com::ClassRegistration Registration() {
    com::ClassRegistration r;
    r.clsid = CLSID_TsInvCommunication;
    r.description = "TsInvCommunication Class";
    r.progId = "TesselInv.TsInvCommunication.8";
    r.versionIndependentProgId = "TesselInv.TsInvCommunication";
    r.threadingModel = "Apartment";
    r.typeLib = com::GuidToString(LIBID_TESSELINVLib);
    r.appId = true;
    // Written as data: the COM layer here activates in-process only, there is no surrogate.
    r.dllSurrogate = true;
    return r;
}

// The type library's keys name the library; its interfaces are custom and no client loads it here.
constexpr WORD kTypeLibMajor = 1;
constexpr WORD kTypeLibMinor = 0;
constexpr const char* kTypeLibName = "TesselInv 2.85 Type Library";

}  // namespace

com::Module& TesselInvModule() {
    static com::Module module;
    return module;
}

TsInvCommunication::TsInvCommunication(IUnknown* outer) : ObjectBase(TesselInvModule(), outer) {
    AcquireTraceWriter();
    TraceEvent("FT", "TsInvCommunication", 0, "Tessel Object Create");
    context_ = std::make_unique<ConnectionContext>();
}

TsInvCommunication::~TsInvCommunication() {
    context_.reset();
    TraceEvent("FT", "~TsInvCommunication", 0, "Tessel Object Release");
    ReleaseTraceWriter();
}

IUnknown* TsInvCommunication::FindInterface(REFIID) { return nullptr; }

const std::vector<OldVersion>& OldVersions() {
    static const std::vector<OldVersion> versions = {
        {"TesselInv.TsInvCommunication.1", com::MakeGuid("{CDC60477-4B22-11D4-B4AE-006008B0B6AA}")},
        {"TesselInv.TsInvCommunication.2", com::MakeGuid("{4B4694D5-48CF-11D5-B5D1-006008B0B6AA}")},
        {"TesselInv.TsInvCommunication.3", com::MakeGuid("{5B1C6892-97B5-11D6-B7A5-006008B0B6AA}")},
        {"TesselInv.TsInvCommunication.4", com::MakeGuid("{7A78C2FB-CB8B-426D-99CA-5B79F41AB076}")},
        {"TesselInv.TsInvCommunication.5", com::MakeGuid("{7CBE0DD7-6D9B-49AB-B04F-5890BEB05DA8}")},
        {"TesselInv.TsInvCommunication.6", com::MakeGuid("{B0CB3961-360D-4B66-AFA6-82350FF58DB5}")},
        {"TesselInv.TsInvCommunication.7", com::MakeGuid("{7F9FEAEF-D784-4463-BAEA-DBA9C467171E}")},
    };
    return versions;
}

HRESULT RegisterTesselInv(const std::string& modulePath, const std::vector<OldVersion>& oldVersions) {
    HRESULT hr = com::RegisterServerClass(Registration(), modulePath);
    if (FAILED(hr)) return hr;
    hr = com::RegisterTypeLibKeys(LIBID_TESSELINVLib, kTypeLibMajor, kTypeLibMinor, 0, kTypeLibName, modulePath);
    if (FAILED(hr)) return hr;
    com::RerouteCaptions captions;
    captions.treatAs = "RerouteCLSIDNewFromCLSIDOldErr()";
    captions.progId = "RegisterOldCOMProgIDErr()";
    captions.clsid = "RegisterOldCOMClsIDErr()";
    captions.summary = "EmulateOldClsErr()";
    for (const OldVersion& old : oldVersions)
        hr |= com::RerouteOldClass(old.clsid, old.progId, CLSID_TsInvCommunication, captions);
    return hr;
}

HRESULT UnregisterTesselInv(const std::vector<OldVersion>& oldVersions) {
    HRESULT hr = com::UnregisterServerClass(Registration());
    if (FAILED(hr)) return hr;
    hr = com::UnregisterTypeLibKeys(LIBID_TESSELINVLib, kTypeLibMajor, kTypeLibMinor);
    if (FAILED(hr)) return hr;
    for (const OldVersion& old : oldVersions) hr |= com::RemoveReroute(old.clsid, "RerouteUninitialize()");
    return hr;
}

}  // namespace twr::inverter

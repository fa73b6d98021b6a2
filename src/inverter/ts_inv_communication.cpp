/*
 * Implements the TsInvCommunication COM object as a thin layer over its connection context, and
 * registers the class. The interface methods hand their arguments and *context_ to free engine
 * functions, so what one call leaves for the next lives in the context and not in this class.
 * Methods marked untraced in the member table get generated bodies; the others are written out and
 * put an "FS" and an "FE" trace line around the operation. The object holds its share of the
 * process's trace writer from before the context exists until after it is gone. Registration also
 * reroutes the older class identifiers to the present one.
 */
#include "inverter/ts_inv_communication.h"

#include "inverter/buffering_operations.h"
#include "inverter/configuration_operations.h"
#include "inverter/drive_operations.h"
#include "inverter/engine_codes.h"
#include "inverter/parameter_operations.h"
#include "inverter/raw_operations.h"
#include "inverter/trace_writer.h"
#include "platform/com/oleauto.h"

namespace twr::inverter {

namespace {

// Registration and removal both build the class description here, so they work on the same
// identifiers. The 8 in progId is the present version; versions 1 to 7 stand in OldVersions.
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
// Only registration passes this name. Removal goes by the library's identifier and the two numbers
// above, so it is 1 and 0, not the 2.85 in the text, that registration and removal must share.
constexpr const char* kTypeLibName = "TesselInv 2.85 Type Library";

// The operations of the connection context in the form of the other engine operations.
HRESULT CtxSetComProtocol(ConnectionContext& c, LONG lPort, LONG lBaudRate, LONG lDataBits, LONG lParity,
                          LONG lStopBits, LONG lWaitTime, LONG lCrLf, LONG lTimeOut, LONG* plRet) {
    return c.SetComProtocol(lPort, lBaudRate, lDataBits, lParity, lStopBits, lWaitTime, lCrLf, lTimeOut, plRet);
}
// These wrappers exist because TSINV_FORWARD writes its call as ::twr::inverter::engine(*context_,
// ..., plRet), a form that a member function of the context does not fit. The qualified name still
// finds them, since members of an unnamed namespace are visible through the enclosing one.
HRESULT CtxSetUsbProtocol(ConnectionContext& c, LONG lDrivonType, LONG lAddress, LONG lWaitTime, LONG lTimeOut,
                          LONG* plRet) {
    return c.SetUsbProtocol(lDrivonType, lAddress, lWaitTime, lTimeOut, plRet);
}
HRESULT CtxSetDPXComProtocol(ConnectionContext& c, LONG lDPXSeries, LONG lPort, LONG lBaudRate, LONG lWaitTime,
                             LONG lCrLf, LONG lTimeOut, LONG* plRet) {
    return c.SetDPXComProtocol(lDPXSeries, lPort, lBaudRate, lWaitTime, lCrLf, lTimeOut, plRet);
}
HRESULT CtxSetDPXUsbProtocol(ConnectionContext& c, LONG lDPXSeries, LONG lWaitTime, LONG lCrLf, LONG lTimeOut,
                             LONG* plRet) {
    return c.SetDPXUsbProtocol(lDPXSeries, lWaitTime, lCrLf, lTimeOut, plRet);
}
HRESULT CtxSetSeamlessProtocol(ConnectionContext& c, const tagSTIECMOPEN* lpstOpen, LONG lStartIO, LONG* plRet) {
    return c.SetSeamlessProtocol(lpstOpen, lStartIO, plRet);
}
HRESULT CtxSetFieldNetExtension(ConnectionContext& c, LONG lFieldNetExtension, LONG* plRet) {
    return c.SetFieldNetExtension(lFieldNetExtension, plRet);
}
HRESULT CtxOpen(ConnectionContext& c, LONG lConnectType, LONG* plRet) { return c.Open(lConnectType, plRet); }
HRESULT CtxClose(ConnectionContext& c, LONG* plRet) { return c.Close(plRet); }
HRESULT CtxSetAccess(ConnectionContext& c, LONG lAddress, LONG* plRet) { return c.SetAccess(lAddress, plRet); }
HRESULT CtxGetAccess(ConnectionContext& c, LONG* plAddress, LONG* plRet) { return c.GetAccess(plAddress, plRet); }

// The code of an "FE" line.
std::int32_t EndCode(const LONG* plRet) { return plRet ? *plRet : kNoResultCode; }

}  // namespace

com::Module& TesselInvModule() {
    // Built at the first call and then shared: the objects, the class factory entry point and
    // DllCanUnloadNow must all use this one instance, or the unload answer would not take the
    // living objects into account.
    static com::Module module;
    return module;
}

TsInvCommunication::TsInvCommunication(IUnknown* outer) : ObjectBase(TesselInvModule(), outer) {
    // Has to come first: without a writer the create line, and any line traced while the context
    // is being built, would be dropped.
    AcquireTraceWriter();
    TraceEvent("FT", "TsInvCommunication", 0, "Tessel Object Create");
    context_ = std::make_unique<ConnectionContext>();
}

TsInvCommunication::~TsInvCommunication() {
    // Done by hand because members are otherwise destroyed after this body, when this object's
    // share of the writer has already been released. Lines traced while the context closes down
    // still find a writer this way.
    context_.reset();
    TraceEvent("FT", "~TsInvCommunication", 0, "Tessel Object Release");
    ReleaseTraceWriter();
}

IUnknown* TsInvCommunication::FindInterface(REFIID riid) {
    // The lookup gets only these entries, so a new interface must be added here as well as to the
    // base classes. Each entry names its interface type because an object with several interface
    // bases has a separate pointer for each.
    return com::FindInterfaceIn(riid,
                                {com::ChainEntry<ITsInvCommunication4>(this), com::ChainEntry<ITsInvParameter3>(this),
                                 com::ChainEntry<ITsInvOperation2>(this), com::ChainEntry<ITsInvDiagnosis>(this),
                                 com::ChainEntry<ITsInvMonitor3>(this), com::ChainEntry<ITsInvConfiguration2>(this),
                                 com::ChainEntry<ITsInvMachineAnalyzer>(this), com::ChainEntry<ITsInvGeneric2>(this),
                                 com::ChainEntry<ITsInvBuffering>(this)});
}

// The entry points without trace lines: the row's engine operation with the arguments unchanged.
#define TSINV_FORWARD(t, M, family, version, name, engine, traced, args)    \
    TSINV_IF(TSINV_IS(TSINV_UNTRACED_##traced))                             \
    (HRESULT TsInvCommunication::name TSINV_SIGNATURE(args) {               \
        return ::twr::inverter::engine(*context_, TSINV_NAMES(args) plRet); \
    })
// A row marked U pastes to this name and so yields the pair that TSINV_IS looks for. Another mark
// pastes to a name not defined here, and TSINV_IF then leaves the body out. Changing a row's mark
// therefore means adding or removing a body below, or the method ends up missing or defined twice.
#define TSINV_UNTRACED_U ~, 1
// The two ~ only fill places, as TSINV_FORWARD uses neither t nor M. No comma stands between
// TSINV_NAMES(args) and plRet in its call, so TSINV_NAMES has to supply the trailing one itself
// when there are arguments.
TSINV_MEMBER_TABLE(TSINV_FORWARD, ~, ~)

// The traced entry points: "FS" before the operation, "FE" after it with the result code.
HRESULT TsInvCommunication::SetComProtocol(LONG lPort, LONG lBaudRate, LONG lDataBits, LONG lParity, LONG lStopBits,
                                           LONG lWaitTime, LONG lCrLf, LONG lTimeOut, LONG* plRet) {
    // The text shows lWaitTime before lStopBits, unlike the parameter list, so the values here
    // follow the text while the call below follows the parameters. The casts make each value match
    // %ld whatever the width of LONG.
    TraceEvent("FS", "SetComProtocol", 0,
               "lPort=%ld,lBaudRate=%ld,lDataBits=%ld,lParity=%ld,lWaitTime=%ld,lStopBits=%ld,lCrLf=%ld,lTimeOut=%ld",
               static_cast<long>(lPort), static_cast<long>(lBaudRate), static_cast<long>(lDataBits),
               static_cast<long>(lParity), static_cast<long>(lWaitTime), static_cast<long>(lStopBits),
               static_cast<long>(lCrLf), static_cast<long>(lTimeOut));
    const HRESULT hr = CtxSetComProtocol(*context_, lPort, lBaudRate, lDataBits, lParity, lStopBits, lWaitTime, lCrLf,
                                         lTimeOut, plRet);
    // The line shows the code in *plRet, not hr, which goes back to the caller untraced. A code of
    // 258 appears as 00000102 under "FE"; a null plRet gives CCCCCCCC, which is negative and so
    // appears under "F@".
    TraceEvent("FE", "SetComProtocol", EndCode(plRet), "%s", "");
    return hr;
}

HRESULT TsInvCommunication::Open(LONG lConnectType, LONG* plRet) {
    // Written before the operation, so a call that hangs or does not return is visible as an "FS"
    // without its "FE". The process and thread numbers in the lines tell which two belong together
    // when several threads trace at once.
    TraceEvent("FS", "Open", 0, "lConnectType=%ld", static_cast<long>(lConnectType));
    const HRESULT hr = CtxOpen(*context_, lConnectType, plRet);
    TraceEvent("FE", "Open", EndCode(plRet), "%s", "");
    return hr;
}

HRESULT TsInvCommunication::Close(LONG* plRet) {
    TraceEvent("FS", "Close", 0, "%s", "");
    const HRESULT hr = CtxClose(*context_, plRet);
    TraceEvent("FE", "Close", EndCode(plRet), "%s", "");
    return hr;
}

HRESULT TsInvCommunication::SetUsbProtocol(LONG lDrivonType, LONG lAddress, LONG lWaitTime, LONG lTimeOut,
                                           LONG* plRet) {
    // The type is shown in hexadecimal and the rest in decimal: a type of 16 reads 0x10, an
    // address of 16 reads 16.
    TraceEvent("FS", "SetUsbProtocol", 0, "lDrivonType=0x%X,lAddress=%ld,lWaitTime=%ld,lTimeOut=%ld",
               static_cast<unsigned>(lDrivonType), static_cast<long>(lAddress), static_cast<long>(lWaitTime),
               static_cast<long>(lTimeOut));
    const HRESULT hr = CtxSetUsbProtocol(*context_, lDrivonType, lAddress, lWaitTime, lTimeOut, plRet);
    TraceEvent("FE", "SetUsbProtocol", EndCode(plRet), "%s", "");
    return hr;
}

HRESULT TsInvCommunication::SetData(SHORT sDigitalChSize, SHORT* psDigitalChNo, SHORT sAnalogChSize,
                                    SHORT* psAnalogChNo, LONG* plRet) {
    // Only the two sizes are traced. The channel arrays are not read here, so a null or short
    // array has no effect before the operation itself.
    TraceEvent("FS", "SetData", 0, "sDigitalChSize=%ld,sAnalogChSize=%ld", static_cast<long>(sDigitalChSize),
               static_cast<long>(sAnalogChSize));
    const HRESULT hr = BufferingSetData(*context_, sDigitalChSize, psDigitalChNo, sAnalogChSize, psAnalogChNo, plRet);
    TraceEvent("FE", "SetData", EndCode(plRet), "%s", "");
    return hr;
}

HRESULT TsInvCommunication::SetSamplingTime(LONG lMask, LONG* plRet) {
    // The mask is written in decimal, so bits 0 and 4 together appear as 17.
    TraceEvent("FS", "SetSamplingTime", 0, "lMask=%ld", static_cast<long>(lMask));
    const HRESULT hr = BufferingSetSamplingTime(*context_, lMask, plRet);
    TraceEvent("FE", "SetSamplingTime", EndCode(plRet), "%s", "");
    return hr;
}

HRESULT TsInvCommunication::ReadStart(LONG lReadInterval, LONG* plRet) {
    TraceEvent("FS", "ReadStart", 0, "lReadInterval=%ld", static_cast<long>(lReadInterval));
    // Nothing about the sampling is kept in this class; ReadStart, ReadEnd, GetData and the
    // setters before them meet only in the context, so they have to be called on the same object.
    const HRESULT hr = BufferingReadStart(*context_, lReadInterval, plRet);
    TraceEvent("FE", "ReadStart", EndCode(plRet), "%s", "");
    return hr;
}

HRESULT TsInvCommunication::ReadEnd(LONG* plRet) {
    TraceEvent("FS", "ReadEnd", 0, "%s", "");
    const HRESULT hr = BufferingReadEnd(*context_, plRet);
    TraceEvent("FE", "ReadEnd", EndCode(plRet), "%s", "");
    return hr;
}

HRESULT TsInvCommunication::GetData(LONG* plSize, BYTE** ppbCycle, BYTE** ppbTrip, BYTE** ppbDigitalCh,
                                    SHORT** ppsAnalogCh1, SHORT** ppsAnalogCh2, SHORT** ppsAnalogCh3,
                                    SHORT** ppsAnalogCh4, LONG* plRet) {
    TraceEvent("FS", "GetData", 0, "%s", "");
    const HRESULT hr = BufferingGetData(*context_, plSize, ppbCycle, ppbTrip, ppbDigitalCh, ppsAnalogCh1, ppsAnalogCh2,
                                        ppsAnalogCh3, ppsAnalogCh4, plRet);
    // Read after the operation, so this is the size it left behind. A null plSize is logged as -1
    // and not dereferenced.
    TraceEvent("FE", "GetData", EndCode(plRet), "plSize=%ld", plSize ? static_cast<long>(*plSize) : -1L);
    return hr;
}

HRESULT TsInvCommunication::GetDataInfo(SHORT sChType, SHORT* psDataNo, SHORT* psDecimalPoint, SHORT* psUnitCode,
                                        LONG* plFullScale, LONG* plRet) {
    TraceEvent("FS", "GetDataInfo", 0, "sChType=%d", static_cast<int>(sChType));
    const HRESULT hr =
        BufferingGetDataInfo(*context_, sChType, psDataNo, psDecimalPoint, psUnitCode, plFullScale, plRet);
    // The values handed back through the pointers are not traced, only the code; unlike GetData,
    // this line has an empty message.
    TraceEvent("FE", "GetDataInfo", EndCode(plRet), "%s", "");
    return hr;
}

HRESULT TsInvCommunication::SetThreadPriority(LONG lPriority, LONG* plRet) {
    TraceEvent("FS", "SetThreadPriority", 0, "lPriority=%ld", static_cast<long>(lPriority));
    const HRESULT hr = BufferingSetThreadPriority(*context_, lPriority, plRet);
    TraceEvent("FE", "SetThreadPriority", EndCode(plRet), "%s", "");
    return hr;
}

const std::vector<OldVersion>& OldVersions() {
    // Built once and returned by reference, so registration and removal run over the same list.
    // The present version must stay out of it, since each entry is rerouted to
    // CLSID_TsInvCommunication and would then point at itself.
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
    // The present class is registered before the old ones are led to it. A failure here or at the
    // type library returns at once, before any reroute is written.
    HRESULT hr = com::RegisterServerClass(Registration(), modulePath);
    if (FAILED(hr)) return hr;
    hr = com::RegisterTypeLibKeys(LIBID_TESSELINVLib, kTypeLibMajor, kTypeLibMinor, 0, kTypeLibName, modulePath);
    if (FAILED(hr)) return hr;
    com::RerouteCaptions captions;
    captions.treatAs = "RerouteCLSIDNewFromCLSIDOldErr()";
    captions.progId = "RegisterOldCOMProgIDErr()";
    captions.clsid = "RegisterOldCOMClsIDErr()";
    captions.summary = "EmulateOldClsErr()";
    // One failing class does not stop the others. The OR keeps the failure bit once it is set but
    // mixes the codes: 80070005h and 80070002h give 80070007h. Callers can rely on FAILED(hr), not
    // on the exact value.
    for (const OldVersion& old : oldVersions)
        hr |= com::RerouteOldClass(old.clsid, old.progId, CLSID_TsInvCommunication, captions);
    return hr;
}

HRESULT UnregisterTesselInv(const std::vector<OldVersion>& oldVersions) {
    HRESULT hr = com::UnregisterServerClass(Registration());
    if (FAILED(hr)) return hr;
    hr = com::UnregisterTypeLibKeys(LIBID_TESSELINVLib, kTypeLibMajor, kTypeLibMinor);
    if (FAILED(hr)) return hr;
    // Reached only when the class and type library keys were removed without failure; otherwise
    // the reroutes stay. The results are joined by OR as in registration, so every old class is
    // tried, and an empty list leaves hr as it was.
    for (const OldVersion& old : oldVersions) hr |= com::RemoveReroute(old.clsid, "RerouteUninitialize()");
    return hr;
}

}  // namespace twr::inverter

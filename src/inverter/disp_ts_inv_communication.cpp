#include "inverter/disp_ts_inv_communication.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "inverter/ts_inv_communication.h"
#include "outside/plc/abi/network_open_record.h"
#include "platform/installation/installation.h"
#include "platform/text/utf.h"

namespace twr::inverter {

com::Module& TsInvAutModule() {
    static com::Module module;
    return module;
}

namespace {

std::atomic<int> facadeCodePage{0};

}  // namespace

void TakeTsInvAutCodePage() { facadeCodePage.store(static_cast<int>(install::InstallationCodePage())); }

text::CodePage TsInvAutCodePage() {
    if (facadeCodePage.load() == 0) TakeTsInvAutCodePage();
    return static_cast<text::CodePage>(facadeCodePage.load());
}

com::VectorCreateFn& TsInvAutArrayCreateHook() {
    static com::VectorCreateFn hook = &SafeArrayCreateVector;
    return hook;
}

namespace {

using com::ComPtr;

// The interface a row's family and version name.
#define TSAUT_ITF_Communication1 ITsInvCommunication
#define TSAUT_ITF_Communication2 ITsInvCommunication2
#define TSAUT_ITF_Communication3 ITsInvCommunication3
#define TSAUT_ITF_Communication4 ITsInvCommunication4
#define TSAUT_ITF_Parameter1 ITsInvParameter
#define TSAUT_ITF_Parameter2 ITsInvParameter2
#define TSAUT_ITF_Parameter3 ITsInvParameter3
#define TSAUT_ITF_Operation1 ITsInvOperation
#define TSAUT_ITF_Operation2 ITsInvOperation2
#define TSAUT_ITF_Diagnosis1 ITsInvDiagnosis
#define TSAUT_ITF_Monitor1 ITsInvMonitor
#define TSAUT_ITF_Monitor2 ITsInvMonitor2
#define TSAUT_ITF_Monitor3 ITsInvMonitor3
#define TSAUT_ITF_Configuration1 ITsInvConfiguration
#define TSAUT_ITF_Configuration2 ITsInvConfiguration2
#define TSAUT_ITF_MachineAnalyzer1 ITsInvMachineAnalyzer
#define TSAUT_ITF_Generic1 ITsInvGeneric
#define TSAUT_ITF_Generic2 ITsInvGeneric2
#define TSAUT_ITF_Buffering1 ITsInvBuffering

// The conversion kind of a table kind.
#define TSAUT_KIND_I2(n) com::arg::S,
#define TSAUT_KIND_I4(n) com::arg::L,
#define TSAUT_KIND_WSTR(n) com::arg::BSTR,
#define TSAUT_KIND_PI2(n) com::arg::PS,
#define TSAUT_KIND_PI4(n) com::arg::PL,
#define TSAUT_KIND_PWSTR(n) com::arg::OBSTR,
#define TSAUT_KIND_END(n)
#define TSAUT_KIND(seq) TSAUT_KIND_A seq(END, )
#define TSAUT_KIND_A(k, n) TSAUT_KIND_##k(n) TSINV_NEXT_##k(TSAUT_KIND_B)
#define TSAUT_KIND_B(k, n) TSAUT_KIND_##k(n) TSINV_NEXT_##k(TSAUT_KIND_A)

// The type-library text of a table kind.
#define TSAUT_IDL_I2(n) "[in] short " #n ", "
#define TSAUT_IDL_I4(n) "[in] long " #n ", "
#define TSAUT_IDL_WSTR(n) "[in] BSTR " #n ", "
#define TSAUT_IDL_PI2(n) "[in, out] short* " #n ", "
#define TSAUT_IDL_PI4(n) "[in, out] long* " #n ", "
#define TSAUT_IDL_PWSTR(n) "[out] BSTR* " #n ", "
#define TSAUT_IDL_END(n)
#define TSAUT_IDL(seq) TSAUT_IDL_A seq(END, )
#define TSAUT_IDL_A(k, n) TSAUT_IDL_##k(n) TSINV_NEXT_##k(TSAUT_IDL_B)
#define TSAUT_IDL_B(k, n) TSAUT_IDL_##k(n) TSINV_NEXT_##k(TSAUT_IDL_A)

#define TSAUT_STR(x) TSAUT_STR_I(x)
#define TSAUT_STR_I(x) #x

// Rows whose bodies are written by hand: the own rows and Open.
#define TSAUT_HAND_Generic_SendReceive ~, 1
#define TSAUT_HAND_Buffering_SetData ~, 1
#define TSAUT_HAND_Buffering_GetData ~, 1
#define TSAUT_HAND_Communication_SetSeamlessProtocol ~, 1
#define TSAUT_HAND_Communication_Open ~, 1
#define TSAUT_IS_HAND(family, name) TSINV_IS(TSAUT_HAND_##family##_##name)

#define TSAUT_FORWARD(t, M, family, version, name, engine, traced, args)                                      \
    TSAUT_UNLESS(TSAUT_IS_HAND(family, name))                                                                 \
    (HRESULT TSAUT_NAME_##family(name)(TSAUT_DISP(args) LONG * plRet) override {                              \
        return com::Forward<TSAUT_KIND(args) com::arg::Stop>(com::kAutomationNoMemory, server_##family.Get(), \
                                                             &TSAUT_ITF_##family##version::name,              \
                                                             TSINV_NAMES(args) plRet);                        \
    })

class DispTsInvCommunication final : public com::ObjectBase, public com::DispatchImpl<IDispTsInvCommunication> {
public:
    explicit DispTsInvCommunication(IUnknown* outer) : ObjectBase(TsInvAutModule(), outer) {
        SetTypeInfo(TsInvAutTypeLib());
    }

    IDispTsInvCommunication* Disp() { return static_cast<IDispTsInvCommunication*>(this); }

    // Creates the server object and takes its nine interfaces; what was taken before a failure
    // is released with the object.
    HRESULT FinalConstruct() override {
        HRESULT hr = CoCreateInstance(CLSID_TsInvCommunication, nullptr, CLSCTX_INPROC_SERVER,
                                      ITsInvCommunication4::kIid, server_Communication.OutVoid());
        if (FAILED(hr)) return hr;
        struct Step {
            const IID& iid;
            void** slot;
        };
        const Step steps[] = {
            {ITsInvParameter3::kIid, server_Parameter.OutVoid()},
            {ITsInvOperation2::kIid, server_Operation.OutVoid()},
            {ITsInvDiagnosis::kIid, server_Diagnosis.OutVoid()},
            {ITsInvMonitor3::kIid, server_Monitor.OutVoid()},
            {ITsInvConfiguration2::kIid, server_Configuration.OutVoid()},
            {ITsInvMachineAnalyzer::kIid, server_MachineAnalyzer.OutVoid()},
            {ITsInvGeneric2::kIid, server_Generic.OutVoid()},
            {ITsInvBuffering::kIid, server_Buffering.OutVoid()},
        };
        for (const Step& s : steps) {
            hr = server_Communication->QueryInterface(s.iid, s.slot);
            if (FAILED(hr)) return hr;
        }
        fields_.fill(0);
        hostAddress_.clear();
        return S_OK;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return OuterQueryInterface(riid, ppv); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }
    IUnknown* FindInterface(REFIID riid) override {
        if (riid == IID_IDispatch || riid == IDispTsInvCommunication::kIid) return Disp();
        return nullptr;
    }

    // ---- the members that forward unchanged, generated from the member table
    TSINV_MEMBER_TABLE(TSAUT_FORWARD, ~, ~)

    // ---- the network-link settings
#define TSAUT_DEFINE_PUT(name, kind, index) \
    HRESULT put_##name(TSAUT_PUT_TYPE_##kind value) override { return Put(index, value); }
    TSAUT_PROPERTY_TABLE(TSAUT_DEFINE_PUT)
#undef TSAUT_DEFINE_PUT

    HRESULT SetSeamlessProtocol(LONG lNetworkNumber, LONG lStationNumber, LONG lUnitNumber, LONG lConnectUnitNumber,
                                LONG lIONumber, LONG lCpuType, LONG lUnitType, LONG lPacketType, LONG lProtocolType,
                                LONG lPortNumber, LONG lBaudRate, LONG lDataBits, LONG lParity, LONG lStopBits,
                                LONG lControl, BSTR bstrHostAddress, LONG lCpuTimeOut, LONG lTimeOut, LONG lSumCheck,
                                LONG lSourceNetworkNumber, LONG lSourceStationNumber, LONG lDestinationPortNumber,
                                LONG lDestinationIONumber, LONG lConnectChannelNumber, LONG lMultiDropChannelNumber,
                                LONG lThroughNetworkType, LONG lIntelligentPreferenceBit, LONG lDidPropertyBit,
                                LONG lDsidPropertyBit, LONG lStartIO, LONG* plRet) override {
        if (!plRet) return E_POINTER;
        *plRet = 0;
        if (!bstrHostAddress) return NullPointer(plRet);
        fields_ = {lNetworkNumber,
                   lStationNumber,
                   lUnitNumber,
                   lConnectUnitNumber,
                   lIONumber,
                   lCpuType,
                   lUnitType,
                   lPacketType,
                   lProtocolType,
                   lPortNumber,
                   lBaudRate,
                   lDataBits,
                   lParity,
                   lStopBits,
                   lControl,
                   lCpuTimeOut,
                   lTimeOut,
                   lSumCheck,
                   lSourceNetworkNumber,
                   lSourceStationNumber,
                   lDestinationPortNumber,
                   lDestinationIONumber,
                   lConnectChannelNumber,
                   lMultiDropChannelNumber,
                   lThroughNetworkType,
                   lIntelligentPreferenceBit,
                   lDidPropertyBit,
                   lDsidPropertyBit,
                   lStartIO};
        KeepHost(bstrHostAddress);
        return S_OK;
    }

    // Connect type 4 hands the kept settings to the server first.
    HRESULT Open(LONG lConnectType, LONG* plRet) override {
        if (!plRet) return E_POINTER;
        *plRet = 0;
        if (lConnectType == 4) {
            tagSTIECMOPEN record = Record();
            BSTR host = nullptr;
            if (!hostAddress_.empty()) {
                host = SysAllocStringLen(hostAddress_.data(), static_cast<UINT>(hostAddress_.size()));
                if (!host) return E_OUTOFMEMORY;
            }
            record.lpcwszHostAddress = host;
            HRESULT hr = server_Communication->SetSeamlessProtocol(&record, fields_[kStartIO], plRet);
            SysFreeString(host);
            if (hr != S_OK) return hr;
        }
        return server_Communication->Open(lConnectType, plRet);
    }

    // ---- array members
    HRESULT Generic_SendReceive(BYTE bDType, SAFEARRAY** psaSendData, SAFEARRAY** psaReceiveData, LONG* plBytesReceive,
                                LONG* plRet) override {
        if (!plRet) return E_POINTER;
        if (plBytesReceive) *plBytesReceive = 0;
        *plRet = 0;
        if (!psaSendData || !psaReceiveData || !plBytesReceive) return NullPointer(plRet);
        LONG nSend = 0, capacity = 0;
        if (!ByteVector(*psaSendData, nSend) || !ByteVector(*psaReceiveData, capacity)) return Fail(plRet, kShape);
        std::vector<BYTE> send, received;
        try {
            if (!com::ReadVector(*psaSendData, nSend, send)) return Fail(plRet, kShape);
            received.assign(static_cast<size_t>(capacity), 0);
        } catch (const std::bad_alloc&) {
            return Fail(plRet, kNoMemory);
        }
        HRESULT hr =
            server_Generic->SendReceive(bDType, nSend, send.data(), capacity, received.data(), plBytesReceive, plRet);
        if (SUCCEEDED(hr))
            com::WriteVector(*psaReceiveData, received.data(), std::clamp<LONG>(*plBytesReceive, 0, capacity));
        return hr;
    }

    HRESULT Buffering_SetData(SAFEARRAY** psDigitalChNo, SAFEARRAY** psAnalogChNo, LONG* plRet) override {
        if (!plRet) return E_POINTER;
        *plRet = 0;
        if (!psDigitalChNo || !psAnalogChNo) return NullPointer(plRet);
        LONG nDigital = 0, nAnalog = 0;
        if (!com::CheckVector(*psDigitalChNo, VT_I2, nDigital) || !com::CheckVector(*psAnalogChNo, VT_I2, nAnalog))
            return Fail(plRet, kShape);
        // The server counts channels in 16 bits: a longer array would be cut to a wrong count.
        if (nDigital > 32767 || nAnalog > 32767) return Fail(plRet, kShape);
        std::vector<SHORT> digital, analog;
        try {
            if (!com::ReadVector(*psDigitalChNo, nDigital, digital) || !com::ReadVector(*psAnalogChNo, nAnalog, analog))
                return Fail(plRet, kShape);
        } catch (const std::bad_alloc&) {
            return Fail(plRet, kNoMemory);
        }
        // A first element of -1 selects no channel of that kind.
        const SHORT digitalCount = (!digital.empty() && digital[0] == -1) ? 0 : static_cast<SHORT>(nDigital);
        const SHORT analogCount = (!analog.empty() && analog[0] == -1) ? 0 : static_cast<SHORT>(nAnalog);
        return server_Buffering->SetData(digitalCount, digital.data(), analogCount, analog.data(), plRet);
    }

    HRESULT Buffering_GetData(SAFEARRAY** ppbCycle, SAFEARRAY** ppbTrip, SAFEARRAY** ppbDigitalCh,
                              SAFEARRAY** ppsAnalogCh1, SAFEARRAY** ppsAnalogCh2, SAFEARRAY** ppsAnalogCh3,
                              SAFEARRAY** ppsAnalogCh4, LONG* plRet) override {
        if (!plRet) return E_POINTER;
        *plRet = 0;
        SAFEARRAY** targets[7] = {ppbCycle,     ppbTrip,      ppbDigitalCh, ppsAnalogCh1,
                                  ppsAnalogCh2, ppsAnalogCh3, ppsAnalogCh4};
        for (SAFEARRAY** t : targets)
            if (!t) return NullPointer(plRet);
        LONG samples = 0;
        BYTE* bytes[3] = {};
        SHORT* words[4] = {};
        HRESULT hr = server_Buffering->GetData(&samples, &bytes[0], &bytes[1], &bytes[2], &words[0], &words[1],
                                               &words[2], &words[3], plRet);
        if (hr == S_OK && samples > 0) {
            for (int i = 0; i < 7; ++i) {
                com::Replaced r = i < 3 ? ReplaceIfReturned(targets[i], VT_UI1, bytes[i], samples)
                                        : ReplaceIfReturned(targets[i], VT_I2, words[i - 3], samples);
                *plRet = r == com::Replaced::NotDestroyed ? kShape : r == com::Replaced::NotCreated ? kNoMemory : 0;
                if (*plRet != 0) {
                    hr = S_FALSE;
                    break;
                }
            }
        }
        for (BYTE* b : bytes) CoTaskMemFree(b);
        for (SHORT* w : words) CoTaskMemFree(w);
        return hr;
    }

private:
    static constexpr size_t kStartIO = 28;  // after the record's 28 numbers
    static constexpr LONG kShape = com::kAutomationArrayShape;
    static constexpr LONG kNoMemory = com::kAutomationNoMemory;

    ~DispTsInvCommunication() override {
        server_Buffering.Reset();
        server_Generic.Reset();
        server_MachineAnalyzer.Reset();
        server_Configuration.Reset();
        server_Monitor.Reset();
        server_Diagnosis.Reset();
        server_Operation.Reset();
        server_Parameter.Reset();
        server_Communication.Reset();
    }

    static HRESULT NullPointer(LONG* plRet) {
        *plRet = com::kAutomationNullPointer;
        return E_POINTER;
    }
    static HRESULT Fail(LONG* plRet, LONG code) {
        *plRet = code;
        return S_FALSE;
    }
    // A caller's byte array: one dimension, lower bound 0, one-byte elements.
    static bool ByteVector(SAFEARRAY* psa, LONG& count) {
        return com::CheckVector(psa, VT_UI1, count) || com::CheckVector(psa, VT_I1, count);
    }
    template <class T>
    static com::Replaced ReplaceIfReturned(SAFEARRAY** target, VARTYPE vt, const T* values, LONG count) {
        if (!values) return com::Replaced::Done;  // an array the server did not return is skipped
        return com::ReplaceVector(target, vt, values, count, TsInvAutArrayCreateHook());
    }

    HRESULT Put(int index, LONG value) {
        fields_[static_cast<size_t>(index)] = value;
        return S_OK;
    }
    HRESULT Put(int, BSTR value) {
        KeepHost(value);
        return S_OK;
    }
    // The host address as the installation's code page holds it: converted there and back.
    void KeepHost(BSTR value) {
        const std::string utf8 = text::Utf16ToUtf8(std::u16string_view(value ? value : u"", SysStringLen(value)));
        const text::CodePage cp = TsInvAutCodePage();
        hostAddress_ = text::Utf8ToUtf16(text::FromCodePage(text::ToCodePage(utf8, cp), cp));
    }

    tagSTIECMOPEN Record() const { return NetworkOpenFromNumbers(fields_.data()); }

    ComPtr<ITsInvCommunication4> server_Communication;
    ComPtr<ITsInvParameter3> server_Parameter;
    ComPtr<ITsInvOperation2> server_Operation;
    ComPtr<ITsInvDiagnosis> server_Diagnosis;
    ComPtr<ITsInvMonitor3> server_Monitor;
    ComPtr<ITsInvConfiguration2> server_Configuration;
    ComPtr<ITsInvMachineAnalyzer> server_MachineAnalyzer;
    ComPtr<ITsInvGeneric2> server_Generic;
    ComPtr<ITsInvBuffering> server_Buffering;
    std::array<LONG, 29> fields_{};  // the record's 28 numbers in record order, then the start I/O number
    std::u16string hostAddress_;
};

// Parameter names of the type library where the automation form names them otherwise.
std::string AutomationNames(std::string idl) {
    const std::pair<const char*, const char*> renames[] = {
        {"lpcwsz", "bstr"}, {"lppwsz", "pbstr"}, {"sGroupNo", "sGroup"}};
    for (const auto& [from, to] : renames)
        for (size_t at = idl.find(from); at != std::string::npos; at = idl.find(from, at + 1))
            idl.replace(at, std::string(from).size(), to);
    return idl;
}

#define TSAUT_TYPELIB_PLAIN(t, M, family, version, name, engine, traced, args)                                 \
    TSAUT_UNLESS(TSAUT_IS_OWN(family, name))                                                                   \
    (b.Method(TSAUT_STR(TSAUT_NAME_##family(name)), ++id, &IDispTsInvCommunication::TSAUT_NAME_##family(name), \
              AutomationNames(TSAUT_IDL(args) "[out, retval] long* plRet"));)
#define TSAUT_TYPELIB_OWN(t, M, family, version, name, engine, traced, args) \
    TSINV_IF(TSAUT_IS_OWN(family, name))(TSAUT_OWN_IDL_##family##_##name)
#define TSAUT_TYPELIB_ROW(t, M, family, version, name, engine, traced, args) \
    TSAUT_TYPELIB_PLAIN(t, M, family, version, name, engine, traced, args)   \
    TSAUT_TYPELIB_OWN(t, M, family, version, name, engine, traced, args)

#define TSAUT_OWN_IDL_Generic_SendReceive                                                           \
    b.Method("Generic_SendReceive", ++id, &IDispTsInvCommunication::Generic_SendReceive,            \
             "[in] unsigned char bDType, [in] SAFEARRAY(unsigned char)* psaSendData, "              \
             "[in, out] SAFEARRAY(unsigned char)* psaReceiveData, [in, out] long* plBytesReceive, " \
             "[out, retval] long* plRet");
#define TSAUT_OWN_IDL_Buffering_SetData                                              \
    b.Method("Buffering_SetData", ++id, &IDispTsInvCommunication::Buffering_SetData, \
             "[in] SAFEARRAY(short)* psDigitalChNo, [in] SAFEARRAY(short)* psAnalogChNo, [out, retval] long* plRet");
#define TSAUT_OWN_IDL_Buffering_GetData                                                                     \
    b.Method("Buffering_GetData", ++id, &IDispTsInvCommunication::Buffering_GetData,                        \
             "[in, out] SAFEARRAY(unsigned char)* ppbCycle, [in, out] SAFEARRAY(unsigned char)* ppbTrip, "  \
             "[in, out] SAFEARRAY(unsigned char)* ppbDigitalCh, [in, out] SAFEARRAY(short)* ppsAnalogCh1, " \
             "[in, out] SAFEARRAY(short)* ppsAnalogCh2, [in, out] SAFEARRAY(short)* ppsAnalogCh3, "         \
             "[in, out] SAFEARRAY(short)* ppsAnalogCh4, [out, retval] long* plRet");
#define TSAUT_OWN_IDL_Communication_SetSeamlessProtocol                                                             \
    b.Method(                                                                                                       \
        "SetSeamlessProtocol", ++id, &IDispTsInvCommunication::SetSeamlessProtocol,                                 \
        "[in] long lNetworkNumber, [in] long lStationNumber, [in] long lUnitNumber, [in] long lConnectUnitNumber, " \
        "[in] long lIONumber, [in] long lCpuType, [in] long lUnitType, [in] long lPacketType, "                     \
        "[in] long lProtocolType, [in] long lPortNumber, [in] long lBaudRate, [in] long lDataBits, "                \
        "[in] long lParity, [in] long lStopBits, [in] long lControl, [in] BSTR bstrHostAddress, "                   \
        "[in] long lCpuTimeOut, [in] long lTimeOut, [in] long lSumCheck, [in] long lSourceNetworkNumber, "          \
        "[in] long lSourceStationNumber, [in] long lDestinationPortNumber, [in] long lDestinationIONumber, "        \
        "[in] long lConnectChannelNumber, [in] long lMultiDropChannelNumber, [in] long lThroughNetworkType, "       \
        "[in] long lIntelligentPreferenceBit, [in] long lDidPropertyBit, [in] long lDsidPropertyBit, "              \
        "[in] long lStartIO, [out, retval] long* plRet");

#define TSAUT_PUT_IDL_L "[in] long value"
#define TSAUT_PUT_IDL_BSTR "[in] BSTR value"

struct FacadeTypeLib {
    com::InterfaceDesc disp;
    com::TypeLibDesc lib;
};

std::unique_ptr<FacadeTypeLib> MakeTypeLib() {
    auto t = std::make_unique<FacadeTypeLib>();
    com::InterfaceBuilder b("IDispTsInvCommunication", IDispTsInvCommunication::kIid, com::InterfaceKind::Dual,
                            "IDispTsInvCommunication Interface");
    DISPID id = 0;
    TSINV_MEMBER_TABLE(TSAUT_TYPELIB_ROW, ~, ~)
#define TSAUT_TYPELIB_PUT(name, kind, index) \
    b.PropertyPut(#name, ++id, &IDispTsInvCommunication::put_##name, TSAUT_PUT_IDL_##kind);
    TSAUT_PROPERTY_TABLE(TSAUT_TYPELIB_PUT)
#undef TSAUT_TYPELIB_PUT
    t->disp = b.Build();
    t->lib.name = "TSINVAUTLib";
    t->lib.libid = LIBID_TSINVAUTLib;
    t->lib.majorVersion = 1;
    t->lib.minorVersion = 0;
    t->lib.lcid = 0x409;
    t->lib.doc = "TsInvAut 2.85 Type Library";
    t->lib.interfaces = {&t->disp};
    t->lib.coclasses = {{"DispTsInvCommunication", CLSID_DispTsInvCommunication, kTsInvAutClassDescription,
                         IDispTsInvCommunication::kIid, GUID_NULL}};
    t->lib.module = &TsInvAutModule();
    return t;
}

com::ClassRegistration Registration() {
    com::ClassRegistration r;
    r.clsid = CLSID_DispTsInvCommunication;
    r.description = kTsInvAutClassDescription;
    r.progId = kTsInvAutProgId;
    r.versionIndependentProgId = kTsInvAutVersionIndependentProgId;
    r.threadingModel = "Apartment";
    r.typeLib = "{FE6363A1-1951-45C7-9DD1-AD4E386361EE}";
    r.programmable = true;
    r.appId = true;
    r.dllSurrogate = true;
    return r;
}

}  // namespace

const com::TypeLibDesc& TsInvAutTypeLib() {
    static std::once_flag once;
    static std::unique_ptr<FacadeTypeLib> lib;
    std::call_once(once, [] { lib = MakeTypeLib(); });
    return lib->lib;
}

HRESULT CreateDispTsInvCommunication(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    auto* obj = new (std::nothrow) DispTsInvCommunication(outer);
    if (!obj) return E_OUTOFMEMORY;
    IUnknown* inner = obj->InnerUnknown();
    inner->AddRef();  // held while the creation steps run
    HRESULT hr = obj->FinalConstruct();
    if (SUCCEEDED(hr)) hr = inner->QueryInterface(riid, ppv);
    inner->Release();
    return hr;
}

HRESULT GetTsInvAutClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return com::GetClassObjectFrom({{&CLSID_DispTsInvCommunication, &CreateDispTsInvCommunication}}, TsInvAutModule(),
                                   rclsid, riid, ppv);
}

HRESULT RegisterTsInvAut(const std::string& modulePath) {
    HRESULT hr = com::RegisterServerClass(Registration(), modulePath);
    if (FAILED(hr)) return hr;
    ComPtr<ITypeLib> lib;
    hr = com::CreateTypeLib(TsInvAutTypeLib(), lib.Out());
    if (FAILED(hr)) return hr;
    std::u16string path = com::Utf8ToUtf16(modulePath);
    return RegisterTypeLib(lib.Get(), path.c_str(), nullptr);
}

HRESULT UnregisterTsInvAut() {
    HRESULT hr = com::UnregisterServerClass(Registration());
    HRESULT tl = UnRegisterTypeLib(LIBID_TSINVAUTLib, 1, 0, 0x409, SYS_WIN64);
    if (FAILED(hr)) return hr;
    return tl == TYPE_E_LIBNOTREGISTERED ? S_OK : tl;
}

}  // namespace twr::inverter

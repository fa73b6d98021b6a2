#include "servo_server/disp_ts_sv_communication.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "outside/plc/abi/network_open_record.h"
#include "outside/svcomm/sv_interfaces.h"
#include "platform/com/connection_point.h"
#include "servo_server/forwarding.h"

namespace twr::servo {

// Text-copy failure codes by outside interface.
#define SV_COPYFAIL_Connection static_cast<LONG>(0x80010009)
#define SV_COPYFAIL_System static_cast<LONG>(0x80030009)
#define SV_COPYFAIL_Monitor static_cast<LONG>(0x80040009)
#define SV_COPYFAIL_MonitorEX static_cast<LONG>(0x80040009)
#define SV_COPYFAIL_Alarm static_cast<LONG>(0x80050009)
#define SV_COPYFAIL_Diagnosis static_cast<LONG>(0x80060009)
#define SV_COPYFAIL_Parameter static_cast<LONG>(0x80070009)
#define SV_COPYFAIL_TestRun static_cast<LONG>(0x80080009)
#define SV_COPYFAIL_PointTable static_cast<LONG>(0x80090009)
#define SV_COPYFAIL_Generic static_cast<LONG>(0x800A0009)
#define SV_COPYFAIL_MachineAnalyzer static_cast<LONG>(0x800B0009)
#define SV_COPYFAIL_Debug static_cast<LONG>(0x800C0009)

twr::com::Module& ServerModule() {
    static twr::com::Module module;
    return module;
}

namespace {

using twr::com::ComPtr;

constexpr DISPID kFirstRouteProperty = 151;
constexpr DISPID kHostAddressProperty = 166;
constexpr DISPID kStartIOProperty = 205;
constexpr DISPID kRetryProperty = 207;

class DispTsSvCommunication;

// Receives the outside server's device changes and hands them to its owner.
class SvServerEventSink final : public ISvServerEvents {
public:
    explicit SvServerEventSink(DispTsSvCommunication* owner) : lock_(ServerModule()), owner_(owner) {}

    void Detach() { owner_ = nullptr; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != ISvServerEvents::kIid) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<ISvServerEvents*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0) return DISP_E_BADINDEX;
        HRESULT hr = LoadInfo();
        if (FAILED(hr)) return hr;
        *ppTInfo = info_.CopyOut();
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        HRESULT hr = LoadInfo();
        return FAILED(hr) ? hr : info_->GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        HRESULT hr = LoadInfo();
        if (FAILED(hr)) return hr;
        return info_->Invoke(static_cast<ISvServerEvents*>(this), id, flags, params, result, excep, argErr);
    }
    HRESULT DeviceChange(LONG lEvent) override;

private:
    ~SvServerEventSink() = default;

    // The type information comes from the outside server's registered type library.
    HRESULT LoadInfo() {
        if (info_) return S_OK;
        ComPtr<ITypeLib> lib;
        HRESULT hr = LoadRegTypeLib(twr::svcomm::LIBID_SvCommServer, 1, 0, 0, lib.Out());
        if (FAILED(hr)) return hr;
        return lib->GetTypeInfoOfGuid(ISvServerEvents::kIid, info_.Out());
    }

    twr::com::ModuleLock lock_;
    std::atomic<ULONG> refs_{0};
    DispTsSvCommunication* owner_;  // not counted: the owner outlives the sink's connection
    ComPtr<ITypeInfo> info_;
};

using twr::com::CheckVector;
using twr::com::ReadVector;
using twr::com::WriteVector;

class DispTsSvCommunication final : public twr::com::ObjectBase,
                                    public twr::com::DispatchImpl<IDispTsSvCommunication>,
                                    public IProvideClassInfo2 {
public:
    DispTsSvCommunication(const BuildIdentity& build, IUnknown* outer)
        : ObjectBase(ServerModule(), outer),
          build_(build),
          container_(Disp()),
          point_(Disp(), &container_, _IDispTsSvCommunicationEvents::kIid) {
        container_.Add(&point_);
        ComPtr<ITypeInfo> info;
        if (SUCCEEDED(twr::com::GetTypeInfoOfGuid(TypeLibFor(build_), build_.iid, info.Out())))
            SetTypeInfo(std::move(info));
    }

    IDispTsSvCommunication* Disp() { return static_cast<IDispTsSvCommunication*>(this); }

    // Obtains the outside server and its interfaces, sets the route settings and connects the
    // event sink. What was obtained before a failure is released by the destructor, once.
    HRESULT Init() {
        HRESULT hr = CoCreateInstance(build_.outsideClsid, nullptr, CLSCTX_INPROC_SERVER, build_.connectionIid,
                                      outside_Connection.OutVoid());
        if (FAILED(hr)) return hr;
        struct Step {
            const IID& iid;
            void** slot;
        };
        const Step steps[] = {
            {build_.systemIid, outside_System.OutVoid()},
            {ISvMonitor::kIid, outside_Monitor.OutVoid()},
            {ISvMonitorEX::kIid, outside_MonitorEX.OutVoid()},
            {ISvAlarm::kIid, outside_Alarm.OutVoid()},
            {ISvDiagnosis::kIid, outside_Diagnosis.OutVoid()},
            {build_.parameterIid, outside_Parameter.OutVoid()},
            {build_.testRunIid, outside_TestRun.OutVoid()},
            {ISvPointTable::kIid, outside_PointTable.OutVoid()},
            {ISvGeneric::kIid, outside_Generic.OutVoid()},
            {ISvMachineAnalyzer::kIid, outside_MachineAnalyzer.OutVoid()},
            {ISvDebug::kIid, outside_Debug.OutVoid()},
        };
        for (const Step& s : steps) {
            hr = outside_Connection->QueryInterface(s.iid, s.slot);
            if (FAILED(hr)) return hr;
        }
        routeFields_.fill(0);
        hostAddress_.clear();
        retry_ = 2;
        startIO_ = 0;

        sink_ = ComPtr<SvServerEventSink>(new SvServerEventSink(this));
        ComPtr<IConnectionPointContainer> cpc;
        hr = outside_Connection->QueryInterface(IID_IConnectionPointContainer, cpc.OutVoid());
        if (FAILED(hr)) return hr;
        ComPtr<IConnectionPoint> cp;
        hr = cpc->FindConnectionPoint(ISvServerEvents::kIid, cp.Out());
        if (FAILED(hr)) return hr;
        hr = cp->Advise(static_cast<ISvServerEvents*>(sink_.Get()), &sinkCookie_);
        if (FAILED(hr)) return hr;
        sinkPoint_ = std::move(cp);
        return S_OK;
    }

    // Passes a device change to every client connected when it arrives, by the event method itself.
    // The object holds a reference to itself meanwhile: a client may release it from the event.
    void Relay(LONG lEvent) {
        ComPtr<IUnknown> self(static_cast<IUnknown*>(Disp()));
        point_.ForEachSink([lEvent](IUnknown* sink) {
            auto* client = static_cast<_IDispTsSvCommunicationEvents*>(sink);
            client->AddRef();
            client->ChangeDevice(lEvent);  // the client's answer does not stop the others
            client->Release();
        });
    }

    // ---- IUnknown (the controlling object's, when aggregated)
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return OuterQueryInterface(riid, ppv); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

    IUnknown* FindInterface(REFIID riid) override {
        if (riid == IID_IDispatch || riid == build_.iid) return Disp();
        if (riid == IID_IConnectionPointContainer) return &container_;
        if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2)
            return static_cast<IProvideClassInfo2*>(this);
        return nullptr;
    }

    // ---- IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** ppTI) override {
        if (!ppTI) return E_POINTER;
        *ppTI = nullptr;
        return twr::com::GetTypeInfoOfGuid(TypeLibFor(build_), build_.clsid, ppTI);
    }
    HRESULT GetGUID(DWORD kind, GUID* pGUID) override {
        if (!pGUID) return E_POINTER;
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
            *pGUID = GUID_NULL;
            return E_FAIL;
        }
        *pGUID = _IDispTsSvCommunicationEvents::kIid;
        return S_OK;
    }

    // ---- forwarding members, generated from the member table
#define SV_MEMBER(name, dispid, iface, method, ...)                                                          \
    HRESULT name(SV_EACH_DISP(__VA_ARGS__) LONG* plRet) override {                                           \
        return Forward<SV_EACH_KIND(__VA_ARGS__) twr::com::arg::Stop>(                                       \
            SV_COPYFAIL_##iface, outside_##iface.Get(), &ISv##iface::name, SV_EACH_NAME(__VA_ARGS__) plRet); \
    }
#define SV_CUSTOM(name, dispid, iface, method, ...)
#define SV_STORE(name, dispid, ...)                                            \
    HRESULT name(SV_EACH_DISP(__VA_ARGS__) LONG* plRet) override {             \
        return Do_##name(std::make_tuple(SV_EACH_NAME(__VA_ARGS__) 0), plRet); \
    }
#define SV_PROPPUT(name, dispid, kind) \
    HRESULT put_##name(SV_PUT_TYPE_##kind value) override { return Put(dispid, value); }
#include "outside/svcomm/sv_members.def"

    // ---- Open: hands the route record over first for the route connect types
    HRESULT Open(LONG lSystem, LONG lConnectType, LONG* plRet) override {
        if (!plRet) return E_POINTER;
        *plRet = 0;
        bool route = build_.routeWithRetry ? (lConnectType == 4 || lConnectType == 6) : lConnectType == 4;
        if (route) {
            tagSTIECMOPEN record = Record();
            BSTR host = nullptr;
            if (!hostAddress_.empty()) {
                host = SysAllocStringLen(hostAddress_.data(), static_cast<UINT>(hostAddress_.size()));
                if (!host) return E_OUTOFMEMORY;
            }
            record.lpcwszHostAddress = host;
            HRESULT hr = build_.routeWithRetry ? outside_Connection->SetRouteRecord2(&record, retry_, startIO_, plRet)
                                               : outside_Connection->SetRouteRecord(&record, plRet);
            SysFreeString(host);
            if (hr != S_OK) return hr;
            // A refused route is not opened on whatever route the server held before.
            if (*plRet < 0) return S_OK;
        }
        return outside_Connection->Open(lSystem, lConnectType, plRet);
    }

    // ---- array members
    HRESULT System_GetAmplifierModelCode(SAFEARRAY** psaCode, LONG* plRet) override {
        if (!plRet) return E_POINTER;
        *plRet = 0;
        if (!psaCode) return NullPointer(plRet);
        LONG n = 0;
        if (!CheckVector(*psaCode, VT_I4, n) || n < 32) return Shape(plRet);
        LONG buffer[32] = {};
        HRESULT hr = outside_System->System_GetAmplifierModelCode(buffer, plRet);
        if (hr != S_OK) return hr;
        if (!WriteVector(*psaCode, buffer, 32)) return Shape(plRet);
        return S_OK;
    }

    HRESULT MonitorEX_GetDataEX(SAFEARRAY** psaDigitalCh, SAFEARRAY** psaAnalogCh1, SAFEARRAY** psaAnalogCh2,
                                SAFEARRAY** psaAnalogCh3, LONG* plRet) override {
        if (!plRet) return E_POINTER;
        *plRet = 0;
        SAFEARRAY** targets[4] = {psaDigitalCh, psaAnalogCh1, psaAnalogCh2, psaAnalogCh3};
        for (SAFEARRAY** t : targets)
            if (!t) return NullPointer(plRet);
        LONG count = 0;
        LONG* buffers[4] = {};
        HRESULT hr =
            outside_MonitorEX->MonitorEX_GetDataEX(&count, &buffers[0], &buffers[1], &buffers[2], &buffers[3], plRet);
        LONG outsideCode = *plRet;
        LONG step = 0;
        if (hr == S_OK && count > 0) {
            for (int i = 0; i < 4 && step == 0; ++i) {
                twr::com::Replaced r = twr::com::ReplaceVector(targets[i], VT_I4, buffers[i], count);
                if (r == twr::com::Replaced::NotDestroyed)
                    step = SVAUT_ARRAY_SHAPE;  // the caller's array is fixed or locked
                else if (r == twr::com::Replaced::NotCreated)
                    step = SV_COPYFAIL_Monitor;
            }
        }
        for (LONG* b : buffers) CoTaskMemFree(b);
        if (hr != S_OK) return hr;
        if (step != 0) {
            *plRet = step;
            return S_FALSE;
        }
        // A failure the server reported stays visible after the copy.
        *plRet = outsideCode < 0 ? outsideCode : 0;
        return S_OK;
    }

    HRESULT Parameter_GetDataMT(LONG lGroup, SAFEARRAY** psaIndex, SAFEARRAY** psaData, LONG* plReadSize,
                                LONG lWaitTime, LONG* plRet) override {
        return NoMemory(plRet, SV_COPYFAIL_Parameter, [&]() -> HRESULT {
            if (!plRet) return E_POINTER;
            if (plReadSize) *plReadSize = 0;
            *plRet = 0;
            if (!psaIndex || !psaData || !plReadSize) return NullPointer(plRet);
            LONG n = 0, nData = 0;
            if (!CheckVector(*psaIndex, VT_I4, n) || !CheckVector(*psaData, VT_I2, nData) || n != nData)
                return Shape(plRet);
            std::vector<LONG> indexes;
            std::vector<SHORT> words;
            words.assign(static_cast<size_t>(n), 0);
            if (!ReadVector(*psaIndex, n, indexes)) return Shape(plRet);
            HRESULT hr = outside_Parameter->Parameter_GetDataMT(n, lGroup, indexes.data(), words.data(), plReadSize,
                                                                lWaitTime, plRet);
            LONG copy = std::clamp<LONG>(*plReadSize, 0, n);
            WriteVector(*psaData, words.data(), copy);
            return hr;
        });
    }

    HRESULT Parameter_SetDataMT(LONG lType, LONG lGroup, SAFEARRAY** psaIndex, SAFEARRAY** psaData, LONG* plWriteSize,
                                LONG lWaitTime, LONG* plRet) override {
        return NoMemory(plRet, SV_COPYFAIL_Parameter, [&]() -> HRESULT {
            if (!plRet) return E_POINTER;
            if (plWriteSize) *plWriteSize = 0;
            *plRet = 0;
            if (!psaIndex || !psaData || !plWriteSize) return NullPointer(plRet);
            LONG n = 0, nData = 0;
            if (!CheckVector(*psaIndex, VT_I4, n) || !CheckVector(*psaData, VT_I2, nData) || n != nData)
                return Shape(plRet);
            std::vector<LONG> indexes;
            std::vector<SHORT> words;
            if (!ReadVector(*psaIndex, n, indexes) || !ReadVector(*psaData, n, words)) return Shape(plRet);
            return outside_Parameter->Parameter_SetDataMT(n, lType, lGroup, indexes.data(), words.data(), plWriteSize,
                                                          lWaitTime, plRet);
        });
    }

    HRESULT TestRun_ProgramRead(LONG lTop, SAFEARRAY** psaProgramData, LONG* plRet) override {
        return NoMemory(plRet, SV_COPYFAIL_Generic, [&]() -> HRESULT {
            if (!plRet) return E_POINTER;
            *plRet = 0;
            if (!psaProgramData) return NullPointer(plRet);
            LONG n = 0;
            if (!CheckVector(*psaProgramData, VT_I4, n)) return Shape(plRet);
            std::vector<LONG> buffer;
            buffer.assign(static_cast<size_t>(n), 0);
            HRESULT hr = outside_TestRun->TestRun_ProgramRead(lTop, n, buffer.data(), plRet);
            if (hr != S_OK) return hr;
            WriteVector(*psaProgramData, buffer.data(), n);
            return S_OK;
        });
    }

    HRESULT TestRun_ProgramWrite(LONG lTop, SAFEARRAY** psaProgramData, LONG* plRet) override {
        return NoMemory(plRet, SV_COPYFAIL_Generic, [&]() -> HRESULT {
            if (!plRet) return E_POINTER;
            *plRet = 0;
            if (!psaProgramData) return NullPointer(plRet);
            LONG n = 0;
            if (!CheckVector(*psaProgramData, VT_I4, n)) return Shape(plRet);
            std::vector<LONG> values;
            if (!ReadVector(*psaProgramData, n, values)) return Shape(plRet);
            return outside_TestRun->TestRun_ProgramWrite(lTop, n, values.data(), plRet);
        });
    }

    HRESULT Generic_Send(SAFEARRAY** psaSendData, LONG* plRet) override {
        return NoMemory(plRet, SV_COPYFAIL_Generic, [&]() -> HRESULT {
            if (!plRet) return E_POINTER;
            *plRet = 0;
            if (!psaSendData) return NullPointer(plRet);
            LONG n = 0;
            std::vector<BYTE> bytes;
            if (!CheckVector(*psaSendData, VT_UI1, n) || !ReadVector(*psaSendData, n, bytes)) return Shape(plRet);
            return outside_Generic->Generic_Send(n, bytes.data(), plRet);
        });
    }

    HRESULT Generic_Receive(SAFEARRAY** psaReceiveData, LONG* plBytesReceive, LONG* plRet) override {
        return NoMemory(plRet, SV_COPYFAIL_Generic, [&]() -> HRESULT {
            if (!plRet) return E_POINTER;
            if (plBytesReceive) *plBytesReceive = 0;
            *plRet = 0;
            if (!psaReceiveData || !plBytesReceive) return NullPointer(plRet);
            LONG n = 0;
            if (!CheckVector(*psaReceiveData, VT_UI1, n)) return Shape(plRet);
            std::vector<BYTE> buffer(static_cast<size_t>(n), 0);
            HRESULT hr = outside_Generic->Generic_Receive(n, buffer.data(), plBytesReceive, plRet);
            if (hr != S_OK) return hr;
            WriteVector(*psaReceiveData, buffer.data(), std::clamp<LONG>(*plBytesReceive, 0, n));
            return S_OK;
        });
    }

    HRESULT Generic_SendReceive(SAFEARRAY** psaSendData, SAFEARRAY** psaReceiveData, LONG* plBytesReceive,
                                LONG* plRet) override {
        return NoMemory(plRet, SV_COPYFAIL_Generic, [&]() -> HRESULT {
            if (!plRet) return E_POINTER;
            if (plBytesReceive) *plBytesReceive = 0;
            *plRet = 0;
            if (!psaSendData || !psaReceiveData || !plBytesReceive) return NullPointer(plRet);
            LONG nSend = 0, nReceive = 0;
            std::vector<BYTE> send;
            if (!CheckVector(*psaSendData, VT_UI1, nSend) || !ReadVector(*psaSendData, nSend, send) ||
                !CheckVector(*psaReceiveData, VT_UI1, nReceive))
                return Shape(plRet);
            std::vector<BYTE> buffer(static_cast<size_t>(nReceive), 0);
            HRESULT hr = outside_Generic->Generic_SendReceive(nSend, send.data(), nReceive, buffer.data(),
                                                              plBytesReceive, plRet);
            if (hr != S_OK) return hr;
            WriteVector(*psaReceiveData, buffer.data(), std::clamp<LONG>(*plBytesReceive, 0, nReceive));
            return S_OK;
        });
    }

    // The route record as Open hands it over (host address filled in by the caller).
    tagSTIECMOPEN Record() const { return NetworkOpenFromNumbers(routeFields_.data()); }

private:
    ~DispTsSvCommunication() override {
        if (sinkPoint_) sinkPoint_->Unadvise(sinkCookie_);
        sinkPoint_.Reset();
        if (sink_) sink_->Detach();
        sink_.Reset();
        outside_Debug.Reset();
        outside_MachineAnalyzer.Reset();
        outside_Generic.Reset();
        outside_PointTable.Reset();
        outside_TestRun.Reset();
        outside_Parameter.Reset();
        outside_Diagnosis.Reset();
        outside_Alarm.Reset();
        outside_MonitorEX.Reset();
        outside_Monitor.Reset();
        outside_System.Reset();
        outside_Connection.Reset();
        point_.DisconnectAll();
    }

    static HRESULT NullPointer(LONG* plRet) {
        *plRet = SVAUT_NULL_POINTER;
        return E_POINTER;
    }
    static HRESULT Shape(LONG* plRet) {
        *plRet = SVAUT_ARRAY_SHAPE;
        return S_FALSE;
    }
    // Runs an array member; a work buffer that cannot be had gives the group's memory code.
    template <class F>
    static HRESULT NoMemory(LONG* plRet, LONG code, F body) {
        try {
            return body();
        } catch (const std::bad_alloc&) {
            if (plRet) *plRet = code;
            return S_FALSE;
        }
    }

    // Route property puts.
    HRESULT Put(DISPID id, LONG value) {
        if (id == kStartIOProperty)
            startIO_ = value;
        else if (id == kRetryProperty)
            retry_ = value;
        else
            routeFields_[static_cast<size_t>(id - kFirstRouteProperty - (id > kHostAddressProperty ? 1 : 0))] = value;
        return S_OK;
    }
    HRESULT Put(DISPID, BSTR value) {
        hostAddress_.assign(value ? value : u"", SysStringLen(value));
        return S_OK;
    }

    // The 29 route values in record order (the 16th is the host address text).
    template <class Tuple>
    HRESULT StoreRoute(const Tuple& t, LONG* plRet) {
        if (!plRet) return E_POINTER;
        *plRet = 0;
        BSTR host = std::get<15>(t);
        if (!host) return NullPointer(plRet);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((routeFields_[I] = std::get < I < 15 ? I : I + 1 > (t)), ...);
        }
        (std::make_index_sequence<28>{});
        hostAddress_.assign(host, SysStringLen(host));
        return S_OK;
    }
    template <class Tuple>
    HRESULT Do_SetTarvixCpu(const Tuple& t, LONG* plRet) {
        HRESULT hr = StoreRoute(t, plRet);
        if (hr == S_OK && build_.routeWithRetry) retry_ = 2;
        return hr;
    }
    template <class Tuple>
    HRESULT Do_SetSeamlessProtocol(const Tuple& t, LONG* plRet) {
        HRESULT hr = Do_SetTarvixCpu(t, plRet);
        if (FAILED(hr)) return hr;
        retry_ = std::get<29>(t);
        startIO_ = std::get<30>(t);
        *plRet = 0;
        return S_OK;
    }

    const BuildIdentity& build_;
    ComPtr<ISvConnection> outside_Connection;
    ComPtr<ISvSystem> outside_System;
    ComPtr<ISvMonitor> outside_Monitor;
    ComPtr<ISvMonitorEX> outside_MonitorEX;
    ComPtr<ISvAlarm> outside_Alarm;
    ComPtr<ISvDiagnosis> outside_Diagnosis;
    ComPtr<ISvParameter> outside_Parameter;
    ComPtr<ISvTestRun> outside_TestRun;
    ComPtr<ISvPointTable> outside_PointTable;
    ComPtr<ISvGeneric> outside_Generic;
    ComPtr<ISvMachineAnalyzer> outside_MachineAnalyzer;
    ComPtr<ISvDebug> outside_Debug;
    std::array<LONG, 28> routeFields_{};
    std::u16string hostAddress_;
    LONG retry_ = 2;
    LONG startIO_ = 0;
    ComPtr<SvServerEventSink> sink_;
    ComPtr<IConnectionPoint> sinkPoint_;
    DWORD sinkCookie_ = 0;
    twr::com::ConnectionPointContainer container_;
    twr::com::ConnectionPoint point_;
};

HRESULT SvServerEventSink::DeviceChange(LONG lEvent) {
    if (owner_) owner_->Relay(lEvent);
    return S_OK;
}

struct BuildTypeLib {
    twr::com::InterfaceDesc disp;
    twr::com::InterfaceDesc events;
    twr::com::TypeLibDesc lib;
};

#define SV_PUT_IDL_A_L "[in] long value"
#define SV_PUT_IDL_A_BSTR "[in] BSTR value"

std::unique_ptr<BuildTypeLib> MakeTypeLib(const BuildIdentity& build) {
    auto t = std::make_unique<BuildTypeLib>();
    twr::com::InterfaceBuilder b("IDispTsSvCommunication", build.iid, twr::com::InterfaceKind::Dual,
                                 "IDispTsSvCommunication Interface");
    const int n = build.memberCount;
#define SV_MEMBER(name, dispid, iface, method, ...) \
    if (dispid <= n)                                \
        b.Method(#name, dispid, &IDispTsSvCommunication::name, SV_EACH_IDL(__VA_ARGS__) "[out, retval] long* plRet");
#define SV_ARRAY(name, dispid, iface, method, args, outsideParams) \
    if (dispid <= n)                                               \
        b.Method(#name, dispid, &IDispTsSvCommunication::name, SV_EACH_IDL(args) "[out, retval] long* plRet");
#define SV_STORE(name, dispid, ...) \
    if (dispid <= n)                \
        b.Method(#name, dispid, &IDispTsSvCommunication::name, SV_EACH_IDL(__VA_ARGS__) "[out, retval] long* plRet");
#define SV_PROPPUT(name, dispid, kind) \
    if (dispid <= n) b.PropertyPut(#name, dispid, &IDispTsSvCommunication::put_##name, SV_PUT_IDL_##kind);
#include "outside/svcomm/sv_members.def"
    t->disp = b.Build();
    t->events = twr::com::InterfaceBuilder("_IDispTsSvCommunicationEvents", _IDispTsSvCommunicationEvents::kIid,
                                           twr::com::InterfaceKind::Dual, "_IDispTsSvCommunicationEvents Interface")
                    .Method("ChangeDevice", 1, &_IDispTsSvCommunicationEvents::ChangeDevice, "[in] long lEvent")
                    .Build();
    t->lib.name = "TSSVAUTLib";
    t->lib.libid = build.libid;
    t->lib.majorVersion = 1;
    t->lib.minorVersion = 0;
    t->lib.lcid = 0x409;
    t->lib.doc = build.typeLibDoc;
    t->lib.interfaces = {&t->events, &t->disp};
    t->lib.coclasses = {
        {"DispTsSvCommunication", build.clsid, kClassDescription, build.iid, _IDispTsSvCommunicationEvents::kIid}};
    t->lib.module = &ServerModule();
    return t;
}

HRESULT CreateFor(const BuildIdentity& build, IUnknown* outer, REFIID riid, void** ppv) {
    return CreateDispTsSvCommunication(build, outer, riid, ppv);
}

template <const BuildIdentity* B>
HRESULT CreatorOf(IUnknown* outer, REFIID riid, void** ppv) {
    return CreateFor(*B, outer, riid, ppv);
}

twr::com::ClassRegistration RegistrationOf(const BuildIdentity& build) {
    twr::com::ClassRegistration r;
    r.clsid = build.clsid;
    r.description = kClassDescription;
    r.progId = build.progId;
    r.versionIndependentProgId = kVersionIndependentProgId;
    r.threadingModel = "Apartment";
    r.typeLib = build.typeLibText;
    r.programmable = true;
    r.appId = true;
    r.dllSurrogate = true;
    return r;
}

}  // namespace

const twr::com::TypeLibDesc& TypeLibFor(const BuildIdentity& build) {
    static std::mutex mutex;
    static std::map<const BuildIdentity*, std::unique_ptr<BuildTypeLib>> libs;
    std::lock_guard lock(mutex);
    auto& slot = libs[&build];
    if (!slot) slot = MakeTypeLib(build);
    return slot->lib;
}

HRESULT CreateDispTsSvCommunication(const BuildIdentity& build, IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    DispTsSvCommunication* obj = new (std::nothrow) DispTsSvCommunication(build, outer);
    if (!obj) return E_OUTOFMEMORY;
    IUnknown* inner = obj->InnerUnknown();
    inner->AddRef();  // held while the creation steps run
    HRESULT hr = obj->Init();
    if (SUCCEEDED(hr)) hr = inner->QueryInterface(riid, ppv);
    inner->Release();
    return hr;
}

HRESULT GetClassObjectFor(const BuildIdentity& build, REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (rclsid != build.clsid) return CLASS_E_CLASSNOTAVAILABLE;
    twr::com::CreatorFn creator = &build == &Build297   ? &CreatorOf<&Build297>
                                  : &build == &Build296 ? &CreatorOf<&Build296>
                                  : &build == &Build295 ? &CreatorOf<&Build295>
                                                        : &CreatorOf<&Build294>;
    return twr::com::ClassFactory::Create(ServerModule(), creator, riid, ppv);
}

HRESULT RegisterBuild(const BuildIdentity& build, const std::string& modulePath) {
    HRESULT hr = twr::com::RegisterServerClass(RegistrationOf(build), modulePath);
    if (FAILED(hr)) return hr;
    ComPtr<ITypeLib> lib;
    hr = twr::com::CreateTypeLib(TypeLibFor(build), lib.Out());
    if (FAILED(hr)) return hr;
    std::u16string path = twr::com::Utf8ToUtf16(modulePath);
    return RegisterTypeLib(lib.Get(), path.c_str(), nullptr);
}

HRESULT UnregisterBuild(const BuildIdentity& build) {
    HRESULT hr = twr::com::UnregisterServerClass(RegistrationOf(build));
    HRESULT tl = UnRegisterTypeLib(build.libid, 1, 0, 0x409, SYS_WIN64);
    if (FAILED(hr)) return hr;
    return tl == TYPE_E_LIBNOTREGISTERED ? S_OK : tl;
}

}  // namespace twr::servo

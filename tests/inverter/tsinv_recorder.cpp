// The recording stand-in for TsInvCommunication (libtsinv_recorder.so): every method of the member
// table logs its name; the ones the facade converts for keep their arguments and answer from the
// state.
#include "tests/inverter/tsinv_recorder.h"

#include <cstring>

#include "platform/com/com.h"
#include "platform/com/server.h"

using twr::test::TsInvRecorderState;

// Gives a test a COM server whose calls land in one state object that the test reads and fills
// directly. The state is a function-local static behind an exported C function, so a test that
// loads this library by path reaches the same object as the server code. DllGetClassObject creates
// Recorder objects, and calls arrive through nine interfaces: table-made methods log a name,
// hand-written ones also copy arguments, answer from the state or return fixed values. Samples,
// answer and refuse must be set before the call that reads them.
extern "C" __attribute__((visibility("default"))) TsInvRecorderState* TsInvRecorder() {
    static twr::test::TsInvRecorderState state;
    return &state;
}

namespace {

// Objects, class object and DllCanUnloadNow all take this one module; separate instances would
// leave the unload answer unconnected with the objects still alive.
twr::com::Module& RecorderModule() {
    static twr::com::Module module;
    return module;
}

// A marker expands to two arguments with 1 in second place, which TSINV_IS turns into the bit that
// drops the table's version. A hand-written method without a marker would be defined twice.
#define REC_OWN_Communication_SetSeamlessProtocol ~, 1
#define REC_OWN_Buffering_SetData ~, 1
#define REC_OWN_Buffering_GetData ~, 1
#define REC_OWN_Generic_SendReceive ~, 1
#define REC_OWN_Configuration_GetVersion ~, 1
#define REC_OWN_Configuration_GetOption ~, 1
#define REC_OWN_Parameter_GetParameter ~, 1
// The extra level lets TSINV_IS expand to 0 or 1 before the ## pastes it into a macro name.
#define REC_UNLESS(bit) REC_UNLESS_I(bit)
#define REC_UNLESS_I(bit) REC_UNLESS_##bit
// Variadic, because the method text handed through may contain commas.
#define REC_UNLESS_0(...) __VA_ARGS__
#define REC_UNLESS_1(...)
// The methods the facade forwards unchanged only log their names.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define REC_DEFAULT(t, M, family, version, name, engine, traced, args) \
    REC_UNLESS(TSINV_IS(REC_OWN_##family##_##name))                    \
    (HRESULT name TSINV_SIGNATURE(args) override {                     \
        TsInvRecorder()->calls.push_back(#family "_" #name);           \
        *plRet = 0;                                                    \
        return S_OK;                                                   \
    })

class Recorder final : public twr::com::ObjectBase,
                       public ITsInvCommunication4,
                       public ITsInvParameter3,
                       public ITsInvOperation2,
                       public ITsInvDiagnosis,
                       public ITsInvMonitor3,
                       public ITsInvConfiguration2,
                       public ITsInvMachineAnalyzer,
                       public ITsInvGeneric2,
                       public ITsInvBuffering {
public:
    // Paired with the destructor's decrement, so a count of 0 after a failed creation shows that
    // no reference was kept.
    explicit Recorder(IUnknown* outer) : ObjectBase(RecorderModule(), outer) { ++TsInvRecorder()->liveObjects; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return OuterQueryInterface(riid, ppv); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

    // Fills the slots of the methods that have no marker; the overrides below supply the others.
    TSINV_MEMBER_TABLE(REC_DEFAULT, ~, ~)

    HRESULT SetSeamlessProtocol(tagSTIECMOPEN* lpstOpen, LONG lStartIO, LONG* plRet) override {
        auto* s = TsInvRecorder();
        s->calls.push_back("Communication_SetSeamlessProtocol");
        // Copied by value, since the caller's record need not outlive the call.
        s->record = *lpstOpen;
        // Kept separately because a null address and an empty one both end as an empty host.
        s->hostNull = lpstOpen->lpcwszHostAddress == nullptr;
        s->host = s->hostNull ? u"" : lpstOpen->lpcwszHostAddress;
        // The text is already in host. Clearing the pointer avoids a dangling address and lets a
        // zero record compare equal byte by byte.
        s->record.lpcwszHostAddress = nullptr;
        s->startIO = lStartIO;
        *plRet = 0;
        return S_OK;
    }
    HRESULT SetData(SHORT sDigitalChSize, SHORT* psDigitalChNo, SHORT sAnalogChSize, SHORT* psAnalogChNo,
                    LONG* plRet) override {
        auto* s = TsInvRecorder();
        s->calls.push_back("Buffering_SetData");
        s->digitalCount = sDigitalChSize;
        s->analogCount = sAnalogChSize;
        // A negative count copies nothing instead of forming a reversed range; digitalCount still
        // holds the raw number.
        s->digital.assign(psDigitalChNo, psDigitalChNo + std::max<SHORT>(sDigitalChSize, 0));
        s->analog.assign(psAnalogChNo, psAnalogChNo + std::max<SHORT>(sAnalogChSize, 0));
        *plRet = 0;
        return S_OK;
    }
    // Sample i of array k is k * 100 + i; the arrays are handed out in task memory.
    HRESULT GetData(LONG* plSize, BYTE** ppbCycle, BYTE** ppbTrip, BYTE** ppbDigitalCh, SHORT** ppsAnalogCh1,
                    SHORT** ppsAnalogCh2, SHORT** ppsAnalogCh3, SHORT** ppsAnalogCh4, LONG* plRet) override {
        auto* s = TsInvRecorder();
        s->calls.push_back("Buffering_GetData");
        *plSize = s->samples;
        BYTE** bytes[3] = {ppbCycle, ppbTrip, ppbDigitalCh};
        SHORT** words[4] = {ppsAnalogCh1, ppsAnalogCh2, ppsAnalogCh3, ppsAnalogCh4};
        // Arrays 0 to 2 hold bytes and 3 to 6 hold words, so k = 6 fills words[3]. A skipped array
        // leaves the caller's pointer as it was.
        for (int k = 0; k < 7; ++k) {
            if (!s->handOut[k] || s->samples <= 0) continue;
            if (k < 3) {
                auto* a = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<size_t>(s->samples)));
                // The cast keeps the low eight bits: array 2 gives 202 for sample 2, but sample 56
                // would be 256 and wrap to 0.
                for (LONG i = 0; i < s->samples; ++i) a[i] = static_cast<BYTE>(k * 100 + i);
                *bytes[k] = a;
            } else {
                auto* a = static_cast<SHORT*>(CoTaskMemAlloc(sizeof(SHORT) * static_cast<size_t>(s->samples)));
                for (LONG i = 0; i < s->samples; ++i) a[i] = static_cast<SHORT>(k * 100 + i);
                *words[k - 3] = a;
            }
        }
        *plRet = 0;
        return S_OK;
    }
    HRESULT SendReceive(BYTE, LONG lBytesToSend, BYTE* pbSendData, LONG lBytesToReceive, BYTE* pbReceiveData,
                        LONG* plBytesReceive, LONG* plRet) override {
        auto* s = TsInvRecorder();
        s->calls.push_back("Generic_SendReceive");
        s->sent.assign(pbSendData, pbSendData + lBytesToSend);
        s->capacity = lBytesToReceive;
        // The shorter length wins: a 3-byte answer in a 4-byte buffer copies 3 and leaves the last
        // byte alone, while a longer answer is cut.
        const LONG n = std::min<LONG>(lBytesToReceive, static_cast<LONG>(s->answer.size()));
        if (n > 0) std::memcpy(pbReceiveData, s->answer.data(), static_cast<size_t>(n));
        *plBytesReceive = n;
        *plRet = 0;
        return S_OK;
    }
    HRESULT GetVersion(SHORT, LPWSTR* lppwszVersion, LPWSTR* lppwszSubNum, LONG* plRet) override {
        TsInvRecorder()->calls.push_back("Configuration_GetVersion");
        *lppwszVersion = twr::com::TaskMemString(u"7.10");
        *lppwszSubNum = twr::com::TaskMemString(u"A3");
        *plRet = 0;
        return S_OK;
    }
    // An index other than 0 still gets an allocated, empty string, not a null pointer.
    HRESULT GetOption(SHORT sIndex, LPWSTR* lppwszOption, LONG* plRet) override {
        TsInvRecorder()->calls.push_back("Configuration_GetOption");
        *lppwszOption = twr::com::TaskMemString(sIndex == 0 ? u"FR-A8NC" : u"");
        *plRet = 0;
        return S_OK;
    }
    // The value follows from the index, so parameter 7 answers 70.
    HRESULT GetParameter(SHORT sIndex, SHORT, LONG* plValue, SHORT* psDecimalPoint, SHORT* psUnitCode,
                         LONG* plRet) override {
        TsInvRecorder()->calls.push_back("Parameter_GetParameter");
        *plValue = sIndex * 10;
        *psDecimalPoint = 2;
        *psUnitCode = 5;
        *plRet = 0;
        return S_OK;
    }

protected:
    ~Recorder() override { --TsInvRecorder()->liveObjects; }
    IUnknown* FindInterface(REFIID riid) override {
        // Checked before the lookup, so a test can take away one interface while the others still
        // answer.
        const IID* refuse = TsInvRecorder()->refuse;
        if (refuse && riid == *refuse) return nullptr;
        // The casts choose the right base among the nine, as each interface has its own vtable
        // pointer within the object.
        return twr::com::FindInterfaceIn(riid,
                                         {twr::com::ChainEntry<ITsInvCommunication4>(this),
                                          twr::com::ChainEntry<ITsInvParameter3>(this),
                                          twr::com::ChainEntry<ITsInvOperation2>(this),
                                          {&ITsInvDiagnosis::kIid, static_cast<ITsInvDiagnosis*>(this)},
                                          twr::com::ChainEntry<ITsInvMonitor3>(this),
                                          twr::com::ChainEntry<ITsInvConfiguration2>(this),
                                          {&ITsInvMachineAnalyzer::kIid, static_cast<ITsInvMachineAnalyzer*>(this)},
                                          twr::com::ChainEntry<ITsInvGeneric2>(this),
                                          {&ITsInvBuffering::kIid, static_cast<ITsInvBuffering*>(this)}});
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    static const CLSID server = twr::com::MakeGuid("{EA33C78F-30EC-4F79-A684-5E212437DA76}");
    return twr::com::GetClassObjectFrom({{&server, &twr::com::CreateObject<Recorder>}}, RecorderModule(), rclsid, riid,
                                        ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return RecorderModule().CanUnloadNow(); }

// The interfaces and identities of the test server library (libtwr_com_testserver.so), shared by
// the library and the tests that create it through the registry.
#pragma once
#include "platform/com/com.h"
#include "platform/com/interface_decl.h"
#include "platform/com/oleauto.h"

namespace twr::comtest {

inline constexpr CLSID CLSID_TestWidget = twr::com::MakeGuid("{6F1D2A41-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
inline constexpr CLSID CLSID_TestGadget = twr::com::MakeGuid("{6F1D2A42-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
inline constexpr GUID LIBID_TestServerLib = twr::com::MakeGuid("{6F1D2A40-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
inline constexpr const char* kWidgetProgId = "TwrTest.Widget.1";
inline constexpr const char* kWidgetViProgId = "TwrTest.Widget";
inline constexpr const char* kGadgetProgId = "TwrTest.Gadget.1";
inline constexpr const char* kGadgetViProgId = "TwrTest.Gadget";
inline constexpr const char* kLibraryFile = "libtwr_com_testserver.so";

// The widget's dual interface: members of every argument kind.
struct ITestWidget : IDispatch {
    static constexpr IID kIid = twr::com::MakeGuid("{6F1D2A43-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
    virtual HRESULT AddI2(SHORT a, SHORT b, SHORT* sum) = 0;                             // 1
    virtual HRESULT Scale(LONG count, FLOAT factor, DOUBLE offset, DOUBLE* result) = 0;  // 2: count * factor + offset
    virtual HRESULT Greet(BSTR name, BSTR* greeting, LONG* plRet) = 0;    // 3: "Hello, <name>", plRet = length
    virtual HRESULT Negate(VARIANT_BOOL flag, VARIANT_BOOL* result) = 0;  // 4
    virtual HRESULT Describe(VARIANT value, BSTR* text) = 0;              // 5: "<vt>:<value as text>"
    virtual HRESULT GetCounts(LONG* calls, SHORT* small, VARIANT_BOOL* flag, LONG* plRet) = 0;  // 6
    virtual HRESULT SumArray(SAFEARRAY** values, LONG* sum) = 0;                                // 7: [in] array of long
    virtual HRESULT FillArray(LONG count, SAFEARRAY** values, LONG* plRet) = 0;  // 8: replaces it by 0,1,4,9...
    virtual HRESULT get_Name(BSTR* value) = 0;                                   // 9
    virtual HRESULT put_Name(BSTR value) = 0;                                    // 9
    virtual HRESULT Fire(LONG lEvent, LONG* plRet) = 0;       // 10: Changed(lEvent) to every sink; plRet = failed sinks
    virtual HRESULT Fail(LONG code) = 0;                      // 11: answers code as its HRESULT
    virtual HRESULT Total(LONG a, VARIANT b, LONG* sum) = 0;  // 12: b optional
};

// The widget's event interface (clients implement it).
struct ITestWidgetEvents : IDispatch {
    static constexpr IID kIid = twr::com::MakeGuid("{6F1D2A44-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
    virtual HRESULT Changed(LONG lEvent) = 0;  // 1
};

struct ITestGadget : IDispatch {
    static constexpr IID kIid = twr::com::MakeGuid("{6F1D2A45-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
    virtual HRESULT get_Value(LONG* value) = 0;  // 1: always 42
};

// The chain class: three versions of one interface, each extending the one before, answered by
// one pointer; it can be aggregated, and two older class identities are rerouted to it.
inline constexpr CLSID CLSID_TestChain = twr::com::MakeGuid("{6F1D2A50-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
inline constexpr CLSID CLSID_TestChainOld1 = twr::com::MakeGuid("{6F1D2A51-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
inline constexpr CLSID CLSID_TestChainOld2 = twr::com::MakeGuid("{6F1D2A52-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
// The proxy/stub identity the chain's interface keys name (the first interface's, as servers do).
inline constexpr CLSID CLSID_TestChainProxy = twr::com::MakeGuid("{6F1D2A53-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
// A library registered by its keys only (no type library behind it).
inline constexpr GUID LIBID_TestChainLib = twr::com::MakeGuid("{6F1D2A5F-3C5B-4E0A-9B7D-11A2B3C4D5E6}");
inline constexpr const char* kChainProgId = "TwrTest.Chain.3";
inline constexpr const char* kChainViProgId = "TwrTest.Chain";
inline constexpr const char* kChainOld1ProgId = "TwrTest.Chain.1";
inline constexpr const char* kChainOld2ProgId = "TwrTest.Chain.2";

#define TWR_TEST_CHAIN1_METHODS(M) M(Ping, (LONG * value))
#define TWR_TEST_CHAIN2_METHODS(M) M(Add, (LONG a, LONG b, LONG * sum)) M(Echo, (LPCWSTR text, LPWSTR * copy))
#define TWR_TEST_CHAIN3_METHODS(M) M(Fill, (LONG count, BYTE * *block))
// Ping: 7. Add: a + b. Echo: a copy of the text in task memory. Fill: a task-memory block of
// count bytes 0, 1, 2...
TWR_COM_INTERFACE(ITestChain1, IUnknown, "{6F1D2A53-3C5B-4E0A-9B7D-11A2B3C4D5E6}", TWR_TEST_CHAIN1_METHODS)
TWR_COM_INTERFACE(ITestChain2, ITestChain1, "{6F1D2A54-3C5B-4E0A-9B7D-11A2B3C4D5E6}", TWR_TEST_CHAIN2_METHODS)
TWR_COM_INTERFACE(ITestChain3, ITestChain2, "{6F1D2A55-3C5B-4E0A-9B7D-11A2B3C4D5E6}", TWR_TEST_CHAIN3_METHODS)

}  // namespace twr::comtest

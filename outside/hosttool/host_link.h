// The host-link object of a host engineering tool: an outside COM class the program creates in a
// host start (mode 1), gives 29 property values and holds until its main window unloads. The
// stand-in's version (library HostLinkServer) records what it was given.
#pragma once
#include "platform/com/com.h"
#include "platform/com/oleauto.h"

namespace twr::hosttool {

inline constexpr CLSID CLSID_HostLink = twr::com::MakeGuid("{0BB7DB53-9021-11D3-8F25-00A0245B34C6}");

// The host-link interface: the seven standard entries of a dispatch interface, then 29 property
// puts in interface order. Property 16 is a text, the others numbers.
struct IHostLink : IDispatch {
    static constexpr IID kIid = twr::com::MakeGuid("{1B2F33E2-A213-11D3-8F06-00C04FCCF314}");
    virtual HRESULT put_Property1(LONG value) = 0;
    virtual HRESULT put_Property2(LONG value) = 0;
    virtual HRESULT put_Property3(LONG value) = 0;
    virtual HRESULT put_Property4(LONG value) = 0;
    virtual HRESULT put_Property5(LONG value) = 0;
    virtual HRESULT put_Property6(LONG value) = 0;
    virtual HRESULT put_Property7(LONG value) = 0;
    virtual HRESULT put_Property8(LONG value) = 0;
    virtual HRESULT put_Property9(LONG value) = 0;
    virtual HRESULT put_Property10(LONG value) = 0;
    virtual HRESULT put_Property11(LONG value) = 0;
    virtual HRESULT put_Property12(LONG value) = 0;
    virtual HRESULT put_Property13(LONG value) = 0;
    virtual HRESULT put_Property14(LONG value) = 0;
    virtual HRESULT put_Property15(LONG value) = 0;
    virtual HRESULT put_Property16(BSTR value) = 0;
    virtual HRESULT put_Property17(LONG value) = 0;
    virtual HRESULT put_Property18(LONG value) = 0;
    virtual HRESULT put_Property19(LONG value) = 0;
    virtual HRESULT put_Property20(LONG value) = 0;
    virtual HRESULT put_Property21(LONG value) = 0;
    virtual HRESULT put_Property22(LONG value) = 0;
    virtual HRESULT put_Property23(LONG value) = 0;
    virtual HRESULT put_Property24(LONG value) = 0;
    virtual HRESULT put_Property25(LONG value) = 0;
    virtual HRESULT put_Property26(LONG value) = 0;
    virtual HRESULT put_Property27(LONG value) = 0;
    virtual HRESULT put_Property28(LONG value) = 0;
    virtual HRESULT put_Property29(LONG value) = 0;

protected:
    ~IHostLink() = default;
};

// The stand-in's record of the puts an object was given (a second interface of its objects).
struct IHostLinkRecord : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{6E1D2A94-3B7C-4F05-9C2E-8A41D7B35F60}");
    // One line per put, in the order made: "position=value".
    virtual HRESULT GetPuts(BSTR* puts) = 0;

protected:
    ~IHostLinkRecord() = default;
};

}  // namespace twr::hosttool

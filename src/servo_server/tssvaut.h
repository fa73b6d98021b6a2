// The servo automation server's published interfaces: the dual interface
// IDispTsSvCommunication (214 members, declared from the member table in dispatch-id order), its
// event interface, and the identities of the current build and the three older ones.
#pragma once
#include "platform/com/automation_args.h"
#include "platform/com/com.h"
#include "platform/com/oleauto.h"

// Events of the class: ChangeDevice(1) device attached, ChangeDevice(2) device removed.
struct _IDispTsSvCommunicationEvents : IDispatch {
    static constexpr IID kIid = twr::com::MakeGuid("{F63C9573-FDDC-4F84-B974-44BDCFD01209}");
    virtual HRESULT ChangeDevice(LONG lEvent) = 0;

protected:
    ~_IDispTsSvCommunicationEvents() = default;
};

#define SV_PUT_TYPE_A_L LONG
#define SV_PUT_TYPE_A_BSTR BSTR

struct IDispTsSvCommunication : IDispatch {
    static constexpr IID kIid = twr::com::MakeGuid("{61E6F2E2-9A39-41EF-9D98-5B9B5F127A42}");
#define SV_MEMBER(name, dispid, iface, method, ...) virtual HRESULT name(SV_EACH_DISP(__VA_ARGS__) LONG* plRet) = 0;
#define SV_ARRAY(name, dispid, iface, method, args, outsideParams) \
    virtual HRESULT name(SV_EACH_DISP(args) LONG* plRet) = 0;
#define SV_STORE(name, dispid, ...) virtual HRESULT name(SV_EACH_DISP(__VA_ARGS__) LONG* plRet) = 0;
#define SV_PROPPUT(name, dispid, kind) virtual HRESULT put_##name(SV_PUT_TYPE_##kind value) = 0;
#include "outside/svcomm/sv_members.def"

protected:
    ~IDispTsSvCommunication() = default;
};

namespace twr::servo {

// What tells one build of the server from another.
struct BuildIdentity {
    const char* library;  // "TsSvAut297"
    const char* progId;   // versioned ProgID
    CLSID clsid;          // also the AppID
    IID iid;              // of IDispTsSvCommunication in this build
    GUID libid;
    const char* typeLibText;                                 // the TypeLib subkey text, as written
    const char* typeLibDoc;                                  // "TsSvAut 2.97 Type Library"
    int memberCount;                                         // dispatch ids 1..memberCount
    CLSID outsideClsid;                                      // the outside server this build binds
    IID connectionIid, systemIid, parameterIid, testRunIid;  // its interfaces that differ by build
    bool routeWithRetry;  // Retry and StartIO exist; route record through method 20 for types 4 and 6
};

extern const BuildIdentity Build297;
extern const BuildIdentity Build296;
extern const BuildIdentity Build295;
extern const BuildIdentity Build294;

inline constexpr const char* kVersionIndependentProgId = "TsSvAut.DispTsSvCommunication";
inline constexpr const char* kClassDescription = "DispTsSvCommunication Class";

// Result codes the server writes itself.
inline constexpr LONG SVAUT_NULL_POINTER = static_cast<LONG>(0x80A0010A);
inline constexpr LONG SVAUT_ARRAY_SHAPE = static_cast<LONG>(0x80A00105);

}  // namespace twr::servo

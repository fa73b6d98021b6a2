// The COM core: GUIDs, HRESULT values, IUnknown and IClassFactory, and activation of in-process
// servers through the registry.
//
// Interfaces are abstract C++ classes with the standard method order, so a vtable built here has
// the same slots as one built for the real platform. Every interface carries its identity as
// `kIid` (used by ComPtr::As and IidOf<T>()).
//
// Activation: CoCreateInstance/CoGetClassObject read HKEY_CLASSES_ROOT\CLSID\{clsid}
// (following TreatAs), take the default value of InprocServer32 as the library path, load it once
// per process and call its exported DllGetClassObject. A server library exports, with C linkage,
// DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer (see server.h).
//
// Ownership: memory from CoTaskMemAlloc (also what StringFromCLSID, ProgIDFromCLSID hand out) is
// freed by the caller with CoTaskMemFree.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/hex_digit.h"
#include "platform/wintypes.h"

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using SCODE = LONG;
using LCID = DWORD;
using FLOAT = float;
using DOUBLE = double;
using CHAR = char;
using LPVOID = void*;

// ---- GUID ---------------------------------------------------------------------------------------

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPCLSID = CLSID*;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
constexpr bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
constexpr bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

namespace twr::com {

namespace detail {
// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" with or without braces, any case.
constexpr bool ParseGuidText(std::string_view s, GUID& g) {
    if (s.size() == 38) {
        if (s.front() != '{' || s.back() != '}') return false;
        s = s.substr(1, 36);
    }
    if (s.size() != 36) return false;
    if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
    std::uint64_t parts[5] = {};
    const int starts[5] = {0, 9, 14, 19, 24};
    const int lengths[5] = {8, 4, 4, 4, 12};
    for (int p = 0; p < 5; ++p) {
        for (int i = 0; i < lengths[p]; ++i) {
            int d = text::HexDigitValue(s[starts[p] + i]);
            if (d < 0) return false;
            parts[p] = parts[p] * 16 + static_cast<std::uint64_t>(d);
        }
    }
    g.Data1 = static_cast<DWORD>(parts[0]);
    g.Data2 = static_cast<WORD>(parts[1]);
    g.Data3 = static_cast<WORD>(parts[2]);
    g.Data4[0] = static_cast<BYTE>(parts[3] >> 8);
    g.Data4[1] = static_cast<BYTE>(parts[3]);
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<BYTE>(parts[4] >> (8 * (5 - i)));
    return true;
}
}  // namespace detail

// A GUID from its text, for constants: MakeGuid("{4AE3B085-F64E-4538-BD4C-CF09B2EB1C4D}").
// A malformed text used in a constant expression is a compile error.
constexpr GUID MakeGuid(std::string_view text) {
    GUID g{};
    if (!detail::ParseGuidText(text, g)) throw "malformed GUID text";
    return g;
}

// Parses a GUID text (braces optional, any case). False for anything else.
bool ParseGuid(std::string_view text, GUID& out);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case, as written in the registry.
std::string GuidToString(REFGUID g);

// UTF-8 <-> UTF-16 (invalid sequences become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
void Utf16ToUtf8(std::u16string_view utf16, std::string& out);  // into out, keeping its room
std::string Utf16ToUtf8(const OLECHAR* text);                   // null gives ""

}  // namespace twr::com

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

// ---- HRESULT --------------------------------------------------------------------------------------

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr HRESULT MAKE_HRESULT(unsigned severity, unsigned facility, unsigned code) {
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}
constexpr HRESULT HRESULT_FROM_WIN32(LONG error) {
    return error <= 0 ? error : static_cast<HRESULT>((static_cast<unsigned>(error) & 0xFFFFu) | 0x80070000u);
}
constexpr unsigned SEVERITY_ERROR = 1;
constexpr unsigned FACILITY_ITF = 4;
constexpr unsigned FACILITY_WIN32 = 7;
constexpr unsigned FACILITY_DISPATCH = 2;

#define TWR_HR(x) static_cast<HRESULT>(x##u)
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = TWR_HR(0x80004001);
constexpr HRESULT E_NOINTERFACE = TWR_HR(0x80004002);
constexpr HRESULT E_POINTER = TWR_HR(0x80004003);
constexpr HRESULT E_ABORT = TWR_HR(0x80004004);
constexpr HRESULT E_FAIL = TWR_HR(0x80004005);
constexpr HRESULT E_UNEXPECTED = TWR_HR(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = TWR_HR(0x80070005);
constexpr HRESULT E_HANDLE = TWR_HR(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = TWR_HR(0x8007000E);
constexpr HRESULT E_INVALIDARG = TWR_HR(0x80070057);
constexpr HRESULT RPC_E_CHANGED_MODE = TWR_HR(0x80010106);
constexpr HRESULT CLASS_E_NOAGGREGATION = TWR_HR(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = TWR_HR(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = TWR_HR(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = TWR_HR(0x80040151);
constexpr HRESULT REGDB_E_KEYMISSING = TWR_HR(0x80040152);
constexpr HRESULT REGDB_E_INVALIDVALUE = TWR_HR(0x80040153);
constexpr HRESULT REGDB_E_CLASSNOTREG = TWR_HR(0x80040154);
constexpr HRESULT REGDB_E_IIDNOTREG = TWR_HR(0x80040155);
constexpr HRESULT CO_E_NOTINITIALIZED = TWR_HR(0x800401F0);
constexpr HRESULT CO_E_ALREADYINITIALIZED = TWR_HR(0x800401F1);
constexpr HRESULT CO_E_CLASSSTRING = TWR_HR(0x800401F3);
constexpr HRESULT CO_E_APPNOTFOUND = TWR_HR(0x800401F5);
constexpr HRESULT CO_E_DLLNOTFOUND = TWR_HR(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = TWR_HR(0x800401F9);
constexpr HRESULT CONNECT_E_NOCONNECTION = TWR_HR(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = TWR_HR(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = TWR_HR(0x80040202);
constexpr HRESULT CONNECT_E_OVERRIDDEN = TWR_HR(0x80040203);
constexpr HRESULT SELFREG_E_TYPELIB = TWR_HR(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = TWR_HR(0x80040201);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = TWR_HR(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = TWR_HR(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = TWR_HR(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = TWR_HR(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = TWR_HR(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = TWR_HR(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = TWR_HR(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = TWR_HR(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = TWR_HR(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = TWR_HR(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = TWR_HR(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = TWR_HR(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = TWR_HR(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = TWR_HR(0x8002000F);
constexpr HRESULT TYPE_E_REGISTRYACCESS = TWR_HR(0x8002801C);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = TWR_HR(0x8002801D);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = TWR_HR(0x8002802B);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = TWR_HR(0x80029C4A);
#undef TWR_HR

// ---- IUnknown, IClassFactory --------------------------------------------------------------------

struct IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;  // objects are destroyed through Release, never through delete
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{00000001-0000-0000-C000-000000000046}");
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

inline constexpr const IID& IID_IUnknown = IUnknown::kIid;
inline constexpr const IID& IID_IClassFactory = IClassFactory::kIid;

namespace twr::com {
// The identity of an interface type: IidOf<IDispatch>().
template <class T>
constexpr const IID& IidOf() {
    return T::kIid;
}
}  // namespace twr::com

// ---- Initialisation, memory, activation ---------------------------------------------------------

constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Per thread, counted: the first call answers S_OK, later ones S_FALSE, a call with the other
// threading model RPC_E_CHANGED_MODE. Each successful call needs one CoUninitialize.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
// When the last initialised thread of the process uninitialises, the libraries that agree to
// unload (DllCanUnloadNow) are unloaded.
void CoUninitialize();

LPVOID CoTaskMemAlloc(std::size_t cb);
LPVOID CoTaskMemRealloc(LPVOID pv, std::size_t cb);
void CoTaskMemFree(LPVOID pv);  // null-safe

namespace twr::com {
// A new UTF-16 text in task memory with its terminator (the caller frees it with CoTaskMemFree);
// null when out of memory.
LPWSTR TaskMemString(std::u16string_view text);
}  // namespace twr::com

// Only in-process servers exist here: a context without CLSCTX_INPROC_SERVER answers
// REGDB_E_CLASSNOTREG. CO_E_NOTINITIALIZED before CoInitialize on this thread. A class that is
// not registered: REGDB_E_CLASSNOTREG; a library that does not load: CO_E_DLLNOTFOUND; a library
// without DllGetClassObject: CO_E_ERRORINDLL. The reason of the last failure on this thread is in
// twr::com::LastActivationError().
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
// Asks every loaded library DllCanUnloadNow and unloads those answering S_OK.
void CoFreeUnusedLibraries();

// HKCR\<ProgID>\CLSID; for a ProgID with CurVer the current version's class. Unknown: CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// A "{...}" text, or else a ProgID. Malformed or unknown: CO_E_CLASSSTRING. Null: CLSID_NULL.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid);
// Allocates the text with CoTaskMemAlloc.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
// Writes the text with its terminating zero into lpsz; answers the characters written (39), or
// 0 when cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// HKCR\CLSID\{clsid}\ProgID, allocated with CoTaskMemAlloc. No ProgID: REGDB_E_CLASSNOTREG.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// Writes HKCR\CLSID\{old}\TreatAs = {new}; CLSID_NULL (or new == old) removes it.
// The old class key must exist (else REGDB_E_CLASSNOTREG).
HRESULT CoTreatAsClass(REFCLSID clsidOld, REFCLSID clsidNew);
// S_OK and the emulating class, or S_FALSE and clsidOld itself when there is none.
HRESULT CoGetTreatAsClass(REFCLSID clsidOld, LPCLSID pClsidNew);

namespace twr::com {
// Why the last activation on this thread failed (library path and loader message), "" if none.
std::string LastActivationError();
// Libraries currently kept loaded by the runtime (for tests and diagnostics).
std::size_t LoadedLibraryCount();
}  // namespace twr::com

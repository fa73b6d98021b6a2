// GUID texts, UTF conversions, task memory, apartment counting and in-process activation.
#include "platform/com/com.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/com/activation_internal.h"
#include "platform/com/small_blocks.h"
#include "platform/registry/registry.h"

using twr::reg::Hive;

namespace twr::com {

bool ParseGuid(std::string_view text, GUID& out) {
    GUID g{};
    if (!detail::ParseGuidText(text, g)) return false;
    out = g;
    return true;
}

std::string GuidToString(REFGUID g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // The plain ASCII start (usually the whole text) widens unit by unit.
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    out.reserve(s.size());
    out.assign(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(i));
    auto bad = [&] { out.push_back(u'\xFFFD'); };
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            bad();
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(extra) >= s.size() && extra > 0) {  // cut short at the end
            bad();
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            bad();
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            bad();
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    Utf16ToUtf8(s, out);
    return out;
}

void Utf16ToUtf8(std::u16string_view s, std::string& out) {
    // The plain ASCII start (usually the whole text) narrows unit by unit straight into the
    // string's room, in one pass.
    out.resize(s.size());
    char* to = out.data();
    std::size_t ascii = 0;
    for (; ascii < s.size() && s[ascii] < 0x80; ++ascii) to[ascii] = static_cast<char>(s[ascii]);
    if (ascii == s.size()) return;
    out.resize(ascii);
    for (std::size_t i = ascii; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

std::string Utf16ToUtf8(const OLECHAR* text) {
    if (!text) return {};
    return Utf16ToUtf8(std::u16string_view(text));
}

// ---- Loaded libraries ---------------------------------------------------------------------------

namespace {

struct LoadedLibrary {
    void* handle = nullptr;
    std::string path;
};

std::mutex& LibMutex() {
    static std::mutex m;
    return m;
}
std::vector<LoadedLibrary>& Libraries() {
    static std::vector<LoadedLibrary> libs;
    return libs;
}

thread_local std::string tlsLastError;
thread_local int tlsInitCount = 0;
thread_local DWORD tlsInitModel = 0;
std::atomic<int> initialisedThreads{0};

}  // namespace

void SetActivationError(std::string text) { tlsLastError = std::move(text); }
std::string LastActivationError() { return tlsLastError; }

HRESULT LoadServerLibrary(const std::string& path, void** handle) {
    *handle = nullptr;
    std::lock_guard<std::mutex> lock(LibMutex());
    for (const LoadedLibrary& lib : Libraries())
        if (lib.path == path) {
            *handle = lib.handle;
            return S_OK;
        }
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        SetActivationError("cannot load \"" + path + "\": " + (why ? why : "unknown reason"));
        return CO_E_DLLNOTFOUND;
    }
    for (const LoadedLibrary& lib : Libraries())
        if (lib.handle == h) {  // the same file under another name: keep one table entry
            dlclose(h);
            *handle = lib.handle;
            return S_OK;
        }
    Libraries().push_back({h, path});
    *handle = h;
    return S_OK;
}

std::size_t LoadedLibraryCount() {
    std::lock_guard<std::mutex> lock(LibMutex());
    return Libraries().size();
}

}  // namespace twr::com

using namespace twr::com;

// ---- Memory -------------------------------------------------------------------------------------

LPVOID CoTaskMemAlloc(std::size_t cb) { return twr::com::detail::AllocBlock(cb); }
LPVOID CoTaskMemRealloc(LPVOID pv, std::size_t cb) { return std::realloc(pv, cb == 0 ? 1 : cb); }
void CoTaskMemFree(LPVOID pv) { twr::com::detail::FreeBlock(pv, 0); }

LPWSTR twr::com::TaskMemString(std::u16string_view text) {
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = u'\0';
    return out;
}

// ---- Initialisation -----------------------------------------------------------------------------

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
    DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
    if (tlsInitCount > 0) {
        if (model != tlsInitModel) return RPC_E_CHANGED_MODE;
        ++tlsInitCount;
        return S_FALSE;
    }
    tlsInitCount = 1;
    tlsInitModel = model;
    initialisedThreads.fetch_add(1);
    return S_OK;
}

void CoUninitialize() {
    if (tlsInitCount == 0) return;
    if (--tlsInitCount == 0) {
        if (initialisedThreads.fetch_sub(1) == 1) CoFreeUnusedLibraries();
    }
}

// ---- Class lookup -------------------------------------------------------------------------------

namespace {

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + GuidToString(clsid); }

// Reads the default value of a string key; ERROR_FILE_NOT_FOUND when absent.
LONG ReadDefault(const std::string& key, std::string& out) {
    return twr::reg::GetString(Hive::ClassesRoot, key, "", out);
}

HRESULT RegistryFailure(LONG err) { return err == ERROR_FILE_NOT_FOUND ? REGDB_E_CLASSNOTREG : REGDB_E_READREGDB; }

}  // namespace

HRESULT CoGetTreatAsClass(REFCLSID clsidOld, LPCLSID pClsidNew) {
    if (!pClsidNew) return E_INVALIDARG;
    *pClsidNew = clsidOld;
    std::string text;
    LONG err = ReadDefault(ClassKey(clsidOld) + "\\TreatAs", text);
    if (err == ERROR_FILE_NOT_FOUND) return S_FALSE;
    if (err != ERROR_SUCCESS) return REGDB_E_READREGDB;
    GUID g;
    if (!ParseGuid(text, g)) return REGDB_E_INVALIDVALUE;
    *pClsidNew = g;
    return S_OK;
}

HRESULT CoTreatAsClass(REFCLSID clsidOld, REFCLSID clsidNew) {
    std::string key = ClassKey(clsidOld);
    if (!twr::reg::KeyExists(Hive::ClassesRoot, key)) return REGDB_E_CLASSNOTREG;
    if (IsEqualGUID(clsidNew, CLSID_NULL) || IsEqualGUID(clsidNew, clsidOld)) {
        if (!twr::reg::KeyExists(Hive::ClassesRoot, key + "\\TreatAs")) return S_OK;
        return twr::reg::DeleteTree(Hive::ClassesRoot, key + "\\TreatAs") == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
    }
    LONG err = twr::reg::SetString(Hive::ClassesRoot, key + "\\TreatAs", "", GuidToString(clsidNew));
    return err == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    SetActivationError({});
    if (tlsInitCount == 0) {
        SetActivationError("CoInitialize has not been called on this thread");
        return CO_E_NOTINITIALIZED;
    }
    if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) {
        SetActivationError("only in-process servers are available");
        return REGDB_E_CLASSNOTREG;
    }
    CLSID clsid = rclsid;
    HRESULT hr = CoGetTreatAsClass(rclsid, &clsid);
    if (FAILED(hr)) {
        SetActivationError("cannot read the TreatAs entry of " + GuidToString(rclsid));
        return hr;
    }
    std::string path;
    LONG err = ReadDefault(ClassKey(clsid) + "\\InprocServer32", path);
    if (err != ERROR_SUCCESS || path.empty()) {
        SetActivationError("class " + GuidToString(clsid) + " has no in-process server registered");
        return err == ERROR_SUCCESS ? REGDB_E_CLASSNOTREG : RegistryFailure(err);
    }
    void* handle = nullptr;
    hr = LoadServerLibrary(path, &handle);
    if (FAILED(hr)) return hr;
    using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
    auto fn = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!fn) {
        SetActivationError("\"" + path + "\" has no DllGetClassObject entry");
        return CO_E_ERRORINDLL;
    }
    hr = fn(clsid, riid, ppv);
    if (FAILED(hr)) {
        *ppv = nullptr;
        SetActivationError("DllGetClassObject of \"" + path + "\" failed for " + GuidToString(clsid));
    }
    return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

void CoFreeUnusedLibraries() {
    std::vector<void*> toClose;
    {
        std::lock_guard<std::mutex> lock(LibMutex());
        auto& libs = Libraries();
        for (auto it = libs.begin(); it != libs.end();) {
            using CanUnloadFn = HRESULT (*)();
            auto fn = reinterpret_cast<CanUnloadFn>(dlsym(it->handle, "DllCanUnloadNow"));
            if (fn && fn() == S_OK) {
                toClose.push_back(it->handle);
                it = libs.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (void* h : toClose) dlclose(h);
}

// ---- ProgIDs and class texts --------------------------------------------------------------------

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    *lpclsid = CLSID_NULL;
    std::string progId = Utf16ToUtf8(lpszProgID);
    if (progId.empty() || progId.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
    std::string text;
    std::string curVer;
    if (ReadDefault(progId + "\\CurVer", curVer) == ERROR_SUCCESS && !curVer.empty() &&
        curVer.find('\\') == std::string::npos && ReadDefault(curVer + "\\CLSID", text) == ERROR_SUCCESS) {
        // the current version's class
    } else if (ReadDefault(progId + "\\CLSID", text) != ERROR_SUCCESS) {
        return CO_E_CLASSSTRING;
    }
    GUID g;
    if (!ParseGuid(text, g)) return CO_E_CLASSSTRING;
    *lpclsid = g;
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    if (!pclsid) return E_INVALIDARG;
    *pclsid = CLSID_NULL;
    if (!lpsz) return S_OK;
    std::string text = Utf16ToUtf8(lpsz);
    if (!text.empty() && text.front() == '{') {
        GUID g;
        if (text.size() != 38 || !ParseGuid(text, g)) return CO_E_CLASSSTRING;
        *pclsid = g;
        return S_OK;
    }
    return CLSIDFromProgID(lpsz, pclsid);
}

HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid) {
    if (!lpiid) return E_INVALIDARG;
    *lpiid = IID_NULL;
    if (!lpsz) return S_OK;
    std::string text = Utf16ToUtf8(lpsz);
    GUID g;
    if (text.size() != 38 || text.front() != '{' || !ParseGuid(text, g)) return E_INVALIDARG;
    *lpiid = g;
    return S_OK;
}

namespace {
LPOLESTR TaskString(const std::string& utf8) {
    std::u16string w = Utf8ToUtf16(utf8);
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    if (!out) return nullptr;
    std::memcpy(out, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
    return out;
}
}  // namespace

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
    if (!lplpsz) return E_INVALIDARG;
    *lplpsz = TaskString(GuidToString(rclsid));
    return *lplpsz ? S_OK : E_OUTOFMEMORY;
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return StringFromCLSID(rclsid, lplpsz); }

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    std::string text = GuidToString(rguid);
    if (!lpsz || cchMax < static_cast<int>(text.size()) + 1) return 0;
    for (std::size_t i = 0; i < text.size(); ++i) lpsz[i] = static_cast<OLECHAR>(text[i]);
    lpsz[text.size()] = 0;
    return static_cast<int>(text.size()) + 1;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::string progId;
    LONG err = ReadDefault(ClassKey(clsid) + "\\ProgID", progId);
    if (err != ERROR_SUCCESS) return RegistryFailure(err);
    if (progId.empty()) return REGDB_E_CLASSNOTREG;
    *lplpszProgID = TaskString(progId);
    return *lplpszProgID ? S_OK : E_OUTOFMEMORY;
}

// Helpers for in-process server libraries.
//
// A server library exports, with C linkage:
//   HRESULT DllGetClassObject(REFCLSID, REFIID, void**);   // CLASS_E_CLASSNOTAVAILABLE for a class it lacks
//   HRESULT DllCanUnloadNow();                             // S_OK when nothing of it is alive
//   HRESULT DllRegisterServer();  HRESULT DllUnregisterServer();
//   HRESULT DllGetTypeLib(ITypeLib**);                     // optional: its type library
//
// Module: the library's lock count (live objects, LockServer locks, live type information); each
// server keeps one Module of its own (a static object in one of its source files).
// ClassFactory: the standard class object, creating instances with a function of the server.
// RegisterServerClass/UnregisterServerClass: the standard HKCR entries of one class.
//
// Build a server library with the CMake function twr_com_server(<target>) (links this layer and
// keeps the library unloadable by CoFreeUnusedLibraries).
#pragma once
#include <atomic>
#include <string>

#include "platform/com/com.h"
#include "platform/com/oleauto.h"

namespace twr::com {

class Module {
public:
    void Lock() { locks_.fetch_add(1, std::memory_order_relaxed); }
    void Unlock() { locks_.fetch_sub(1, std::memory_order_relaxed); }
    long LockCount() const { return locks_.load(std::memory_order_relaxed); }
    HRESULT CanUnloadNow() const { return LockCount() == 0 ? S_OK : S_FALSE; }

private:
    std::atomic<long> locks_{0};
};

// Holds one module lock while it lives (an object keeps one as a member).
class ModuleLock {
public:
    explicit ModuleLock(Module& m) : m_(m) { m_.Lock(); }
    ~ModuleLock() { m_.Unlock(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;

private:
    Module& m_;
};

// Creates one instance and queries riid (the creator handles pUnkOuter: aggregation it does not
// support answers CLASS_E_NOAGGREGATION).
using CreatorFn = HRESULT (*)(IUnknown* pUnkOuter, REFIID riid, void** ppv);

class ClassFactory final : public IClassFactory {
public:
    // A new factory with one reference for the caller.
    static HRESULT Create(Module& module, CreatorFn creator, REFIID riid, void** ppv);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    HRESULT LockServer(BOOL fLock) override;

private:
    ClassFactory(Module& module, CreatorFn creator) : module_(module), creator_(creator) {}
    ~ClassFactory() = default;
    Module& module_;
    CreatorFn creator_;
    std::atomic<ULONG> refs_{1};
};

// Answers QueryInterface from a table of {IID, interface pointer}; IUnknown gives the first entry.
// The answered interface gets one AddRef; an unknown IID gives E_NOINTERFACE and *ppv = null.
struct InterfaceEntry {
    const IID* iid;
    IUnknown* itf;
};
HRESULT QueryInterfaceFrom(REFIID riid, void** ppv, std::initializer_list<InterfaceEntry> table);

// Full path of the shared library that holds the given address (dladdr, made absolute).
std::string ModulePath(const void* addressInModule);

struct ClassRegistration {
    CLSID clsid{};
    std::string description;               // default value of the CLSID and ProgID keys
    std::string progId;                    // versioned ProgID ("" = none)
    std::string versionIndependentProgId;  // "" = none
    std::string threadingModel = "Apartment";
    std::string typeLib;                   // TypeLib subkey text, written as given ("" = none)
    std::string version;                   // Version subkey ("" = none)
    bool programmable = false;             // empty Programmable subkey
    bool appId = false;                    // AppID value = the CLSID, and key AppID\{clsid}
    bool dllSurrogate = false;             // AppID\{clsid} value DllSurrogate = ""
};

// Writes, under HKEY_CLASSES_ROOT: CLSID\{clsid} (an existing key is removed whole first) with
// ProgID, VersionIndependentProgID, InprocServer32 = modulePath (ThreadingModel), TypeLib,
// Version, Programmable, AppID; the ProgID key with CLSID; the version-independent ProgID key with
// CLSID and CurVer. Registry failures give SELFREG_E_CLASS.
HRESULT RegisterServerClass(const ClassRegistration& reg, const std::string& modulePath);
// Removes the CLSID key whole, the ProgID key, the AppID key, and the version-independent ProgID
// key when it still names this class (another build may have taken it over since).
HRESULT UnregisterServerClass(const ClassRegistration& reg);

}  // namespace twr::com

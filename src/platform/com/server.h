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
// RegisterServerClass/UnregisterServerClass: the standard HKCR entries of one class, written
// through a registration script (RegistryScript), which also carries a server's own extra keys.
// GetClassObjectFrom: DllGetClassObject from a table of the server's classes.
// ReportRegistrationMessage: the channel of the messages a registration shows.
// RerouteOldClass: an old release's class identity made an emulation of the current class.
//
// Build a server library with the CMake function twr_com_server(<target>) (links this layer and
// keeps the library unloadable by CoFreeUnusedLibraries).
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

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

// Identity and lifetime of a server object that can also be aggregated (standard COM
// aggregation: created with an outer object, its interfaces' IUnknown methods go to the outer
// object, and the outer keeps the object's own IUnknown, InnerUnknown()).
// A class derives from ObjectBase and its interfaces, answers its interfaces in FindInterface,
// and forwards the IUnknown methods of its interfaces:
//   HRESULT QueryInterface(REFIID r, void** p) override { return OuterQueryInterface(r, p); }
//   ULONG AddRef() override { return OuterAddRef(); }
//   ULONG Release() override { return OuterRelease(); }
// Every live object holds one lock on its module. CreateObject<T> is a CreatorFn for ClassFactory.
class ObjectBase {
public:
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;
    IUnknown* InnerUnknown() { return &inner_; }
    bool Aggregated() const { return outer_ != &inner_; }
    // Runs once after construction under one reference; a failure ends the creation.
    virtual HRESULT FinalConstruct() { return S_OK; }

protected:
    ObjectBase(Module& module, IUnknown* outer) : lock_(module), inner_(this), outer_(outer ? outer : &inner_) {}
    virtual ~ObjectBase() = default;
    // The interface for riid (IUnknown excluded), as the pointer to hand out, or null.
    virtual IUnknown* FindInterface(REFIID riid) = 0;
    HRESULT OuterQueryInterface(REFIID riid, void** ppv) { return outer_->QueryInterface(riid, ppv); }
    ULONG OuterAddRef() { return outer_->AddRef(); }
    ULONG OuterRelease() { return outer_->Release(); }

private:
    class Inner final : public IUnknown {
    public:
        explicit Inner(ObjectBase* owner) : owner_(owner) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            if (!ppv) return E_POINTER;
            *ppv = nullptr;
            IUnknown* found = IsEqualIID(riid, IID_IUnknown) ? this : owner_->FindInterface(riid);
            if (!found) return E_NOINTERFACE;
            found->AddRef();
            *ppv = found;
            return S_OK;
        }
        ULONG AddRef() override { return ++refs_; }
        ULONG Release() override {
            ULONG n = --refs_;
            if (n == 0) {
                refs_ = 1;  // releases made while the object is destroyed must not destroy it again
                delete owner_;
            }
            return n;
        }

    private:
        ObjectBase* owner_;
        std::atomic<ULONG> refs_{0};
    };

    ModuleLock lock_;
    Inner inner_;
    IUnknown* outer_;
};

template <class T>
HRESULT CreateObject(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    T* object = new T(pUnkOuter);
    IUnknown* inner = object->InnerUnknown();
    inner->AddRef();  // creation runs under one reference
    HRESULT hr = object->FinalConstruct();
    if (SUCCEEDED(hr)) hr = inner->QueryInterface(riid, ppv);
    inner->Release();
    return hr;
}

// Answers QueryInterface from a table of {IID, interface pointer}; IUnknown gives the first entry.
// The answered interface gets one AddRef; an unknown IID gives E_NOINTERFACE and *ppv = null.
// An entry made by ChainEntry answers every version of an interface chain by one pointer.
struct InterfaceEntry {
    const IID* iid;
    IUnknown* itf;
    bool (*answers)(REFIID) = nullptr;  // when set, decides in place of iid
};
HRESULT QueryInterfaceFrom(REFIID riid, void** ppv, std::initializer_list<InterfaceEntry> table);
// The table's interface for riid without a reference (IUnknown not special), or null: what an
// ObjectBase class answers in FindInterface.
IUnknown* FindInterfaceIn(REFIID riid, std::initializer_list<InterfaceEntry> table);

namespace detail {
template <class T>
bool ChainAnswers(REFIID riid) {
    if (IsEqualIID(riid, T::kIid)) return true;
    if constexpr (std::is_same_v<typename T::Base, IUnknown>) {
        return false;
    } else {
        return ChainAnswers<typename T::Base>(riid);
    }
}
}  // namespace detail

// One pointer to the newest version of a chain (declared with TWR_COM_INTERFACE, each version
// deriving from the one before) answers the identity of every version down its Base line.
template <class Newest>
InterfaceEntry ChainEntry(Newest* newest) {
    return InterfaceEntry{&Newest::kIid, newest, &detail::ChainAnswers<Newest>};
}

// The classes of a server for DllGetClassObject: the standard class object of a listed class,
// CLASS_E_CLASSNOTAVAILABLE for any other identity (a proxy/stub class identity included: there
// is no marshalling here).
struct ClassTableEntry {
    const CLSID* clsid;
    CreatorFn creator;
};
HRESULT GetClassObjectFrom(std::initializer_list<ClassTableEntry> table, Module& module, REFCLSID rclsid, REFIID riid,
                           void** ppv);

// Full path of the shared library that holds the given address (dladdr, made absolute).
std::string ModulePath(const void* addressInModule);

struct ClassRegistration {
    CLSID clsid{};
    std::string description;               // default value of the CLSID and ProgID keys
    std::string progId;                    // versioned ProgID ("" = none)
    std::string versionIndependentProgId;  // "" = none
    std::string threadingModel = "Apartment";
    std::string typeLib;        // TypeLib subkey text, written as given ("" = none)
    std::string version;        // Version subkey ("" = none)
    bool programmable = false;  // empty Programmable subkey
    bool appId = false;         // AppID value = the CLSID, and key AppID\{clsid}
    bool dllSurrogate = false;  // AppID\{clsid} value DllSurrogate = ""
};

// Writes, under HKEY_CLASSES_ROOT: CLSID\{clsid} (an existing key is removed whole first) with
// ProgID, VersionIndependentProgID, InprocServer32 = modulePath (ThreadingModel), TypeLib,
// Version, Programmable, AppID; the ProgID key with CLSID; the version-independent ProgID key with
// CLSID and CurVer. Registry failures give SELFREG_E_CLASS.
HRESULT RegisterServerClass(const ClassRegistration& reg, const std::string& modulePath);
// Removes the CLSID key whole, the ProgID key, the AppID key, and the version-independent ProgID
// key when it still names this class (another build may have taken it over since).
HRESULT UnregisterServerClass(const ClassRegistration& reg);

// A registration script as data: keys under HKEY_CLASSES_ROOT, each with its default value and
// named values (strings; "%MODULE%" in them stands for the module path), applied in order.
struct ScriptValue {
    std::string name;
    std::string data;
};
struct ScriptKey {
    enum Flags : unsigned {
        kNone = 0,
        kReplace = 1,         // removed whole and written afresh at every registration
        kKeep = 2,            // never removed by unregistration
        kCreateIfAbsent = 4,  // written only when absent; an existing key's values are left as found
    };
    std::string path;
    bool hasDefault = false;
    std::string defaultValue;
    std::vector<ScriptValue> values;
    unsigned flags = kNone;
};
struct RegistryScript {
    std::vector<ScriptKey> keys;
    // Appends a key and answers it, for the values and flags to be set.
    ScriptKey& Key(std::string path, unsigned flags = ScriptKey::kNone);
    ScriptKey& Key(std::string path, std::string defaultValue, unsigned flags = ScriptKey::kNone);
};
// Writes the script's keys in order. A registry failure ends it with SELFREG_E_CLASS.
HRESULT ApplyRegistryScript(const RegistryScript& script, const std::string& modulePath);
// Removes what the script writes, except the keys marked kKeep (and the keys under them) and the
// CLSID root itself; a removed key goes with its subkeys unless a kept key of the script lies
// under it. A registry failure gives SELFREG_E_CLASS (the rest is still removed).
HRESULT RemoveRegistryScript(const RegistryScript& script);

// The script of one class's standard entries (what RegisterServerClass writes), for a server to
// add its own keys to.
RegistryScript ServerClassScript(const ClassRegistration& reg);

// Interface keys as data (nothing marshals here): Interface\{iid} with the name and
// ProxyStubClsid32 = the proxy/stub class identity.
struct InterfaceKey {
    IID iid;
    std::string name;
};
HRESULT RegisterInterfaceKeys(const std::vector<InterfaceKey>& interfaces, REFCLSID proxyStubClsid);
HRESULT UnregisterInterfaceKeys(const std::vector<InterfaceKey>& interfaces);

// The keys RegisterTypeLib writes for a library, without a type library to read them from:
// TypeLib\{libid}\<major>.<minor> = name, <lcid>\win64 = path, FLAGS = "0", HELPDIR = its folder.
// TYPE_E_REGISTRYACCESS on a registry failure.
HRESULT RegisterTypeLibKeys(REFGUID libid, WORD major, WORD minor, LCID lcid, const std::string& name,
                            const std::string& path);
// Removes that version's key, and the library's key when no version is left.
HRESULT UnregisterTypeLibKeys(REFGUID libid, WORD major, WORD minor);

// Rerouting of an older release's class identity to the current class, so that clients of the
// older release keep working: HKCR\CLSID\{old} created (or opened), CoTreatAsClass(old, current),
// the old ProgID written under the old identity (CLSID\{old}\ProgID) and the old identity under
// the old ProgID (<old ProgID>\CLSID). Each failure reports its message with the caption the
// caller gives for that step; a failed step ends the reroute with its result (E_FAIL for a registry
// failure), after the summary message "Reroute from ... to ... failed.".
struct RerouteCaptions {
    std::string treatAs;  // the old identity could not be created or rerouted
    std::string progId;   // the old ProgID could not be written under the old identity
    std::string clsid;    // the old identity could not be written under the old ProgID
    std::string summary;  // any of them failed
    // One caption for every message (a module's name).
    static RerouteCaptions All(const std::string& caption) { return {caption, caption, caption, caption}; }
};
HRESULT RerouteOldClass(REFCLSID oldClsid, const std::string& oldProgId, REFCLSID currentClsid,
                        const RerouteCaptions& captions);
// Removes the rerouting of an old identity (CoTreatAsClass(old, CLSID_NULL)); a failure reports
// its message with the caption. The keys written by the reroute stay.
HRESULT RemoveReroute(REFCLSID oldClsid, const std::string& caption);

// The messages a registration shows (the platform's message boxes). The reporter is process-wide;
// the default writes "caption: text" (line breaks kept) to standard error. Reporting never blocks
// and never changes a result.
using RegistrationReporter = std::function<void(const std::string& caption, const std::string& text)>;
// Puts a reporter in place (an empty one puts the default back) and answers the one before.
RegistrationReporter SetRegistrationReporter(RegistrationReporter reporter);
void ReportRegistrationMessage(const std::string& caption, const std::string& text);

}  // namespace twr::com

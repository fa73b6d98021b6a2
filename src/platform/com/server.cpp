// Class factory, QueryInterface tables, module path and the standard class registration entries.
#include "platform/com/server.h"

#include <dlfcn.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/registry/registry.h"

using twr::reg::Hive;

namespace twr::com {

HRESULT ClassFactory::Create(Module& module, CreatorFn creator, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto* f = new (std::nothrow) ClassFactory(module, creator);
    if (!f) return E_OUTOFMEMORY;
    HRESULT hr = f->QueryInterface(riid, ppv);
    f->Release();
    return hr;
}

HRESULT ClassFactory::QueryInterface(REFIID riid, void** ppv) {
    return QueryInterfaceFrom(riid, ppv, {{&IID_IClassFactory, this}});
}

ULONG ClassFactory::AddRef() { return ++refs_; }

ULONG ClassFactory::Release() {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT ClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    try {
        return creator_(pUnkOuter, riid, ppvObject);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ClassFactory::LockServer(BOOL fLock) {
    if (fLock)
        module_.Lock();
    else
        module_.Unlock();
    return S_OK;
}

IUnknown* FindInterfaceIn(REFIID riid, std::initializer_list<InterfaceEntry> table) {
    for (const InterfaceEntry& e : table)
        if (e.answers ? e.answers(riid) : IsEqualIID(*e.iid, riid)) return e.itf;
    return nullptr;
}

HRESULT QueryInterfaceFrom(REFIID riid, void** ppv, std::initializer_list<InterfaceEntry> table) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (table.size() == 0) return E_NOINTERFACE;
    IUnknown* found = IsEqualIID(riid, IID_IUnknown) ? table.begin()->itf : FindInterfaceIn(riid, table);
    if (!found) return E_NOINTERFACE;
    found->AddRef();
    *ppv = found;
    return S_OK;
}

HRESULT GetClassObjectFrom(std::initializer_list<ClassTableEntry> table, Module& module, REFCLSID rclsid, REFIID riid,
                           void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (const ClassTableEntry& e : table)
        if (IsEqualCLSID(*e.clsid, rclsid)) return ClassFactory::Create(module, e.creator, riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

std::string ModulePath(const void* addressInModule) {
    Dl_info info{};
    if (!dladdr(addressInModule, &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

// ---- registration scripts

ScriptKey& RegistryScript::Key(std::string path, unsigned flags) {
    ScriptKey key;
    key.path = std::move(path);
    key.flags = flags;
    keys.push_back(std::move(key));
    return keys.back();
}

ScriptKey& RegistryScript::Key(std::string path, std::string defaultValue, unsigned flags) {
    ScriptKey& key = Key(std::move(path), flags);
    key.hasDefault = true;
    key.defaultValue = std::move(defaultValue);
    return key;
}

namespace {

constexpr const char* kModulePlaceholder = "%MODULE%";

std::string WithModule(const std::string& text, const std::string& modulePath) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(kModulePlaceholder, from)) != std::string::npos;) {
        out.append(text, from, at - from);
        out += modulePath;
        from = at + std::char_traits<char>::length(kModulePlaceholder);
    }
    out.append(text, from);
    return out;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether `key` is `ancestor` or lies under it (key names compare without case).
bool Within(const std::string& key, const std::string& ancestor) {
    const std::string k = Lower(key);
    const std::string a = Lower(ancestor);
    return k == a || (k.size() > a.size() && k.compare(0, a.size(), a) == 0 && k[a.size()] == '\\');
}

}  // namespace

HRESULT ApplyRegistryScript(const RegistryScript& script, const std::string& modulePath) {
    for (const ScriptKey& key : script.keys) {
        const bool exists = twr::reg::KeyExists(Hive::ClassesRoot, key.path);
        if (exists && (key.flags & ScriptKey::kCreateIfAbsent)) continue;
        if (exists && (key.flags & ScriptKey::kReplace) &&
            twr::reg::DeleteTree(Hive::ClassesRoot, key.path) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
        if (twr::reg::CreateKey(Hive::ClassesRoot, key.path) != ERROR_SUCCESS) return SELFREG_E_CLASS;
        if (key.hasDefault && twr::reg::SetString(Hive::ClassesRoot, key.path, "",
                                                  WithModule(key.defaultValue, modulePath)) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
        for (const ScriptValue& v : key.values)
            if (twr::reg::SetString(Hive::ClassesRoot, key.path, v.name, WithModule(v.data, modulePath)) !=
                ERROR_SUCCESS)
                return SELFREG_E_CLASS;
    }
    return S_OK;
}

HRESULT RemoveRegistryScript(const RegistryScript& script) {
    bool ok = true;
    auto kept = [&](const std::string& path) {
        if (Lower(path) == "clsid") return true;
        for (const ScriptKey& k : script.keys)
            if ((k.flags & ScriptKey::kKeep) && Within(path, k.path)) return true;
        return false;
    };
    // Deepest keys first, in the reverse of the order they were written.
    for (auto it = script.keys.rbegin(); it != script.keys.rend(); ++it) {
        const ScriptKey& key = *it;
        if (kept(key.path) || !twr::reg::KeyExists(Hive::ClassesRoot, key.path)) continue;
        bool keptBelow = false;
        for (const ScriptKey& k : script.keys)
            if ((k.flags & ScriptKey::kKeep) && Within(k.path, key.path)) keptBelow = true;
        if (!keptBelow) {
            if (twr::reg::DeleteTree(Hive::ClassesRoot, key.path) != ERROR_SUCCESS) ok = false;
            continue;
        }
        // A kept key lies under it: only this key's own values go.
        auto drop = [&](const std::string& name) {
            const LONG r = twr::reg::DeleteValue(Hive::ClassesRoot, key.path, name);
            if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) ok = false;
        };
        if (key.hasDefault) drop("");
        for (const ScriptValue& v : key.values) drop(v.name);
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

RegistryScript ServerClassScript(const ClassRegistration& reg) {
    const std::string clsid = GuidToString(reg.clsid);
    const std::string key = "CLSID\\" + clsid;
    RegistryScript script;
    ScriptKey& classKey = script.Key(key, reg.description, ScriptKey::kReplace);
    if (reg.appId) classKey.values.push_back({"AppID", clsid});
    if (!reg.progId.empty()) script.Key(key + "\\ProgID", reg.progId);
    if (!reg.versionIndependentProgId.empty())
        script.Key(key + "\\VersionIndependentProgID", reg.versionIndependentProgId);
    script.Key(key + "\\InprocServer32", kModulePlaceholder).values.push_back({"ThreadingModel", reg.threadingModel});
    if (!reg.typeLib.empty()) script.Key(key + "\\TypeLib", reg.typeLib);
    if (!reg.version.empty()) script.Key(key + "\\Version", reg.version);
    if (reg.programmable) script.Key(key + "\\Programmable");
    if (reg.appId) {
        ScriptKey& app = script.Key("AppID\\" + clsid, reg.description);
        if (reg.dllSurrogate) app.values.push_back({"DllSurrogate", ""});
    }
    if (!reg.progId.empty()) {
        script.Key(reg.progId, reg.description);
        script.Key(reg.progId + "\\CLSID", clsid);
    }
    if (!reg.versionIndependentProgId.empty()) {
        const std::string& vi = reg.versionIndependentProgId;
        script.Key(vi, reg.description);
        script.Key(vi + "\\CLSID", clsid);
        if (!reg.progId.empty()) script.Key(vi + "\\CurVer", reg.progId);
    }
    return script;
}

HRESULT RegisterServerClass(const ClassRegistration& reg, const std::string& modulePath) {
    return ApplyRegistryScript(ServerClassScript(reg), modulePath);
}

HRESULT UnregisterServerClass(const ClassRegistration& reg) {
    RegistryScript script = ServerClassScript(reg);
    if (!reg.versionIndependentProgId.empty()) {
        // Another build registered since may own the version-independent ProgID: then it stays.
        std::string owner;
        GUID g;
        if (twr::reg::GetString(Hive::ClassesRoot, reg.versionIndependentProgId + "\\CLSID", "", owner) ==
                ERROR_SUCCESS &&
            !(ParseGuid(owner, g) && IsEqualGUID(g, reg.clsid))) {
            for (ScriptKey& k : script.keys)
                if (Within(k.path, reg.versionIndependentProgId)) k.flags |= ScriptKey::kKeep;
        }
    }
    return RemoveRegistryScript(script);
}

// ---- interface and type-library keys

HRESULT RegisterInterfaceKeys(const std::vector<InterfaceKey>& interfaces, REFCLSID proxyStubClsid) {
    const std::string proxy = GuidToString(proxyStubClsid);
    for (const InterfaceKey& i : interfaces) {
        const std::string key = "Interface\\" + GuidToString(i.iid);
        if (twr::reg::SetString(Hive::ClassesRoot, key, "", i.name) != ERROR_SUCCESS ||
            twr::reg::SetString(Hive::ClassesRoot, key + "\\ProxyStubClsid32", "", proxy) != ERROR_SUCCESS)
            return REGDB_E_WRITEREGDB;
    }
    return S_OK;
}

HRESULT UnregisterInterfaceKeys(const std::vector<InterfaceKey>& interfaces) {
    HRESULT hr = S_OK;
    for (const InterfaceKey& i : interfaces) {
        const std::string key = "Interface\\" + GuidToString(i.iid);
        if (twr::reg::KeyExists(Hive::ClassesRoot, key) &&
            twr::reg::DeleteTree(Hive::ClassesRoot, key) != ERROR_SUCCESS)
            hr = REGDB_E_WRITEREGDB;
    }
    return hr;
}

// ---- registration messages

namespace {

struct Reporting {
    std::mutex lock;
    RegistrationReporter reporter;
};
Reporting& TheReporting() {
    static Reporting* r = new Reporting;  // reports may come while the program ends
    return *r;
}

}  // namespace

RegistrationReporter SetRegistrationReporter(RegistrationReporter reporter) {
    Reporting& r = TheReporting();
    std::lock_guard<std::mutex> guard(r.lock);
    std::swap(r.reporter, reporter);
    return reporter;
}

void ReportRegistrationMessage(const std::string& caption, const std::string& text) {
    RegistrationReporter reporter;
    {
        Reporting& r = TheReporting();
        std::lock_guard<std::mutex> guard(r.lock);
        reporter = r.reporter;
    }
    if (reporter) {
        reporter(caption, text);
        return;
    }
    const std::string line = caption + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// ---- rerouting of older class identities

HRESULT RerouteOldClass(REFCLSID oldClsid, const std::string& oldProgId, REFCLSID currentClsid,
                        const RerouteCaptions& captions) {
    const std::string old = GuidToString(oldClsid);
    const std::string oldKey = "CLSID\\" + old;
    HRESULT hr = twr::reg::CreateKey(Hive::ClassesRoot, oldKey) == ERROR_SUCCESS ? S_OK : E_FAIL;
    if (SUCCEEDED(hr)) hr = CoTreatAsClass(oldClsid, currentClsid);
    if (FAILED(hr)) {
        ReportRegistrationMessage(captions.treatAs,
                                  " New COM was successfully registered,\nbut old version COM could "
                                  "not be rerouted.\n(CLSID=" +
                                      old + ")");
    } else if (twr::reg::SetString(Hive::ClassesRoot, oldKey + "\\ProgID", "", oldProgId) != ERROR_SUCCESS) {
        ReportRegistrationMessage(captions.progId,
                                  "Couldn't register ProgID '" + oldProgId + "'\n under HKCR\\CLSID\\" + old);
        hr = E_FAIL;
    } else if (twr::reg::SetString(Hive::ClassesRoot, oldProgId + "\\CLSID", "", old) != ERROR_SUCCESS) {
        ReportRegistrationMessage(captions.clsid, "Couldn't register CLSID '" + old + "'\n under HKCR\\" + oldProgId);
        hr = E_FAIL;
    }
    if (FAILED(hr))
        ReportRegistrationMessage(captions.summary,
                                  "Reroute from " + old + " to " + GuidToString(currentClsid) + " failed.");
    return hr;
}

HRESULT RemoveReroute(REFCLSID oldClsid, const std::string& caption) {
    const HRESULT hr = CoTreatAsClass(oldClsid, CLSID_NULL);
    if (FAILED(hr))
        ReportRegistrationMessage(caption,
                                  " Current Version COM was successfully removed,\nbut "
                                  "CoTreatAsClass(clsidOld, CLSID_NULL) failed.\n(clsidOld = " +
                                      GuidToString(oldClsid) + ")");
    return hr;
}

}  // namespace twr::com

// Class factory, QueryInterface tables, module path and the standard class registration entries.
#include "platform/com/server.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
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
    if (fLock) module_.Lock();
    else module_.Unlock();
    return S_OK;
}

HRESULT QueryInterfaceFrom(REFIID riid, void** ppv, std::initializer_list<InterfaceEntry> table) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (table.size() == 0) return E_NOINTERFACE;
    IUnknown* found = nullptr;
    if (IsEqualIID(riid, IID_IUnknown)) {
        found = table.begin()->itf;
    } else {
        for (const InterfaceEntry& e : table)
            if (IsEqualIID(*e.iid, riid)) {
                found = e.itf;
                break;
            }
    }
    if (!found) return E_NOINTERFACE;
    found->AddRef();
    *ppv = found;
    return S_OK;
}

std::string ModulePath(const void* addressInModule) {
    Dl_info info{};
    if (!dladdr(addressInModule, &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

namespace {

bool Put(const std::string& key, const std::string& name, const std::string& value) {
    return twr::reg::SetString(Hive::ClassesRoot, key, name, value) == ERROR_SUCCESS;
}

}  // namespace

HRESULT RegisterServerClass(const ClassRegistration& reg, const std::string& modulePath) {
    const std::string clsid = GuidToString(reg.clsid);
    const std::string key = "CLSID\\" + clsid;
    if (twr::reg::KeyExists(Hive::ClassesRoot, key) && twr::reg::DeleteTree(Hive::ClassesRoot, key) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    bool ok = Put(key, "", reg.description) && Put(key + "\\InprocServer32", "", modulePath) &&
              Put(key + "\\InprocServer32", "ThreadingModel", reg.threadingModel);
    if (ok && !reg.progId.empty()) ok = Put(key + "\\ProgID", "", reg.progId);
    if (ok && !reg.versionIndependentProgId.empty())
        ok = Put(key + "\\VersionIndependentProgID", "", reg.versionIndependentProgId);
    if (ok && !reg.typeLib.empty()) ok = Put(key + "\\TypeLib", "", reg.typeLib);
    if (ok && !reg.version.empty()) ok = Put(key + "\\Version", "", reg.version);
    if (ok && reg.programmable) ok = twr::reg::CreateKey(Hive::ClassesRoot, key + "\\Programmable") == ERROR_SUCCESS;
    if (ok && reg.appId) {
        ok = Put(key, "AppID", clsid) && Put("AppID\\" + clsid, "", reg.description);
        if (ok && reg.dllSurrogate) ok = Put("AppID\\" + clsid, "DllSurrogate", "");
    }
    if (ok && !reg.progId.empty())
        ok = Put(reg.progId, "", reg.description) && Put(reg.progId + "\\CLSID", "", clsid);
    if (ok && !reg.versionIndependentProgId.empty()) {
        const std::string& vi = reg.versionIndependentProgId;
        ok = Put(vi, "", reg.description) && Put(vi + "\\CLSID", "", clsid);
        if (ok && !reg.progId.empty()) ok = Put(vi + "\\CurVer", "", reg.progId);
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterServerClass(const ClassRegistration& reg) {
    const std::string clsid = GuidToString(reg.clsid);
    bool ok = true;
    auto remove = [&](const std::string& key) {
        if (twr::reg::KeyExists(Hive::ClassesRoot, key) && twr::reg::DeleteTree(Hive::ClassesRoot, key) != ERROR_SUCCESS)
            ok = false;
    };
    remove("CLSID\\" + clsid);
    if (reg.appId) remove("AppID\\" + clsid);
    if (!reg.progId.empty()) remove(reg.progId);
    if (!reg.versionIndependentProgId.empty()) {
        std::string owner;
        GUID g;
        if (twr::reg::GetString(Hive::ClassesRoot, reg.versionIndependentProgId + "\\CLSID", "", owner) != ERROR_SUCCESS ||
            (ParseGuid(owner, g) && IsEqualGUID(g, reg.clsid)))
            remove(reg.versionIndependentProgId);
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

}  // namespace twr::com

// The test server registered with regsvr and created through the registry: registration entries,
// activation and its failures, identity and reference counting, unloading, TreatAs, connection
// points and class information.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "com_test_support.h"
#include "platform/registry/registry.h"

namespace twr::comtest {
namespace {

using namespace twr::com;
using twr::reg::Hive;

// Drives a test COM server through its whole life: registered by the regsvr tool, found through
// the registry, created, called, unloaded and unregistered. Most tests first call RegisterServer
// and then check return codes together with the state left behind, such as registry keys,
// reference counts and nulled output pointers. The tests of unloading also open the server with
// dlopen to ask its DllCanUnloadNow directly. Interface pointers are held in ComPtr except where a
// test needs exact counts. This function returns "<absent>" for a value that cannot be read, which
// keeps it apart from an empty one.
std::string ClassesRootValue(const std::string& key, const std::string& name = "") {
    std::string v;
    if (twr::reg::GetString(Hive::ClassesRoot, key, name, v) != ERROR_SUCCESS) return "<absent>";
    return v;
}

// Resolves symbolic links so that the path can be compared with the registered one. If the path
// cannot be resolved, it is returned unchanged.
std::string RealPath(const std::string& p) {
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? buf : p;
}

const std::string kWidgetKey = "CLSID\\" + GuidToString(CLSID_TestWidget);

using ActivationTest = ComFixture;

TEST_F(ActivationTest, RegsvrWritesTheStandardEntriesAndRemovesThem) {
    // A leftover subkey planted before registration, to show that the class key is rebuilt and not
    // merely added to.
    ASSERT_EQ(twr::reg::SetString(Hive::ClassesRoot, kWidgetKey + "\\Stale", "", "left over"), ERROR_SUCCESS);
    auto r = Regsvr({ServerPath()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("DllRegisterServer"), std::string::npos);
    EXPECT_NE(r.out.find("succeeded"), std::string::npos);

    const std::string path = RealPath(ServerPath());
    const std::string libid = GuidToString(LIBID_TestServerLib);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kWidgetKey, "TestWidget Class"},
        {kWidgetKey + "\\InprocServer32", path},
        {kWidgetKey + "\\ProgID", kWidgetProgId},
        {kWidgetKey + "\\VersionIndependentProgID", kWidgetViProgId},
        {kWidgetKey + "\\TypeLib", libid},
        {kWidgetProgId, "TestWidget Class"},
        {std::string(kWidgetProgId) + "\\CLSID", GuidToString(CLSID_TestWidget)},
        {std::string(kWidgetViProgId) + "\\CLSID", GuidToString(CLSID_TestWidget)},
        {std::string(kWidgetViProgId) + "\\CurVer", kWidgetProgId},
        {"TypeLib\\" + libid + "\\1.0", "TwrTest 1.0 Type Library"},
        {"TypeLib\\" + libid + "\\1.0\\409\\win64", path},
        {"Interface\\" + GuidToString(ITestWidget::kIid) + "\\TypeLib", libid},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(ClassesRootValue(key), value) << key;
    EXPECT_EQ(ClassesRootValue(kWidgetKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(ClassesRootValue(kWidgetKey, "AppID"), GuidToString(CLSID_TestWidget));
    EXPECT_TRUE(twr::reg::KeyExists(Hive::ClassesRoot, kWidgetKey + "\\Programmable"));
    EXPECT_FALSE(twr::reg::KeyExists(Hive::ClassesRoot, kWidgetKey + "\\Stale"));  // the class key was replaced whole

    // Another build registered since owns the version-independent ProgID: unregistering this one
    // leaves it alone.
    ASSERT_EQ(twr::reg::SetString(Hive::ClassesRoot, std::string(kGadgetViProgId) + "\\CLSID", "",
                                  "{11111111-2222-3333-4444-555555555555}"),
              ERROR_SUCCESS);
    // The silent switch -s suppresses the success text, hence the empty output below.
    r = Regsvr({"-u", "-s", ServerPath()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    for (const std::string& gone :
         {kWidgetKey, std::string(kWidgetProgId), std::string(kWidgetViProgId), "TypeLib\\" + libid,
          "Interface\\" + GuidToString(ITestWidget::kIid), "AppID\\" + GuidToString(CLSID_TestWidget)})
        EXPECT_FALSE(twr::reg::KeyExists(Hive::ClassesRoot, gone)) << gone;
    // Only the server's own keys go; the shared parent key stays.
    EXPECT_TRUE(twr::reg::KeyExists(Hive::ClassesRoot, "CLSID"));
    EXPECT_TRUE(twr::reg::KeyExists(Hive::ClassesRoot, kGadgetViProgId));
}

TEST_F(ActivationTest, RegsvrReportsEachKindOfFailure) {
    const std::string runtime = ModulePath(reinterpret_cast<const void*>(&CoTaskMemAlloc));  // has no Dll* entries
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // The exit code tells how far the tool got: 1 for wrong arguments, 3 for a library that does
    // not load and 4 for one that loads but lacks the entry point. The runtime library serves for
    // the last kind because it is certain to load.
    const std::vector<Case> cases = {
        {{}, 1, "usage"},
        {{"-x", ServerPath()}, 1, "usage"},
        {{(tempDir / "missing.so").string()}, 3, "missing.so"},
        {{runtime}, 4, "DllRegisterServer entry point was not found"},
        {{"-u", runtime}, 4, "DllUnregisterServer entry point was not found"},
        {{"libtwr_platform_com.so"}, 3, "cannot load"},  // a bare name is looked for in the current folder only
    };
    for (const Case& c : cases) {
        auto r = Regsvr(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The entry point itself fails: a registry that cannot be opened (its first step, the interface
    // keys, fails with REGDB_E_WRITEREGDB).
    setenv("TWR_REGISTRY", "/proc/no-such-folder/registry.db", 1);
    auto r = Regsvr({ServerPath()});
    // The environment belongs to the whole process, so the fixture's registry file is put back
    // before anything else uses the registry.
    setenv("TWR_REGISTRY", registryFile.c_str(), 1);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_NE(r.err.find("0x80040151"), std::string::npos) << r.err;
}

TEST_F(ActivationTest, CreatedByClassIdAndByProgIdAndCalledThroughTheVtable) {
    RegisterServer();
    ComPtr<ITestWidget> widget;
    ASSERT_EQ(CreateInstance(CLSID_TestWidget, widget), S_OK) << LastActivationError();
    SHORT sum = 0;
    ASSERT_EQ(widget->AddI2(20, 22, &sum), S_OK);
    EXPECT_EQ(sum, 42);

    CLSID clsid;
    std::u16string vi = Utf8ToUtf16(kWidgetViProgId);
    ASSERT_EQ(CLSIDFromProgID(vi.c_str(), &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_TestWidget));
    ASSERT_EQ(CLSIDFromString(vi.c_str(), &clsid), S_OK);  // a ProgID is accepted too
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_TestWidget));
    ComPtr<IDispatch> byProgId;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, byProgId.OutVoid()), S_OK);

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &progId), S_OK);
    EXPECT_EQ(Utf16ToUtf8(progId), kWidgetProgId);
    // The text was allocated by ProgIDFromCLSID and belongs to the caller, who frees it with the
    // COM allocator.
    CoTaskMemFree(progId);

    // A version-independent ProgID with only CurVer leads to the current version's class.
    ASSERT_EQ(twr::reg::SetString(Hive::ClassesRoot, "TwrTest.Alias\\CurVer", "", kGadgetProgId), ERROR_SUCCESS);
    std::u16string alias = u"TwrTest.Alias";
    ASSERT_EQ(CLSIDFromProgID(alias.c_str(), &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_TestGadget));
    ComPtr<ITestGadget> gadget;
    ASSERT_EQ(CreateInstance(clsid, gadget), S_OK);
    LONG value = 0;
    ASSERT_EQ(gadget->get_Value(&value), S_OK);
    EXPECT_EQ(value, 42);

    std::u16string unknown = u"TwrTest.Nothing";
    EXPECT_EQ(CLSIDFromProgID(unknown.c_str(), &clsid), CO_E_CLASSSTRING);
    // clsid still held the gadget's class, so this shows that a failed lookup clears the output.
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_NULL));
}

TEST_F(ActivationTest, ActivationFailuresTable) {
    RegisterServer();
    const CLSID unregistered = MakeGuid("{0BADC0DE-0000-0000-0000-000000000001}");
    const CLSID notLoading = MakeGuid("{0BADC0DE-0000-0000-0000-000000000002}");
    const CLSID noEntry = MakeGuid("{0BADC0DE-0000-0000-0000-000000000003}");
    const CLSID notInLibrary = MakeGuid("{0BADC0DE-0000-0000-0000-000000000004}");
    const std::string missingPath = (tempDir / "gone" / "libnothing.so").string();
    const std::string runtime = ModulePath(reinterpret_cast<const void*>(&CoTaskMemAlloc));
    auto registerAt = [](REFCLSID c, const std::string& path) {
        // A fatal assertion is allowed here because the lambda returns nothing, but it leaves only
        // the lambda and not the test.
        ASSERT_EQ(twr::reg::SetString(Hive::ClassesRoot, "CLSID\\" + GuidToString(c) + "\\InprocServer32", "", path),
                  ERROR_SUCCESS);
    };
    registerAt(notLoading, missingPath);
    registerAt(noEntry, runtime);
    registerAt(notInLibrary, RealPath(ServerPath()));

    struct Case {
        const char* name;
        CLSID clsid;
        DWORD context;
        HRESULT hr;
        std::string reason;  // part of LastActivationError()
    };
    // Each row fails one step later than the one before: no entry, no loadable file, no
    // DllGetClassObject, and a library that does not know the class. The last row uses a
    // registered class, so there the requested context alone causes the refusal.
    const std::vector<Case> cases = {
        {"not registered", unregistered, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG, GuidToString(unregistered)},
        {"library does not load", notLoading, CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND, missingPath},
        {"library without the entry", noEntry, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL, "DllGetClassObject"},
        {"class not in the library", notInLibrary, CLSCTX_INPROC_SERVER, CLASS_E_CLASSNOTAVAILABLE, "failed"},
        {"out-of-process context", CLSID_TestWidget, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG, "in-process"},
    };
    for (const Case& c : cases) {
        // Starts as a non-null value, so the check for null proves that the failing call cleared
        // it.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, IID_IUnknown, &p), c.hr) << c.name;
        EXPECT_EQ(p, nullptr) << c.name;
        EXPECT_NE(LastActivationError().find(c.reason), std::string::npos) << c.name << ": " << LastActivationError();
    }

    // aggregation is refused by the test server's classes
    ComPtr<IUnknown> outer;
    ASSERT_EQ(CreateInstance(CLSID_TestGadget, outer), S_OK);
    void* p = nullptr;
    // IID_IUnknown is the one interface an outer object may ask for, so the refusal comes from the
    // widget's class and not from the requested interface.
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, outer.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
              CLASS_E_NOAGGREGATION);

    // before CoInitialize on a thread
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    // Two of the three calls above succeeded, S_FALSE included, and the refused change of mode
    // does not count. One call here therefore leaves exactly one initialization, the same as at
    // the start of the test.
    CoUninitialize();
}

TEST_F(ActivationTest, QueryInterfaceKeepsOneIdentityAndRefusesWithNull) {
    RegisterServer();
    ComPtr<ITestWidget> widget;
    ASSERT_EQ(CreateInstance(CLSID_TestWidget, widget), S_OK);
    ComPtr<IUnknown> id1 = widget.As<IUnknown>();
    ComPtr<IConnectionPointContainer> cpc = widget.As<IConnectionPointContainer>();
    ComPtr<IProvideClassInfo2> pci = widget.As<IProvideClassInfo2>();
    ASSERT_TRUE(id1 && cpc && pci);
    // COM defines identity by IUnknown: whichever interface is asked, that query must return the
    // same pointer. Other interfaces may have different addresses, so only the IUnknown pointers
    // are compared, and a query back to ITestWidget must return to the start.
    EXPECT_EQ(cpc.As<IUnknown>().Get(), id1.Get());
    EXPECT_EQ(pci.As<IUnknown>().Get(), id1.Get());
    EXPECT_EQ(pci.As<ITestWidget>().Get(), widget.Get());

    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(widget->QueryInterface(ITestGadget::kIid, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(widget->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

// An outer object that aggregates the gadget: it keeps the gadget's own IUnknown and hands out
// the gadget's interface as its own.
class Outer final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        // No AddRef here: the inner object counts the pointer it hands out, and for an aggregated
        // interface that count goes to this outer object. Before inner is set, the request is
        // refused.
        if (IsEqualIID(riid, ITestGadget::kIid) && inner) return inner->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ComPtr<IUnknown> inner;
    ULONG refs = 0;
};

TEST_F(ActivationTest, AnAggregatedObjectSpeaksWithTheOuterIdentity) {
    RegisterServer();
    Outer outer;
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestGadget, &outer, CLSCTX_INPROC_SERVER, ITestGadget::kIid, &p),
              CLASS_E_NOAGGREGATION);  // an outer object must ask for the inner IUnknown
    ASSERT_EQ(CoCreateInstance(CLSID_TestGadget, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), S_OK);
    // Attach takes over the reference that CoCreateInstance returned. Wrapping the pointer with a
    // further AddRef would keep the gadget alive after inner is reset.
    outer.inner = ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(p));
    EXPECT_EQ(outer.refs, 0u);  // creating the inner object does not hold the outer one

    ComPtr<ITestGadget> gadget;
    ASSERT_EQ(outer.QueryInterface(ITestGadget::kIid, gadget.OutVoid()), S_OK);
    EXPECT_EQ(outer.refs, 1u);  // the gadget's references count on the outer object
    ComPtr<IUnknown> identity = gadget.As<IUnknown>();
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    EXPECT_NE(identity.Get(), outer.inner.Get());
    LONG value = 0;
    EXPECT_EQ(gadget->get_Value(&value), S_OK);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(gadget.As<ITestWidget>().Get(), nullptr);  // asked of the outer object, which lacks it

    // Both pointers count on the outer object and lead into the gadget, so they are released
    // before inner, whose release destroys it.
    identity.Reset();
    gadget.Reset();
    EXPECT_EQ(outer.refs, 0u);
    outer.inner.Reset();  // the outer object lets go: the gadget is destroyed
    // RTLD_NOLOAD returns a handle only if the library is already loaded, but that handle counts
    // as a reference and needs its own dlclose. DllCanUnloadNow answering S_OK then shows that no
    // gadget is left.
    void* handle = dlopen(RealPath(ServerPath()).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(handle);
}

TEST_F(ActivationTest, ReferenceCountsDecideWhenTheLibraryUnloads) {
    RegisterServer();
    const std::size_t before = LoadedLibraryCount();
    // A raw pointer, because the test checks the exact values returned by AddRef and Release.
    ITestWidget* widget = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, ITestWidget::kIid,
                               reinterpret_cast<void**>(&widget)),
              S_OK);
    EXPECT_EQ(LoadedLibraryCount(), before + 1);
    // This handle keeps the library mapped, so canUnload stays callable even after the last object
    // is gone. It must be closed before the final check that the library was unloaded.
    void* handle = dlopen(RealPath(ServerPath()).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);

    EXPECT_EQ(widget->AddRef(), 2u);
    EXPECT_EQ(widget->Release(), 1u);
    EXPECT_EQ(canUnload(), S_FALSE);
    CoFreeUnusedLibraries();  // the live object keeps its library
    EXPECT_EQ(LoadedLibraryCount(), before + 1);
    SHORT sum = 0;
    EXPECT_EQ(widget->AddI2(1, 2, &sum), S_OK);
    EXPECT_EQ(widget->Release(), 0u);
    EXPECT_EQ(canUnload(), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    // S_OK although the factory is still referenced: in this server only objects and LockServer
    // hold the library, not a factory pointer. It is therefore released before the libraries are
    // freed.
    EXPECT_EQ(canUnload(), S_OK);
    factory->Release();

    dlclose(handle);
    // Frees the library only now that the objects, the lock and the factory are gone. With the
    // handle closed as well, the count returns to its starting value.
    CoFreeUnusedLibraries();
    EXPECT_EQ(LoadedLibraryCount(), before);
    EXPECT_EQ(dlopen(RealPath(ServerPath()).c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);  // really unloaded

    ComPtr<ITestWidget> again;  // and loaded again on the next creation
    EXPECT_EQ(CreateInstance(CLSID_TestWidget, again), S_OK);
}

TEST_F(ActivationTest, TreatAsReroutesAnOldClassAndCanBeRemoved) {
    RegisterServer();
    const CLSID old = MakeGuid("{93F1266F-0000-4070-B3D9-672B21FDE8C2}");
    EXPECT_EQ(CoTreatAsClass(old, CLSID_TestWidget), REGDB_E_CLASSNOTREG);  // the old class key must exist
    ASSERT_EQ(twr::reg::CreateKey(Hive::ClassesRoot, "CLSID\\" + GuidToString(old)), ERROR_SUCCESS);
    CLSID target;
    // Without a redirection the call answers S_FALSE and returns the class itself, so target is
    // usable in both cases.
    EXPECT_EQ(CoGetTreatAsClass(old, &target), S_FALSE);
    EXPECT_TRUE(IsEqualCLSID(target, old));

    ASSERT_EQ(CoTreatAsClass(old, CLSID_TestWidget), S_OK);
    EXPECT_EQ(ClassesRootValue("CLSID\\" + GuidToString(old) + "\\TreatAs"), GuidToString(CLSID_TestWidget));
    EXPECT_EQ(CoGetTreatAsClass(old, &target), S_OK);
    EXPECT_TRUE(IsEqualCLSID(target, CLSID_TestWidget));
    ComPtr<ITestWidget> widget;
    // The old class has no InprocServer32 entry of its own, so this creation can succeed only
    // through the redirection.
    ASSERT_EQ(CoCreateInstance(old, nullptr, CLSCTX_INPROC_SERVER, ITestWidget::kIid, widget.OutVoid()), S_OK);
    SHORT sum = 0;
    EXPECT_EQ(widget->AddI2(2, 3, &sum), S_OK);

    // A null class as the target removes the redirection. The old key remains but names no server,
    // so creating it fails again.
    ASSERT_EQ(CoTreatAsClass(old, CLSID_NULL), S_OK);
    EXPECT_EQ(CoGetTreatAsClass(old, &target), S_FALSE);
    EXPECT_EQ(CoCreateInstance(old, nullptr, CLSCTX_INPROC_SERVER, ITestWidget::kIid, widget.OutVoid()),
              REGDB_E_CLASSNOTREG);
}

TEST_F(ActivationTest, EventsReachEverySinkInPlaceOrder) {
    RegisterServer();
    ComPtr<ITestWidget> widget;
    ASSERT_EQ(CreateInstance(CLSID_TestWidget, widget), S_OK);
    ComPtr<IConnectionPointContainer> cpc = widget.As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(cpc->FindConnectionPoint(ITestGadget::kIid, point.Out()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(cpc->FindConnectionPoint(ITestWidgetEvents::kIid, point.Out()), S_OK);
    IID iid;
    ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(IsEqualIID(iid, ITestWidgetEvents::kIid));
    ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(point->GetConnectionPointContainer(back.Out()), S_OK);
    EXPECT_EQ(back.Get(), cpc.Get());
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(cpc->EnumConnectionPoints(points.Out()), S_OK);
    IConnectionPoint* listed[2] = {};
    ULONG fetched = 0;
    // Two were asked for and one exists, so S_FALSE means a short result and not an error. fetched
    // tells how many entries are valid, and the caller releases each of them.
    EXPECT_EQ(points->Next(2, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(listed[0], point.Get());
    listed[0]->Release();

    std::vector<std::string> log;
    // first answers each event with a failure, and deaf refuses the event interface when asked for
    // it, which makes Advise fail.
    EventSink first("first", log, E_FAIL), second("second", log), third("third", log), deaf("deaf", log);
    deaf.answersEvents = false;
    DWORD cookie1 = 0, cookie2 = 0, cookie3 = 0, none = 0;
    EXPECT_EQ(point->Advise(&deaf, &none), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(point->Advise(nullptr, &none), E_POINTER);
    ASSERT_EQ(point->Advise(&first, &cookie1), S_OK);
    ASSERT_EQ(point->Advise(&second, &cookie2), S_OK);
    EXPECT_EQ(cookie1, 1u);
    EXPECT_EQ(cookie2, 2u);

    LONG failed = -1;
    ASSERT_EQ(widget->Fire(5, &failed), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"first:5", "second:5"}));  // the failing first did not stop the second
    // Fire itself succeeds and reports the number of sinks that failed.
    EXPECT_EQ(failed, 1);

    EXPECT_EQ(point->Unadvise(99), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(point->Unadvise(cookie1), S_OK);
    EXPECT_EQ(point->Unadvise(cookie1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(first.refs, 0u);
    ASSERT_EQ(point->Advise(&third, &cookie3), S_OK);
    EXPECT_EQ(cookie3, 1u);  // the first free place
    log.clear();
    ASSERT_EQ(widget->Fire(6, &failed), S_OK);
    // Events go out by place and not by time of arrival: third took place 1, freed by first, and
    // so comes before second, which was connected earlier.
    EXPECT_EQ(log, (std::vector<std::string>{"third:6", "second:6"}));
    EXPECT_EQ(failed, 0);

    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.Out()), S_OK);
    CONNECTDATA data[3] = {};
    ASSERT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, 1u);
    EXPECT_EQ(data[1].dwCookie, 2u);
    // Each entry returned by Next carries a reference of its own, without whose release the sinks
    // could not come down to 0 below.
    for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();
    connections.Reset();

    // the widget goes: the sinks it still holds are released
    point.Reset();
    back.Reset();
    points.Reset();
    cpc.Reset();
    // The last reference to the widget goes here, after the other interfaces. The sinks are locals
    // declared after widget and would be destroyed before it, so the widget has to release them
    // now, while they still exist.
    widget.Reset();
    EXPECT_EQ(second.refs, 0u);
    EXPECT_EQ(third.refs, 0u);
}

TEST_F(ActivationTest, ClassInformationNamesTheEventInterface) {
    RegisterServer();
    ComPtr<IProvideClassInfo2> pci;
    ASSERT_EQ(CreateInstance(CLSID_TestWidget, pci), S_OK);
    GUID g;
    ASSERT_EQ(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &g), S_OK);
    EXPECT_TRUE(IsEqualGUID(g, ITestWidgetEvents::kIid));
    EXPECT_EQ(pci->GetGUID(2, &g), E_FAIL);
    // An unknown kind fails and clears the output, which held the event interface until then.
    EXPECT_TRUE(IsEqualGUID(g, GUID_NULL));

    ComPtr<ITypeInfo> cls;
    ASSERT_EQ(pci->GetClassInfo(cls.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(cls->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, CLSID_TestWidget));
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    // Two entries, counted from 0: index 1 is the event interface examined below, and index 2 is
    // past the end.
    ASSERT_EQ(attr->cImplTypes, 2);
    // The description belongs to the type info and is given back here; attr must not be read
    // afterwards.
    cls->ReleaseTypeAttr(attr);
    // the source interface, as a client finds it to advise
    INT flags = 0;
    ASSERT_EQ(cls->GetImplTypeFlags(1, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    HREFTYPE ref = 0;
    ASSERT_EQ(cls->GetRefTypeOfImplType(1, &ref), S_OK);
    ComPtr<ITypeInfo> source;
    ASSERT_EQ(cls->GetRefTypeInfo(ref, source.Out()), S_OK);
    Bstr name;
    // MEMBERID_NIL asks for the name of the interface itself and not of one of its members.
    ASSERT_EQ(source->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.Utf8(), "_ITestWidgetEvents");
    EXPECT_EQ(cls->GetRefTypeOfImplType(2, &ref), TYPE_E_ELEMENTNOTFOUND);

    // the registered type library loads by its identity
    ComPtr<ITypeLib> lib;
    ASSERT_EQ(LoadRegTypeLib(LIBID_TestServerLib, 1, 0, 0x409, lib.Out()), S_OK);
    ComPtr<ITypeInfo> gadget;
    EXPECT_EQ(lib->GetTypeInfoOfGuid(ITestGadget::kIid, gadget.Out()), S_OK);
    EXPECT_EQ(lib->GetTypeInfoOfGuid(IID_IClassFactory, gadget.Out()), TYPE_E_ELEMENTNOTFOUND);
    // The library is registered as version 1.0, so a request for major version 2 finds nothing.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestServerLib, 2, 0, 0x409, lib.Out()), TYPE_E_LIBNOTREGISTERED);
}

}  // namespace
}  // namespace twr::comtest

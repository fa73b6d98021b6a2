// What a server of several classes builds on: interface chains declared from one list and answered
// by one pointer, aggregation and rerouted old identities of such a class, the module lock across
// classes, registration scripts with kept and created-if-absent keys, interface and type-library
// keys as data, a class table, the registration reporter, task memory handed across libraries and
// threads, and the automation arrays of bytes and words.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <thread>

#include "com_test_support.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/registry.h"

namespace twr::comtest {
namespace {

using namespace twr::com;
using twr::reg::Hive;

std::string Hkcr(const std::string& key, const std::string& name = "") {
    std::string v;
    if (twr::reg::GetString(Hive::ClassesRoot, key, name, v) != ERROR_SUCCESS) return "<absent>";
    return v;
}

bool Exists(const std::string& key) { return twr::reg::KeyExists(Hive::ClassesRoot, key); }

std::string ResolvedPath(const std::string& p) {
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? buf : p;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::string kChainKey = "CLSID\\" + GuidToString(CLSID_TestChain);

// The test server's exports, reached in the library the activation loaded (or loaded here).
class ServerLibrary {
public:
    explicit ServerLibrary(const std::string& path) : handle_(dlopen(ResolvedPath(path).c_str(), RTLD_NOW)) {}
    ~ServerLibrary() {
        if (handle_) dlclose(handle_);
    }
    template <class Fn>
    Fn Entry(const char* name) const {
        return handle_ ? reinterpret_cast<Fn>(dlsym(handle_, name)) : nullptr;
    }
    HRESULT CanUnloadNow() const { return Entry<HRESULT (*)()>("DllCanUnloadNow")(); }

private:
    void* handle_;
};

// An outer object that aggregates one inner object and hands out every interface of it as its own.
class FrameOuter final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        if (inner) return inner->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ComPtr<IUnknown> inner;
    ULONG refs = 0;
};

using ServerFrameTest = ComFixture;

TEST_F(ServerFrameTest, OnePointerAnswersEveryVersionOfAChain) {
    // Each version counts its own methods and its bases' after the three of IUnknown.
    EXPECT_EQ(ITestChain1::kMethodCount, 1);
    EXPECT_EQ(ITestChain2::kMethodCount, 3);
    EXPECT_EQ(ITestChain3::kMethodCount, 4);
    static_assert(std::is_same_v<ITestChain3::Base, ITestChain2>);

    RegisterServer();
    ComPtr<ITestChain1> v1;
    ASSERT_EQ(CoCreateInstance(CLSID_TestChain, nullptr, CLSCTX_INPROC_SERVER, ITestChain1::kIid, v1.OutVoid()), S_OK);
    ComPtr<ITestChain2> v2 = v1.As<ITestChain2>();
    ComPtr<ITestChain3> v3 = v1.As<ITestChain3>();
    ASSERT_TRUE(v2 && v3);
    EXPECT_EQ(static_cast<void*>(v1.Get()), static_cast<void*>(v3.Get()));
    EXPECT_EQ(static_cast<void*>(v2.Get()), static_cast<void*>(v3.Get()));
    EXPECT_EQ(v1.As<IUnknown>().Get(), v3.As<IUnknown>().Get());

    // The slots of every version reach the newest object's methods.
    LONG value = 0;
    EXPECT_EQ(v1->Ping(&value), S_OK);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(v2->Add(40, 2, &value), S_OK);
    EXPECT_EQ(value, 42);

    for (const IID* foreign : {&ITestWidget::kIid, &IID_IDispatch, &CLSID_TestChainProxy}) {
        if (IsEqualIID(*foreign, ITestChain1::kIid)) continue;  // the proxy identity is the first interface's
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(v1->QueryInterface(*foreign, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
    }
}

TEST_F(ServerFrameTest, AnAggregatedChainAnswersThroughTheOuterAndGoesWithIt) {
    RegisterServer();
    ServerLibrary library(ServerPath());
    for (const CLSID* clsid : {&CLSID_TestChain, &CLSID_TestChainOld1}) {  // the old identity is rerouted
        SCOPED_TRACE(GuidToString(*clsid));
        FrameOuter outer;
        void* p = nullptr;
        ASSERT_EQ(CoCreateInstance(*clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), S_OK);
        outer.inner = ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(p));
        EXPECT_EQ(library.CanUnloadNow(), S_FALSE);

        ComPtr<ITestChain2> v2;
        ASSERT_EQ(outer.QueryInterface(ITestChain2::kIid, v2.OutVoid()), S_OK);
        EXPECT_EQ(outer.refs, 1u);
        EXPECT_EQ(v2.As<IUnknown>().Get(), static_cast<IUnknown*>(&outer));
        ComPtr<ITestChain3> v3 = v2.As<ITestChain3>();
        EXPECT_EQ(static_cast<void*>(v3.Get()), static_cast<void*>(v2.Get()));
        LONG sum = 0;
        EXPECT_EQ(v2->Add(1, 2, &sum), S_OK);
        EXPECT_EQ(sum, 3);

        v3.Reset();
        v2.Reset();
        EXPECT_EQ(outer.refs, 0u);
        outer.inner.Reset();  // the outer object lets go: the inner one is destroyed with it
        EXPECT_EQ(library.CanUnloadNow(), S_OK);
    }

    // Stand-alone through the other old identity too.
    ComPtr<ITestChain3> old;
    ASSERT_EQ(CoCreateInstance(CLSID_TestChainOld2, nullptr, CLSCTX_INPROC_SERVER, ITestChain3::kIid, old.OutVoid()),
              S_OK);
    LONG value = 0;
    EXPECT_EQ(old->Ping(&value), S_OK);
    EXPECT_EQ(value, 7);
}

TEST_F(ServerFrameTest, TheModuleLockCountsObjectsOfEveryClassAndServerLocks) {
    RegisterServer();
    ServerLibrary library(ServerPath());
    ComPtr<ITestWidget> widget;
    ComPtr<ITestChain1> chain;
    ASSERT_EQ(CreateInstance(CLSID_TestWidget, widget), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_TestChain, nullptr, CLSCTX_INPROC_SERVER, ITestChain1::kIid, chain.OutVoid()),
              S_OK);
    widget.Reset();
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE);  // the chain still lives
    chain.Reset();
    EXPECT_EQ(library.CanUnloadNow(), S_OK);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestChain, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.OutVoid()),
              S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

TEST_F(ServerFrameTest, TheClassTableGivesFactoriesOfItsClassesOnly) {
    ServerLibrary library(ServerPath());
    auto getClassObject = library.Entry<HRESULT (*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
    ASSERT_NE(getClassObject, nullptr);
    struct Case {
        const CLSID* clsid;
        HRESULT expected;
    };
    for (const Case& c : {Case{&CLSID_TestChain, S_OK}, Case{&CLSID_TestWidget, S_OK},
                          Case{&CLSID_TestChainProxy, CLASS_E_CLASSNOTAVAILABLE},
                          Case{&CLSID_TestChainOld1, CLASS_E_CLASSNOTAVAILABLE}}) {
        SCOPED_TRACE(GuidToString(*c.clsid));
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(getClassObject(*c.clsid, IID_IClassFactory, &p), c.expected);
        EXPECT_EQ(p != nullptr, c.expected == S_OK);
        if (p) static_cast<IClassFactory*>(p)->Release();
    }
}

TEST_F(ServerFrameTest, RegistrationWritesTheScriptAndTheKeysAsData) {
    ASSERT_EQ(twr::reg::SetString(Hive::ClassesRoot, kChainKey + "\\Stale", "", "left over"), ERROR_SUCCESS);
    RegisterServer();
    const std::string path = ResolvedPath(ServerPath());
    const std::string chain = GuidToString(CLSID_TestChain);
    const std::string proxy = GuidToString(CLSID_TestChainProxy);
    const std::string lib = "TypeLib\\" + GuidToString(LIBID_TestChainLib);
    const std::string old1 = "CLSID\\" + GuidToString(CLSID_TestChainOld1);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kChainKey, "TestChain Class"},
        {kChainKey + "\\InprocServer32", path},
        {kChainKey + "\\ProgID", kChainProgId},
        {kChainKey + "\\TypeLib", GuidToString(LIBID_TestChainLib)},
        {std::string(kChainViProgId) + "\\CurVer", kChainProgId},
        {"AppID\\" + chain, "TestChain Class"},
        {old1, "TestChain Class"},
        {old1 + "\\TreatAs", chain},
        {std::string(kChainOld1ProgId) + "\\CLSID", GuidToString(CLSID_TestChainOld1)},
        {lib + "\\1.4", "TwrTest Chain 1.4 Type Library"},
        {lib + "\\1.4\\409\\win64", path},
        {"Interface\\" + GuidToString(ITestChain1::kIid), "ITestChain1"},
        {"Interface\\" + GuidToString(ITestChain2::kIid) + "\\ProxyStubClsid32", proxy},
        {"Interface\\" + GuidToString(ITestChain3::kIid) + "\\ProxyStubClsid32", proxy},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(Hkcr(key), value) << key;
    EXPECT_EQ(Hkcr(kChainKey, "AppID"), chain);
    EXPECT_EQ(Hkcr("AppID\\" + chain, "DllSurrogate"), "");
    EXPECT_FALSE(Exists(kChainKey + "\\Stale"));  // the class key is replaced whole

    // A second registration writes the same registry; a created-if-absent key keeps what a person
    // changed in it.
    auto reg = [&](const std::string& file) {
        return twr::test::RunProgram(twr::test::BuildDir() / "bin" / "reg", {"export", "HKCR", file, "/y"});
    };
    const std::filesystem::path first = tempDir / "first.reg";
    const std::filesystem::path second = tempDir / "second.reg";
    ASSERT_EQ(reg(first.string()).exitCode, 0);
    RegisterServer();
    ASSERT_EQ(reg(second.string()).exitCode, 0);
    EXPECT_EQ(ReadFile(first), ReadFile(second));
    EXPECT_NE(twr::reg::Utf16LeToUtf8(ReadFile(first)).find("ITestChain2"), std::string::npos);
    ASSERT_EQ(twr::reg::SetString(Hive::ClassesRoot, kChainOld1ProgId, "", "changed by hand"), ERROR_SUCCESS);
    RegisterServer();
    EXPECT_EQ(Hkcr(kChainOld1ProgId), "changed by hand");

    // Unregistration removes everything but the kept keys and the CLSID root.
    auto r = Regsvr({"-u", "-s", ServerPath()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& gone :
         {kChainKey, std::string(kChainProgId), std::string(kChainViProgId), "AppID\\" + chain, lib,
          "Interface\\" + GuidToString(ITestChain1::kIid), "Interface\\" + GuidToString(ITestChain2::kIid),
          "Interface\\" + GuidToString(ITestChain3::kIid), old1 + "\\TreatAs"})
        EXPECT_FALSE(Exists(gone)) << gone;
    for (const std::string& kept : {std::string("CLSID"), old1, "CLSID\\" + GuidToString(CLSID_TestChainOld2),
                                    std::string(kChainOld1ProgId) + "\\CLSID", std::string(kChainOld2ProgId)})
        EXPECT_TRUE(Exists(kept)) << kept;
    EXPECT_EQ(Hkcr(kChainOld1ProgId), "changed by hand");
}

TEST_F(ServerFrameTest, AScriptStoresTheModulePathAsWrittenAndRemovesAroundKeptKeys) {
    const std::string module = "/opt/servo tools/\xe3\x82\xb5\xe3\x83\xbc\xe3\x83\x90/lib server \xc3\xa9.so";
    RegistryScript script;
    script.Key("CLSID\\{AAAAAAAA-0000-0000-0000-000000000001}", "A Class", ScriptKey::kReplace);
    script.Key("CLSID\\{AAAAAAAA-0000-0000-0000-000000000001}\\InprocServer32", "%MODULE%")
        .values.push_back({"Where", "in %MODULE% and %MODULE%"});
    script.Key("Twr.Kept", "kept", ScriptKey::kKeep);
    script.Key("Twr.Kept\\Inside", "inside");  // under a kept key: stays with it
    script.Key("Twr.Parent", "parent");
    script.Key("Twr.Parent\\Kept", "kept child", ScriptKey::kKeep);
    script.Key("Twr.Parent\\Gone", "gone child");
    ASSERT_EQ(ApplyRegistryScript(script, module), S_OK);
    const std::string server = "CLSID\\{AAAAAAAA-0000-0000-0000-000000000001}\\InprocServer32";
    EXPECT_EQ(Hkcr(server), module);
    EXPECT_EQ(Hkcr(server, "Where"), "in " + module + " and " + module);

    ASSERT_EQ(RemoveRegistryScript(script), S_OK);
    EXPECT_FALSE(Exists("CLSID\\{AAAAAAAA-0000-0000-0000-000000000001}"));
    EXPECT_TRUE(Exists("CLSID"));
    EXPECT_EQ(Hkcr("Twr.Kept"), "kept");
    EXPECT_EQ(Hkcr("Twr.Kept\\Inside"), "inside");
    EXPECT_EQ(Hkcr("Twr.Parent\\Kept"), "kept child");
    EXPECT_FALSE(Exists("Twr.Parent\\Gone"));
    std::string value;
    EXPECT_EQ(twr::reg::GetString(Hive::ClassesRoot, "Twr.Parent", "", value), ERROR_FILE_NOT_FOUND);  // its value went
}

TEST_F(ServerFrameTest, RegistrationMessagesReachTheReporterInOrderWithoutChangingTheResult) {
    RegisterServer();
    // A person removed the keys of both old versions: removing their rerouting fails for each.
    auto removeOldKeys = [] {
        for (const CLSID* old : {&CLSID_TestChainOld1, &CLSID_TestChainOld2})
            ASSERT_EQ(twr::reg::DeleteTree(Hive::ClassesRoot, "CLSID\\" + GuidToString(*old)), ERROR_SUCCESS);
    };
    removeOldKeys();
    std::vector<std::pair<std::string, std::string>> messages;
    RegistrationReporter before = SetRegistrationReporter(
        [&](const std::string& caption, const std::string& text) { messages.emplace_back(caption, text); });
    HRESULT hr = S_OK;
    {
        ServerLibrary library(ServerPath());
        auto unregister = library.Entry<HRESULT (*)()>("DllUnregisterServer");
        ASSERT_NE(unregister, nullptr);
        hr = unregister();
    }
    SetRegistrationReporter(before);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);  // the OR of the two failed steps, as without a reporter
    ASSERT_EQ(messages.size(), 2u);
    const std::string file = std::filesystem::path(ResolvedPath(ServerPath())).filename().string();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(messages[i].first, file);
        EXPECT_NE(messages[i].second.find('\n'), std::string::npos);
    }
    EXPECT_NE(messages[0].second.find(GuidToString(CLSID_TestChainOld1)), std::string::npos);
    EXPECT_NE(messages[1].second.find(GuidToString(CLSID_TestChainOld2)), std::string::npos);

    // regsvr keeps the default reporter: both messages on standard error, in order, and the same
    // result reported as its failure.
    RegisterServer();
    removeOldKeys();
    auto r = Regsvr({"-u", "-s", ServerPath()});
    EXPECT_EQ(r.exitCode, 5);
    const std::size_t first = r.err.find(file + ": " + messages[0].second);
    const std::size_t second = r.err.find(file + ": " + messages[1].second);
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_NE(second, std::string::npos) << r.err;
    EXPECT_LT(first, second);
    EXPECT_NE(r.err.find("0x80040154"), std::string::npos) << r.err;
}

TEST_F(ServerFrameTest, TaskMemoryOfTheServerIsFreedByTheClientOnAnotherThread) {
    RegisterServer();
    ComPtr<ITestChain3> chain;
    ASSERT_EQ(CoCreateInstance(CLSID_TestChain, nullptr, CLSCTX_INPROC_SERVER, ITestChain3::kIid, chain.OutVoid()),
              S_OK);
    LPWSTR text = nullptr;
    ASSERT_EQ(chain->Echo(u"ab", &text), S_OK);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"ab");
    BYTE* block = nullptr;
    ASSERT_EQ(chain->Fill(300, &block), S_OK);  // larger than the kept small blocks
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[299], 299 % 256);
    LPWSTR empty = TaskMemString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], u'\0');
    std::thread([&] {
        CoTaskMemFree(text);
        CoTaskMemFree(block);
        CoTaskMemFree(empty);
    }).join();
    EXPECT_EQ(chain->Fill(0, &block), E_INVALIDARG);
    EXPECT_EQ(block, nullptr);
}

TEST(ServerFrameTypes, VectorsOfBytesAndWordsHaveTheirBoundsAndSizes) {
    struct Case {
        VARTYPE vt;
        LONG lower;
        ULONG count;
        UINT size;
    };
    for (const Case& c : {Case{VT_UI1, 0, 4, 1}, Case{VT_UI1, 1, 4, 1}, Case{VT_I1, 1, 5, 1}, Case{VT_I1, 0, 5, 1},
                          Case{VT_I2, 0, 3, 2}, Case{VT_I2, 1, 3, 2}}) {
        SCOPED_TRACE(std::to_string(c.vt) + " from " + std::to_string(c.lower));
        SAFEARRAY* a = SafeArrayCreateVector(c.vt, c.lower, c.count);
        ASSERT_NE(a, nullptr);
        LONG lower = -1;
        LONG upper = -1;
        VARTYPE vt = VT_EMPTY;
        EXPECT_EQ(SafeArrayGetDim(a), 1u);
        EXPECT_EQ(SafeArrayGetLBound(a, 1, &lower), S_OK);
        EXPECT_EQ(SafeArrayGetUBound(a, 1, &upper), S_OK);
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(upper, c.lower + static_cast<LONG>(c.count) - 1);
        EXPECT_EQ(SafeArrayGetElemsize(a), c.size);
        EXPECT_EQ(SafeArrayGetVartype(a, &vt), S_OK);
        EXPECT_EQ(vt, c.vt);
        EXPECT_EQ(SafeArrayDestroy(a), S_OK);
    }
}

TEST(ServerFrameTypes, AttachingAVariantMovesItsStringWithoutACopy) {
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringUtf8("moved");
    const BSTR text = source.bstrVal;
    Variant owner = Variant::Attach(source);
    EXPECT_EQ(source.vt, VT_EMPTY);
    EXPECT_EQ(owner.Type(), VT_BSTR);
    EXPECT_EQ(owner.Raw().bstrVal, text);
    VARIANT back = owner.Detach();
    EXPECT_EQ(back.bstrVal, text);
    EXPECT_EQ(owner.Type(), VT_EMPTY);
    VariantClear(&back);
}

}  // namespace
}  // namespace twr::comtest

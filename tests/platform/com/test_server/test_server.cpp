// A small in-process server for the COM layer's tests: three classes, a dual interface with
// members of every argument kind, an event interface, a chain of three interface versions, and
// the four standard exports, built the way a real server of the system is built on this layer.
#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/com/connection_point.h"
#include "platform/com/server.h"
#include "platform/com/typelib.h"
#include "test_server_api.h"

using namespace twr::com;
using namespace twr::comtest;

namespace {

// Implements an in-process COM server whose classes, type descriptions and registry entries share
// one Module object. The static functions that come first describe the interfaces, the type
// library and the registry entries. The widget and gadget take their type information from
// Library(), while the chain class is left out of it and works only through its own interfaces. A
// client enters through DllGetClassObject, which picks a creator by CLSID, and the two
// registration exports apply and remove the same descriptions.
Module module;

// Built on the first call and then shared, so its address stays valid for Library(), which stores
// a pointer to it. Each entry ties a name and dispatch ID to a C++ member and a text signature.
// The signature has to agree with that member's parameters, so change both together. The getter
// and setter of Name share ID 9 because they are one property.
const InterfaceDesc& WidgetInterface() {
    using I = ITestWidget;
    static const InterfaceDesc desc =
        InterfaceBuilder("ITestWidget", I::kIid, InterfaceKind::Dual, "ITestWidget Interface")
            .Method("AddI2", 1, &I::AddI2, "[in] short a, [in] short b, [out, retval] short* sum")
            .Method("Scale", 2, &I::Scale,
                    "[in] long count, [in] float factor, [in] double offset, [out, retval] double* result")
            .Method("Greet", 3, &I::Greet, "[in] BSTR name, [in, out] BSTR* greeting, [out, retval] long* plRet")
            .Method("Negate", 4, &I::Negate, "[in] VARIANT_BOOL flag, [out, retval] VARIANT_BOOL* result")
            .Method("Describe", 5, &I::Describe, "[in] VARIANT value, [out, retval] BSTR* text")
            .Method("GetCounts", 6, &I::GetCounts,
                    "[in, out] long* calls, [in, out] short* small, [in, out] VARIANT_BOOL* flag, [out, retval] long* "
                    "plRet")
            .Method("SumArray", 7, &I::SumArray, "[in] SAFEARRAY(long)* values, [out, retval] long* sum")
            .Method("FillArray", 8, &I::FillArray,
                    "[in] long count, [in, out] SAFEARRAY(long)* values, [out, retval] long* plRet")
            .PropertyGet("Name", 9, &I::get_Name, "[out, retval] BSTR* value")
            .PropertyPut("Name", 9, &I::put_Name, "[in] BSTR value")
            .Method("Fire", 10, &I::Fire, "[in] long lEvent, [out, retval] long* plRet")
            .Method("Fail", 11, &I::Fail, "[in] long code")
            .Method("Total", 12, &I::Total, "[in] long a, [in, optional] VARIANT b, [out, retval] long* sum")
            .Build();
    return desc;
}

// The ID 1 given to Changed is the number that Widget::Fire passes to FireInvoke. A change to one
// needs the same change in the other.
const InterfaceDesc& EventInterface() {
    static const InterfaceDesc desc =
        InterfaceBuilder("_ITestWidgetEvents", ITestWidgetEvents::kIid, InterfaceKind::DispInterface)
            .Method("Changed", 1, &ITestWidgetEvents::Changed, "[in] long lEvent")
            .Build();
    return desc;
}

const InterfaceDesc& GadgetInterface() {
    static const InterfaceDesc desc = InterfaceBuilder("ITestGadget", ITestGadget::kIid, InterfaceKind::Dual)
                                          .PropertyGet("Value", 1, &ITestGadget::get_Value, "[out, retval] long* value")
                                          .Build();
    return desc;
}

const TypeLibDesc& Library() {
    // The lambda fills the description once, on first use. Later calls return the same object, so
    // widgets, gadgets and the registration exports all see one library.
    static const TypeLibDesc desc = [] {
        TypeLibDesc d;
        d.name = "TWRTESTLib";
        d.libid = LIBID_TestServerLib;
        d.lcid = 0x409;
        d.doc = "TwrTest 1.0 Type Library";
        d.interfaces = {&EventInterface(), &WidgetInterface(), &GadgetInterface()};
        // The last two GUIDs of a class are its main interface and its event interface. The gadget
        // raises no events and therefore gives GUID_NULL.
        d.coclasses = {{"TestWidget", CLSID_TestWidget, "TestWidget Class", ITestWidget::kIid, ITestWidgetEvents::kIid},
                       {"TestGadget", CLSID_TestGadget, "TestGadget Class", ITestGadget::kIid, GUID_NULL}};
        d.module = &module;
        return d;
    }();
    return desc;
}

ClassRegistration WidgetRegistration() {
    ClassRegistration r;
    r.clsid = CLSID_TestWidget;
    r.description = "TestWidget Class";
    r.progId = kWidgetProgId;
    r.versionIndependentProgId = kWidgetViProgId;
    r.typeLib = GuidToString(LIBID_TestServerLib);
    r.programmable = true;
    r.appId = true;
    return r;
}

// Unlike the widget's registration, this one leaves programmable and appId at their defaults.
ClassRegistration GadgetRegistration() {
    ClassRegistration r;
    r.clsid = CLSID_TestGadget;
    r.description = "TestGadget Class";
    r.progId = kGadgetProgId;
    r.versionIndependentProgId = kGadgetViProgId;
    r.typeLib = GuidToString(LIBID_TestServerLib);
    return r;
}

// Keeps its own reference count and deletes itself when that reaches zero, where the other two
// classes leave counting to ObjectBase. Its event support sits in two member objects, the
// container and the single connection point.
class Widget final : public DispatchImpl<ITestWidget>, public IProvideClassInfo2 {
public:
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
        // Aggregation is refused because AddRef, Release and QueryInterface here work on the
        // widget itself and know no outer object.
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* w = new Widget();
        // A new widget starts at count 0, so a balanced AddRef and Release during setup would
        // otherwise delete it. On success QueryInterface raises the count to 2 and the Release
        // below leaves the caller's 1. On failure that Release brings it to 0 and frees the
        // widget.
        w->AddRef();  // the creation runs under one reference
        HRESULT hr = w->SetTypeInfo(Library());
        if (SUCCEEDED(hr)) hr = w->QueryInterface(riid, ppv);
        w->Release();
        return hr;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // Each entry pairs an ID with the pointer to hand out for it. The casts matter because the
        // two base classes are separate subobjects with their own vtables. The connection point
        // container is a member, so its own address is returned.
        return QueryInterfaceFrom(riid, ppv,
                                  {{&ITestWidget::kIid, static_cast<ITestWidget*>(this)},
                                   {&IID_IDispatch, static_cast<ITestWidget*>(this)},
                                   {&IID_IConnectionPointContainer, &container_},
                                   {&IID_IProvideClassInfo, static_cast<IProvideClassInfo2*>(this)},
                                   {&IID_IProvideClassInfo2, static_cast<IProvideClassInfo2*>(this)}});
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The new count is kept in a local because refs_ no longer exists after the delete.
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT AddI2(SHORT a, SHORT b, SHORT* sum) override {
        if (!sum) return E_POINTER;
        // The sum is formed as an int so that the range check sees the true value. For 32767 and 1
        // it is 32768, which returns DISP_E_OVERFLOW and leaves the output untouched.
        int s = a + b;
        if (s < -32768 || s > 32767) return DISP_E_OVERFLOW;
        *sum = static_cast<SHORT>(s);
        return S_OK;
    }
    // The factor is widened before the multiplication, so the arithmetic runs in double. A count
    // of 3, factor 0.5 and offset 1.0 give 2.5.
    HRESULT Scale(LONG count, FLOAT factor, DOUBLE offset, DOUBLE* result) override {
        if (!result) return E_POINTER;
        *result = count * static_cast<double>(factor) + offset;
        return S_OK;
    }
    HRESULT Greet(BSTR name, BSTR* greeting, LONG* plRet) override {
        if (!greeting || !plRet) return E_POINTER;
        // The new text is made before the old one is freed, so a failed allocation leaves the
        // caller's greeting intact. The name "Bob" gives "Hello, Bob" and a returned length of 10,
        // counted in UTF-16 units.
        BSTR fresh = SysAllocStringUtf8("Hello, " + BstrToUtf8(name));
        if (!fresh) return E_OUTOFMEMORY;
        SysFreeString(*greeting);  // the caller's old text is replaced
        *greeting = fresh;
        *plRet = static_cast<LONG>(SysStringLen(fresh));
        return S_OK;
    }
    // Any nonzero flag counts as true, not only VARIANT_TRUE.
    HRESULT Negate(VARIANT_BOOL flag, VARIANT_BOOL* result) override {
        if (!result) return E_POINTER;
        *result = flag ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    // The text is the numeric type tag, a colon and then the content. A BSTR "abc" gives "8:abc",
    // and a one-dimensional array of three longs gives "8195:3", which is VT_ARRAY plus VT_I4 and
    // the element count. The caller owns the returned string.
    HRESULT Describe(VARIANT value, BSTR* text) override {
        if (!text) return E_POINTER;
        std::string out = std::to_string(value.vt) + ":";
        if (value.vt & VT_ARRAY) {
            // A by-reference array holds a pointer to the array pointer and needs one more step. A
            // null array or one with several dimensions is reported as 0 elements.
            SAFEARRAY* a = (value.vt & VT_BYREF) ? *value.pparray : value.parray;
            out += std::to_string(a && a->cDims == 1 ? a->rgsabound[0].cElements : 0);
        } else {
            VARIANT s;
            VariantInit(&s);
            // A value that cannot be turned into text is no error here: the result then ends after
            // the colon. VARIANT_ALPHABOOL makes booleans come out as words instead of numbers.
            if (SUCCEEDED(VariantChangeType(&s, &value, VARIANT_ALPHABOOL, VT_BSTR))) out += BstrToUtf8(s.bstrVal);
            VariantClear(&s);
        }
        *text = SysAllocStringUtf8(out);
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    // The incoming values are ignored and overwritten. The call counter belongs to this widget and
    // advances only once all four pointers have passed the check.
    HRESULT GetCounts(LONG* calls, SHORT* small, VARIANT_BOOL* flag, LONG* plRet) override {
        if (!calls || !small || !flag || !plRet) return E_POINTER;
        *calls = ++getCountsCalls_;
        *small = 7;
        *flag = VARIANT_TRUE;
        *plRet = 0;
        return S_OK;
    }
    HRESULT SumArray(SAFEARRAY** values, LONG* sum) override {
        if (!values || !*values || !sum) return E_POINTER;
        VARTYPE vt;
        // The type and dimension are checked before the data is touched, because the loop reads it
        // as a flat run of LONG values sized by the first bound.
        if (FAILED(SafeArrayGetVartype(*values, &vt)) || vt != VT_I4 || SafeArrayGetDim(*values) != 1)
            return E_INVALIDARG;
        LONG* data = nullptr;
        HRESULT hr = SafeArrayAccessData(*values, reinterpret_cast<void**>(&data));
        if (FAILED(hr)) return hr;
        long long total = 0;
        for (ULONG i = 0; i < (*values)->rgsabound[0].cElements; ++i) total += data[i];
        // Pairs with SafeArrayAccessData, which locks the array. An exit added between the two
        // must release it as well, or the caller could not destroy the array.
        SafeArrayUnaccessData(*values);
        *sum = static_cast<LONG>(total);
        return S_OK;
    }
    HRESULT FillArray(LONG count, SAFEARRAY** values, LONG* plRet) override {
        if (!values || !plRet) return E_POINTER;
        if (count < 0) return E_INVALIDARG;
        // The replacement is complete before the caller's array is destroyed, so running out of
        // memory loses nothing. A count of 4 gives 0, 1, 4, 9, and a count of 0 gives an empty
        // array.
        SAFEARRAY* fresh = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(count));
        if (!fresh) return E_OUTOFMEMORY;
        for (LONG i = 0; i < count; ++i) static_cast<LONG*>(fresh->pvData)[i] = i * i;
        HRESULT hr = SafeArrayDestroy(*values);  // the caller's array is replaced
        // Destroying fails when the caller's array is locked, for example. The caller then keeps
        // the old array, the new one is freed, and the outcome is told by S_FALSE together with a
        // 1 in plRet.
        if (FAILED(hr)) {
            SafeArrayDestroy(fresh);
            *plRet = 1;
            return S_FALSE;
        }
        *values = fresh;
        *plRet = 0;
        return S_OK;
    }
    // Hands out a fresh copy that the caller must free, so later changes to name_ do not reach it.
    HRESULT get_Name(BSTR* value) override {
        if (!value) return E_POINTER;
        *value = SysAllocStringUtf8(name_);
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    // The text is converted into the widget's own string, so the caller keeps ownership of value.
    HRESULT put_Name(BSTR value) override {
        name_ = BstrToUtf8(value);
        return S_OK;
    }
    HRESULT Fire(LONG lEvent, LONG* plRet) override {
        if (!plRet) return E_POINTER;
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = lEvent;
        // One positional argument and no named ones. The argument lives on the stack, so it is
        // valid only until Fire returns.
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        *plRet = point_.FireInvoke(1, &dp);
        return S_OK;
    }
    // Returns the given number unchanged as the call's result, so a success code such as 0 makes
    // the call succeed.
    HRESULT Fail(LONG code) override { return static_cast<HRESULT>(code); }
    HRESULT Total(LONG a, VARIANT b, LONG* sum) override {
        if (!sum) return E_POINTER;
        // An omitted optional argument arrives as an error variant with this code, and the sum is
        // then just a. With a = 5, leaving b out gives 5.
        if (b.vt == VT_ERROR && b.scode == DISP_E_PARAMNOTFOUND) {
            *sum = a;
            return S_OK;
        }
        VARIANT n;
        VariantInit(&n);
        // Accepts whatever converts to a long, so a = 5 with the string "3" gives 8. A failed
        // conversion returns its error and leaves sum unset. The result is a plain VT_I4 that owns
        // nothing, so it needs no VariantClear.
        HRESULT hr = VariantChangeType(&n, &b, 0, VT_I4);
        if (FAILED(hr)) return hr;
        *sum = a + n.lVal;
        return S_OK;
    }

    // Looks up the class entry by CLSID, not the interface, so the returned type information
    // describes the coclass with its event interface.
    HRESULT GetClassInfo(ITypeInfo** ppTI) override {
        if (!ppTI) return E_POINTER;
        return twr::com::GetTypeInfoOfGuid(Library(), CLSID_TestWidget, ppTI);
    }
    // Only the default event interface can be asked for. Any other kind gets GUID_NULL along with
    // E_FAIL, so the output is set in both cases.
    HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) override {
        if (!pGUID) return E_POINTER;
        if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
            *pGUID = GUID_NULL;
            return E_FAIL;
        }
        *pGUID = ITestWidgetEvents::kIid;
        return S_OK;
    }

private:
    // The container is given the address of a member, which holds because a widget is never copied
    // or moved here and both members end together with it.
    Widget() { container_.Add(&point_); }
    // Sinks are disconnected in the destructor body, while the container and the connection point
    // still exist.
    ~Widget() { point_.DisconnectAll(); }

    ModuleLock lock_{module};
    ULONG refs_ = 0;
    LONG getCountsCalls_ = 0;
    std::string name_ = "widget";
    ConnectionPointContainer container_{static_cast<ITestWidget*>(this)};
    ConnectionPoint point_{static_cast<ITestWidget*>(this), &container_, ITestWidgetEvents::kIid};
};

// The gadget can also be aggregated into an outer object.
class Gadget final : public ObjectBase, public DispatchImpl<ITestGadget> {
public:
    explicit Gadget(IUnknown* outer) : ObjectBase(module, outer) {}
    // Type information is loaded here and not in the constructor because this step can fail and a
    // constructor has no result to return.
    HRESULT FinalConstruct() override { return SetTypeInfo(Library()); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return OuterQueryInterface(riid, ppv); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }
    HRESULT get_Value(LONG* value) override {
        if (!value) return E_POINTER;
        *value = 42;
        return S_OK;
    }

private:
    IUnknown* FindInterface(REFIID riid) override {
        // The same pointer answers for IDispatch because the interface is dual and derives from
        // it. The pointer is returned bare, without a reference being added here.
        if (IsEqualIID(riid, ITestGadget::kIid) || IsEqualIID(riid, IID_IDispatch))
            return static_cast<ITestGadget*>(this);
        return nullptr;
    }
};

// The chain class: one pointer to the newest version answers all three.
class Chain final : public ObjectBase, public ITestChain3 {
public:
    explicit Chain(IUnknown* outer) : ObjectBase(module, outer) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return OuterQueryInterface(riid, ppv); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

    HRESULT Ping(LONG* value) override {
        if (!value) return E_POINTER;
        *value = 7;
        return S_OK;
    }
    HRESULT Add(LONG a, LONG b, LONG* sum) override {
        if (!sum) return E_POINTER;
        *sum = a + b;
        return S_OK;
    }
    // The copy is a separate block that the caller has to free. Null text is rejected, while an
    // empty string is valid input.
    HRESULT Echo(LPCWSTR text, LPWSTR* copy) override {
        if (!text || !copy) return E_POINTER;
        *copy = TaskMemString(text);
        return *copy ? S_OK : E_OUTOFMEMORY;
    }
    // The output is cleared before the count is checked, so each later failure leaves the caller a
    // null block. The bytes repeat after 255: index 256 holds 0 and index 257 holds 1. The caller
    // releases the block with CoTaskMemFree.
    HRESULT Fill(LONG count, BYTE** block) override {
        if (!block) return E_POINTER;
        *block = nullptr;
        if (count <= 0) return E_INVALIDARG;
        auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<std::size_t>(count)));
        if (!bytes) return E_OUTOFMEMORY;
        for (LONG i = 0; i < count; ++i) bytes[i] = static_cast<BYTE>(i);
        *block = bytes;
        return S_OK;
    }

private:
    IUnknown* FindInterface(REFIID riid) override { return FindInterfaceIn(riid, {ChainEntry<ITestChain3>(this)}); }
};

// Refers to a type library of its own, LIBID_TestChainLib, and not to the one that Library()
// describes.
ClassRegistration ChainRegistration() {
    ClassRegistration r;
    r.clsid = CLSID_TestChain;
    r.description = "TestChain Class";
    r.progId = kChainProgId;
    r.versionIndependentProgId = kChainViProgId;
    r.typeLib = GuidToString(LIBID_TestChainLib);
    r.appId = true;
    r.dllSurrogate = true;
    return r;
}

// Pairs the CLSID and ProgID of an older version. Script building and both rerouting loops walk
// this table, so a version added to it is covered in all three places.
struct OldChain {
    const CLSID* clsid;
    const char* progId;
};
constexpr OldChain kOldChains[] = {{&CLSID_TestChainOld1, kChainOld1ProgId}, {&CLSID_TestChainOld2, kChainOld2ProgId}};

// The chain's standard entries and the keys of its older versions, created when absent and never
// removed (they may belong to an older installation).
RegistryScript ChainScript() {
    RegistryScript script = ServerClassScript(ChainRegistration());
    // Each old version gets three keys: its ProgID, the CLSID under that ProgID, and its entry
    // below CLSID. This links the old name to the old CLSID, and the rerouting done at
    // registration leads from there to the chain class.
    for (const OldChain& old : kOldChains) {
        const unsigned flags = ScriptKey::kCreateIfAbsent | ScriptKey::kKeep;
        script.Key(old.progId, "TestChain Class", flags);
        script.Key(std::string(old.progId) + "\\CLSID", GuidToString(*old.clsid), flags);
        script.Key("CLSID\\" + GuidToString(*old.clsid), "TestChain Class", flags);
    }
    return script;
}

// One list serves both registration and removal, so the two cannot drift apart.
const std::vector<InterfaceKey>& ChainInterfaces() {
    static const std::vector<InterfaceKey> keys = {
        {ITestChain1::kIid, "ITestChain1"}, {ITestChain2::kIid, "ITestChain2"}, {ITestChain3::kIid, "ITestChain3"}};
    return keys;
}

std::string ModuleName() {
    // The address of a function in this module identifies the binary it was loaded from. Only the
    // file name is kept, for use in the registration messages.
    return std::filesystem::path(ModulePath(reinterpret_cast<const void*>(&ChainScript))).filename().string();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    // The widget brings its own creator, which refuses an outer object. The other two use the
    // shared template, and their constructors take one.
    return GetClassObjectFrom({{&CLSID_TestWidget, &Widget::Create},
                               {&CLSID_TestGadget, &CreateObject<Gadget>},
                               {&CLSID_TestChain, &CreateObject<Chain>}},
                              module, rclsid, riid, ppv);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return module.CanUnloadNow(); }

__attribute__((visibility("default"))) HRESULT DllGetTypeLib(ITypeLib** pptlib) {
    return CreateTypeLib(Library(), pptlib);
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    const std::string path = ModulePath(reinterpret_cast<const void*>(&DllRegisterServer));
    // Steps run in order and the first failure ends the registration. Rerouting comes last, so the
    // chain class is already registered when the old CLSIDs begin to point to it.
    HRESULT hr = RegisterInterfaceKeys(ChainInterfaces(), CLSID_TestChainProxy);
    if (FAILED(hr)) return hr;
    hr = RegisterServerClass(WidgetRegistration(), path);
    if (SUCCEEDED(hr)) hr = RegisterServerClass(GadgetRegistration(), path);
    if (SUCCEEDED(hr)) hr = ApplyRegistryScript(ChainScript(), path);
    if (FAILED(hr)) return hr;
    ComPtr<ITypeLib> lib;
    hr = CreateTypeLib(Library(), lib.Out());
    if (FAILED(hr)) return hr;
    std::u16string widePath = Utf8ToUtf16(path);
    // Whatever the cause, a type library failure is reported as SELFREG_E_TYPELIB, the standard
    // self-registration code for it.
    if (FAILED(RegisterTypeLib(lib.Get(), widePath.c_str(), nullptr))) return SELFREG_E_TYPELIB;
    if (FAILED(RegisterTypeLibKeys(LIBID_TestChainLib, 1, 4, 0x409, "TwrTest Chain 1.4 Type Library", path)))
        return SELFREG_E_TYPELIB;
    // The older versions are created as the chain class.
    for (const OldChain& old : kOldChains) {
        // A failure is reported to the user and the loop goes on, so one old class does not keep
        // the next from being rerouted.
        const HRESULT r = CoTreatAsClass(*old.clsid, CLSID_TestChain);
        if (FAILED(r))
            ReportRegistrationMessage(ModuleName(),
                                      "The old class " + GuidToString(*old.clsid) + "\ncould not be rerouted.");
        hr |= r;
    }
    return hr;
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    UnregisterInterfaceKeys(ChainInterfaces());
    // All removals run before any result is examined, so one failure does not leave the later
    // entries in place. The version and language given for the type libraries have to match those
    // they were registered with.
    HRESULT hr = UnregisterServerClass(WidgetRegistration());
    HRESULT hr2 = UnregisterServerClass(GadgetRegistration());
    HRESULT hr3 = UnRegisterTypeLib(LIBID_TestServerLib, 1, 0, 0x409, SYS_WIN64);
    HRESULT hr4 = RemoveRegistryScript(ChainScript());
    HRESULT hr5 = UnregisterTypeLibKeys(LIBID_TestChainLib, 1, 4);
    // Class and script errors are returned first with their own codes, and type library errors
    // follow under the common code. Any of these returns leaves the rerouting of the old classes
    // as it was.
    if (FAILED(hr)) return hr;
    if (FAILED(hr2)) return hr2;
    if (FAILED(hr4)) return hr4;
    if (FAILED(hr3) || FAILED(hr5)) return SELFREG_E_TYPELIB;
    // The older versions are no longer rerouted; a failure is shown and the others are still done.
    for (const OldChain& old : kOldChains) {
        // Passing CLSID_NULL removes the rerouting, so the old CLSID stands for itself again.
        const HRESULT r = CoTreatAsClass(*old.clsid, CLSID_NULL);
        if (FAILED(r))
            ReportRegistrationMessage(ModuleName(),
                                      "The current version was removed,\nbut the rerouting of the old class " +
                                          GuidToString(*old.clsid) + " could not be removed.");
        hr |= r;
    }
    return hr;
}

}  // extern "C"

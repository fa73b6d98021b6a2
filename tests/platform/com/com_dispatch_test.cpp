// Late-bound calls on the test server (GetIDsOfNames, Invoke with coercion, by-reference and array
// arguments, properties, errors) and the table checks of the interface builder.
#include <gtest/gtest.h>

#include "com_test_support.h"

namespace twr::comtest {
namespace {

using namespace twr::com;

class DispatchTest : public ComFixture {
protected:
    void SetUp() override {
        ComFixture::SetUp();
        RegisterServer();
        ASSERT_EQ(CreateInstance(CLSID_TestWidget, disp), S_OK) << LastActivationError();
    }
    void TearDown() override {
        disp.Reset();
        ComFixture::TearDown();
    }
    // Invokes by name with arguments in natural order; the arguments stay the caller's.
    HRESULT Call(const char* name, std::vector<VARIANT> args, VARIANT* result, WORD flags = DISPATCH_METHOD,
                 UINT* argErr = nullptr, EXCEPINFO* excep = nullptr) {
        return InvokeByName(disp.Get(), name, flags, std::move(args), result, argErr, excep);
    }
    static VARIANT I4(LONG v) {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_I4;
        x.lVal = v;
        return x;
    }
    ComPtr<IDispatch> disp;
};

TEST_F(DispatchTest, NamesAreFoundIgnoringCaseAndUnknownNamesMarkTheirSlot) {
    std::u16string member = u"sCaLe";
    LPOLESTR one[1] = {member.data()};
    DISPID id = 0;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, one, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 2);

    std::u16string greet = u"Greet", arg = u"NAME", bogus = u"bogus";
    LPOLESTR three[3] = {greet.data(), arg.data(), bogus.data()};
    DISPID ids[3] = {};
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, three, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 0);  // the parameter's position
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);

    std::u16string nope = u"Nope";
    LPOLESTR unknown[1] = {nope.data()};
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    EXPECT_EQ(disp->GetIDsOfNames(IID_IDispatch, one, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, ArgumentsArriveReversedAndByValueOnesAreCoerced) {
    // Scale(count, factor, offset) = count * factor + offset; rgvarg[0] is the last argument.
    Variant count(LONG(3)), factor, offset(1.25);
    factor.Raw().vt = VT_R4;
    factor.Raw().fltVal = 0.5f;
    VARIANT reversed[3] = {offset.Raw(), factor.Raw(), count.Raw()};
    DISPPARAMS dp{reversed, nullptr, 3, 0};
    Variant result;
    ASSERT_EQ(disp->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &dp, result.Ptr(), nullptr, nullptr), S_OK);
    ASSERT_EQ(result.Type(), VT_R8);
    EXPECT_DOUBLE_EQ(result.Raw().dblVal, 2.75);

    // texts and a short where long, float and double are declared
    Variant s4(std::string_view("4")), half(std::string_view("0.5"));
    VARIANT i2;
    VariantInit(&i2);
    i2.vt = VT_I2;
    i2.iVal = 2;
    ASSERT_EQ(Call("Scale", {s4.Raw(), i2, half.Raw()}, result.Out()), S_OK);
    EXPECT_DOUBLE_EQ(result.Raw().dblVal, 8.5);

    // by-value VARIANT, BOOL and an omitted optional argument
    Variant yes(true);
    ASSERT_EQ(Call("Describe", {yes.Raw()}, result.Out()), S_OK);
    EXPECT_EQ(BstrToUtf8(result.Raw().bstrVal), "11:True");
    ASSERT_EQ(Call("Negate", {yes.Raw()}, result.Out()), S_OK);
    EXPECT_EQ(result.Type(), VT_BOOL);
    EXPECT_EQ(result.Raw().boolVal, VARIANT_FALSE);
    ASSERT_EQ(Call("Total", {I4(5)}, result.Out()), S_OK);
    EXPECT_EQ(result.Raw().lVal, 5);
    ASSERT_EQ(Call("Total", {I4(5), s4.Raw()}, result.Out()), S_OK);
    EXPECT_EQ(result.Raw().lVal, 9);
    // no place for the result: the returned string is freed by Invoke
    EXPECT_EQ(Call("Describe", {yes.Raw()}, nullptr), S_OK);
}

struct InvokeError {
    const char* name;
    DISPID id;
    WORD flags;
    std::vector<Variant> args;  // natural order
    bool namedArg;
    HRESULT hr;
    UINT argErr;  // index in rgvarg, checked when not ~0u
};

TEST_F(DispatchTest, InvokeErrorsTable) {
    Variant abc(std::string_view("abc")), big(LONG(70000)), one(LONG(1)), shortRef;
    SHORT small = 0;
    shortRef.Raw().vt = VT_BYREF | VT_I2;
    shortRef.Raw().piVal = &small;
    Variant missing;
    missing.Raw().vt = VT_ERROR;
    missing.Raw().scode = DISP_E_PARAMNOTFOUND;
    const std::vector<InvokeError> cases = {
        {"too few arguments", 2, DISPATCH_METHOD, {one, one}, false, DISP_E_BADPARAMCOUNT, ~0u},
        {"too many arguments", 1, DISPATCH_METHOD, {one, one, one}, false, DISP_E_BADPARAMCOUNT, ~0u},
        {"text that is no number", 2, DISPATCH_METHOD, {one, abc, one}, false, DISP_E_TYPEMISMATCH, 1},
        {"value too big for short", 1, DISPATCH_METHOD, {big, one}, false, DISP_E_OVERFLOW, 1},
        {"by-reference of another type", 6, DISPATCH_METHOD, {shortRef, shortRef, shortRef}, false,
         DISP_E_TYPEMISMATCH, 2},
        {"missing required argument", 1, DISPATCH_METHOD, {missing, one}, false, DISP_E_PARAMNOTOPTIONAL, 1},
        {"named arguments", 2, DISPATCH_METHOD, {one, one, one}, true, DISP_E_NONAMEDARGS, ~0u},
        {"unknown dispatch id", 99, DISPATCH_METHOD, {}, false, DISP_E_MEMBERNOTFOUND, ~0u},
        {"put on a method", 2, DISPATCH_PROPERTYPUT, {one}, true, DISP_E_MEMBERNOTFOUND, ~0u},
        {"get of a method", 2, DISPATCH_PROPERTYGET, {one, one, one}, false, DISP_E_MEMBERNOTFOUND, ~0u},
    };
    for (const InvokeError& c : cases) {
        std::vector<VARIANT> raw;
        for (auto it = c.args.rbegin(); it != c.args.rend(); ++it) raw.push_back(it->Raw());
        DISPID named = DISPID_PROPERTYPUT;
        if (c.namedArg && c.flags == DISPATCH_METHOD) named = 0;
        DISPPARAMS dp{raw.data(), c.namedArg ? &named : nullptr, static_cast<UINT>(raw.size()), c.namedArg ? 1u : 0u};
        UINT argErr = ~0u;
        Variant result;
        EXPECT_EQ(disp->Invoke(c.id, IID_NULL, 0, c.flags, &dp, result.Ptr(), nullptr, &argErr), c.hr) << c.name;
        if (c.argErr != ~0u) {
            EXPECT_EQ(argErr, c.argErr) << c.name;
        }
        EXPECT_EQ(result.Type(), VT_EMPTY) << c.name;
    }
    EXPECT_EQ(small, 0);  // no member ran

    // A member that fails: its HRESULT comes back in EXCEPINFO.
    EXCEPINFO excep{};
    EXPECT_EQ(Call("Fail", {I4(static_cast<LONG>(E_FAIL))}, nullptr, DISPATCH_METHOD, nullptr, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_FAIL);
}

TEST_F(DispatchTest, ByReferenceArgumentsAreWrittenInThePlaceOfTheCaller) {
    BSTR greeting = SysAllocStringUtf8("old text");  // replaced (and freed) by the server
    Variant name(std::string_view("Ann"));
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &greeting;
    Variant result;
    ASSERT_EQ(Call("Greet", {name.Raw(), ref}, result.Out()), S_OK);
    EXPECT_EQ(BstrToUtf8(greeting), "Hello, Ann");
    EXPECT_EQ(result.Raw().lVal, 10);
    SysFreeString(greeting);

    LONG calls = -1;
    VARIANT_BOOL flag = 0;
    Variant smallHolder;  // VT_BYREF|VT_VARIANT around a short: the inner variant is written
    smallHolder.Raw().vt = VT_I2;
    VARIANT a, b, c;
    VariantInit(&a);
    VariantInit(&b);
    VariantInit(&c);
    a.vt = VT_BYREF | VT_I4;
    a.plVal = &calls;
    b.vt = VT_BYREF | VT_VARIANT;
    b.pvarVal = smallHolder.Ptr();
    c.vt = VT_BYREF | VT_BOOL;
    c.pboolVal = &flag;
    ASSERT_EQ(Call("GetCounts", {a, b, c}, result.Out()), S_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(smallHolder.Raw().iVal, 7);
    EXPECT_EQ(flag, VARIANT_TRUE);
    ASSERT_EQ(Call("GetCounts", {a, b, c}, result.Out()), S_OK);
    EXPECT_EQ(calls, 2);
}

TEST_F(DispatchTest, ArraysGoInAndComeBackReplaced) {
    SafeArray values = SafeArray::FromVector<LONG>({4, 5, 6});
    SAFEARRAY* raw = values.Get();
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_ARRAY | VT_I4;
    ref.pparray = &raw;
    Variant result;
    ASSERT_EQ(Call("SumArray", {ref}, result.Out()), S_OK);
    EXPECT_EQ(result.Raw().lVal, 15);
    VARIANT byValue;
    VariantInit(&byValue);
    byValue.vt = VT_ARRAY | VT_I4;
    byValue.parray = raw;
    EXPECT_EQ(Call("SumArray", {byValue}, result.Out()), DISP_E_TYPEMISMATCH);
    Variant d;
    ASSERT_EQ(Call("Describe", {byValue}, d.Out()), S_OK);
    EXPECT_EQ(BstrToUtf8(d.Raw().bstrVal), "8195:3");

    // FillArray destroys the caller's array and hands out a new one in its place.
    SAFEARRAY* slot = values.Detach();
    ref.pparray = &slot;
    ASSERT_EQ(Call("FillArray", {I4(4), ref}, result.Out()), S_OK);
    SafeArray filled = SafeArray::Attach(slot);
    EXPECT_EQ(filled.ToVector<LONG>(), (std::vector<LONG>{0, 1, 4, 9}));

    // A locked array cannot be replaced: the member reports it and the array stays.
    ASSERT_EQ(SafeArrayLock(slot), S_OK);
    EXPECT_EQ(Call("FillArray", {I4(2), ref}, result.Out()), S_FALSE);
    EXPECT_EQ(result.Raw().lVal, 1);
    EXPECT_EQ(slot, filled.Get());
    SafeArrayUnlock(slot);
}

TEST_F(DispatchTest, PropertyGetAndPut) {
    Variant result;
    ASSERT_EQ(Call("Name", {}, result.Out(), DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(BstrToUtf8(result.Raw().bstrVal), "widget");
    ASSERT_EQ(Call("Name", {I4(5)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);  // coerced to text
    // what a late-bound caller sends for "x = obj.Name": method and get together
    ASSERT_EQ(Call("Name", {}, result.Out(), DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(BstrToUtf8(result.Raw().bstrVal), "5");
    // the early-bound path sees the same state
    ComPtr<ITestWidget> widget = disp.As<ITestWidget>();
    ASSERT_TRUE(widget);
    Bstr name;
    ASSERT_EQ(widget->get_Name(name.Out()), S_OK);
    EXPECT_EQ(name.Utf8(), "5");
}

TEST_F(DispatchTest, TypeInformationDescribesTheInterface) {
    UINT count = 0;
    ASSERT_EQ(disp->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(disp->GetTypeInfo(1, 0, info.Out()), DISP_E_BADINDEX);
    ASSERT_EQ(disp->GetTypeInfo(0, 0, info.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, ITestWidget::kIid));
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attr);

    BSTR names[4] = {};
    UINT got = 0;
    ASSERT_EQ(info->GetNames(3, names, 4, &got), S_OK);
    ASSERT_EQ(got, 4u);
    std::vector<std::string> text;
    for (UINT i = 0; i < got; ++i) text.push_back(Bstr::Attach(names[i]).Utf8());
    EXPECT_EQ(text, (std::vector<std::string>{"Greet", "name", "greeting", "plRet"}));

    Bstr name, doc;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.Out(), doc.Out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.Utf8(), "ITestWidget");
    EXPECT_EQ(doc.Utf8(), "ITestWidget Interface");
    EXPECT_EQ(info->GetDocumentation(77, name.Out(), nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);

    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(2, &f), S_OK);  // Greet
    EXPECT_EQ(f->memid, 3);
    EXPECT_EQ(f->cParams, 3);
    EXPECT_EQ(f->lprgelemdescParam[2].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    EXPECT_EQ(f->lprgelemdescParam[1].tdesc.vt, VT_BYREF | VT_BSTR);
    info->ReleaseFuncDesc(f);
}

TEST(ComInterfaceBuilder, RefusesMalformedListsAndSignaturesThatDoNotMatch) {
    for (const char* bad : {"[out] long x", "[in] widget w", "[out, retval] long* a, [in] long b",
                            "[in, optional] long x", "[sideways] long x", "long", "[in] long** x"})
        EXPECT_THROW(ParseParams(bad), std::invalid_argument) << bad;

    auto params = ParseParams("[in] SAFEARRAY(unsigned char)* data, [in] IDispatch* target, [out, retval] VARIANT* v");
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].vt, VT_BYREF | VT_ARRAY | VT_UI1);
    EXPECT_EQ(params[1].vt, VT_DISPATCH);
    EXPECT_EQ(params[2].vt, VT_BYREF | VT_VARIANT);

    using I = ITestWidget;
    auto build = [](std::string_view list) {
        return InterfaceBuilder("I", I::kIid, InterfaceKind::Dual).Method("AddI2", 1, &I::AddI2, list).Build();
    };
    EXPECT_NO_THROW(build("[in] short a, [in] short b, [out, retval] short* s"));
    EXPECT_THROW(build("[in] long a, [in] short b, [out, retval] short* s"), std::logic_error);
    EXPECT_THROW(build("[in] short a, [out, retval] short* s"), std::logic_error);
    EXPECT_THROW(build("[in] short a, [in] short b, [out, retval] long* s"), std::logic_error);
    EXPECT_THROW(InterfaceBuilder("I", I::kIid, InterfaceKind::Dual)
                     .Method("Negate", 4, &I::Negate, "[in] VARIANT_BOOL f, [out, retval] VARIANT_BOOL* r")
                     .Method("negate", 5, &I::Negate, "[in] VARIANT_BOOL f, [out, retval] VARIANT_BOOL* r")
                     .Build(),
                 std::logic_error);
    EXPECT_THROW(InterfaceBuilder("I", I::kIid, InterfaceKind::Dual)
                     .Method("Negate", 4, &I::Negate, "[in] VARIANT_BOOL f, [out, retval] VARIANT_BOOL* r")
                     .Method("Other", 4, &I::Negate, "[in] VARIANT_BOOL f, [out, retval] VARIANT_BOOL* r")
                     .Build(),
                 std::logic_error);
}

TEST(ComInterfaceBuilder, OneFunctionCanServeAMemberWithConvertedArguments) {
    const IID iid = MakeGuid("{6F1D2A4F-0000-4E0A-9B7D-11A2B3C4D5E6}");
    const InterfaceDesc itf =
        InterfaceBuilder("IAny", iid, InterfaceKind::DispInterface)
            .Member(MemberKind::Method, "Join", 5, "[in] BSTR a, [in] long b, [out, retval] BSTR* r",
                    [](void*, VARIANT* args) {
                        // declaration order; by-value arguments already converted
                        *args[2].pbstrVal = SysAllocStringUtf8(BstrToUtf8(args[0].bstrVal) + std::to_string(args[1].lVal));
                        return S_OK;
                    })
            .Member(MemberKind::Method, "Unbound", 6, "")
            .Build();
    TypeLibDesc lib;
    lib.interfaces = {&itf};
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(GetTypeInfoOfGuid(lib, iid, info.Out()), S_OK);
    Variant a(std::string_view("x")), b(2.6);
    VARIANT reversed[2] = {b.Raw(), a.Raw()};
    DISPPARAMS dp{reversed, nullptr, 2, 0};
    Variant result;
    int instance = 0;
    ASSERT_EQ(info->Invoke(&instance, 5, DISPATCH_METHOD, &dp, result.Ptr(), nullptr, nullptr), S_OK);
    EXPECT_EQ(BstrToUtf8(result.Raw().bstrVal), "x3");
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(info->Invoke(&instance, 6, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), E_NOTIMPL);
}

}  // namespace
}  // namespace twr::comtest

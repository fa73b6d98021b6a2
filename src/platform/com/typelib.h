// Type libraries as tables, and IDispatch served from them.
//
// A server describes each interface once, binding every member to the C++ member function of its
// (dual) interface with an IDL-like parameter list:
//
//   static const InterfaceDesc& WidgetInterface() {
//       static const InterfaceDesc desc = InterfaceBuilder("ITestWidget", ITestWidget::kIid, InterfaceKind::Dual)
//           .Method("Scale", 2, &ITestWidget::Scale, "[in] long l, [in] double d, [out, retval] double* result")
//           .PropertyGet("Name", 9, &ITestWidget::get_Name, "[out, retval] BSTR* value")
//           .PropertyPut("Name", 9, &ITestWidget::put_Name, "[in] BSTR value")
//           .Build();
//       return desc;
//   }
//
// Parameter types: long, short, unsigned char/BYTE, unsigned short, unsigned long, int, float,
// double, BSTR, VARIANT_BOOL, VARIANT, SCODE, IDispatch*, IUnknown*, SAFEARRAY(type), and any of
// them followed by * (by reference). Attributes: in, out, retval, optional (VARIANT only).
// The C++ parameter types are checked against the list when the table is built (a mismatch
// throws std::logic_error naming the member), so a table and its interface cannot drift apart.
// An interface with a few hundred members is one such list (an X-macro list works well).
//
// Invoke (through ITypeInfo::Invoke, which DispatchImpl<I> uses) takes the arguments in reverse
// order as COM passes them, coerces by-value arguments with VariantChangeType (failure:
// DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW with puArgErr = the argument's index in rgvarg),
// requires by-reference arguments of exactly the declared type (VT_BYREF|type, or VT_BYREF|
// VT_VARIANT holding that type), refuses named arguments (DISP_E_NONAMEDARGS) except
// DISPID_PROPERTYPUT for a property put, checks the count (DISP_E_BADPARAMCOUNT) and delivers the
// retval parameter in pVarResult. A member that fails gives DISP_E_EXCEPTION with its HRESULT in
// EXCEPINFO::scode. Names are found case-insensitively (GetIDsOfNames).
//
// A library's type library is published by exporting
//   extern "C" HRESULT DllGetTypeLib(ITypeLib** pptlib);
// which LoadTypeLib/LoadRegTypeLib call after loading the library.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/oleauto.h"

namespace twr::com {

class Module;

enum class InterfaceKind {
    Dual,           // vtable methods after IDispatch, and Invoke
    DispInterface,  // Invoke only (event interfaces of clients)
};

enum class MemberKind { Method, PropertyGet, PropertyPut, PropertyPutRef };

struct ParamDesc {
    std::string name;
    VARTYPE vt = VT_EMPTY;  // the full type: VT_BYREF and VT_ARRAY included
    USHORT flags = PARAMFLAG_NONE;
};

// Calls the bound member with arguments prepared as variants in declaration order: by-value
// arguments hold the value, by-reference ones (and the retval) a VT_BYREF pointer.
using MemberCall = std::function<HRESULT(void* instance, VARIANT* args)>;

struct MemberDesc {
    std::string name;
    DISPID id = 0;
    MemberKind kind = MemberKind::Method;
    std::vector<ParamDesc> params;
    std::string doc;
    MemberCall call;  // empty for a description without binding (then Invoke: E_NOTIMPL)
};

struct InterfaceDesc {
    std::string name;
    IID iid{};
    InterfaceKind kind = InterfaceKind::Dual;
    std::string doc;
    std::vector<MemberDesc> members;
};

struct CoClassDesc {
    std::string name;
    CLSID clsid{};
    std::string doc;
    IID defaultInterface{};
    IID defaultSource{};  // GUID_NULL: the class has no event interface
};

struct TypeLibDesc {
    std::string name;
    GUID libid{};
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    LCID lcid = 0;
    std::string doc;
    std::vector<const InterfaceDesc*> interfaces;  // must outlive every ITypeLib made from this
    std::vector<CoClassDesc> coclasses;
    Module* module = nullptr;  // when set, live ITypeLib/ITypeInfo objects lock this module
};

// Parses an IDL-like parameter list; throws std::invalid_argument on a malformed list.
std::vector<ParamDesc> ParseParams(std::string_view list);
std::string VarTypeName(VARTYPE vt);

namespace detail {

template <class A>
constexpr bool AcceptsBase(VARTYPE vt) {
    if constexpr (std::is_same_v<A, LONG>) return vt == VT_I4 || vt == VT_INT || vt == VT_ERROR;
    else if constexpr (std::is_same_v<A, ULONG>) return vt == VT_UI4 || vt == VT_UINT;
    else if constexpr (std::is_same_v<A, SHORT>) return vt == VT_I2 || vt == VT_BOOL;
    else if constexpr (std::is_same_v<A, USHORT>) return vt == VT_UI2;
    else if constexpr (std::is_same_v<A, BYTE>) return vt == VT_UI1;
    else if constexpr (std::is_same_v<A, signed char> || std::is_same_v<A, char>) return vt == VT_I1;
    else if constexpr (std::is_same_v<A, float>) return vt == VT_R4;
    else if constexpr (std::is_same_v<A, double>) return vt == VT_R8 || vt == VT_DATE;
    else if constexpr (std::is_same_v<A, LONGLONG>) return vt == VT_I8;
    else if constexpr (std::is_same_v<A, ULONGLONG>) return vt == VT_UI8;
    else if constexpr (std::is_same_v<A, BSTR>) return vt == VT_BSTR;
    else if constexpr (std::is_same_v<A, IDispatch*>) return vt == VT_DISPATCH;
    else if constexpr (std::is_same_v<A, IUnknown*>) return vt == VT_UNKNOWN;
    else if constexpr (std::is_same_v<A, VARIANT>) return vt == VT_VARIANT;
    else if constexpr (std::is_same_v<A, SAFEARRAY*>) return (vt & VT_ARRAY) != 0;
    else return false;
}

template <class A>
constexpr bool Accepts(VARTYPE vt) {
    if ((vt & VT_BYREF) != 0) {
        if constexpr (std::is_pointer_v<A>) return AcceptsBase<std::remove_pointer_t<A>>(static_cast<VARTYPE>(vt & ~VT_BYREF));
        else return false;
    }
    if constexpr (std::is_same_v<A, const VARIANT&>) return vt == VT_VARIANT;
    else return AcceptsBase<A>(vt);
}

template <class A>
A Extract(VARIANT& slot) {
    if constexpr (std::is_same_v<A, VARIANT> || std::is_same_v<A, const VARIANT&>) {
        return slot;
    } else {
        A value;
        std::memcpy(&value, &slot.llVal, sizeof(A));  // every union member starts at the same place
        return value;
    }
}

template <class I, class... A, std::size_t... N>
HRESULT CallMember(HRESULT (I::*pm)(A...), I* self, VARIANT* args, std::index_sequence<N...>) {
    return (self->*pm)(Extract<A>(args[N])...);
}

template <class... A>
void CheckSignature(const std::string& member, const std::vector<ParamDesc>& params) {
    if (params.size() != sizeof...(A))
        throw std::logic_error(member + ": the parameter list and the C++ signature differ in count");
    constexpr std::size_t n = sizeof...(A);
    bool (*checks[n + 1])(VARTYPE) = {&Accepts<A>..., nullptr};
    for (std::size_t i = 0; i < n; ++i)
        if (!checks[i](params[i].vt))
            throw std::logic_error(member + ": parameter " + params[i].name + " (" + VarTypeName(params[i].vt) +
                                   ") does not match the C++ type");
}

}  // namespace detail

class InterfaceBuilder {
public:
    InterfaceBuilder(std::string name, REFIID iid, InterfaceKind kind, std::string doc = {}) {
        desc_.name = std::move(name);
        desc_.iid = iid;
        desc_.kind = kind;
        desc_.doc = std::move(doc);
    }

    template <class I, class... A>
    InterfaceBuilder& Method(std::string name, DISPID id, HRESULT (I::*pm)(A...), std::string_view params,
                             std::string doc = {}) {
        return Bind(MemberKind::Method, std::move(name), id, pm, params, std::move(doc));
    }
    template <class I, class... A>
    InterfaceBuilder& PropertyGet(std::string name, DISPID id, HRESULT (I::*pm)(A...), std::string_view params,
                                  std::string doc = {}) {
        return Bind(MemberKind::PropertyGet, std::move(name), id, pm, params, std::move(doc));
    }
    template <class I, class... A>
    InterfaceBuilder& PropertyPut(std::string name, DISPID id, HRESULT (I::*pm)(A...), std::string_view params,
                                  std::string doc = {}) {
        return Bind(MemberKind::PropertyPut, std::move(name), id, pm, params, std::move(doc));
    }
    // A member served by one function that receives the prepared arguments (see MemberCall), or
    // described only (call empty: for event interfaces a server fires but does not implement).
    InterfaceBuilder& Member(MemberKind kind, std::string name, DISPID id, std::string_view params,
                             MemberCall call = {}, std::string doc = {});

    // Checks the table (unique names per kind, unique ids per kind, retval last, at most one
    // retval) and hands it out; throws std::logic_error on a fault.
    InterfaceDesc Build();

private:
    template <class I, class... A>
    InterfaceBuilder& Bind(MemberKind kind, std::string name, DISPID id, HRESULT (I::*pm)(A...),
                           std::string_view params, std::string doc) {
        std::vector<ParamDesc> parsed = ParseParams(params);
        detail::CheckSignature<A...>(name, parsed);
        MemberDesc m;
        m.name = std::move(name);
        m.id = id;
        m.kind = kind;
        m.params = std::move(parsed);
        m.doc = std::move(doc);
        m.call = [pm](void* instance, VARIANT* args) {
            return detail::CallMember(pm, static_cast<I*>(instance), args, std::index_sequence_for<A...>{});
        };
        desc_.members.push_back(std::move(m));
        return *this;
    }
    InterfaceDesc desc_;
};

// An ITypeLib over the table. desc (and the interfaces it points to) must outlive the object.
HRESULT CreateTypeLib(const TypeLibDesc& desc, ITypeLib** out);
// The type information of one interface or class of a table (TYPE_E_ELEMENTNOTFOUND if absent).
HRESULT GetTypeInfoOfGuid(const TypeLibDesc& desc, REFGUID guid, ITypeInfo** out);

// Implements IDispatch for a dual interface I from its type information (ITypeInfo::Invoke with
// this object as the instance). The object still implements IUnknown and I's own methods.
template <class I>
class DispatchImpl : public I {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = typeInfo_ ? 1 : 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0 || !typeInfo_) return DISP_E_BADINDEX;
        *ppTInfo = typeInfo_.CopyOut();
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (!typeInfo_) return E_UNEXPECTED;
        return typeInfo_->GetIDsOfNames(rgszNames, cNames, rgDispId);
    }
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (!typeInfo_) return E_UNEXPECTED;
        return typeInfo_->Invoke(static_cast<I*>(this), dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo,
                                 puArgErr);
    }

protected:
    DispatchImpl() = default;
    // The type information of I; the object keeps one reference.
    void SetTypeInfo(ComPtr<ITypeInfo> info) { typeInfo_ = std::move(info); }
    HRESULT SetTypeInfo(const TypeLibDesc& lib) {
        ComPtr<ITypeInfo> info;
        HRESULT hr = GetTypeInfoOfGuid(lib, IidOf<I>(), info.Out());
        if (SUCCEEDED(hr)) typeInfo_ = std::move(info);
        return hr;
    }
    ComPtr<ITypeInfo> typeInfo_;
};

// Builds the DISPPARAMS of a call from arguments in natural order (it reverses them) and calls
// IDispatch::Invoke. For callers and tests that go through late binding.
HRESULT InvokeByName(IDispatch* target, std::string_view name, WORD flags, std::vector<VARIANT> argsInOrder,
                     VARIANT* result, UINT* argErr = nullptr, EXCEPINFO* excep = nullptr);

}  // namespace twr::com

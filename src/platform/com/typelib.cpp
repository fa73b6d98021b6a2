// Table type libraries: parameter lists, ITypeLib/ITypeInfo over the tables, the Invoke engine,
// and type-library registration and loading.
#include "platform/com/typelib.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>

#include "platform/com/activation_internal.h"
#include "platform/com/server.h"
#include "platform/registry/registry.h"

using twr::reg::Hive;

namespace twr::com {

namespace {

// The casts to unsigned char matter: isspace is undefined for a negative char, which a UTF-8 byte
// above 127 can be. A text of blanks alone gives the empty string, since the first loop stops at
// b.
std::string Trim(std::string_view s) {
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

std::string TypelibLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Collapses runs of blanks to one and removes blanks around '*', '(' and ')'.
std::string NormaliseType(std::string_view s) {
    // A blank is held back until the next character shows whether it counts, so leading and
    // trailing blanks vanish and a run becomes one space. For example "unsigned  long * " gives
    // "unsigned long*", the spelling that BaseTypeOf and the star count in ParseParams rely on.
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty() && c != '*' && c != '(' && c != ')' && out.back() != '(') out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

// Looks up one exact, case-sensitive type name in its normalised spelling. VT_EMPTY means the name
// is not in the table, so callers treat it as an error and not as a type. The interface names
// carry their star, because the pointer itself is the value there.
VARTYPE BaseTypeOf(const std::string& t) {
    static const std::pair<const char*, VARTYPE> names[] = {
        {"long", VT_I4},           {"LONG", VT_I4},           {"int", VT_INT},
        {"short", VT_I2},          {"SHORT", VT_I2},          {"unsigned char", VT_UI1},
        {"BYTE", VT_UI1},          {"byte", VT_UI1},          {"unsigned short", VT_UI2},
        {"USHORT", VT_UI2},        {"unsigned long", VT_UI4}, {"ULONG", VT_UI4},
        {"char", VT_I1},           {"float", VT_R4},          {"double", VT_R8},
        {"DATE", VT_DATE},         {"BSTR", VT_BSTR},         {"VARIANT_BOOL", VT_BOOL},
        {"VARIANT", VT_VARIANT},   {"SCODE", VT_ERROR},       {"IDispatch*", VT_DISPATCH},
        {"IUnknown*", VT_UNKNOWN}, {"hyper", VT_I8},          {"LONGLONG", VT_I8},
    };
    for (const auto& [name, vt] : names)
        if (t == name) return vt;
    return VT_EMPTY;
}

// Splits at commas that are not inside brackets or parentheses.
std::vector<std::string> SplitTop(std::string_view s) {
    // The last piece is pushed even when it is empty, so an empty text gives one empty part and
    // "a,,b" gives three. ParseParams therefore handles an empty list before it calls this, and an
    // attribute list "[]" ends as an unknown attribute.
    std::vector<std::string> parts;
    int depth = 0;
    std::string cur;
    for (char c : s) {
        // The depth keeps the comma of "[in, out] long a, BSTR b" inside the first part: the text
        // splits into "[in, out] long a" and " BSTR b". The blanks left at the edges are for the
        // caller to trim.
        if (c == '[' || c == '(') ++depth;
        if (c == ']' || c == ')') --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    parts.push_back(cur);
    return parts;
}

// Automation names compare without regard to case. The size test comes first so that names of
// different length cost no lowered copies. Lowering goes byte by byte, so in the C locale only
// ASCII letters fold.
bool NameEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && TypelibLower(a) == TypelibLower(b);
}

}  // namespace

// Turns a declaration list in IDL style into parameter descriptions, and throws
// std::invalid_argument on text it cannot accept. For "[out, retval] BSTR* name" the attributes
// are cut off first, then the name is read from the end, and "BSTR*" is left as the type: VT_BSTR
// | VT_BYREF with the flags FOUT and FRETVAL. An empty list or "void" gives no parameters.
std::vector<ParamDesc> ParseParams(std::string_view list) {
    std::vector<ParamDesc> out;
    std::string all = Trim(list);
    if (all.empty() || all == "void") return out;
    for (const std::string& raw : SplitTop(all)) {
        std::string item = Trim(raw);
        // Captures item by reference, so the message quotes the text as it stands at the failure:
        // with its attribute list before that is cut off, without it afterwards.
        auto fail = [&](const std::string& why) { throw std::invalid_argument("parameter \"" + item + "\": " + why); };
        ParamDesc p;
        bool in = false, outFlag = false, retval = false, optional = false;
        if (!item.empty() && item.front() == '[') {
            std::size_t close = item.find(']');
            if (close == std::string::npos) fail("unclosed attribute list");
            for (const std::string& attr : SplitTop(std::string_view(item).substr(1, close - 1))) {
                std::string a = Trim(attr);
                if (a == "in")
                    in = true;
                else if (a == "out")
                    outFlag = true;
                else if (a == "retval")
                    retval = true;
                else if (a == "optional")
                    optional = true;
                else
                    fail("unknown attribute " + a);
            }
            item = Trim(std::string_view(item).substr(close + 1));
        }
        // The name is the run of letters, digits and underscores at the end of the item, and what
        // stands before it is the type. A lone "long" is thus read as a name without a type and
        // fails as an unknown type.
        std::size_t nameStart = item.size();
        while (nameStart > 0 &&
               (std::isalnum(static_cast<unsigned char>(item[nameStart - 1])) || item[nameStart - 1] == '_'))
            --nameStart;
        p.name = item.substr(nameStart);
        if (p.name.empty() || std::isdigit(static_cast<unsigned char>(p.name[0]))) fail("no parameter name");
        std::string type = NormaliseType(item.substr(0, nameStart));
        int stars = 0;
        while (!type.empty() && type.back() == '*') {
            ++stars;
            type.pop_back();
        }
        VARTYPE vt;
        // The prefix "SAFEARRAY(" has 10 characters and the closing parenthesis one more, hence
        // size - 11 for the element: "SAFEARRAY(long)" has 15 characters, which leaves the 4 of
        // "long".
        if (type.rfind("SAFEARRAY(", 0) == 0 && type.back() == ')') {
            VARTYPE elem = BaseTypeOf(NormaliseType(type.substr(10, type.size() - 11)));
            if (elem == VT_EMPTY || elem == VT_VARIANT + 100) fail("unknown array element type");
            vt = static_cast<VARTYPE>(VT_ARRAY | elem);
        } else if ((type == "IDispatch" || type == "IUnknown") && stars > 0) {
            // One star belongs to the interface type itself, so it is given back before the stars
            // are counted as indirection. "IDispatch* p" becomes VT_DISPATCH, and "IDispatch** p"
            // becomes VT_DISPATCH | VT_BYREF.
            vt = BaseTypeOf(type + "*");
            --stars;
        } else {
            vt = BaseTypeOf(type);
        }
        if (vt == VT_EMPTY) fail("unknown type " + type);
        // One level of indirection is all that VT_BYREF can express, so "long**" is refused.
        if (stars > 1) fail("too many indirections");
        if (stars == 1) vt = static_cast<VARTYPE>(vt | VT_BYREF);
        // A parameter without a direction counts as [in]; an explicit [out] alone stays out only.
        if (!in && !outFlag) in = true;
        if (outFlag && !(vt & VT_BYREF)) fail("an out parameter must be a pointer");
        if (retval && !(outFlag && (vt & VT_BYREF))) fail("retval needs [out] and a pointer");
        // An omitted argument is handed to the member as a VARIANT holding VT_ERROR with
        // DISP_E_PARAMNOTFOUND. A slot of another type has no room for that mark, and a VARIANT*
        // does not qualify either.
        if (optional && vt != VT_VARIANT) fail("only a VARIANT can be optional");
        p.vt = vt;
        p.flags = static_cast<USHORT>((in ? PARAMFLAG_FIN : 0) | (outFlag ? PARAMFLAG_FOUT : 0) |
                                      (retval ? PARAMFLAG_FRETVAL : 0) | (optional ? PARAMFLAG_FOPT : 0));
        out.push_back(p);
    }
    // InvokeMember looks for the return value in the last parameter alone, so a retval further
    // forward would be taken for an ordinary argument. Writing the bound as i + 1 < size keeps an
    // empty list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i].flags & PARAMFLAG_FRETVAL)
            throw std::invalid_argument("parameter \"" + out[i].name + "\": retval must be the last parameter");
    return out;
}

// Builds the readable name from the inside out: the base type, then the array, then the pointer.
// VT_BYREF | VT_ARRAY | VT_I4 gives "SAFEARRAY(long)*". A base type outside the table shows as
// "type " and its number.
std::string VarTypeName(VARTYPE vt) {
    static const std::pair<VARTYPE, const char*> names[] = {
        {VT_EMPTY, "EMPTY"},
        {VT_NULL, "NULL"},
        {VT_I2, "short"},
        {VT_I4, "long"},
        {VT_R4, "float"},
        {VT_R8, "double"},
        {VT_CY, "CURRENCY"},
        {VT_DATE, "DATE"},
        {VT_BSTR, "BSTR"},
        {VT_DISPATCH, "IDispatch*"},
        {VT_ERROR, "SCODE"},
        {VT_BOOL, "VARIANT_BOOL"},
        {VT_VARIANT, "VARIANT"},
        {VT_UNKNOWN, "IUnknown*"},
        {VT_I1, "char"},
        {VT_UI1, "unsigned char"},
        {VT_UI2, "unsigned short"},
        {VT_UI4, "unsigned long"},
        {VT_I8, "hyper"},
        {VT_UI8, "unsigned hyper"},
        {VT_INT, "int"},
        {VT_UINT, "unsigned int"},
    };
    std::string base = "type " + std::to_string(vt & VT_TYPEMASK);
    for (const auto& [v, n] : names)
        if (v == (vt & VT_TYPEMASK)) base = n;
    if (vt & VT_ARRAY) base = "SAFEARRAY(" + base + ")";
    if (vt & VT_BYREF) base += "*";
    return base;
}

// Parses the parameter text at once, so a bad declaration throws when the table is built and not
// at the first call. The std::invalid_argument becomes a std::logic_error that also names the
// member. The name is moved only after the parse, because the handler still needs it.
InterfaceBuilder& InterfaceBuilder::Member(MemberKind kind, std::string name, DISPID id, std::string_view params,
                                           MemberCall call, std::string doc) {
    MemberDesc m;
    try {
        m.params = ParseParams(params);
    } catch (const std::invalid_argument& e) {
        throw std::logic_error(name + ": " + e.what());
    }
    m.name = std::move(name);
    m.id = id;
    m.kind = kind;
    m.doc = std::move(doc);
    m.call = std::move(call);
    desc_.members.push_back(std::move(m));
    return *this;
}

// Checks the collected members and then hands the description over by move, so the builder must
// not be used to build a second time. A failed check throws std::logic_error before anything is
// moved.
InterfaceDesc InterfaceBuilder::Build() {
    // Uniqueness is tested within one member kind, because the get and the put of a property
    // normally share both name and dispatch id. Names are lowered first, since lookup ignores
    // case: two methods "Open" and "open" would clash.
    std::set<std::pair<int, std::string>> names;
    std::set<std::pair<int, DISPID>> ids;
    for (const MemberDesc& m : desc_.members) {
        int kind = static_cast<int>(m.kind);
        if (!names.insert({kind, TypelibLower(m.name)}).second)
            throw std::logic_error(m.name + ": the name is used twice");
        if (!ids.insert({kind, m.id}).second)
            throw std::logic_error(m.name + ": dispatch id " + std::to_string(m.id) + " is used twice");
        if (m.kind == MemberKind::PropertyPut || m.kind == MemberKind::PropertyPutRef) {
            if (m.params.empty() || (m.params.back().flags & PARAMFLAG_FOUT))
                throw std::logic_error(m.name + ": a property put needs an [in] value as its last parameter");
        }
    }
    return std::move(desc_);
}

// ---- The Invoke engine --------------------------------------------------------------------------

namespace {

// Finds the member for a dispatch id and the kind of access asked for. Several members may share
// the id, and the flags tell them apart. A put flag shuts out methods and gets even when their
// flags are set too. With DISPATCH_METHOD | DISPATCH_PROPERTYGET, which callers use when they
// cannot tell the two apart, the first match in table order answers.
const MemberDesc* FindMember(const InterfaceDesc& itf, MEMBERID id, WORD flags) {
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    for (const MemberDesc& m : itf.members) {
        if (m.id != id) continue;
        switch (m.kind) {
        case MemberKind::Method:
            if (!put && (flags & DISPATCH_METHOD)) return &m;
            break;
        case MemberKind::PropertyGet:
            if (!put && (flags & DISPATCH_PROPERTYGET)) return &m;
            break;
        case MemberKind::PropertyPut:
            if (flags & DISPATCH_PROPERTYPUT) return &m;
            break;
        case MemberKind::PropertyPutRef:
            if (flags & DISPATCH_PROPERTYPUTREF) return &m;
            break;
        }
    }
    return nullptr;
}

bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// Runs one member from IDispatch-style arguments: find it, check the argument count, fill one
// VARIANT slot per declared parameter, call, then hand out the return value. The slots stand in
// declared order with the retval last, and that layout is what a member's call function receives.
// Errors found before the call come back as they are; a failure of the member itself comes back as
// DISP_E_EXCEPTION.
HRESULT InvokeMember(const InterfaceDesc& itf, void* instance, MEMBERID id, WORD flags, DISPPARAMS* dp, VARIANT* result,
                     EXCEPINFO* excep, UINT* argErr) {
    if (!dp) return E_INVALIDARG;
    const MemberDesc* m = FindMember(itf, id, flags);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    const bool put = m->kind == MemberKind::PropertyPut || m->kind == MemberKind::PropertyPutRef;
    // The one named argument accepted is DISPID_PROPERTYPUT, which marks the new value of a
    // property put. A put without any named argument passes as well, and the value is then found
    // by its position alone.
    if (dp->cNamedArgs > 0) {
        if (!(put && dp->cNamedArgs == 1 && dp->rgdispidNamedArgs && dp->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT))
            return DISP_E_NONAMEDARGS;
    }
    if (dp->cArgs > 0 && !dp->rgvarg) return E_INVALIDARG;
    if (!m->call) return E_NOTIMPL;

    const std::size_t count = m->params.size();
    // The return value is delivered through result and is not an argument, so formal leaves it
    // out. A caller that passes an argument for it too gets DISP_E_BADPARAMCOUNT.
    const bool hasRetval = count > 0 && (m->params.back().flags & PARAMFLAG_FRETVAL);
    const std::size_t formal = count - (hasRetval ? 1 : 0);
    // Counts the unbroken run of optional parameters at the end; an optional one followed by a
    // required one must still be supplied. With three formal parameters of which the last two are
    // optional, between 1 and 3 arguments are accepted.
    std::size_t optionalTail = 0;
    while (optionalTail < formal && (m->params[formal - 1 - optionalTail].flags & PARAMFLAG_FOPT)) ++optionalTail;
    if (dp->cArgs > formal || dp->cArgs < formal - optionalTail) return DISP_E_BADPARAMCOUNT;

    std::vector<VARIANT> slots(count);
    // Marks the slots whose contents were made here by conversion. The others borrow the caller's
    // strings, arrays or pointers, and clearing them would free what the caller still owns.
    std::vector<char> owned(count, 0);
    for (VARIANT& s : slots) VariantInit(&s);
    VARIANT rv;
    VariantInit(&rv);
    auto cleanup = [&] {
        for (std::size_t i = 0; i < count; ++i)
            if (owned[i]) VariantClear(&slots[i]);
    };
    auto failArg = [&](std::size_t k, HRESULT hr) {
        // The reported index is the position in rgvarg, which runs backwards, and not the position
        // in the declaration. Slots converted before the failing argument are cleared on the way
        // out.
        if (argErr) *argErr = static_cast<UINT>(k);
        cleanup();
        return hr;
    };

    for (std::size_t i = 0; i < formal; ++i) {
        const ParamDesc& p = m->params[i];
        VARIANT& slot = slots[i];
        // Arguments are filled from the first parameter on, so the ones left out are at the end.
        // The count check above has made sure that they are optional.
        if (i >= dp->cArgs) {  // an omitted optional VARIANT
            slot.vt = VT_ERROR;
            slot.scode = DISP_E_PARAMNOTFOUND;
            continue;
        }
        // With three arguments, parameter 0 takes rgvarg[2] and parameter 2 takes rgvarg[0]. For a
        // property put this lands the named value, which stands at rgvarg[0], on the last
        // parameter, where Build requires the value to be.
        const std::size_t k = dp->cArgs - 1 - i;  // arguments arrive in reverse order
        VARIANT& actual = dp->rgvarg[k];
        // A caller may also leave out an argument in the middle by passing the missing mark
        // explicitly. An optional parameter takes the mark through as its value.
        if (IsMissing(actual) && !(p.flags & PARAMFLAG_FOPT)) return failArg(k, DISP_E_PARAMNOTOPTIONAL);
        if (p.vt & VT_BYREF) {
            const VARTYPE base = p.vt & ~VT_BYREF;
            slot.vt = p.vt;
            // A by-reference parameter gets no conversion, since the member writes straight into
            // the caller's storage and the types must match exactly. Accepted are a pointer of the
            // declared type, a pointer to a VARIANT that already holds the base type, and, for a
            // VARIANT* parameter, a plain argument.
            if (actual.vt == p.vt && actual.byref) {
                slot.byref = actual.byref;
            } else if (actual.vt == (VT_BYREF | VT_VARIANT) && actual.pvarVal && base != VT_VARIANT &&
                       actual.pvarVal->vt == base) {
                // The data members of a VARIANT share one address, so the address of llVal serves
                // as the address of the value whatever its type. The member then writes into the
                // caller's VARIANT, whose vt already fits.
                slot.byref = &actual.pvarVal->llVal;
            } else if (base == VT_VARIANT && !(actual.vt & VT_BYREF)) {
                // The member gets the address of the argument itself, so what it writes is left in
                // the caller's rgvarg entry.
                slot.pvarVal = &actual;
            } else {
                return failArg(k, DISP_E_TYPEMISMATCH);
            }
        } else if (p.vt == VT_VARIANT) {
            // A reference to a VARIANT is followed one level, so the member sees the value itself.
            // The copy is shallow and not marked as owned: strings and interface pointers in it
            // still belong to the caller.
            slot = (actual.vt == (VT_BYREF | VT_VARIANT) && actual.pvarVal) ? *actual.pvarVal : actual;
        } else if (p.vt & VT_ARRAY) {
            slot.vt = p.vt;
            if (actual.vt == p.vt)
                slot.parray = actual.parray;
            else if (actual.vt == (VT_BYREF | p.vt) && actual.pparray)
                slot.parray = *actual.pparray;
            else
                return failArg(k, DISP_E_TYPEMISMATCH);
        } else {
            // Simple types are converted as automation clients expect, so a string "12" can serve
            // a long parameter. The slot becomes owned only after success, as the conversion may
            // have allocated a BSTR or added a reference. Overflow keeps its own code, for
            // instance 70000 for a short; other failures are reported as a type mismatch.
            HRESULT hr = VariantChangeType(&slot, &actual, 0, p.vt);
            if (FAILED(hr)) return failArg(k, hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH);
            owned[i] = 1;
        }
    }
    if (hasRetval) {
        const VARTYPE base = m->params.back().vt & ~VT_BYREF;
        // The return value is collected in the local rv, so the caller's result stays untouched
        // when the call fails. For a VARIANT* the member sets the type itself; for other types the
        // type is set here and the member writes just the value behind the pointer.
        VARIANT& slot = slots[count - 1];
        slot.vt = m->params.back().vt;
        if (base == VT_VARIANT) {
            slot.pvarVal = &rv;
        } else {
            rv.vt = base;
            slot.byref = &rv.llVal;
        }
    }

    HRESULT hr;
    // No C++ exception may leave through a COM method, because the caller may not be C++ at all.
    // It is turned into a failure code here and then takes the same path as a failure returned by
    // the member.
    try {
        hr = m->call(instance, slots.data());
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    // Conversions are released before the outcome is looked at, so both paths are covered. The
    // return value is not among them, since the retval slot is not marked as owned and rv is dealt
    // with separately below.
    cleanup();
    if (FAILED(hr)) {
        VariantClear(&rv);
        // The member's own code would be lost behind DISP_E_EXCEPTION, so it travels in scode. The
        // other fields are zeroed, which tells the caller that there is no source or description
        // text to free.
        if (excep) {
            std::memset(excep, 0, sizeof *excep);
            excep->scode = hr;
        }
        return DISP_E_EXCEPTION;
    }
    // Ownership of the value passes to the caller by plain copy, so rv must not be cleared
    // afterwards. What result held before is overwritten without being freed, as is usual for
    // Invoke. Without a result pointer the value is released instead of leaked.
    if (result) {
        VariantInit(result);
        *result = rv;
    } else {
        VariantClear(&rv);
    }
    // Success codes other than S_OK, such as S_FALSE, reach the caller unchanged.
    return hr;
}

// ---- ITypeLib / ITypeInfo objects ---------------------------------------------------------------

class TableTypeLib;

// Type information for one entry of a library's tables. It stores just the library and an index:
// indexes below the number of interfaces name an interface, the rest name a coclass, so exactly
// one of Interface() and CoClass() is non-null for a valid index. GetTypeInfo checks the range
// before it creates an object. The reference it holds on the library keeps the tables reachable
// for as long as a client holds the type information.
class TableTypeInfo final : public ITypeInfo {
public:
    TableTypeInfo(TableTypeLib* lib, UINT index);

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ITypeInfo)) {
            *ppv = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT GetTypeAttr(TYPEATTR** pp) override;
    HRESULT GetTypeComp(ITypeComp** pp) override {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetFuncDesc(UINT index, FUNCDESC** pp) override;
    HRESULT GetVarDesc(UINT, VARDESC** pp) override {
        if (pp) *pp = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetNames(MEMBERID memid, BSTR* names, UINT cMax, UINT* pc) override;
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRef) override;
    HRESULT GetImplTypeFlags(UINT index, INT* pFlags) override;
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT cNames, MEMBERID* ids) override;
    // Calls through the table, so it works for interfaces and not for coclasses. The instance
    // pointer goes to the member's call function untyped and unchecked, so it must be the pointer
    // which that table was written for.
    HRESULT Invoke(void* pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override {
        const InterfaceDesc* itf = Interface();
        if (!itf) return TYPE_E_ELEMENTNOTFOUND;
        if (!pvInstance) return E_INVALIDARG;
        return InvokeMember(*itf, pvInstance, memid, wFlags, dp, result, excep, argErr);
    }
    HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* ctx, BSTR* file) override;
    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return TYPE_E_ELEMENTNOTFOUND; }
    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** pp) override;
    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void** pp) override {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT GetMops(MEMBERID, BSTR* p) override {
        if (p) *p = nullptr;
        return S_OK;
    }
    HRESULT GetContainingTypeLib(ITypeLib** pp, UINT* pIndex) override;
    void ReleaseTypeAttr(TYPEATTR* p) override { delete p; }
    // Undoes GetFuncDesc: the parameter array was allocated separately with new[] and has to go
    // before the structure that points to it. It is null for a member without parameters, which
    // delete[] accepts.
    void ReleaseFuncDesc(FUNCDESC* p) override {
        if (!p) return;
        delete[] p->lprgelemdescParam;
        delete p;
    }
    void ReleaseVarDesc(VARDESC*) override {}

private:
    ~TableTypeInfo();
    const InterfaceDesc* Interface() const;
    const CoClassDesc* CoClass() const;
    std::vector<IID> ImplTypes() const;
    TableTypeLib* lib_;
    UINT index_;
    std::atomic<ULONG> refs_{1};
};

// A type library over static tables. It refers to the description without copying it, so the
// TypeLibDesc must outlive the object and all type information made from it. While it lives it
// holds a lock on the server's module, if the description names one, so that DllCanUnloadNow does
// not release the library that holds the tables and the call functions.
class TableTypeLib final : public ITypeLib {
public:
    explicit TableTypeLib(const TypeLibDesc& d) : desc(d) {
        if (desc.module) desc.module->Lock();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ITypeLib)) {
            *ppv = static_cast<ITypeLib*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    UINT GetTypeInfoCount() override { return static_cast<UINT>(desc.interfaces.size() + desc.coclasses.size()); }
    // Makes a new object at each call, so two requests for one index give different pointers. The
    // object starts with one reference, which becomes the caller's, hence no AddRef here.
    HRESULT GetTypeInfo(UINT index, ITypeInfo** pp) override {
        if (!pp) return E_INVALIDARG;
        *pp = nullptr;
        if (index >= GetTypeInfoCount()) return TYPE_E_ELEMENTNOTFOUND;
        *pp = new (std::nothrow) TableTypeInfo(this, index);
        return *pp ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* pk) override {
        if (!pk) return E_INVALIDARG;
        if (index >= GetTypeInfoCount()) return TYPE_E_ELEMENTNOTFOUND;
        *pk = index < desc.interfaces.size() ? KindOf(*desc.interfaces[index]) : TKIND_COCLASS;
        return S_OK;
    }
    // Interfaces are found by IID and coclasses by CLSID, in one search. The index it yields is
    // then valid for GetTypeInfo by construction.
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** pp) override {
        if (!pp) return E_INVALIDARG;
        *pp = nullptr;
        int index = IndexOf(guid);
        if (index < 0) return TYPE_E_ELEMENTNOTFOUND;
        return GetTypeInfo(static_cast<UINT>(index), pp);
    }
    HRESULT GetLibAttr(TLIBATTR** pp) override {
        if (!pp) return E_INVALIDARG;
        *pp = new (std::nothrow) TLIBATTR{desc.libid, desc.lcid, SYS_WIN64, desc.majorVersion, desc.minorVersion, 0};
        return *pp ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetTypeComp(ITypeComp** pp) override {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* ctx, BSTR* file) override {
        if (index == -1) return Document(desc.name, desc.doc, name, doc, ctx, file);
        if (index < 0 || static_cast<UINT>(index) >= GetTypeInfoCount()) return TYPE_E_ELEMENTNOTFOUND;
        std::size_t i = static_cast<std::size_t>(index);
        if (i < desc.interfaces.size())
            return Document(desc.interfaces[i]->name, desc.interfaces[i]->doc, name, doc, ctx, file);
        const CoClassDesc& c = desc.coclasses[i - desc.interfaces.size()];
        return Document(c.name, c.doc, name, doc, ctx, file);
    }
    // Looks at the names of interfaces, their members and coclasses; parameter names do not count.
    // The spelling in szName is left as the caller wrote it.
    HRESULT IsName(LPOLESTR szName, ULONG, BOOL* pfName) override {
        if (!szName || !pfName) return E_INVALIDARG;
        std::string n = Utf16ToUtf8(szName);
        *pfName = FALSE;
        for (const InterfaceDesc* itf : desc.interfaces) {
            if (NameEquals(itf->name, n)) *pfName = TRUE;
            for (const MemberDesc& m : itf->members)
                if (NameEquals(m.name, n)) *pfName = TRUE;
        }
        for (const CoClassDesc& c : desc.coclasses)
            if (NameEquals(c.name, n)) *pfName = TRUE;
        return S_OK;
    }
    // On entry *pcFound is the room in both arrays, on return the number of entries filled. An
    // interface contributes at most one entry: its own name gives MEMBERID_NIL, otherwise the
    // first member of that name gives its id. Coclasses are not searched.
    HRESULT FindName(LPOLESTR szName, ULONG, ITypeInfo** ppTInfo, MEMBERID* rgMemId, USHORT* pcFound) override {
        if (!szName || !ppTInfo || !rgMemId || !pcFound) return E_INVALIDARG;
        std::string n = Utf16ToUtf8(szName);
        USHORT found = 0;
        for (std::size_t i = 0; i < desc.interfaces.size() && found < *pcFound; ++i) {
            const InterfaceDesc* itf = desc.interfaces[i];
            MEMBERID id = MEMBERID_NIL;
            bool hit = NameEquals(itf->name, n);
            for (const MemberDesc& m : itf->members)
                if (!hit && NameEquals(m.name, n)) {
                    hit = true;
                    id = m.id;
                }
            // The count advances only after the type information was made, so a failure leaves no
            // gap and the two arrays stay in step.
            if (hit && SUCCEEDED(GetTypeInfo(static_cast<UINT>(i), &ppTInfo[found]))) rgMemId[found++] = id;
        }
        *pcFound = found;
        return S_OK;
    }
    void ReleaseTLibAttr(TLIBATTR* p) override { delete p; }

    // Dual interfaces count as dispatch interfaces here; GetTypeAttr tells them apart by
    // TYPEFLAG_FDUAL. RegisterTypeLib goes by this kind when it chooses which interfaces get an
    // Interface key.
    static TYPEKIND KindOf(const InterfaceDesc& itf) {
        return itf.kind == InterfaceKind::DispInterface || itf.kind == InterfaceKind::Dual ? TKIND_DISPATCH
                                                                                           : TKIND_INTERFACE;
    }
    // Gives the position in the joint numbering that GetTypeInfo uses, interfaces first. With
    // three interfaces, the second coclass has index 4. The same number serves as HREFTYPE, so
    // GetRefTypeInfo can pass a reference straight to GetTypeInfo. -1 means the GUID is in neither
    // table.
    int IndexOf(REFGUID guid) const {
        for (std::size_t i = 0; i < desc.interfaces.size(); ++i)
            if (IsEqualGUID(desc.interfaces[i]->iid, guid)) return static_cast<int>(i);
        for (std::size_t i = 0; i < desc.coclasses.size(); ++i)
            if (IsEqualGUID(desc.coclasses[i].clsid, guid)) return static_cast<int>(desc.interfaces.size() + i);
        return -1;
    }
    // Each output is optional. The strings are new BSTRs that the caller frees; there is no help
    // file, so the context is 0 and the file name null.
    static HRESULT Document(const std::string& n, const std::string& d, BSTR* name, BSTR* doc, DWORD* ctx, BSTR* file) {
        if (name) *name = SysAllocStringUtf8(n);
        if (doc) *doc = SysAllocStringUtf8(d);
        if (ctx) *ctx = 0;
        if (file) *file = nullptr;
        return S_OK;
    }

    const TypeLibDesc& desc;

private:
    ~TableTypeLib() {
        if (desc.module) desc.module->Unlock();
    }
    std::atomic<ULONG> refs_{1};
};

TableTypeInfo::TableTypeInfo(TableTypeLib* lib, UINT index) : lib_(lib), index_(index) { lib_->AddRef(); }
TableTypeInfo::~TableTypeInfo() { lib_->Release(); }

const InterfaceDesc* TableTypeInfo::Interface() const {
    return index_ < lib_->desc.interfaces.size() ? lib_->desc.interfaces[index_] : nullptr;
}
const CoClassDesc* TableTypeInfo::CoClass() const {
    std::size_t n = lib_->desc.interfaces.size();
    return index_ >= n ? &lib_->desc.coclasses[index_ - n] : nullptr;
}
// The types an entry builds on, in the order that GetRefTypeOfImplType and GetImplTypeFlags index
// them. A coclass gives its default interface first and then its event interface, if it has one;
// an interface gives IDispatch.
std::vector<IID> TableTypeInfo::ImplTypes() const {
    std::vector<IID> out;
    if (const CoClassDesc* c = CoClass()) {
        out.push_back(c->defaultInterface);
        if (!IsEqualGUID(c->defaultSource, GUID_NULL)) out.push_back(c->defaultSource);
    } else {
        out.push_back(IID_IDispatch);
    }
    return out;
}

HRESULT TableTypeInfo::GetTypeAttr(TYPEATTR** pp) {
    if (!pp) return E_INVALIDARG;
    // The braces zero the whole structure, so fields not set below read as 0. The caller returns
    // it through ReleaseTypeAttr.
    auto* a = new (std::nothrow) TYPEATTR{};
    if (!a) return E_OUTOFMEMORY;
    a->lcid = lib_->desc.lcid;
    a->memidConstructor = MEMBERID_NIL;
    a->memidDestructor = MEMBERID_NIL;
    a->wMajorVerNum = lib_->desc.majorVersion;
    a->wMinorVerNum = lib_->desc.minorVersion;
    a->cbAlignment = 8;
    a->cbSizeInstance = sizeof(void*);
    if (const InterfaceDesc* itf = Interface()) {
        a->guid = itf->iid;
        a->typekind = TableTypeLib::KindOf(*itf);
        a->cFuncs = static_cast<WORD>(itf->members.size());
        a->cImplTypes = 1;
        // The members follow the seven methods of IDispatch (three of them from IUnknown). With 3
        // members and 8-byte pointers that makes 80 bytes. GetFuncDesc counts its offsets the same
        // way, so the two must change together.
        a->cbSizeVft = static_cast<WORD>((7 + itf->members.size()) * sizeof(void*));
        a->wTypeFlags = TYPEFLAG_FDISPATCHABLE;
        if (itf->kind == InterfaceKind::Dual) a->wTypeFlags |= TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION;
    } else {
        const CoClassDesc* c = CoClass();
        a->guid = c->clsid;
        a->typekind = TKIND_COCLASS;
        a->cImplTypes = static_cast<WORD>(ImplTypes().size());
        a->wTypeFlags = TYPEFLAG_FCANCREATE;
    }
    *pp = a;
    return S_OK;
}

// Describes one member by its position in the table, not by its dispatch id. The count of
// parameters includes the retval, which carries PARAMFLAG_FRETVAL, and the function itself returns
// an HRESULT.
HRESULT TableTypeInfo::GetFuncDesc(UINT index, FUNCDESC** pp) {
    if (!pp) return E_INVALIDARG;
    *pp = nullptr;
    const InterfaceDesc* itf = Interface();
    if (!itf || index >= itf->members.size()) return TYPE_E_ELEMENTNOTFOUND;
    const MemberDesc& m = itf->members[index];
    auto* f = new (std::nothrow) FUNCDESC{};
    if (!f) return E_OUTOFMEMORY;
    f->memid = m.id;
    f->funckind = itf->kind == InterfaceKind::Dual ? FUNC_PUREVIRTUAL : FUNC_DISPATCH;
    switch (m.kind) {
    case MemberKind::Method: f->invkind = INVOKE_FUNC; break;
    case MemberKind::PropertyGet: f->invkind = INVOKE_PROPERTYGET; break;
    case MemberKind::PropertyPut: f->invkind = INVOKE_PROPERTYPUT; break;
    case MemberKind::PropertyPutRef: f->invkind = INVOKE_PROPERTYPUTREF; break;
    }
    f->callconv = CC_STDCALL;
    f->cParams = static_cast<SHORT>(m.params.size());
    // For the member at index 2 and 8-byte pointers this is 72: nine slots lie before it.
    f->oVft = static_cast<SHORT>((7 + index) * sizeof(void*));
    f->elemdescFunc.tdesc.vt = VT_HRESULT;
    if (!m.params.empty()) {
        f->lprgelemdescParam = new (std::nothrow) ELEMDESC[m.params.size()]{};
        if (!f->lprgelemdescParam) {
            delete f;
            return E_OUTOFMEMORY;
        }
        for (std::size_t i = 0; i < m.params.size(); ++i) {
            // by-reference and array types are described by their flags here (no nested TYPEDESC)
            f->lprgelemdescParam[i].tdesc.vt = m.params[i].vt;
            f->lprgelemdescParam[i].paramdesc.wParamFlags = m.params[i].flags;
            if (m.params[i].flags & PARAMFLAG_FOPT) ++f->cParamsOpt;
        }
    }
    *pp = f;
    return S_OK;
}

// Gives the member's name followed by its parameter names, at most cMax of them, as BSTRs the
// caller frees. When the get and the put of a property share an id, the one that comes first in
// the table answers.
HRESULT TableTypeInfo::GetNames(MEMBERID memid, BSTR* names, UINT cMax, UINT* pc) {
    if (!names || !pc) return E_INVALIDARG;
    *pc = 0;
    const InterfaceDesc* itf = Interface();
    if (!itf) return TYPE_E_ELEMENTNOTFOUND;
    for (const MemberDesc& m : itf->members) {
        if (m.id != memid) continue;
        UINT n = 0;
        if (n < cMax) names[n++] = SysAllocStringUtf8(m.name);
        for (const ParamDesc& p : m.params) {
            if (n >= cMax) break;
            if (m.kind == MemberKind::PropertyPut && &p == &m.params.back()) break;  // the value has no name
            names[n++] = SysAllocStringUtf8(p.name);
        }
        *pc = n;
        return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

// The reference resolves only when the library's own tables hold the type. IDispatch, the base
// reported for interfaces, thus gives TYPE_E_ELEMENTNOTFOUND unless the library lists it.
HRESULT TableTypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* pRef) {
    if (!pRef) return E_INVALIDARG;
    std::vector<IID> impl = ImplTypes();
    if (index >= impl.size()) return TYPE_E_ELEMENTNOTFOUND;
    int target = lib_->IndexOf(impl[index]);
    if (target < 0) return TYPE_E_ELEMENTNOTFOUND;
    *pRef = static_cast<HREFTYPE>(target);
    return S_OK;
}

HRESULT TableTypeInfo::GetImplTypeFlags(UINT index, INT* pFlags) {
    if (!pFlags) return E_INVALIDARG;
    std::vector<IID> impl = ImplTypes();
    if (index >= impl.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pFlags = CoClass() ? (index == 0 ? IMPLTYPEFLAG_FDEFAULT : IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE) : 0;
    return S_OK;
}

HRESULT TableTypeInfo::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** pp) {
    if (!pp) return E_INVALIDARG;
    return lib_->GetTypeInfo(static_cast<UINT>(ref), pp);
}

// names[0] is a member and the rest are names of its parameters, whose ids are their positions in
// the declaration: for a method with (path, mode), "mode" gives 1. InvokeMember takes no named
// arguments apart from the value of a put, so these positions inform the caller but cannot be
// passed back in a call.
HRESULT TableTypeInfo::GetIDsOfNames(LPOLESTR* names, UINT cNames, MEMBERID* ids) {
    if (!names || !ids) return E_INVALIDARG;
    if (cNames == 0) return E_INVALIDARG;
    // Set before any lookup, so the caller finds DISPID_UNKNOWN for whatever stays unresolved. The
    // loop below also uses it to detect an unknown parameter.
    for (UINT i = 0; i < cNames; ++i) ids[i] = DISPID_UNKNOWN;
    const InterfaceDesc* itf = Interface();
    if (!itf) return DISP_E_UNKNOWNNAME;
    std::string wanted = Utf16ToUtf8(names[0]);
    const MemberDesc* found = nullptr;
    for (const MemberDesc& m : itf->members)
        if (NameEquals(m.name, wanted)) {
            found = &m;
            break;
        }
    if (!found) return DISP_E_UNKNOWNNAME;
    ids[0] = found->id;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < cNames; ++i) {
        std::string p = Utf16ToUtf8(names[i]);
        for (std::size_t k = 0; k < found->params.size(); ++k)
            if (NameEquals(found->params[k].name, p)) ids[i] = static_cast<MEMBERID>(k);
        // An unknown parameter name does not stop the loop: the others still get their ids, and
        // the result reports that at least one was not found.
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// MEMBERID_NIL asks about the type itself. A type without an interface entry is a coclass, so
// CoClass() is not null in the line after that test.
HRESULT TableTypeInfo::GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* ctx, BSTR* file) {
    if (memid == MEMBERID_NIL) {
        if (const InterfaceDesc* itf = Interface())
            return TableTypeLib::Document(itf->name, itf->doc, name, doc, ctx, file);
        return TableTypeLib::Document(CoClass()->name, CoClass()->doc, name, doc, ctx, file);
    }
    if (const InterfaceDesc* itf = Interface())
        for (const MemberDesc& m : itf->members)
            if (m.id == memid) return TableTypeLib::Document(m.name, m.doc, name, doc, ctx, file);
    return TYPE_E_ELEMENTNOTFOUND;
}

// Goes through the normal activation by class identity, so the class has to be available to
// CoCreateInstance; being listed in this library's tables is not enough.
HRESULT TableTypeInfo::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    const CoClassDesc* c = CoClass();
    if (!c) return TYPE_E_ELEMENTNOTFOUND;
    return CoCreateInstance(c->clsid, outer, CLSCTX_INPROC_SERVER, riid, ppv);
}

HRESULT TableTypeInfo::GetContainingTypeLib(ITypeLib** pp, UINT* pIndex) {
    if (pp) {
        *pp = lib_;
        lib_->AddRef();
    }
    if (pIndex) *pIndex = index_;
    return S_OK;
}

}  // namespace

HRESULT CreateTypeLib(const TypeLibDesc& desc, ITypeLib** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) TableTypeLib(desc);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The library object is temporary: its first reference is dropped on return, and the type
// information keeps it alive through a reference of its own. Releasing that type information
// therefore also ends the module lock.
HRESULT GetTypeInfoOfGuid(const TypeLibDesc& desc, REFGUID guid, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<ITypeLib> lib;
    HRESULT hr = CreateTypeLib(desc, lib.Out());
    if (FAILED(hr)) return hr;
    return lib->GetTypeInfoOfGuid(guid, out);
}

// Lets a caller give the arguments in declared order; the reversal that DISPPARAMS needs is done
// on the vector received by value. The VARIANTs are plain copies and are not cleared here, so the
// caller keeps ownership of their contents. An index in argErr refers to the reversed order: with
// three arguments, 0 means the last one.
HRESULT InvokeByName(IDispatch* target, std::string_view name, WORD flags, std::vector<VARIANT> argsInOrder,
                     VARIANT* result, UINT* argErr, EXCEPINFO* excep) {
    if (!target) return E_POINTER;
    std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[1] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    std::reverse(argsInOrder.begin(), argsInOrder.end());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS dp{argsInOrder.data(), nullptr, static_cast<UINT>(argsInOrder.size()), 0};
    // For a put the new value must be the last in argsInOrder. The reversal brings it to
    // rgvarg[0], where the single named argument DISPID_PROPERTYPUT refers to it.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        dp.rgdispidNamedArgs = &putId;
        dp.cNamedArgs = 1;
    }
    return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result, excep, argErr);
}

}  // namespace twr::com

using namespace twr::com;

// ---- Registration and loading -------------------------------------------------------------------

namespace {

// Versions are written in hexadecimal, as the TypeLib keys require: version 1.10 becomes "1.a".
// LoadRegTypeLib reads them back with the same format.
std::string VersionText(WORD major, WORD minor) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%x.%x", major, minor);
    return buf;
}

// Hexadecimal without a prefix or leading zeros: 1033 becomes "409".
std::string LcidText(LCID lcid) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", lcid);
    return buf;
}

constexpr const char* kAutomationProxy = "{00020424-0000-0000-C000-000000000046}";

}  // namespace

// The file must be a server library that exports DllGetTypeLib. There is no reading of .tlb files;
// a library without that export is answered like one that cannot be loaded.
HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
    if (!szFile || !pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    void* handle = nullptr;
    if (FAILED(LoadServerLibrary(Utf16ToUtf8(szFile), &handle))) return TYPE_E_CANTLOADLIBRARY;
    using GetTypeLibFn = HRESULT (*)(ITypeLib**);
    auto fn = reinterpret_cast<GetTypeLibFn>(dlsym(handle, "DllGetTypeLib"));
    if (!fn) return TYPE_E_CANTLOADLIBRARY;
    return fn(pptlib);
}

// Resolves a registered library to a path in two steps, first the version and then the locale and
// platform, and loads it from there. TYPE_E_LIBNOTREGISTERED covers a missing library, version or
// path alike.
HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib) {
    if (!pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    std::string root = "TypeLib\\" + GuidToString(rguid);
    std::vector<std::string> versions;
    if (twr::reg::EnumSubKeys(Hive::ClassesRoot, root, versions) != ERROR_SUCCESS) return TYPE_E_LIBNOTREGISTERED;
    // the requested version, else the highest minor version of the same major version
    std::string chosen;
    unsigned bestMinor = 0;
    for (const std::string& v : versions) {
        unsigned major = 0, minor = 0;
        // A version qualifies with the same major number and a minor number no lower than the one
        // asked for, and the highest of these wins. Asked for 1.1 with 1.0, 1.1 and 1.3
        // registered, it takes 1.3. Subkeys that do not read as two hexadecimal numbers are passed
        // over.
        if (std::sscanf(v.c_str(), "%x.%x", &major, &minor) != 2 || major != wVerMajor || minor < wVerMinor) continue;
        if (chosen.empty() || minor > bestMinor) {
            chosen = v;
            bestMinor = minor;
        }
    }
    if (chosen.empty()) return TYPE_E_LIBNOTREGISTERED;
    std::string path;
    // The caller's locale is tried first, then the two general entries, and win64 before win32
    // within a locale. For 409 the order begins 409\win64, 409\win32, 0\win64.
    for (const std::string& loc : {LcidText(lcid), std::string("0"), std::string("9")}) {
        for (const char* sys : {"win64", "win32"}) {
            if (twr::reg::GetString(Hive::ClassesRoot, root + "\\" + chosen + "\\" + loc + "\\" + sys, "", path) ==
                    ERROR_SUCCESS &&
                !path.empty())
                break;
            // An attempt that failed must leave path empty, because the tests after the loops take
            // a non-empty path as found.
            path.clear();
        }
        if (!path.empty()) break;
    }
    if (path.empty()) return TYPE_E_LIBNOTREGISTERED;
    std::u16string wide = Utf8ToUtf16(path);
    return LoadTypeLib(wide.c_str(), pptlib);
}

namespace {

// The keys of one registered version of a library (`key` is TypeLib\\{libid}\\<version>).
bool WriteTypeLibKeys(const std::string& key, const std::string& lcid, const std::string& name, const std::string& path,
                      const std::string& helpDir) {
    // Stops at the first value that cannot be written. What was written before it stays in the
    // registry, so a false result can leave a partial version key.
    return twr::reg::SetString(Hive::ClassesRoot, key, "", name) == ERROR_SUCCESS &&
           twr::reg::SetString(Hive::ClassesRoot, key + "\\" + lcid + "\\win64", "", path) == ERROR_SUCCESS &&
           twr::reg::SetString(Hive::ClassesRoot, key + "\\FLAGS", "", "0") == ERROR_SUCCESS &&
           twr::reg::SetString(Hive::ClassesRoot, key + "\\HELPDIR", "", helpDir) == ERROR_SUCCESS;
}

}  // namespace

namespace twr::com {

HRESULT RegisterTypeLibKeys(REFGUID libid, WORD major, WORD minor, LCID lcid, const std::string& name,
                            const std::string& path) {
    const std::string key = "TypeLib\\" + GuidToString(libid) + "\\" + VersionText(major, minor);
    return WriteTypeLibKeys(key, LcidText(lcid), name, path, std::filesystem::path(path).parent_path().string())
               ? S_OK
               : TYPE_E_REGISTRYACCESS;
}

// A version that is not registered is an error, not a silent success. The library's key is removed
// only when the listing succeeded and came back empty, so other registered versions survive; the
// outcome of that last removal does not change the result.
HRESULT UnregisterTypeLibKeys(REFGUID libid, WORD major, WORD minor) {
    const std::string root = "TypeLib\\" + GuidToString(libid);
    const std::string key = root + "\\" + VersionText(major, minor);
    if (!twr::reg::KeyExists(Hive::ClassesRoot, key)) return TYPE_E_REGISTRYACCESS;
    if (twr::reg::DeleteTree(Hive::ClassesRoot, key) != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;
    std::vector<std::string> left;
    if (twr::reg::EnumSubKeys(Hive::ClassesRoot, root, left) == ERROR_SUCCESS && left.empty())
        twr::reg::DeleteTree(Hive::ClassesRoot, root);
    return S_OK;
}

}  // namespace twr::com

// Writes the version's keys from the library's own attributes, then an Interface key for each
// dispatch interface. A registry failure ends the work with TYPE_E_REGISTRYACCESS and leaves the
// earlier keys in place. Without a help directory, the folder of the library file is used.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    if (!ptlib || !szFullPath) return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = ptlib->GetLibAttr(&attr);
    if (FAILED(hr)) return hr;
    // All that is needed later is turned into strings here, since the attributes are gone once
    // ReleaseTLibAttr has run.
    const std::string libid = GuidToString(attr->guid);
    const std::string version = VersionText(attr->wMajorVerNum, attr->wMinorVerNum);
    const std::string key = "TypeLib\\" + libid + "\\" + version;
    const std::string lcid = LcidText(attr->lcid);
    ptlib->ReleaseTLibAttr(attr);

    BSTR doc = nullptr;
    // Index -1 means the library itself. Its documentation text, not its name, becomes the default
    // value of the version key.
    ptlib->GetDocumentation(-1, nullptr, &doc, nullptr, nullptr);
    std::string path = Utf16ToUtf8(szFullPath);
    std::string helpDir = szHelpDir ? Utf16ToUtf8(szHelpDir) : std::filesystem::path(path).parent_path().string();
    bool ok = WriteTypeLibKeys(key, lcid, BstrToUtf8(doc), path, helpDir);
    SysFreeString(doc);
    for (UINT i = 0; ok && i < ptlib->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        // A type that cannot be described is passed over and does not fail the registration; only
        // a failed registry write sets ok to false.
        if (FAILED(ptlib->GetTypeInfoType(i, &kind)) || kind != TKIND_DISPATCH) continue;
        ComPtr<ITypeInfo> info;
        if (FAILED(ptlib->GetTypeInfo(i, info.Out()))) continue;
        TYPEATTR* ta = nullptr;
        if (FAILED(info->GetTypeAttr(&ta))) continue;
        std::string ikey = "Interface\\" + GuidToString(ta->guid);
        info->ReleaseTypeAttr(ta);
        BSTR name = nullptr;
        info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
        ok = twr::reg::SetString(Hive::ClassesRoot, ikey, "", BstrToUtf8(name)) == ERROR_SUCCESS &&
             twr::reg::SetString(Hive::ClassesRoot, ikey + "\\ProxyStubClsid", "", kAutomationProxy) == ERROR_SUCCESS &&
             twr::reg::SetString(Hive::ClassesRoot, ikey + "\\ProxyStubClsid32", "", kAutomationProxy) ==
                 ERROR_SUCCESS &&
             twr::reg::SetString(Hive::ClassesRoot, ikey + "\\TypeLib", "", libid) == ERROR_SUCCESS &&
             twr::reg::SetString(Hive::ClassesRoot, ikey + "\\TypeLib", "Version", version) == ERROR_SUCCESS;
        SysFreeString(name);
    }
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

// Removes the interface keys first and the version key last, because LoadRegTypeLib needs the
// version key to find the library that lists the interfaces. If the library cannot be loaded, the
// interface keys stay and the version key is still removed.
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND) {
    const std::string libid = GuidToString(libID);
    const std::string root = "TypeLib\\" + libid;
    const std::string key = root + "\\" + VersionText(wVerMajor, wVerMinor);
    if (!twr::reg::KeyExists(Hive::ClassesRoot, key)) return TYPE_E_REGISTRYACCESS;
    // Interface keys that point at this library go with it.
    ComPtr<ITypeLib> lib;
    if (SUCCEEDED(LoadRegTypeLib(libID, wVerMajor, wVerMinor, lcid, lib.Out()))) {
        for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
            ComPtr<ITypeInfo> info;
            TYPEATTR* ta = nullptr;
            if (FAILED(lib->GetTypeInfo(i, info.Out())) || FAILED(info->GetTypeAttr(&ta))) continue;
            std::string ikey = "Interface\\" + GuidToString(ta->guid);
            info->ReleaseTypeAttr(ta);
            std::string owner;
            // An interface key is deleted only when its TypeLib subkey still names this library,
            // so an interface that another library has registered since is kept. The identities
            // are compared as GUIDs and not as text.
            if (twr::reg::GetString(Hive::ClassesRoot, ikey + "\\TypeLib", "", owner) == ERROR_SUCCESS) {
                GUID g;
                if (ParseGuid(owner, g) && IsEqualGUID(g, libID)) twr::reg::DeleteTree(Hive::ClassesRoot, ikey);
            }
        }
    }
    return twr::com::UnregisterTypeLibKeys(libID, wVerMajor, wVerMinor);
}

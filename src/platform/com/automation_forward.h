// The generic parts of an automation facade that forwards to a server of plain interfaces: the
// conversions of the argument kinds (automation_args.h) with the common pointer rule, and the
// helpers for the caller's one-dimensional arrays.
#pragma once
#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/com/oleauto.h"

namespace twr::com::arg {
struct L {};
struct S {};
struct VB {};
struct VBNZ {};
struct BSTR {};
struct PL {};
struct PS {};
struct PVB {};
struct PBSTR {};
struct PV {};
struct OBSTR {};  // text out only: the target is set to null first, whatever it held
struct Stop {};   // ends a kind list (the generated lists end in a comma)
}  // namespace twr::com::arg

namespace twr::com {

// Result codes an automation facade writes itself into plRet.
inline constexpr LONG kAutomationNullPointer = static_cast<LONG>(0x80A0010A);  // a null pointer argument
inline constexpr LONG kAutomationArrayShape = static_cast<LONG>(0x80A00105);   // an array of the wrong form
inline constexpr LONG kAutomationNoMemory = static_cast<LONG>(0x80020004);     // an array that cannot be had

// Copies a returned text into the caller's string; replaceable so tests can make it fail.
using TextCopyFn = bool (*)(BSTR* target, const OLECHAR* source);
bool CopyText(BSTR* target, const OLECHAR* source);
TextCopyFn& TextCopyHook();

template <class K>
struct Arg;

template <>
struct Arg<arg::L> {
    using Hold = LONG;
    static bool Null(LONG) { return false; }
    static void Reset(LONG) {}
    static bool Prep(LONG v, Hold& h) { return h = v, true; }
    static LONG Pass(Hold& h) { return h; }
    static bool Post(LONG, Hold&) { return true; }
    static void Free(Hold&) {}
};
template <>
struct Arg<arg::S> {
    using Hold = SHORT;
    static bool Null(SHORT) { return false; }
    static void Reset(SHORT) {}
    static bool Prep(SHORT v, Hold& h) { return h = v, true; }
    static SHORT Pass(Hold& h) { return h; }
    static bool Post(SHORT, Hold&) { return true; }
    static void Free(Hold&) {}
};
// Truth in: 1 only for true (-1).
template <>
struct Arg<arg::VB> {
    using Hold = LONG;
    static bool Null(VARIANT_BOOL) { return false; }
    static void Reset(VARIANT_BOOL) {}
    static bool Prep(VARIANT_BOOL v, Hold& h) { return h = (v == VARIANT_TRUE ? 1 : 0), true; }
    static LONG Pass(Hold& h) { return h; }
    static bool Post(VARIANT_BOOL, Hold&) { return true; }
    static void Free(Hold&) {}
};
// Truth in: 1 for any nonzero value.
template <>
struct Arg<arg::VBNZ> : Arg<arg::VB> {
    static bool Prep(VARIANT_BOOL v, Hold& h) { return h = (v != 0 ? 1 : 0), true; }
};
// Text in: a zero-terminated copy that lives for the call.
template <>
struct Arg<arg::BSTR> {
    using Hold = ::BSTR;
    static bool Null(::BSTR v) { return v == nullptr; }
    static void Reset(::BSTR) {}
    static bool Prep(::BSTR v, Hold& h) {
        h = SysAllocStringLen(v, SysStringLen(v));
        return h != nullptr;
    }
    static LPCOLESTR Pass(Hold& h) { return h; }
    static bool Post(::BSTR, Hold&) { return true; }
    static void Free(Hold& h) {
        SysFreeString(h);
        h = nullptr;
    }
};
template <>
struct Arg<arg::PL> {
    using Hold = LONG*;
    static bool Null(LONG* p) { return p == nullptr; }
    static void Reset(LONG* p) {
        if (p) *p = 0;
    }
    static bool Prep(LONG* p, Hold& h) { return h = p, true; }
    static LONG* Pass(Hold& h) { return h; }
    static bool Post(LONG*, Hold&) { return true; }
    static void Free(Hold&) {}
};
template <>
struct Arg<arg::PS> {
    using Hold = SHORT*;
    static bool Null(SHORT* p) { return p == nullptr; }
    static void Reset(SHORT* p) {
        if (p) *p = 0;
    }
    static bool Prep(SHORT* p, Hold& h) { return h = p, true; }
    static SHORT* Pass(Hold& h) { return h; }
    static bool Post(SHORT*, Hold&) { return true; }
    static void Free(Hold&) {}
};
// Truth out: the server writes a long; exactly 1 gives true.
template <>
struct Arg<arg::PVB> {
    using Hold = LONG;
    static bool Null(VARIANT_BOOL* p) { return p == nullptr; }
    static void Reset(VARIANT_BOOL* p) {
        if (p) *p = VARIANT_FALSE;
    }
    static bool Prep(VARIANT_BOOL*, Hold& h) { return h = 0, true; }
    static LONG* Pass(Hold& h) { return &h; }
    static bool Post(VARIANT_BOOL* p, Hold& h) { return *p = (h == 1 ? VARIANT_TRUE : VARIANT_FALSE), true; }
    static void Free(Hold&) {}
};
// Text out: the server hands out a string in task memory; it is copied and freed.
template <>
struct Arg<arg::PBSTR> {
    using Hold = LPOLESTR;
    static bool Null(::BSTR* p) { return p == nullptr; }
    static void Reset(::BSTR*) {}
    static bool Prep(::BSTR*, Hold& h) { return h = nullptr, true; }
    static LPOLESTR* Pass(Hold& h) { return &h; }
    static bool Post(::BSTR* p, Hold& h) { return TextCopyHook()(p, h); }
    static void Free(Hold& h) {
        CoTaskMemFree(h);
        h = nullptr;
    }
};
// Text out only: the target is cleared to null first, then filled as PBSTR.
template <>
struct Arg<arg::OBSTR> : Arg<arg::PBSTR> {
    static void Reset(::BSTR* p) {
        if (p) *p = nullptr;
    }
};
// Variant out: emptied first, then filled by the server.
template <>
struct Arg<arg::PV> {
    using Hold = VARIANT*;
    static bool Null(VARIANT* p) { return p == nullptr; }
    static void Reset(VARIANT* p) {
        if (p) {
            VariantClear(p);
            VariantInit(p);
        }
    }
    static bool Prep(VARIANT* p, Hold& h) { return h = p, true; }
    static VARIANT* Pass(Hold& h) { return h; }
    static bool Post(VARIANT*, Hold&) { return true; }
    static void Free(Hold&) {}
};

namespace detail {

template <class Kinds, class Obj, class Pm, class Args, std::size_t... I>
HRESULT ForwardImpl(LONG copyFailCode, Obj* outside, Pm pm, LONG* plRet, Args& args, std::index_sequence<I...>) {
    // Every out target is cleared first, whichever pointer turns out null.
    bool nullArg = false;
    ((nullArg = nullArg || Arg<std::tuple_element_t<I, Kinds>>::Null(std::get<I>(args))), ...);
    (Arg<std::tuple_element_t<I, Kinds>>::Reset(std::get<I>(args)), ...);
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (nullArg) {
        *plRet = kAutomationNullPointer;
        return E_POINTER;
    }
    std::tuple<typename Arg<std::tuple_element_t<I, Kinds>>::Hold...> holds{};
    bool prepared = true;
    ((prepared = prepared && Arg<std::tuple_element_t<I, Kinds>>::Prep(std::get<I>(args), std::get<I>(holds))), ...);
    if (!prepared) {
        (Arg<std::tuple_element_t<I, Kinds>>::Free(std::get<I>(holds)), ...);
        return E_OUTOFMEMORY;
    }
    HRESULT hr = (outside->*pm)(Arg<std::tuple_element_t<I, Kinds>>::Pass(std::get<I>(holds))..., plRet);
    if (hr != S_OK) {
        // A failing outside method hands out no text: only the in-text copies are freed.
        ((std::is_same_v<std::tuple_element_t<I, Kinds>, arg::BSTR>
              ? Arg<std::tuple_element_t<I, Kinds>>::Free(std::get<I>(holds))
              : void()),
         ...);
        return hr;
    }
    bool copied = true;
    ((copied = Arg<std::tuple_element_t<I, Kinds>>::Post(std::get<I>(args), std::get<I>(holds)) && copied), ...);
    (Arg<std::tuple_element_t<I, Kinds>>::Free(std::get<I>(holds)), ...);
    if (!copied) {
        *plRet = copyFailCode;
        return S_FALSE;
    }
    return S_OK;
}

}  // namespace detail

// Kinds: the argument kinds of the member followed by arg::Stop.
template <class... Kinds, class Obj, class Pm, class... A>
HRESULT Forward(LONG copyFailCode, Obj* outside, Pm pm, A... argsThenRet) {
    auto all = std::make_tuple(argsThenRet...);
    constexpr std::size_t n = sizeof...(Kinds) - 1;
    static_assert(sizeof...(A) == n + 1, "argument kinds and arguments differ in count");
    using KindTuple = std::tuple<Kinds...>;
    auto args = [&]<std::size_t... I>(std::index_sequence<I...>) { return std::make_tuple(std::get<I>(all)...); }
    (std::make_index_sequence<n>{});
    LONG* plRet = std::get<n>(all);
    return detail::ForwardImpl<KindTuple>(copyFailCode, outside, pm, plRet, args, std::make_index_sequence<n>{});
}

// ---- the caller's arrays

// Checks a caller's array: one dimension, lower bound 0, the element type expected (VT_EMPTY:
// any); `count` its element count.
bool CheckVector(SAFEARRAY* psa, VARTYPE vt, LONG& count);

template <class T>
bool ReadVector(SAFEARRAY* psa, LONG count, std::vector<T>& out) {
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(psa, &data))) return false;
    out.assign(static_cast<const T*>(data), static_cast<const T*>(data) + count);
    SafeArrayUnaccessData(psa);
    return true;
}

template <class T>
bool WriteVector(SAFEARRAY* psa, const T* values, LONG count) {
    if (count <= 0) return true;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(psa, &data))) return false;
    std::copy(values, values + count, static_cast<T*>(data));
    SafeArrayUnaccessData(psa);
    return true;
}

// Creates the replacement array; replaceable so tests can make it fail.
using VectorCreateFn = SAFEARRAY* (*)(VARTYPE vt, LONG lower, ULONG count);

enum class Replaced { Done, NotDestroyed, NotCreated };

// Replaces the caller's array by a new one of `count` elements from `values` (null: zeros). The
// old array is destroyed first and the caller's pointer nulled at once, so an array that cannot
// be created leaves no pointer to a freed array behind.
template <class T>
Replaced ReplaceVector(SAFEARRAY** target, VARTYPE vt, const T* values, LONG count,
                       VectorCreateFn create = &SafeArrayCreateVector) {
    if (*target && FAILED(SafeArrayDestroy(*target))) return Replaced::NotDestroyed;  // fixed or locked
    *target = nullptr;
    SAFEARRAY* made = create(vt, 0, static_cast<ULONG>(count));
    if (!made) return Replaced::NotCreated;
    if (values) WriteVector(made, values, count);
    *target = made;
    return Replaced::Done;
}

}  // namespace twr::com

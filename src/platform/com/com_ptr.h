// Owning helpers for callers of COM objects:
//   ComPtr<T>  one counted interface reference (AddRef on copy, Release on destruction; As<U>()
//              queries another interface).
//   Bstr       one BSTR, made from and read as UTF-8.
//   Variant    one VARIANT, cleared on destruction, deep-copied on copy.
//   SafeArray  one SAFEARRAY, destroyed on destruction, with typed element access.
// Out() on each of them frees what it holds and hands out the address for a call that fills it.
#pragma once
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/oleauto.h"

namespace twr::com {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* p) : p_(p) {  // adds a reference
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~ComPtr() { Reset(); }
    ComPtr& operator=(const ComPtr& o) {
        ComPtr(o).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept {
        ComPtr(std::move(o)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(T* p) {
        ComPtr(p).Swap(*this);
        return *this;
    }

    // Takes over a reference the caller already owns.
    static ComPtr Attach(T* p) {
        ComPtr r;
        r.p_ = p;
        return r;
    }
    T* Detach() { return std::exchange(p_, nullptr); }
    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Releases the current reference and gives the slot for a call that returns a new one.
    T** Out() {
        Reset();
        return &p_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }

    template <class U>
    HRESULT As(ComPtr<U>& out) const {
        if (!p_) return E_POINTER;
        return p_->QueryInterface(IidOf<U>(), out.OutVoid());
    }
    template <class U>
    ComPtr<U> As() const {
        ComPtr<U> out;
        As(out);
        return out;
    }
    // Hands out a new reference (for returning through an out parameter).
    T* CopyOut() const {
        if (p_) p_->AddRef();
        return p_;
    }

private:
    T* p_ = nullptr;
};

// Creates a class through the registry and asks for T.
template <class T>
HRESULT CreateInstance(REFCLSID clsid, ComPtr<T>& out, DWORD context = CLSCTX_INPROC_SERVER) {
    return CoCreateInstance(clsid, nullptr, context, IidOf<T>(), out.OutVoid());
}

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::string_view utf8) : b_(SysAllocStringUtf8(utf8)) {}
    explicit Bstr(const OLECHAR* text) : b_(SysAllocString(text)) {}
    Bstr(const Bstr& o) : b_(o.b_ ? SysAllocStringLen(o.b_, SysStringLen(o.b_)) : nullptr) {}
    Bstr(Bstr&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
    ~Bstr() { SysFreeString(b_); }
    Bstr& operator=(Bstr o) noexcept {
        std::swap(b_, o.b_);
        return *this;
    }
    static Bstr Attach(BSTR b) {
        Bstr r;
        r.b_ = b;
        return r;
    }
    BSTR Detach() { return std::exchange(b_, nullptr); }
    BSTR Get() const { return b_; }
    BSTR* Out() {
        if (b_) SysFreeString(std::exchange(b_, nullptr));
        return &b_;
    }
    BSTR Copy() const { return b_ ? SysAllocStringLen(b_, SysStringLen(b_)) : nullptr; }
    UINT Length() const { return SysStringLen(b_); }
    std::string Utf8() const { return BstrToUtf8(b_); }

private:
    BSTR b_ = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(LONG value) : Variant() { Set(VT_I4).lVal = value; }
    Variant(double value) : Variant() { Set(VT_R8).dblVal = value; }
    Variant(bool value) : Variant() { Set(VT_BOOL).boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }
    explicit Variant(std::string_view utf8) : Variant() { Set(VT_BSTR).bstrVal = SysAllocStringUtf8(utf8); }
    Variant(const char* utf8) : Variant(std::string_view(utf8)) {}
    explicit Variant(IDispatch* p) : Variant() {
        Set(VT_DISPATCH).pdispVal = p;
        if (p) p->AddRef();
    }
    explicit Variant(const VARIANT& v) : Variant() { VariantCopy(&v_, &v); }
    Variant(const Variant& o) : Variant() { VariantCopy(&v_, &o.v_); }
    Variant(Variant&& o) noexcept : v_(o.v_) { VariantInit(&o.v_); }
    ~Variant() { VariantClear(&v_); }
    Variant& operator=(const Variant& o) {
        if (this != &o) VariantCopy(&v_, &o.v_);
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept {
        if (this != &o) {
            VariantClear(&v_);
            v_ = o.v_;
            VariantInit(&o.v_);
        }
        return *this;
    }
    // Takes over a variant the caller owns (the source is left empty).
    static Variant Attach(VARIANT& v) {
        Variant r;
        r.v_ = v;
        VariantInit(&v);
        return r;
    }
    VARIANT Detach() {
        VARIANT v = v_;
        VariantInit(&v_);
        return v;
    }
    VARIANT* Out() {
        VariantClear(&v_);
        return &v_;
    }
    VARIANT& Raw() { return v_; }
    const VARIANT& Raw() const { return v_; }
    VARIANT* Ptr() { return &v_; }
    VARTYPE Type() const { return v_.vt; }
    HRESULT ChangeType(VARTYPE vt, USHORT flags = 0) { return VariantChangeType(&v_, &v_, flags, vt); }

private:
    VARIANT& Set(VARTYPE vt) {
        v_.vt = vt;
        return v_;
    }
    VARIANT v_;
};

// The element type that a C++ type stands for in a SAFEARRAY.
template <class T>
constexpr VARTYPE SafeArrayVarType() {
    if constexpr (std::is_same_v<T, LONG>)
        return VT_I4;
    else if constexpr (std::is_same_v<T, ULONG>)
        return VT_UI4;
    else if constexpr (std::is_same_v<T, SHORT>)
        return VT_I2;
    else if constexpr (std::is_same_v<T, USHORT>)
        return VT_UI2;
    else if constexpr (std::is_same_v<T, BYTE>)
        return VT_UI1;
    else if constexpr (std::is_same_v<T, float>)
        return VT_R4;
    else if constexpr (std::is_same_v<T, double>)
        return VT_R8;
    else if constexpr (std::is_same_v<T, LONGLONG>)
        return VT_I8;
    else if constexpr (std::is_same_v<T, BSTR>)
        return VT_BSTR;
    else if constexpr (std::is_same_v<T, VARIANT>)
        return VT_VARIANT;
    else
        static_assert(!sizeof(T*), "no SAFEARRAY element type for this C++ type");
}

class SafeArray {
public:
    SafeArray() = default;
    SafeArray(const SafeArray&) = delete;
    SafeArray& operator=(const SafeArray&) = delete;
    SafeArray(SafeArray&& o) noexcept : a_(std::exchange(o.a_, nullptr)) {}
    SafeArray& operator=(SafeArray&& o) noexcept {
        if (this != &o) {
            Reset();
            a_ = std::exchange(o.a_, nullptr);
        }
        return *this;
    }
    ~SafeArray() { Reset(); }

    // A one-dimensional array of n elements of T from lower bound lb (throws std::bad_alloc).
    template <class T>
    static SafeArray Vector(ULONG n, LONG lb = 0) {
        SafeArray r;
        r.a_ = SafeArrayCreateVector(SafeArrayVarType<T>(), lb, n);
        if (!r.a_) throw std::bad_alloc();
        return r;
    }
    template <class T>
    static SafeArray FromVector(const std::vector<T>& values) {
        SafeArray r = Vector<T>(static_cast<ULONG>(values.size()));
        if constexpr (std::is_arithmetic_v<T>) {
            if (!values.empty()) std::memcpy(r.a_->pvData, values.data(), values.size() * sizeof(T));
        } else {
            for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) r.Put(i, values[static_cast<std::size_t>(i)]);
        }
        return r;
    }
    static SafeArray Attach(SAFEARRAY* a) {
        SafeArray r;
        r.a_ = a;
        return r;
    }
    SAFEARRAY* Detach() { return std::exchange(a_, nullptr); }
    SAFEARRAY* Get() const { return a_; }
    SAFEARRAY** Out() {
        Reset();
        return &a_;
    }
    void Reset() {
        if (a_) SafeArrayDestroy(std::exchange(a_, nullptr));
    }

    LONG LBound(UINT dim = 1) const {
        LONG v = 0;
        if (a_) SafeArrayGetLBound(a_, dim, &v);
        return v;
    }
    LONG UBound(UINT dim = 1) const {
        LONG v = -1;
        if (a_) SafeArrayGetUBound(a_, dim, &v);
        return v;
    }
    ULONG Count() const { return a_ && a_->cDims == 1 ? a_->rgsabound[0].cElements : 0; }

    // Element access by index of a one-dimensional array; throws std::out_of_range on a bad index
    // or std::invalid_argument on an element type that does not match T.
    template <class T>
    T Get(LONG index) const {
        Check<T>();
        if constexpr (std::is_same_v<T, std::string>) {
            BSTR b = nullptr;
            ThrowIf(SafeArrayGetElement(a_, &index, &b));
            return Bstr::Attach(b).Utf8();
        } else {
            T v{};
            ThrowIf(SafeArrayGetElement(a_, &index, &v));
            return v;
        }
    }
    template <class T>
    void Put(LONG index, const T& value) {
        Check<T>();
        if constexpr (std::is_same_v<T, std::string>) {
            Bstr b(value);
            ThrowIf(SafeArrayPutElement(a_, &index, b.Get()));
        } else if constexpr (std::is_same_v<T, BSTR>) {
            ThrowIf(SafeArrayPutElement(a_, &index, value));
        } else {
            T copy = value;
            ThrowIf(SafeArrayPutElement(a_, &index, &copy));
        }
    }
    template <class T>
    std::vector<T> ToVector() const {
        std::vector<T> out;
        for (LONG i = LBound(); i <= UBound(); ++i) out.push_back(Get<T>(i));
        return out;
    }

private:
    template <class T>
    void Check() const {
        if (!a_) throw std::invalid_argument("no array");
        VARTYPE vt = VT_EMPTY;
        SafeArrayGetVartype(a_, &vt);
        VARTYPE want;
        if constexpr (std::is_same_v<T, std::string>)
            want = VT_BSTR;
        else
            want = SafeArrayVarType<T>();
        bool ok = vt == want || (want == VT_I2 && vt == VT_BOOL) ||
                  (want == VT_I4 && (vt == VT_INT || vt == VT_ERROR)) || (want == VT_UI4 && vt == VT_UINT);
        if (!ok) throw std::invalid_argument("array element type differs");
    }
    static void ThrowIf(HRESULT hr) {
        if (hr == DISP_E_BADINDEX) throw std::out_of_range("array index out of range");
        if (FAILED(hr)) throw std::runtime_error("array element access failed");
    }
    SAFEARRAY* a_ = nullptr;
};

}  // namespace twr::com

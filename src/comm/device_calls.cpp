// The typed calls, written out from the member table: each one converts its arguments, calls the
// member on the object, raises a failing COM status and converts what came back.
#include "comm/device_calls.h"

#include "comm/comm_objects.h"
#include "platform/com/com_ptr.h"
#include "platform/text/vb_error.h"
#include "servo_server/tssvaut.h"

namespace twr::comm::device {

namespace {

IDispTsSvCommunication* Need(IDispTsSvCommunication* c) {
    if (!c) vb::RaiseVbError(vb::VbErrObjectNotSet);
    return c;
}

LONG Outcome(LONG ret) { return ret == 0 ? -1 : ret; }

VARIANT_BOOL Truth(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// An array argument: made from the caller's vector, owned here whatever the server puts in its
// place (it may hand back a new array of its own).
class ArrayArg {
public:
    template <class T>
    explicit ArrayArg(const std::vector<T>& values) : a_(com::SafeArray::FromVector(values).Detach()) {}
    ArrayArg(const ArrayArg&) = delete;
    ArrayArg& operator=(const ArrayArg&) = delete;
    ~ArrayArg() {
        if (a_) SafeArrayDestroy(a_);
    }
    SAFEARRAY** Out() { return &a_; }

    // What the array holds after the call; an array of another element type raises 13.
    template <class T>
    void CopyTo(std::vector<T>& out) const {
        out.clear();
        if (!a_) return;
        VARTYPE vt = VT_EMPTY;
        if (SafeArrayGetDim(a_) != 1 || FAILED(SafeArrayGetVartype(a_, &vt)) || vt != com::SafeArrayVarType<T>()) {
            vb::RaiseVbError(vb::VbErrTypeMismatch);
        }
        const auto* data = static_cast<const T*>(a_->pvData);
        out.assign(data, data + a_->rgsabound[0].cElements);
    }

private:
    SAFEARRAY* a_ = nullptr;
};

// The server's variant as a number (an empty one leaves the value as it was).
void VariantToNumber(const com::Variant& v, double& out) {
    VARIANT* source = const_cast<com::Variant&>(v).Ptr();
    if (source->vt == VT_EMPTY) return;
    VARIANT number;
    VariantInit(&number);
    if (FAILED(VariantChangeType(&number, source, 0, VT_R8))) vb::RaiseVbError(vb::VbErrTypeMismatch);
    out = number.dblVal;
}

}  // namespace

// Before the call: the converted argument each kind needs.
#define SV_EACH_PREP(seq) SV_PREP_A seq(END, )
#define SV_PREP_A(k, n) SV_PREP_##k(n) SV_NEXT_##k(SV_PREP_B)
#define SV_PREP_B(k, n) SV_PREP_##k(n) SV_NEXT_##k(SV_PREP_A)
#define SV_PREP_END(n)
#define SV_PREP_L(n)
#define SV_PREP_S(n)
#define SV_PREP_VB(n)
#define SV_PREP_VBNZ(n)
#define SV_PREP_BSTR(n) const com::Bstr n##_arg(n);
#define SV_PREP_PL(n)
#define SV_PREP_PS(n)
#define SV_PREP_PVB(n) VARIANT_BOOL n##_arg = Truth(n);
#define SV_PREP_PBSTR(n) com::Bstr n##_arg;
#define SV_PREP_PV(n) com::Variant n##_arg(n);
#define SV_PREP_PSAI_long(n) ArrayArg n##_arg(n);
#define SV_PREP_PSAI_short(n) ArrayArg n##_arg(n);
#define SV_PREP_PSAI_byte(n) ArrayArg n##_arg(n);
#define SV_PREP_PSAO_long(n) ArrayArg n##_arg(n);
#define SV_PREP_PSAO_short(n) ArrayArg n##_arg(n);
#define SV_PREP_PSAO_byte(n) ArrayArg n##_arg(n);

// The argument handed to the member.
#define SV_EACH_PASS(seq) SV_PASS_A seq(END, )
#define SV_PASS_A(k, n) SV_PASS_##k(n) SV_NEXT_##k(SV_PASS_B)
#define SV_PASS_B(k, n) SV_PASS_##k(n) SV_NEXT_##k(SV_PASS_A)
#define SV_PASS_END(n)
#define SV_PASS_L(n) n,
#define SV_PASS_S(n) n,
#define SV_PASS_VB(n) Truth(n),
#define SV_PASS_VBNZ(n) Truth(n),
#define SV_PASS_BSTR(n) n##_arg.Get(),
#define SV_PASS_PL(n) &n,
#define SV_PASS_PS(n) &n,
#define SV_PASS_PVB(n) &n##_arg,
#define SV_PASS_PBSTR(n) n##_arg.Out(),
#define SV_PASS_PV(n) n##_arg.Ptr(),
#define SV_PASS_PSAI_long(n) n##_arg.Out(),
#define SV_PASS_PSAI_short(n) n##_arg.Out(),
#define SV_PASS_PSAI_byte(n) n##_arg.Out(),
#define SV_PASS_PSAO_long(n) n##_arg.Out(),
#define SV_PASS_PSAO_short(n) n##_arg.Out(),
#define SV_PASS_PSAO_byte(n) n##_arg.Out(),

// After a successful call: what came back, into the caller's variable.
#define SV_EACH_POST(seq) SV_POST_A seq(END, )
#define SV_POST_A(k, n) SV_POST_##k(n) SV_NEXT_##k(SV_POST_B)
#define SV_POST_B(k, n) SV_POST_##k(n) SV_NEXT_##k(SV_POST_A)
#define SV_POST_END(n)
#define SV_POST_L(n)
#define SV_POST_S(n)
#define SV_POST_VB(n)
#define SV_POST_VBNZ(n)
#define SV_POST_BSTR(n)
#define SV_POST_PL(n)
#define SV_POST_PS(n)
#define SV_POST_PVB(n) n = n##_arg != VARIANT_FALSE;
#define SV_POST_PBSTR(n) com::BstrToUtf8(n##_arg.Get(), n);
#define SV_POST_PV(n) VariantToNumber(n##_arg, n);
#define SV_POST_PSAI_long(n)
#define SV_POST_PSAI_short(n)
#define SV_POST_PSAI_byte(n)
#define SV_POST_PSAO_long(n) n##_arg.CopyTo(n);
#define SV_POST_PSAO_short(n) n##_arg.CopyTo(n);
#define SV_POST_PSAO_byte(n) n##_arg.CopyTo(n);

#define SV_TYPED_CALL(name, args)                              \
    LONG name(IDispTsSvCommunication* c SV_EACH_TYPED(args)) { \
        Need(c);                                               \
        SV_EACH_PREP(args)                                     \
        LONG ret = 0;                                          \
        CheckStatus(c->name(SV_EACH_PASS(args) & ret));        \
        SV_EACH_POST(args)                                     \
        return Outcome(ret);                                   \
    }

#define SV_MEMBER(name, dispid, iface, method, ...) SV_TYPED_CALL(name, __VA_ARGS__)
#define SV_ARRAY(name, dispid, iface, method, args, outsideParams) SV_TYPED_CALL(name, args)
#define SV_STORE(name, dispid, ...) SV_TYPED_CALL(name, __VA_ARGS__)
#define SV_PROPPUT(name, dispid, kind)                                           \
    void put_##name(IDispTsSvCommunication* c, SV_PUT_TYPED_##kind value) {      \
        SV_PUT_PREP_##kind CheckStatus(Need(c)->put_##name(SV_PUT_PASS_##kind)); \
    }
#define SV_PUT_PREP_A_L
#define SV_PUT_PASS_A_L value
#define SV_PUT_PREP_A_BSTR const com::Bstr text(value);
#define SV_PUT_PASS_A_BSTR text.Get()
#include "outside/svcomm/sv_members.def"

}  // namespace twr::comm::device

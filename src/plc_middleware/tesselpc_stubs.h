// The methods of the server's classes whose family is not built yet: each answers "not supported
// by this server" (0x10000001, E_FAIL), or E_POINTER without a place for the code. The class
// bodies share the forwarding of IUnknown to the object's outer unknown.
#pragma once
#include "platform/com/server.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw {

inline HRESULT NotBuiltYet(LONG* lplRetCode) {
    if (!lplRetCode) return E_POINTER;
    *lplRetCode = kNotSupported;
    return E_FAIL;
}

}  // namespace twr::plcmw

#define TESSELPC_STUB(name, params) \
    HRESULT name params override { return NotBuiltYet(lplRetCode); }
#define TESSELPC_STUBS_OF(Interface) Interface##_METHODS(TESSELPC_STUB)
#define TESSELPC_OUTER_IUNKNOWN                                                                         \
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return OuterQueryInterface(riid, ppv); } \
    ULONG AddRef() override { return OuterAddRef(); }                                                   \
    ULONG Release() override { return OuterRelease(); }

// A class whose families are partly built lists each built method as
//   #define TESSELPC_BUILT_<name> ~, 1
// and declares its interfaces' methods with TESSELPC_METHODS_OF: a built method is declared (the
// class's source defines it), every other one is a stub.
#define TESSELPC_SECOND_(a, b, ...) b
#define TESSELPC_PROBE_(...) TESSELPC_SECOND_(__VA_ARGS__, 0, ~)
#define TESSELPC_CAT_(a, b) a##b
#define TESSELPC_CAT(a, b) TESSELPC_CAT_(a, b)
#define TESSELPC_CHOOSE_0(name, params) TESSELPC_STUB(name, params)
#define TESSELPC_CHOOSE_1(name, params) HRESULT name params override;
#define TESSELPC_METHOD(name, params) \
    TESSELPC_CAT(TESSELPC_CHOOSE_, TESSELPC_PROBE_(TESSELPC_BUILT_##name))(name, params)
#define TESSELPC_METHODS_OF(Interface) Interface##_METHODS(TESSELPC_METHOD)

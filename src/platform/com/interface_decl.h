// Interfaces declared from one list of methods.
//
// A server writes each interface once, as a list of its own methods in slot order:
//   #define IFooV2_METHODS(M) M(Open, (LONG lMode, LONG* lplRetCode)) M(Close, (LONG* lplRetCode))
//   TWR_COM_INTERFACE(IFooV2, IFooV1, "{...}", IFooV2_METHODS)
// declares `struct IFooV2 : IFooV1` with `kIid`, `using Base = IFooV1;` and `kMethodCount` (the
// methods after the three of IUnknown, the inherited ones included), every method a pure virtual
// returning HRESULT. A version derives from the one before and appends its methods, so the vtable
// of the newest version serves every older one and the count cannot drift from the list.
#pragma once
#include <type_traits>

#include "platform/com/com.h"

namespace twr::com::detail {

// Methods an interface adds after IUnknown's three, its bases' included.
template <class T>
constexpr int MethodCountOf() {
    if constexpr (std::is_same_v<T, IUnknown>) {
        return 0;
    } else {
        return T::kMethodCount;
    }
}

}  // namespace twr::com::detail

#define TWR_COM_METHOD_DECLARE(name, params) virtual HRESULT name params = 0;
#define TWR_COM_METHOD_COUNT(name, params) +1

#define TWR_COM_INTERFACE(Name, BaseInterface, iidText, METHODS)                            \
    struct Name : BaseInterface {                                                           \
        static constexpr IID kIid = twr::com::MakeGuid(iidText);                            \
        using Base = BaseInterface;                                                         \
        static constexpr int kMethodCount =                                                 \
            twr::com::detail::MethodCountOf<BaseInterface>() METHODS(TWR_COM_METHOD_COUNT); \
        METHODS(TWR_COM_METHOD_DECLARE)                                                     \
                                                                                            \
    protected:                                                                              \
        ~Name() = default;                                                                  \
    };

// The 74 custom interfaces of the middleware server TesselPc, declared from tesselpc_interfaces.def.
// Header only: a client or another server includes it without linking TesselPc.
//
// Every version of a chain derives from the one before and appends its methods, so one object
// implementing the newest version answers every version by one pointer. TesselPcInterfaceKeys
// lists every interface with its name, for the interface keys of the registration.
#pragma once
#include <string>
#include <vector>

#include "platform/com/interface_decl.h"
#include "plc_middleware/compiler_records.h"
#include "plc_middleware/plc_records.h"

#define TESSELPC_INTERFACE(Name, Base, iidText, METHODS) TWR_COM_INTERFACE(Name, Base, iidText, METHODS)
#define TESSELPC_CHAIN(First, Newest)
#include "plc_middleware/tesselpc_interfaces.def"
#undef TESSELPC_INTERFACE
#undef TESSELPC_CHAIN

namespace twr::plcmw {

struct TesselPcInterface {
    IID iid;
    const char* name;
    int methodCount;  // after the three of IUnknown, inherited ones included
};

// Every interface of the server, in the order of the list.
inline const std::vector<TesselPcInterface>& TesselPcInterfaces() {
#define TESSELPC_INTERFACE(Name, Base, iidText, METHODS) TesselPcInterface{Name::kIid, #Name, Name::kMethodCount},
#define TESSELPC_CHAIN(First, Newest)
    static const std::vector<TesselPcInterface> list{
#include "plc_middleware/tesselpc_interfaces.def"
    };
#undef TESSELPC_INTERFACE
#undef TESSELPC_CHAIN
    return list;
}

}  // namespace twr::plcmw

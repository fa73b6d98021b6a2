// The COM module of the server TesselPc: every live object of its classes holds a lock on it.
#include "platform/com/server.h"

namespace twr::plcmw {

com::Module& TesselPcModule() {
    static com::Module module;
    return module;
}

}  // namespace twr::plcmw

// A client process of the middleware's foundation: starts the module, loads the communication
// library the registry names, and opens and closes a session to a PLC through the binder, one
// line a step ("load 0", "new 0", "open 0", "close 0", "delete 0"; a failing step shows its code
// in hexadecimal and ends the run with status 1).
//   plc_middleware_client HOST [CPU-TYPE]
// HOST is the communication library's host text ("127.0.0.1:48100", "plcsim:plc1").
#include <cstdio>
#include <cstdlib>
#include <string>

#include "outside/plc/plccomm/plccomm.h"
#include "platform/com/com.h"
#include "plc_middleware/module_state.h"
#include "plc_middleware/record_copies.h"

namespace {

bool Step(const char* what, std::int32_t code) {
    if (code == 0) {
        std::printf("%s 0\n", what);
    } else {
        std::printf("%s 0x%08x\n", what, static_cast<unsigned>(code));
    }
    return code == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace twr::plcmw;
    if (argc < 2) {
        std::fprintf(stderr, "usage: plc_middleware_client HOST [CPU-TYPE]\n");
        return 2;
    }
    ModuleStart();
    int status = 1;
    PLC_H handle = 0;
    if (Step("load", EnsureCommLibraryLoaded()) && Step("new", CommLibrary->ObjectNew(&handle))) {
        const std::u16string host = twr::com::Utf8ToUtf16(argv[1]);
        tagSTIECMOPEN open{};
        open.lCpuType = argc > 2 ? static_cast<std::int32_t>(std::strtol(argv[2], nullptr, 0)) : 0xFFFF;
        open.lProtocolType = twr::plc::kNetworkProtocolType;
        open.lTimeOut = 2000;
        open.lpcwszHostAddress = host.c_str();
        LibraryOpenRecord record;
        if (OpenRecordToLibrary(open, record) == 1 && Step("open", CommLibrary->Open(handle, record.Get())) &&
            Step("close", CommLibrary->Close(handle)))
            status = 0;
        if (!Step("delete", CommLibrary->ObjectDelete(handle))) status = 1;
    }
    ModuleExit();
    return status;
}

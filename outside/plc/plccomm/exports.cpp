// Every entry of the communication library's table, exported under its name. An entry the model
// does not cover answers "not supported" (0x01800001) and touches none of its arguments; the
// entries the model covers (plccomm.cpp) replace these weak definitions when the library is linked.
#include "outside/plc/abi/plc_library_abi.h"

#define PLC_COMM_ENTRY(name, words, args) \
    extern "C" __attribute__((weak, visibility("default"))) int32_t name args { return PLC_COMM_NOT_SUPPORTED; }
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY

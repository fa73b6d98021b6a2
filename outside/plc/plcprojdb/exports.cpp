// Every entry of the project database's table, exported under its name. An entry the library does
// not cover answers its "not supported" code and touches none of its arguments; the entries it
// covers (projdb.cpp) replace these weak definitions when it is linked.
#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/plcprojdb/plcprojdb.h"

#define PLC_PROJDB_ENTRY(name, words, args) \
    extern "C" __attribute__((weak, visibility("default"))) int32_t name args { return PLC_PROJDB_NOT_SUPPORTED; }
#include "outside/plc/abi/plc_projdb_entries.def"
#undef PLC_PROJDB_ENTRY

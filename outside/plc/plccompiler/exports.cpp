// Every entry of the compiler's table, exported under its name. An entry the library does not
// cover answers its "not supported" code and touches none of its arguments; the entries it covers
// (compiler.cpp, address.cpp) replace these weak definitions when it is linked.
#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/plccompiler/plccompiler.h"

#define PLC_COMPILER_ENTRY(name, words, args) \
    extern "C" __attribute__((weak, visibility("default"))) int32_t name args { return PLC_COMPILER_NOT_SUPPORTED; }
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY

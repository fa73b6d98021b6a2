// Every entry of the code converter's table, exported under its name. An entry the model does not
// cover yet answers the converter's "not supported" code and touches none of its arguments; the
// entries the converter covers (plcconv.cpp) replace these weak definitions when it is linked.
#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/plcconv/plcconv.h"

#define PLC_CONV_ENTRY(name, words, args) \
    extern "C" __attribute__((weak, visibility("default"))) int32_t name args { return PLC_CONV_NOT_SUPPORTED; }
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY

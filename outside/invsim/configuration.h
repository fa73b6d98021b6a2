// The inverter configuration key, written from a description: the words and ids the inverter
// servers read (none of them is compiled into a server or the simulator).
#pragma once
#include "outside/invsim/description.h"
#include "platform/wintypes.h"

namespace twr::invsim {

// HKEY_LOCAL_MACHINE key of the inverter configuration.
inline constexpr const char* InverterConfigurationKey = "SOFTWARE\\KORVANE\\TesselInv\\Inverter";

// Writes "ParamClearWord0" to "ParamClearWord2", "NetParamClearWord0", "NetParamClearWord1",
// "ResetWord", "ErrorHistoryResetWord", "Level2Command", "Level2Word", "Level3Command",
// "Level3Word", "BufferingStartWord", "BufferingStopWord" (REG_SZ, four upper-case hexadecimal
// digits) and "UsbVendorId", "UsbProductId" (REG_DWORD). Returns the registry's error (0 on
// success).
LONG WriteInverterConfiguration(const InverterDescription& description);

}  // namespace twr::invsim

// The inverter configuration key, written from a description: the words and ids the inverter
// servers read (none of them is compiled into a server or the simulator).
#pragma once
#include "outside/invsim/description.h"
#include "platform/wintypes.h"

namespace twr::invsim {

// HKEY_LOCAL_MACHINE key of the inverter configuration, and the names of its values: the one
// definition of its layout, for the simulator that writes it and the servers that read it.
inline constexpr const char* InverterConfigurationKey = "SOFTWARE\\KORVANE\\TesselInv\\Inverter";
// The fixed words the inverter requires (REG_SZ, four hexadecimal digits): parameter clear per
// type, the network's parameter clear per type, reset, error-history reset, the start and stop of
// the high-speed monitor buffering, and the command code and access word of access levels 2 and 3.
inline constexpr const char* ParamClearWordNames[3] = {"ParamClearWord0", "ParamClearWord1", "ParamClearWord2"};
inline constexpr const char* NetParamClearWordNames[2] = {"NetParamClearWord0", "NetParamClearWord1"};
inline constexpr const char* ResetWordName = "ResetWord";
inline constexpr const char* ErrorHistoryResetWordName = "ErrorHistoryResetWord";
inline constexpr const char* BufferingStartWordName = "BufferingStartWord";
inline constexpr const char* BufferingStopWordName = "BufferingStopWord";
inline constexpr const char* Level2CommandName = "Level2Command";
inline constexpr const char* Level2WordName = "Level2Word";
inline constexpr const char* Level3CommandName = "Level3Command";
inline constexpr const char* Level3WordName = "Level3Word";
// The USB ids of the inverters (REG_DWORD).
inline constexpr const char* UsbVendorIdName = "UsbVendorId";
inline constexpr const char* UsbProductIdName = "UsbProductId";

// Writes "ParamClearWord0" to "ParamClearWord2", "NetParamClearWord0", "NetParamClearWord1",
// "ResetWord", "ErrorHistoryResetWord", "Level2Command", "Level2Word", "Level3Command",
// "Level3Word", "BufferingStartWord", "BufferingStopWord" (REG_SZ, four upper-case hexadecimal
// digits) and "UsbVendorId", "UsbProductId" (REG_DWORD). Returns the registry's error (0 on
// success).
LONG WriteInverterConfiguration(const InverterDescription& description);

}  // namespace twr::invsim

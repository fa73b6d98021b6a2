// The fixed words the inverter in use requires (parameter clear, reset, error-history reset, the
// start and stop of the high-speed monitor buffering),
// read from the inverter configuration key HKLM\SOFTWARE\KORVANE\TesselInv\Inverter: REG_SZ
// values of four hexadecimal digits. None is compiled in: a word that is missing or not four
// hexadecimal digits makes its operation report 80A00107h (not available) with a trace line.
#pragma once
#include <cstdint>

namespace twr::inverter {

inline constexpr const char* kInverterConfigurationKey = "SOFTWARE\\KORVANE\\TesselInv\\Inverter";

inline constexpr const char* kParamClearWordNames[3] = {"ParamClearWord0", "ParamClearWord1", "ParamClearWord2"};
inline constexpr const char* kNetParamClearWordNames[2] = {"NetParamClearWord0", "NetParamClearWord1"};
inline constexpr const char* kResetWordName = "ResetWord";
inline constexpr const char* kErrorHistoryResetWordName = "ErrorHistoryResetWord";
inline constexpr const char* kBufferingStartWordName = "BufferingStartWord";
inline constexpr const char* kBufferingStopWordName = "BufferingStopWord";

// The word named `name`; false (and a trace line) when the key has no usable value of that name.
bool ReadInverterWord(const char* name, std::uint16_t& word);

}  // namespace twr::inverter

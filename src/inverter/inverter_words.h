// The fixed words the inverter in use requires (parameter clear, reset, error-history reset, the
// start and stop of the high-speed monitor buffering),
// read from the inverter configuration key (outside/invsim/configuration.h holds its layout): REG_SZ
// values of four hexadecimal digits. None is compiled in: a word that is missing or not four
// hexadecimal digits makes its operation report 80A00107h (not available) with a trace line.
#pragma once
#include <cstdint>

#include "outside/invsim/configuration.h"

namespace twr::inverter {

// The word named `name`; false (and a trace line) when the key has no usable value of that name.
bool ReadInverterWord(const char* name, std::uint16_t& word);

}  // namespace twr::inverter

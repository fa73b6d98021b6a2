// The positioning programs' block as the simulated amplifier keeps it: its form and the check a
// written block must pass.
#pragma once
#include "platform/wintypes.h"

namespace twr::svcomm {

// The positioning programs' block: 126 words, word 0 the marker (the end word of every program).
inline constexpr int kProgramBlockWords = 126;
inline constexpr LONG kProgramMarker = 0x01000000;
// The sum of words 0-124 as unsigned numbers, modulo 2^32.
LONG ProgramBlockChecksum(const LONG* block);
// SV_OK for a block the amplifier takes: the marker in word 0, start bytes (words 121-122) of at
// most 120, the checksum in word 125; else SV_PROGRAM_BLOCK or SV_PROGRAM_CHECKSUM.
LONG CheckProgramBlock(const LONG* block);

}  // namespace twr::svcomm

// The positioning programs between the PC and the amplifier (module prgtest): all eight travel
// as one block of 126 words with a checksum; reading turns the words back into text and checks
// it again, writing checks every program first and verifies by reading back, and the comparison
// lists each step that differs in the Program Data window's list (through a ProgramCompareView).
// GUI thread only; every call reaches the amplifier through CurrentComm.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "testrun/program_compiler.h"

namespace twr::testrun {

// Word 0 the marker, 1-120 the programs' words packed, 121-122 the start bytes of programs 0-3
// and 4-7 (program 0 and 4 in bits 31-24), 123-124 zero, 125 the checksum of words 0-124.
constexpr int kProgramBlockWords = 126;
using ProgramBlock = std::array<LONG, kProgramBlockWords>;
extern ProgramBlock ProgramTransferBlock;

// The checksum in two 16-bit halves: the sum of the words as unsigned numbers modulo 2^32.
extern LONG ChecksumHigh;
extern LONG ChecksumLow;
void ProgramChecksumReset();
void ProgramChecksumAdd(LONG word);
LONG ProgramChecksumValue();
// The last n characters of n-1 zeros and the value in upper-case hexadecimal.
std::string HexPadded(LONG value, int n);

// Set when the amplifier turned out to be of another model or to hold no positioning data; the
// Program Data window keeps its transfer buttons disabled while it is set.
extern bool ProgramTransferFailed;

// What the comparison asks of the Program Data window.
class ProgramCompareView {
public:
    virtual ~ProgramCompareView() = default;
    virtual void SetHeight(int /*twips*/) {}
    // Makes the compare list visible.
    virtual void ShowCompareList() {}
    virtual void AddCompareEntry(const std::string& /*entry*/) {}
};

// Read modes: for the user (check, store, completion message), or for a comparison (words and
// texts only).
constexpr int kReadForUser = 0;
constexpr int kReadForCompare = 1;

// Fills the eight-program set from the amplifier. False when the read failed (its message shown,
// the set left empty or partly filled).
bool ReadProgramsFromAmp(ProgramSet& table, int mode);
// Checks every program of ProgramTable, writes them to the amplifier and verifies by reading
// back ("9401", or "9413" with the programs that differ; a failed read-back only shows its own
// message).
void WriteProgramsToAmp();
// Lists every step whose word differs from the amplifier's. True when nothing differs or the
// comparison did not start (a failed read shows only its own message), false when differences
// were listed.
bool CompareProgramsWithAmp(ProgramCompareView& view);

void ResetProgramTransfer();

}  // namespace twr::testrun

// The common program layout (the P-code the code converter and the compiler hand to the ladder
// software): a 64-byte header block, a block with the program's form, comment, set values and
// section, then the model's instruction stream.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/model/program.h"

namespace twr::plc {

// Forms of a program kept in the common layout's block.
enum Form : std::uint8_t {
    kFormList = 1,
    kFormMcode = 2,
    kFormLadder = 3,
    kFormSfc = 4,
    kFormMicro = 5,
};

// A program in the common layout: the 64-byte header (title item of 32 spaces, CPU type item,
// program type), u16 L and a block of L bytes {u8 form, u8 0, u16 comment length, comment, u16
// set-value count, 6 bytes per set value, the two extended set-value devices of 6 bytes, u16
// section length, section}, then the code: the model's instruction stream, ending with END.
struct CommonProgram {
    std::uint8_t form = kFormList;
    std::uint8_t programType = 0;  // 0 a sequence program, 1 an SFC program
    std::string comment;
    std::vector<PlcThreeWords> setValues;  // {kind, number, set value}
    PlcDeviceName timerSetDevice{}, counterSetDevice{};
    std::vector<std::uint8_t> section;  // the SFC chart, or the micro-code's SFC information
    // A part of a program (a partial transfer): the header's step-range item names its steps.
    bool hasRange = false;
    std::uint32_t firstStep = 0, stepCount = 0;
    Program program;
};
constexpr std::size_t kLayoutHeader = 64;
constexpr std::size_t kMaxSetValues = 512;
constexpr std::size_t kMaxComment = 4096;

// The layout's bytes; false when the block would not fit its 16-bit length.
bool EncodeLayout(std::uint32_t cpuType, const CommonProgram& program, std::vector<std::uint8_t>& bytes);
// Reads a layout, every length checked; false when it does not hold. A code must end with END
// unless the header names a step range (a part) or `whole` is false (a run-write's rung).
bool DecodeLayout(const void* bytes, std::int64_t size, CommonProgram& program, bool whole = true);

}  // namespace twr::plc

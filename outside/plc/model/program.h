// The simulated PLC's program: a small instruction set, its instruction stream, the PLC's program
// layout (a 16-byte header and the stream) and the instruction-list text form (one instruction per
// line, ";" starts a comment). This one encoding is what the code converter and the compiler
// produce and read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "outside/plc/model/devices.h"

namespace twr::plc {

enum class Op : std::uint8_t {
    LD = 1,
    LDI,
    AND,
    ANI,
    OR,
    ORI,
    ANB,
    ORB,
    OUT,
    SET,
    RST,
    PLS,
    PLF,
    MOV,
    ADD,
    SUB,
    INC,
    DEC,
    LDEQ,
    LDLT,
    LDGT,
    OUTT,  // OUT of a timer with its K set value (100 ms units)
    OUTC,  // OUT of a counter with its K set value
    END,
};

struct Operand {
    bool constant = false;  // K value
    DeviceCode code = DeviceCode::D;
    std::int32_t value = 0;  // the device number, or the constant
};

struct Instruction {
    Op op = Op::END;
    std::vector<Operand> operands;
};

// The mnemonic of an operation ("LD=", "OUT" for a timer or counter coil too).
std::string Mnemonic(Op op);
// Steps an instruction takes in the PLC's program memory.
int Steps(Op op);
// The operand count of an operation, -1 for an unknown one.
int OperandCount(Op op);
// Whether an operation builds the condition (LD ... ORB, the comparisons) rather than using it.
bool IsCondition(Op op);

struct Program {
    std::vector<Instruction> instructions;  // ends with END
    int TotalSteps() const;
};

// Parses instruction-list text; false with `error` "line N: ..." naming the first faulty line.
// A program without END gets one.
bool ParseProgram(const std::string& text, Program& program, std::string& error);
// The line a parse error names ("line N: ..."), 0 when it names none.
std::int32_t ErrorLine(const std::string& error);
// The instruction-list text of a program (what ParseProgram reads back).
std::string ProgramText(const Program& program);

// The layout: header {"PLCP", u16 version 1, u16 instructions, u32 steps, u32 stream bytes}, then
// per instruction {u8 op, u8 operand count, per operand {u8 kind 0 device / 1 constant, u8 device
// code, i32 value}}, little-endian. The count holds at most kMaxProgramInstructions: a longer
// program does not fit the layout, and whoever encodes one refuses it first.
constexpr std::size_t kMaxProgramInstructions = 0xFFFF;
std::vector<std::uint8_t> EncodeProgram(const Program& program);
// The instruction stream alone (the layout without its header); false when it is not a stream of
// whole, known instructions.
std::vector<std::uint8_t> EncodeStream(const Program& program);
bool DecodeStream(const std::uint8_t* bytes, std::size_t size, Program& program);
// False when the bytes are not a program of this layout (every count and length checked).
bool DecodeProgram(const std::vector<std::uint8_t>& bytes, Program& program);

// A part of a program (a partial transfer, the code of a run-write): the layout with version 2 and a
// 20-byte header {"PLCP", u16 2, u16 instructions, u32 steps, u32 stream bytes, u32 first step}, the
// instructions from the first step on (whole instructions, END not required).
std::vector<std::uint8_t> EncodeProgramPart(const Program& part, std::uint32_t firstStep);
bool DecodeProgramPart(const std::vector<std::uint8_t>& bytes, Program& part, std::uint32_t& firstStep);

// An SFC program as the PLC keeps it: {"PLCS", u16 version 1, u16 0, u32 program bytes P, u32 chart
// bytes C, u32 micro-code area size}, the program in the layout above (P bytes), the chart (C
// bytes, as the code converter keeps it).
std::vector<std::uint8_t> EncodeSfcProgram(const Program& program, const std::vector<std::uint8_t>& chart,
                                           std::uint32_t miconSize);
bool DecodeSfcProgram(const std::vector<std::uint8_t>& bytes, Program& program, std::vector<std::uint8_t>& chart,
                      std::uint32_t& miconSize);

// The index of the instruction that starts at `step`, -1 when no instruction starts there (the
// step lies inside one, or past the program); the program's instruction count for the step after
// its last instruction.
std::int64_t InstructionAtStep(const Program& program, std::int64_t step);
// Replaces the instructions from `firstStep` that take `oldSteps` steps by `changed` (a run-write);
// false when the range does not start and end at instruction boundaries.
bool PatchProgram(Program& program, std::uint32_t firstStep, std::uint32_t oldSteps, const Program& changed);

}  // namespace twr::plc

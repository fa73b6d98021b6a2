// Inside the code converter: its instances, the common program layout (the P-code), the M-code
// words and the checks against the caller's device range table, shared by the frame, the program
// forms and the ladder.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/model/common_layout.h"
#include "outside/plc/model/layouts.h"
#include "outside/plc/model/program.h"
#include "outside/plc/plcconv/plcconv.h"

namespace twr::plc::conv {

struct Instance {
    std::mutex lock;
    std::uint32_t cpuType = 0;     // 0: not opened
    std::int32_t projectType = 0;  // the ladder software's project type of OpenTransLDR, 0 after Open
    std::vector<std::int32_t> versions;
    std::int32_t errorOffset = 0;     // step, line or byte of the last conversion error
    std::uint32_t restReference = 0;  // the rest of the last M-code, valid until the next conversion
    int pendingLadderWidth = 0;       // the grid width of a ladder conversion's first pass
    ~Instance();
    void DropRest();
};

// The instance of a handle, or null.
std::shared_ptr<Instance> Find(PLC_H handle);
// An opened instance, or the code that says why there is none.
std::int32_t Opened(PLC_H handle, std::shared_ptr<Instance>& in);

// The form an instruction list is kept as: a ladder when the model's ladder can draw it.
std::uint8_t ListForm(const Program& program);
// Checks the operands against the caller's range table, noting the step of the first outside it:
// 0, the out-of-range code, or the argument code for a table whose lengths do not hold.
std::int32_t CheckRange(Instance& in, const void* rangeTable, const Program& program);
// A 6-byte device name passed by value in two argument words.
PlcDeviceName NameFromWords(PLC_I low, PLC_I high);

// The step at which instruction `index` starts.
std::int32_t StepOf(const Program& program, std::size_t index);

// M-code: per instruction a word {operation | operand count << 8}, then per operand two words
// {0 device / 1 constant | device code << 8} and {number or constant}.
void AppendMcode(const Instruction& instruction, std::vector<std::uint32_t>& words);
// Reads one instruction at `at`; false when the words there are not a whole, known instruction.
bool ReadMcode(const std::uint32_t* words, std::size_t count, std::size_t& at, Instruction& instruction);

// The index of the first instruction with a device operand outside the range table block
// {6 + 4N, 0x2000, N, entries}, -1 when all are inside; -2 when the block's lengths do not hold.
std::int64_t FirstOutsideRange(const void* rangeTable, const Program& program);
// The count of a device kind in a range table block; -1 when the kind is not in it, -2 when the
// block's lengths do not hold.
std::int32_t RangeCount(const void* block, std::uint8_t code);

// The index of the first instruction the model's ladder cannot draw, -1 when it draws them all.
std::int64_t FirstUndrawable(const Program& program);

// Common comments {u32 count, per comment {u8 device code, u8 0, u32 number, u16 length, text}}:
// read with every length checked (0, or the code with the byte offset noted; `offsets` gets each
// comment's offset), and written.
std::int32_t ReadCommonComments(Instance& in, const std::uint8_t* bytes, std::size_t size,
                                std::vector<DeviceComment>& comments, std::vector<std::size_t>* offsets = nullptr);
std::vector<std::uint8_t> CommonComments(const std::vector<DeviceComment>& comments);

// The two-pass hand-over: the size always, the bytes when a target is given and the caller's size
// variable (the size the first pass reported) holds them.
std::int32_t HandOut(const std::vector<std::uint8_t>& bytes, void* target, std::int32_t* size);

// A 32-bit word of a parameter block read or written without alignment.
std::uint32_t Word(const void* block, std::size_t index);
void SetWord(void* block, std::size_t index, std::uint32_t value);

}  // namespace twr::plc::conv

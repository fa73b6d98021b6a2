// The code converter's transfer layouts: programs between the common layout and the PLC's program
// layout (whole, in parts, as run-write code) loaded into the simulated PLC, the signal-flow table
// and the PLC's file list.
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/model/cpu_types.h"
#include "outside/plc/model/layouts.h"
#include "outside/plc/model/program.h"
#include "plcconv_fixture.h"

namespace twr::plc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the converter's transfer calls in both directions and checks the results by three routes:
// the way back through the converter, the model's own decoders, and a run on the simulated PLC.
// The helpers hold the calling pattern these conversions share: a first call with a null target
// reports the size, a second fills a buffer of that size, and a 0xEE byte behind it shows whether
// more was written. A test has to open the handle for a CPU type first, because the helpers do
// not. ToPlc and ToCommon serve the program layouts, TwoPasses takes other conversions as a
// lambda, and Counted turns a PLC program into the answer of a run.
class PlcConvTransferTest : public PlcConvTest {
protected:
    // The common code in the PLC's layout, in two passes; nothing written past the reported size.
    std::int32_t ToPlc(const Bytes& common, std::int32_t partial, Bytes& plc, const void* rangeTable = nullptr) {
        // The conversion takes its source through a non-const pointer, while the tests keep their
        // inputs const to compare against them later.
        auto* c = const_cast<std::uint8_t*>(common.data());
        const auto size = static_cast<std::int32_t>(common.size());
        auto* table = const_cast<void*>(rangeTable);
        std::int32_t length = 0;
        // A refusal in this size pass returns before `plc` is touched, so the caller's earlier
        // bytes stay. The first program test counts on that: it goes on using `part` after two
        // refused calls.
        if (const auto r = general.ChangeCommonProgToCPU(generalHandle, c, size, nullptr, &length, table, partial))
            return r;
        // One byte more than reported: for a length of 100 the vector holds 101 bytes, and the
        // byte at index 100 must still be 0xEE after the second pass.
        plc.assign(static_cast<std::size_t>(length) + 1, 0xEE);
        if (const auto r = general.ChangeCommonProgToCPU(generalHandle, c, size, plc.data(), &length, table, partial))
            return r;
        // A non-fatal check, because a fatal ASSERT returns without a value and does not compile
        // in a function that returns a code.
        EXPECT_EQ(plc.back(), 0xEE);
        // With the guard gone the vector's size is exactly the reported length, which matters
        // because callers compare whole vectors and pass size() on as the block size.
        plc.pop_back();
        return 0;
    }
    // The counterpart of ToPlc with the same guard byte. The block's size goes in twice, as the
    // third argument and again as the last one.
    std::int32_t ToCommon(const Bytes& plc, std::int32_t partial, Bytes& common) {
        auto* p = const_cast<std::uint8_t*>(plc.data());
        const auto size = static_cast<std::int32_t>(plc.size());
        std::int32_t length = 0;
        if (const auto r = general.ChangeCPUProgToCommon(generalHandle, p, size, nullptr, &length, nullptr, nullptr,
                                                         partial, 0, 0, 0, 0, size))
            return r;
        common.assign(static_cast<std::size_t>(length) + 1, 0xEE);
        if (const auto r = general.ChangeCPUProgToCommon(generalHandle, p, size, common.data(), &length, nullptr,
                                                         nullptr, partial, 0, 0, 0, 0, size))
            return r;
        EXPECT_EQ(common.back(), 0xEE);
        common.pop_back();
        return 0;
    }
    // A program in the PLC's layout loaded through the simulator's control ("load-code") and run:
    // the value of D0 after three rising edges of the input, as the control answers it.
    std::string Counted(const Bytes& plc, const char* input = "X0") {
        const std::string file = (tempDir / "program.plc").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the simulator opens the file. The name is the same for each call, and opening it
        // truncates what the previous call left.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(plc.data()), static_cast<std::streamsize>(plc.size()));
        // Each call builds its own simulator, so D0 and the contacts of an earlier run cannot leak
        // into the next count.
        Simulator simulator;
        PlcConfig config;
        config.name = "conv2";
        config.stepped = true;
        std::string error;
        // Failures come back as text in place of the count. A test that expects "ok 3" then prints
        // the reason when it fails.
        if (!simulator.Add(config, error)) return error;
        // rfind with position 0 is a prefix test: these two answers may carry more text after
        // "ok", whereas the input and step lines below must answer exactly "ok".
        for (const std::string& line : {"load-code conv2 " + file, std::string("run conv2")})
            if (const std::string answer = simulator.Control(line); answer.rfind("ok", 0) != 0) return answer;
        // Each round sets the input to 1 and back to 0 with a step after both, so the PLC sees the
        // low level before the next rise. Without the return to 0 the three rounds would hold one
        // edge, not three.
        for (int k = 0; k < 3; ++k)
            for (const std::string& line : {"input conv2 " + std::string(input) + " 1", std::string("step conv2 20"),
                                            "input conv2 " + std::string(input) + " 0", std::string("step conv2 20")})
                if (const std::string answer = simulator.Control(line); answer != "ok") return answer;
        return simulator.Control("get conv2 D0");
    }
    // A conversion in its two passes (the first with a null target); the second pass's code, the
    // first's when it fails. Nothing may be written past the size the first pass reported.
    std::int32_t TwoPasses(const std::function<std::int32_t(void*, std::int32_t*)>& convert, Bytes& out) {
        // Both passes share this variable: the first sets it, and the second receives it as the
        // size of the target.
        std::int32_t size = 0;
        const std::int32_t first = convert(nullptr, &size);
        // These two codes still come with a size and a converted block, so they go on to the
        // second pass. Other codes end here and leave `out` as it was.
        if (first != 0 && first != PLC_CONV_UNKNOWN_PARAMETER && first != PLC_CONV_DEVICE_SKIPPED) return first;
        out.assign(static_cast<std::size_t>(size) + 1, 0xEE);
        const std::int32_t second = convert(out.data(), &size);
        // The size pass must already know the final verdict. A caller that allocates after a 0
        // should not meet a new code on the fill.
        EXPECT_EQ(second, first);
        EXPECT_EQ(out.back(), 0xEE);
        // Cuts to the size the second pass left, which drops the guard byte and also shows a
        // second size that differs from the first.
        out.resize(static_cast<std::size_t>(size));
        return second;
    }
    // The common code of a rung: the list's code without its END.
    Bytes Rung(const std::string& list) {
        // Pcode closes the code with an END even when the list names none. END takes the last two
        // bytes here, and a rung for run-write must not carry it.
        Bytes common = Pcode(list);
        common.resize(common.size() - 2);
        return common;
    }
};

// The round trip alone would still pass if both directions shared one mistake, so the PLC block is
// also decoded by the model and run. The later steps reuse `part`, `plc` and `common` as inputs of
// the wrong kind.
TEST_F(PlcConvTransferTest, ProgramToThePlcLayoutAndBackWholeAndInParts) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    const std::string sample = ReadText(TWR_SOURCE_PLC_DATA_DIR "/sample.il");
    const Bytes common = Pcode(sample);
    Bytes plc, back;
    ASSERT_EQ(ToPlc(common, 0, plc), 0);
    Program program, parsed;
    std::string error;
    ASSERT_TRUE(ParseProgram(sample, parsed, error));
    // Two independent ways to the same program: the list parsed as text, and the converter's block
    // decoded by the model. Comparing their texts checks the converter without using its own way
    // back.
    ASSERT_TRUE(DecodeProgram(plc, program));
    EXPECT_EQ(ProgramText(program), ProgramText(parsed));
    ASSERT_EQ(ToCommon(plc, 0, back), 0);
    EXPECT_EQ(back, common);
    EXPECT_EQ(Counted(plc), "ok 3");  // loaded through the simulator's control, it runs

    // Steps 5 to 9 (LD T0, OUT T1 K10), named by the common header's step-range item.
    Bytes ranged = common;
    // From its third byte the item holds two 32-bit numbers, low byte first: the first step, 5,
    // and the count of steps, 5. That gives steps 5 to 5 + 5 - 1 = 9.
    const std::uint8_t item[10] = {10, 4, 5, 0, 0, 0, 5, 0, 0, 0};
    // The item overwrites header bytes in place, so the block keeps its length. `common` stays
    // without a range and serves below as the partial transfer that names none.
    std::memcpy(ranged.data() + 43, item, sizeof item);
    Bytes part;
    ASSERT_EQ(ToPlc(ranged, 1, part), 0);
    Program steps;
    std::uint32_t first = 0;
    ASSERT_TRUE(DecodeProgramPart(part, steps, first));
    // The part carries its own first step, so the decoder can tell where the two instructions
    // belong in the program.
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(ProgramText(steps), "LD T0\nOUT T1 K10\n");
    EXPECT_EQ(Counted(part).rfind("error", 0), 0u);  // a part is no program the PLC can run alone
    Bytes partCommon, again;
    ASSERT_EQ(ToCommon(part, 1, partCommon), 0);
    EXPECT_EQ(List(Bytes(partCommon)), "LD T0\nOUT T1 K10\n");
    ASSERT_EQ(ToPlc(partCommon, 1, again), 0);  // the part's own common code names the same steps
    EXPECT_EQ(again, part);
    // A range that starts inside an instruction, and a partial transfer without a range.
    ranged[45] = 4;
    // Starts at a value that no step has, so an offset the call did not set cannot pass for a
    // correct one.
    std::int32_t offset = -1;
    EXPECT_EQ(ToPlc(ranged, 1, part), PLC_CONV_INPUT);
    ASSERT_EQ(general.GetErrorOffset(generalHandle, &offset), 0);
    // The offset is in steps: byte 45 is the low byte of the range's first step, changed from 5 to
    // 4, and step 4 is where the conversion stopped.
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(ToPlc(common, 1, part), PLC_CONV_INPUT);

    // Blocks of another kind: a part read as a whole program, a whole one as a part, the common
    // layout itself; nothing is written.
    for (const Bytes* wrong : std::initializer_list<const Bytes*>{&part, &plc, &common}) {
        // The flag is deliberately the wrong one: the whole program is announced as a part, while
        // the part and the common block are announced as whole programs.
        const std::int32_t partial = wrong == &plc ? 1 : 0;
        // Called directly and with ample room, not through ToCommon. ToCommon would stop after its
        // null pass, and a stray write into the target could never show.
        Bytes target(4096, 0xEE);
        std::int32_t length = 4096;
        auto* p = const_cast<std::uint8_t*>(wrong->data());
        const auto size = static_cast<std::int32_t>(wrong->size());
        EXPECT_EQ(general.ChangeCPUProgToCommon(generalHandle, p, size, target.data(), &length, nullptr, nullptr,
                                                partial, 0, 0, 0, 0, size),
                  PLC_CONV_INPUT);
        EXPECT_EQ(target, Bytes(4096, 0xEE));
    }
    // A device outside the caller's range table (2,048 X only).
    const std::uint8_t table[10] = {10, 0, 0x00, 0x20, 1, 0, 0x01, 1, 0x00, 0x08};
    // The table's last two bytes, 0x00 and 0x08, are 0x0800 = 2,048 with the low byte first. It
    // lists no T, so the timer contact in the program's first instruction is already refused.
    EXPECT_EQ(ToPlc(common, 0, plc, table), PLC_CONV_OUT_OF_RANGE);
    ASSERT_EQ(general.GetErrorOffset(generalHandle, &offset), 0);
    EXPECT_EQ(offset, 0);  // LDI T1
}

// Follows a run-write from end to end: convert the old and the new rung, replace the one by the
// other in the decoded program, encode it again and run it. The old rung is converted for its step
// count, because the new code does not say how many steps it replaces.
TEST_F(PlcConvTransferTest, RunWriteOfAChangedRungPatchesTheRunningProgram) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    Bytes plc;
    ASSERT_EQ(ToPlc(Pcode(ReadText(TWR_SOURCE_PLC_DATA_DIR "/sample.il")), 0, plc), 0);
    // The counter's rung at step 12 counts X1 in place of X0.
    const Bytes source = Rung("LD X0\nOUT C0 K32767\n"), changed = Rung("LD X1\nOR X2\nOUT C0 K32767\n");
    Bytes codes[2];
    std::int32_t lengths[2] = {};
    // Round 0 takes the rung as it stands in the program, round 1 the rung that replaces it. Both
    // are placed at step 12.
    for (int k = 0; k < 2; ++k) {
        const Bytes& common = k ? changed : source;
        auto* c = const_cast<std::uint8_t*>(common.data());
        const auto size = static_cast<std::int32_t>(common.size());
        std::int32_t length = 0;
        ASSERT_EQ(
            general.ChangeCommonProgToCPURun(generalHandle, c, size, nullptr, &length, 12, nullptr, &lengths[k], 0), 0);
        codes[k].resize(static_cast<std::size_t>(length));
        ASSERT_EQ(general.ChangeCommonProgToCPURun(generalHandle, c, size, codes[k].data(), &length, 12, nullptr,
                                                   &lengths[k], 0),
                  0);
    }
    // LD takes one step and OUT C0 with its constant four, so the old rung fills steps 12 to 16.
    // The added OR makes the new one six steps long, and what follows moves up by one.
    EXPECT_EQ(lengths[0], 5);
    EXPECT_EQ(lengths[1], 6);  // the changed length
    Program running, rung;
    std::uint32_t first = 0;
    ASSERT_TRUE(DecodeProgram(plc, running));
    ASSERT_TRUE(DecodeProgramPart(codes[1], rung, first));
    EXPECT_EQ(first, 12u);
    // Takes out the five old steps from step 12 and puts in the six new ones. Passing the new
    // length here would remove one step of the next rung.
    ASSERT_TRUE(PatchProgram(running, first, static_cast<std::uint32_t>(lengths[0]), rung));
    const Bytes patched = EncodeProgram(running);
    // Both runs are needed: X1 counting shows that the new contact works, and X0 counting nothing
    // shows that the old one is gone. X2 stays untouched by the test, so the OR adds no edges.
    EXPECT_EQ(Counted(patched, "X1"), "ok 3");
    EXPECT_EQ(Counted(patched, "X0"), "ok 0");
    // A patch whose old steps end inside an instruction is refused.
    EXPECT_FALSE(PatchProgram(running, 12, 3, rung));
    // The blocks of a block run-write start at 0.
    std::int32_t length = 0, steps = 0;
    auto* c = const_cast<std::uint8_t*>(changed.data());
    EXPECT_EQ(general.ChangeCommonProgToCPURun(generalHandle, c, static_cast<std::int32_t>(changed.size()), nullptr,
                                               &length, 12, nullptr, &steps, 1),
              PLC_CONV_ARGUMENT);
}

// The table holds one 16-bit sum for each 64 bytes of code. The expected sums are computed here
// byte by byte, independently of the converter.
TEST_F(PlcConvTransferTest, SignalFlowTableOfACode) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    // 25 instructions of 8 bytes: a code of 200 bytes, four chunks, the last of 8 bytes.
    Program program;
    // Each LD names a different X, so the instructions are not copies of each other. With X0 to
    // X24 and one step each, the code has 25 steps.
    for (int n = 0; n < 25; ++n) program.instructions.push_back({Op::LD, {{false, DeviceCode::X, n}}});
    Bytes code = EncodeStream(program);
    ASSERT_EQ(code.size(), 200u);
    std::int32_t count = 0, chunks = 0, steps = 0;
    const auto size = static_cast<std::int32_t>(code.size());
    ASSERT_EQ(general.GetSignalFlowTable(generalHandle, size, code.data(), &count, nullptr, &chunks, &steps), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(chunks, 4);
    EXPECT_EQ(steps, 25);
    // The count is in 16-bit words, so the guard is a fifth word and not a byte.
    std::uint16_t table[5] = {0, 0, 0, 0, 0xEEEE};
    ASSERT_EQ(general.GetSignalFlowTable(generalHandle, size, code.data(), &count, table, &chunks, &steps), 0);
    for (int c = 0; c < 4; ++c) {
        unsigned sum = 0;
        // The second bound matters for the last chunk: it starts at 192 and would run to 255, but
        // the code ends at 200. A full chunk adds up to at most 64 * 255 = 16,320, so the 16-bit
        // sum does not wrap.
        for (std::size_t b = 64 * static_cast<std::size_t>(c); b < code.size() && b < 64u * (c + 1); ++b)
            sum += code[b];
        EXPECT_EQ(table[c], static_cast<std::uint16_t>(sum)) << c;
    }
    EXPECT_EQ(table[4], 0xEEEE);
    // A change of one byte changes its chunk's sum only.
    code[70] = static_cast<std::uint8_t>(code[70] + 1);
    // Byte 70 lies in the second chunk, bytes 64 to 127, so entry 1 grows by one and entry 0 has
    // to stay.
    std::uint16_t changed[4];
    ASSERT_EQ(general.GetSignalFlowTable(generalHandle, size, code.data(), &count, changed, &chunks, &steps), 0);
    EXPECT_EQ(changed[0], table[0]);
    EXPECT_EQ(changed[1], static_cast<std::uint16_t>(table[1] + 1));
    // A target smaller than reported; a code cut inside an instruction.
    count = 3;
    // `changed` really has room for four entries; the refusal comes from the count of 3 passed in,
    // which states the target's capacity.
    EXPECT_EQ(general.GetSignalFlowTable(generalHandle, size, code.data(), &count, changed, &chunks, &steps),
              PLC_CONV_ARGUMENT);
    // 199 bytes leave the 25th instruction with seven of its eight bytes. The null target shows
    // that the size pass already checks the code.
    EXPECT_EQ(general.GetSignalFlowTable(generalHandle, size - 1, code.data(), &count, nullptr, &chunks, &steps),
              PLC_CONV_INPUT);
}

// Builds three entries as the PLC lists them, the system file in the middle. The entry after it
// must then move up to the second place and not leave a gap.
TEST_F(PlcConvTransferTest, FileListWithoutTheSystemEntries) {
    ASSERT_EQ(kd.Open(kdHandle, 0x201, 0), 0);
    const auto entry = [](const char* name, const char* extension, std::uint8_t attribute, std::uint32_t size,
                          const char* title) {
        PlcFileEntry e;
        // The text fields have a fixed width, are padded with spaces and carry no terminator:
        // strlen leaves the zero out. The converter has to trim them to get "MAIN.QPG". The
        // numbers are set after this fill, which would otherwise leave 0x20 bytes in them.
        std::memset(&e, ' ', sizeof e);
        std::memcpy(e.name, name, std::strlen(name));
        std::memcpy(e.extension, extension, std::strlen(extension));
        e.attribute = attribute;
        e.time = 0x5A21;
        e.day = 0x5993;
        e.size = size;
        std::memcpy(e.title, title, std::strlen(title));
        e.fileType = 0x0105;
        return e;
    };
    const PlcFileEntry entries[3] = {entry("MAIN", "QPG", 0x20, 4096, "conveyor line 1"),
                                     entry("SYSTEM", "SYS", kPlcFileSystem, 512, ""),
                                     entry("PARAM", "QPA", 0x01, 1234, "")};
    // A common entry takes 57 bytes against the PLC's 54. There is room for three entries and a
    // guard byte, although two are expected.
    std::uint8_t common[3 * 57 + 1];
    std::memset(common, 0xEE, sizeof common);
    std::int32_t count = 3;
    // `count` goes in as the number of PLC entries, 3, and comes back as the number of listed
    // ones, 2.
    ASSERT_EQ(kd.ChangeCPUFileToCommon(kdHandle, const_cast<PlcFileEntry*>(entries), 3 * 54, common, &count), 0);
    ASSERT_EQ(count, 2);
    PlcFileListEntry first, second;
    // Copied out instead of cast, because the entries lie 57 bytes apart and the second one begins
    // at an odd address offset.
    std::memcpy(&first, common, 57);
    std::memcpy(&second, common + 57, 57);
    EXPECT_STREQ(first.name, "MAIN.QPG");
    EXPECT_EQ(first.fileType, 0x0105);
    EXPECT_EQ(first.attribute, 0x20);
    EXPECT_EQ(first.lastTime, 0x5A21);
    EXPECT_EQ(first.lastDay, 0x5993);
    EXPECT_EQ(first.size, 4096u);
    EXPECT_STREQ(first.title, "conveyor line 1");
    EXPECT_STREQ(second.name, "PARAM.QPA");
    EXPECT_EQ(second.size, 1234u);
    EXPECT_STREQ(second.title, "");
    EXPECT_EQ(common[2 * 57], 0xEE);  // only the listed entries are written
    // A size that is not the count's entries.
    count = 3;
    // Three entries need 3 * 54 = 162 bytes and 108 are announced. The count must come back
    // unchanged, so a caller does not take it for a result.
    EXPECT_EQ(kd.ChangeCPUFileToCommon(kdHandle, const_cast<PlcFileEntry*>(entries), 2 * 54, common, &count),
              PLC_CONV_INPUT);
    EXPECT_EQ(count, 3);
}

// An item is a 16-bit kind, a 16-bit length and that many data bytes, low byte first. An item of a
// kind the model lacks must survive both directions byte for byte.
TEST_F(PlcConvTransferTest, ParametersKeepAnItemOfAnUnknownKind) {
    ASSERT_EQ(general.Open(generalHandle, 0x101, 0), 0);
    // The PLC name, the watchdog time and an item of a kind the model does not know (odd length).
    Bytes common = {1, 0, 16, 0};
    // The explicit length of 16 keeps the four trailing zeros. Without it the string would end at
    // the first zero after 12 characters, and the item's stated length would reach into the next
    // item.
    for (char c : std::string("PRESS-LINE-4\0\0\0\0", 16)) common.push_back(static_cast<std::uint8_t>(c));
    common.insert(common.end(), {3, 0, 2, 0, 200, 0, 0x77, 0x77, 3, 0, 0xA1, 0xA2, 0xA3});
    // Taken after the last insert, since growing the vector may move its storage and leave an
    // earlier pointer dangling.
    auto* c = common.data();
    const auto size = static_cast<std::int32_t>(common.size());
    Bytes plc, back;
    // Towards the PLC the unknown item passes with code 0. The way back is where it is reported,
    // and there the block is delivered all the same.
    ASSERT_EQ(
        TwoPasses(
            [&](void* t, std::int32_t* n) { return general.ChangeCommonParamToCPU(generalHandle, c, size, t, n, 0); },
            plc),
        0);
    // Preset to a value the block does not hold, so the 0 below has to come from the decoder.
    std::uint16_t type = 9;
    std::vector<ParameterItem> items;
    ASSERT_TRUE(DecodeParameters(plc.data(), plc.size(), type, items));
    EXPECT_EQ(type, 0);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].data, Bytes({200, 0}));
    EXPECT_EQ(items[2].kind, 0x7777);
    auto* p = plc.data();
    const auto plcSize = static_cast<std::int32_t>(plc.size());
    EXPECT_EQ(
        TwoPasses([&](void* t,
                      std::int32_t* n) { return general.ChangeCPUParamToCommon(generalHandle, p, plcSize, t, n, 0); },
                  back),
        PLC_CONV_UNKNOWN_PARAMETER);
    EXPECT_EQ(back, common);  // the whole common block, the unknown item with it
    // Another type than stored; a known kind of another length; an item past the block.
    std::int32_t n = 0;
    // The block was stored with type 0 and is asked for as type 1.
    EXPECT_EQ(general.ChangeCPUParamToCommon(generalHandle, p, plcSize, nullptr, &n, 1), PLC_CONV_INPUT);
    Bytes bad = common;
    // Byte 2 is the low byte of the first item's length, 16 in the good block. The kind is known,
    // so a length of 15 is refused.
    bad[2] = 15;
    EXPECT_EQ(general.ChangeCommonParamToCPU(generalHandle, bad.data(), size, nullptr, &n, 0), PLC_CONV_INPUT);
    // One byte less leaves the last item with two of its three data bytes.
    EXPECT_EQ(general.ChangeCommonParamToCPU(generalHandle, c, size - 1, nullptr, &n, 0), PLC_CONV_INPUT);
}

// Sends a text and an empty comment to the comment area and back, then feeds in blocks that are
// each wrong in one place.
TEST_F(PlcConvTransferTest, CommentsToTheCommentAreaAndBack) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    // Builds one comment in the common layout: 16-bit device code, 32-bit number, 16-bit text
    // length, then the text without a terminator. Number 12000 is 0x2EE0 and goes in as E0 2E 00
    // 00.
    const auto comment = [](DeviceCode code, std::uint32_t number, const std::string& text) {
        Bytes b = {static_cast<std::uint8_t>(code), 0};
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(number >> (8 * k)));
        b.push_back(static_cast<std::uint8_t>(text.size()));
        b.push_back(0);
        b.insert(b.end(), text.begin(), text.end());
        return b;
    };
    Bytes common = {2, 0, 0, 0};
    for (const Bytes& b : {comment(DeviceCode::X, 0, "start button"), comment(DeviceCode::D, 12000, "")})
        common.insert(common.end(), b.begin(), b.end());
    // Takes the data by non-const reference because the converter wants a writable pointer. The
    // bad blocks below go through the same path as the good one.
    const auto toPlc = [&](Bytes& data, Bytes& out) {
        const auto size = static_cast<std::int32_t>(data.size());
        return TwoPasses(
            [&](void* t, std::int32_t* n) {
                return general.ChangeCommonComtToCPU(generalHandle, data.data(), size, t, n, 3);
            },
            out);
    };
    Bytes area, back;
    ASSERT_EQ(toPlc(common, area), 0);
    std::uint16_t drive = 0;
    std::vector<DeviceComment> comments;
    ASSERT_TRUE(DecodeComments(area.data(), area.size(), drive, comments));
    EXPECT_EQ(drive, 3);
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0].text, "start button");
    EXPECT_EQ(comments[1].number, 12000u);
    const auto areaSize = static_cast<std::int32_t>(area.size());
    ASSERT_EQ(TwoPasses(
                  [&](void* t, std::int32_t* n) {
                      return general.ChangeCPUComtToCommon(generalHandle, area.data(), areaSize, t, n, 0, 0, 3);
                  },
                  back),
              0);
    EXPECT_EQ(back, common);
    std::int32_t n = 0;
    // The area was written for drive 3 and records it, so reading it as drive 1 is refused.
    EXPECT_EQ(general.ChangeCPUComtToCommon(generalHandle, area.data(), areaSize, nullptr, &n, 0, 0, 1),
              PLC_CONV_INPUT);
    // Each bad block is built by a lambda that is called on the spot, so it can start from
    // `common` or `comment` and change one thing.
    struct Bad {
        Bytes data;
        std::int32_t code;
    } bad[] = {
        {[&] {
             Bytes b = {1, 0, 0, 0};
             // 33 characters are more than the comment area takes for one device. The block itself
             // is well formed, hence a capacity code and not an input code.
             const Bytes c = comment(DeviceCode::M, 1, std::string(33, 'c'));
             b.insert(b.end(), c.begin(), c.end());
             return b;
         }(),
         PLC_CONV_CAPACITY},
        {[&] {
             Bytes b = {1, 0, 0, 0};
             Bytes c = comment(DeviceCode::M, 1, "x");
             // Overwrites the low byte of the device code with one that the model does not know.
             c[0] = 0x7F;
             b.insert(b.end(), c.begin(), c.end());
             return b;
         }(),
         PLC_CONV_DEVICE_KIND},
        {[&] {
             Bytes b = common;
             // The count becomes 0x7F0000FF, about 2.1 billion, and is still positive as a signed
             // number. Multiplied by an entry's size it no longer fits in 32 bits, so a check that
             // multiplies first in 32 bits could let it through.
             b[0] = 0xFF;
             b[3] = 0x7F;
             return b;
         }(),
         PLC_CONV_INPUT},  // a count past the data
        {[&] {
             Bytes b = common;
             // The last comment has an empty text, so the byte that goes missing is the second one
             // of its length field.
             b.pop_back();
             return b;
         }(),
         PLC_CONV_INPUT},  // a text cut short
    };
    // `area` is just a place for the output here: each call is refused in the size pass, before
    // TwoPasses would resize it.
    for (auto& b : bad) EXPECT_EQ(toPlc(b.data, area), b.code);
}

TEST_F(PlcConvTransferTest, TraceConditionsAndResultsBack) {
    ASSERT_EQ(general.Open(generalHandle, 0x101, 0), 0);
    // The pattern belongs to the CPU type the handle was opened for. The converter compares the
    // two, as the call with `pattern + 1` further down shows.
    const std::int32_t pattern = FindCpuType(DefaultCpuTypes(), 0x101)->tracePattern;
    // A condition: e = 6 (four header bytes), L = 5.
    Bytes condition = {6, 0, 0x10, 0x20, 0x30, 0x40, 5, 0, 1, 2, 3, 4, 5};
    // 13 bytes in all: e = 6 is the offset of the length field, behind e itself and four header
    // bytes. L = 5 follows in two bytes, then the five body bytes.
    const auto size = static_cast<std::int32_t>(condition.size());
    // Wraps three pairs of calls into one signature, so the loop can treat them alike. The SFC
    // trace calls take no pattern, and their lambdas simply leave it out.
    struct Entries {
        const char* name;
        std::function<std::int32_t(void*, std::int32_t, void*, std::int32_t*)> toPlc, toCommon;
        std::uint8_t kind;
    } entries[] = {
        {"sampling trace",
         [&](void* d, std::int32_t s, void* t, std::int32_t* n) {
             return general.ChangeCommonStraToCPU(generalHandle, pattern, d, s, t, n);
         },
         [&](void* d, std::int32_t s, void* t, std::int32_t* n) {
             return general.ChangeCPUStraToCommon(generalHandle, pattern, d, s, t, n);
         },
         kSamplingTrace},
        {"status latch",
         [&](void* d, std::int32_t s, void* t, std::int32_t* n) {
             return general.ChangeCommonSltToCPU(generalHandle, pattern, d, s, t, n);
         },
         [&](void* d, std::int32_t s, void* t, std::int32_t* n) {
             return general.ChangeCPUSltToCommon(generalHandle, pattern, d, s, t, n);
         },
         kStatusLatch},
        {"SFC trace",
         [&](void* d, std::int32_t s, void* t, std::int32_t* n) {
             return general.ChangeCommonSfcStraToCPU(generalHandle, d, s, t, n);
         },
         [&](void* d, std::int32_t s, void* t, std::int32_t* n) {
             return general.ChangeCPUSfcStraToCommon(generalHandle, d, s, t, n);
         },
         kSfcTrace},
    };
    for (const auto& e : entries) {
        Bytes plc, back;
        ASSERT_EQ(TwoPasses([&](void* t, std::int32_t* n) { return e.toPlc(condition.data(), size, t, n); }, plc), 0)
            << e.name;
        TraceBlock block;
        // The decoder separates the body from the header, and the trace kind shows that each entry
        // point marks its block as its own.
        ASSERT_TRUE(DecodeTrace(plc.data(), plc.size(), block)) << e.name;
        EXPECT_EQ(block.traceKind, e.kind);
        EXPECT_EQ(block.body, Bytes({1, 2, 3, 4, 5}));
        const auto plcSize = static_cast<std::int32_t>(plc.size());
        ASSERT_EQ(TwoPasses([&](void* t, std::int32_t* n) { return e.toCommon(plc.data(), plcSize, t, n); }, back), 0);
        EXPECT_EQ(back, condition) << e.name;
        // A length L past the condition, an offset e past it, a block cut short.
        std::int32_t n = 0;
        Bytes bad = condition;
        // The length field sits at byte 6. Five bytes follow it, so 6 reaches one past the end.
        bad[6] = 6;
        EXPECT_EQ(e.toPlc(bad.data(), size, nullptr, &n), PLC_CONV_INPUT) << e.name;
        bad = condition;
        // The offset of the length field itself now points past the 13 bytes, so it has to be
        // checked before the length is read.
        bad[0] = 40;
        EXPECT_EQ(e.toPlc(bad.data(), size, nullptr, &n), PLC_CONV_INPUT) << e.name;
        EXPECT_EQ(e.toCommon(plc.data(), plcSize - 1, nullptr, &n), PLC_CONV_INPUT) << e.name;
    }
    // A result: two samples of 3 bytes as the PLC keeps them; a block of the other trace.
    TraceBlock result;
    result.blockKind = kTraceResult;
    result.traceKind = kSamplingTrace;
    result.pattern = static_cast<std::uint16_t>(pattern);
    // Two 32-bit numbers lead the samples: 3 bytes per sample and 2 samples. The body is therefore
    // 8 + 2 * 3 = 14 bytes long.
    result.body = {3, 0, 0, 0, 2, 0, 0, 0, 7, 8, 9, 10, 11, 12};
    Bytes plc = EncodeTrace(result), back;
    auto* p = plc.data();
    const auto plcSize = static_cast<std::int32_t>(plc.size());
    ASSERT_EQ(TwoPasses(
                  [&](void* t, std::int32_t* n) {
                      return general.ChangeCPUStraToCommon(generalHandle, pattern, p, plcSize, t, n);
                  },
                  back),
              0);
    // Same shape as a condition, but with no header bytes: the length field follows at once at
    // offset 2, and 14 is the body's length.
    Bytes expected = {2, 0, 14, 0};
    expected.insert(expected.end(), result.body.begin(), result.body.end());
    EXPECT_EQ(back, expected);
    std::int32_t n = 0;
    // The block is sound but marked as a sampling trace, so the status latch call must not accept
    // it.
    EXPECT_EQ(general.ChangeCPUSltToCommon(generalHandle, pattern, p, plcSize, nullptr, &n), PLC_CONV_INPUT);
    // A wrong pattern is the caller's mistake and not one in the data, hence the argument code.
    EXPECT_EQ(general.ChangeCPUStraToCommon(generalHandle, pattern + 1, p, plcSize, nullptr, &n), PLC_CONV_ARGUMENT);
    // The body begins at byte 12 of this block and the sample count 4 bytes into it. Three samples
    // would need 9 bytes where 6 are held.
    plc[12 + 4] = 3;  // three samples announced, two held
    EXPECT_EQ(general.ChangeCPUStraToCommon(generalHandle, pattern, p, plcSize, nullptr, &n), PLC_CONV_INPUT);
}

// The PLC keeps its clock as BCD and the common layout as plain numbers. The error information
// reuses the same 20-byte entry and adds a text.
TEST_F(PlcConvTransferTest, BreakdownHistoryAndErrorInformation) {
    ASSERT_EQ(kd.Open(kdHandle, 0x201, 0), 0);
    // In a clock byte each half is a decimal digit, so 0x19 means 19 and not 25. The two-digit
    // year gains 2,000: 0x26 goes out as EA 07, low byte first.
    const std::vector<BreakdownEntry> history = {{1500, 2, 120, {0x26, 0x12, 0x19, 0x09, 0x30, 0x05}},
                                                 {2100, 0, 0, {0x25, 0x01, 0x02, 0x23, 0x59, 0x59}}};
    Bytes plc = EncodeBreakdowns(history), common;
    auto* p = plc.data();
    auto plcSize = static_cast<std::int32_t>(plc.size());
    ASSERT_EQ(TwoPasses([&](void* t, std::int32_t* n) { return kd.ChangeCPUBreakToCommon(kdHandle, p, plcSize, t, n); },
                        common),
              0);
    const Bytes expected = {2, 0, 0,    0, 0xDC, 0x05, 0, 0, 2, 0, 0, 0, 120, 0, 0,    0,    0xEA, 0x07, 12, 19, 9,  30,
                            5, 0, 0x34, 8, 0,    0,    0, 0, 0, 0, 0, 0, 0,   0, 0xE9, 0x07, 1,    2,    23, 59, 59, 0};
    EXPECT_EQ(common, expected);
    std::int32_t n = 0;
    // A two-byte count and one 14-byte entry come first, and the clock starts 8 bytes into the
    // second entry. The first entry stays valid, so the check has to reach beyond it.
    plc[2 + 14 + 8] = 0x1A;  // not a BCD year
    EXPECT_EQ(kd.ChangeCPUBreakToCommon(kdHandle, p, plcSize, nullptr, &n), PLC_CONV_INPUT);
    EXPECT_EQ(kd.ChangeCPUBreakToCommon(kdHandle, p, plcSize - 1, nullptr, &n), PLC_CONV_INPUT);

    plc = EncodeErrorInformation(history[0], "WDT ERROR");
    // The assignment may have moved the vector's storage, so the pointer and the size are taken
    // again. The lambda below reads both by reference.
    p = plc.data();
    plcSize = static_cast<std::int32_t>(plc.size());
    ASSERT_EQ(TwoPasses([&](void* t, std::int32_t* n) { return kd.ChangeCPUErrorToCommon(kdHandle, p, plcSize, t, n); },
                        common),
              0);
    ASSERT_EQ(common.size(), 20u + 2 + 9);
    // The entry has the same form as in the history, so it is compared with bytes 4 to 23 there,
    // behind the four-byte count.
    EXPECT_EQ(Bytes(common.begin(), common.begin() + 20), Bytes(expected.begin() + 4, expected.begin() + 24));
    EXPECT_EQ(std::string(common.begin() + 22, common.end()), "WDT ERROR");
    // The text length follows the 14-byte entry. It was 9 and now claims one byte more than the
    // block holds.
    plc[14] = 10;  // a text length past the block
    EXPECT_EQ(kd.ChangeCPUErrorToCommon(kdHandle, p, plcSize, nullptr, &n), PLC_CONV_INPUT);
}

// Entries hold references to device names, and a separate buffer holds the words. The test follows
// one set of entries through sizing, filling, reading back and release, since the filled entries
// stay tied to the converter's texts until the release.
TEST_F(PlcConvTransferTest, DeviceMemoryThroughDeviceNameEntries) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);  // 12,288 D
    // The same head as a comment has, with a count of 16-bit words in place of the text length and
    // the words behind it, low byte first.
    const auto device = [](DeviceCode code, std::uint32_t number, std::vector<std::uint16_t> values) {
        Bytes b = {static_cast<std::uint8_t>(code), 0};
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(number >> (8 * k)));
        b.push_back(static_cast<std::uint8_t>(values.size()));
        b.push_back(0);
        for (auto v : values) b.insert(b.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
        return b;
    };
    Bytes request = {4, 0, 0, 0};
    for (const Bytes& b : {device(DeviceCode::X, 0x10, {0x00F1}), device(DeviceCode::D, 99999, {1, 2}),
                           device(DeviceCode::D, 100, {7, 8, 9}), device(DeviceCode::LZ, 1, {0x5678, 0x1234})})
        request.insert(request.end(), b.begin(), b.end());
    const auto size = static_cast<std::int32_t>(request.size());
    std::int32_t count = 0, scratch = -1, bufferSize = 0;
    ASSERT_EQ(general.ChangeCommonDevmemToCPU(generalHandle, request.data(), size, nullptr, nullptr, &count, &scratch,
                                              &bufferSize),
              PLC_CONV_DEVICE_SKIPPED);
    ASSERT_EQ(count, 3);  // D99999 left out
    // One word for X10, three for D100 and two for LZ1 make 6 words, 12 bytes. The two words of
    // the skipped D99999 take no room.
    ASSERT_EQ(bufferSize, 12);
    // Four bytes of head and eight per entry. The entries start zeroed on purpose: the same call
    // over entries that are already filled is refused further down.
    Bytes entries(4 + 8 * 3, 0), buffer(12 + 1, 0xEE);
    entries[0] = 3;
    ASSERT_EQ(general.ChangeCommonDevmemToCPU(generalHandle, request.data(), size, entries.data(), buffer.data(),
                                              &count, &scratch, &bufferSize),
              PLC_CONV_DEVICE_SKIPPED);
    EXPECT_EQ(buffer.back(), 0xEE);
    // The words lie back to back with no gap for the skipped device: X10's word is followed
    // directly by the first word of D100.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), Bytes({0xF1, 0, 7, 0}));
    std::uint32_t references[3];
    const char* texts[3] = {"X10", "D100", "LZ1"};
    const std::int32_t words[3] = {1, 3, 2};
    for (int e = 0; e < 3; ++e) {
        PlcDeviceNameEntry entry;
        std::memcpy(&entry, entries.data() + 4 + 8 * e, sizeof entry);
        // Kept aside, so the test can ask for the same references again after the entries have
        // been released.
        references[e] = entry.text;
        ASSERT_NE(PlcTwinRefGet(entry.text), nullptr) << e;
        // The number 0x10 of an X is written in hexadecimal as "X10", while D100 is written in
        // decimal.
        EXPECT_STREQ(static_cast<const char*>(PlcTwinRefGet(entry.text)), texts[e]);
        EXPECT_EQ(entry.value, words[e]);
    }
    // What the PLC read into the buffer comes back in the common layout.
    buffer[2] = 70;
    Bytes common;
    // Drops the guard byte, which leaves exactly the 12 bytes announced to the call.
    buffer.pop_back();
    ASSERT_EQ(TwoPasses(
                  [&](void* t, std::int32_t* n) {
                      return general.ChangeCPUDevmemToCommon(generalHandle, entries.data(), buffer.data(), scratch, 12,
                                                             3, t, n, 0, 0);
                  },
                  common),
              0);
    // The request comes back without D99999, and D100 starts with 70, the value put into the
    // buffer, and not with the 7 of the request.
    Bytes expected = {3, 0, 0, 0};
    for (const Bytes& b : {device(DeviceCode::X, 0x10, {0x00F1}), device(DeviceCode::D, 100, {70, 8, 9}),
                           device(DeviceCode::LZ, 1, {0x5678, 0x1234})})
        expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(common, expected);
    std::int32_t n = 0;
    EXPECT_EQ(
        general.ChangeCPUDevmemToCommon(generalHandle, entries.data(), buffer.data(), 0, 10, 3, nullptr, &n, 0, 0),
        PLC_CONV_INPUT);  // a buffer shorter than the entries' words
    // A second fill over filled entries is refused; the release frees the texts and ends the references.
    EXPECT_EQ(general.ChangeCommonDevmemToCPU(generalHandle, request.data(), size, entries.data(), buffer.data(),
                                              &count, &scratch, &bufferSize),
              PLC_CONV_ARGUMENT);
    // The entries own the name texts after a fill, so each filled set needs this release.
    // Afterwards the old references find nothing, and the entries can no longer be converted.
    PlcDeviceNameEntriesRelease(entries.data());
    for (std::uint32_t r : references) EXPECT_EQ(PlcTwinRefGet(r), nullptr);
    EXPECT_EQ(
        general.ChangeCPUDevmemToCommon(generalHandle, entries.data(), buffer.data(), 0, 12, 3, nullptr, &n, 0, 0),
        PLC_CONV_ARGUMENT);
    // A device code the model does not know; a word count past the request.
    Bytes bad = request;
    // The first entry starts behind the four-byte count, so byte 4 is the low byte of its device
    // code.
    bad[4] = 0x7F;
    EXPECT_EQ(general.ChangeCommonDevmemToCPU(generalHandle, bad.data(), size, nullptr, nullptr, &count, &scratch,
                                              &bufferSize),
              PLC_CONV_DEVICE_KIND);
    bad = request;
    // Byte 10 is the low byte of the first entry's word count. 40 words need 80 bytes, and 40
    // bytes are left in the request behind it.
    bad[10] = 40;
    EXPECT_EQ(general.ChangeCommonDevmemToCPU(generalHandle, bad.data(), size, nullptr, nullptr, &count, &scratch,
                                              &bufferSize),
              PLC_CONV_INPUT);
}

// Here it takes three calls: one for the number of entries, one for their sizes and one for the
// data. A 16-byte head entry comes first, then the data in pieces of up to 4,096 bytes.
TEST_F(PlcConvTransferTest, LadderSoftwareDataInEntriesOfAtMost4K) {
    ASSERT_EQ(general.OpenTransLDR(generalHandle, 0x101, 0, 1), 0);
    Bytes data(9000);
    // k * 7 alone repeats every 256 bytes, which would make the two 4,096-byte pieces identical.
    // The k / 251 term makes them differ, so swapped pieces show up.
    for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<std::uint8_t>(k * 7 + k / 251);
    const auto size = static_cast<std::int32_t>(data.size());
    std::int32_t count = 0;
    ASSERT_EQ(general.ChangeTesselToLDRData(generalHandle, 5, 1, size, data.data(), &count, nullptr), 0);
    ASSERT_EQ(count, 4);
    // Entries without a buffer make the next call fill in the sizes and nothing else.
    std::vector<PlcSizedBuffer> list(4, PlcSizedBuffer{0, 0});
    ASSERT_EQ(general.ChangeTesselToLDRData(generalHandle, 5, 1, size, data.data(), &count, list.data()), 0);
    // The head, then 4,096 + 4,096 + 808 = 9,000 bytes of data.
    const std::uint32_t sizes[4] = {16, 4096, 4096, 808};
    std::vector<Bytes> buffers;
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(list[e].size, sizes[e]) << e;
        // Each buffer gets a guard byte that the entry's size does not mention, so the converter
        // is not told about it.
        buffers.emplace_back(list[e].size + 1, 0xEE);
    }
    for (int e = 0; e < 4; ++e) list[e].buffer = Ref(buffers[e].data());
    ASSERT_EQ(general.ChangeTesselToLDRData(generalHandle, 5, 1, size, data.data(), &count, list.data()), 0);
    for (const auto& b : buffers) EXPECT_EQ(b.back(), 0xEE);
    EXPECT_EQ(Bytes(buffers[0].begin(), buffers[0].begin() + 8), Bytes({'L', 'D', 'R', 'D', 5, 0, 1, 1}));
    Bytes back;
    ASSERT_EQ(TwoPasses(
                  [&](void* t, std::int32_t* n) {
                      return general.ChangeLDRToTesselData(generalHandle, 5, 1, 4, list.data(), n, t);
                  },
                  back),
              0);
    EXPECT_EQ(back, data);
    std::int32_t n = 0;
    // Another file type; an entry list cut short; an entry past 4 KB; a buffer that is gone.
    EXPECT_EQ(general.ChangeLDRToTesselData(generalHandle, 6, 1, 4, list.data(), &n, nullptr), PLC_CONV_INPUT);
    // The first three entries hold 8,192 of the 9,000 data bytes; the missing end has to be
    // noticed.
    EXPECT_EQ(general.ChangeLDRToTesselData(generalHandle, 5, 1, 3, list.data(), &n, nullptr), PLC_CONV_INPUT);
    // The damage goes into copies, because `list` must stay valid for the project type checks at
    // the end.
    auto wide = list;
    wide[3].size = 4097;
    EXPECT_EQ(general.ChangeLDRToTesselData(generalHandle, 5, 1, 4, wide.data(), &n, nullptr), PLC_CONV_INPUT);
    // Registering and dropping a reference gives a number that no longer resolves, although the
    // buffer itself still exists. That is a bad argument, not bad data.
    const std::uint32_t gone = PlcTwinRefPut(buffers[2].data());
    PlcTwinRefDrop(gone);
    wide = list;
    wide[2].buffer = gone;
    EXPECT_EQ(general.ChangeLDRToTesselData(generalHandle, 5, 1, 4, wide.data(), &n, nullptr), PLC_CONV_ARGUMENT);
    // The entries of project type 1 are not those of type 3; an instance opened with Open has no type.
    ASSERT_EQ(general.OpenTransLDR(generalHandle, 0x101, 0, 3), 0);
    EXPECT_EQ(general.ChangeLDRToTesselData(generalHandle, 5, 1, 4, list.data(), &n, nullptr), PLC_CONV_INPUT);
    // Opening the same handle again replaces the earlier project type. The call is then refused as
    // not opened, even though the handle is open for other conversions.
    ASSERT_EQ(general.Open(generalHandle, 0x101, 0), 0);
    EXPECT_EQ(general.ChangeLDRToTesselData(generalHandle, 5, 1, 4, list.data(), &n, nullptr), PLC_CONV_NOT_OPENED);
}

// A CAD text carries a program, comments or both, chosen by the data type: 1, 2 or 3. The text has
// to return character for character, including a comment line that has a device and no text.
TEST_F(PlcConvTransferTest, CadContainerToCommonDataAndBack) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    const std::string cad =
        "CAD 2 3\n[PROGRAM]\nLD X0\nOUT C0 K32767\nLD SM400\nMOV C0 D0\nEND\n[COMMENTS]\nX0 part sensor\nD0 parts "
        "counted\nY1\n";
    // One call delivers two blocks with two sizes, which TwoPasses cannot hold, so the size pass
    // and the fill are written out here. After a refused size pass both outputs keep their old
    // content.
    const auto convert = [&](const std::string& text, std::int32_t dataType, Bytes& program, Bytes& comments) {
        auto* c = const_cast<char*>(text.data());
        const auto size = static_cast<std::int32_t>(text.size());
        std::int32_t programSize = 0, commentSize = 0;
        if (const auto r = general.ChangeCADToTesselData(generalHandle, 2, dataType, size, c, &programSize, nullptr,
                                                         &commentSize, nullptr, nullptr))
            return r;
        program.assign(static_cast<std::size_t>(programSize), 0);
        comments.assign(static_cast<std::size_t>(commentSize), 0);
        return general.ChangeCADToTesselData(generalHandle, 2, dataType, size, c, &programSize, program.data(),
                                             &commentSize, comments.data(), nullptr);
    };
    Bytes program, comments;
    ASSERT_EQ(convert(cad, 3, program, comments), 0);
    EXPECT_EQ(List(program), "LD X0\nOUT C0 K32767\nLD SM400\nMOV C0 D0\nEND\n");
    Bytes plc;
    ASSERT_EQ(ToPlc(program, 0, plc), 0);
    EXPECT_EQ(Counted(plc), "ok 3");  // the program from the CAD data runs on the simulated PLC
    std::vector<DeviceComment> read;
    std::uint16_t drive = 0;
    Bytes area;
    const auto commentBytes = static_cast<std::int32_t>(comments.size());
    ASSERT_EQ(TwoPasses(
                  [&](void* t, std::int32_t* n) {
                      return general.ChangeCommonComtToCPU(generalHandle, comments.data(), commentBytes, t, n, 0);
                  },
                  area),
              0);  // the comment block is the common comment layout
    ASSERT_TRUE(DecodeComments(area.data(), area.size(), drive, read));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1].text, "parts counted");
    EXPECT_EQ(read[2].text, "");

    Bytes back;
    const auto programBytes = static_cast<std::int32_t>(program.size());
    ASSERT_EQ(TwoPasses(
                  [&](void* t, std::int32_t* n) {
                      // The 3 comes before the 2 here, the other way round than in
                      // ChangeCADToTesselData, and this call takes the size before the target.
                      return general.ChangeTesselToCADData(generalHandle, 3, 2, programBytes, program.data(),
                                                           commentBytes, comments.data(), n, t, nullptr);
                  },
                  back),
              0);
    EXPECT_EQ(std::string(back.begin(), back.end()), cad);
    // The program alone.
    ASSERT_EQ(convert("CAD 2 1\n[PROGRAM]\nLD X1\nOUT Y1\n", 1, program, comments), 0);
    EXPECT_EQ(comments.size(), 0u);
    // The text had no END, and the conversion supplies one.
    EXPECT_EQ(List(program), "LD X1\nOUT Y1\nEND\n");

    struct Bad {
        std::string text;
        std::int32_t dataType, code, line;
    } bad[] = {
        {"CAD 1 3\n[PROGRAM]\nEND\n[COMMENTS]\n", 3, PLC_CONV_INPUT, 0},  // another CAD type
        {"CAD 2 3\n[PROGRAM]\nLD X0\nFLY\n[COMMENTS]\n", 3, PLC_CONV_INPUT, 4},
        {"CAD 2 3\n[PROGRAM]\nEND\n[COMMENTS]\nQ5 nothing\n", 3, PLC_CONV_DEVICE_KIND, 5},
        {"CAD 2 2\n[COMMENTS]\nX0 no line feed", 2, PLC_CONV_INPUT, 0},
        {"CAD 2 1\n[PROGRAM]\nEND\n[COMMENTS]\n", 1, PLC_CONV_INPUT, 4},  // comments the data type does not hold
    };
    for (const auto& b : bad) {
        EXPECT_EQ(convert(b.text, b.dataType, program, comments), b.code) << b.text;
        std::int32_t offset = -1;
        ASSERT_EQ(general.GetErrorOffset(generalHandle, &offset), 0);
        EXPECT_EQ(offset, b.line) << b.text;
    }
}

// Builds a chart by hand around converted code, because the conversion starts from a chart and a
// ladder area and not from a list. The ladder part is run like the other programs.
TEST_F(PlcConvTransferTest, SfcProgramToThePlcLayoutAndBack) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    // A chart of one step whose action counts the rising edges of X0 into D0: its M-code words from
    // the list's code, without END.
    const Bytes listCode = Pcode("LD X0\nOUT C0 K32767\nLD SM400\nMOV C0 D0\n");
    std::uint8_t work[132] = {};
    PlcThreeWords tc[512] = {};
    // The call finds its buffers through references in this array. Slot 0, the target, is 0 for
    // the size pass and gets the M-code buffer once the word count is known.
    std::uint32_t block[6] = {0, static_cast<std::uint32_t>(listCode.size()), Ref(listCode.data()), Ref(work), 0, 0};
    std::int32_t words = 0, tcCount = 0;
    ASSERT_EQ(general.ChangePToMcode(generalHandle, block, nullptr, &words, &tcCount, tc), 0);
    std::vector<std::uint32_t> mcode(static_cast<std::size_t>(words));
    block[0] = Ref(mcode.data());
    ASSERT_EQ(general.ChangePToMcode(generalHandle, block, nullptr, &words, &tcCount, tc), 0);
    // The code becomes a step's action inside the chart, where an END of its own does not belong.
    mcode.pop_back();  // END
    Bytes chart(21512, 0), ladder(65534, 0);
    const std::uint16_t sizes[4] = {1, 1, 1, 1};
    std::memcpy(chart.data(), sizes, sizeof sizes);
    const PlcSfcStep step{1, 0, static_cast<std::uint16_t>(4 * mcode.size()), 0};
    std::memcpy(chart.data() + 15368, &step, 7);
    const auto length = static_cast<std::uint16_t>(4 * mcode.size());
    // The ladder area starts with a 16-bit length in bytes, so the word count is multiplied by 4,
    // and the M-code words follow directly behind it.
    std::memcpy(ladder.data(), &length, 2);
    std::memcpy(ladder.data() + 2, mcode.data(), length);
    Bytes common;
    ASSERT_EQ(TwoPasses(
                  [&](void* t, std::int32_t* n) {
                      return general.ChangeSFCToPcode(generalHandle, 1, chart.data(), ladder.data(), n, t);
                  },
                  common),
              0);

    Bytes plc, back;
    const auto size = static_cast<std::int32_t>(common.size());
    ASSERT_EQ(TwoPasses(
                  [&](void* t, std::int32_t* n) {
                      return general.ChangeCommonSfcProgToCPU(generalHandle, common.data(), size, t, n, nullptr, 0,
                                                              100);
                  },
                  plc),
              0);
    Program program;
    Bytes kept;
    std::uint32_t micon = 0;
    ASSERT_TRUE(DecodeSfcProgram(plc, program, kept, micon));
    EXPECT_EQ(micon, 100u);
    // The chart's 21,512 bytes and two more travel beside the program. The instructions alone
    // could not give the chart back.
    EXPECT_EQ(kept.size(), 21512u + 2);
    // The decoded program is encoded again in the plain layout, without the chart, since that is
    // the form Counted loads.
    EXPECT_EQ(Counted(EncodeProgram(program)), "ok 3");  // its code runs on the simulated PLC
    const auto plcSize = static_cast<std::int32_t>(plc.size());
    ASSERT_EQ(TwoPasses(
                  [&](void* t, std::int32_t* n) {
                      return general.ChangeCPUSfcProgToCommon(generalHandle, plc.data(), plcSize, t, n, nullptr,
                                                              nullptr, 0, 0, 0, 0, 0, plcSize);
                  },
                  back),
              0);
    EXPECT_EQ(back, common);
    std::int32_t n = 0;
    // A sequence program, a partial transfer, the PLC's plain program layout.
    Bytes sequence = Pcode("LD X0\nOUT Y0\n");
    EXPECT_EQ(general.ChangeCommonSfcProgToCPU(generalHandle, sequence.data(),
                                               static_cast<std::int32_t>(sequence.size()), nullptr, &n, nullptr, 0, 0),
              PLC_CONV_NOT_REPRESENTABLE);
    // The good SFC block again, but with the partial flag set.
    EXPECT_EQ(general.ChangeCommonSfcProgToCPU(generalHandle, common.data(), size, nullptr, &n, nullptr, 1, 0),
              PLC_CONV_NOT_REPRESENTABLE);
    // The same instructions in the plain layout lack the chart, so the SFC call refuses the block
    // as input.
    Bytes whole = EncodeProgram(program);
    const auto wholeSize = static_cast<std::int32_t>(whole.size());
    EXPECT_EQ(general.ChangeCPUSfcProgToCommon(generalHandle, whole.data(), wholeSize, nullptr, &n, nullptr, nullptr, 0,
                                               0, 0, 0, 0, wholeSize),
              PLC_CONV_INPUT);
    // The run form of a step's sequence: from step 0, its step count.
    const Bytes rung = Rung("LD X1\nOUT Y1\n");
    std::int32_t steps = 0;
    Bytes run;
    ASSERT_EQ(TwoPasses(
                  [&](void* t, std::int32_t* m) {
                      return general.ChangeCommonSfcProgToCPURun(generalHandle, const_cast<std::uint8_t*>(rung.data()),
                                                                 static_cast<std::int32_t>(rung.size()), t, m, 0,
                                                                 nullptr, &steps);
                  },
                  run),
              0);
    EXPECT_EQ(steps, 2);
    // Preset to 9, so the 0 below has to come from the part itself.
    std::uint32_t first = 9;
    ASSERT_TRUE(DecodeProgramPart(run, program, first));
    EXPECT_EQ(first, 0u);
}

// Every layout that carries its own lengths, cut at every byte: a code, never a read past the cut
// (the copy of the cut bytes is a buffer of its own, which the sanitizer build guards).
TEST_F(PlcConvTransferTest, EveryCutInputGivesACode) {
    ASSERT_EQ(general.Open(generalHandle, 0x101, 0), 0);
    const std::int32_t pattern = FindCpuType(DefaultCpuTypes(), 0x101)->tracePattern;
    const Bytes common = Pcode(ReadText(TWR_SOURCE_PLC_DATA_DIR "/sample.il"));
    Bytes plc, part;
    ASSERT_EQ(ToPlc(common, 0, plc), 0);
    Program program;
    ASSERT_TRUE(DecodeProgram(plc, program));
    // The part holds the full program from step 0. It uses the layout of a part, and cuts reach
    // into each of its instructions.
    part = EncodeProgramPart(program, 0);
    TraceBlock trace;
    trace.pattern = static_cast<std::uint16_t>(pattern);
    trace.header = {1, 2, 3};
    trace.body = {4, 5, 6, 7};
    const Bytes comments = {1, 0, 0, 0, 0x10, 0, 5, 0, 0, 0, 3, 0, 'a', 'b', 'c'};
    std::vector<DeviceComment> area = {{0x10, 5, "abc"}};
    Bytes areaBytes;
    ASSERT_TRUE(EncodeComments(0, area, areaBytes));
    const Bytes request = {1, 0, 0, 0, 0x10, 0, 5, 0, 0, 0, 2, 0, 1, 0, 2, 0};
    using Convert = std::function<std::int32_t(void*, std::int32_t, std::int32_t*)>;
    const auto h = generalHandle;
    // Holds a good input and a size-pass call for it. The target is null throughout, so what is
    // tested is how each conversion reads its input.
    struct Case {
        const char* name;
        Bytes input;
        Convert convert;
    } cases[] = {
        {"program to common", plc,
         [&](void* d, std::int32_t n, std::int32_t* s) {
             return general.ChangeCPUProgToCommon(h, d, n, nullptr, s, nullptr, nullptr, 0, 0, 0, 0, 0, n);
         }},
        {"part to common", part,
         [&](void* d, std::int32_t n, std::int32_t* s) {
             return general.ChangeCPUProgToCommon(h, d, n, nullptr, s, nullptr, nullptr, 1, 0, 0, 0, 0, n);
         }},
        {"SFC program to common", EncodeSfcProgram(program, Bytes(30, 1), 0),
         [&](void* d, std::int32_t n, std::int32_t* s) {
             return general.ChangeCPUSfcProgToCommon(h, d, n, nullptr, s, nullptr, nullptr, 0, 0, 0, 0, 0, n);
         }},
        {"common to program", common,
         [&](void* d, std::int32_t n, std::int32_t* s) {
             return general.ChangeCommonProgToCPU(h, d, n, nullptr, s, nullptr, 0);
         }},
        {"parameters to common", EncodeParameters(0, {{kParamWatchdogMs, {1, 2}}, {9, {3}}}),
         [&](void* d, std::int32_t n, std::int32_t* s) {
             return general.ChangeCPUParamToCommon(h, d, n, nullptr, s, 0);
         }},
        {"comments to the area", comments,
         [&](void* d, std::int32_t n, std::int32_t* s) {
             return general.ChangeCommonComtToCPU(h, d, n, nullptr, s, 0);
         }},
        {"comment area to common", areaBytes,
         [&](void* d, std::int32_t n, std::int32_t* s) {
             return general.ChangeCPUComtToCommon(h, d, n, nullptr, s, 0, 0, 0);
         }},
        {"device memory to entries", request,
         [&](void* d, std::int32_t n, std::int32_t* s) {
             std::int32_t scratch = 0, buffer = 0;
             return general.ChangeCommonDevmemToCPU(h, d, n, nullptr, nullptr, s, &scratch, &buffer);
         }},
        {"trace condition to the PLC", Bytes({4, 0, 9, 9, 2, 0, 1, 2}),
         [&](void* d, std::int32_t n, std::int32_t* s) {
             return general.ChangeCommonStraToCPU(h, pattern, d, n, nullptr, s);
         }},
        {"trace block to common", EncodeTrace(trace),
         [&](void* d, std::int32_t n, std::int32_t* s) {
             return general.ChangeCPUStraToCommon(h, pattern, d, n, nullptr, s);
         }},
        {"breakdown history", EncodeBreakdowns({{1, 2, 3, {0x26, 1, 2, 3, 4, 5}}}),
         [&](void* d, std::int32_t n, std::int32_t* s) { return general.ChangeCPUBreakToCommon(h, d, n, nullptr, s); }},
        {"error information", EncodeErrorInformation({1, 2, 3, {0x26, 1, 2, 3, 4, 5}}, "text"),
         [&](void* d, std::int32_t n, std::int32_t* s) { return general.ChangeCPUErrorToCommon(h, d, n, nullptr, s); }},
    };
    for (const auto& c : cases) {
        std::int32_t size = 0;
        // The uncut input runs first. It has to succeed, or the refusals below would prove nothing
        // about the cuts. The unknown-parameter code is allowed because the parameter block holds
        // an item of kind 9.
        const std::int32_t whole =
            c.convert(const_cast<std::uint8_t*>(c.input.data()), static_cast<std::int32_t>(c.input.size()), &size);
        EXPECT_TRUE(whole == 0 || whole == PLC_CONV_UNKNOWN_PARAMETER) << c.name << " " << std::hex << whole;
        EXPECT_GT(size, 0) << c.name;
        for (std::size_t cut = 0; cut < c.input.size(); ++cut) {
            // A vector could have spare capacity behind its end that hides a read too far. This
            // allocation is as long as the piece, and for a cut at 0 it is an empty array with a
            // non-null pointer.
            auto piece = std::make_unique<std::uint8_t[]>(cut);  // exactly the cut bytes
            std::memcpy(piece.get(), c.input.data(), cut);
            const std::int32_t code = c.convert(piece.get(), static_cast<std::int32_t>(cut), &size);
            // The two codes that come with a usable block do not count as a refusal. A cut may
            // also fall exactly between two entries, so the loss must show from a count, a length
            // or an end mark.
            EXPECT_TRUE(code != 0 && code != PLC_CONV_UNKNOWN_PARAMETER && code != PLC_CONV_DEVICE_SKIPPED)
                << c.name << " cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace twr::plc

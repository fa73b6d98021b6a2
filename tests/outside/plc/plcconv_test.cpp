// The code converter's two builds, loaded from the install folder the way the converter binding
// loads them: the frame by CPU family, the device conversions between text, device names and
// P-code operands, and the program forms (instruction list, ladder, M-code, SFC, micro-code) to the
// common layout and back.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plcconv_fixture.h"

namespace twr::plc {
namespace {

// Programs and device names are pushed through the converter's entries and compared with known
// bytes, with text, or with the result of converting back. Most conversions run twice, first for
// the size and then into a buffer, often with 0xEE bytes behind it that must survive. A test opens
// a build for a CPU type before it converts, and failures are checked by return code and, where
// there is one, by the error position. Several programs are also run on the simulated PLC, so that
// a form which converts back neatly but behaves differently is caught.
TEST_F(PlcConvTest, EachBuildOpensItsOwnFamilies) {
    struct Case {
        bool kdBuild;
        std::int32_t cpuType, code;
    } cases[] = {
        {false, 0x41, 0},
        {false, 0x101, 0},
        {false, 0x201, PLC_CONV_CPU_TYPE},
        {false, 0x999, PLC_CONV_CPU_TYPE},
        {true, 0x201, 0},
        {true, 0x101, PLC_CONV_CPU_TYPE},
    };
    // 0x41 and 0x101 open in the general build and 0x201 in the KD2 build, while a type of the
    // other build gets the CPU type error. Open and OpenTransLDR must agree on it.
    for (const auto& c : cases) {
        Conv& conv = c.kdBuild ? kd : general;
        const PLC_H h = c.kdBuild ? kdHandle : generalHandle;
        EXPECT_EQ(conv.Open(h, c.cpuType, 0), c.code) << c.cpuType;
        EXPECT_EQ(conv.OpenTransLDR(h, c.cpuType, 0, 2), c.code) << c.cpuType;
    }
    // The CPU type is one the build accepts, so the error comes from the last argument: 4 is
    // refused where 2 was taken above.
    EXPECT_EQ(general.OpenTransLDR(generalHandle, 0x41, 0, 4), PLC_CONV_ARGUMENT);
    // Entries before Open and after Close.
    EXPECT_EQ(general.Close(generalHandle), 0);
    char reply[6];
    EXPECT_EQ(general.ChangeTextToDevcode(generalHandle, "D0", reply), PLC_CONV_NOT_OPENED);
    EXPECT_EQ(general.Close(generalHandle), PLC_CONV_NOT_OPENED);
    // Opened again so that the SetVersion results below come from their arguments and not from a
    // closed object.
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    std::int32_t versions[2] = {1, 2};
    // The count and the pointer are checked together: a negative count fails, 0 may come without
    // values, and 1 with a null pointer fails.
    EXPECT_EQ(general.SetVersion(generalHandle, -1, versions), PLC_CONV_ARGUMENT);
    EXPECT_EQ(general.SetVersion(generalHandle, 0, nullptr), 0);  // no values: the kept ones cleared
    EXPECT_EQ(general.SetVersion(generalHandle, 1, nullptr), PLC_CONV_ARGUMENT);
    EXPECT_EQ(general.SetVersion(generalHandle, 2, versions), 0);
}

TEST_F(PlcConvTest, DeviceTextsConvertToNamesAndBack) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    PlcDeviceName name{};
    // Lower case is accepted, and X numbers are hexadecimal: "x10" is number 16 and comes back as
    // "X10".
    ASSERT_EQ(general.ChangeTextToDevcode(generalHandle, "x10", &name), 0);
    EXPECT_EQ(name.cDevCode, static_cast<std::uint8_t>(DeviceCode::X));
    EXPECT_EQ(name.wDevNo, 0x10);
    // The reply holds the device code in byte 0, a kind in byte 1 and the zero-terminated text
    // from byte 2, hence the `reply + 2` in the comparisons.
    std::uint8_t reply[32];
    ASSERT_EQ(general.ChangeDevToTextcode(generalHandle, &name, reply), 0);
    EXPECT_EQ(static_cast<std::int8_t>(reply[0]), static_cast<std::int8_t>(DeviceCode::X));
    EXPECT_EQ(static_cast<std::int8_t>(reply[1]), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply + 2), "X10");

    std::uint8_t ext[10];
    ASSERT_EQ(general.ChangeTextToEdevcode(generalHandle, "D100", ext), 0);
    // The number sits in bytes 2 and 3, low byte first: 100 is 0x64, 0x00.
    EXPECT_EQ(ext[2], 0x64);
    EXPECT_EQ(ext[3], 0x00);
    ASSERT_EQ(general.ChangeTextToEdevcode(generalHandle, "D100Z1", ext), 0);
    PlcExtDeviceName modified;
    // The reply is a plain byte array, so it is copied into the struct rather than read through a
    // cast pointer.
    std::memcpy(&modified, ext, sizeof modified);
    // The index register shares one word: the device code of Z in the high byte, its number 1 in
    // the low byte.
    EXPECT_EQ(modified.wDevMod, (static_cast<int>(DeviceCode::Z) << 8) | 1);
    ASSERT_EQ(general.ChangeEdevToTextcode(generalHandle, ext, reply), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply + 2), "D100Z1");

    // The two entries differ in how much they tell. For "D1F", where D takes decimal digits, the
    // plain one reports the device kind and the detailed one the number; for the other two texts
    // they agree.
    struct Bad {
        const char* text;
        std::int32_t plain, detailed;
    } bad[] = {
        {"Q5", PLC_CONV_DEVICE_KIND, PLC_CONV_DEVICE_KIND},
        {"D1F", PLC_CONV_DEVICE_KIND, PLC_CONV_DEVICE_NUMBER},
        {"D70000", PLC_CONV_DEVICE_NUMBER, PLC_CONV_DEVICE_NUMBER},
    };
    for (const auto& b : bad) {
        EXPECT_EQ(general.ChangeTextToDevcode(generalHandle, b.text, &name), b.plain) << b.text;
        EXPECT_EQ(general.ChangeTextToDevcodeDetailER(generalHandle, b.text, &name), b.detailed) << b.text;
    }
}

TEST_F(PlcConvTest, PcodeOperandsInTwoPasses) {
    ASSERT_EQ(kd.Open(kdHandle, 0x201, 0), 0);
    PlcDeviceName name{static_cast<std::uint8_t>(DeviceCode::W), 0, 0x1A, 0};
    std::int32_t size = 0;
    // With a null target the call just reports the size, 6 bytes for this operand.
    ASSERT_EQ(kd.ChangeDevToPcode(kdHandle, &name, nullptr, &size), 0);
    ASSERT_EQ(size, 6);
    std::uint8_t pcode[8];
    // Two bytes more than the operand needs, filled with 0xEE, so that a write past the sixth byte
    // shows.
    std::memset(pcode, 0xEE, sizeof pcode);
    ASSERT_EQ(kd.ChangeDevToPcode(kdHandle, &name, pcode, &size), 0);
    EXPECT_EQ(pcode[6], 0xEE);  // nothing past the size
    PlcDeviceName back{};
    ASSERT_EQ(kd.ChangePToDevcode(kdHandle, pcode, size, &back), 0);
    EXPECT_EQ(back.cDevCode, name.cDevCode);
    EXPECT_EQ(back.wDevNo, 0x1A);
    EXPECT_EQ(kd.ChangePToDevcode(kdHandle, pcode, 5, &back), PLC_CONV_ARGUMENT);  // truncated
    // With the length right again, a spoilt second byte is reported as an unknown device kind and
    // no longer as a bad argument.
    pcode[1] = 0x7F;
    EXPECT_EQ(kd.ChangePToDevcode(kdHandle, pcode, size, &back), PLC_CONV_DEVICE_KIND);
    PlcExtDeviceName indexed{static_cast<std::uint8_t>(DeviceCode::D),
                             0,
                             5,
                             0,
                             static_cast<std::uint16_t>((static_cast<int>(DeviceCode::Z) << 8) | 2),
                             0};
    // D5 indexed by Z2 has no form as a P-code operand in this build, and the sizing pass already
    // says so.
    EXPECT_EQ(kd.ChangeEdevToPcode(kdHandle, &indexed, nullptr, &size), PLC_CONV_NOT_REPRESENTABLE);
}

TEST_F(PlcConvTest, InstructionListToPcodeAndBackRunsOnThePlc) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    // Mixed case and no END on purpose: the text that comes back is in upper case and closed with
    // END. The counter's setting of 32767 is far above the two edges given below, so the count is
    // still running when it is read.
    const std::string list = "ld x0\nout c0 k32767\nLD SM400\nMOV C0 D0\n";
    std::int32_t size = 0;
    std::uint8_t kind = 0;
    ASSERT_EQ(general.ChangeILToPcode(generalHandle, list.c_str(), static_cast<PLC_I>(list.size()), 0, 0, nullptr,
                                      &size, &kind, nullptr),
              0);
    // Four spare bytes behind the reported size; the first is checked to show that the second pass
    // stops there.
    std::vector<std::uint8_t> pcode(static_cast<std::size_t>(size) + 4, 0xEE);
    ASSERT_EQ(general.ChangeILToPcode(generalHandle, list.c_str(), static_cast<PLC_I>(list.size()), 0, 0, pcode.data(),
                                      &size, &kind, nullptr),
              0);
    EXPECT_EQ(pcode[static_cast<std::size_t>(size)], 0xEE);
    EXPECT_EQ(kind, 3);  // a list the ladder can draw
    std::int32_t steps = 0;
    ASSERT_EQ(general.GetStepSize(generalHandle, size, pcode.data(), &steps), 0);
    // LD X0 takes 1 step, OUT C0 with its setting 4, LD SM400 1, MOV 3 and the added END 1,
    // together 10.
    EXPECT_EQ(steps, 1 + 4 + 1 + 3 + 1);
    // The size goes in by pointer, so a copy is passed and `size` stays intact for the cuts
    // further down.
    std::int32_t pcodeSize = size, textSize = 0;
    ASSERT_EQ(general.ChangePToILcode(generalHandle, pcode.data(), &pcodeSize, nullptr, &textSize), 0);
    std::string text(static_cast<std::size_t>(textSize), '\0');
    ASSERT_EQ(general.ChangePToILcode(generalHandle, pcode.data(), &pcodeSize, text.data(), &textSize), 0);
    text.pop_back();
    EXPECT_EQ(text, "LD X0\nOUT C0 K32767\nLD SM400\nMOV C0 D0\nEND\n");
    // The program converted back runs on the PLC: it counts the rising edges of X0 into D0.
    PlcMachine machine(*FindCpuType(DefaultCpuTypes(), 0x41));
    std::string error;
    ASSERT_TRUE(machine.LoadProgram(text, error)) << error;
    machine.SetState(PlcRunMode::Run);
    // Two full pulses. X0 has to be off for a while between them, or the counter would see a
    // single rising edge.
    for (int k = 0; k < 2; ++k) {
        machine.Set(DeviceCode::X, 0, 1);
        machine.StepClock(20);
        machine.Set(DeviceCode::X, 0, 0);
        machine.StepClock(20);
    }
    // MOV copies the current count into D0, so the two edges read as 2.
    EXPECT_EQ(machine.Get(DeviceCode::D, 0), 2);
    // Truncated layouts are refused, never read past their end.
    for (std::int32_t cut = 0; cut < size; cut += 3) {
        std::int32_t cutSize = cut;
        // Cut 0 is included, so an empty layout must be refused as well. The size is set afresh
        // for each cut because it is passed by pointer.
        EXPECT_NE(general.ChangePToILcode(generalHandle, pcode.data(), &cutSize, nullptr, &textSize), 0) << cut;
    }
}

TEST_F(PlcConvTest, ListErrorsAndRangesReportTheirOffset) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    // The offset starts at -1, a value that neither expected position has.
    std::int32_t size = 0, offset = -1;
    const std::string bad = "LD X0\nOUT Y0\nFLY D1\n";
    EXPECT_EQ(general.ChangeILToPcode(generalHandle, bad.c_str(), static_cast<PLC_I>(bad.size()), 0, 0, nullptr, &size,
                                      nullptr, nullptr),
              PLC_CONV_INPUT);
    ASSERT_EQ(general.GetErrorOffset(generalHandle, &offset), 0);
    EXPECT_EQ(offset, 3);
    // A range table of 2,048 X and 12,288 D: D70000 at step 1 is outside it.
    std::uint8_t table[14] = {14,
                              0,
                              0x00,
                              0x20,
                              2,
                              0,
                              static_cast<std::uint8_t>(DeviceCode::X),
                              1,
                              0x00,
                              0x08,
                              static_cast<std::uint8_t>(DeviceCode::D),
                              2,
                              0x00,
                              0x30};
    // Counts in the table are low byte first: 0x00, 0x30 for D is 0x3000, or 12288. 70000 is
    // beyond that, though the text itself is readable.
    const std::string far = "LD X0\nMOV K1 D70000\n";
    EXPECT_EQ(general.ChangeILToPcode(generalHandle, far.c_str(), static_cast<PLC_I>(far.size()), 0, 0, nullptr, &size,
                                      nullptr, table),
              PLC_CONV_OUT_OF_RANGE);
    ASSERT_EQ(general.GetErrorOffset(generalHandle, &offset), 0);
    EXPECT_EQ(offset, 1);
}

TEST_F(PlcConvTest, DeviceChecksAgainstTheCallersRangeTable) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    // 12,288 D and 2 LZ.
    std::uint8_t table[14] = {14,
                              0,
                              0x00,
                              0x20,
                              2,
                              0,
                              static_cast<std::uint8_t>(DeviceCode::D),
                              2,
                              0x00,
                              0x30,
                              static_cast<std::uint8_t>(DeviceCode::LZ),
                              3,
                              2,
                              0};
    // The table gives counts, so 12287 is the last D and 12288 the first one outside; of two LZ,
    // number 1 is the last. W has no entry in the table, which is a device kind error and not a
    // range error.
    struct Case {
        DeviceCode code;
        std::uint16_t number;
        std::int32_t result;
        std::int16_t range;
    } cases[] = {
        {DeviceCode::D, 12287, 0, 1},
        {DeviceCode::D, 12288, PLC_CONV_OUT_OF_RANGE, 0},
        {DeviceCode::LZ, 1, 0, 1},
        {DeviceCode::W, 0, PLC_CONV_DEVICE_KIND, -1},
    };
    for (const auto& c : cases) {
        PlcDeviceName name{static_cast<std::uint8_t>(c.code), 0, c.number, 0};
        // Reset for each case, because the W case expects the flag to be left alone: 1 means
        // inside, 0 outside, and -1 that nothing was written.
        std::int16_t range = -1;
        EXPECT_EQ(general.CheckDeviceRange(generalHandle, &name, table, &range), c.result) << c.number;
        EXPECT_EQ(range, c.range) << c.number;
    }
    std::uint32_t count = 0;
    ASSERT_EQ(general.ReadDeviceRange(generalHandle, static_cast<PLC_I>(DeviceCode::D), 0, table, &count), 0);
    // The answer is the count from the table, not the highest number, which is one less.
    EXPECT_EQ(count, 12288u);
    table[0] = 13;  // a block whose length does not hold
    // The table really has 14 bytes. With 13 in its length byte the block is refused, even though
    // the D entry lies within the first 13.
    EXPECT_EQ(general.ReadDeviceRange(generalHandle, static_cast<PLC_I>(DeviceCode::D), 0, table, &count),
              PLC_CONV_ARGUMENT);
    PlcExtDeviceName lz{static_cast<std::uint8_t>(DeviceCode::LZ), 0, 0, 0, 0, 0};
    std::int16_t kind = 0;
    ASSERT_EQ(general.CheckEDeviceKind(generalHandle, &lz, &kind), 0);
    // The same value that stands beside LZ in the table above.
    EXPECT_EQ(kind, 3);
}

TEST_F(PlcConvTest, SampleProgramDrawnAsALadderRunsOnTheSimulator) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    const std::string sample = ReadText(TWR_SOURCE_PLC_DATA_DIR "/sample.il");
    // The PLC's own parser serves as the reference: its text of the program is what the
    // converter's list has to match.
    Program parsed;
    std::string error;
    ASSERT_TRUE(ParseProgram(sample, parsed, error)) << error;
    std::uint8_t kind = 0;
    const auto pcode = Pcode(sample, &kind);
    EXPECT_EQ(kind, 3);  // a list the ladder can draw
    EXPECT_EQ(List(pcode), ProgramText(parsed));

    Ladder ladder;
    ASSERT_EQ(Draw(pcode, 10, ladder), 0);
    // Each of the five rungs fits on one row here, as none has a parallel branch.
    ASSERT_EQ(ladder.rows, 6);  // five rungs and END
    // The first rung: LDI T1 in the first column, a line to the coil OUT T0 K10 in the last.
    const auto& first = ladder.chambers[0];
    // In the chambers checked here, code 2 is a contact and code 1 a plain line. The low byte of
    // usMcode is the operation, and usChamOff is the byte offset of a zero-terminated operand text
    // within the ladder's text.
    EXPECT_EQ(first.ucCirCode, 2);
    EXPECT_EQ(first.usMcode & 0xFF, static_cast<int>(Op::LDI));
    EXPECT_STREQ(ladder.text.c_str() + first.usChamOff, "T1");
    EXPECT_EQ(ladder.chambers[5].ucCirCode, 1);
    // Ten columns make chamber 9 the last of the first row, where the coil stands; the columns
    // between it and the contact are bridged by lines.
    EXPECT_EQ(ladder.chambers[9].usMcode & 0xFF, static_cast<int>(Op::OUTT));
    EXPECT_STREQ(ladder.text.c_str() + ladder.chambers[9].usChamOff, "T0 K10");
    // LDI T1 takes step 0, so the coil starts at step 1.
    EXPECT_EQ(ladder.chambers[9].usChamStep, 1);

    std::vector<std::uint8_t> back;
    std::uint16_t errorPtr = 0;
    ASSERT_EQ(Code(ladder, back, errorPtr), 0);
    // Compared byte for byte, which is stricter than comparing the two lists.
    EXPECT_EQ(back, pcode);

    // Loaded through the simulator's control, the program counts the rising edges of X0 into D0.
    EXPECT_EQ(CountedEdges(back), "ok 3");
}

// The sample program in each form: from its P-code to the form, the form back to P-code, the same
// code again in the same form; the code converted from the form runs on the simulated PLC.
TEST_F(PlcConvTest, SampleProgramInEveryFormRunsOnTheSimulator) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    const std::string sample = ReadText(TWR_SOURCE_PLC_DATA_DIR "/sample.il");
    Program parsed;
    std::string error;
    ASSERT_TRUE(ParseProgram(sample, parsed, error)) << error;
    const auto pcode = Pcode(sample);
    const auto h = generalHandle;
    using Bytes = std::vector<std::uint8_t>;
    // The forms below are all kept as bytes so that one loop can handle them; this copies the
    // words in the machine's own byte order.
    const auto words = [](const std::vector<std::uint32_t>& w) {
        return Bytes(reinterpret_cast<const std::uint8_t*>(w.data()),
                     reinterpret_cast<const std::uint8_t*>(w.data() + w.size()));
    };
    // P-code to M-code words and back.
    const auto toMcode = [&](const Bytes& code) {
        std::uint8_t work[132] = {};
        PlcThreeWords tc[512] = {};
        // Word 0 refers to the target, word 1 is the size of the P-code in bytes, word 2 refers to
        // the P-code and word 3 to the work area. The target stays 0 for the sizing pass.
        std::uint32_t block[6] = {0, static_cast<std::uint32_t>(code.size()), Ref(code.data()), Ref(work), 0, 0};
        std::int32_t count = 0, tcCount = 0;
        EXPECT_EQ(general.ChangePToMcode(h, block, nullptr, &count, &tcCount, tc), 0);
        std::vector<std::uint32_t> mcode(static_cast<std::size_t>(count));
        block[0] = Ref(mcode.data());
        EXPECT_EQ(general.ChangePToMcode(h, block, nullptr, &count, &tcCount, tc), 0);
        // The count changes its meaning between the passes: the first gives the number of words to
        // allocate, the second the number of program steps.
        EXPECT_EQ(count, parsed.TotalSteps());
        return words(mcode);
    };
    const auto fromMcode = [&](const Bytes& mcode) {
        // In this direction word 1 counts 32-bit words, not bytes, hence the division by 4. The
        // target's reference goes into word 2 before the second pass.
        std::uint32_t block[6] = {Ref(mcode.data()), static_cast<std::uint32_t>(mcode.size() / 4), 0, 0, 0, 0};
        std::int32_t size = 0;
        EXPECT_EQ(general.ChangeMToPcode(h, block, nullptr, &size, 0, nullptr, 0, 0, 0, 0), 0);
        Bytes code(static_cast<std::size_t>(size));
        block[2] = Ref(code.data());
        EXPECT_EQ(general.ChangeMToPcode(h, block, nullptr, &size, 0, nullptr, 0, 0, 0, 0), 0);
        EXPECT_EQ(block[1], 0u);  // nothing left after END
        return code;
    };
    const auto toMicro = [&](const Bytes& code) {
        std::int32_t size = 0;
        auto* p = const_cast<std::uint8_t*>(code.data());
        const auto length = static_cast<std::int32_t>(code.size());
        // 4096 is the capacity offered to the entry. The buffer allocated below has just the size
        // that this pass reports.
        EXPECT_EQ(general.ChangePcodeToMicon(h, 4096, length, p, nullptr, &size, nullptr), 0);
        Bytes micro(static_cast<std::size_t>(size));
        EXPECT_EQ(general.ChangePcodeToMicon(h, 4096, length, p, nullptr, &size, micro.data()), 0);
        return micro;
    };
    const auto fromMicro = [&](const Bytes& micro) {
        std::int32_t size = 0, sfcSize = 0;
        auto* m = const_cast<std::uint8_t*>(micro.data());
        const auto length = static_cast<std::int32_t>(micro.size());
        EXPECT_EQ(general.ChangeMiconToPcode(h, length, m, &size, &sfcSize, nullptr, nullptr, 0, nullptr, 0, 0, 0, 0),
                  0);
        // Nothing follows END in this micro-code, so no SFC information may be reported.
        EXPECT_EQ(sfcSize, 0);
        Bytes code(static_cast<std::size_t>(size));
        EXPECT_EQ(
            general.ChangeMiconToPcode(h, length, m, &size, &sfcSize, code.data(), nullptr, 0, nullptr, 0, 0, 0, 0), 0);
        return code;
    };
    // An SFC chart of one step whose action is the program without its END; the form's bytes are
    // the SFC block followed by the SFC ladder block.
    const auto toSfc = [&](const Bytes& code) {
        // Filled with 0xEE, not zero, so bytes the conversion leaves alone differ from the
        // zero-filled form built below.
        Bytes blocks(21512 + 65534, 0xEE);
        std::int32_t size = static_cast<std::int32_t>(code.size()), one = 1;
        const std::int32_t result = general.ChangePToSFCcode(h, &size, const_cast<std::uint8_t*>(code.data()), &one,
                                                             blocks.data(), blocks.data() + 21512);
        // An empty result fails the size comparison in the loop, where the message names the form.
        if (result) return Bytes{};
        return blocks;
    };
    const auto fromSfc = [&](const Bytes& blocks) {
        std::int32_t size = 0;
        auto* chart = const_cast<std::uint8_t*>(blocks.data());
        // The ladder block starts right behind the 21512 bytes of the chart, so one buffer serves
        // as both arguments.
        EXPECT_EQ(general.ChangeSFCToPcode(h, 1, chart, chart + 21512, &size, nullptr), 0);
        Bytes code(static_cast<std::size_t>(size));
        EXPECT_EQ(general.ChangeSFCToPcode(h, 1, chart, chart + 21512, &size, code.data()), 0);
        return code;
    };
    Bytes sfc(21512 + 65534, 0);
    {
        auto mcode = toMcode(pcode);
        // END is a single word of four bytes. It is taken off because the conversion to P-code
        // adds its own after the chart's sequences.
        mcode.resize(mcode.size() - 4);  // END
        const std::uint16_t sizes[4] = {1, 1, 1, 1};
        std::memcpy(sfc.data(), sizes, sizeof sizes);
        // The step names its action by length and by offset into the ladder data, here all of it
        // from 0. A step entry is seven bytes, so seven are copied.
        const PlcSfcStep step{1, 0, static_cast<std::uint16_t>(mcode.size()), 0};
        std::memcpy(sfc.data() + 15368, &step, 7);
        const auto length = static_cast<std::uint16_t>(mcode.size());
        // The ladder block begins with its 16-bit length, which puts the data two bytes further,
        // at 21514.
        std::memcpy(sfc.data() + 21512, &length, 2);
        std::memcpy(sfc.data() + 21514, mcode.data(), mcode.size());
    }
    // M-code and micro-code start from the converter's own output, while the SFC form is the chart
    // built by hand above.
    struct Form {
        const char* name;
        Bytes form;
        std::function<Bytes(const Bytes&)> to, from;
    } forms[] = {
        {"M-code", toMcode(pcode), toMcode, fromMcode},
        {"micro-code", toMicro(pcode), toMicro, fromMicro},
        {"SFC", sfc, toSfc, fromSfc},
    };
    for (const auto& f : forms) {
        // The order in the loop is form to P-code, P-code to form, then compare with the starting
        // form. The empty check comes first so that List is not handed a program without bytes.
        const Bytes code = f.from(f.form);
        ASSERT_FALSE(code.empty()) << f.name;
        EXPECT_EQ(List(code), ProgramText(parsed)) << f.name;
        const Bytes again = f.to(code);
        ASSERT_EQ(again.size(), f.form.size()) << f.name;
        // The SFC form is told apart by its size alone. It needs its own comparison because the
        // tail behind the ladder data is 0 in one buffer and 0xEE in the other.
        if (f.form.size() == sfc.size()) {
            // The ladder block comes back up to its length; the rest is left as it was.
            const std::size_t used = 21512 + 2 + (sfc[21512] | sfc[21513] << 8);
            EXPECT_TRUE(std::equal(f.form.begin(), f.form.begin() + static_cast<std::ptrdiff_t>(used), again.begin()));
        } else {
            EXPECT_EQ(again, f.form) << f.name;
        }
        // Equal text is not taken as enough: the code from each form must also count three edges.
        EXPECT_EQ(CountedEdges(code), "ok 3") << f.name;
    }
    EXPECT_EQ(CountedEdges(pcode), "ok 3");  // the instruction list's own code
}

TEST_F(PlcConvTest, BranchesConvertToALadderAndBack) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    // The row count includes the row of END. In the fourth case X0, X1 and X2 share a row, X3 and
    // X4 take one each below it, and END makes four; in the fifth, the PLS rung takes one row and
    // the branch two.
    struct Case {
        const char* list;
        int rows;
    } cases[] = {
        {"LD X0\nOR X1\nANI X2\nOUT Y0\nEND\n", 3},
        {"LD X0\nAND X1\nLD X2\nAND X3\nORB\nOUT Y1\nEND\n", 3},
        {"LD X0\nLD X1\nOR X2\nANB\nLD= D0 K5\nANB\nMOV K1 D1\nEND\n", 3},
        {"LD X0\nLD X1\nAND X2\nORI X3\nANB\nOR X4\nOUT Y2\nEND\n", 4},
        {"LD X0\nPLS M0\nLD M0\nLD< D0 K9\nORB\nINC D0\nEND\n", 4},
    };
    for (const auto& c : cases) {
        const auto pcode = Pcode(c.list);
        // The list has to survive P-code on its own first, so that a later difference can be laid
        // to the ladder.
        ASSERT_EQ(List(pcode), c.list);
        Ladder ladder;
        ASSERT_EQ(Draw(pcode, 6, ladder), 0) << c.list;
        EXPECT_EQ(ladder.rows, c.rows) << c.list;
        std::vector<std::uint8_t> back;
        std::uint16_t errorPtr = 0;
        ASSERT_EQ(Code(ladder, back, errorPtr), 0) << c.list;
        EXPECT_EQ(List(back), c.list);
    }
    // The first case's branch: X1 under X0, joined by links at both ends of the branch.
    Ladder ladder;
    ASSERT_EQ(Draw(Pcode(cases[0].list), 6, ladder), 0);
    // At six columns, chamber 6 is the first of the second row.
    EXPECT_STREQ(ladder.text.c_str() + ladder.chambers[6].usChamOff, "X1");
    // The links stand in the upper row, at columns 0 and 1 on either side of X0. Column 2 has
    // none, as the branch has closed by then.
    EXPECT_EQ(ladder.chambers[0].ucBranch, 1);
    EXPECT_EQ(ladder.chambers[1].ucBranch, 1);
    EXPECT_EQ(ladder.chambers[2].ucBranch, 0);
}

TEST_F(PlcConvTest, LaddersTheModelCannotDrawAreNotRepresentable) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    // The step is where the error is reported. In the first case the good rung takes steps 0 and
    // 1, and the position is the start of the rung that is too wide, 2, not the contact that no
    // longer fits. In the other two it is the offending instruction itself, also step 2.
    struct Case {
        const char* list;
        int width;
        std::int32_t step;
    } cases[] = {
        {"LD X9\nOUT Y9\nLD X0\nAND X1\nAND X2\nOUT Y0\nEND\n", 3, 2},  // three contacts, two columns
        {"LD X0\nOUT Y0\nOUT Y1\nEND\n", 10, 2},                        // a second coil on one condition
        {"LD X0\nOUT Y0\nANB\nOUT Y1\nEND\n", 10, 2},                   // a block instruction without blocks
    };
    for (const auto& c : cases) {
        const auto pcode = Pcode(c.list);
        Ladder ladder;
        EXPECT_EQ(Draw(pcode, c.width, ladder), PLC_CONV_NOT_REPRESENTABLE) << c.list;
        // Reset for each case, since all three expect the same step and a stale value would pass.
        std::int32_t offset = -1;
        ASSERT_EQ(general.GetErrorOffset(generalHandle, &offset), 0);
        EXPECT_EQ(offset, c.step) << c.list;
    }
    // The list itself says so: its kind, and a refusal when it must be a ladder.
    const std::string twoCoils = cases[1].list;
    std::uint8_t kind = 0;
    Pcode(twoCoils, &kind);
    // The list still converts to P-code, but its kind is 1 instead of the 3 given for lists that
    // can be drawn.
    EXPECT_EQ(kind, 1);
    std::int32_t size = 0;
    // The 1 after the text size demands a list that can be drawn. The same text passed with 0 just
    // above was accepted.
    EXPECT_EQ(general.ChangeILToPcode(generalHandle, twoCoils.c_str(), static_cast<PLC_I>(twoCoils.size()), 1, 0,
                                      nullptr, &size, nullptr, nullptr),
              PLC_CONV_NOT_REPRESENTABLE);

    // A grid whose second rung has a contact leading nowhere: the error at that rung's step.
    Ladder ladder;
    // Three columns put the first rung in chambers 0 to 2, the second in 3 to 5, END in 6 to 8 and
    // the closing chamber at 9.
    ASSERT_EQ(Draw(Pcode("LD X1\nOUT Y1\nLD X0\nOUT Y0\nEND\n"), 3, ladder), 0);
    ASSERT_EQ(ladder.rows, 3);
    ladder.chambers.insert(ladder.chambers.begin() + 6, ladder.chambers.begin() + 3, ladder.chambers.begin() + 6);
    ladder.chambers[7] = ladder.chambers[6] = PlcChamberData{};
    // The extra row gets a contact like that of X0, with the same operation and text, but no line
    // or coil after it and no link to the row above.
    ladder.chambers[6].ucCirCode = 2;
    ladder.chambers[6].usMcode = ladder.chambers[3].usMcode;
    ladder.chambers[6].usChamOff = ladder.chambers[3].usChamOff;
    ladder.chambers[8] = PlcChamberData{};
    // END has moved down a row, and Code writes this number into its block, so it must match the
    // chambers.
    ladder.rows = 4;
    std::vector<std::uint8_t> back;
    std::uint16_t errorPtr = 0;
    EXPECT_EQ(Code(ladder, back, errorPtr), PLC_CONV_NOT_REPRESENTABLE);
    // X1 and Y1 take steps 0 and 1, so the second rung starts at step 2.
    EXPECT_EQ(errorPtr, 2);
    // A contact before END: END takes no condition.
    ASSERT_EQ(Draw(Pcode("LD X0\nOUT Y0\nEND\n"), 3, ladder), 0);
    ASSERT_EQ(ladder.rows, 2);
    // Chamber 3 starts the row of END. With the contact there and a line in chamber 4, the contact
    // now leads into END.
    ladder.chambers[3] = ladder.chambers[0];
    ladder.chambers[4].ucCirCode = 1;
    // Cleared because this case expects 2 as well, and the value left by the case above would hide
    // a missing answer.
    errorPtr = 0;
    EXPECT_EQ(Code(ladder, back, errorPtr), PLC_CONV_NOT_REPRESENTABLE);
    EXPECT_EQ(errorPtr, 2);
}

TEST_F(PlcConvTest, McodeWithCommentAndSetValuesConvertsBack) {
    ASSERT_EQ(kd.Open(kdHandle, 0x201, 0), 0);
    // LD X0, OUT T0 K10, LD T0, OUT Y0, END, then two words left after END.
    const std::uint32_t dev = 0, k = 1;
    // Each instruction starts with a word holding the operation in its low byte and the operand
    // count in the next, and each operand adds two words. LD and OUT thus take 3, the timer coil 5
    // and END 1: 3 + 5 + 3 + 3 + 1 = 15 before the two left over.
    std::vector<std::uint32_t> mcode = {static_cast<std::uint32_t>(Op::LD) | 1 << 8,
                                        dev | 0x01 << 8,
                                        0,
                                        static_cast<std::uint32_t>(Op::OUTT) | 2 << 8 | 10 << 16,
                                        dev | 0x08 << 8,
                                        0,
                                        k,
                                        10,
                                        static_cast<std::uint32_t>(Op::LD) | 1 << 8,
                                        dev | 0x07 << 8,
                                        0,
                                        static_cast<std::uint32_t>(Op::OUT) | 1 << 8,
                                        dev | 0x02 << 8,
                                        0,
                                        static_cast<std::uint32_t>(Op::END),
                                        0xAAAA5555,
                                        0x12345678};
    const std::string comment = "blinks Y0";
    const PlcThreeWords setValues[3] = {{{0, 0, 10}}, {{0, 1, 20}}, {{1, 0, 5}}};
    const PlcDeviceName timerDevice{0x10, 0, 200, 0}, counterDevice{0x10, 0, 300, 0};
    // Each six-byte device name is passed as two 32-bit arguments. The copy fills one and a half
    // words and leaves the upper half of the second unset, which is why the calls mask it with
    // 0xFFFF.
    std::int32_t words[4];
    std::memcpy(words, &timerDevice, 6);
    std::memcpy(words + 2, &counterDevice, 6);
    // Words 4 and 5 carry the comment by reference and length. Members of a braced list are
    // evaluated from left to right, so the M-code's reference is refs[0], which is what the check
    // after the first pass relies on.
    std::uint32_t block[6] = {Ref(mcode.data()),   static_cast<std::uint32_t>(mcode.size()),  0, 0,
                              Ref(comment.data()), static_cast<std::uint32_t>(comment.size())};
    std::int32_t size = 0;
    ASSERT_EQ(kd.ChangeMToPcode(kdHandle, block, nullptr, &size, 3, const_cast<PlcThreeWords*>(setValues), words[0],
                                words[1] & 0xFFFF, words[2], words[3] & 0xFFFF),
              0);
    EXPECT_EQ(block[0], refs[0]);  // the first pass leaves the block
    std::vector<std::uint8_t> pcode(static_cast<std::size_t>(size) + 4, 0xEE);
    // The target is registered after the vector has its full size; growing it later could move the
    // bytes away from the reference.
    block[2] = Ref(pcode.data());
    ASSERT_EQ(kd.ChangeMToPcode(kdHandle, block, nullptr, &size, 3, const_cast<PlcThreeWords*>(setValues), words[0],
                                words[1] & 0xFFFF, words[2], words[3] & 0xFFFF),
              0);
    EXPECT_EQ(pcode[static_cast<std::size_t>(size)], 0xEE);
    pcode.resize(static_cast<std::size_t>(size));
    // The rest: the two words after END.
    ASSERT_EQ(block[1], 2u);
    const auto* rest = static_cast<const std::uint32_t*>(PlcTwinRefGet(block[0]));
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest[0], 0xAAAA5555u);
    EXPECT_EQ(rest[1], 0x12345678u);

    // Besides receiving the two devices again, at bytes 0 and 6, this area has to live through
    // both passes, as the block refers to it.
    std::uint8_t work[132] = {};
    PlcThreeWords tc[512] = {};
    std::uint32_t back[6] = {0, static_cast<std::uint32_t>(size), Ref(pcode.data()), Ref(work), 0, 0};
    std::int32_t count = 0, tcCount = 0;
    ASSERT_EQ(kd.ChangePToMcode(kdHandle, back, nullptr, &count, &tcCount, tc), 0);
    // The sizing pass answers three sizes at once: the M-code words, the comment length in word 5
    // and the number of set values.
    ASSERT_EQ(count, 15);
    ASSERT_EQ(back[5], comment.size());
    ASSERT_EQ(tcCount, 3);
    // One word more than needed, to catch a write past the fifteenth.
    std::vector<std::uint32_t> words2(static_cast<std::size_t>(count) + 1, 0xEEEEEEEE);
    std::string comment2(back[5], '\0');
    back[0] = Ref(words2.data());
    back[4] = Ref(comment2.data());
    ASSERT_EQ(kd.ChangePToMcode(kdHandle, back, nullptr, &count, &tcCount, tc), 0);
    // In the second pass the same variable holds steps: the timer coil's five words count as four
    // steps, so 15 words become 8 steps.
    EXPECT_EQ(count, 1 + 4 + 1 + 1 + 1);  // the step count
    EXPECT_EQ(words2.back(), 0xEEEEEEEEu);
    words2.pop_back();
    EXPECT_EQ(words2, std::vector<std::uint32_t>(mcode.begin(), mcode.begin() + 15));
    EXPECT_EQ(comment2, comment);
    // Just the first three of the 512 entries are compared, the number reported in tcCount.
    EXPECT_EQ(std::memcmp(tc, setValues, sizeof setValues), 0);
    EXPECT_EQ(std::memcmp(work, &timerDevice, 6), 0);
    EXPECT_EQ(std::memcmp(work + 6, &counterDevice, 6), 0);
}

TEST_F(PlcConvTest, SfcChartConvertsBackToTheSameBlocks) {
    ASSERT_EQ(general.Open(generalHandle, 0x101, 0), 0);
    std::vector<std::uint8_t> chart(21512, 0), ladder(65534, 0);
    const std::uint16_t sizes[4] = {3, 8, 3, 8};
    std::memcpy(chart.data(), sizes, sizeof sizes);
    // The cells are three bytes apart from offset 8, and 3 by 8 makes 24 of them. Varied values in
    // their first bytes show whether the layout comes back cell by cell.
    for (int c = 0; c < 24; ++c) chart[8 + 3 * static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c % 4 + 1);
    // Ladder data: each step's action and each transition's condition as M-code words.
    std::vector<std::uint32_t> data;
    const auto sequence = [&](std::vector<std::uint32_t> words) {
        // Taken before the words are appended, so it is where this sequence begins. Offsets and
        // lengths are in bytes, four for each word.
        const auto offset = static_cast<std::uint16_t>(4 * data.size());
        data.insert(data.end(), words.begin(), words.end());
        return std::pair<std::uint16_t, std::uint16_t>{offset, static_cast<std::uint16_t>(4 * words.size())};
    };
    const std::uint32_t ld = static_cast<std::uint32_t>(Op::LD) | 1 << 8,
                        out = static_cast<std::uint32_t>(Op::OUT) | 1 << 8;
    // SET Yn is 3 words, so the actions start at bytes 0, 12 and 24. Step entries are seven bytes
    // apart, and a separate table of 16-bit pointers gives 0, 3 and 6.
    for (std::uint16_t s = 0; s < 3; ++s) {
        const auto [offset, bytes] = sequence({static_cast<std::uint32_t>(Op::SET) | 1 << 8, 0x02 << 8, s});
        const PlcSfcStep step{1, s, bytes, offset};
        std::memcpy(chart.data() + 15368 + 7 * s, &step, 7);
        const std::int16_t pointer = static_cast<std::int16_t>(3 * s);
        std::memcpy(chart.data() + 9224 + 2 * s, &pointer, 2);
    }
    // A condition is 6 words, so the two start at bytes 36 and 60 and the data ends at 84.
    // Transition entries are five bytes apart, with the pointers 1 and 4.
    for (std::uint16_t t = 0; t < 2; ++t) {
        const auto [offset, bytes] = sequence({ld, 0x01 << 8, t, out, 0x03 << 8, t});
        const PlcSfcTran tran{1, bytes, offset};
        std::memcpy(chart.data() + 18952 + 5 * t, &tran, 5);
        const std::int16_t pointer = static_cast<std::int16_t>(3 * t + 1);
        std::memcpy(chart.data() + 10248 + 2 * t, &pointer, 2);
    }
    const auto length = static_cast<std::uint16_t>(4 * data.size());
    std::memcpy(ladder.data(), &length, 2);
    std::memcpy(ladder.data() + 2, data.data(), length);

    std::int32_t size = 0;
    ASSERT_EQ(general.ChangeSFCToPcode(generalHandle, 1, chart.data(), ladder.data(), &size, nullptr), 0);
    std::vector<std::uint8_t> pcode(static_cast<std::size_t>(size));
    ASSERT_EQ(general.ChangeSFCToPcode(generalHandle, 1, chart.data(), ladder.data(), &size, pcode.data()), 0);
    std::int32_t steps = 0;
    ASSERT_EQ(general.GetStepSize(generalHandle, size, pcode.data(), &steps), 0);
    // Three actions of one step, two conditions of two steps and the added END: 8.
    EXPECT_EQ(steps, 3 * 1 + 2 * 2 + 1);
    // The P-code holds the actions of all steps first, then the transitions' conditions, and END
    // once at the close.
    EXPECT_EQ(List(pcode), "SET Y0\nSET Y1\nSET Y2\nLD X0\nOUT M0\nLD X1\nOUT M1\nEND\n");

    // Filled with 0xEE so that the equality with the chart below also proves that its zero bytes
    // were written.
    std::vector<std::uint8_t> chart2(21512, 0xEE), ladder2(65534, 0xEE);
    std::int32_t one = 1;
    ASSERT_EQ(general.ChangePToSFCcode(generalHandle, &size, pcode.data(), &one, chart2.data(), ladder2.data()), 0);
    EXPECT_EQ(chart2, chart);
    EXPECT_EQ(std::memcmp(ladder2.data(), ladder.data(), 2 + length), 0);
    EXPECT_EQ(ladder2[2 + length], 0xEE);  // nothing past the ladder data's length
    // A program that is not an SFC program has no chart.
    const auto list = Pcode("LD X0\nOUT Y0\n");
    std::int32_t listSize = static_cast<std::int32_t>(list.size());
    // Code made from a plain list carries no chart, so there is nothing to draw; the chart above
    // came back because its P-code had kept it.
    EXPECT_EQ(general.ChangePToSFCcode(generalHandle, &listSize, const_cast<std::uint8_t*>(list.data()), &one,
                                       chart2.data(), ladder2.data()),
              PLC_CONV_NOT_REPRESENTABLE);
}

TEST_F(PlcConvTest, MicroCodeBackWithinTheCallersCapacity) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    // Eight rungs of LD Xn / OUT Yn (12 bytes each), END, and three bytes of SFC information: 100.
    std::vector<std::uint8_t> micro;
    // Eight rungs of two instructions at 6 bytes make 96; END adds 1 and the trailer 3, which
    // gives 100.
    for (std::uint8_t n = 0; n < 8; ++n)
        for (const auto& [op, code] : {std::pair{Op::LD, DeviceCode::X}, std::pair{Op::OUT, DeviceCode::Y}})
            micro.insert(micro.end(), {static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(code), n, 0, 0, 0});
    micro.push_back(static_cast<std::uint8_t>(Op::END));
    micro.insert(micro.end(), {1, 0, 0x5A});
    ASSERT_EQ(micro.size(), 100u);
    const PlcThreeWords tc{{0, 3, 50}};
    std::int32_t pcodeSize = 0, sfcSize = 0;
    ASSERT_EQ(general.ChangeMiconToPcode(generalHandle, 100, micro.data(), &pcodeSize, &sfcSize, nullptr, nullptr, 1,
                                         const_cast<PlcThreeWords*>(&tc), 0, 0, 0, 0),
              0);
    // The bytes behind END are reported apart from the program and need a buffer of their own in
    // the second pass.
    ASSERT_EQ(sfcSize, 3);
    std::vector<std::uint8_t> pcode(static_cast<std::size_t>(pcodeSize)), sfc(3);
    ASSERT_EQ(general.ChangeMiconToPcode(generalHandle, 100, micro.data(), &pcodeSize, &sfcSize, pcode.data(),
                                         sfc.data(), 1, const_cast<PlcThreeWords*>(&tc), 0, 0, 0, 0),
              0);
    EXPECT_EQ(sfc, std::vector<std::uint8_t>(micro.end() - 3, micro.end()));
    // "LD X0", a line break and "OUT Y0" are 12 characters, enough to see that the first rung was
    // decoded.
    EXPECT_EQ(List(pcode).substr(0, 12), "LD X0\nOUT Y0");

    std::vector<std::uint8_t> back(120, 0xEE);
    std::int32_t size = 0;
    // No SFC information is passed, yet all 100 bytes come back with the three trailing ones: the
    // P-code carries them itself.
    ASSERT_EQ(general.ChangePcodeToMicon(generalHandle, 120, pcodeSize, pcode.data(), nullptr, &size, back.data()), 0);
    ASSERT_EQ(size, 100);
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + 100), micro);
    EXPECT_EQ(back[100], 0xEE);
    std::fill(back.begin(), back.end(), 0xEE);
    // Half the needed capacity: the call fails but still reports 100, so a caller can allocate and
    // try again, and not one byte of the buffer may change.
    EXPECT_EQ(general.ChangePcodeToMicon(generalHandle, 50, pcodeSize, pcode.data(), sfc.data(), &size, back.data()),
              PLC_CONV_CAPACITY);
    EXPECT_EQ(size, 100);
    EXPECT_EQ(back, std::vector<std::uint8_t>(120, 0xEE));
}

TEST_F(PlcConvTest, TruncatedOrInconsistentInputsGiveACode) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    const auto pcode = Pcode("LD X0\nOR X1\nMOV K7 D3\nEND\n");
    // Every form read from a cut layout refuses it.
    for (std::int32_t cut = 1; cut < static_cast<std::int32_t>(pcode.size()); ++cut) {
        // The vector is exactly as long as the cut, so a read past the end leaves the allocation
        // instead of finding the rest of the valid code.
        std::vector<std::uint8_t> part(pcode.begin(), pcode.begin() + cut);
        auto* p = part.data();
        std::int32_t size = cut, out = 0, one = 1, steps = 0;
        // The ladder entry needs a width in byte 0; with one given, the error has to come from the
        // cut code.
        std::uint8_t reply[11] = {10};
        EXPECT_EQ(general.GetStepSize(generalHandle, cut, p, &steps), PLC_CONV_INPUT) << cut;
        EXPECT_EQ(general.ChangePToILcodeDev(generalHandle, p, &size, nullptr, &out), PLC_CONV_INPUT) << cut;
        EXPECT_EQ(general.ChangePToLDcode(generalHandle, &size, p, &one, reply, cut + 32, 0), PLC_CONV_INPUT) << cut;
        EXPECT_EQ(general.ChangePcodeToMicon(generalHandle, 100, cut, p, nullptr, &out, nullptr), PLC_CONV_INPUT)
            << cut;
        std::uint32_t block[6] = {0, static_cast<std::uint32_t>(cut), Ref(p), 0, 0, 0};
        PlcThreeWords tc[512];
        EXPECT_EQ(general.ChangePToMcode(generalHandle, block, nullptr, &out, &steps, tc), PLC_CONV_INPUT) << cut;
    }
    // Micro-code cut anywhere before its END.
    std::vector<std::uint8_t> micro = {static_cast<std::uint8_t>(Op::LD), 1, 0, 0, 0, 0,
                                       static_cast<std::uint8_t>(Op::END)};
    // The last cut leaves a complete LD of six bytes, which is refused too because END is missing.
    for (std::int32_t cut = 1; cut < static_cast<std::int32_t>(micro.size()); ++cut) {
        std::vector<std::uint8_t> part(micro.begin(), micro.begin() + cut);
        std::int32_t a = 0, b = 0;
        EXPECT_EQ(general.ChangeMiconToPcode(generalHandle, cut, part.data(), &a, &b, nullptr, nullptr, 0, nullptr, 0,
                                             0, 0, 0),
                  PLC_CONV_INPUT)
            << cut;
    }
    // M-code: a count that ends inside an instruction, a pointer word that does not resolve.
    std::vector<std::uint32_t> mcode = {static_cast<std::uint32_t>(Op::MOV) | 2 << 8, 1, 7, 0x10 << 8, 3,
                                        static_cast<std::uint32_t>(Op::END)};
    std::int32_t size = 0;
    // MOV K7 D3 is a header and two operands of two words, five in all, so a count of 4 ends
    // inside it. With 6, MOV and END are both there and the sizing pass succeeds.
    std::uint32_t block[6] = {Ref(mcode.data()), 4, 0, 0, 0, 0};
    EXPECT_EQ(general.ChangeMToPcode(generalHandle, block, nullptr, &size, 0, nullptr, 0, 0, 0, 0), PLC_CONV_INPUT);
    block[1] = 6;
    EXPECT_EQ(general.ChangeMToPcode(generalHandle, block, nullptr, &size, 0, nullptr, 0, 0, 0, 0), 0);
    // This yields a number that was valid once and no longer resolves. It bypasses Ref because
    // TearDown would drop it a second time.
    const std::uint32_t dropped = PlcTwinRefPut(mcode.data());
    PlcTwinRefDrop(dropped);
    block[0] = dropped;
    EXPECT_EQ(general.ChangeMToPcode(generalHandle, block, nullptr, &size, 0, nullptr, 0, 0, 0, 0), PLC_CONV_ARGUMENT);
    // A target smaller than the first pass reported.
    block[0] = Ref(mcode.data());
    std::vector<std::uint8_t> small(8);
    block[2] = Ref(small.data());
    // On the pass with a target, the size goes in as the room available; 8 bytes are too few for
    // this program.
    size = 8;
    EXPECT_EQ(general.ChangeMToPcode(generalHandle, block, nullptr, &size, 0, nullptr, 0, 0, 0, 0), PLC_CONV_ARGUMENT);
    // SFC: a chart larger than its chamber table, a sequence past the ladder data.
    std::vector<std::uint8_t> chart(21512, 0), ladder(65534, 0);
    // 100 by 100 is 10000 cells of three bytes, while the pointer table at 9224 leaves room for
    // (9224 - 8) / 3 = 3072.
    const std::uint16_t big[4] = {100, 100, 1, 1};
    std::memcpy(chart.data(), big, sizeof big);
    EXPECT_EQ(general.ChangeSFCToPcode(generalHandle, 1, chart.data(), ladder.data(), &size, nullptr), PLC_CONV_INPUT);
    // Clears the chart's four sizes, so that the next refusal can be laid to the step added below.
    std::memset(chart.data(), 0, 8);
    // The action claims 12 bytes from offset 40, up to 52, while the ladder data is declared to be
    // 16 bytes long.
    const PlcSfcStep step{1, 0, 12, 40};
    std::memcpy(chart.data() + 15368, &step, 7);
    ladder[0] = 16;
    EXPECT_EQ(general.ChangeSFCToPcode(generalHandle, 1, chart.data(), ladder.data(), &size, nullptr), PLC_CONV_INPUT);
    // Ladder: a grid larger than its block, a text offset past the text.
    Ladder grid;
    ASSERT_EQ(Draw(pcode, 4, grid), 0);
    std::vector<std::uint8_t> back;
    std::uint16_t errorPtr = 0;
    std::vector<std::uint8_t> blockBytes(65532, 0);
    // 255 by 255 chambers of 8 bytes would take 520200 bytes, and the block has 65532.
    blockBytes[0] = 255;
    blockBytes[1] = 255;
    EXPECT_EQ(general.ChangeLDToPcode2(generalHandle, 1, blockBytes.data(), &size, nullptr, &errorPtr, 0, nullptr),
              PLC_CONV_ARGUMENT);
    // Valid offsets end at size - 1, so this points to the first byte after the text, the smallest
    // offset that is wrong.
    grid.chambers[0].usChamOff = static_cast<std::uint16_t>(grid.text.size());
    EXPECT_EQ(Code(grid, back, errorPtr), PLC_CONV_INPUT);
}

TEST_F(PlcConvTest, InstructionTableAndCodeCheck) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    char name[32];
    std::uint8_t block[10] = {};
    // The name is written through this reference in the first four bytes of the block; the other
    // answers follow from byte 4.
    const std::uint32_t ref = Ref(name);
    std::memcpy(block, &ref, 4);
    struct Case {
        Op op;
        const char* mnemonic;
        std::uint8_t count, condition;
    } cases[] = {{Op::LD, "LD", 1, 1}, {Op::MOV, "MOV", 2, 0}, {Op::END, "END", 0, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(general.FindInstructionList(generalHandle, static_cast<PLC_I>(c.op), 0, block), 0);
        // The mnemonic comes back padded with spaces to 32 characters and is compared by length,
        // so no terminating zero is relied on.
        std::string padded = c.mnemonic;
        padded.resize(32, ' ');
        EXPECT_EQ(std::string(name, 32), padded);
        // Byte 4 is the number of operands: 1 for LD, 2 for MOV, 0 for END. Byte 7 is set for LD,
        // the one of the three that is a contact.
        EXPECT_EQ(block[4], c.count);
        EXPECT_EQ(block[5], static_cast<std::uint8_t>(c.op));
        EXPECT_EQ(block[6], 0);
        EXPECT_EQ(block[7], c.condition);
        EXPECT_EQ(block[8], c.count ? 2 : 0);
    }
    EXPECT_EQ(general.FindInstructionList(generalHandle, 0x7F, 0, block), PLC_CONV_INSTRUCTION);

    // 2,048 X and Y, 12,288 D: D99999 at step 3 fails the check.
    std::uint8_t table[18] = {18, 0, 0x00, 0x20, 3, 0, 0x01, 1, 0x00, 0x08, 0x02, 1, 0x00, 0x08, 0x10, 2, 0x00, 0x30};
    auto pcode = Pcode("LD X0\nOUT Y0\nLD X1\nMOV K1 D99999\nEND\n");
    // For P-code, word 1 is the size in bytes and word 2 the reference. The M-code check further
    // down uses the same two words.
    std::uint32_t check[6] = {0, static_cast<std::uint32_t>(pcode.size()), Ref(pcode.data()), 0, 0, 0};
    std::int16_t result = -1;
    std::int32_t offset = -1;
    EXPECT_EQ(general.CheckInstructionCode2(generalHandle, check, 0, table, &result), PLC_CONV_OUT_OF_RANGE);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(general.GetErrorOffset(generalHandle, &offset), 0);
    // LD X0, OUT Y0 and LD X1 take steps 0 to 2, so the MOV with the bad device is step 3.
    EXPECT_EQ(offset, 3);
    // D12287 is the last of 12,288, so the same program now passes and the result turns from 1 to
    // 0.
    const auto good = Pcode("LD X0\nOUT Y0\nLD X1\nMOV K1 D12287\nEND\n");
    check[1] = static_cast<std::uint32_t>(good.size());
    check[2] = Ref(good.data());
    EXPECT_EQ(general.CheckInstructionCode2(generalHandle, check, 0, table, &result), 0);
    EXPECT_EQ(result, 0);
    // M-code words with an unknown operation at step 1.
    const std::uint32_t words[] = {static_cast<std::uint32_t>(Op::LD) | 1 << 8, 0x01 << 8, 0, 0x7F,
                                   static_cast<std::uint32_t>(Op::END)};
    // M-code is sized in bytes here, 20 for the five words, whereas ChangeMToPcode counts words.
    // The 1 in the call selects M-code.
    std::uint32_t mcheck[6] = {0, sizeof words, Ref(words), 0, 0, 0};
    EXPECT_EQ(general.CheckInstructionCode2(generalHandle, mcheck, 1, table, &result), PLC_CONV_INSTRUCTION);
    ASSERT_EQ(general.GetErrorOffset(generalHandle, &offset), 0);
    // The position is a step and not a word: the unknown operation is word 3, but LD before it
    // fills just step 0.
    EXPECT_EQ(offset, 1);
}

TEST_F(PlcConvTest, ListInTheDeviceTextReplyShape) {
    ASSERT_EQ(kd.Open(kdHandle, 0x201, 0), 0);
    const std::string list = "LD X0\nOUT Y0\nEND\n";
    std::int32_t size = 0;
    // Both passes are written out because the Pcode helper works on the general build, and this
    // test needs the KD2 one.
    ASSERT_EQ(kd.ChangeILToPcode(kdHandle, list.c_str(), static_cast<PLC_I>(list.size()), 0, 0, nullptr, &size, nullptr,
                                 nullptr),
              0);
    std::vector<std::uint8_t> pcode(static_cast<std::size_t>(size));
    ASSERT_EQ(kd.ChangeILToPcode(kdHandle, list.c_str(), static_cast<PLC_I>(list.size()), 0, 0, pcode.data(), &size,
                                 nullptr, nullptr),
              0);
    std::int32_t replySize = 0;
    ASSERT_EQ(kd.ChangePToILcodeDev(kdHandle, pcode.data(), &size, nullptr, &replySize), 0);
    // Two leading bytes, the text and its terminating zero: 2 + 17 + 1 = 20 for this list.
    ASSERT_EQ(replySize, static_cast<std::int32_t>(2 + list.size() + 1));
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(replySize) + 1, 0xEE);
    ASSERT_EQ(kd.ChangePToILcodeDev(kdHandle, pcode.data(), &size, reply.data(), &replySize), 0);
    EXPECT_EQ(reply[0], 3);  // the form: a list the ladder can draw
    EXPECT_EQ(reply[1], 2);  // the CPU family
    EXPECT_STREQ(reinterpret_cast<const char*>(reply.data() + 2), list.c_str());
    // The vector is one byte longer than the reply, and that byte must stay as it was filled.
    EXPECT_EQ(reply.back(), 0xEE);
}
}  // namespace
}  // namespace twr::plc

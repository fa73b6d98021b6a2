// The program code object through the registry, as a client meets it, against the own code
// converter: programs between their editing forms and P-code.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace program_code_test {

constexpr LONG kGeneralCpu = 0x101;
constexpr LONG kConvNotLoaded = 0x04000004;
constexpr LONG kConvArgument = 0x04010004;
constexpr LONG kServerArgument = 0x10000017;
constexpr LONG kNoConverter = 0x10000002;

class ProgramCodeTest : public TesselPcFixture {
protected:
    static CLSID Clsid() { return com::MakeGuid("{AC417C99-05EB-472B-BCAA-12E70DE88788}"); }
    com::ComPtr<ICTlProgramCode3> Make() {
        com::ComPtr<ICTlProgramCode3> made;
        EXPECT_EQ(CoCreateInstance(Clsid(), nullptr, CLSCTX_INPROC_SERVER, ICTlProgramCode3::kIid, made.OutVoid()),
                  S_OK);
        return made;
    }
    void SetUp() override {
        TesselPcFixture::SetUp();
        code = Make();
        ASSERT_NE(code.Get(), nullptr);
    }
    void TearDown() override {
        code.Reset();
        TesselPcFixture::TearDown();
    }
    void Init(LONG cpu = kGeneralCpu) {
        LONG rc = -1;
        ASSERT_EQ(code->ChangeInit(cpu, 0, nullptr, &rc), S_OK) << std::hex << rc;
    }
    // The P-code of an instruction list.
    std::vector<BYTE> Pcode(const std::string& list) {
        LONG size = 0, rc = -1;
        BYTE* pcode = nullptr;
        BYTE kind = 0xFF;
        EXPECT_EQ(code->ChangeILToPCode(static_cast<LONG>(list.size()),
                                        reinterpret_cast<BYTE*>(const_cast<char*>(list.data())), 0, 0, &size, &pcode,
                                        &kind, &rc),
                  S_OK)
            << std::hex << rc;
        std::vector<BYTE> bytes(pcode, pcode + (pcode ? size : 0));
        CoTaskMemFree(pcode);
        return bytes;
    }
    std::string ListOf(std::vector<BYTE> pcode) {
        LONG size = 0, after = 0, rc = -1;
        BYTE* list = nullptr;
        EXPECT_EQ(code->ChangePToILCode(static_cast<LONG>(pcode.size()), pcode.data(), &size, &list, &after, &rc), S_OK)
            << std::hex << rc;
        EXPECT_EQ(after, static_cast<LONG>(pcode.size()));
        std::string text = list ? std::string(reinterpret_cast<const char*>(list)) : std::string();
        CoTaskMemFree(list);
        return text;
    }
    // The M-code words of a P-code, with its comment and timer/counter values.
    struct Mcode {
        std::vector<LONG> words;
        std::string comment;
        std::vector<tagSTITCVALUE> tc;
        LONG steps = 0;
    };
    Mcode McodeOf(std::vector<BYTE> pcode) {
        Mcode m;
        LONG count = 0, length = 0, tcCount = 0, rc = -1;
        LONG* words = nullptr;
        BYTE* comment = nullptr;
        tagSTITCVALUE* tc = nullptr;
        EXPECT_EQ(code->ChangePToMCode(static_cast<LONG>(pcode.size()), pcode.data(), &count, &words, &length, &comment,
                                       &m.steps, &tcCount, &tc, &rc),
                  S_OK)
            << std::hex << rc;
        if (rc == 0) {
            m.words.assign(words, words + count);
            m.comment.assign(reinterpret_cast<const char*>(comment), static_cast<std::size_t>(length));
            m.tc.assign(tc, tc + tcCount);
        }
        CoTaskMemFree(words);
        CoTaskMemFree(comment);
        CoTaskMemFree(tc);
        return m;
    }

    com::ComPtr<ICTlProgramCode3> code;
};

TEST_F(ProgramCodeTest, VersionsAreHandedOverAtChangeInitAndARefusedListLeavesAnObjectThatRecovers) {
    LONG rc = -1;
    std::vector<LONG> tooMany(300, 1);  // the converter takes at most 256 values
    EXPECT_EQ(code->SetVersion(static_cast<LONG>(tooMany.size()), tooMany.data(), &rc), S_OK);
    EXPECT_EQ(rc, 0);  // stored until the next ChangeInit
    EXPECT_EQ(code->SetVersion(1, nullptr, &rc), E_POINTER);
    LONG one = 7;
    EXPECT_EQ(code->SetVersion(0, &one, &rc), E_FAIL);
    EXPECT_EQ(rc, kServerArgument);
    // The stored list is still the long one: the converter refuses it at ChangeInit.
    EXPECT_EQ(code->ChangeInit(kGeneralCpu, 0, nullptr, &rc), E_FAIL);
    EXPECT_EQ(rc, kConvArgument);
    LONG offset = 0;
    EXPECT_EQ(code->GetErrorOffset(&offset, &rc), E_FAIL);
    EXPECT_EQ(rc, kNoConverter);
    EXPECT_EQ(code->SetVersion(1, &one, &rc), S_OK);
    EXPECT_EQ(code->ChangeInit(kGeneralCpu, 0, nullptr, &rc), S_OK) << std::hex << rc;
    EXPECT_EQ(ListOf(Pcode("LD X0\nOUT Y0\nEND\n")), "LD X0\nOUT Y0\nEND\n");
    // Once opened a new list goes to the converter at once.
    EXPECT_EQ(code->SetVersion(static_cast<LONG>(tooMany.size()), tooMany.data(), &rc), E_FAIL);
    EXPECT_EQ(rc, kConvArgument);
}

TEST_F(ProgramCodeTest, AConversionBeforeChangeInitGetsTheConvertersAnswer) {
    const std::string list = "LD X0\nEND\n";
    LONG size = 0, rc = -1;
    BYTE* pcode = reinterpret_cast<BYTE*>(1);
    BYTE kind = 0;
    EXPECT_EQ(
        code->ChangeILToPCode(static_cast<LONG>(list.size()), reinterpret_cast<BYTE*>(const_cast<char*>(list.data())),
                              0, 0, &size, &pcode, &kind, &rc),
        E_FAIL);
    // No converter module is chosen before a CPU type is opened.
    EXPECT_EQ(rc, kConvNotLoaded);
    EXPECT_EQ(pcode, nullptr);
}

TEST_F(ProgramCodeTest, AnInstructionListGoesToPcodeAndBackWithItsStepCountAndDeviceReply) {
    Init();
    const std::string list = "LD X0\nAND X1\nOUT Y0\nLD X2\nOUT T0 K10\nEND\n";
    std::vector<BYTE> pcode = Pcode(list);
    ASSERT_FALSE(pcode.empty());
    EXPECT_EQ(ListOf(pcode), list);
    LONG steps = 0, rc = -1;
    EXPECT_EQ(code->GetPCodeStepSize(static_cast<LONG>(pcode.size()), pcode.data(), &steps, &rc), S_OK);
    EXPECT_EQ(steps, McodeOf(pcode).steps);
    EXPECT_GT(steps, 0);
    // The device reply form: two values, then the list in UTF-16 with its terminator.
    LONG count = 0;
    SHORT* reply = nullptr;
    ASSERT_EQ(code->ChangePToILCodeDev(static_cast<LONG>(pcode.size()), pcode.data(), &count, &reply, &rc), S_OK);
    ASSERT_EQ(count, static_cast<LONG>(list.size() + 3));
    EXPECT_EQ(reply[1], 1);  // the family 0x100
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(reply[2 + i], list[i]) << i;
    EXPECT_EQ(reply[2 + list.size()], 0);
    CoTaskMemFree(reply);
    // A list the converter cannot read: its code, and the error offset is there to ask.
    const std::string bad = "LD X0\nFOO Y0\nEND\n";
    LONG size = 0;
    BYTE* none = nullptr;
    BYTE kind = 0;
    EXPECT_EQ(
        code->ChangeILToPCode(static_cast<LONG>(bad.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bad.data())), 0,
                              0, &size, &none, &kind, &rc),
        E_FAIL);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(none, nullptr);
    LONG offset = -1;
    EXPECT_EQ(code->GetErrorOffset(&offset, &rc), S_OK);
    EXPECT_GE(offset, 0);
}

TEST_F(ProgramCodeTest, MicroCodeGoesBothWays) {
    Init();
    const std::string list = "LD X0\nOUT Y0\nEND\n";
    std::vector<BYTE> pcode = Pcode(list);
    LONG size = 0, rc = -1;
    BYTE* micon = nullptr;
    ASSERT_EQ(
        code->ChangePToMiconCode(4096, static_cast<LONG>(pcode.size()), pcode.data(), 0, nullptr, &size, &micon, &rc),
        S_OK)
        << std::hex << rc;
    std::vector<BYTE> microBytes(micon, micon + size);
    CoTaskMemFree(micon);
    tagSTIDEVNAME none{};
    LONG pcodeSize = 0, sfcSize = -1;
    BYTE *back = nullptr, *sfc = nullptr;
    ASSERT_EQ(code->ChangeMiconToPCode(static_cast<LONG>(microBytes.size()), microBytes.data(), 0, nullptr, &none,
                                       &none, &pcodeSize, &back, &sfcSize, &sfc, &rc),
              S_OK)
        << std::hex << rc;
    EXPECT_EQ(sfcSize, 0);
    EXPECT_EQ(ListOf(std::vector<BYTE>(back, back + pcodeSize)), list);
    CoTaskMemFree(back);
    CoTaskMemFree(sfc);
    // Too little room for the micro-code: the converter's code, nothing handed out.
    micon = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(
        code->ChangePToMiconCode(2, static_cast<LONG>(pcode.size()), pcode.data(), 0, nullptr, &size, &micon, &rc),
        E_FAIL);
    EXPECT_EQ(micon, nullptr);
}

TEST_F(ProgramCodeTest, McodeWithACommentAndSetValuesGoesToPcodeAndBack) {
    Init();
    Mcode m = McodeOf(Pcode("LD X0\nOUT T0 K10\nLD T0\nOUT C1 K5\nEND\n"));
    ASSERT_FALSE(m.words.empty());
    // Two words after END are handed back as the rest.
    std::vector<LONG> words = m.words;
    words.push_back(0x11111111);
    words.push_back(0x22222222);
    std::string comment = "LINE A";
    tagSTITCVALUE tc[2] = {{0, 0, 25}, {1, 1, 7}};
    tagSTIDEVNAME timer{}, counter{};
    LONG restCount = -1, size = 0, rc = -1;
    LONG* rest = nullptr;
    BYTE* pcode = nullptr;
    ASSERT_EQ(code->ChangeMToPCode(static_cast<LONG>(words.size()), words.data(), static_cast<LONG>(comment.size()),
                                   reinterpret_cast<BYTE*>(comment.data()), 2, tc, &timer, &counter, &restCount, &rest,
                                   &size, &pcode, &rc),
              S_OK)
        << std::hex << rc;
    ASSERT_EQ(restCount, 2);
    EXPECT_EQ(rest[0], 0x11111111);
    EXPECT_EQ(rest[1], 0x22222222);
    CoTaskMemFree(rest);
    Mcode back = McodeOf(std::vector<BYTE>(pcode, pcode + size));
    CoTaskMemFree(pcode);
    EXPECT_EQ(back.words, m.words);
    EXPECT_EQ(back.comment, comment);
    ASSERT_EQ(back.tc.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.tc[i].sTCKind, tc[i].sTCKind);
        EXPECT_EQ(back.tc[i].sTCNo, tc[i].sTCNo);
        EXPECT_EQ(back.tc[i].sTCValue, tc[i].sTCValue);
    }
    EXPECT_EQ(back.steps, m.steps);
}

TEST_F(ProgramCodeTest, ALadderGridGoesToPcodeAndBack) {
    Init();
    const std::string list = "LD X0\nOR X1\nOUT Y0\nLD X2\nOUT Y1\nEND\n";
    std::vector<BYTE> pcode = Pcode(list);
    const auto draw = [&](const std::vector<BYTE>& from, BYTE& rows, std::string& text,
                          std::vector<tagSTICHAMDAT>& grid) {
        LONG textSize = 0, after = 0, rc = -1;
        BYTE* str = nullptr;
        tagSTICHAMDAT* chambers = nullptr;
        std::vector<BYTE> copy = from;
        ASSERT_EQ(code->ChangePToLDCode(static_cast<LONG>(copy.size()), copy.data(), 3, 0, 0, &rows, &textSize, &str,
                                        &chambers, &after, &rc),
                  S_OK)
            << std::hex << rc;
        text.assign(reinterpret_cast<const char*>(str), static_cast<std::size_t>(textSize));
        grid.assign(chambers, chambers + 3 * rows + 1);
        CoTaskMemFree(str);
        CoTaskMemFree(chambers);
    };
    BYTE rows = 0;
    std::string text;
    std::vector<tagSTICHAMDAT> grid;
    draw(pcode, rows, text, grid);
    ASSERT_EQ(rows, 4);  // the parallel rung takes two rows
    ASSERT_EQ(grid.size(), 13u);
    LONG size = 0, rc = -1;
    BYTE* back = nullptr;
    WORD errorPtr = 0xFFFF;
    ASSERT_EQ(code->ChangeLDToPCode(3, rows, static_cast<LONG>(text.size()), reinterpret_cast<BYTE*>(text.data()), 0,
                                    grid.data(), 0, &size, &back, &errorPtr, &rc),
              S_OK)
        << std::hex << rc;
    std::vector<BYTE> again(back, back + size);
    CoTaskMemFree(back);
    EXPECT_EQ(ListOf(again), list);
    BYTE rows2 = 0;
    std::string text2;
    std::vector<tagSTICHAMDAT> grid2;
    draw(again, rows2, text2, grid2);
    EXPECT_EQ(rows2, rows);
    EXPECT_EQ(text2, text);
    ASSERT_EQ(grid2.size(), grid.size());
    EXPECT_EQ(std::memcmp(grid2.data(), grid.data(), grid.size() * sizeof(tagSTICHAMDAT)), 0);
}

TEST_F(ProgramCodeTest, ClientSizesBeyondTheWorkingAreasAreRefusedBeforeTheConverter) {
    Init();
    std::vector<tagSTICHAMDAT> chambers(901);
    LONG size = 0, rc = -1;
    BYTE* pcode = nullptr;
    WORD errorPtr = 0;
    const char text[] = "X0";
    EXPECT_EQ(code->ChangeLDToPCode(30, 30, 3, reinterpret_cast<BYTE*>(const_cast<char*>(text)), 0, chambers.data(), 0,
                                    &size, &pcode, &errorPtr, &rc),
              E_FAIL);
    EXPECT_EQ(rc, kServerArgument);
    struct Case {
        LONG steps, trans;
        SHORT ladder;
    };
    std::vector<tagSTISFCCHAMDAT> sfcChambers(3072);
    std::vector<SHORT> pointers(600);
    std::vector<tagSTISFCSTEPDAT> stepData(600);
    std::vector<tagSTISFCTRANDAT> tranData(600);
    BYTE ladderBytes[4] = {};
    for (const Case c : {Case{513, 0, 0}, Case{0, 513, 0}, Case{-1, 0, 0}, Case{0, 0, -2}}) {
        tagSTISFCLDDAT ladder{c.ladder, ladderBytes};
        pcode = reinterpret_cast<BYTE*>(1);
        EXPECT_EQ(
            code->ChangeSFCToPCode(4, 4, 4, 4, sfcChambers.data(), c.steps, c.trans, pointers.data(), pointers.data(),
                                   pointers.data(), pointers.data(), pointers.data(), pointers.data(), stepData.data(),
                                   tranData.data(), &ladder, &size, &pcode, &rc),
            E_FAIL)
            << c.steps << " " << c.trans << " " << c.ladder;
        EXPECT_EQ(rc, kServerArgument);
        EXPECT_EQ(pcode, nullptr);
    }
}

// Against the recording converter, which answers without converting and reports what the test
// sets: a size of the client's that would overrun an area never reaches it, and a size it reports
// beyond an area is refused with nothing handed out.
TEST_F(ProgramCodeTest, SizesBeyondTheWorkingAreasNeverReachOrLeaveThem) {
    UseRecordingLibraries();
    void* module = dlopen(TWR_RECORDING_CONV, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(module, "PlcRecConvCalls"));
    auto clear = reinterpret_cast<void (*)()>(dlsym(module, "PlcRecConvClear"));
    auto report = reinterpret_cast<void (*)(std::int32_t, std::int32_t)>(dlsym(module, "PlcRecConvSetReported"));
    ASSERT_TRUE(calls && clear && report);
    code = Make();
    Init();
    clear();
    std::vector<tagSTICHAMDAT> grid(901);
    LONG size = 0, rc = -1;
    BYTE* pcode = nullptr;
    WORD errorPtr = 0;
    EXPECT_EQ(code->ChangeLDToPCode(30, 30, 0, nullptr, 0, grid.data(), 0, &size, &pcode, &errorPtr, &rc), E_FAIL);
    EXPECT_EQ(rc, kServerArgument);
    std::vector<tagSTISFCCHAMDAT> sfcChambers(3072);
    std::vector<SHORT> pointers(600);
    std::vector<tagSTISFCSTEPDAT> stepData(600);
    std::vector<tagSTISFCTRANDAT> tranData(600);
    tagSTISFCLDDAT ladderIn{0, nullptr};
    EXPECT_EQ(code->ChangeSFCToPCode(4, 4, 4, 4, sfcChambers.data(), 513, 0, pointers.data(), pointers.data(),
                                     pointers.data(), pointers.data(), pointers.data(), pointers.data(),
                                     stepData.data(), tranData.data(), &ladderIn, &size, &pcode, &rc),
              E_FAIL);
    EXPECT_EQ(std::string(calls()), "") << calls();
    // 255 rows of 3 chambers need more than the 627 entries of the chamber area.
    report(255, 0);
    BYTE input[8] = {};
    BYTE rows = 0;
    LONG textSize = 0, after = 0;
    BYTE* text = reinterpret_cast<BYTE*>(1);
    tagSTICHAMDAT* chambers = reinterpret_cast<tagSTICHAMDAT*>(1);
    EXPECT_EQ(code->ChangePToLDCode(8, input, 3, 0, 0, &rows, &textSize, &text, &chambers, &after, &rc), E_FAIL);
    EXPECT_EQ(rc, kServerArgument);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(chambers, nullptr);
    // 204 rows of 3 fit: the reading succeeds.
    report(204, 0);
    ASSERT_EQ(code->ChangePToLDCode(8, input, 3, 0, 0, &rows, &textSize, &text, &chambers, &after, &rc), S_OK);
    EXPECT_EQ(rows, 204);
    CoTaskMemFree(text);
    CoTaskMemFree(chambers);
    // A ladder length beyond the SFC ladder block's 65,530 data bytes.
    report(0, 65531);
    WORD maxX = 0, maxY = 0, editX = 0, editY = 0;
    tagSTISFCCHAMDAT* outChambers = nullptr;
    LONG stepCount = 0, tranCount = 0;
    SHORT* tables[6] = {};
    tagSTISFCSTEPDAT* outSteps = nullptr;
    tagSTISFCTRANDAT* outTrans = nullptr;
    tagSTISFCLDDAT outLadder{};
    EXPECT_EQ(code->ChangePToSFCCode(8, input, &maxX, &maxY, &editX, &editY, &outChambers, &stepCount, &tranCount,
                                     &tables[0], &tables[1], &tables[2], &tables[3], &tables[4], &tables[5], &outSteps,
                                     &outTrans, &outLadder, &after, &rc),
              E_FAIL);
    EXPECT_EQ(rc, kServerArgument);
    EXPECT_EQ(outLadder.lpcLadData, nullptr);
    EXPECT_EQ(outSteps, nullptr);
    clear();
    code.Reset();
    dlclose(module);
}

// A chart of three steps and two transitions: step 0's action and transition 0's condition are
// the M-code of "LD X0 / OUT Y0" in the SFC ladder data.
TEST_F(ProgramCodeTest, AnSfcChartGoesToPcodeAndBackWithItsFullTables) {
    Init();
    Mcode withEnd = McodeOf(Pcode("LD X0\nOUT Y0\nEND\n"));
    Mcode endOnly = McodeOf(Pcode("END\n"));
    ASSERT_GT(withEnd.words.size(), endOnly.words.size());
    std::vector<LONG> action(withEnd.words.begin(), withEnd.words.end() - static_cast<long>(endOnly.words.size()));
    const auto actionBytes = static_cast<WORD>(action.size() * 4);
    std::vector<BYTE> data(2 * actionBytes);
    std::memcpy(data.data(), action.data(), actionBytes);
    std::memcpy(data.data() + actionBytes, action.data(), actionBytes);

    std::vector<tagSTISFCCHAMDAT> chambers(3072);
    for (std::size_t i = 0; i < chambers.size(); ++i) chambers[i] = {static_cast<BYTE>(i % 5), static_cast<USHORT>(i)};
    SHORT stepPtr[3] = {10, 11, 12}, stepLbl[3] = {20, 21, 22}, stepComt[3] = {30, 31, 32}, undef[3] = {40, 41, 42};
    SHORT tranPtr[2] = {50, 51}, tranComt[2] = {60, 61};
    tagSTISFCSTEPDAT steps[3] = {{1, 0, actionBytes, 0}, {2, 5, 0, 0}, {3, 6, 0, 0}};
    tagSTISFCTRANDAT trans[2] = {{1, actionBytes, actionBytes}, {2, 0, 0}};
    tagSTISFCLDDAT ladder{static_cast<SHORT>(data.size()), data.data()};
    LONG size = 0, rc = -1;
    BYTE* pcode = nullptr;
    ASSERT_EQ(code->ChangeSFCToPCode(3, 2, 4, 4, chambers.data(), 3, 2, stepPtr, tranPtr, stepLbl, stepComt, tranComt,
                                     undef, steps, trans, &ladder, &size, &pcode, &rc),
              S_OK)
        << std::hex << rc;
    std::vector<BYTE> sfcCode(pcode, pcode + size);
    CoTaskMemFree(pcode);

    WORD maxX = 0, maxY = 0, editX = 0, editY = 0;
    tagSTISFCCHAMDAT* outChambers = nullptr;
    LONG stepCount = 0, tranCount = 0, after = 0;
    SHORT* tables[6] = {};
    tagSTISFCSTEPDAT* outSteps = nullptr;
    tagSTISFCTRANDAT* outTrans = nullptr;
    tagSTISFCLDDAT outLadder{};
    ASSERT_EQ(code->ChangePToSFCCode(static_cast<LONG>(sfcCode.size()), sfcCode.data(), &maxX, &maxY, &editX, &editY,
                                     &outChambers, &stepCount, &tranCount, &tables[0], &tables[1], &tables[2],
                                     &tables[3], &tables[4], &tables[5], &outSteps, &outTrans, &outLadder, &after, &rc),
              S_OK)
        << std::hex << rc;
    EXPECT_EQ(maxX, 3);
    EXPECT_EQ(maxY, 2);
    EXPECT_EQ(editX, 4);
    EXPECT_EQ(editY, 4);
    EXPECT_EQ(stepCount, 512);
    EXPECT_EQ(tranCount, 512);
    EXPECT_EQ(after, static_cast<LONG>(sfcCode.size()));
    for (int i = 0; i < 6; ++i) {  // a chamber array of X x Y entries
        EXPECT_EQ(outChambers[i].cChamClass, chambers[i].cChamClass) << i;
        EXPECT_EQ(outChambers[i].wChamStatus, chambers[i].wChamStatus) << i;
    }
    const SHORT* given[6] = {stepPtr, tranPtr, stepLbl, stepComt, tranComt, undef};
    const int counts[6] = {3, 2, 3, 3, 2, 3};
    for (int t = 0; t < 6; ++t)
        for (int i = 0; i < 512; ++i) EXPECT_EQ(tables[t][i], i < counts[t] ? given[t][i] : 0) << t << " " << i;
    for (int s = 0; s < 512; ++s) {
        const tagSTISFCSTEPDAT want = s < 3 ? steps[s] : tagSTISFCSTEPDAT{};
        EXPECT_EQ(outSteps[s].cStepFlag, want.cStepFlag) << s;
        EXPECT_EQ(outSteps[s].wSubNumber, want.wSubNumber) << s;
        EXPECT_EQ(outSteps[s].wActSeqSize, want.wActSeqSize) << s;
        EXPECT_EQ(outSteps[s].wActSeqOff, want.wActSeqOff) << s;
    }
    for (int t = 0; t < 512; ++t) {
        const tagSTISFCTRANDAT want = t < 2 ? trans[t] : tagSTISFCTRANDAT{};
        EXPECT_EQ(outTrans[t].cTranFlag, want.cTranFlag) << t;
        EXPECT_EQ(outTrans[t].wCondSeqSize, want.wCondSeqSize) << t;
        EXPECT_EQ(outTrans[t].wCondSeqOff, want.wCondSeqOff) << t;
    }
    ASSERT_EQ(outLadder.sLadSize, static_cast<SHORT>(data.size()));
    EXPECT_EQ(std::memcmp(outLadder.lpcLadData, data.data(), data.size()), 0);
    CoTaskMemFree(outChambers);
    for (SHORT* t : tables) CoTaskMemFree(t);
    CoTaskMemFree(outSteps);
    CoTaskMemFree(outTrans);
    CoTaskMemFree(outLadder.lpcLadData);
    // A program that is no chart: the converter's code and nothing handed out.
    std::vector<BYTE> plain = Pcode("LD X0\nEND\n");
    EXPECT_EQ(code->ChangePToSFCCode(static_cast<LONG>(plain.size()), plain.data(), &maxX, &maxY, &editX, &editY,
                                     &outChambers, &stepCount, &tranCount, &tables[0], &tables[1], &tables[2],
                                     &tables[3], &tables[4], &tables[5], &outSteps, &outTrans, &outLadder, &after, &rc),
              E_FAIL);
    EXPECT_EQ(outChambers, nullptr);
    EXPECT_EQ(outLadder.lpcLadData, nullptr);
}

}  // namespace program_code_test
}  // namespace twr::plcmw::test

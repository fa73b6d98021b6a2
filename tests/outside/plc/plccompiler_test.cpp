// The compiler "plccompiler.so" through its entries, loaded from the install folder: units compiled
// and linked into a program that runs on the simulated PLC, its state kept in files, and the address
// converter. Every text and array it hands out is freed here as a client frees it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_compiler_records.h"
#include "outside/plc/model/common_layout.h"
#include "outside/plc/plccompiler/plccompiler.h"
#include "platform/com/com.h"
#include "plc_library_fixture.h"
#include "plcconv_fixture.h"

namespace twr::plc {
namespace {

namespace fs = std::filesystem;

struct Compiler {
#define PLC_COMPILER_ENTRY(name, words, args) PlcCompiler_##name##_Fn name = nullptr;
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY
};

PLC_X W(const void* p) { return reinterpret_cast<PLC_X>(p); }

void FreeProgress(PlcProgressEntry* entries, std::int32_t count) {
    for (std::int32_t k = 0; k < count; ++k) {
        CoTaskMemFree(entries[k].unitName);
        CoTaskMemFree(entries[k].message);
        CoTaskMemFree(entries[k].programName);
        if (entries[k].detail) CoTaskMemFree(entries[k].detail->text);
        CoTaskMemFree(entries[k].detail);
    }
    CoTaskMemFree(entries);
}

class PlcCompilerTest : public PlcConvTest {
protected:
    void SetUp() override {
        PlcConvTest::SetUp();
        std::string folder, name;
        ASSERT_EQ(reg::GetString(reg::Hive::LocalMachine, kPlcCurrentVersionKey, "InstallPath", folder), ERROR_SUCCESS);
        ASSERT_EQ(
            reg::GetString(reg::Hive::LocalMachine, std::string(kPlcBaseKey) + "\\Compiler", "CompilerName", name),
            ERROR_SUCCESS);
        void* library = dlopen((folder + "Compiler/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
#define PLC_COMPILER_ENTRY(entry, words, args) \
    cc.entry = reinterpret_cast<PlcCompiler_##entry##_Fn>(dlsym(library, #entry));
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY
        handle = static_cast<PLC_H>(cc.ObjectNew((folder + "Compiler/").c_str()));
        ASSERT_NE(handle, 0u);
    }
    void TearDown() override {
        if (handle) cc.ObjectDelete(handle);
        PlcConvTest::TearDown();
    }
    void Start(const std::string& project = "") {
        ASSERT_EQ(cc.ChangeInit(handle, project.c_str(), 0x41, 0), 0);
        PlcCompileRecord settings{};
        ASSERT_EQ(cc.CompileStart(handle, 0, settings, nullptr, 0), 0);
    }
    // Compiles one unit; its code (the instruction stream) through `code`.
    std::int32_t CompileUnit(const char* name, const std::string& source, std::vector<std::uint8_t>* code = nullptr,
                             std::int32_t language = PLC_COMPILER_LANGUAGE_IL) {
        PlcCompileUnit unit{static_cast<std::int32_t>(source.size()),
                            reinterpret_cast<const std::uint8_t*>(source.data()),
                            name,
                            language,
                            {0, 0, 0}};
        std::uint8_t flag = 0;
        std::int32_t size = -1;
        std::uint8_t* bytes = nullptr;
        const std::int32_t r = cc.Compile(handle, 0, W(&unit), 0, W(&flag), W(&size), W(&bytes));
        if (code) code->assign(bytes, bytes + size);
        CoTaskMemFree(bytes);
        return r;
    }
    // Links units; the link results as "name@firstStep" or "name!code".
    std::int32_t LinkUnits(const std::vector<const char*>& names, std::vector<std::string>* results = nullptr) {
        std::int32_t count = 0;
        PlcLinkResult* entries = nullptr;
        const std::int32_t r =
            cc.Link(handle, static_cast<PLC_X>(names.size()), W(names.data()), 0, W(&count), W(&entries));
        for (std::int32_t k = 0; k < count; ++k) {
            if (results)
                results->push_back(std::string(entries[k].unitName) +
                                   (entries[k].result ? "!" + std::to_string(entries[k].result)
                                                      : "@" + std::to_string(entries[k].firstStep)));
            CoTaskMemFree(entries[k].unitName);
        }
        CoTaskMemFree(entries);
        return r;
    }
    struct Progress {
        std::int32_t severity, result, line;
        std::string unit, source;
    };
    std::vector<Progress> ProgressEntries() {
        std::int32_t count = 0;
        PlcProgressEntry* entries = nullptr;
        EXPECT_EQ(cc.GetProgress(handle, 0, &count, &entries), 0);
        std::vector<Progress> out;
        for (std::int32_t k = 0; k < count; ++k)
            out.push_back({entries[k].severity, entries[k].result, entries[k].line, entries[k].unitName,
                           entries[k].detail ? entries[k].detail->text : ""});
        FreeProgress(entries, count);
        return out;
    }
    // The P-code of a linked program in the common layout; empty on a code.
    std::vector<std::uint8_t> PCode(const char* program, std::int32_t* code = nullptr) {
        const char* names[] = {program};
        std::int32_t count = 0, progressCount = 0;
        PlcPCodeEntry* entries = nullptr;
        PlcProgressEntry* progress = nullptr;
        const std::int32_t r =
            cc.GetPCode(handle, 1, W(names), W(&count), W(&entries), W(&progressCount), W(&progress));
        if (code) *code = r;
        std::vector<std::uint8_t> bytes;
        for (std::int32_t k = 0; k < count; ++k) {
            if (entries[k].result == 0) bytes.assign(entries[k].common, entries[k].common + entries[k].commonSize);
            CoTaskMemFree(entries[k].programName);
            CoTaskMemFree(entries[k].common);
            CoTaskMemFree(entries[k].plc);
            CoTaskMemFree(entries[k].text);
        }
        CoTaskMemFree(entries);
        FreeProgress(progress, progressCount);
        return bytes;
    }
    Compiler cc;
    PLC_H handle = 0;
};

TEST_F(PlcCompilerTest, EveryEntryIsModelled) {
#define PLC_COMPILER_ENTRY(entry, words, args)                               \
    if (std::string(#entry) != "ObjectNew") {                                \
        EXPECT_EQ(CallWithZeros(cc.entry), PLC_COMPILER_ARGUMENT) << #entry; \
    }
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY
}

TEST_F(PlcCompilerTest, TwoUnitsLinkedRunOnTheSimulatedPlc) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    Start();
    std::vector<std::uint8_t> code;
    ASSERT_EQ(CompileUnit("EDGE", "; the rising edge of X0\nLD X0\nPLS M0\n", &code), 0);
    Program edge;
    ASSERT_TRUE(DecodeStream(code.data(), code.size(), edge));
    EXPECT_EQ(ProgramText(edge), "LD X0\nPLS M0\n");
    std::int32_t size = 0;
    ASSERT_EQ(cc.GetCompilePCodeSize(handle, W(&size)), 0);
    EXPECT_EQ(static_cast<std::size_t>(size), code.size());
    ASSERT_EQ(CompileUnit("COUNT", "COUNTING:\nLD M0\nINC D0\nEND\n"), 0);
    std::int32_t step = -1;
    char* unit = nullptr;
    ASSERT_EQ(cc.GetSystemAddress(handle, 0, W("COUNT.COUNTING"), W(&step), W(&unit)), 0);
    EXPECT_EQ(step, 0);
    EXPECT_STREQ(unit, "COUNT");
    CoTaskMemFree(unit);
    ASSERT_EQ(cc.CompileEnd(handle), 0);

    std::vector<std::string> results;
    ASSERT_EQ(LinkUnits({"EDGE", "COUNT"}, &results), 0);
    EXPECT_EQ(results, (std::vector<std::string>{"EDGE@0", "COUNT@3"}));
    const auto progress = ProgressEntries();
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].result, 0);

    const auto pcode = PCode("EDGE");
    CommonProgram common;
    ASSERT_TRUE(DecodeLayout(pcode.data(), static_cast<std::int64_t>(pcode.size()), common));
    EXPECT_EQ(ProgramText(common.program), "LD X0\nPLS M0\nLD M0\nINC D0\nEND\n");
    // Through the code converter's instruction list to the simulated PLC, which counts the edges.
    EXPECT_EQ(CountedEdges(pcode), "ok 3");

    // The information and the devices the program uses.
    const char* names[] = {"EDGE"};
    std::int32_t count = 0;
    PlcPCodeInfoEntry* info = nullptr;
    ASSERT_EQ(cc.GetPCodeInfo(handle, 1, W(names), W(&count), W(&info)), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(info[0].steps, 3 + 3 + 1);
    ASSERT_EQ(info[0].unitCount, 2);
    EXPECT_STREQ(info[0].units[1].name, "COUNT");
    EXPECT_EQ(info[0].units[1].first, 3);
    ASSERT_EQ(info[0].labelCount, 1);
    EXPECT_STREQ(info[0].labels[0].name, "COUNT.COUNTING");
    EXPECT_EQ(info[0].labels[0].first, 3);
    EXPECT_EQ(info[0].deviceCount, 3);  // X, M, D
    for (auto [blocks, n] :
         {std::pair{info[0].units, info[0].unitCount}, std::pair{info[0].devices, info[0].deviceCount},
          std::pair{info[0].labels, info[0].labelCount}}) {
        for (std::int32_t k = 0; k < n; ++k) CoTaskMemFree(blocks[k].name);
        CoTaskMemFree(blocks);
    }
    CoTaskMemFree(info[0].programName);
    CoTaskMemFree(info);
    std::uint8_t* devices = nullptr;
    ASSERT_EQ(cc.GetDeviceAssignment(handle, W(&size), W(&devices)), 0);
    ASSERT_EQ(size, 4 + 3 * 12);
    EXPECT_EQ(devices[0], 3);
    EXPECT_EQ(devices[4], static_cast<std::uint8_t>(DeviceCode::X));
    CoTaskMemFree(devices);
}

TEST_F(PlcCompilerTest, SourceErrorsNameTheirLine) {
    Start();
    const struct {
        const char* source;
        std::int32_t line;
    } cases[] = {{"LD X0\nOUT Y0\nFOO M1\n", 3},
                 {"LD X0\n; fine\nOUT Y0 Y1\n", 3},
                 {"LD X0\nOUT Y0\nLD D70000\n", 3},  // beyond the CPU type's range
                 {"L1:\nLD X0\nL1:\n", 3},
                 {"LD X0\nEND\nOUT Y0\n", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(CompileUnit("BAD", c.source), PLC_COMPILER_SOURCE);
        const auto progress = ProgressEntries();
        ASSERT_EQ(progress.size(), 1u);
        EXPECT_EQ(progress[0].severity, 1);
        EXPECT_EQ(progress[0].line, c.line);
        EXPECT_EQ(progress[0].unit, "BAD");
    }
    EXPECT_EQ(CompileUnit("ST", "x := 1;", nullptr, 2), PLC_COMPILER_LANGUAGE);
    ASSERT_EQ(cc.CompileEnd(handle), 0);
    // A unit that did not compile is reported by the link, and no program is made.
    std::vector<std::string> results;
    EXPECT_EQ(LinkUnits({"BAD"}, &results), PLC_COMPILER_NOT_COMPILED);
    EXPECT_EQ(results, (std::vector<std::string>{"BAD!" + std::to_string(PLC_COMPILER_NOT_COMPILED)}));
    std::int32_t code = 0;
    EXPECT_TRUE(PCode("BAD", &code).empty());
    EXPECT_EQ(code, PLC_COMPILER_NOT_LINKED);
}

TEST_F(PlcCompilerTest, CallsOutOfOrderAreRefused) {
    PlcCompileRecord settings{};
    EXPECT_EQ(cc.CompileStart(handle, 0, settings, nullptr, 0), PLC_COMPILER_ORDER);
    EXPECT_EQ(CompileUnit("A", "LD X0\n"), PLC_COMPILER_ORDER);
    EXPECT_EQ(cc.ChangeInit(handle, "", 0x7777, 0), PLC_COMPILER_CPU_TYPE);
    Start();
    ASSERT_EQ(cc.CompileEnd(handle), 0);
    EXPECT_EQ(CompileUnit("A", "LD X0\n"), PLC_COMPILER_ORDER);
    EXPECT_EQ(cc.CompileEnd(handle), PLC_COMPILER_ORDER);
    EXPECT_EQ(cc.Commit(handle, 0), PLC_COMPILER_ARGUMENT);  // no project folder
}

TEST_F(PlcCompilerTest, StateIsSavedLoadedAndCommitted) {
    const fs::path project = tempDir / "project";
    fs::create_directories(project);
    Start(project.string());
    ASSERT_EQ(CompileUnit("A", "LD X0\nOUT Y0\n"), 0);
    ASSERT_EQ(CompileUnit("B", "LD X1\nOUT Y1\n"), 0);
    ASSERT_EQ(cc.CompileEnd(handle), 0);
    ASSERT_EQ(LinkUnits({"A", "B"}), 0);
    const auto linked = PCode("A");
    const std::string file = (tempDir / "state.tcs").string();
    ASSERT_EQ(cc.Save(handle, W(file.c_str())), 0);
    ASSERT_EQ(cc.Commit(handle, 0), 0);

    // A fresh state for the project loads its committed state.
    PLC_H other = static_cast<PLC_H>(cc.ObjectNew(""));
    std::swap(handle, other);
    ASSERT_EQ(cc.ChangeInit(handle, project.string().c_str(), 0x41, 0), 0);
    EXPECT_EQ(PCode("A"), linked);
    std::swap(handle, other);
    EXPECT_EQ(cc.ObjectDelete(other), 0);

    // Load replaces the state with the file's; a file that does not hold changes nothing.
    Start();
    std::int32_t code = 0;
    EXPECT_TRUE(PCode("A", &code).empty());
    ASSERT_EQ(cc.Load(handle, W(file.c_str())), 0);
    EXPECT_EQ(PCode("A"), linked);
    const std::string broken = (tempDir / "broken.tcs").string();
    std::ofstream(broken) << "{\"format\": \"twr-plc-compiler-state\", \"version\": 1, \"cpuType\": 65, \"units\": "
                             "[{\"name\": \"A\", \"source\": \"FOO\"}], \"programs\": []}";
    EXPECT_EQ(cc.Load(handle, W(broken.c_str())), PLC_COMPILER_STATE_FILE);
    EXPECT_EQ(cc.Load(handle, W((tempDir / "none.tcs").string().c_str())), PLC_COMPILER_STATE_FILE);
    EXPECT_EQ(PCode("A"), linked);
    // A save below a regular file fails and says so.
    std::ofstream(tempDir / "plain") << "x";
    EXPECT_EQ(cc.Save(handle, W((tempDir / "plain" / "state.tcs").string().c_str())), PLC_COMPILER_STATE_FILE);
}

// The settings record, its spare bytes and the values around it have no meaning in the model's
// compiler: whatever they hold, a session compiles and links the same code.
TEST_F(PlcCompilerTest, CompileSettingsLeaveTheOutputAsItIs) {
    const std::string source = "LD X0\nAND M1\nOUT Y0\nMOV K5 D0\n";
    const auto output = [&](const PlcCompileRecord& settings, PLC_I mode, PLC_P array, PLC_I last) {
        EXPECT_EQ(cc.ChangeInit(handle, "", 0x41, 0), 0);
        EXPECT_EQ(cc.CompileStart(handle, mode, settings, array, last), 0);
        std::vector<std::uint8_t> code;
        EXPECT_EQ(CompileUnit("MAIN", source, &code), 0);
        EXPECT_EQ(cc.CompileEnd(handle), 0);
        EXPECT_EQ(LinkUnits({"MAIN"}), 0);
        const auto pcode = PCode("MAIN");
        code.insert(code.end(), pcode.begin(), pcode.end());
        return code;
    };
    const PlcCompileRecord zero{};
    const auto reference = output(zero, 0, nullptr, 0);
    ASSERT_FALSE(reference.empty());
    std::int32_t array[4] = {1, 2, 3, 4};
    PlcCompileRecord counted{}, pairs{}, spare{}, full{};
    counted.words[0] = 100;  // a count with no bytes behind it
    for (int k = 2; k < 13; ++k) pairs.words[k] = 0x7FFF8001u;
    for (int k = 13; k < 24; ++k) spare.words[k] = 0xFFFFFFFFu;
    for (auto& w : full.words) w = 0xA5A5A5A5u;
    const struct {
        const char* what;
        const PlcCompileRecord& settings;
        PLC_I mode;
        PLC_P array;
        PLC_I last;
    } cases[] = {{"count without bytes", counted, 0, nullptr, 0},
                 {"eleven pairs set", pairs, 0, nullptr, 0},
                 {"spare bytes set", spare, 0, nullptr, 0},
                 {"every word set", full, -1, array, 0x7FFFFFFF},
                 {"values around the record", zero, 3, array, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(output(c.settings, c.mode, c.array, c.last), reference);
    }
}

// The PLC's program layout counts its instructions in 16 bits: a program of 65,536 instructions is
// refused by every entry that would write it, one of 65,535 goes through.
TEST_F(PlcCompilerTest, ProgramsBeyondTheLayoutsCountAreRefusedEverywhere) {
    std::string lines;
    for (int k = 0; k < 65534; ++k) lines += "LD X0\n";
    Start();
    ASSERT_EQ(CompileUnit("FITS", lines), 0);  // with END: 65,535 instructions
    ASSERT_EQ(CompileUnit("ONE", "LD X1\n"), 0);
    ASSERT_EQ(LinkUnits({"FITS"}), 0);
    {
        const char* names[] = {"FITS"};
        std::int32_t count = 0, progressCount = 0;
        PlcPCodeEntry* entries = nullptr;
        PlcProgressEntry* progress = nullptr;
        ASSERT_EQ(cc.GetPCode(handle, 1, W(names), W(&count), W(&entries), W(&progressCount), W(&progress)), 0);
        ASSERT_EQ(count, 1);
        Program decoded;
        EXPECT_TRUE(
            DecodeProgram(std::vector<std::uint8_t>(entries[0].plc, entries[0].plc + entries[0].plcSize), decoded));
        EXPECT_EQ(decoded.instructions.size(), 65535u);
        CoTaskMemFree(entries[0].programName);
        CoTaskMemFree(entries[0].common);
        CoTaskMemFree(entries[0].plc);
        CoTaskMemFree(entries[0].text);
        CoTaskMemFree(entries);
        FreeProgress(progress, progressCount);
    }
    // The compiler: the link makes no program and says why.
    std::vector<std::string> results;
    EXPECT_EQ(LinkUnits({"FITS", "ONE"}, &results), PLC_COMPILER_CAPACITY);
    EXPECT_EQ(results, (std::vector<std::string>{"FITS@0", "ONE@65534"}));
    const auto progress = ProgressEntries();
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].severity, 1);
    EXPECT_EQ(progress[0].result, PLC_COMPILER_CAPACITY);
    std::int32_t code = 0;
    EXPECT_TRUE(PCode("FITS", &code).size() > 0);  // the program linked before keeps its name
    // The code converter's entries that write the PLC's program layout.
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    CommonProgram big;
    for (int k = 0; k < 65535; ++k)
        big.program.instructions.push_back(Instruction{Op::LD, {{false, DeviceCode::X, 0}}});
    big.program.instructions.push_back(Instruction{Op::END, {}});
    std::vector<std::uint8_t> common, sfc;
    ASSERT_TRUE(EncodeLayout(0x41, big, common));
    big.form = kFormSfc;
    big.programType = 1;
    ASSERT_TRUE(EncodeLayout(0x41, big, sfc));
    const auto size = static_cast<std::int32_t>(common.size());
    std::int32_t n = 0, length = 0;
    EXPECT_EQ(general.ChangeCommonProgToCPU(generalHandle, common.data(), size, nullptr, &n, nullptr, 0),
              PLC_CONV_CAPACITY);
    EXPECT_EQ(general.ChangeCommonProgToCPURun(generalHandle, common.data(), size, nullptr, &n, 0, nullptr, &length, 0),
              PLC_CONV_CAPACITY);
    EXPECT_EQ(general.ChangeCommonSfcProgToCPU(generalHandle, sfc.data(), static_cast<std::int32_t>(sfc.size()),
                                               nullptr, &n, nullptr, 0, 0),
              PLC_CONV_CAPACITY);
}

TEST_F(PlcCompilerTest, AddressConverterTable) {
    char* text = nullptr;
    std::int32_t value = 0;
    EXPECT_EQ(cc.IECToPLEXAAddress(handle, W("%MW100"), 0, 0, 0, W(&value), W(&text)), PLC_COMPILER_ORDER);
    PlcCompileRecord settings{};
    ASSERT_EQ(cc.InitializeAddressConverter(handle, settings), 0);
    const struct {
        const char* iec;
        const char* device;
        std::int32_t width;
    } table[] = {{"%IX0.1", "X1", 1},  {"%ix1.15", "X1F", 1}, {"%QX0.0", "Y0", 1},  {"%MX0.5", "M5", 1},
                 {"%MX2.0", "M32", 1}, {"%MW100", "D100", 2}, {"%MD100", "D100", 3}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.iec);
        ASSERT_EQ(cc.IECToPLEXAAddress(handle, W(row.iec), 0, 0, 0, W(&value), W(&text)), 0);
        EXPECT_STREQ(text, row.device);
        CoTaskMemFree(text);
        ASSERT_EQ(cc.PLEXAToIECAddress(handle, W(row.device), row.width, 0, 0, W(&value), W(&text)), 0);
        std::string upper = row.iec;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(std::string(text), upper);
        EXPECT_EQ(value, row.width);
        CoTaskMemFree(text);
        EXPECT_EQ(cc.IsBitDesignationAllowed(handle, W(row.iec)), row.width == 1 ? 1 : 0);
        PlcAddressStructure s{};
        ASSERT_EQ(cc.IECToStructure(handle, W(row.iec), W(&s)), 0);
        EXPECT_EQ(s.widthClass, row.width);
        EXPECT_EQ(s.notation, 1);
    }
    for (const char* bad : {"%MX0.16", "%IW0", "%MW", "%MW70000", "MW100", "%QX0", "%MX0.1.2", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cc.IECToPLEXAAddress(handle, W(bad), 0, 0, 0, W(&value), W(&text)), PLC_COMPILER_ADDRESS);
        EXPECT_EQ(text, nullptr);
    }
    for (const char* bad : {"TN5", "D", "Q1", "X10000"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cc.CheckPLEXAAddress(handle, W(bad), 0, 0), PLC_COMPILER_ADDRESS);
    }
    std::int32_t code = 0, width = 0, number = 0, bit = 0;
    ASSERT_EQ(cc.CheckIECAddress(handle, W("%mx1.2"), 0, 0, W(&code), W(&width), W(&number), W(&bit), W(&text)), 0);
    EXPECT_STREQ(text, "%MX1.2");
    EXPECT_EQ(number, 18);
    EXPECT_EQ(bit, 2);
    CoTaskMemFree(text);
    char area = 0, size = 0;
    ASSERT_EQ(cc.CheckAddress(handle, W("D7"), 0, W(&code), W(&area), W(&size), W(&number)), 0);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(area, 'M');
    EXPECT_EQ(size, 'W');
    EXPECT_EQ(cc.StringToAddressType(handle, W("Y1F"), W(&code), W(&number), W(&text)), 1);
    EXPECT_STREQ(text, "Y1F");
    EXPECT_EQ(number, 31);
    CoTaskMemFree(text);
    EXPECT_EQ(cc.StringToAddressType(handle, W("%MD4"), W(&code), W(&number), W(&text)), 3);
    CoTaskMemFree(text);
    EXPECT_EQ(cc.StringToAddressType(handle, W("nonsense"), W(&code), W(&number), W(&text)), 0);
    EXPECT_EQ(text, nullptr);
}

}  // namespace
}  // namespace twr::plc

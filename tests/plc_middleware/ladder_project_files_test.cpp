// The ladder project files alone: the default parameter choice, the checked project paths and the
// CPU name table.
#include <fstream>

#include "plc_middleware/ladder_project_files.h"
#include "plc_middleware_fixture.h"
#include "support/file_bytes.h"

namespace twr::plcmw::test {
namespace ladder_project_files_test {

namespace fs = std::filesystem;
namespace ladder = twr::plcmw::ladder;

class LadderProjectFilesTest : public PlcMiddlewareTest {};

TEST_F(LadderProjectFilesTest, TheDefaultParametersFollowFamilySubFamilyAndType) {
    struct Case {
        std::int32_t cpu;
        const char* file;
        std::size_t size;
    };
    for (const Case c :
         {Case{0x101, "DefPrmKHnN", 116}, Case{0x10B, "DefPrmKHnN", 116}, Case{0x105, "DefPrmKHnA", 128},
          Case{0x602, "DefPrmKHnA", 128}, Case{0x10E, "DefPrmKHnU", 146}, Case{0x201, "DefPrmKD0", 198},
          Case{0x207, "DefPrmKD1N", 198}, Case{0x205, "DefPrmKD2N", 198}, Case{0x11, "DefPrmKB", 266},
          Case{0x41, "DefPrmKCn", 500}, Case{0x304, "DefPrmKCn", 500}, Case{0x31, "DefPrmKC00", 516},
          Case{0x83, "DefPrmKCnUD", 384}, Case{0x81, "DefPrmKC00U", 384}, Case{0x91, "DefPrmKCnUDE", 574},
          Case{0xA1, "DefPrmKF02", 2784}, Case{0xA2, "DefPrmKFn", 2812}}) {
        const ladder::DefaultParameters d = ladder::DefaultParametersOf(c.cpu);
        ASSERT_NE(d.file, nullptr) << std::hex << c.cpu;
        EXPECT_STREQ(d.file, c.file) << std::hex << c.cpu;
        EXPECT_EQ(d.size, c.size) << std::hex << c.cpu;
        // Every file of the table is shipped with its size.
        EXPECT_EQ(fs::file_size(install / "ProductDataBase" / c.file), c.size) << c.file;
    }
    EXPECT_EQ(ladder::DefaultParametersOf(0xB1).file, nullptr);
    const unsigned char header[64] = {64};
    std::vector<unsigned char> out;
    EXPECT_EQ(ladder::ReadDefaultParameters(0xB1, header, out), ladder::kNoDefaultParameters);
    ASSERT_EQ(ladder::ReadDefaultParameters(0x201, header, out), 0);
    EXPECT_EQ(out.size(), 64u + 198u);
    EXPECT_EQ(out[0], 64);
}

TEST_F(LadderProjectFilesTest, AProjectNameIsOnePathComponentAndTheFolderIsNormalised) {
    fs::path folder;
    for (const char* bad : {"", ".", "..", "../p", "a/b", "a\\b"})
        EXPECT_EQ(ladder::ProjectPaths((tempDir / "x").string(), bad, folder), 0x10000017) << bad;
    EXPECT_EQ(ladder::ProjectPaths("", "p", folder), 0x10000017);
    std::string windows = (tempDir / "a").string() + "\\b\\..\\c\\";
    ASSERT_EQ(ladder::ProjectPaths(windows, "p", folder), 0);
    EXPECT_EQ(folder, fs::weakly_canonical(tempDir / "a" / "c"));
}

TEST_F(LadderProjectFilesTest, TheCpuNameIsTheSecondWordOfTheRecordWithTheType) {
    const fs::path table = tempDir / "Cputype.dat";
    std::ofstream(table) << "0 FIRST x y 65 a b\n1 SECOND x y\n257 c d\n2 THIRD x y 0x101 a b\n";
    std::string name;
    ASSERT_EQ(ladder::CpuNameFromTable(table, 65, name), 0);
    EXPECT_EQ(name, "FIRST");
    ASSERT_EQ(ladder::CpuNameFromTable(table, 257, name), 0);  // records are seven words, not lines
    EXPECT_EQ(name, "SECOND");
    EXPECT_EQ(ladder::CpuNameFromTable(table, 0x101 + 1, name), 0x10000005);
    EXPECT_EQ(ladder::CpuNameFromTable(tempDir / "none", 65, name), 0x10000005);
    // The ladder software's own table comes first when its install folder names one.
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, "SOFTWARE\\KORVANE\\QMY-LDRW\\CurrentVersion", "InstallPath",
                             tempDir.string()),
              ERROR_SUCCESS);
    ASSERT_EQ(ladder::CpuNameOf(65, name), 0);
    EXPECT_EQ(name, "FIRST");
    fs::remove(table);
    ASSERT_EQ(ladder::CpuNameOf(0x101, name), 0);  // the middleware's table
    EXPECT_EQ(name, "SIM-B101");
}

TEST_F(LadderProjectFilesTest, AFileIsAppendedToUnderTheNameItHasInAnyCase) {
    const fs::path dir = tempDir / "proj";
    fs::create_directories(dir);
    twr::test::WriteBytes(dir / "Ldr.dat", "x");
    EXPECT_EQ(ladder::LadderFile(dir, "LDR.DAT"), dir / "Ldr.dat");
    EXPECT_EQ(ladder::LadderFile(dir, "LDRQ.DAT"), dir / "LDRQ.DAT");
    // A project file that cannot be opened: the folder is a regular file.
    twr::test::WriteBytes(tempDir / "file", "x");
    EXPECT_EQ(ladder::AppendProjectFile(tempDir / "file", "SIM-B101", 0x101), 0x10000005);
}

}  // namespace ladder_project_files_test
}  // namespace twr::plcmw::test

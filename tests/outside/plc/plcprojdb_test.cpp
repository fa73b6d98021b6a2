// The project database "plcprojdb.so" through its entries, loaded from the install folder, with its
// projects in the test's temporary folder.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/plcprojdb/plcprojdb.h"
#include "plc_library_fixture.h"

namespace twr::plc {
namespace {

namespace fs = std::filesystem;

struct ProjDb {
#define PLC_PROJDB_ENTRY(name, words, args) PlcProjDb_##name##_Fn name = nullptr;
#include "outside/plc/abi/plc_projdb_entries.def"
#undef PLC_PROJDB_ENTRY
};

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<std::uint8_t>(seed + k * 7);
    return b;
}

// A 64-byte header with a title, as the middleware writes it.
std::vector<std::uint8_t> Header(const std::string& title, std::uint16_t cpuType) {
    std::vector<std::uint8_t> h(64, 0xFF);
    h[0] = 64;
    h[1] = 0;
    h[2] = 34;
    h[3] = 1;
    std::memset(h.data() + 4, ' ', 32);
    std::memcpy(h.data() + 4, title.data(), title.size());
    h[36] = 4;
    h[37] = 2;
    h[38] = static_cast<std::uint8_t>(cpuType);
    h[39] = static_cast<std::uint8_t>(cpuType >> 8);
    return h;
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PlcProjDbTest : public PlcLibraryTest {
protected:
    void SetUp() override {
        PlcLibraryTest::SetUp();
        void* library = LoadComponent("ProjectDataBase", "ProjectDataBaseName");
        ASSERT_NE(library, nullptr);
#define PLC_PROJDB_ENTRY(entry, words, args) \
    db.entry = reinterpret_cast<PlcProjDb_##entry##_Fn>(dlsym(library, #entry));
#include "outside/plc/abi/plc_projdb_entries.def"
#undef PLC_PROJDB_ENTRY
        handle = static_cast<PLC_H>(db.ObjectNew());
        ASSERT_NE(handle, 0u);
        folder = (tempDir / "projects").string();
    }
    void TearDown() override {
        if (handle) db.ObjectDelete(handle);
        for (auto r : refs) PlcTwinRefDrop(r);
        PlcLibraryTest::TearDown();
    }
    std::int32_t Write(const char* item, const std::vector<std::uint8_t>& bytes) {
        return db.DBProjectWrite(handle, item, static_cast<PLC_I>(bytes.size()),
                                 const_cast<std::uint8_t*>(bytes.data()));
    }
    // The item in two passes (size, then exactly that many bytes); empty on a code.
    std::vector<std::uint8_t> Read(const char* item, std::int32_t* code = nullptr) {
        std::int32_t size = 0;
        std::int32_t r = db.DBProjectRead(handle, item, &size, nullptr);
        std::vector<std::uint8_t> bytes;
        if (r == 0) {
            bytes.resize(static_cast<std::size_t>(size));
            r = db.DBProjectRead(handle, item, &size, bytes.data());
            EXPECT_EQ(static_cast<std::size_t>(size), bytes.size());
        }
        if (code) *code = r;
        return bytes;
    }
    std::uint32_t Ref(const void* p) {
        refs.push_back(PlcTwinRefPut(p));
        return refs.back();
    }
    ProjDb db;
    PLC_H handle = 0;
    std::string folder;
    std::vector<std::uint32_t> refs;
};

TEST_F(PlcProjDbTest, EveryEntryIsModelled) {
#define PLC_PROJDB_ENTRY(entry, words, args)                               \
    if (std::string(#entry) != "ObjectNew") {                              \
        EXPECT_EQ(CallWithZeros(db.entry), PLC_PROJDB_ARGUMENT) << #entry; \
    }
#include "outside/plc/abi/plc_projdb_entries.def"
#undef PLC_PROJDB_ENTRY
}

TEST_F(PlcProjDbTest, KeepsItemsAcrossCloseAndOpen) {
    EXPECT_EQ(db.DBProjectOpen(handle, folder.c_str(), "line1"), PLC_PROJDB_NOT_THERE);
    ASSERT_EQ(db.DBProjectCreate(handle, folder.c_str(), "line1"), 0);
    const auto program = Bytes(100, 3);
    ASSERT_EQ(Write("Program!All!MAIN", program), 0);
    ASSERT_EQ(db.DBProjectClose(handle), 0);
    EXPECT_EQ(db.DBProjectClose(handle), PLC_PROJDB_NOT_OPEN);
    std::int32_t size = 0;
    EXPECT_EQ(db.DBProjectRead(handle, "Program!All!MAIN", &size, nullptr), PLC_PROJDB_NOT_OPEN);

    // Another instance (another middleware object) opens what the first one stored.
    const PLC_H other = static_cast<PLC_H>(db.ObjectNew());
    ASSERT_EQ(db.DBProjectOpen(other, folder.c_str(), "line1"), 0);
    ASSERT_EQ(db.DBProjectRead(other, "Program!All!MAIN", &size, nullptr), 0);
    EXPECT_EQ(size, 100);
    std::vector<std::uint8_t> back(100);
    ASSERT_EQ(db.DBProjectRead(other, "Program!All!MAIN", &size, back.data()), 0);
    EXPECT_EQ(back, program);
    // A smaller buffer gets at most its size; a missing item is a code.
    size = 10;
    std::vector<std::uint8_t> part(10);
    ASSERT_EQ(db.DBProjectRead(other, "Program!All!MAIN", &size, part.data()), 0);
    EXPECT_EQ(size, 10);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), program.begin()));
    EXPECT_EQ(db.DBProjectRead(other, "Program!All!SUB", &size, nullptr), PLC_PROJDB_NO_ITEM);
    // Replaced, then deleted.
    const auto shorter = Bytes(5, 9);
    ASSERT_EQ(db.DBProjectWrite(other, "Program!All!MAIN", 5, const_cast<std::uint8_t*>(shorter.data())), 0);
    ASSERT_EQ(db.DBProjectRead(other, "Program!All!MAIN", &size, nullptr), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(db.DBDataDelete(other, "Program!All!MAIN"), 0);
    EXPECT_EQ(db.DBDataDelete(other, "Program!All!MAIN"), PLC_PROJDB_NO_ITEM);
    EXPECT_EQ(db.DBProjectRead(other, "Program!All!MAIN", &size, nullptr), PLC_PROJDB_NO_ITEM);
    EXPECT_EQ(db.ObjectDelete(other), 0);
}

TEST_F(PlcProjDbTest, HeaderItemIsTheMarkerFile) {
    ASSERT_EQ(db.DBProjectCreate(handle, folder.c_str(), "p"), 0);
    const auto header = Header("Press line", 0x41);
    ASSERT_EQ(Write("Project!Header!Project.inf", header), 0);
    const fs::path marker = fs::path(folder) / "p" / "Project.inf";
    EXPECT_EQ(FileBytes(marker), header);
    EXPECT_EQ(Read("Project!Header!Project.inf"), header);
    ASSERT_EQ(db.DBDataDelete(handle, "Project!Header!Project.inf"), 0);
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(PlcProjDbTest, CountAndListFollowTheStoredFiles) {
    ASSERT_EQ(db.DBProjectCreate(handle, folder.c_str(), "p"), 0);
    std::int32_t code = -1;
    EXPECT_EQ(Read("Project!Count", &code), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(code, 0);
    ASSERT_EQ(Write("Project!Header!Project.inf", Header("Project", 0x41)), 0);  // not a file
    ASSERT_EQ(Write("Program!All!MAIN", Bytes(100, 1)), 0);
    ASSERT_EQ(Write("Program!Header!MAIN", Header("Main program", 0x41)), 0);
    ASSERT_EQ(Write("DeviceComment!All!COMMENT", Bytes(30, 2)), 0);
    ASSERT_EQ(Write("DeviceComment!Header!COMMENT", Header("Comments", 0x41)), 0);
    ASSERT_EQ(Write("Parameter!All!PARAM", Bytes(7, 3)), 0);

    std::int32_t count = 0, size = 4;
    ASSERT_EQ(db.DBProjectRead(handle, "Project!Count", &size, &count), 0);
    EXPECT_EQ(count, 3);
    size = count * 57;
    std::vector<PlcFileListEntry> list(3);
    ASSERT_EQ(db.DBProjectRead(handle, "Project!List", &size, list.data()), 0);
    ASSERT_EQ(size, 3 * 57);
    const struct {
        std::uint16_t type;
        const char* name;
        std::uint32_t size;
        std::string title;
    } expected[] = {{1, "MAIN", 100, "Main program"}, {2, "PARAM", 7, ""}, {3, "COMMENT", 30, "Comments"}};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(list[k].fileType, expected[k].type);
        EXPECT_STREQ(list[k].name, expected[k].name);
        EXPECT_EQ(list[k].size, expected[k].size);
        std::string title = expected[k].title;
        title.resize(32, ' ');
        EXPECT_EQ(std::string(list[k].title), title);
        EXPECT_NE(list[k].lastDay, 0);
    }
    // Derived items cannot be written.
    EXPECT_EQ(Write("Project!Count", std::vector<std::uint8_t>(4, 9)), PLC_PROJDB_READ_ONLY);
    EXPECT_EQ(Write("Project!List", std::vector<std::uint8_t>(57, 9)), PLC_PROJDB_READ_ONLY);
}

TEST_F(PlcProjDbTest, CopyReplacesTheDestinationWhole) {
    ASSERT_EQ(db.DBProjectCreate(handle, folder.c_str(), "src"), 0);
    const auto header = Header("Source", 0x101);
    ASSERT_EQ(Write("Project!Header!Project.inf", header), 0);
    ASSERT_EQ(Write("Program!All!MAIN", Bytes(64, 4)), 0);
    ASSERT_EQ(Write("Parameter!All!PARAM", Bytes(8, 5)), 0);
    ASSERT_EQ(db.DBProjectClose(handle), 0);
    const std::string other = (tempDir / "elsewhere").string();

    // A missing destination without the create flag is not there; with it, created.
    EXPECT_EQ(db.DBProjectCopy(handle, folder.c_str(), "src", "Project!All", other.c_str(), "dst", 0),
              PLC_PROJDB_NOT_THERE);
    EXPECT_EQ(db.DBProjectCopy(handle, folder.c_str(), "src", "Program!All", other.c_str(), "dst", 1),
              PLC_PROJDB_ARGUMENT);
    EXPECT_EQ(db.DBProjectCopy(handle, folder.c_str(), "none", "Project!All", other.c_str(), "dst", 1),
              PLC_PROJDB_NOT_THERE);
    // An existing destination loses what the source does not have.
    ASSERT_EQ(db.DBProjectCreate(handle, other.c_str(), "dst"), 0);
    ASSERT_EQ(Write("Program!All!OLD", Bytes(3, 6)), 0);
    ASSERT_EQ(db.DBProjectClose(handle), 0);
    ASSERT_EQ(db.DBProjectCopy(handle, folder.c_str(), "src", "Project!All", other.c_str(), "dst", 0), 0);
    EXPECT_EQ(FileBytes(fs::path(other) / "dst" / "Project.inf"), header);
    ASSERT_EQ(db.DBProjectOpen(handle, other.c_str(), "dst"), 0);
    EXPECT_EQ(Read("Program!All!MAIN"), Bytes(64, 4));
    EXPECT_EQ(Read("Parameter!All!PARAM"), Bytes(8, 5));
    EXPECT_EQ(Read("Project!Header!Project.inf"), header);
    std::int32_t code = 0;
    Read("Program!All!OLD", &code);
    EXPECT_EQ(code, PLC_PROJDB_NO_ITEM);
    // Onto itself: nothing lost.
    ASSERT_EQ(db.DBProjectCopy(handle, other.c_str(), "dst", "Project!All", (other + "/.").c_str(), "dst", 0), 0);
    EXPECT_EQ(Read("Program!All!MAIN"), Bytes(64, 4));
}

TEST_F(PlcProjDbTest, NamesNeverAddressOtherPaths) {
    for (const char* project : {"../x", "a/b", "..", ".", "", "a\\b"}) {
        SCOPED_TRACE(project);
        EXPECT_EQ(db.DBProjectCreate(handle, folder.c_str(), project), PLC_PROJDB_NAME);
        EXPECT_EQ(db.DBProjectOpen(handle, folder.c_str(), project), PLC_PROJDB_NAME);
        EXPECT_EQ(db.DBProjectDelete(handle, folder.c_str(), project), PLC_PROJDB_NAME);
    }
    EXPECT_FALSE(fs::exists(tempDir / "x"));
    EXPECT_EQ(db.DBProjectCreate(handle, nullptr, "p"), PLC_PROJDB_ARGUMENT);
    // A folder with ".." is made canonical.
    fs::create_directories(tempDir / "p");
    const std::string winding = (tempDir / "p" / ".." / "q").string();
    ASSERT_EQ(db.DBProjectCreate(handle, winding.c_str(), "proj"), 0);
    ASSERT_EQ(Write("Program!All!MAIN", Bytes(4, 1)), 0);
    EXPECT_TRUE(fs::exists(tempDir / "q" / "proj" / "project.tpdb"));
    // An item name holding a path is a key, nothing more.
    const auto before = std::distance(fs::recursive_directory_iterator(tempDir), fs::recursive_directory_iterator());
    ASSERT_EQ(Write("Program!All!../../x", Bytes(9, 2)), 0);
    ASSERT_EQ(Write("x'); DROP TABLE items; --", Bytes(2, 2)), 0);
    EXPECT_EQ(Read("Program!All!../../x"), Bytes(9, 2));
    EXPECT_EQ(Read("Program!All!MAIN"), Bytes(4, 1));
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(tempDir), fs::recursive_directory_iterator()), before);
}

TEST_F(PlcProjDbTest, DeleteRemovesStoreMarkerAndAnEmptyFolder) {
    ASSERT_EQ(db.DBProjectCreate(handle, folder.c_str(), "gone"), 0);
    ASSERT_EQ(Write("Project!Header!Project.inf", Header("", 0x41)), 0);
    ASSERT_EQ(db.DBProjectCreate(handle, folder.c_str(), "kept"), 0);
    ASSERT_EQ(Write("Project!Header!Project.inf", Header("", 0x41)), 0);
    std::ofstream(fs::path(folder) / "kept" / "Ldrw.gpj") << "[App]\n";
    EXPECT_EQ(db.DBProjectDelete(handle, folder.c_str(), "gone"), 0);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "gone"));
    EXPECT_EQ(db.DBProjectDelete(handle, folder.c_str(), "gone"), PLC_PROJDB_NOT_THERE);
    EXPECT_EQ(db.DBProjectDelete(handle, folder.c_str(), "kept"), 0);
    EXPECT_TRUE(fs::exists(fs::path(folder) / "kept" / "Ldrw.gpj"));
    EXPECT_FALSE(fs::exists(fs::path(folder) / "kept" / "project.tpdb"));
    EXPECT_FALSE(fs::exists(fs::path(folder) / "kept" / "Project.inf"));
    EXPECT_EQ(db.DBProjectOpen(handle, folder.c_str(), "kept"), PLC_PROJDB_NOT_THERE);
}

TEST_F(PlcProjDbTest, StoreFaultIsACode) {
    // A folder below a regular file cannot hold a project.
    std::ofstream(tempDir / "plain") << "x";
    const std::string below = (tempDir / "plain").string();
    EXPECT_EQ(db.DBProjectCreate(handle, below.c_str(), "p"), PLC_PROJDB_STORE);
    EXPECT_EQ(db.DBApplicationProjectOpen(handle, below.c_str(), "p", 1), PLC_PROJDB_STORE);
}

TEST_F(PlcProjDbTest, ApplicationProjectKeepsLadderFiles) {
    EXPECT_EQ(db.DBApplicationProjectOpen(handle, folder.c_str(), "ladder", 4), PLC_PROJDB_ARGUMENT);
    ASSERT_EQ(db.DBApplicationProjectOpen(handle, folder.c_str(), "ladder", 1), 0);
    // Reading a project nothing was written to finds nothing and makes nothing.
    std::int32_t none = -1;
    ASSERT_EQ(db.DBApplicationProjectFileListRead(handle, &none, nullptr), 0);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(db.DBApplicationProjectRead(handle, "MAIN.WPG", 1, 0, &none, nullptr), PLC_PROJDB_NO_ITEM);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "ladder"));
    std::vector<std::vector<std::uint8_t>> data = {Bytes(16, 1), Bytes(4096, 2), Bytes(10, 3)};
    std::vector<PlcSizedBuffer> list;
    for (const auto& d : data) list.push_back({static_cast<std::uint32_t>(d.size()), Ref(d.data())});
    ASSERT_EQ(db.DBApplicationProjectWrite(handle, "MAIN.WPG", 1, 0, 3, list.data()), 0);
    ASSERT_EQ(db.DBApplicationProjectClose(handle), 0);

    ASSERT_EQ(db.DBApplicationProjectOpen(handle, folder.c_str(), "ladder", 1), 0);
    std::int32_t count = 0;
    ASSERT_EQ(db.DBApplicationProjectRead(handle, "MAIN.WPG", 1, 0, &count, nullptr), 0);
    ASSERT_EQ(count, 3);
    std::vector<PlcSizedBuffer> back(3, PlcSizedBuffer{0, 0});
    ASSERT_EQ(db.DBApplicationProjectRead(handle, "MAIN.WPG", 1, 0, &count, back.data()), 0);
    std::vector<std::vector<std::uint8_t>> got(3);
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(back[k].size, data[k].size());
        got[k].resize(back[k].size);
        back[k].buffer = Ref(got[k].data());
    }
    // A buffer smaller than its entry is refused.
    back[1].size = 100;
    EXPECT_EQ(db.DBApplicationProjectRead(handle, "MAIN.WPG", 1, 0, &count, back.data()), PLC_PROJDB_CAPACITY);
    back[1].size = 4096;
    ASSERT_EQ(db.DBApplicationProjectRead(handle, "MAIN.WPG", 1, 0, &count, back.data()), 0);
    EXPECT_EQ(got, data);
    EXPECT_EQ(db.DBApplicationProjectRead(handle, "MAIN.WPG", 2, 0, &count, nullptr), PLC_PROJDB_NO_ITEM);

    count = 0;
    ASSERT_EQ(db.DBApplicationProjectFileListRead(handle, &count, nullptr), 0);
    ASSERT_EQ(count, 1);
    PlcFileListEntry entry{};
    ASSERT_EQ(db.DBApplicationProjectFileListRead(handle, &count, &entry), 0);
    EXPECT_EQ(entry.fileType, 1);
    EXPECT_STREQ(entry.name, "MAIN.WPG");
    EXPECT_EQ(entry.size, 16u + 4096u + 10u);
    EXPECT_EQ(db.DBApplicationProjectClose(handle), 0);
    EXPECT_EQ(db.DBApplicationProjectFileListRead(handle, &count, nullptr), PLC_PROJDB_NOT_OPEN);
}

// A name longer than the 57-byte list entry's field (12 characters and the terminator) stays whole
// in the store; the entry holds as much of it as the field does. A ladder file's entry carries the
// attribute it was written with.
TEST_F(PlcProjDbTest, ListEntriesHoldWhatTheirFieldsHoldAndTheStoredAttribute) {
    const std::string name = "LONGPROGRAMNAME1";  // 16 characters
    ASSERT_EQ(db.DBProjectCreate(handle, folder.c_str(), "p"), 0);
    const std::string item = "Program!All!" + name;
    ASSERT_EQ(Write(item.c_str(), Bytes(9, 4)), 0);
    EXPECT_EQ(Read(item.c_str()), Bytes(9, 4));
    std::int32_t size = 57;
    PlcFileListEntry listed{};
    std::memset(&listed, 0x5A, sizeof listed);
    ASSERT_EQ(db.DBProjectRead(handle, "Project!List", &size, &listed), 0);
    ASSERT_EQ(size, 57);
    EXPECT_EQ(std::string(listed.name, sizeof listed.name), name.substr(0, 12) + '\0');
    EXPECT_EQ(listed.attribute, 0);  // the project's files are written without one

    ASSERT_EQ(db.DBApplicationProjectOpen(handle, folder.c_str(), "ladder", 1), 0);
    const std::vector<std::uint8_t> data = Bytes(5, 7);
    PlcSizedBuffer entry{5, Ref(data.data())};
    ASSERT_EQ(db.DBApplicationProjectWrite(handle, (name + ".WPG").c_str(), 1, 0x21, 1, &entry), 0);
    std::int32_t count = 1;
    PlcSizedBuffer back{0, 0};
    ASSERT_EQ(db.DBApplicationProjectRead(handle, (name + ".WPG").c_str(), 1, 0x21, &count, &back), 0);
    EXPECT_EQ(back.size, 5u);
    PlcFileListEntry file{};
    std::memset(&file, 0x5A, sizeof file);
    count = 1;
    ASSERT_EQ(db.DBApplicationProjectFileListRead(handle, &count, &file), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(file.name, sizeof file.name), name.substr(0, 12) + '\0');
    EXPECT_EQ(file.attribute, 0x21);
    EXPECT_EQ(file.size, 5u);
    EXPECT_EQ(db.DBApplicationProjectClose(handle), 0);
}

TEST_F(PlcProjDbTest, LadderMarkerOfTypesTwoAndThree) {
    const struct {
        int type;
        const char* file;
        const char* marker;
    } cases[] = {{2, "LDRA.CNF", "Ldra.cnf"}, {3, "LDR.DAT", "Ldr.dat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string project = "type" + std::to_string(c.type);
        ASSERT_EQ(db.DBApplicationProjectOpen(handle, folder.c_str(), project.c_str(), c.type), 0);
        const auto bytes = Bytes(20, 7);
        PlcSizedBuffer entry{20, Ref(bytes.data())};
        ASSERT_EQ(db.DBApplicationProjectWrite(handle, c.file, 2, 0, 1, &entry), 0);
        EXPECT_EQ(FileBytes(fs::path(folder) / project / c.marker), bytes);
        ASSERT_EQ(db.DBApplicationProjectClose(handle), 0);
    }
}

}  // namespace
}  // namespace twr::plc

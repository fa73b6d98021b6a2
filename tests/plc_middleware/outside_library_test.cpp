// Where the middleware finds its outside libraries, and how it refuses registry values that would
// make it load a file outside its component folders.
#include "plc_middleware/outside_library.h"

#include "outside/plc/abi/plc_library_abi.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware_fixture.h"

namespace twr::plcmw::test {
namespace {

class OutsideLibraryTest : public PlcMiddlewareTest {};

TEST(OutsideLibraryNames, TheInsertionGoesBeforeTheFirstDot) {
    struct Case {
        const char* name;
        const char* insertion;
        const char* result;
    };
    for (const Case& c :
         {Case{"comm.dll", "2", "comm2.dll"}, Case{"comm", "2", "2comm"}, Case{"plcconv.so", "KD2", "plcconvKD2.so"},
          Case{"a.b.c", "2", "a2.b.c"}, Case{"plccompiler.so", "", "plccompiler.so"}, Case{".so", "2", "2.so"}}) {
        EXPECT_EQ(InsertIntoLibraryName(c.name, c.insertion), c.result) << c.name << " + " << c.insertion;
    }
}

TEST(OutsideLibraryNames, TheLocationTable) {
    struct Case {
        OutsideLibraryKind kind;
        const char* key;
        const char* value;
        const char* folder;
        const char* insertion;
        LibraryUnloading unloading;
        std::int32_t notLoaded;
    };
    const Case cases[] = {
        {OutsideLibraryKind::Communication, "Communication", "CommunicationName", "Communication/", "2",
         LibraryUnloading::Never, 0x01800004},
        {OutsideLibraryKind::CodeGenerator, "CodeGenerator", "CodeGeneratorName", "CodeGenerator/", "2",
         LibraryUnloading::AfterObjectDelete, 0x04000004},
        {OutsideLibraryKind::CodeGeneratorKD, "CodeGenerator", "CodeGeneratorName", "CodeGenerator/", "KD2",
         LibraryUnloading::AfterObjectDelete, 0x04000004},
        {OutsideLibraryKind::Compiler, "Compiler", "CompilerName", "Compiler/", "", LibraryUnloading::AfterObjectDelete,
         0x05000004},
        {OutsideLibraryKind::ProductDataBase, "ProductDataBase", "ProductDataBaseName", "ProductDataBase/", "",
         LibraryUnloading::ObjectDeleteOnly, 0x03000004},
        {OutsideLibraryKind::ProjectDataBase, "ProjectDataBase", "ProjectDataBaseName", "ProjectDataBase/", "",
         LibraryUnloading::ObjectDeleteOnly, 0x03000004},
    };
    for (const Case& c : cases) {
        const OutsideLibraryLocation& l = LocationOf(c.kind);
        SCOPED_TRACE(c.folder + std::string(c.insertion));
        EXPECT_STREQ(l.componentKey, c.key);
        EXPECT_STREQ(l.nameValue, c.value);
        EXPECT_STREQ(l.componentFolder, c.folder);
        EXPECT_STREQ(l.insertion, c.insertion);
        EXPECT_EQ(l.unloading, c.unloading);
        EXPECT_EQ(l.notLoadedCode, c.notLoaded);
        EXPECT_EQ(l.objectNewTakesFolder, c.kind == OutsideLibraryKind::Compiler);
    }
}

TEST_F(OutsideLibraryTest, PathsJoinTheInstallFolderTheComponentFolderAndTheName) {
    const std::string root = install.string() + "/";
    struct Case {
        OutsideLibraryKind kind;
        std::string path;
    };
    const Case cases[] = {
        {OutsideLibraryKind::Communication, root + "Communication/plccomm2.so"},
        {OutsideLibraryKind::CodeGenerator, root + "CodeGenerator/plcconv2.so"},
        {OutsideLibraryKind::CodeGeneratorKD, root + "CodeGenerator/plcconvKD2.so"},
        {OutsideLibraryKind::Compiler, root + "Compiler/plccompiler.so"},
        {OutsideLibraryKind::ProductDataBase, root + "ProductDataBase/plcprodb.so"},
        {OutsideLibraryKind::ProjectDataBase, root + "ProjectDataBase/plcprojdb.so"},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(LibraryPathOf(c.kind, path), 0);
        EXPECT_EQ(path, c.path);
    }
    std::string folder;
    ASSERT_EQ(ComponentFolderOf(OutsideLibraryKind::Compiler, folder), 0);
    EXPECT_EQ(folder, root + "Compiler/");
    // An install folder written without its closing separator gets one.
    ASSERT_EQ(SetText(kCurrentVersionKey, "InstallPath", install.string()), ERROR_SUCCESS);
    std::string path;
    ASSERT_EQ(LibraryPathOf(OutsideLibraryKind::Communication, path), 0);
    EXPECT_EQ(path, root + "Communication/plccomm2.so");
}

TEST_F(OutsideLibraryTest, TheCommunicationLibraryLoadsFromItsComponentFolder) {
    OutsideLibrary library(OutsideLibraryKind::Communication);
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Resolve("Open"), nullptr);
    ASSERT_EQ(library.Load(), 0);
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.Path(), install.string() + "/Communication/plccomm2.so");
    EXPECT_NE(library.Resolve("Open"), nullptr);
    EXPECT_EQ(library.Resolve("NoSuchEntry"), nullptr);
    EXPECT_EQ(library.Load(), 0);  // loaded already
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Resolve("Open"), nullptr);
    // The communication library stays in the process.
    const std::string path = install.string() + "/Communication/plccomm2.so";
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(still, nullptr);
    if (still) dlclose(still);
}

TEST_F(OutsideLibraryTest, UnsafeOrUnusableValuesLoadNothing) {
    // A library the values would reach if they were taken as they stand (a copy of the recording
    // library that only this program's unloading tests load).
    std::error_code ec;
    const auto comm = install / "Communication";
    std::filesystem::create_directories(comm / "2..", ec);
    std::filesystem::create_directories(comm / "sub", ec);
    for (const auto& target : {comm / "2.." / "x.so", comm / "sub" / "x2.so"}) {
        std::filesystem::create_symlink(TWR_RECORDING_OTHER, target, ec);
        ASSERT_FALSE(ec) << target;
    }
    struct Case {
        const char* what;
        const char* installPath;  // null: as installed
        const char* name;
        std::int32_t code;
    };
    const std::string relative = "plc/";
    const std::string tooLong = "/" + std::string(230, 'd') + "/";
    const Case cases[] = {
        {"name with a parent folder", nullptr, "../x.so", kRegistryValueMissing},
        {"name with a folder", nullptr, "sub/x.so", kRegistryValueMissing},
        {"name with a backslash", nullptr, "..\\x.so", kRegistryValueMissing},
        {"name \"..\"", nullptr, "..", kRegistryValueMissing},
        {"name \".\"", nullptr, ".", kRegistryValueMissing},
        {"empty name", nullptr, "", kRegistryValueMissing},
        {"relative install folder", relative.c_str(), "plccomm.so", kRegistryValueMissing},
        {"joined path over 255 characters", tooLong.c_str(), "plccomm.so", kLibraryNotAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SetText(kCurrentVersionKey, "InstallPath", c.installPath ? c.installPath : install.string() + "/"),
                  ERROR_SUCCESS);
        ASSERT_EQ(SetText(Component("Communication"), "CommunicationName", c.name), ERROR_SUCCESS);
        std::string path = "unchanged";
        EXPECT_EQ(LibraryPathOf(OutsideLibraryKind::Communication, path), c.code);
        EXPECT_EQ(path, "unchanged");
        OutsideLibrary library(OutsideLibraryKind::Communication);
        EXPECT_EQ(library.Load(), c.code);
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_TRUE(library.Path().empty());
    }
    // The library those values point at never came into the process.
    void* stray = dlopen(TWR_RECORDING_OTHER, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(stray, nullptr) << "the recording library was loaded";
    if (stray) dlclose(stray);
}

TEST_F(OutsideLibraryTest, ALibraryWhoseRuleSaysSoIsUnloaded) {
    // The compiler's rule: unloaded with its owner. The recording library stands in for it.
    ASSERT_EQ(SetText(Component("Compiler"), "CompilerName", "recother.so"), ERROR_SUCCESS);
    std::error_code ec;
    std::filesystem::create_symlink(TWR_RECORDING_OTHER, install / "Compiler" / "recother.so", ec);
    ASSERT_FALSE(ec);
    {
        OutsideLibrary library(OutsideLibraryKind::Compiler);
        ASSERT_EQ(library.Load(), 0);
        EXPECT_NE(library.Resolve("Open"), nullptr);
        EXPECT_EQ(library.NotLoadedCode(), PLC_COMPILER_NOT_LOADED);
    }
    void* left = dlopen(TWR_RECORDING_OTHER, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(left, nullptr) << "the compiler's library stayed loaded";
    if (left) dlclose(left);
}

}  // namespace
}  // namespace twr::plcmw::test

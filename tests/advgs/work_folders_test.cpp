/*
 * Checks the temporary folder set: splitting paths, naming a base under the work folder, making
 * and emptying the set, and removing it again. InitHeaFolders must come first, as it creates the
 * base and fills the global paths that the other calls use. Because these calls delete whole
 * trees, much of the testing is about what they must refuse: folders this run did not create,
 * paths leading out of the set, and targets of links.
 */
#include "advgs/records/work_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "advgs_fixture.h"
#include "platform/text/decimal_symbol.h"

namespace twr::advgs {
namespace {

namespace fs = std::filesystem;

class WorkFoldersTest : public test::AdvgsFixture {
protected:
    static void Touch(const fs::path& file) { std::ofstream(file) << "x"; }
};

TEST_F(WorkFoldersTest, PathParts) {
    struct Case {
        const char* path;
        const char* folder;
        const char* stripped;
        const char* name;
    };
    // Both slash kinds separate, and the last one in the path counts. Stripping removes just the
    // last extension, so data.old.hgf becomes data.old. Without a separator the calls still
    // succeed, but the folder output keeps its earlier text while the name is emptied.
    const Case cases[] = {
        {"/x/y/z.gpf", "/x/y/", "z", "z.gpf"}, {"C:\\x\\data.old.hgf", "C:\\x\\", "data.old", "data.old.hgf"},
        {"C:\\x\\", "C:\\x\\", "", ""},        {"name.gpf", "before", "", ""},
        {"/a\\b/c.d", "/a\\b/", "c", "c.d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string folder = "before";
        EXPECT_TRUE(FolderPart(c.path, folder));
        EXPECT_EQ(folder, c.folder);
        std::string name = "old";
        EXPECT_TRUE(FileNamePart(c.path, name, true));
        EXPECT_EQ(name, c.stripped);
        EXPECT_TRUE(FileNamePart(c.path, name, false));
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(WorkFoldersTest, TheSetIsMadeUnderTheWorkFolderAndRemovedAgain) {
    // A decimal comma must not find its way into the base name, which has to consist of digits.
    text::SetLocaleDecimalSymbol(",");
    ASSERT_TRUE(InitHeaFolders());
    const fs::path base = HeaWorkBase;
    EXPECT_EQ(base.parent_path(), workDir);
    EXPECT_EQ(base.filename().string().find_first_not_of("0123456789"), std::string::npos) << base;
    EXPECT_TRUE(fs::is_directory(base));  // taken when named
    // The base is open to its owner alone.
    EXPECT_EQ(fs::status(base).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(HeaFolderPath, HeaWorkBase + "/HEAFolder");
    EXPECT_EQ(OffGsFolder, HeaFolderPath + "/OffGS");

    ASSERT_TRUE(MakeHeaFolder());
    for (const std::string* f : {&MainDataFolder, &HgfFileFolder, &CommandFileFolder, &OnGsFolder, &OffGsFolder}) {
        EXPECT_TRUE(fs::is_directory(*f)) << *f;
    }
    // A second set is made over the first: emptied, a read-only file and folder included.
    fs::create_directories(HgfFileFolder + "/0");
    Touch(HgfFileFolder + "/0/m.hgf");
    fs::permissions(HgfFileFolder + "/0/m.hgf", fs::perms::owner_read, fs::perm_options::replace);
    // Under POSIX rules a file can be removed only if its folder is writable, so emptying the set
    // has to restore the folder's permissions first, not just the file's.
    fs::permissions(HgfFileFolder + "/0", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    // Lies in the base itself, beside HEAFolder, so making the set must empty the whole base and
    // not merely the known subfolders.
    Touch(base / "stray.txt");
    ASSERT_TRUE(MakeHeaFolder());
    EXPECT_FALSE(fs::exists(HgfFileFolder + "/0"));
    EXPECT_FALSE(fs::exists(base / "stray.txt"));
    EXPECT_TRUE(fs::is_directory(HgfFileFolder));

    Touch(OffGsFolder + "/r.dat");
    ASSERT_TRUE(MakeOffGsFolder());
    EXPECT_TRUE(fs::is_empty(OffGsFolder));
    Touch(OnGsFolder + "/r.dat");
    ASSERT_TRUE(RecreateFolder(OnGsFolder));
    EXPECT_TRUE(fs::is_empty(OnGsFolder));

    ASSERT_TRUE(DeleteHeaFolder());
    EXPECT_FALSE(fs::exists(base));
    EXPECT_TRUE(DeleteHeaFolder());  // nothing left to remove
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WorkFoldersTest, TwoRunsGetDifferentBases) {
    std::string first, second;
    // The name is claimed by creating its folder at once, so the second call finds it taken.
    ASSERT_TRUE(MakeUniqueFolderName(first));
    ASSERT_TRUE(MakeUniqueFolderName(second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_TRUE(fs::is_directory(second));
}

TEST_F(WorkFoldersTest, ALinkInsideIsRemovedAndItsTargetKept) {
    const fs::path outside = tempDir / "outside";
    fs::create_directories(outside / "deep");
    Touch(outside / "deep" / "keep.txt");
    ASSERT_TRUE(InitHeaFolders());
    ASSERT_TRUE(MakeHeaFolder());
    // Removing the tree must delete the link itself; following it would empty the folder outside.
    fs::create_directory_symlink(outside, OffGsFolder + "/link");
    fs::create_directory_symlink(outside, HgfFileFolder + "/0");
    ASSERT_TRUE(MakeOffGsFolder());
    ASSERT_TRUE(DeleteHeaFolder());
    EXPECT_FALSE(fs::exists(HeaWorkBase));
    EXPECT_TRUE(fs::exists(outside / "deep" / "keep.txt"));
    // A folder reached through a link is not one of the set's.
    ASSERT_TRUE(InitHeaFolders());
    ASSERT_TRUE(MakeHeaFolder());
    fs::create_directory_symlink(outside, HgfFileFolder + "/1");
    // By its text this path lies inside the set, but the link leads outside. Comparing path texts
    // would not be enough to refuse it.
    EXPECT_FALSE(RecreateFolder(HgfFileFolder + "/1/deep"));
    EXPECT_TRUE(fs::exists(outside / "deep" / "keep.txt"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(WorkFoldersTest, NothingIsDeletedThatThisRunDidNotCreate) {
    // Naming fails: WorkFolder lies under a regular file.
    Touch(tempDir / "file");
    // No folder can be created below a regular file, so naming the base has to fail.
    app::WorkFolder = (tempDir / "file" / "work").string() + "/";
    EXPECT_FALSE(InitHeaFolders());
    EXPECT_EQ(HeaWorkBase, "");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});

    // A base that exists but was not made by this run is never emptied or removed.
    app::WorkFolder = workDir.string() + "/";
    const fs::path foreign = workDir / "12345";
    fs::create_directories(foreign / "HEAFolder" / "OffGS");
    Touch(foreign / "HEAFolder" / "OffGS" / "keep.dat");
    // The globals are pointed at the existing folder by hand: being the current base does not give
    // the right to delete, having been created by this run does.
    HeaWorkBase = foreign.string();
    HeaFolderPath = HeaWorkBase + HeaFolderTag;
    OffGsFolder = HeaFolderPath + "/OffGS";
    EXPECT_FALSE(MakeHeaFolder());
    EXPECT_FALSE(MakeOffGsFolder());
    EXPECT_FALSE(DeleteHeaFolder());
    EXPECT_TRUE(fs::exists(foreign / "HEAFolder" / "OffGS" / "keep.dat"));

    // Nor the work folder itself, nor a folder outside the set, after a base of this run.
    ASSERT_TRUE(InitHeaFolders());
    EXPECT_FALSE(RecreateFolder(workDir.string()));
    EXPECT_FALSE(RecreateFolder(foreign.string()));
    // Starts with the text of this run's base, yet resolves to the other folder beside it.
    EXPECT_FALSE(RecreateFolder(HeaWorkBase + "/../12345"));
    HeaWorkBase = foreign.string();
    EXPECT_FALSE(DeleteHeaFolder());
    EXPECT_TRUE(fs::exists(foreign / "HEAFolder" / "OffGS" / "keep.dat"));
    // Each refusal is reported once: one for the failed naming, three for the hand-set base, three
    // from RecreateFolder and one for the last delete.
    EXPECT_EQ(Shown().size(), 8u);
}

}  // namespace
}  // namespace twr::advgs

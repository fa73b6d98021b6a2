/*
 * Tests the path helpers: turning Windows spellings into the slash form, joining and cutting
 * paths, matching name patterns, and checking or making folders. The functions that work on text
 * alone are tested with literals. Those that look at the file system run in a fixture with a new
 * temporary folder, so a listing holds just what the test wrote.
 */
#include <gtest/gtest.h>

#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "temp_folder.h"

using namespace twr::text;

namespace {

TEST(PathUtil, NormalisesWindowsPaths) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\Work\\Proj\\axis1.prm", "/Work/Proj/axis1.prm"},
        {"c:/Work/x.prm", "/Work/x.prm"},
        {"D:", "/"},
        {"\\\\host\\share\\x.prm", "//host/share/x.prm"},
        {"sub\\x.prm", "sub/x.prm"},
        {"/opt/twr//data/", "/opt/twr/data/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
}

TEST(PathUtil, JoinsFolderAndName) {
    EXPECT_EQ(JoinPath("/opt/data/", "message.dat"), "/opt/data/message.dat");
    EXPECT_EQ(JoinPath("/opt/data", "message.dat"), "/opt/data/message.dat");
    // The folder's trailing backslash already counts as a separator, so one slash results; the
    // backslash inside the name is turned as well.
    EXPECT_EQ(JoinPath("/opt/data\\", "sub\\a.dat"), "/opt/data/sub/a.dat");
    EXPECT_EQ(JoinPath("", "a.dat"), "a.dat");
    EXPECT_EQ(JoinPath("/", "a.dat"), "/a.dat");
    EXPECT_EQ(WithTrailingSeparator("/opt/data"), "/opt/data/");
    EXPECT_EQ(WithTrailingSeparator("/opt/data//"), "/opt/data/");
    EXPECT_EQ(WithoutTrailingSeparator("/opt/data/"), "/opt/data");
    EXPECT_EQ(FileNamePart("C:\\a\\b.prm"), "b.prm");
    EXPECT_EQ(FolderPart("/a/b.prm"), "/a");
    EXPECT_EQ(FolderPart("b.prm"), "");
}

TEST(PathUtil, MatchesPatternsCaseInsensitively) {
    EXPECT_TRUE(MatchesPattern("AXIS1.PRM", "*.prm"));
    EXPECT_TRUE(MatchesPattern("axis1.prm", "axis?.PRM"));
    EXPECT_FALSE(MatchesPattern("axis1.prm.bak", "*.prm"));
    EXPECT_FALSE(MatchesPattern("axis1.prc", "*.prm"));
    // Each ? stands for one character, not one byte: the two katakana take six bytes in UTF-8.
    EXPECT_TRUE(MatchesPattern("パラ.prm", "??.prm"));
    EXPECT_TRUE(MatchesPattern("x", "*"));
}

class PathFiles : public twr::test::TempFolderTest {};

TEST_F(PathFiles, ListsAndTestsFiles) {
    WriteRaw("b.PRM", "");
    WriteRaw("a.prm", "");
    WriteRaw("c.prc", "");
    std::filesystem::create_directory(dir / "d.prm");  // a folder is not listed
    // The order is part of the result: a.prm comes first although b.PRM was written before it.
    EXPECT_EQ(ListFiles(dir.string(), "*.prm"), (std::vector<std::string>{"a.prm", "b.PRM"}));
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(ListFiles(PathOf("missing"), "*").empty());
    EXPECT_TRUE(FileExists(PathOf("a.prm")));
    EXPECT_FALSE(FileExists(PathOf("d.prm")));
    EXPECT_FALSE(FileExists(PathOf("zz")));
    EXPECT_TRUE(FolderExists(PathOf("d.prm")));
    EXPECT_FALSE(FolderExists(PathOf("a.prm")));
}

}  // namespace

namespace {

class PathChecksTest : public twr::test::TempFolderTest {};

TEST_F(PathChecksTest, ReservedCharactersOfNames) {
    for (const char* name : {"a\\b", "a/b", "C:x", "a*", "a?", "a\"b", "a<b", "a>b", "a|b"}) {
        EXPECT_TRUE(IsReservedPathChar(name)) << name;
    }
    for (const char* name : {"project.one", "Work 2", ""}) EXPECT_FALSE(IsReservedPathChar(name)) << name;
}

TEST_F(PathChecksTest, LocationsMustBeAbsoluteOnAReadableFileSystem) {
    std::string drive;
    EXPECT_TRUE(CheckDrivePath(dir.string(), drive));
    EXPECT_FALSE(drive.empty());
    EXPECT_EQ(drive.front(), '/');
    EXPECT_EQ(dir.string().rfind(drive, 0), 0u);  // the mount point holds the location
    std::string missingDrive;
    EXPECT_TRUE(CheckDrivePath((dir / "not yet" / "made").string(), missingDrive));  // created later
    // Folders that are still missing do not change the answer: it is the mount point found for the
    // existing parent.
    EXPECT_EQ(missingDrive, drive);
    // NormalizePath would turn C:\Work into /Work, but this check judges the text as given, so a
    // drive letter or a leading backslash does not make it absolute.
    for (const char* relative : {"Work", "Work/sub", "C:\\Work", "\\Work", ""}) {
        EXPECT_FALSE(CheckDrivePath(relative, drive)) << relative;
    }
}

TEST_F(PathChecksTest, MakeFolderPathCreatesEveryMissingFolder) {
    const std::string deep = (dir / "a b" / "c" / "d").string();
    MakeFolderPath(deep);
    EXPECT_TRUE(FolderExists(deep));
    MakeFolderPath(deep + "/");  // existing folders are kept
    WriteRaw("file", "x");
    try {
        // A regular file cannot hold a folder, so this must throw. ADD_FAILURE covers a call that
        // returns normally, which the catch block alone would let pass.
        MakeFolderPath(PathOf("file") + "/sub");
        ADD_FAILURE() << "a file in the way";
    } catch (const twr::vb::VbError& e) {
        EXPECT_EQ(e.number, twr::vb::VbErrPathFileAccess);
    }
}

}  // namespace

/*
 * Exercises a persistent key and value store through two surfaces: functions that take a Hive and
 * a key path, and Win32-style calls that work on HKEY handles. A typical test writes, reads back
 * or enumerates, and checks the exact error code as well as the data. The tests share TwrFixture,
 * whose registryFile and tempDir say where the store file lives, and the store finds that file
 * through environment variables. Several tests expect a key to be absent at first, so they rely on
 * starting without data from another test.
 */
#include "platform/registry/registry.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/registry/registry_api.h"
#include "support/twr_fixture.h"

namespace twr::reg {
namespace {

using RegistryTest = twr::test::TwrFixture;

// Compares the fields that the type does not use as well, so a REG_DWORD that came back with
// leftover text would count as different.
bool SameValue(const Value& a, const Value& b) {
    return a.type == b.type && a.text == b.text && a.dword == b.dword && a.binary == b.binary && a.multi == b.multi;
}

// Sets the type alone and leaves the other fields at their defaults. Make(REG_DWORD) therefore
// stands for the number 0, and Make(REG_BINARY) for a value with no bytes.
Value Make(DWORD type) {
    Value v;
    v.type = type;
    return v;
}

// Writes eleven values under one key, closes the store and compares each one after reading it
// back. The cases sit at the edges of each type: empty data, embedded NULs, non-ASCII text and the
// ends of the number range.
TEST_F(RegistryTest, EveryValueTypeRoundTripsThroughTheStoreFile) {
    struct Case {
        const char* name;
        Value value;
    };
    std::vector<Case> cases;
    cases.push_back({"", Make(REG_SZ)});  // the default value, an empty string
    Value sz = Make(REG_SZ);
    // The literal is split because a hex escape takes in every hex digit that follows: "\x9Fe"
    // would be read as one oversized escape instead of a byte and the letter e.
    sz.text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \"quoted\" C:\\path";
    cases.push_back({"Text", sz});
    Value withNul = Make(REG_SZ);
    // The explicit length keeps all three characters; built from the bare literal, the string
    // would stop at the NUL and hold just "a".
    withNul.text = std::string("a\0b", 3);
    cases.push_back({"TextWithNul", withNul});
    Value expand = Make(REG_EXPAND_SZ);
    expand.text = "%HOME%/twr";
    cases.push_back({"Expand", expand});
    Value d0 = Make(REG_DWORD);
    cases.push_back({"Zero", d0});
    Value dMax = Make(REG_DWORD);
    // The top of the 32-bit range, 4294967295, which a signed 32-bit reading would show as -1.
    dMax.dword = 0xFFFFFFFFu;
    cases.push_back({"Max", dMax});
    cases.push_back({"EmptyBinary", Make(REG_BINARY)});
    Value bin = Make(REG_BINARY);
    // Zero bytes at the start, in the middle and at the end: code that treated the data as a C
    // string would cut it short.
    bin.binary = {0x00, 0x01, 0x00, 0xFF, 0x00};
    cases.push_back({"Binary", bin});
    cases.push_back({"EmptyMulti", Make(REG_MULTI_SZ)});
    Value multi = Make(REG_MULTI_SZ);
    multi.multi = {"one", "two words", "\xE6\x97\xA5"};
    cases.push_back({"Multi", multi});
    Value none = Make(REG_NONE);
    none.binary = {7, 0, 7};
    cases.push_back({"None", none});

    // ASSERT ends the test at the first failed write, so the read loop below never runs on a
    // half-filled key.
    for (const Case& c : cases)
        ASSERT_EQ(SetValue(Hive::LocalMachine, "Software\\Types", c.name, c.value), ERROR_SUCCESS) << c.name;
    CloseStore();  // read back from the file, not from anything kept in the process
    for (const Case& c : cases) {
        // A new Value for each case, so data from the previous read cannot make a comparison pass.
        Value got;
        ASSERT_EQ(GetValue(Hive::LocalMachine, "Software\\Types", c.name, got), ERROR_SUCCESS) << c.name;
        EXPECT_TRUE(SameValue(got, c.value)) << c.name;
    }
    std::string text;
    // Starts at 1 so that the 0 expected below must have come from the call.
    DWORD d = 1;
    // GetString also takes REG_EXPAND_SZ and hands the text back with %HOME% still unexpanded.
    EXPECT_EQ(GetString(Hive::LocalMachine, "Software\\Types", "Expand", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "%HOME%/twr");
    EXPECT_EQ(GetDword(Hive::LocalMachine, "Software\\Types", "Zero", d), ERROR_SUCCESS);
    EXPECT_EQ(d, 0u);
    // A value that exists with the wrong type gives ERROR_INVALID_DATA, which callers can tell
    // apart from a missing one. This holds in both directions, text read as a number and a number
    // read as text.
    EXPECT_EQ(GetDword(Hive::LocalMachine, "Software\\Types", "Text", d), ERROR_INVALID_DATA);
    EXPECT_EQ(GetString(Hive::LocalMachine, "Software\\Types", "Max", text), ERROR_INVALID_DATA);
}

// In the REG_MULTI_SZ layout each entry ends in a NUL and an empty entry ends the list, so {"a",
// "", "b"} would read back as just "a". Such lists are refused up front.
TEST_F(RegistryTest, MultiStringWithAnEmptyOrNulEntryIsRefusedAndNothingWritten) {
    EXPECT_EQ(SetMultiString(Hive::CurrentUser, "Software\\M", "List", {"a", "", "b"}), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetMultiString(Hive::CurrentUser, "Software\\M", "List", {std::string("a\0b", 3)}),
              ERROR_INVALID_PARAMETER);
    // The refusal comes before any key is made, so not even an empty Software\M is left behind.
    EXPECT_FALSE(KeyExists(Hive::CurrentUser, "Software\\M"));
}

TEST_F(RegistryTest, KeysAndValueNamesAreCaseInsensitiveAndKeepTheirFirstCase) {
    ASSERT_EQ(SetString(Hive::LocalMachine, "Software\\Foo\\Bar", "Name", "x"), ERROR_SUCCESS);
    // Adds a second subkey beneath the existing Foo; the upper-case spelling finds that key and
    // does not rename it.
    ASSERT_EQ(SetString(Hive::LocalMachine, "SOFTWARE\\FOO\\baz", "NAME", "y"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Hive::LocalMachine, "software\\foo\\BAR", "nAmE", "z"), ERROR_SUCCESS);

    std::string text;
    EXPECT_EQ(GetString(Hive::LocalMachine, "sOfTwArE\\fOo\\bAr", "NAME", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "z");
    EXPECT_TRUE(KeyExists(Hive::LocalMachine, "software\\FOO"));

    std::vector<std::string> names;
    ASSERT_EQ(EnumSubKeys(Hive::LocalMachine, "software\\foo", names), ERROR_SUCCESS);
    EXPECT_EQ(names, (std::vector<std::string>{"Bar", "baz"}));
    // An empty path means the root of the hive. The check searches for one name, so other
    // top-level keys would not disturb it.
    ASSERT_EQ(EnumSubKeys(Hive::LocalMachine, "", names), ERROR_SUCCESS);
    EXPECT_NE(std::find(names.begin(), names.end(), "Software"), names.end());

    std::vector<std::pair<std::string, Value>> values;
    ASSERT_EQ(EnumValues(Hive::LocalMachine, "SOFTWARE\\FOO\\BAR", values), ERROR_SUCCESS);
    // "Name" and "nAmE" are one value: the later write replaced "x" with "z" but left the stored
    // spelling alone.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, "Name");
    EXPECT_EQ(values[0].second.text, "z");
}

// Uses the same path and value name in two hives with different numbers, so a mix-up would show as
// 2 where 1 is expected. The third hive must not gain the key at all.
TEST_F(RegistryTest, HivesAreSeparate) {
    ASSERT_EQ(SetDword(Hive::CurrentUser, "Software\\Same", "V", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(Hive::ClassesRoot, "Software\\Same", "V", 2), ERROR_SUCCESS);
    DWORD d = 0;
    EXPECT_EQ(GetDword(Hive::CurrentUser, "Software\\Same", "V", d), ERROR_SUCCESS);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(GetDword(Hive::ClassesRoot, "Software\\Same", "V", d), ERROR_SUCCESS);
    EXPECT_EQ(d, 2u);
    EXPECT_FALSE(KeyExists(Hive::LocalMachine, "Software\\Same"));
}

TEST_F(RegistryTest, MissingKeysAndValuesAreReportedAsNotFound) {
    // A key with no values lets the checks below cover a missing value in an existing key as well
    // as a missing key. Both give the same error code.
    ASSERT_EQ(CreateKey(Hive::LocalMachine, "Software\\Empty"), ERROR_SUCCESS);
    Value v;
    std::vector<std::string> names;
    std::vector<std::pair<std::string, Value>> values;
    EXPECT_EQ(GetValue(Hive::LocalMachine, "Software\\Nowhere", "x", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetValue(Hive::LocalMachine, "Software\\Empty", "x", v), ERROR_FILE_NOT_FOUND);
    // The default value, named "", is also reported as missing until somebody sets it.
    EXPECT_EQ(GetValue(Hive::LocalMachine, "Software\\Empty", "", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeleteValue(Hive::LocalMachine, "Software\\Empty", "x"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeleteTree(Hive::LocalMachine, "Software\\Nowhere"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(EnumSubKeys(Hive::LocalMachine, "Software\\Nowhere", names), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(EnumValues(Hive::LocalMachine, "Software\\Nowhere", values), ERROR_FILE_NOT_FOUND);
    // Listing an existing key without values succeeds with an empty list; the error is kept for
    // keys that do not exist.
    EXPECT_EQ(EnumValues(Hive::LocalMachine, "Software\\Empty", values), ERROR_SUCCESS);
    EXPECT_TRUE(values.empty());
}

TEST_F(RegistryTest, MalformedKeyPathsAreRefused) {
    // In order: a leading backslash, an empty name in the middle, a name of 256 characters, an
    // embedded NUL and a lone backslash. The length 10 counts the NUL, 3 + 1 + 6, so that it is
    // really part of the path.
    const std::string bad[] = {"\\Software", "Software\\\\Twice", std::string(256, 'k'), std::string("Nul\0Inside", 10),
                               "\\"};
    for (const std::string& key : bad) {
        EXPECT_EQ(CreateKey(Hive::CurrentUser, key), ERROR_INVALID_PARAMETER) << key;
        EXPECT_EQ(SetString(Hive::CurrentUser, key, "v", "x"), ERROR_INVALID_PARAMETER) << key;
    }
    // A trailing backslash names the same key; 255 characters is the longest allowed name.
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\Trail\\", "v", "x"), ERROR_SUCCESS);
    EXPECT_TRUE(KeyExists(Hive::CurrentUser, "Software\\Trail"));
    // The limit applies to each name, not to the path: this one has 9 + 255 = 264 characters and
    // is accepted.
    EXPECT_EQ(CreateKey(Hive::CurrentUser, "Software\\" + std::string(255, 'k')), ERROR_SUCCESS);
}

// Surrounds A\B with siblings whose names begin the same way. In ASCII '!' (0x21) and '2' (0x32)
// come before the backslash (0x5C), while 'a' (0x61) comes after it and after ']' (0x5D). A delete
// that matched the bare prefix, or picked a wrong sort range, would take one of them along.
TEST_F(RegistryTest, DeleteTreeRemovesTheKeyWithItsSubtreeAndNothingBeside) {
    ASSERT_EQ(SetString(Hive::LocalMachine, "A\\B", "v", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Hive::LocalMachine, "A\\B\\C\\D", "v", "2"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Hive::LocalMachine, "A\\B2", "v", "3"), ERROR_SUCCESS);  // shares the prefix "A\B"
    ASSERT_EQ(SetString(Hive::LocalMachine, "A\\B!", "v", "4"), ERROR_SUCCESS);  // sorts just before "A\B\"
    ASSERT_EQ(SetString(Hive::LocalMachine, "A\\Ba", "v", "5"), ERROR_SUCCESS);  // sorts after "A\B]"
    ASSERT_EQ(SetString(Hive::LocalMachine, "A", "v", "6"), ERROR_SUCCESS);

    // Spelled in the other case on purpose: deletion has to match names the way lookups do.
    ASSERT_EQ(DeleteTree(Hive::LocalMachine, "a\\b"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(Hive::LocalMachine, "A\\B"));
    EXPECT_FALSE(KeyExists(Hive::LocalMachine, "A\\B\\C"));
    std::vector<std::string> names;
    ASSERT_EQ(EnumSubKeys(Hive::LocalMachine, "A", names), ERROR_SUCCESS);
    // Direct subkeys come back sorted by name, not in the order made, which was B2, B!, Ba.
    EXPECT_EQ(names, (std::vector<std::string>{"B!", "B2", "Ba"}));
    std::string text;
    EXPECT_EQ(GetString(Hive::LocalMachine, "A", "v", text), ERROR_SUCCESS);
    // A key created again under the old name starts empty.
    ASSERT_EQ(CreateKey(Hive::LocalMachine, "A\\B\\C"), ERROR_SUCCESS);
    // A\B exists again as the parent of the new key, but its old value "1" must not reappear.
    EXPECT_EQ(GetString(Hive::LocalMachine, "A\\B", "v", text), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(KeyExists(Hive::LocalMachine, "A\\B\\C\\D"));

    // Unlike DeleteTree, DeleteKey refuses a key that has subkeys, so the two calls after this one
    // go from the leaf upwards.
    EXPECT_EQ(DeleteKey(Hive::LocalMachine, "A\\B"), ERROR_ACCESS_DENIED);  // still has a subkey
    EXPECT_EQ(DeleteKey(Hive::LocalMachine, "A\\B\\C"), ERROR_SUCCESS);
    EXPECT_EQ(DeleteKey(Hive::LocalMachine, "A\\B"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, EnumValuesListsEveryValueWithItsStoredName) {
    ASSERT_EQ(SetString(Hive::ClassesRoot, "CLSID\\{X}\\InprocServer32", "", "/lib/libx.so"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Hive::ClassesRoot, "CLSID\\{X}\\InprocServer32", "ThreadingModel", "Apartment"), ERROR_SUCCESS);
    std::vector<std::pair<std::string, Value>> values;
    ASSERT_EQ(EnumValues(Hive::ClassesRoot, "clsid\\{x}\\inprocserver32", values), ERROR_SUCCESS);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].first, "");
    EXPECT_EQ(values[0].second.text, "/lib/libx.so");
    EXPECT_EQ(values[1].first, "ThreadingModel");
    // The name is given in lower case and still removes "ThreadingModel", leaving the default
    // value alone.
    ASSERT_EQ(DeleteValue(Hive::ClassesRoot, "CLSID\\{X}\\InprocServer32", "threadingmodel"), ERROR_SUCCESS);
    ASSERT_EQ(EnumValues(Hive::ClassesRoot, "CLSID\\{X}\\InprocServer32", values), ERROR_SUCCESS);
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(RegistryTest, SetValuesWritesAllOrNothing) {
    Value good = Make(REG_SZ);
    good.text = "ok";
    Value bad = Make(REG_MULTI_SZ);
    bad.multi = {"a", ""};
    // The valid entry stands first, so an implementation that wrote entries as it checked them
    // would leave Software\Batch behind.
    EXPECT_EQ(SetValues({{Hive::LocalMachine, "Software\\Batch", "a", good},
                         {Hive::LocalMachine, "Software\\Batch", "b", bad}}),
              ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(KeyExists(Hive::LocalMachine, "Software\\Batch"));
    // One batch may span several hives.
    EXPECT_EQ(SetValues({{Hive::LocalMachine, "Software\\Batch", "a", good},
                         {Hive::CurrentUser, "Software\\Batch", "b", good}}),
              ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(GetString(Hive::CurrentUser, "Software\\Batch", "b", text), ERROR_SUCCESS);
}

// Changes the environment without calling CloseStore, so each call has to notice for itself that
// the store's path is now a different one.
TEST_F(RegistryTest, TheStoreFollowsTheEnvironmentBetweenCalls) {
    EXPECT_EQ(StorePath(), registryFile.string());
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\Where", "v", "first"), ERROR_SUCCESS);

    // The test does not create these folders; the first write has to.
    std::filesystem::path second = tempDir / "second" / "deeper" / "registry.db";
    setenv("TWR_REGISTRY", second.c_str(), 1);
    std::string text;
    EXPECT_EQ(GetString(Hive::CurrentUser, "Software\\Where", "v", text), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetString(Hive::CurrentUser, "Software\\Where", "v", "second"), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(second));

    // Without $TWR_REGISTRY: $XDG_DATA_HOME/twr/registry.db, folders created on first use.
    unsetenv("TWR_REGISTRY");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied into a string because a later setenv or unsetenv may invalidate the pointer that
    // getenv returned.
    std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", (tempDir / "xdg").c_str(), 1);
    EXPECT_EQ(StorePath(), (tempDir / "xdg" / "twr" / "registry.db").string());
    EXPECT_EQ(CreateKey(Hive::CurrentUser, "Software\\Xdg"), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(tempDir / "xdg" / "twr" / "registry.db"));
    // Tests in one process share the environment, so the variable is put back, and one that was
    // unset is unset again rather than left empty.
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    // Back on the first file the value is still "first", so the write of "second" went to the
    // other file alone.
    setenv("TWR_REGISTRY", registryFile.c_str(), 1);
    EXPECT_EQ(GetString(Hive::CurrentUser, "Software\\Where", "v", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "first");
}

TEST_F(RegistryTest, AFileThatIsNoDatabaseIsReportedNotOverwritten) {
    std::filesystem::path junk = tempDir / "junk.db";
    // The stream is a temporary that closes at the end of this statement, so all 8192 bytes are on
    // disk before the store opens the file.
    std::ofstream(junk) << std::string(8192, 'x');
    setenv("TWR_REGISTRY", junk.c_str(), 1);
    Value v;
    // Reading and writing both report ERROR_BADDB. A write must not replace the file with a new
    // database, hence the size check at the end.
    EXPECT_EQ(GetValue(Hive::LocalMachine, "Software", "x", v), ERROR_BADDB);
    EXPECT_EQ(SetString(Hive::LocalMachine, "Software", "x", "y"), ERROR_BADDB);
    EXPECT_EQ(std::filesystem::file_size(junk), 8192u);
}

TEST_F(RegistryTest, RootNamesForTools) {
    // The rows cover short and long root names in either case, a trailing backslash that is
    // dropped, and a root by itself, which gives an empty key. HKU and a path without a root name
    // are refused.
    struct Case {
        const char* text;
        bool ok;
        Hive hive;
        const char* key;
    } cases[] = {
        {"HKLM\\Software\\KORVANE", true, Hive::LocalMachine, "Software\\KORVANE"},
        {"HKEY_LOCAL_MACHINE\\Software\\", true, Hive::LocalMachine, "Software"},
        {"hkcu", true, Hive::CurrentUser, ""},
        {"HKEY_CURRENT_USER\\x", true, Hive::CurrentUser, "x"},
        {"HKCR\\CLSID", true, Hive::ClassesRoot, "CLSID"},
        {"HKEY_CLASSES_ROOT", true, Hive::ClassesRoot, ""},
        {"HKU\\x", false, Hive::LocalMachine, ""},
        {"Software\\x", false, Hive::LocalMachine, ""},
    };
    for (const Case& c : cases) {
        Hive hive = Hive::LocalMachine;
        std::string key;
        ASSERT_EQ(SplitRootedKey(c.text, hive, key), c.ok) << c.text;
        // After a refusal the outputs are not looked at, so the hive and key in those rows are
        // placeholders.
        if (!c.ok) continue;
        EXPECT_EQ(hive, c.hive) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
    }
}

// Follows one key through the handle calls from creation to closing. The steps build on each
// other: the values and the subkey made first are what the later queries, enumerations and
// deletions expect to find.
TEST_F(RegistryTest, Win32HandleCalls) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Api", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const char text[] = "hello";
    // sizeof counts the closing NUL, so six bytes are stored for five letters; the size queries
    // below expect that 6.
    ASSERT_EQ(RegSetValueEx(key, "S", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    DWORD forty = 40;
    ASSERT_EQ(RegSetValueEx(key, "D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&forty), 4), ERROR_SUCCESS);
    // The bytes are a, NUL, b, c, NUL, NUL: two entries, then the extra NUL that ends the list.
    const char multi[] = "a\0bc\0";  // plus the literal's own closing NUL
    ASSERT_EQ(RegSetValueEx(key, "M", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi),
              ERROR_SUCCESS);
    HKEY sub = nullptr;
    // The path is relative to the open handle, and the disposition pointer may be null.
    ASSERT_EQ(RegCreateKeyEx(key, "Child", 0, nullptr, 0, KEY_WRITE, nullptr, &sub, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(sub), ERROR_SUCCESS);

    HKEY opened = nullptr;
    // A second handle to the same key, opened in another case while the first stays open.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\API", 0, KEY_READ, &opened), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With a null buffer the call reports just the type and the size needed, so a caller can
    // allocate before reading.
    ASSERT_EQ(RegQueryValueEx(opened, "s", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u);  // with its NUL
    BYTE small[3];
    size = sizeof small;
    // Three bytes are too few for six: the call fails, yet size still comes back as the 6 that is
    // needed.
    EXPECT_EQ(RegQueryValueEx(opened, "S", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    char buf[16] = {};
    // size is both input and output, so it has to be set to the buffer's capacity again before
    // each read.
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueEx(opened, "S", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "hello");
    DWORD d = 0;
    size = sizeof d;
    ASSERT_EQ(RegQueryValueEx(opened, "D", nullptr, &type, reinterpret_cast<BYTE*>(&d), &size), ERROR_SUCCESS);
    EXPECT_EQ(d, 40u);
    Value mv;
    // Reads through the path-based function what a handle call wrote, which shows that both
    // surfaces use one store and that the NUL-separated bytes became a list.
    ASSERT_EQ(twr::reg::GetValue(Hive::LocalMachine, "Software\\Api", "M", mv), ERROR_SUCCESS);
    EXPECT_EQ(mv.multi, (std::vector<std::string>{"a", "bc"}));

    char name[32];
    DWORD nameSize = sizeof name;
    ASSERT_EQ(RegEnumKeyEx(opened, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Child");
    // Name lengths leave out the NUL, so "Child" gives 5, whereas the data size of a string value
    // includes it.
    EXPECT_EQ(nameSize, 5u);
    nameSize = sizeof name;
    // There is one subkey, so index 1 is past the end; this code is how an enumerating loop learns
    // to stop.
    EXPECT_EQ(RegEnumKeyEx(opened, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    nameSize = sizeof name;
    size = sizeof buf;
    ASSERT_EQ(RegEnumValue(opened, 0, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "S");  // the values in the order they were made
    EXPECT_EQ(type, REG_SZ);

    // Software still holds Api, so the plain delete is refused, as with DeleteKey.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(opened, "S"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(opened, "S"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(opened, nullptr), ERROR_SUCCESS);  // empties the key, keeps it
    EXPECT_TRUE(KeyExists(Hive::LocalMachine, "Software\\Api"));
    EXPECT_FALSE(KeyExists(Hive::LocalMachine, "Software\\Api\\Child"));
    // The handle stays usable after the key was emptied: the error speaks of the missing value,
    // not of the handle.
    EXPECT_EQ(RegQueryValueEx(opened, "D", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    // A closed handle is recognised as such, both by a second close and by a query.
    EXPECT_EQ(RegCloseKey(opened), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(opened, "D", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Missing", 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
    // Closing the other handle to this key did not affect this one, which still closes normally.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

}  // namespace
}  // namespace twr::reg

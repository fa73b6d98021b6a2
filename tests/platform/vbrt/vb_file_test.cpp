/*
 * Exercises VB-style file input and output: record, text, list and binary transfer, the file
 * system statements, and the replacement of whole files. A path is opened under a file number,
 * used through that number and closed. The open numbers are shared state, which the fixture resets
 * before and after each test. The tests compare the bytes on disk as well as the values read back,
 * because writer and reader could share an error. Failures arrive as VbError, and ErrorOf reduces
 * them to their number.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/fixed_record.h"
#include "platform/vbrt/vbrt.h"

using namespace twr::vb;
using twr::text::CodePage;

namespace {

// Runs the call and returns the number of the VbError it raises, or 0 if it raises none.
// Exceptions of another type pass through and fail the test.
template <typename F>
int ErrorOf(F&& call) {
    try {
        call();
    } catch (const VbError& e) {
        return e.number;
    }
    return 0;
}

class VbFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "twr-vbfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // A test that ends early, by a failed ASSERT or a stray exception, can leave file numbers
        // open, and a later Open of the same number would then raise 55.
        ResetFileState();
        twr::text::ResetCodePageState();
    }
    void TearDown() override {
        ResetFileState();
        twr::text::ResetCodePageState();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string PathOf(const std::string& name) const { return (dir / name).string(); }
    void WriteRaw(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string ReadRaw(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir;
};

TEST_F(VbFile, RecordFileWriteReadAndPastTheEnd) {
    const std::string path = PathOf("table.dat");
    int n = FreeFile();
    // With a record length of 8, record r takes bytes (r - 1) * 8 + 1 to r * 8, so the five
    // records below make 40 bytes.
    Open(path, OpenMode::Random, n, 8);
    for (int r = 1; r <= 5; ++r) WriteRecord(n, r, "rec" + std::to_string(r));
    WriteRecord(n, 3, "third");  // rewrite record 3 of 5
    EXPECT_EQ(RecordCount(n), 5);
    EXPECT_EQ(Lof(n), 40);
    EXPECT_EQ(ReadRecord(n, 3), "third   ");
    EXPECT_EQ(ReadRecord(n, 4), "rec4    ");
    // Record 6 is the first past the end, which raises 62; 0 is no record number at all and raises
    // 63.
    EXPECT_EQ(ErrorOf([n] { ReadRecord(n, 6); }), 62);
    EXPECT_EQ(ErrorOf([n] { ReadRecord(n, 0); }), 63);
    Close(n);
    EXPECT_EQ(ReadRaw("table.dat").substr(16, 8), "third   ");

    // Put beyond the end extends the file; records in between read as zero bytes.
    Open(path, OpenMode::Random, n, 8);
    // Record 8 ends at byte 64, so the file grows from 40 to 64 bytes and records 6 and 7 become
    // the gap.
    Put(n, 8, "eighth");
    EXPECT_EQ(Lof(n), 64);
    EXPECT_EQ(ReadRecord(n, 8), "eighth  ");
    std::string buffer;
    Get(n, 7, buffer);
    EXPECT_EQ(buffer, std::string(8, '\0'));
    EXPECT_FALSE(Eof(n));

    // VB's Get past the end: zero bytes and Eof turns true.
    Get(n, 9, buffer);
    // ReadRecord raised 62 for a record past the end; Get raises nothing, so its caller has to ask
    // Eof.
    EXPECT_EQ(buffer, std::string(8, '\0'));
    EXPECT_TRUE(Eof(n));
    // Put refuses nine bytes for an eight-byte record, whereas WriteRecord cuts a long text at a
    // whole character.
    EXPECT_EQ(ErrorOf([n] { Put(n, 1, "too long!"); }), 59);
    Close(n);
}

TEST_F(VbFile, RecordsHoldCodePageBytes) {
    twr::text::SetCurrentCodePage(CodePage::Cp932);
    int n = FreeFile();
    Open(PathOf("names.dat"), OpenMode::Random, n, 6);
    WriteRecord(n, 1, "位置ab");    // 6 bytes exactly
    WriteRecord(n, 2, "位置速度");  // cut at a whole character
    EXPECT_EQ(ReadRecord(n, 1), "位置ab");
    // Four kanji need 8 bytes; three fill the 6 exactly, so no blank is added.
    EXPECT_EQ(ReadRecord(n, 2), "位置速");
    // Seek sets the record that a Get without a number reads, and that Get then moves on by one.
    // Get delivers the raw cp932 bytes, where ReadRecord gives UTF-8.
    Seek(n, 1);
    std::string raw;
    Get(n, raw);
    EXPECT_EQ(raw,
              "\x88\xca\x92\x75"
              "ab");
    EXPECT_EQ(Seek(n), 2);  // next record
    // Fields are cut from the record's bytes.
    const std::string bytes = ReadRecordBytes(n, 1);
    EXPECT_EQ(twr::text::RecordField(bytes, 1, 4), "位置");
    EXPECT_EQ(twr::text::RecordField(bytes, 5, 2), "ab");
    // The same file open under a second number sees the first one's writes at once.
    Open(PathOf("names.dat"), OpenMode::Random, n + 1, 6);
    WriteRecord(n + 1, 3, "new");
    // Neither number has been closed yet, so this fails if the write still waits in a buffer of n
    // + 1.
    EXPECT_EQ(ReadRecord(n, 3), "new   ");
    Close(n + 1);
    Close(n);
    // A short last record reads padded with blanks.
    WriteRaw("short.dat", "abcdefgh");
    Open(PathOf("short.dat"), OpenMode::Random, n, 6, OpenAccess::Read);
    // Eight bytes hold one whole record of six. The count leaves out the other two bytes, yet
    // record 2 can still be read.
    EXPECT_EQ(RecordCount(n), 1);
    EXPECT_EQ(ReadRecord(n, 2), "gh    ");
    EXPECT_EQ(ErrorOf([n] { Put(n, 1, "x"); }), 70);
    Close(n);
}

TEST_F(VbFile, SequentialTextAndInputPastTheEnd) {
    twr::text::SetCurrentCodePage(CodePage::Windows1252);
    const std::string path = PathOf("seq.txt");
    Open(path, OpenMode::Output, 1);
    PrintLine(1, "Café");
    // PrintText adds no line end, so both letters join into one line, which the PrintLine without
    // text ends.
    PrintText(1, "a");
    PrintText(1, "b");
    PrintLine(1);
    Close(1);
    Open(path, OpenMode::Append, 1);
    PrintLine(1, "last");
    Close(1);
    EXPECT_EQ(ReadRaw("seq.txt"), "Caf\xe9\r\nab\r\nlast\r\n");

    Open(path, OpenMode::Input, 2);
    // The lines take 6 + 4 + 6 bytes with their CR LF. é is one byte in windows-1252; as UTF-8 the
    // file would have 17.
    EXPECT_EQ(Lof(2), 16);
    EXPECT_EQ(LineInput(2), "Café");
    EXPECT_EQ(LineInput(2), "ab");
    EXPECT_FALSE(Eof(2));
    EXPECT_EQ(LineInput(2), "last");
    // Eof is true as soon as the last line has been read, so a loop that tests it first does not
    // run into error 62.
    EXPECT_TRUE(Eof(2));
    EXPECT_EQ(ErrorOf([] { LineInput(2); }), 62);
    Close(2);

    // LF and lone CR line ends, and a last line without one.
    WriteRaw("mixed.txt", "a\nb\rc");
    Open(PathOf("mixed.txt"), OpenMode::Input, 3);
    EXPECT_EQ(LineInput(3), "a");
    EXPECT_EQ(LineInput(3), "b");
    EXPECT_EQ(LineInput(3), "c");
    EXPECT_TRUE(Eof(3));
    EXPECT_EQ(ErrorOf([] { InputItem(3); }), 62);
    Close(3);
}

TEST_F(VbFile, WriteAndInputItems) {
    twr::text::SetLocaleDecimalSymbol(",");  // files keep "." whatever the locale
    Open(PathOf("items.svm"), OpenMode::Output, 1);
    // Text is quoted so that its comma does not separate items, the zero before a decimal point is
    // dropped, and a truth value stands between # signs. The whole number 3.0 is written as 3.
    WriteLine(1, {"a, b", 12, 0.5, -1.25, true, ""});
    WriteLine(1, {3.0});
    Close(1);
    twr::text::ResetDecimalSymbolState();
    EXPECT_EQ(ReadRaw("items.svm"), "\"a, b\",12,.5,-1.25,#TRUE#,\"\"\r\n3\r\n");

    // Blanks around items and commas are dropped on reading, while those inside "abc def" are
    // kept.
    WriteRaw("hand.svm", "  \"x y\" , 7 ,  abc def  \r\n\r\n1.5e2\n");
    Open(PathOf("items.svm"), OpenMode::Input, 1);
    Open(PathOf("hand.svm"), OpenMode::Input, 2);
    EXPECT_EQ(InputItem(1), "a, b");
    EXPECT_EQ(InputNumber(1), 12);
    EXPECT_EQ(InputNumber(1), 0.5);
    EXPECT_EQ(InputNumber(1), -1.25);
    EXPECT_EQ(InputItem(1), "#TRUE#");
    EXPECT_EQ(InputItem(1), "");
    EXPECT_EQ(InputNumber(1), 3);
    EXPECT_TRUE(Eof(1));
    EXPECT_EQ(InputItem(2), "x y");
    EXPECT_EQ(InputItem(2), "7");
    EXPECT_EQ(InputItem(2), "abc def");
    EXPECT_EQ(InputItem(2), "");  // the empty line is an empty item
    EXPECT_EQ(InputNumber(2), 150);
    EXPECT_EQ(ErrorOf([] { InputItem(2); }), 62);
    CloseAll();
}

// The list form that the graph, gain-search and pattern files share, written and read back
// item by item, with the strict readings of numbers, whole numbers and truth values.
TEST_F(VbFile, ListFormConventionsAndStrictItems) {
    struct Case {
        WriteItem item;
        const char* written;
    };
    // The rows lie on both sides of the change of notation: 1e14 and 0.0001 are written in plain
    // digits, 1.5e16 and 1e-05 with an exponent.
    const Case cases[] = {
        {0.5, ".5"},
        {-0.25, "-.25"},
        {123456789.012345, "123456789.012345"},
        {1e-05, "1E-05"},
        {1.5e16, "1.5E+16"},
        {0.0001, ".0001"},
        {1e14, "100000000000000"},
        {"a, b", "\"a, b\""},
        {true, "#TRUE#"},
        {false, "#FALSE#"},
        {-32768, "-32768"},
    };
    // With a comma as the screen symbol, a writer that followed the locale would put ",5", which
    // reads back as two items.
    twr::text::SetLocaleDecimalSymbol(",");
    Open(PathOf("list.gpf"), OpenMode::Output, 1);
    for (const Case& c : cases) {
        EXPECT_EQ(c.item.Written(), c.written);
        WriteLine(1, {c.item});
    }
    WriteLine(1, {1, 2.5});  // the last item ends at the line end, the next line's item follows
    PrintLine(1, "3");
    Close(1);
    twr::text::ResetDecimalSymbolState();

    Open(PathOf("list.gpf"), OpenMode::Input, 1);
    // The reads follow the rows of cases and then the two extra lines. Each call takes one item,
    // so a row added above needs a read at the same place here.
    EXPECT_EQ(InputStrictNumber(1), 0.5);
    EXPECT_EQ(InputStrictNumber(1), -0.25);
    EXPECT_EQ(InputStrictNumber(1), 123456789.012345);
    EXPECT_EQ(InputStrictNumber(1), 1e-05);
    EXPECT_EQ(InputStrictNumber(1), 1.5e16);
    EXPECT_EQ(InputStrictNumber(1), 0.0001);
    // The item is used up although its reading fails: the next call gets the text that follows it.
    EXPECT_EQ(ErrorOf([] { InputLong(1); }), 6);  // 1E+14 does not fit 32 bits
    EXPECT_EQ(InputItem(1), "a, b");
    EXPECT_TRUE(InputTruth(1));
    EXPECT_FALSE(InputTruth(1));
    EXPECT_EQ(InputInteger(1), -32768);
    EXPECT_EQ(InputInteger(1), 1);
    EXPECT_EQ(InputStrictNumber(1), 2.5);
    EXPECT_EQ(InputInteger(1), 3);
    EXPECT_EQ(ErrorOf([] { InputInteger(1); }), 62);
    CloseAll();

    struct Strict {
        const char* text;
        int number, integer, truth;  // the error of each reading (0: read)
    };
    // The three readings differ in what they refuse. 32768 is a valid number and truth value but
    // one too large for 16 bits, so only the integer reading raises 6; #TRUE# is accepted as a
    // truth value alone. 1D3 shows that D may mark an exponent.
    const Strict strict[] = {
        {"abc", 13, 13, 13}, {"", 13, 13, 13},      {"12abc", 13, 13, 13}, {"1.2.3", 13, 13, 13}, {"1E", 13, 13, 13},
        {".", 13, 13, 13},   {"-.5", 0, 0, 0},      {"1D3", 0, 0, 0},      {"32767", 0, 0, 0},    {"32768", 0, 6, 0},
        {"-32769", 0, 6, 0}, {"#TRUE#", 13, 13, 0}, {"2.5", 0, 0, 0},
    };
    for (const Strict& c : strict) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorOf([&] { StrictNumber(c.text); }), c.number);
        EXPECT_EQ(ErrorOf([&] { StrictInteger(c.text); }), c.integer);
        EXPECT_EQ(ErrorOf([&] { StrictTruth(c.text); }), c.truth);
    }
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(StrictInteger("2.5"), 2);
    EXPECT_EQ(StrictInteger("3.5"), 4);
    // The smallest 32-bit value still fits; the same digits without the sign are one above the
    // largest and raise 6.
    EXPECT_EQ(StrictLong("-2147483648"), INT32_MIN);
    EXPECT_EQ(ErrorOf([] { StrictLong("2147483648"); }), 6);
}

TEST_F(VbFile, BinaryBytesAtPositions) {
    WriteRaw("b.bin", std::string("\x00\x01\x02\x03", 4));
    Open(PathOf("b.bin"), OpenMode::Binary, 1);
    // In Binary mode the size of the buffer sets how many bytes Get reads, so it must be sized
    // before the call.
    std::string two(2, '\0');
    Get(1, 2, two);
    EXPECT_EQ(two, std::string("\x01\x02", 2));
    EXPECT_EQ(Seek(1), 4);
    // The file has four bytes, so writing at position 6 leaves a zero byte at 5.
    Put(1, 6, "\xAA");
    EXPECT_EQ(Lof(1), 6);
    std::string rest(4, 'x');
    // Bytes 4 to 7 are asked for, but the file ends at 6. The buffer gets 03, the gap, AA and a
    // zero byte in place of the old x, and Eof turns true.
    Get(1, 4, rest);
    EXPECT_EQ(rest, std::string("\x03\x00\xAA\x00", 4));
    EXPECT_TRUE(Eof(1));
    Close(1);
}

TEST_F(VbFile, OpenAndUseErrors) {
    EXPECT_EQ(ErrorOf([&] { Open(PathOf("missing.dat"), OpenMode::Input, 1); }), 53);
    // Random creates a missing file when it may write, as the record tests rely on; with read
    // access alone the file must exist.
    EXPECT_EQ(ErrorOf([&] { Open(PathOf("missing.dat"), OpenMode::Random, 1, 10, OpenAccess::Read); }), 53);
    EXPECT_EQ(ErrorOf([&] { Open(PathOf("no/x.dat"), OpenMode::Input, 1); }), 76);
    EXPECT_EQ(ErrorOf([&] { Open(PathOf("no/x.dat"), OpenMode::Output, 1); }), 76);
    EXPECT_EQ(ErrorOf([&] { Open(dir.string(), OpenMode::Input, 1); }), 75);
    // VB file numbers run from 1 to 511, so the neighbours on both sides are refused.
    EXPECT_EQ(ErrorOf([&] { Open(PathOf("a"), OpenMode::Output, 0); }), 52);
    EXPECT_EQ(ErrorOf([&] { Open(PathOf("a"), OpenMode::Output, 512); }), 52);
    EXPECT_FALSE(IsFileOpen(1));

    Open(PathOf("a"), OpenMode::Output, 1);
    EXPECT_EQ(FreeFile(), 2);
    EXPECT_EQ(ErrorOf([&] { Open(PathOf("b"), OpenMode::Output, 1); }), 55);  // number in use
    EXPECT_EQ(ErrorOf([&] { Open(PathOf("a"), OpenMode::Input, 2); }), 55);   // file open for output
    // Using an open file against its mode raises 54; using a number that is not open raises 52.
    EXPECT_EQ(ErrorOf([] { LineInput(1); }), 54);
    EXPECT_EQ(ErrorOf([] {
                  std::string b;
                  Get(1, 1, b);
              }),
              54);
    EXPECT_EQ(ErrorOf([] { PrintLine(3, "x"); }), 52);
    EXPECT_EQ(ErrorOf([] { Close(3); }), 52);
    Close(1);

    Open(PathOf("a"), OpenMode::Input, 1);
    Open(PathOf("a"), OpenMode::Input, 2);  // reading twice is allowed
    EXPECT_EQ(ErrorOf([] { PrintLine(1, "x"); }), 54);
    CloseAll();
    EXPECT_FALSE(IsFileOpen(1));
    EXPECT_FALSE(IsFileOpen(2));
}

TEST_F(VbFile, FileSystemStatements) {
    WriteRaw("a.prm", "12345");
    EXPECT_EQ(FileLen(PathOf("a.prm")), 5);
    FileCopy(PathOf("a.prm"), PathOf("b.prm"));
    EXPECT_EQ(ReadRaw("b.prm"), "12345");
    Name(PathOf("b.prm"), PathOf("c.prm"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.prm"));
    MkDir(PathOf("sub"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    Kill(PathOf("c.prm"));
    EXPECT_FALSE(std::filesystem::exists(dir / "c.prm"));

    EXPECT_EQ(ErrorOf([&] { Kill(PathOf("c.prm")); }), 53);
    EXPECT_EQ(ErrorOf([&] { FileLen(PathOf("c.prm")); }), 53);
    EXPECT_EQ(ErrorOf([&] { FileCopy(PathOf("c.prm"), PathOf("d.prm")); }), 53);
    EXPECT_EQ(ErrorOf([&] { FileCopy(PathOf("a.prm"), PathOf("no/d.prm")); }), 76);
    EXPECT_EQ(ErrorOf([&] { Name(PathOf("a.prm"), PathOf("a.prm")); }), 58);
    EXPECT_EQ(ErrorOf([&] { MkDir(PathOf("sub")); }), 75);
    EXPECT_EQ(ErrorOf([&] { MkDir(PathOf("no/sub")); }), 76);
    // A folder with a file in it is refused with 75. Once Kill has removed the file, RmDir
    // succeeds, and a second RmDir finds no folder and raises 76.
    WriteRaw("sub/x", "");
    EXPECT_EQ(ErrorOf([&] { RmDir(PathOf("sub")); }), 75);
    Open(PathOf("a.prm"), OpenMode::Input, 1);
    EXPECT_EQ(ErrorOf([&] { Kill(PathOf("a.prm")); }), 75);  // open files stay
    Close(1);
    Kill(PathOf("sub/x"));
    RmDir(PathOf("sub"));
    EXPECT_EQ(ErrorOf([&] { RmDir(PathOf("sub")); }), 76);
}

// Whole-file writes through a temporary file: the target changes only after a complete write.
TEST_F(VbFile, WriteFileReplacingKeepsTheOldFileUntilTheWriteIsComplete) {
    const std::string target = PathOf("list.dat");
    WriteRaw("list.dat", std::string(600, 'x'));
    // A shorter file written over a longer one leaves no stale bytes behind.
    WriteFileReplacing(target, OpenMode::Random, 4, [](int n) {
        Put(n, 1, "ab\r\n");
        Put(n, 2, "cd\r\n");
    });
    EXPECT_EQ(ReadRaw("list.dat"), "ab\r\ncd\r\n");

    // A writer that fails half-way: the previous file stays byte for byte, no temporary is left.
    EXPECT_THROW(WriteFileReplacing(target, OpenMode::Output, 0,
                                    [](int n) {
                                        PrintLine(n, "half");
                                        // Raised after a line has gone out, the point at which a
                                        // writer working directly on the target would already have
                                        // lost the old content.
                                        RaiseVbError(VbErrDiskFull);
                                    }),
                 VbError);
    EXPECT_EQ(ReadRaw("list.dat"), "ab\r\ncd\r\n");
    // Only list.dat may be counted; a temporary file left behind would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    EXPECT_FALSE(IsFileOpen(1));
}

// A save through a symbolic link writes the file the link leads to and leaves the link a link.
TEST_F(VbFile, WriteFileReplacingWritesThroughLinks) {
    namespace fs = std::filesystem;
    fs::create_directory(dir / "real");
    WriteRaw("real/data.txt", "old");
    // These bits are 0640, which differs from the 0644 a new file gets under the common mask 022,
    // so the check below can tell kept bits from fresh ones.
    fs::permissions(dir / "real/data.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // An absolute link, a relative link to that link, and a link to a file not there yet.
    fs::create_symlink(dir / "real/data.txt", dir / "abs.lnk");
    fs::create_symlink("abs.lnk", dir / "rel.lnk");
    fs::create_symlink("real/new.txt", dir / "dangling.lnk");
    struct Case {
        const char* link;
        const char* target;
    };
    const Case cases[] = {{"abs.lnk", "real/data.txt"}, {"rel.lnk", "real/data.txt"}, {"dangling.lnk", "real/new.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The link's own text is noted first, because a rename onto the link's path would put a
        // plain file in its place.
        const fs::path linkTarget = fs::read_symlink(dir / c.link);
        WriteFileReplacing(PathOf(c.link), OpenMode::Output, 0, [&](int n) { PrintLine(n, c.link); });
        ASSERT_TRUE(fs::is_symlink(dir / c.link));
        EXPECT_EQ(fs::read_symlink(dir / c.link), linkTarget);
        EXPECT_EQ(ReadRaw(c.target), std::string(c.link) + "\r\n");
    }
    // The target keeps its permission bits; no temporary file is left in either folder.
    EXPECT_EQ(fs::status(dir / "real/data.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The folder real and three links make four entries; in real, data.txt and new.txt make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 2);

    // A loop of links is refused.
    fs::create_symlink("loop2.lnk", dir / "loop1.lnk");
    fs::create_symlink("loop1.lnk", dir / "loop2.lnk");
    EXPECT_EQ(ErrorOf([&] { WriteFileReplacing(PathOf("loop1.lnk"), OpenMode::Output, 0, [](int) {}); }),
              VbErrPathFileAccess);
}

// What a person chose must be a regular file no longer than its format's largest.
TEST_F(VbFile, ChosenFileCheck) {
    namespace fs = std::filesystem;
    WriteRaw("ten.dat", std::string(10, 'x'));
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo(PathOf("pipe.dat").c_str(), 0600), 0);
    fs::create_symlink("ten.dat", dir / "ten.lnk");
    fs::create_symlink("pipe.dat", dir / "pipe.lnk");
    WriteRaw("plain", "x");
    struct Case {
        const char* name;
        std::int64_t largest;
        int error;
    };
    // ten.dat is tried at exactly its size and at one byte less, which shows that the limit is
    // inclusive. The large limit for the folder and the pipes leaves their kind as the reason for
    // refusal.
    const Case cases[] = {
        {"ten.dat", 10, 0},
        {"ten.lnk", 10, 0},  // a link to a regular file is one
        {"ten.dat", 9, VbErrInvalidFileFormat},
        {"folder", 1 << 20, VbErrInvalidFileFormat},
        {"pipe.dat", 1 << 20, VbErrInvalidFileFormat},  // never opened: it would block
        {"pipe.lnk", 1 << 20, VbErrInvalidFileFormat},
        {"missing.dat", 10, VbErrFileNotFound},
        {"missing/x.dat", 10, VbErrPathNotFound},
        {"plain/x.dat", 10, VbErrPathNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { CheckChosenFile(PathOf(c.name), c.largest); }), c.error);
    }
    // No file chosen at all is a missing file, a run-time error like the others.
    EXPECT_EQ(ErrorOf([] { CheckChosenFile("", 10); }), VbErrFileNotFound);
    EXPECT_EQ(ErrorOf([] { FileLen(""); }), VbErrFileNotFound);
    EXPECT_EQ(ErrorOf([] { Kill(""); }), VbErrFileNotFound);
}

TEST_F(VbFile, WriteFileReplacingRefusesWhatItMustNotReplace) {
    WriteRaw("ro.dat", "keep");
    std::filesystem::permissions(dir / "ro.dat",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    struct Case {
        std::string path;
        int error;
    };
    std::filesystem::create_directory(dir / "folder");
    WriteRaw("plain", "x");
    const Case cases[] = {
        {PathOf("ro.dat"), VbErrPathFileAccess},       // read-only by its mode bits, even for root
        {PathOf("folder"), VbErrPathFileAccess},       // a folder
        {PathOf("missing/x.dat"), VbErrPathNotFound},  // no such folder
        {PathOf("plain/x.dat"), VbErrPathNotFound},    // a path under a regular file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Shows that the refusal comes before the writer runs; the error number alone would look
        // the same if the write failed only at the end.
        bool called = false;
        try {
            WriteFileReplacing(c.path, OpenMode::Output, 0, [&](int n) {
                called = true;
                PrintLine(n, "new");
            });
            ADD_FAILURE() << "not refused";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number, c.error);
        }
        EXPECT_FALSE(called);
    }
    EXPECT_EQ(ReadRaw("ro.dat"), "keep");
}

TEST_F(VbFile, FilesReplacedFromSeveralThreadsAtOnceAreEachWrittenWhole) {
    // The creation mask belongs to the whole process, not to a thread, so code that changed it
    // even briefly could give another thread's file a wrong mode. It is therefore set before the
    // threads start and checked after they have ended.
    const mode_t mask = ::umask(022);
    constexpr int kThreads = 8;
    constexpr int kFiles = 40;
    // Each thread counts in its own slot, so no lock is needed; the slots are read only after the
    // join.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kFiles; ++k) {
                const std::string name = "f" + std::to_string(t) + "-" + std::to_string(k);
                // An exception that leaves a thread's function ends the program, so a VbError is
                // counted here and checked after the join.
                try {
                    WriteFileReplacing(PathOf(name), OpenMode::Output, 0, [&](int n) {
                        // A file holds nothing but its own name, so a line that landed in another
                        // thread's file shows up in the comparison.
                        for (int line = 0; line < 20; ++line) PrintLine(n, name);
                    });
                } catch (const VbError&) {
                    ++failures[static_cast<std::size_t>(t)];
                }
            }
        });
    for (std::thread& t : threads) t.join();
    // The creation mask is the one set, and every new file has the mode it gives.
    EXPECT_EQ(::umask(mask), 022);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0);
        for (int k = 0; k < kFiles; ++k) {
            const std::string name = "f" + std::to_string(t) + "-" + std::to_string(k);
            std::string expected;
            for (int line = 0; line < 20; ++line) expected += name + "\r\n";
            ASSERT_EQ(ReadRaw(name), expected) << name;
            struct stat st {};
            ASSERT_EQ(::stat(PathOf(name).c_str(), &st), 0);
            // 0666 without the bits of 022 leaves 0644.
            EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
        }
    }
}

}  // namespace

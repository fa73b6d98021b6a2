// Files opened by number, as the program's procedures use them: sequential text files (Input,
// Output, Append), random-access files of fixed-length records (Random) and byte files (Binary).
// Text goes through the installation's code page; every line written ends with CR LF.
//
// Errors are VbError with the run-time numbers: 52 bad file number (not open, or outside
// 1..511), 53 file not found, 54 bad file mode (an operation the open mode does not allow),
// 55 file already open (the number is in use, or the file is open for Output/Append under
// another number), 59 bad record length, 62 input past end of file, 63 bad record number
// (below 1), 67 too many files, 75 path/file access error, 76 path not found.
//
// Get on a Random or Binary file beyond the end behaves as VB: the missing part reads as zero
// bytes and Eof turns true. ReadRecord is the checked form the file readers use: a record beyond
// the last one raises 62.
//
// The file table is process-wide, like VB's; ResetFileState closes everything (tests).
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace twr::vb {

enum class OpenMode { Input, Output, Append, Random, Binary };
enum class OpenAccess { Default, Read, Write, ReadWrite };

constexpr int MaxFileNumber = 511;
constexpr int DefaultRecordLength = 128;

// The lowest free file number from 1 to 255 (67 when none is free).
int FreeFile();
// Open path For mode [Access access] As #fileNumber [Len = recordLength]. recordLength 0 takes
// 128 for Random files. Output empties or creates; Append creates; Random and Binary create a
// missing file unless opened for Read access.
void Open(const std::string& path, OpenMode mode, int fileNumber, int recordLength = 0,
          OpenAccess access = OpenAccess::Default);
// FreeFile and Open in one step, so that threads opening files at once never pick the same
// number: the number the file was opened under.
int OpenFreeFile(const std::string& path, OpenMode mode, int recordLength = 0, OpenAccess access = OpenAccess::Default);
void Close(int fileNumber);  // 52 when the number is not open
void CloseAll();             // VB's Close without a number
bool IsFileOpen(int fileNumber);
void ResetFileState();

// ---- sequential text ----

// Line Input #: the next line (CR LF, LF or a lone CR ends it); 62 at the end of the file.
std::string LineInput(int fileNumber);
// Print #n, text: the text and CR LF.
void PrintLine(int fileNumber, std::string_view text = {});
// Print #n, text; : the text without a line end.
void PrintText(int fileNumber, std::string_view text);

// One item of Write #: a text (written in double quotes), a number (Str's form without the
// leading blank, "." as the point) or a truth value (#TRUE# / #FALSE#).
class WriteItem {
public:
    WriteItem(std::string_view text) : text_(text), quoted_(true) {}
    WriteItem(const char* text) : text_(text), quoted_(true) {}
    WriteItem(const std::string& text) : text_(text), quoted_(true) {}
    WriteItem(double number);
    WriteItem(float number);
    WriteItem(int number) : text_(std::to_string(number)) {}
    WriteItem(long number) : text_(std::to_string(number)) {}
    WriteItem(long long number) : text_(std::to_string(number)) {}
    WriteItem(bool value) : text_(value ? "#TRUE#" : "#FALSE#") {}
    std::string Written() const;

private:
    std::string text_;
    bool quoted_ = false;
};

// Write #n, a, b, ...: the items separated by commas, then CR LF.
void WriteLine(int fileNumber, std::initializer_list<WriteItem> items);

// Input #n, var: the next item of the comma-separated form that Write # writes. A quoted item
// runs to its closing quote and may hold commas; an unquoted one runs to the next comma or line
// end, with blanks around it removed. 62 when no item is left.
std::string InputItem(int fileNumber);
// The next item read as a number (Val of its text; an empty item is 0).
double InputNumber(int fileNumber);
// The strict forms for files whose items must be what they claim: the next item as a number
// written in the file form (sign, digits, one ".", an exponent E/D; 13 for anything else, an
// empty item included); as a whole number of 16 or 32 bits (rounded, halves to even; 6 outside
// the range); as a truth value (#TRUE#, #FALSE# or a number, not 0 being true; 13 otherwise).
// 62 when no item is left.
double InputStrictNumber(int fileNumber);
std::int16_t InputInteger(int fileNumber);
std::int32_t InputLong(int fileNumber);
bool InputTruth(int fileNumber);
// The same checks on an item's text.
bool ParseFileNumber(std::string_view text, double& value);
double StrictNumber(std::string_view text);
std::int16_t StrictInteger(std::string_view text);
std::int32_t StrictLong(std::string_view text);
bool StrictTruth(std::string_view text);

// ---- all modes ----

bool Eof(int fileNumber);
std::int64_t Lof(int fileNumber);  // length in bytes
// Seek: Random files, the next record number; other files, the next byte position (from 1).
std::int64_t Seek(int fileNumber);
void Seek(int fileNumber, std::int64_t position);

// ---- Random and Binary ----

// Random: record recordNumber (from 1) into buffer (resized to the record length).
// Binary: buffer.size() bytes from byte position recordNumber (from 1).
void Get(int fileNumber, std::int64_t recordNumber, std::string& buffer);
// Get at the current position (VB's "Get #n, , var").
void Get(int fileNumber, std::string& buffer);
// Random: writes a record (bytes longer than the record length raise 59; shorter ones are
// padded with blanks); writing beyond the end extends the file. Binary: the bytes at position.
void Put(int fileNumber, std::int64_t recordNumber, std::string_view bytes);
void Put(int fileNumber, std::string_view bytes);

// Random files of text records: the number of whole records (LOF / record length); a record's
// code-page bytes (62 when the record starts beyond the end of the file; a short last record is
// padded with blanks), to cut into fields with text::RecordField; the same as UTF-8 text; and
// writing a text record (cut at whole characters and padded with blanks to the record length).
std::int64_t RecordCount(int fileNumber);
std::string ReadRecordBytes(int fileNumber, std::int64_t recordNumber);
std::string ReadRecord(int fileNumber, std::int64_t recordNumber);
void WriteRecord(int fileNumber, std::int64_t recordNumber, std::string_view text);

// ---- file-system statements ----

// Kill: deletes a file (53 when missing, 75 when it is a folder or open under a number).
void Kill(const std::string& path);
// FileCopy: copies a file, replacing the destination (53 missing source, 76 missing folder,
// 75 when either is open under a number).
void FileCopy(const std::string& source, const std::string& destination);
// Name source As destination: renames (53 missing source, 58 destination exists).
void Name(const std::string& source, const std::string& destination);
// MkDir / RmDir: one folder (MkDir of an existing path 75, of a missing parent 76; RmDir of a
// missing folder 76, of a folder that is not empty 75).
void MkDir(const std::string& path);
void RmDir(const std::string& path);
// FileLen: a file's length in bytes (53 when missing).
std::int64_t FileLen(const std::string& path);

// Called by every reader of a path a person chose before it opens it: 53/76 when missing, else 321 unless a regular
// file of at most largestBytes (its format's largest).
void CheckChosenFile(const std::string& path, std::int64_t largestBytes);
// Flushes a folder's entries to disk (a file renamed into it keeps its new name after a crash).
void SyncFolder(const std::string& folder);

// Writes a whole file so that a failure never costs the file that was there: `write` writes
// under the file number it is given, opened in `mode` (Output, Random or Binary; recordLength as
// for Open) on a new temporary file in the target's folder; only after it returned and the file
// was closed and flushed to disk is the temporary file renamed over `path`. On any failure the
// temporary file is removed, `path` is left exactly as it was and the error is raised again.
// A target that is a folder, or whose mode bits allow no writing, is not replaced (75); a
// missing folder raises 76. A symbolic link stays a link: the file it leads to is the one
// replaced (a link to a missing file creates that file). A replaced file keeps its permission
// bits; the file reaches the disk before the rename, and its folder's entry after it.
void WriteFileReplacing(const std::string& path, OpenMode mode, int recordLength,
                        const std::function<void(int fileNumber)>& write);

}  // namespace twr::vb

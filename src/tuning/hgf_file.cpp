/*
 * Converts analyzer results between the shared analyzer state and files of fixed-length text
 * records, in a current layout and two older ones. The load functions read the whole file, pick
 * the layout from its first line, parse into a local HgfContents and check it. Only then are the
 * shared values and arrays replaced, so a file that the parser refuses leaves the loaded result as
 * it was. Parsers signal bad content by raising a VbError, which the load functions report.
 * Writing goes the other way: HgfFileBytes builds the complete file text in memory from the shared
 * state and the given settings.
 */
#include "tuning/hgf_file.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "graph/motor_constants.h"
#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/hooks.h"

namespace twr::tuning {

namespace {

// Three fields of 24 starting at columns 1, 26 and 51 end exactly at column 74; with CR LF the
// record has 76 bytes.
constexpr int kLineBytes = 74;  // a record without its CR LF
constexpr int kFieldBytes = 24;
// The last index of the third series of the torque and speed sections.
constexpr std::size_t kStage3Last = kStage3SeriesSize - 1;
constexpr int kModelOrderMax = 150;

// ---- number texts

// A text of to_chars in the file's form: "E" and the exponent's sign and at least two digits.
std::string FileExponentForm(std::string_view t) {
    std::string s(t);
    const std::size_t e = s.find('e');
    if (e != std::string::npos) s[e] = 'E';
    return s;
}

// The program's general number-to-text conversion with "." (CStr without the locale).
std::string GeneralDigits(double value, int digits) {
    if (value == 0) value = 0;  // no "-0"
    char buf[64];
    // The digits are significant digits. The general form turns to an exponent below 0.0001 and
    // from 10 to the power of digits on, so 0.00001 becomes 1E-05.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    return FileExponentForm(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// The exponent form with `digits` significant digits, trailing zeros of the mantissa dropped.
std::string ExponentDigits(double value, int digits) {
    char buf[64];
    // The precision counts digits behind the point, hence one less: 1500 with 4 digits gives
    // 1.500e+03, which ends as 1.5E+03.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
    std::string s(buf, r.ptr);
    const std::size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    // With one digit there is no point, and dropping zeros would then empty the mantissa of the
    // value 0.
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    return mantissa + FileExponentForm(s.substr(e));
}

// The general text, shortened until it fits: the mantissa loses digits, the exponent stays. Of
// two forms with as many digits the exponent form is taken.
std::string FittedGeneral(std::string full, double value, int digits, int width) {
    if (static_cast<int>(full.size()) <= width) return full;
    // Takes away one significant digit at a time and tries both forms. 1234.56789 in width 8 ends
    // at 7 digits as 1234.568; -0.000123 ends at 2 digits as -1.2E-04.
    for (int d = digits - 1; d >= 1; --d) {
        std::string e = ExponentDigits(value, d);
        if (static_cast<int>(e.size()) <= width) return e;
        std::string t = GeneralDigits(value, d);
        if (static_cast<int>(t.size()) <= width) return t;
    }
    return full.substr(0, static_cast<std::size_t>(width));
}

// to_chars would write inf or nan as text, which HgfDecimalParse refuses on reading, so such a
// value is stopped before it reaches the file.
void RequireFinite(double value) {
    if (!std::isfinite(value)) vb::RaiseVbError(vb::VbErrOverflow);
}

// ---- records of a file held whole

class Records {
public:
    // Holds a view, not a copy: the bytes must outlive this object and each view that Record
    // returns.
    Records(std::string_view bytes, int length) : bytes_(bytes), length_(length) {}
    // Whether record r lies whole within the file.
    bool Complete(std::int64_t r) const { return r >= 1 && r * length_ <= static_cast<std::int64_t>(bytes_.size()); }
    // The bytes of record r there are (a record beyond the end is empty).
    std::string_view Record(std::int64_t r) const {
        // Records count from 1, so with length 76 record 3 starts at offset 152. The last record
        // may come back short, because substr stops at the end of the bytes.
        const std::int64_t start = (r - 1) * length_;
        if (r < 1 || start >= static_cast<std::int64_t>(bytes_.size())) return {};
        return bytes_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length_));
    }

private:
    std::string_view bytes_;
    int length_;
};

// Bytes start .. start + width - 1 (from 1) of a record; the part beyond its end is absent.
std::string_view HgfFileField(std::string_view record, int start, int width) {
    const auto from = static_cast<std::size_t>(start - 1);
    // substr throws when its start lies beyond the end, so a field that is absent has to be
    // answered here.
    if (from >= record.size()) return {};
    return record.substr(from, static_cast<std::size_t>(width));
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A blank or absent field reads as 0, because HgfDecimalParse returns 0 for a text without digits.
double HgfFileNumber(std::string_view record, int start, int width) {
    return HgfDecimalParse(TrimView(HgfFileField(record, start, width)));
}
std::int16_t Integer(std::string_view record, int start, int width) {
    return HgfInteger(HgfFileNumber(record, start, width));
}
// A text field: the code-page bytes as text, trimmed.
std::string TextField(std::string_view record, int start, int width) {
    return text::Trim(text::FromCodePage(HgfFileField(record, start, width)));
}

bool IsTerminator(std::string_view record) {
    // Only the first field decides. A stored zero is written as 0 or 0.000000000E+0 with blanks
    // behind it, so it is not taken for the end of a section.
    if (record.size() < static_cast<std::size_t>(kFieldBytes)) return false;
    return std::all_of(record.begin(), record.begin() + kFieldBytes, [](char c) { return c == '0'; });
}

// Stores a value at index k, refusing an index beyond the array (run-time error 9).
void Store(std::vector<double>& array, std::size_t k, double value) {
    if (k >= array.size()) vb::RaiseVbError(vb::VbErrSubscript);
    array[k] = value;
}

void Refuse() { vb::RaiseVbError(vb::VbErrInvalidFileFormat); }

// A record of the current layout is 74 bytes of text and CR LF: a record of zero bytes (a copy
// that stopped with its tail unwritten) or one cut short is no row.
void RequireTextRecord(std::string_view record) {
    // The length test must come first: on a record shorter than 74 bytes the substr call would
    // throw an exception of another kind.
    if (record.size() != static_cast<std::size_t>(kHgfRecordBytes) || record.substr(kLineBytes) != "\r\n" ||
        record.find('\0') != std::string_view::npos)
        Refuse();
}

// A section holds its two header rows and the values they announce: a vector its count
// (element 1), a matrix rows x columns (elements 0 and 1). Rows behind those values (the
// response's rows past its last point) may be missing; a section with fewer rows is cut.
void RequireRows(std::size_t rows, const std::vector<double>& v, bool matrix) {
    // A vector that announces 300 values needs 302 rows, and a 4 x 1 matrix needs 6.
    if (rows < 2 || v.size() < 2) Refuse();
    const double count = matrix ? v[0] * v[1] : v[1];
    // Written as a negated comparison so that a count that is not a number would be refused too.
    if (!(static_cast<double>(rows) >= 2 + count)) Refuse();
}

// The seven sections of the current layout from record 7 on.
void ReadSections(const Records& file, HgfArrays& a, std::size_t& responseRows) {
    // Records 1 to 6 are the head, which ParseHgfCurrent reads. From here on positions depend on
    // the length of the sections before.
    std::int64_t r = 7;
    for (int section = 0; section < 7; ++section) {
        std::size_t k = 0;
        // A section that starts beyond the end of the file gets an empty row, which the next check
        // refuses.
        std::string_view row = file.Complete(r) ? file.Record(r) : std::string_view();
        RequireTextRecord(row);
        for (;;) {
            const double v1 = HgfFileNumber(row, 1, kFieldBytes);
            switch (section) {
            case 0:
                // The arrays keep the size they came with: a section with more rows than its array
                // holds ends in run-time error 9 instead of growing it.
                Store(a.gain, k, v1);
                Store(a.phase, k, HgfFileNumber(row, 26, kFieldBytes));
                Store(a.freq, k, HgfFileNumber(row, 51, kFieldBytes));
                break;
            case 1:
            case 2: {
                const bool torque = section == 1;
                Store(torque ? a.tm222 : a.wr222, k, v1);
                Store(torque ? a.tm177 : a.wr177, k, HgfFileNumber(row, 26, kFieldBytes));
                // The third series is shorter than the other two, so its column is ignored once
                // its last index is passed.
                if (k <= kStage3Last) Store(torque ? a.tm711 : a.wr711, k, HgfFileNumber(row, 51, kFieldBytes));
                break;
            }
            // The matrices come in the order B, C, D, A, the same as HgfFileBytes writes them.
            case 3: Store(a.model.B, k, v1); break;
            case 4: Store(a.model.C, k, v1); break;
            case 5: Store(a.model.D, k, v1); break;
            default: Store(a.model.A, k, v1); break;
            }
            ++k;
            ++r;
            // The end of the file also ends a section. That works only for the last one, whose
            // terminator may be absent; any earlier section would leave the next without a first
            // row.
            if (!file.Complete(r)) break;
            row = file.Record(r);
            RequireTextRecord(row);
            if (IsTerminator(row)) break;
        }
        switch (section) {
        case 0:
            for (const auto* v : {&a.gain, &a.phase, &a.freq}) RequireRows(k, *v, false);
            // Counts the two header rows as well, so a response of 300 points gives at least 302.
            responseRows = k;
            break;
        case 1:
            for (const auto* v : {&a.tm222, &a.tm177, &a.tm711}) RequireRows(k, *v, false);
            break;
        case 2:
            for (const auto* v : {&a.wr222, &a.wr177, &a.wr711}) RequireRows(k, *v, false);
            break;
        case 3: RequireRows(k, a.model.B, true); break;
        case 4: RequireRows(k, a.model.C, true); break;
        case 5: RequireRows(k, a.model.D, true); break;
        default: RequireRows(k, a.model.A, true); break;
        }
        // Steps over the terminator row to the first row of the next section.
        ++r;
    }
}

void CheckFinite(const std::vector<double>& v) {
    for (double x : v)
        if (!std::isfinite(x)) vb::RaiseVbError(vb::VbErrInvalidFileFormat);
}

bool HgfFileWhole(double v, double& n) {
    if (v != std::nearbyint(v)) return false;
    n = v;
    return true;
}

void CheckCount(const std::vector<double>& v, double largest) {
    // Element 1 must be a whole number from 0 to the limit. The size is tested first because a
    // vector may hold fewer than two elements.
    if (v.size() < 2 || !(v[1] >= 0 && v[1] <= largest) || v[1] != std::nearbyint(v[1])) Refuse();
}

// The four matrices: all empty, or A n x n, B n x 1, C 1 x n, D 1 x 1 of one order n.
void CheckModel(const AnalyzerModelMatrices& m) {
    // Both header elements must be 0, and this must hold for all four matrices; a mix of empty and
    // filled ones falls through to the order check.
    auto empty = [](const std::vector<double>& x) { return x.size() >= 2 && x[0] == 0 && x[1] == 0; };
    if (empty(m.A) && empty(m.B) && empty(m.C) && empty(m.D)) return;
    double n = 0;
    // HgfFileWhole sets the order only when the value is whole, so it has to run before the range
    // test. Order 4 then requires A 4 x 4, B 4 x 1, C 1 x 4 and D 1 x 1.
    if (m.A.size() < 2 || !HgfFileWhole(m.A[0], n) || n < 1 || n > kModelOrderMax) Refuse();
    auto is = [](const std::vector<double>& x, double rows, double cols) {
        return x.size() >= 2 && x[0] == rows && x[1] == cols;
    };
    if (!is(m.A, n, n) || !is(m.B, n, 1) || !is(m.C, 1, n) || !is(m.D, 1, 1)) Refuse();
}

void CheckValues(const HgfValues& v) {
    for (double x : {v.samplePeriod, v.markerFreq1, v.markerFreq2, v.motorInertia, v.inertia, v.wmax})
        if (!std::isfinite(x)) Refuse();
}

// Builds an empty but valid series: size 10 gives the header 1 and 8, then eight zeros. The size
// must be at least 2.
std::vector<double> ClearedSeries(std::size_t size) {
    std::vector<double> v(size, 0.0);
    v[0] = 1;
    v[1] = static_cast<double>(size - 2);
    return v;
}

// The 58-byte layout's data row fields, and the 76-byte layout's.
struct RowColumns {
    int start[3];
    int width;
};
constexpr RowColumns kRow76{{1, 26, 51}, kFieldBytes};
// Three fields of 18 with one blank between them end at column 56, and CR LF makes 58.
constexpr RowColumns kRow58{{1, 20, 39}, 18};

// Records 1 to 3, the transfer function and the fixed rows of the older layouts.
void ReadLegacyRecords(const Records& file, const RowColumns& cols, bool legacy58, HgfContents& c) {
    HgfValues& v = c.values;
    const std::string_view r1 = file.Record(1);
    v.ampName = TextField(r1, 1, 8);
    v.spareInt1 = Integer(r1, 13, 12);
    v.spareInt2 = Integer(r1, 29, 12);
    v.samplePeriod = HgfFileNumber(r1, 45, 12);
    const std::string_view r2 = file.Record(2);
    v.markerFreq1 = HgfFileNumber(r2, 1, 8);
    v.markerFreq2 = HgfFileNumber(r2, 13, 8);
    // Taken from the 58-byte layout only. The reader of the older 76-byte layout commits no motor
    // inertia, so the value in use stays.
    if (legacy58) v.motorInertia = HgfFileNumber(r2, 25, 8);
    v.inertia = HgfFileNumber(r2, 37, 8);
    v.wmax = HgfFileNumber(r2, 49, 8);
    v.motorName = TextField(file.Record(3), 1, 50);
    HgfArrays& a = c.arrays;
    // 137 records fill the indices 0 to 136 of both arrays, the first column into dend and the
    // second into numd.
    for (int r = 4; r <= 140; ++r) {
        const std::string_view row = file.Record(r);
        Store(a.dend, static_cast<std::size_t>(r - 4), HgfFileNumber(row, 1, 27));
        Store(a.numd, static_cast<std::size_t>(r - 4), HgfFileNumber(row, 30, 27));
    }
    struct Block {
        int first, last;
        std::vector<double>*a, *b, *c;
    };
    // Rows are found by record number alone, with no terminator test. The response takes 302
    // records, two header rows and 300 points; the torque and speed blocks take 258 each.
    const Block blocks[] = {{142, 443, &a.gain, &a.phase, &a.freq},
                            {444, 701, &a.tm222, &a.tm177, &a.tm711},
                            {702, 959, &a.wr222, &a.wr177, &a.wr711}};
    for (const Block& b : blocks) {
        for (int r = b.first; r <= b.last; ++r) {
            const std::string_view row = file.Record(r);
            const auto k = static_cast<std::size_t>(r - b.first);
            Store(*b.a, k, HgfFileNumber(row, cols.start[0], cols.width));
            Store(*b.b, k, HgfFileNumber(row, cols.start[1], cols.width));
            Store(*b.c, k, HgfFileNumber(row, cols.start[2], cols.width));
        }
    }
    c.responseRows = 302;
}

bool LegacyMarker(const Records& file) {
    // The marker's byte offset depends on the record length, so this test also tells the 76-byte
    // layout from the 58-byte one.
    return HgfFileField(file.Record(kHgfLegacyMarkerRecord), 1, 4) == kHgfLegacyMarker;
}

// The settings fields: the locale's number rules, then 16 bits.
std::int16_t LocaleInteger(std::string_view field) { return vb::CInt(vb::CDbl(field)); }

// Shows why a file is not read; false.
bool ShowRefusal(const char* number) {
    app::ShowMessage(number, "", app::kStyleExclamation, 0);
    return false;
}

// ---- writing

void Put(std::string& line, int start, std::string_view text, int width) {
    // Replaces as many characters as it inserts, so the line keeps its 74 bytes. A longer text is
    // cut to the width, and a shorter one leaves the blanks behind it.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(width));
    line.replace(static_cast<std::size_t>(start - 1), n, text.substr(0, n));
}

void EndLine(std::string& out, const std::string& line) {
    out += line;
    out += "\r\n";
}

// Fills the whole row with zeros, although IsTerminator looks only at the first 24.
std::string Terminator() { return std::string(kLineBytes, '0'); }

// The rows of a model matrix: its two header elements, then rows x columns values.
std::size_t ModelRows(const std::vector<double>& m) {
    if (m.size() < 2) vb::RaiseVbError(vb::VbErrSubscript);
    const double count = std::nearbyint(m[0] * m[1]);
    // Tested before the conversion to an unsigned size, and against the vector's length, so the
    // row loop in HgfFileBytes cannot run past the end. A 4 x 4 matrix gives 18 rows.
    if (!std::isfinite(count) || count < 0 || count + 2 > static_cast<double>(m.size()))
        vb::RaiseVbError(vb::VbErrSubscript);
    return static_cast<std::size_t>(count) + 2;
}

}  // namespace

std::string HgfGeneralText(double value, int width) {
    RequireFinite(value);
    return FittedGeneral(GeneralDigits(value, 15), value, 15, width);
}

std::string HgfSingleText(double value, int width) {
    RequireFinite(value);
    // Narrowed before it is written with seven digits: 0.1 as a Single widens to
    // 0.100000001490116, and seven digits bring it back to 0.1.
    const float single = vb::CSng(value);
    return FittedGeneral(GeneralDigits(single, 7), single, 7, width);
}

// Ten significant digits and an exponent without leading zeros: 1500 becomes 1.500000000E+3. The
// last exponent digit is kept even when it is 0, so 1 ends in E+0.
std::string HgfScientificText(double value) {
    RequireFinite(value);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 9);
    std::string s(buf, r.ptr);
    const std::size_t e = s.find('e');
    // The exponent's sign, then its digits without leading zeros.
    std::size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0') ++digits;
    return s.substr(0, e) + "E" + s[e + 1] + s.substr(digits);
}

// Three significant digits with a two-digit exponent: 0.000123 becomes 1.23E-04, eight characters,
// which just fills the fields of record 3.
std::string HgfShortScientificText(double value) {
    RequireFinite(value);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 2);
    return FileExponentForm(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// Reads the longest leading number with a point as decimal sign, whatever the locale, and ignores
// what follows: 12.5 Hz gives 12.5 and 1.5D+3 gives 1500.
double HgfDecimalParse(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h')) {
        // Only the prefix and the hexadecimal digits are passed on, so text behind them has no
        // influence.
        std::size_t j = i + 2;
        while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
        return vb::Val(s.substr(i, j - i));
    }
    const std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        // A text that says it is no number is no zero either.
        std::string rest(s.substr(i, 3));
        for (char& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The sign has been skipped by now, so -inf is caught as well. Other text without digits
        // counts as 0.
        if (rest == "nan" || rest == "inf") vb::RaiseVbError(vb::VbErrTypeMismatch);
        return 0;
    }
    std::size_t end = i;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const std::size_t expDigits = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        // An exponent letter counts only with digits behind it; 2E+ is read as 2.
        if (j > expDigits) end = j;
    }
    std::string number(s.substr(start, end - start));
    // strtod does not know the D exponent, so it is rewritten as E.
    for (char& c : number)
        if (c == 'D' || c == 'd') c = 'E';
    if (i < s.size() && s[i] == '#') vb::RaiseVbError(vb::VbErrTypeMismatch);  // "1.#INF", "1.#QNAN"
    // Created once and kept. Parsing with the process locale would stop at the point where the
    // decimal sign is a comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const double value = strtod_l(number.c_str(), nullptr, cLocale);
    // strtod returns infinity for a number beyond the range of a Double, such as 1E400.
    if (!std::isfinite(value)) vb::RaiseVbError(vb::VbErrOverflow);
    return value;
}

std::int16_t HgfInteger(double value) { return vb::CInt(value); }

// Hands out copies, so a parser can overwrite them freely while the shared arrays stay intact
// until CommitHgfArrays.
HgfArrays CurrentHgfArrays() {
    HgfArrays a;
    a.gain = AnalyzerGain;
    a.phase = AnalyzerPhase;
    a.freq = AnalyzerFreq;
    a.tm222 = AnalyzerTm222;
    a.tm177 = AnalyzerTm177;
    a.tm711 = AnalyzerTm711;
    a.wr222 = AnalyzerWr222;
    a.wr177 = AnalyzerWr177;
    a.wr711 = AnalyzerWr711;
    a.model = AnalyzerModel;
    a.numd = AnalyzerNumd;
    a.dend = AnalyzerDend;
    return a;
}

// The transfer function arrays numd and dend are the only ones that keep their current content.
HgfArrays ClearedHgfArrays() {
    HgfArrays a = CurrentHgfArrays();
    // These get no header, unlike the series below. CheckHgfArrays wants element 0 to be 1, so a
    // response that the file does not supply is refused.
    for (auto* v : {&a.gain, &a.phase, &a.freq}) v->assign(kAnalyzerVectorSize, 0.0);
    for (auto* v : {&a.tm222, &a.tm177, &a.wr222, &a.wr177}) *v = ClearedSeries(kStageSeriesSize);
    for (auto* v : {&a.tm711, &a.wr711}) *v = ClearedSeries(kStage3SeriesSize);
    // A file's model replaces the previous one whole.
    a.model = {};
    return a;
}

// Moves the arrays out, so the source must not be read afterwards. ReadLegacyHgf58 fills its
// overlay slot before calling this for that reason.
void CommitHgfArrays(HgfArrays&& a) {
    AnalyzerGain = std::move(a.gain);
    AnalyzerPhase = std::move(a.phase);
    AnalyzerFreq = std::move(a.freq);
    AnalyzerTm222 = std::move(a.tm222);
    AnalyzerTm177 = std::move(a.tm177);
    AnalyzerTm711 = std::move(a.tm711);
    AnalyzerWr222 = std::move(a.wr222);
    AnalyzerWr177 = std::move(a.wr177);
    AnalyzerWr711 = std::move(a.wr711);
    AnalyzerModel = std::move(a.model);
    AnalyzerNumd = std::move(a.numd);
    AnalyzerDend = std::move(a.dend);
}

HgfLayout RecogniseHgfLayout(std::string_view bytes) {
    if (bytes.empty()) vb::RaiseVbError(vb::VbErrInputPastEnd);
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view first = bytes.substr(0, end);
    // A first line shorter than the marker, or one with other text, counts as an older layout. The
    // marker record is what then confirms it in the legacy parsers.
    return first.substr(0, 4) == kHgfMarker ? HgfLayout::Current : HgfLayout::Legacy;
}

std::string ReadHgfBytes(const std::string& path) {
    vb::CheckChosenFile(path, kHgfLargestBytes);
    const int file = vb::FreeFile();
    vb::Open(path, vb::OpenMode::Binary, file, 0, vb::OpenAccess::Read);
    std::string bytes;
    try {
        bytes.assign(static_cast<std::size_t>(vb::Lof(file)), '\0');
        if (!bytes.empty()) vb::Get(file, 1, bytes);
    } catch (...) {
        // Without this a failed read would leave the file number open.
        vb::Close(file);
        throw;
    }
    vb::Close(file);
    return bytes;
}

// The point limit comes from the caller: kAnalyzerPoints for the current layout, 300 for the older
// ones.
void CheckHgfArrays(const HgfArrays& a, int maxPoints) {
    for (const auto* v : {&a.gain, &a.phase, &a.freq}) {
        // The exact size matters later: StoreResponseInOverlaySlot limits its index by
        // kAnalyzerVectorSize, not by the length of these vectors.
        if (v->size() != kAnalyzerVectorSize || (*v)[0] != 1) Refuse();
        CheckCount(*v, maxPoints);
    }
    for (const auto* v : {&a.tm222, &a.tm177, &a.wr222, &a.wr177}) CheckCount(*v, kStageSeriesSize - 2);
    for (const auto* v : {&a.tm711, &a.wr711}) CheckCount(*v, kStage3SeriesSize - 2);
    CheckModel(a.model);
    for (const auto* v : {&a.gain, &a.phase, &a.freq, &a.tm222, &a.tm177, &a.tm711, &a.wr222, &a.wr177, &a.wr711,
                          &a.model.A, &a.model.B, &a.model.C, &a.model.D, &a.numd, &a.dend})
        CheckFinite(*v);
}

// The base supplies both the array sizes and the values of whatever the file does not hold, such
// as numd and dend.
HgfContents ParseHgfCurrent(const std::string& bytes, HgfArrays base) {
    const Records file(bytes, kHgfRecordBytes);
    HgfContents c;
    c.arrays = std::move(base);
    for (int r = 1; r <= 6; ++r) {
        RequireTextRecord(file.Record(r));
        // Kept as copies numbered from 1, because ParseHgfSettings later reads records 1 and 6
        // from them.
        c.recordBytes[r] = std::string(file.Record(r));
    }
    HgfValues& v = c.values;
    const std::string_view r2 = c.recordBytes[2];
    v.ampName = TextField(r2, 1, 8);
    v.spareInt1 = Integer(r2, 13, 12);
    v.spareInt2 = Integer(r2, 29, 12);
    v.samplePeriod = HgfFileNumber(r2, 45, 12);
    v.paramFlag = text::FromCodePage(HgfFileField(r2, 61, 1));
    const std::string_view r3 = c.recordBytes[3];
    v.markerFreq1 = HgfFileNumber(r3, 1, 8);
    v.markerFreq2 = HgfFileNumber(r3, 13, 8);
    // HgfFileBytes divides by 10000 before writing, and this undoes it: a field of 1.23E-04 gives
    // 1.23. The 58-byte layout is read without the factor.
    v.motorInertia = HgfFileNumber(r3, 25, 8) * 10000;
    v.inertia = HgfFileNumber(r3, 37, 8);
    v.wmax = HgfFileNumber(r3, 49, 8);
    const std::string_view r4 = c.recordBytes[4];
    v.motorName = TextField(r4, 1, 50);
    v.encoderPulses = text::FromCodePage(HgfFileField(r4, 57, 10));
    // The ten fields follow each other without a gap and fill columns 1 to 74. HgfFileBytes has
    // the same table, and the two must stay equal.
    static constexpr int kParamFields[10][2] = {{1, 6},  {7, 8},  {15, 6}, {21, 8}, {29, 8},
                                                {37, 7}, {44, 8}, {52, 7}, {59, 8}, {67, 8}};
    const std::string_view r5 = c.recordBytes[5];
    for (int i = 0; i < 10; ++i)
        v.paramText[static_cast<std::size_t>(i + 1)] = TextField(r5, kParamFields[i][0], kParamFields[i][1]);
    ReadSections(file, c.arrays, c.responseRows);
    CheckValues(v);
    // The checks come last, over the merged arrays, so nothing is returned unless the file passed
    // as a whole.
    CheckHgfArrays(c.arrays, kAnalyzerPoints);
    return c;
}

HgfSettings ParseHgfSettings(const HgfContents& c) {
    const std::string_view r1 = c.recordBytes[1];
    HgfSettings s;
    // The way through a number drops leading zeros: 050 becomes 50.
    s.torqueText = std::to_string(LocaleInteger(HgfFileField(r1, 13, 3)));
    s.strokeText = std::to_string(LocaleInteger(HgfFileField(r1, 24, 4)));
    s.verticalAxis = LocaleInteger(HgfFileField(r1, 37, 1)) != 0;
    // The digit is inverted: 0 means the model curves are shown, as HgfFileBytes writes it.
    s.modelCurvesShown = LocaleInteger(HgfFileField(r1, 47, 1)) == 0;
    s.inputCode = std::string(TrimView(HgfFileField(r1, 57, 2)));
    s.measuredCode = std::string(TrimView(HgfFileField(r1, 59, 2)));
    // The field holds ten times the factor, so 15 stands for 1.5.
    const double factor = vb::CDbl(HgfFileField(r1, 62, 5)) / 10;
    RequireFinite(factor);
    s.unitFactorText = vb::Format(factor, "0.0");
    // Only the blanks at the end are dropped; leading ones belong to the comment.
    s.comment = text::RTrim(text::FromCodePage(HgfFileField(c.recordBytes[6], 1, kLineBytes)));
    return s;
}

// The marker record has these four fields in the same columns as record 1 of the current layout.
// The remaining settings keep their defaults.
HgfSettings ParseHgfLegacySettings(const std::string& bytes) {
    const std::string_view r = Records(bytes, kHgfLegacyRecordBytes).Record(kHgfLegacyMarkerRecord);
    HgfSettings s;
    s.torqueText = std::to_string(LocaleInteger(HgfFileField(r, 13, 3)));
    s.strokeText = std::to_string(LocaleInteger(HgfFileField(r, 24, 4)));
    s.verticalAxis = LocaleInteger(HgfFileField(r, 37, 1)) != 0;
    s.modelCurvesShown = LocaleInteger(HgfFileField(r, 47, 1)) == 0;
    return s;
}

bool ParseHgfLegacy76(const std::string& bytes, HgfArrays base, HgfContents& out) {
    const Records file(bytes, kHgfRecordBytes);
    // False means that the file has another layout, and the output stays untouched. Bad content in
    // a file with the marker raises an error instead.
    if (!LegacyMarker(file)) return false;
    HgfContents c;
    c.arrays = std::move(base);
    ReadLegacyRecords(file, kRow76, false, c);
    CheckValues(c.values);
    CheckHgfArrays(c.arrays, 300);
    out = std::move(c);
    return true;
}

bool ParseHgfLegacy58(const std::string& bytes, HgfArrays base, HgfContents& out) {
    const Records file(bytes, kHgfLegacyRecordBytes);
    if (!LegacyMarker(file)) return false;
    HgfContents c;
    c.arrays = std::move(base);
    ReadLegacyRecords(file, kRow58, true, c);
    // A marker record cut short of its 58 bytes still identifies the file, but its settings are
    // then not used.
    c.legacySettingsPresent = file.Complete(kHgfLegacyMarkerRecord);
    CheckValues(c.values);
    CheckHgfArrays(c.arrays, 300);
    out = std::move(c);
    return true;
}

std::string HgfFileBytes(const HgfSettings& s) {
    std::string out;
    // An estimate for the reservation only; the text still grows if the arrays have other sizes.
    std::size_t rows = 6 + 1026 * 2 + 503;
    const AnalyzerModelMatrices& m = AnalyzerModel;
    const std::vector<double>* model[4] = {&m.B, &m.C, &m.D, &m.A};
    std::size_t modelRows[4];
    // Measures the four matrices before anything is written, so a header that does not fit its
    // matrix raises the error at the start.
    for (int i = 0; i < 4; ++i) rows += (modelRows[i] = ModelRows(*model[i])) + 1;
    out.reserve(rows * kHgfRecordBytes);
    const std::string blank(kLineBytes, ' ');

    // Record 1: the set-up.
    std::string line = blank;
    Put(line, 1, kHgfMarker, 4);
    // Padded to the full field: 50 is written as 050 in columns 13 to 15.
    Put(line, 13, vb::Format(s.torqueText, "000"), 3);
    Put(line, 24, vb::Format(s.strokeText, "0000"), 4);
    Put(line, 37, s.verticalAxis ? "1" : "0", 1);
    Put(line, 47, s.modelCurvesShown ? "0" : "1", 1);
    Put(line, 57, s.inputCode, 2);
    Put(line, 59, s.measuredCode, 2);
    // The unit factor keeps the locale's separator: the readers parse it with the locale's rules.
    Put(line, 62, vb::CStr(vb::CDbl(s.unitFactorText) * 10), 5);
    EndLine(out, line);
    // Record 2: identification.
    line = blank;
    text::SetRecordField(line, 1, 8, AnalyzerAmpName);
    Put(line, 13, HgfGeneralText(AnalyzerSpareInt1, 12), 12);
    Put(line, 29, HgfGeneralText(AnalyzerSpareInt2, 12), 12);
    Put(line, 45, HgfGeneralText(SimSamplePeriod, 12), 12);
    text::SetRecordField(line, 61, 1, AnalyzerParamFlag);
    EndLine(out, line);
    // Record 3: the analysis.
    line = blank;
    Put(line, 1, HgfGeneralText(MarkerFreq1, 8), 8);
    Put(line, 13, HgfGeneralText(MarkerFreq2, 8), 8);
    // A negative value needs nine characters, as in -1.23E-04, and would lose its last exponent
    // digit in the field. The general form shortens the mantissa instead and gives -1.2E-04.
    auto shortScientific = [](double v) {
        std::string t = HgfShortScientificText(v);
        return t.size() <= 8 ? t : HgfGeneralText(v, 8);
    };
    Put(line, 25, shortScientific(AnalyzerMotorInertia / 10000), 8);
    Put(line, 37, shortScientific(AnalyzerInertia), 8);
    Put(line, 49, HgfGeneralText(AnalyzerWmax, 8), 8);
    EndLine(out, line);
    // Record 4: the motor; a longer name is cut to its field.
    line = blank;
    text::SetRecordField(line, 1, 50, SimMotorName);
    text::SetRecordField(line, 57, 10, AnalyzerEncoderPulses);
    EndLine(out, line);
    // Record 5: the parameter texts, 8 to 10 with "." (copies: the shared texts keep the locale's).
    line = blank;
    static constexpr int kParamFields[10][2] = {{1, 6},  {7, 8},  {15, 6}, {21, 8}, {29, 8},
                                                {37, 7}, {44, 8}, {52, 7}, {59, 8}, {67, 8}};
    for (int i = 0; i < 10; ++i) {
        const std::string& t = AnalyzerParamText[static_cast<std::size_t>(i + 1)];
        text::SetRecordField(line, kParamFields[i][0], kParamFields[i][1], i >= 7 ? text::ToPointDecimalText(t) : t);
    }
    EndLine(out, line);
    // Record 6: the comment.
    line = blank;
    text::SetRecordField(line, 1, kLineBytes, s.comment);
    EndLine(out, line);

    const std::string terminator = Terminator();
    // Section 1: the response in the scientific form.
    for (std::size_t k = 0; k < AnalyzerGain.size(); ++k) {
        line = blank;
        Put(line, 1, HgfScientificText(AnalyzerGain[k]), kFieldBytes);
        // The gain's length sets the number of rows; at throws if the phase or the frequency is
        // shorter.
        Put(line, 26, HgfScientificText(AnalyzerPhase.at(k)), kFieldBytes);
        Put(line, 51, HgfScientificText(AnalyzerFreq.at(k)), kFieldBytes);
        EndLine(out, line);
    }
    EndLine(out, terminator);
    // Sections 2 and 3: torque as Doubles, speed as Singles; the third stage ends at 513.
    for (int section = 0; section < 2; ++section) {
        const bool torque = section == 0;
        const std::vector<double>& a = torque ? AnalyzerTm222 : AnalyzerWr222;
        const std::vector<double>& b = torque ? AnalyzerTm177 : AnalyzerWr177;
        const std::vector<double>& c = torque ? AnalyzerTm711 : AnalyzerWr711;
        auto text = [torque](double v) {
            return torque ? HgfGeneralText(v, kFieldBytes) : HgfSingleText(v, kFieldBytes);
        };
        for (std::size_t k = 0; k < a.size(); ++k) {
            line = blank;
            Put(line, 1, text(a[k]), kFieldBytes);
            Put(line, 26, text(b.at(k)), kFieldBytes);
            // Once the third series has ended its column stays blank, and ReadSections ignores it
            // there.
            if (k < c.size()) Put(line, 51, text(c[k]), kFieldBytes);
            EndLine(out, line);
        }
        EndLine(out, terminator);
    }
    // Sections 4 to 7: B, C, D, A.
    for (int i = 0; i < 4; ++i) {
        // Writes the two header elements and the announced values, not the whole vector. An empty
        // model still gives two rows, so a terminator is never the first row of a section, where
        // the reader does not look for one.
        for (std::size_t k = 0; k < modelRows[i]; ++k) {
            line = blank;
            Put(line, 1, HgfGeneralText((*model[i])[k], kFieldBytes), kFieldBytes);
            EndLine(out, line);
        }
        EndLine(out, terminator);
    }
    return out;
}

// The values up to the motor name are replaced in all cases. The bits of parts select the rest,
// and what is not selected keeps its value in memory.
void CommitHgfValues(const HgfValues& v, unsigned parts) {
    AnalyzerAmpName = v.ampName;
    AnalyzerSpareInt1 = v.spareInt1;
    AnalyzerSpareInt2 = v.spareInt2;
    SimSamplePeriod = v.samplePeriod;
    MarkerFreq1 = v.markerFreq1;
    MarkerFreq2 = v.markerFreq2;
    AnalyzerInertia = v.inertia;
    AnalyzerWmax = v.wmax;
    SimMotorName = v.motorName;
    if (parts & kHgfParamFlag) AnalyzerParamFlag = v.paramFlag;
    if (parts & kHgfMotorInertia) AnalyzerMotorInertia = v.motorInertia;
    if (parts & kHgfEncoderPulses) AnalyzerEncoderPulses = v.encoderPulses;
    if (parts & kHgfParamTexts)
        for (std::size_t i = 1; i <= 10; ++i) AnalyzerParamText[i] = v.paramText[i];
}

void StoreResponseInOverlaySlot(const HgfArrays& a, std::size_t rows) {
    // Slots count from 1 and array indices from 0; the clamp keeps a slot number outside the range
    // from leaving the store.
    const auto slot = static_cast<std::size_t>(std::clamp<int>(OverlaySlot, 1, kOverlaySlots) - 1);
    auto& store = OverlayStore[slot].series;
    for (std::size_t k = 0; k < rows && k < kAnalyzerVectorSize; ++k) {
        store[0][k] = a.gain[k];
        store[1][k] = a.phase[k];
        store[2][k] = a.freq[k];
    }
}

void AdvanceOverlaySlotForFile() {
    // The first file stays in the current slot; only later files move on, and only while
    // overlaying is on.
    if (OverlayMode != 1 || !AnalyzerFileLoadedOnce) return;
    // Past the last slot the count starts again at 1, and the full flag records that all slots
    // have been used.
    if (++OverlaySlot >= kOverlaySlots + 1) {
        OverlaySlot = 1;
        OverlayFull = true;
    }
}

void BeginCurrentFileResult() {
    BodeFreqMax = 4500;
    BodeFreqMin = 0.1;
    AnalyzerPointCount = kAnalyzerPoints;
    AnalyzerMeasured = false;
    // Must run before the flag below is set, or the first file would already skip a slot.
    AdvanceOverlaySlotForFile();
    AnalyzerFileLoadedOnce = true;
}

// The return value tells whether the file has this layout, and read tells whether it was loaded.
// After a reported run-time error the result is true with read false, so LoadHgfForSim does not
// add its layout message.
bool ReadLegacyHgf76(bool* read) {
    if (read) *read = false;
    try {
        HgfContents c;
        if (!ParseHgfLegacy76(ReadHgfBytes(app::SelectedFilePath), CurrentHgfArrays(), c)) return false;
        CommitHgfValues(c.values, 0);
        CommitHgfArrays(std::move(c.arrays));
        if (read) *read = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    return true;
}

bool ReadLegacyHgf58(HgfAnalyzerWindow* window) {
    try {
        const std::string bytes = ReadHgfBytes(app::SelectedFilePath);
        HgfContents c;
        // With a window the old curves are cleared first; without one the current arrays serve as
        // the base.
        if (!ParseHgfLegacy58(bytes, window ? ClearedHgfArrays() : CurrentHgfArrays(), c)) return false;
        const HgfValues& v = c.values;
        HgfSettings settings;
        std::string torque;
        if (c.legacySettingsPresent) {
            settings = ParseHgfLegacySettings(bytes);
        } else {
            // A file whose set-up record holds only the marker: the torque from the motor constant.
            std::string code;
            if (graph::LookupMotorCode(v.motorName, code)) {
                // Element 2 is the first value behind the header. Its sign is dropped and it is
                // given as a percentage of the constant: a peak of 1.5 with a constant of 3 gives
                // 50.
                std::string peak = text::Trim(vb::CStr(c.arrays.tm222.at(2)));
                if (!peak.empty() && peak.front() == '-') peak.erase(0, 1);
                torque = std::to_string(vb::CInt(vb::CDbl(peak) / vb::CDbl(text::ToLocaleDecimalText(code)) * 100));
            }
        }
        // The comment: four characters whose codes the amplifier-name field holds in hexadecimal.
        std::string commentBytes;
        // Takes the field in pairs: 41424344 gives ABCD. A pair that reads as 0, such as a blank
        // one, adds no character.
        for (int i = 1; i <= 7; i += 2) {
            const double code = HgfDecimalParse("&H" + text::Mid(v.ampName, i, 2));
            if (code > 0 && code < 256) commentBytes += static_cast<char>(static_cast<int>(code));
        }

        BodeFreqMax = 2000;
        BodeFreqMin = 0.1;
        AnalyzerPointCount = 300;
        if (window) window->Init();
        if (window) window->ShowLegacyLabel(true);
        CommitHgfValues(v, kHgfMotorInertia);
        if (window) window->SetComment(text::FromCodePage(commentBytes));
        // Has to come before the commit below, which moves the arrays away.
        StoreResponseInOverlaySlot(c.arrays, c.responseRows);
        CommitHgfArrays(std::move(c.arrays));
        if (c.legacySettingsPresent) {
            if (window) window->ShowBasicSettings(settings);
            ModelCurvesStale = !settings.modelCurvesShown;
        } else if (!torque.empty() && window) {
            window->SetTorqueText(torque);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool LoadHgfForSim() {
    try {
        const std::string bytes = ReadHgfBytes(app::SelectedFilePath);
        if (RecogniseHgfLayout(bytes) == HgfLayout::Legacy) {
            // While overlaying is on, an older file is refused here, before any of the shared
            // state changes.
            if (OverlayMode == 1) return ShowRefusal("0266");
            bool read = false;
            if (!ReadLegacyHgf76(&read)) return ShowRefusal("0131");
            return read;
        }
        // The arrays are not cleared: what the file does not hold keeps its value.
        HgfContents c = ParseHgfCurrent(bytes, CurrentHgfArrays());
        // No optional part is selected, so the flag, the motor inertia, the encoder pulses and the
        // parameter texts stay as they were.
        CommitHgfValues(c.values, 0);
        CommitHgfArrays(std::move(c.arrays));
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool LoadHgfForRobust() {
    try {
        const std::string bytes = ReadHgfBytes(app::SelectedFilePath);
        if (RecogniseHgfLayout(bytes) == HgfLayout::Legacy) {
            if (OverlayMode == 1) return ShowRefusal("0266");
            // The fallback is null, and ReadLegacyHgf58 then leaves out its window steps but still
            // loads the data.
            HgfAnalyzerWindow* window = app::CallHook(Hooks().analyzerFileWindow, "tuning::Hooks().analyzerFileWindow",
                                                      static_cast<HgfAnalyzerWindow*>(nullptr));
            if (!ReadLegacyHgf58(window)) return ShowRefusal("0131");
            return true;
        }
        HgfContents c = ParseHgfCurrent(bytes, CurrentHgfArrays());
        // Called only after the parse succeeded, so a refused file neither uses up an overlay slot
        // nor changes the plot range.
        BeginCurrentFileResult();
        CommitHgfValues(c.values, kHgfMotorInertia | kHgfParamTexts);
        CommitHgfArrays(std::move(c.arrays));
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

}  // namespace twr::tuning

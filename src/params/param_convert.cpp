/*
 * Converts in memory-held steps over one ParamConversion, which carries all state between the
 * functions. PrChkKBA fills the source tables and must have succeeded before WriteConvertedFile,
 * which lets PrCpyKCA lay down a destination of initial values and then has SetChgPr overwrite
 * single records of that same open file. Rows are tied together by index: a row of SrcRsltTbl
 * belongs to the same row of SrcChgTbl, and row j of DstDefTbl to destination record j + 2.
 * Run-time errors inside a step end as false or a step number, so callers see no VbError from
 * those steps. TakeResultRows comes last and turns the tables into display texts.
 */
#include "params/param_convert.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/value_text.h"
#include "params/param_file.h"
#include "platform/text/fixed_record.h"
#include "platform/text/hex_digit.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

// Closes the file numbers a step opened, however it ends.
class OpenFiles {
public:
    ~OpenFiles() {
        for (int n : numbers_) {
            if (vb::IsFileOpen(n)) vb::Close(n);
        }
    }
    // The number is remembered only once vb::Open has returned, so a failed open leaves nothing
    // for the destructor to close.
    int Open(const std::string& path, int recordLength) {
        const int n = vb::FreeFile();
        vb::Open(path, vb::OpenMode::Random, n, recordLength, vb::OpenAccess::Read);
        numbers_.push_back(n);
        return n;
    }

private:
    std::vector<int> numbers_;
};

// Columns count from 1. The trimming is what lets callers compare a field directly with texts such
// as "2" or "PA05".
std::string ParamConvertField(const std::string& record, int start, int width) {
    return text::Trim(text::RecordField(record, start, width));
}

// Character `position` (from 1) of a text; empty beyond its end.
std::string Char(const std::string& s, int position) { return text::Mid(s, position, 1); }

// The text of a 10-character value field: left-aligned, blank-padded, cut at 10 characters.
std::string ValueField(const std::string& s) { return text::PadBytes(s, 10); }

// The initial value as a parameter file holds it: a hexadecimal one without the file's "h".
std::string BareValue(const std::string& value) {
    // "0008h" gives "0008"; a value without the suffix passes through trimmed.
    std::string v = text::Trim(value);
    if (!v.empty() && (v.back() == 'h' || v.back() == 'H')) v.pop_back();
    return v;
}

// The value of one hexadecimal digit; a character that is none is a run-time error.
int HexDigit(const std::string& c) {
    // An empty text, as Char returns beyond the end of a value, also counts as no digit and
    // raises.
    const int value = c.size() == 1 ? text::HexDigitValue(c[0]) : -1;
    if (value < 0) vb::RaiseVbError(vb::VbErrTypeMismatch);
    return value;
}

// A number of a range or value as single precision ("." as the point).
float Single(const std::string& s) { return vb::CSng(vb::StrictNumber(text::Trim(s))); }

// Position lists are read one character at a time: for "34", index 1 gives 3 and index 2 gives 4.
// An index beyond the list gives 0, which is no valid position.
int PositionOf(const std::string& code, int index) { return static_cast<int>(vb::Val(Char(code, index))); }

// The end-of-file character (Ctrl-Z) that older tools write behind a text file.
constexpr char kEndOfFileMark = '\x1A';

// Both ends belong to the band: 1000 and 50000 are in, 999 and 50001 are out.
bool InBand(double n4) { return n4 >= 1000 && n4 <= 50000; }

// Thrown out of the writing callback so that the destination is not replaced. It is a type of its
// own, apart from VbError, so that the catch in WriteConvertedFile can hand back the exact step.
struct StepFailed {
    int step;
};

}  // namespace

// All results of an earlier run are cleared before anything can fail. After false the tables may
// be partly filled and must not be used.
bool PrChkKBA(ParamConversion& c) {
    c.SrcPr2Digit.clear();
    c.SrcPr3Val.clear();
    c.SrcPr4Val.clear();
    c.SrcPrmTbl.clear();
    c.SrcDefTbl.clear();
    c.SrcChgTbl.clear();
    c.SrcRsltTbl.clear();
    try {
        OpenFiles files;
        const std::string dataPath = app::DataFolder + kOlderSeriesDefFile;
        const int data = files.Open(dataPath, kOlderDefRecordLength);
        const std::int64_t m = vb::RecordCount(data);
        if (m == 0) return false;
        // The source was chosen by a person: no FIFO, device or file longer than the series has
        // parameters is read.
        vb::CheckChosenFile(c.SrcPrmPath, m * kOlderParamRecordLength + 1);
        const int source = files.Open(c.SrcPrmPath, kOlderParamRecordLength);
        const std::int64_t n = vb::RecordCount(source);
        // With n at least 4 and m at least n, both files have the records 1 and 4 that the model
        // check reads, and SrcPrmTbl[3] exists.
        if (n < 4 || m < n) return false;
        // A source cut inside its last record would convert without that parameter: only whole
        // records, and the one end-of-file mark older tools put behind them, make a source.
        const std::int64_t rest = vb::Lof(source) - n * kOlderParamRecordLength;
        // With 5 records, a length of 350 bytes passes, 351 passes only if the last byte is the
        // mark, and 352 is refused.
        if (rest != 0 && !(rest == 1 && vb::ReadRecordBytes(source, n + 1).front() == kEndOfFileMark)) return false;
        for (std::int64_t r = 1; r <= n; ++r) {
            const std::string record = vb::ReadRecordBytes(source, r);
            // A record of zero bytes (a copy stopped with its tail unwritten) holds no parameter.
            if (record.find('\0') != std::string::npos) return false;
            std::array<std::string, 4> row{ParamConvertField(record, 1, 3), ParamConvertField(record, 4, 29),
                                           ParamConvertField(record, 33, 8), ParamConvertField(record, 56, 13)};
            // These three values are kept apart because they steer other parameters: "2" decides
            // whether 35 to 38 are selected, and "3" and "4" together decide in SetChgPr which of
            // PA05, PA06 and PA07 are written.
            if (row[0] == "2") c.SrcPr2Digit = Char(row[2], 2);
            if (row[0] == "3") c.SrcPr3Val = row[2];
            if (row[0] == "4") c.SrcPr4Val = row[2];
            c.SrcPrmTbl.push_back(std::move(row));
        }

        // The model check: the series' ranges of records 1 and 4 have their tenth character in
        // common with the source's.
        const std::string data1Range = text::RecordField(vb::ReadRecordBytes(data, 1), 51, 13);
        const std::string data4Range = ParamConvertField(vb::ReadRecordBytes(data, 4), 51, 13);
        if (Char(data1Range, 10) != Char(c.SrcPrmTbl[0][3], 10)) return false;
        if (Char(data4Range, 10) != Char(c.SrcPrmTbl[3][3], 10)) return false;

        for (std::int64_t d = 1; d <= m; ++d) {
            const std::string record = vb::ReadRecordBytes(data, d);
            // The record holds the range before the initial value, but the row stores them the
            // other way round, so that column 2 is the value and column 3 the range, as in
            // SrcPrmTbl.
            c.SrcDefTbl.push_back({ParamConvertField(record, 1, 6), ParamConvertField(record, 7, 29),
                                   ParamConvertField(record, 64, 6), ParamConvertField(record, 51, 13)});
        }

        // Selection: a value that differs from the series' initial value, and the parameters
        // the special rules read whatever their value.
        c.SrcChgTbl.assign(c.SrcPrmTbl.size(), {});
        // A value "0300" of parameter "2" gives the digit 3, and 35 to 38 are then selected even
        // at their initial values. A missing parameter "2" counts as 0.
        const double digit2 = vb::Val(c.SrcPr2Digit);
        std::size_t k = 0;
        for (const auto& row : c.SrcPrmTbl) {
            // The first definition with the same number wins; a source parameter the series does
            // not list is left out of the conversion.
            const std::array<std::string, 4>* def = nullptr;
            for (const auto& d : c.SrcDefTbl) {
                if (d[0] == row[0]) {
                    def = &d;
                    break;
                }
            }
            if (!def) continue;
            const double number = vb::Val(row[0]);
            // Values are compared as text, so "1" and "1.0" count as different. Selecting too much
            // is harmless to digit rules, which compare with the default again in SetChgPr.
            const bool selected = row[2] != (*def)[2] || row[0] == "7" || row[0] == "4" ||
                                  (digit2 >= 3 && number >= 35 && number <= 38) ||
                                  (row[0] == "3" && vb::Val(row[2]) > 0);
            if (!selected) continue;
            // k moves only for selected rows, which packs them at the front and leaves the empty
            // rows behind them. The default comes from the series' list, the range from the source
            // file.
            c.SrcChgTbl[k++] = {row[0], row[1], row[2], (*def)[2], row[3]};
        }
        // Empty rows are copied too, because SetChgPr sets the converted flag by the row's index
        // in SrcChgTbl.
        for (const auto& row : c.SrcChgTbl)
            c.SrcRsltTbl.push_back({row[0], text::Trim(row[1]), row[2], row[3], row[4], "0"});
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

// The caller owns fileNumber and keeps it open for SetChgPr; only the conversion table is opened
// and closed here. Whatever was written before a false return is discarded by the caller.
bool PrCpyKCA(ParamConversion& c, int fileNumber) {
    c.DstDefTbl.clear();
    c.CnvTbl.clear();
    try {
        const auto records = ParamDefFileRecords(app::DataFolder + app::ParamDefFile);
        for (const ParamDefFileRecord& r : *records) {
            ParamDefFileRecord row;
            row.Symbol = text::PadBytes(text::Trim(r.Symbol), kDefSymbol.width);
            row.Abbrev = text::PadBytes(text::Trim(r.Abbrev), kDefAbbrev.width);
            row.Name = text::PadBytes(text::Trim(r.Name), kDefName.width);
            row.Unit = text::PadBytes(text::Trim(r.Unit), kDefUnit.width);
            row.Range = text::PadBytes(text::Trim(r.Range), kDefRange.width);
            row.Value = text::PadBytes(text::Trim(r.Value), kDefValue.width);
            row.LineEnd = r.LineEnd;
            row.Whole = r.Whole;
            c.DstDefTbl.push_back(std::move(row));
        }
        if (c.DstDefTbl.empty()) return false;
        // The header has 11 group flags.
        if (app::ParamGroupCount > 11) return false;

        // Bytes are counted from 0 here: type at 0 and 1, sub-kind at 3, buffer flag at 5, group
        // flags from 7, line end at 122 and 123. Three groups set bytes 7, 8 and 9; eleven end at
        // byte 17.
        std::string header(kParamFileRecordLength, '\0');
        // A one-digit type is padded to two characters, so the replacement keeps the header at its
        // exact record length.
        const std::string type = text::PadBytes(std::to_string(app::AmplifierType), 2);
        header.replace(0, 2, type.substr(0, 2));
        header[3] = std::to_string(app::AmplifierSubKind)[0];
        header[5] = app::BufferFlag ? '1' : '0';
        for (int g = 1; g <= app::ParamGroupCount; ++g) header[static_cast<std::size_t>(7 + g - 1)] = '1';
        const std::string lineEnd = text::PadBytes(c.DstDefTbl.front().LineEnd, 2);
        header.replace(122, 2, lineEnd);
        vb::Put(fileNumber, 1, header);

        // The header is record 1, so the first definition goes to record 2. SetChgPr finds its
        // records by this same offset.
        std::int64_t record = 2;
        for (const ParamDefFileRecord& d : c.DstDefTbl) {
            if (text::Trim(d.Symbol).empty()) break;
            // Only the file gets the value without "h"; DstDefTbl keeps the definition's own text,
            // which later appears as the initial value in DstRsltTbl.
            ParamFileRecord p{d.Symbol, d.Abbrev, d.Name, BareValue(d.Value), d.Unit, d.Range};
            std::string bytes = FormatParamFileRecord(p);
            // The last two bytes of the formatted record give way to the definition file's line
            // end, without changing the length.
            bytes.replace(bytes.size() - 2, 2, text::PadBytes(d.LineEnd, 2));
            vb::Put(fileNumber, record++, bytes);
        }

        OpenFiles files;
        const int table = files.Open(app::DataFolder + kConversionTableFile, kConversionRecordLength);
        const std::int64_t rows = vb::RecordCount(table);
        if (rows == 0) return false;
        for (std::int64_t k = 1; k <= rows; ++k) {
            const std::string r = vb::ReadRecordBytes(table, k);
            c.CnvTbl.push_back({ParamConvertField(r, 1, 3), ParamConvertField(r, 7, 2), ParamConvertField(r, 13, 4),
                                ParamConvertField(r, 21, 2)});
        }
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

// Limits are included. For "0/10-200" the special value is "0", the minimum "10" and the maximum
// "200": 0 and 200 are accepted, 5 is not.
bool ChkRange(const std::string& KCrange, const std::string& KAbitno, const std::string& KCbitno,
              const std::string& Chkdt) {
    const std::string range = text::Trim(KCrange);
    const int slash = text::InStr(range, "/");
    // The dash between the limits: a minus sign in front of the minimum is none.
    int minimumStart = slash > 0 ? slash + 1 : 1;
    while (Char(range, minimumStart) == " ") ++minimumStart;
    // The search starts one character behind the start of the minimum: "-50-50" splits at its
    // second dash into "-50" and "50". A range without such a dash raises, which ends the whole
    // conversion.
    const int dash = minimumStart < text::Len(range) ? text::InStr(minimumStart + 1, range, "-") : 0;
    if (dash == 0) vb::RaiseVbError(vb::VbErrInvalidCall);
    std::string special;
    std::string minimum;
    if (slash > 0 && slash < dash) {
        special = text::Trim(text::Left(range, slash - 1));
        minimum = text::Trim(text::Mid(range, slash + 1, dash - slash - 1));
    } else {
        minimum = text::Trim(text::Left(range, dash - 1));
    }
    std::string maximum = text::Trim(text::Mid(range, dash + 1));
    if (!maximum.empty() && maximum.back() == 'h') maximum.pop_back();
    // The digit positions count in a four-digit value: a three-digit range (type 25) is the same
    // range with a leading "0".
    if (!range.empty() && range.back() == 'h') {
        // "000-33Fh" becomes "0000" and "033F". An empty limit stays empty and makes HexDigit
        // raise below.
        for (std::string* limit : {&minimum, &maximum})
            if (!limit->empty() && limit->size() < 4) limit->insert(0, 4 - limit->size(), '0');
    }

    if (!range.empty() && range.back() == 'h') {
        const std::string from = text::Trim(KAbitno);
        const std::string to = text::Trim(KCbitno);
        bool inside = true;
        // Each digit is judged on its own, not the number as a whole. With Chkdt "0012", KAbitno
        // "34", KCbitno "12" and "0000-31FFh", digit 1 fits 0 to 3 but digit 2 exceeds 0 to 1, so
        // the result is false. The loop runs on after a misfit, so an unreadable later digit still
        // raises.
        for (int i = 1; i <= text::Len(from); ++i) {
            const int pa = PositionOf(from, i);
            const int pc = PositionOf(to, i);
            const int digit = HexDigit(text::Mid(Chkdt, pa, 1));
            if (digit < HexDigit(text::Mid(minimum, pc, 1)) || digit > HexDigit(text::Mid(maximum, pc, 1)))
                inside = false;
        }
        return inside;
    }
    // Value and limits are all brought to single precision first, so a value equal to a decimal
    // limit such as "0.1" compares as equal to it.
    const float value = Single(Chkdt);
    const bool outside = value < Single(minimum) || value > Single(maximum);
    // The special value is accepted although it may lie outside the two limits.
    if (!special.empty()) return !outside || value == Single(special);
    return !outside;
}

// Several rules may write the same destination record. Each one reads the record back from the
// file first, so it builds on the digits earlier rules have already set, and the order of the
// rules matters. One run-time error stops all remaining rules.
bool SetChgPr(ParamConversion& c, int fileNumber) {
    try {
        c.DstRsltTbl.assign(c.DstDefTbl.size(), {});
        std::size_t n = 0;
        const double n3 = vb::Val(c.SrcPr3Val);
        const double n4 = vb::Val(c.SrcPr4Val);
        // This is a text comparison: a value "00" or a missing parameter "3" is neither zero nor
        // positive, and the PA05, PA06 and PA07 rules then fall to the general branch below.
        const bool pr3Zero = c.SrcPr3Val == "0";
        for (std::size_t l = 0; l < c.SrcChgTbl.size(); ++l) {
            const auto& src = c.SrcChgTbl[l];
            // The rows after the selected ones are empty: no rule is about them.
            if (src[0].empty()) continue;
            const std::string v = text::Trim(src[2]);
            for (std::size_t k = kFirstConversionRule - 1; k < c.CnvTbl.size(); ++k) {
                const PrCnvRecord& rule = c.CnvTbl[k];
                if (rule.KANo != src[0]) continue;
                // Positions that still hold the default leave the destination as it is.
                if (rule.KAbitno != "0") {
                    // The listed positions are taken as one run from the first: "34" compares two
                    // characters from position 3. With value "0012" and default "0002" a rule on
                    // "34" goes on, while one on "12" is skipped.
                    const int p = PositionOf(rule.KAbitno, 1);
                    const int w = text::Len(rule.KAbitno);
                    if (text::Mid(v, p, w) == text::Mid(src[3], p, w)) continue;
                }
                std::size_t j = 0;
                while (j < c.DstDefTbl.size() && text::Trim(c.DstDefTbl[j].Symbol) != rule.KCNo) ++j;
                if (j == c.DstDefTbl.size()) continue;

                const std::int64_t recordNumber = static_cast<std::int64_t>(j) + 2;
                // Read from the file and not from DstDefTbl, which still holds the initial values.
                std::string bytes = vb::ReadRecordBytes(fileNumber, recordNumber);
                const ParamFileRecord read = ParseParamFileRecord(bytes);
                // The rules work on four-digit hexadecimal values: a shorter one (type 25's three
                // digits) is taken with leading zeros and given back in its own digits.
                const std::string own = text::Trim(read.Value);
                const std::string trimmedRange = text::Trim(read.Range);
                const bool hex = !trimmedRange.empty() && trimmedRange.back() == 'h';
                const int ownDigits = text::Len(own);
                const bool shortHex = hex && ownDigits > 0 && ownDigits < 4;
                // A three-digit "008" is worked on as "0008", so that digit positions 1 to 4 mean
                // the same for every hexadecimal value.
                const std::string cur =
                    shortHex ? std::string(static_cast<std::size_t>(4 - ownDigits), '0') + own : read.Value;
                std::string next = cur;
                const std::string& no = rule.KANo;
                const std::string& kc = rule.KCNo;
                // Parameters "3" and "4" decide together. With "3" at "0" and "4" at "10000", PA05
                // gets "10000" while PA06 and PA07 stay as they are. With "4" at "60000", PA05
                // stays, PA06 gets "262144" and PA07 "60000". With "3" at "5000", PA05 stays, PA06
                // gets "10000" and PA07 the value of "4".
                const bool n4In = InBand(n4);
                const bool pr3Positive = n3 > 0;
                // The first matching branch decides, so the special cases must stand before the
                // general one. They write their result without asking ChkRange; a digit they do
                // not name, such as "1" here, goes on to the general branch.
                if (Char(v, 1) == "2" && no == "1" && rule.KAbitno == "1") {
                    next = text::Left(cur, 3) + "3";
                } else if (Char(v, 1) == "3" && no == "1" && rule.KAbitno == "1") {
                    next = text::Left(cur, 3) + "2";
                } else if (Char(v, 2) == "4" && no == "2" && rule.KAbitno == "2") {
                    next = text::Left(cur, 3) + "3";
                } else if (no == "2" && rule.KAbitno == "4") {
                    const std::string d = Char(v, 4);
                    const int digit = d.size() == 1 ? text::HexDigitValue(d[0]) : -1;
                    // The result is a decimal number replacing the whole value: digit "3" gives
                    // "6", "A" gives "20", and a character that is no hexadecimal digit gives "0".
                    next = std::to_string(2 * (digit < 0 ? 0 : digit));
                } else if (kc == "PA06" && no == "3" && pr3Zero && n4In) {
                    continue;
                } else if (kc == "PA07" && no == "4" && pr3Zero && n4In) {
                    continue;
                } else if (kc == "PA05" && no == "4" && (pr3Positive || (pr3Zero && !n4In))) {
                    continue;
                } else if (kc == "PA05" && no == "4" && pr3Zero && n4In) {
                    next = v;
                } else if (kc == "PA06" && no == "3" && pr3Zero && !n4In) {
                    next = "262144";
                } else if (kc == "PA06" && no == "3" && pr3Positive) {
                    // Doubled in 64 bits so that the check sees the true result: 1073741824 gives
                    // 2147483648, which raises an overflow where 32-bit arithmetic could not hold
                    // it.
                    const std::int64_t doubled = 2 * std::int64_t{vb::StrictLong(v)};
                    if (doubled > INT32_MAX || doubled < INT32_MIN) vb::RaiseVbError(vb::VbErrOverflow);
                    next = std::to_string(doubled);
                } else if (kc == "PA07" && no == "4" && (pr3Positive || (pr3Zero && !n4In))) {
                    next = v;
                } else if (no == "6") {
                    // The quotient is rounded to a whole number: "100" gives "67".
                    next = std::to_string(vb::CInt(vb::StrictNumber(v) / 1.5));
                } else if (Char(v, 4) == "4" && no == "16" && rule.KAbitno == "4") {
                    next = text::Left(cur, 2) + "5" + Char(cur, 4);
                } else if (no == "26" || no == "28" || no == "38") {
                    next = v + ".0";
                } else if (text::Mid(v, 2, 2) == "10" && no == "41" && rule.KCbitno == "2") {
                    // Digits 2 and 3 of the source become the one second digit of the destination:
                    // "10" gives 8, "11" gives C and "01" gives 4, so "0000" turns into "0800",
                    // "0C00" or "0400". Any other pair goes to the general branch.
                    next = Char(cur, 1) + "8" + text::Mid(cur, 3, 2);
                } else if (text::Mid(v, 2, 2) == "11" && no == "41" && rule.KCbitno == "2") {
                    next = Char(cur, 1) + "C" + text::Mid(cur, 3, 2);
                } else if (text::Mid(v, 2, 2) == "01" && no == "41" && rule.KCbitno == "2") {
                    next = Char(cur, 1) + "4" + text::Mid(cur, 3, 2);
                } else if (Char(v, 4) == "1" && no == "41" && rule.KCbitno == "4") {
                    next = text::Left(cur, 3) + "4";
                } else if (no == "19") {
                    next = "000C";
                } else {
                    // Carries the value, or the given digits of it, across when it fits the
                    // destination's range.
                    if (!ChkRange(read.Range, rule.KAbitno, rule.KCbitno, v)) continue;
                    if (rule.KCbitno == "0") {
                        next = v;
                    } else {
                        // With the run "12" and a destination "ABCD", KCbitno "12" gives "12CD",
                        // "34" gives "AB12" and "23" gives "A12D". Digits outside the listed
                        // positions are kept.
                        const std::string run = text::Mid(v, PositionOf(rule.KAbitno, 1), text::Len(rule.KAbitno));
                        const int length = text::Len(rule.KCbitno);
                        const int a = PositionOf(rule.KCbitno, 1);
                        const int b = PositionOf(rule.KCbitno, length);
                        if (text::Left(rule.KCbitno, 1) == "1") {
                            next = run + text::Mid(cur, length + 1, 4 - length);
                        } else if (text::Right(rule.KCbitno, 1) == "4") {
                            next = text::Left(cur, 4 - length) + run;
                        } else {
                            if (a < 1) vb::RaiseVbError(vb::VbErrInvalidCall);
                            next = text::Left(cur, a - 1) + run + text::Mid(cur, b + 1, 4 - b);
                        }
                    }
                }

                if (shortHex) {
                    // A value whose leading digits are not "0" does not fit: the destination keeps
                    // its value.
                    const std::string four = text::Trim(next);
                    // With three own digits, "0012" is stored as "012", while "1012" would lose
                    // its "1" and is dropped. A result shorter than the destination's own digits
                    // is dropped as well.
                    const int extra = text::Len(four) - ownDigits;
                    if (extra < 0 || text::Left(four, extra) != std::string(static_cast<std::size_t>(extra), '0'))
                        continue;
                    next = text::Right(four, ownDigits);
                }
                // Checked before the write, so DstRsltTbl is never indexed past its end.
                if (n >= c.DstRsltTbl.size()) vb::RaiseVbError(vb::VbErrSubscript);
                next = ValueField(next);
                // Only bytes 77 to 86 change; the rest of the record, line end included, goes back
                // as it was read.
                text::SetRecordField(bytes, 77, 10, next);
                vb::Put(fileNumber, recordNumber, bytes);
                c.SrcRsltTbl[l][5] = "1";
                // A record written twice gets two rows here, the later one with the accumulated
                // value; SortKCDsp reduces them to one.
                c.DstRsltTbl[n++] = {read.Symbol, read.Abbrev, read.Name, next, c.DstDefTbl[j].Value, read.Range};
            }
        }
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

bool SortKCDsp(ParamConversion& c) {
    auto copy = c.DstRsltTbl;
    const std::size_t n = copy.size();
    auto merged = [](const std::string& symbol) { return symbol.rfind("-1", 0) == 0; };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // A later write of the same parameter carries every earlier change: it takes the
            // place, the row it came from is marked.
            if (c.DstRsltTbl[j][0] == copy[i][0]) {
                copy[i] = c.DstRsltTbl[j];
                copy[j][0] = "-1" + c.DstRsltTbl[j][0];
            }
            // Symbols compare as text. Marked and empty rows are never swapped, so the empty rows
            // stay behind the written ones.
            if (!merged(copy[i][0]) && !merged(copy[j][0]) && !text::Trim(copy[j][0]).empty() &&
                copy[i][0] > copy[j][0])
                std::swap(copy[i], copy[j]);
        }
    }
    c.DstRsltTbl = std::move(copy);
    return true;
}

// Expects the tables of a successful PrChkKBA. The steps catch their own VbErrors, so one arriving
// here comes from opening, writing or replacing the file itself and is reported as 2.
int WriteConvertedFile(ParamConversion& c) {
    try {
        vb::WriteFileReplacing(c.DstPrmPath, vb::OpenMode::Random, kParamFileRecordLength, [&](int fileNumber) {
            if (!PrCpyKCA(c, fileNumber)) throw StepFailed{2};
            if (!SetChgPr(c, fileNumber)) throw StepFailed{3};
        });
    } catch (const StepFailed& failed) {
        return failed.step;
    } catch (const vb::VbError&) {
        return 2;
    }
    // The destination file is already complete at this point; sorting only rearranges the rows for
    // the result window.
    return SortKCDsp(c) ? 0 : 4;
}

// The decimal symbols are changed in the tables themselves, so this belongs after all converting.
// Entry i of converted describes entry i of source.
ConversionResultRows TakeResultRows(ParamConversion& c) {
    ConversionResultRows rows;
    for (auto& r : c.SrcRsltTbl) {
        app::ToLocaleDecimal(r[2]);
        app::ToLocaleDecimal(r[3]);
        if (text::Trim(r[0]).empty()) break;
        rows.source.push_back({text::Trim(r[0]), text::Trim(r[1]), text::Trim(r[2]), text::Trim(r[3])});
        rows.converted.push_back(r[5] == "1");
    }
    for (auto& r : c.DstRsltTbl) {
        // Marked rows can stand between valid ones, so they are passed over, while the first empty
        // row ends the list.
        if (r[0].rfind("-1", 0) == 0) continue;
        app::ToLocaleDecimal(r[3]);
        app::ToLocaleDecimal(r[4]);
        if (text::Trim(r[0]).empty()) break;
        rows.written.push_back(
            {text::Trim(r[0]), text::Trim(r[1]), text::Trim(r[2]), text::Trim(r[3]), text::Trim(r[4])});
    }
    return rows;
}

// Source "/data/old.prm" and destination "new" give "/data/new.prm". If the source has no folder
// either, the bare file name is returned.
std::string CompleteDestinationPath(const std::string& source, const std::string& destination) {
    std::string path = text::NormalizePath(destination);
    if (text::InStr(path, ".") == 0) path += ".prm";
    if (text::InStr(path, "/") == 0) {
        const int slash = text::InStrRev(source, "/");
        path = text::Left(source, slash > 0 ? slash : 0) + path;
    }
    return path;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        // This asks the file system, so two different spellings or a link to one file count as the
        // same. If the question fails, the path comparison below decides.
        const bool same = fs::equivalent(a, b, ec);
        if (!ec) return same;
    }
    // Relative paths are taken from the current directory and compared as text only; links are not
    // followed here.
    const fs::path pa = fs::absolute(a, ec).lexically_normal();
    const fs::path pb = fs::absolute(b, ec).lexically_normal();
    return pa == pb;
}

}  // namespace twr::params

#include "graph/multi_axis_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <system_error>

#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "graph/graph_file.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"
#include "project/file_dialogs.h"

namespace twr::graph {

namespace {

constexpr std::size_t kRows = kAxChSelRows;
constexpr int kBlockLines = 17;

std::string MultiAxisFileReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// A text as one field of a line: the format has no quoting, so a separator or a line break
// inside it would shift every later field; each becomes a blank.
std::string FieldText(std::string text, char sep) {
    for (char& c : text)
        if (c == sep || c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string Join(const std::vector<std::string>& fields, char sep) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += sep;
        line += fields[i];
    }
    return line;
}

std::string Num(double value) { return PrintForm(value, text::LocaleDecimalSymbol()); }

// The kind name of kind code `kind` with sub-kind `unit`: the first matching record's.
std::string KindName(std::int16_t kind, std::int16_t unit) {
    for (const app::KindRecord& k : app::KindTable)
        if (text::Trim(k.typeCode) == std::to_string(kind) && text::Trim(k.subKind) == std::to_string(unit))
            return k.modelName;
    return {};
}

std::string AnalogUnit(std::int16_t code, std::size_t row) {
    if (code < 0 || code >= kSignalEntries) return {};
    return text::Trim(AxAnaTbl.At(code, static_cast<int>(row)).unit);
}

// The points of a row that can be written: its count, never more than the store holds.
std::size_t WritablePoints(const MultiAxisGraphState& s, std::size_t row) {
    const AxisSamples& d = AxSmplDt[row];
    const std::int32_t count = s.SmplCnt[row];
    if (count <= 0) return 0;
    return std::min({static_cast<std::size_t>(count), d.SmplTime.size(), d.SmplAna.size(), d.SmplDig.size()});
}

// A file the reader refuses as not of this format ("0340").
struct NotThisFormat {};
void MultiAxisFileRequire(bool ok) {
    if (!ok) throw NotThisFormat{};
}

// One line cut at its separators.
class Fields {
public:
    Fields(std::string line, char sep) : line_(std::move(line)), cma_(GetCmaNum(line_, sep)) {}
    std::size_t Separators() const { return cma_.size(); }
    // Field j (from 1): between separators j-1 and j.
    std::string At(std::size_t j) const {
        const std::size_t start = j == 1 ? 0 : cma_[j - 2];
        const std::size_t end = j - 1 < cma_.size() ? cma_[j - 1] - 1 : line_.size();
        return line_.substr(start, end - start);
    }
    // Field j to the end of the line.
    std::string ToEnd(std::size_t j) const { return line_.substr(j == 1 ? 0 : cma_[j - 2]); }

private:
    std::string line_;
    std::vector<std::size_t> cma_;
};

std::int16_t MultiAxisFileInt(const std::string& field) { return vb::StrictInteger(text::Trim(field)); }
std::int32_t Long(const std::string& field) { return vb::StrictLong(text::Trim(field)); }

bool MultiAxisFileIsAnalogCode(int code) { return code == -1 || (code >= 0 && code <= 255); }
bool MultiAxisFileIsDigitalCode(int code) { return MultiAxisFileIsAnalogCode(code) || (code >= 1000 && code <= 1255); }
bool MultiAxisFileIsTriggerCode(int code) { return MultiAxisFileIsDigitalCode(code) || (code >= 2000 && code <= 2255); }
bool IsSelection(int value, int listLength) { return value == -1 || (value >= 0 && value < listLength); }
bool IsEvaluationValue(std::int32_t value) { return value >= 0 && value <= 65535; }

// The station of a label: the text from its first digit, trimmed, as a number 1-32; -1 when the
// label holds no digit.
std::int16_t StationOfLabel(const std::string& label) {
    const std::size_t p = label.find_first_of("0123456789");
    if (p == std::string::npos) return -1;
    const std::int16_t station = MultiAxisFileInt(label.substr(p));
    MultiAxisFileRequire(station >= 1 && station <= 32);
    return station;
}

std::string ReadLine(int file) { return vb::LineInput(file); }
bool IsEmptyLine(const std::string& line) { return text::Trim(line).empty(); }

void ReadAxisRow(const Fields& f, MltAxChSelRec& row, const MultiAxisEvaluationLists& lists) {
    MultiAxisFileRequire(f.Separators() >= 15);
    const std::int16_t station = StationOfLabel(f.At(2));
    if (station == -1) return;
    MltAxChSelRec r = row;
    r.inUse = 1;
    r.axis = station;
    r.AxKind = MultiAxisFileInt(f.At(3));
    r.AxUnit = MultiAxisFileInt(f.At(4));
    MultiAxisFileRequire(r.AxKind == 21 || r.AxKind == 22 || r.AxKind == 24);
    MultiAxisFileRequire(r.AxUnit >= 0 && r.AxUnit <= 3);
    for (std::size_t c = 0; c < 3; ++c) {
        r.aChCode[c] = MultiAxisFileInt(f.At(5 + c));
        MultiAxisFileRequire(MultiAxisFileIsAnalogCode(r.aChCode[c]));
    }
    for (std::size_t d = 0; d < 4; ++d) {
        r.dChCode[d] = MultiAxisFileInt(f.At(8 + d));
        MultiAxisFileRequire(MultiAxisFileIsDigitalCode(r.dChCode[d]));
    }
    for (std::size_t c = 0; c < 3; ++c) {
        if (r.aChCode[c] == 19) {
            r.seiteiSel = MultiAxisFileInt(f.At(12));
            r.seiteiVal1 = Long(f.At(13));
            r.seiteiVal2 = Long(f.At(14));
            MultiAxisFileRequire(IsSelection(r.seiteiSel, lists.settle));
            MultiAxisFileRequire(IsEvaluationValue(r.seiteiVal1) && IsEvaluationValue(r.seiteiVal2));
        } else if (r.aChCode[c] == 20) {
            r.overSSel = MultiAxisFileInt(f.At(15));
            r.overSTime = Long(f.ToEnd(16));
            MultiAxisFileRequire(IsSelection(r.overSSel, lists.over));
            MultiAxisFileRequire(IsEvaluationValue(r.overSTime));
        }
    }
    row = r;
}

void ReadCaptionRow(const Fields& f, MltAxChSelRec& row) {
    MultiAxisFileRequire(f.Separators() >= 10);
    for (std::size_t c = 0; c < 3; ++c) row.AChCap[c] = MultiAxisFileReplaceAll(f.At(5 + c), "@", "\r\n");
    for (std::size_t d = 0; d < 3; ++d) row.dChName[d] = f.At(8 + d);
    row.dChName[3] = f.ToEnd(11);
}

// Up to ten rows of a 17-line block; an empty line ends the rows, the rest is skipped.
template <class RowReader>
void ReadBlock(int file, char sep, RowReader read) {
    int consumed = 0;
    for (std::size_t r = 0; r < kRows; ++r) {
        std::string line = ReadLine(file);
        ++consumed;
        if (IsEmptyLine(line)) break;
        read(Fields(std::move(line), sep), r);
    }
    for (; consumed < kBlockLines; ++consumed) ReadLine(file);
}

std::string RemoveChar(std::string text, char c) {
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return text;
}

void ReadTrigger(const std::string& line, char sep, const MultiAxisGraphState& s) {
    MultiAxisFileRequire(!IsEmptyLine(line));
    const Fields f(line, sep);
    MultiAxisFileRequire(f.Separators() >= 10);
    TriggerSettingRecord t = TriggerSetting;
    t.axisNumber = StationOfLabel(f.At(2));
    t.set = 1;
    // The station's kind and unit choose its tables and commands: they must be what a station has,
    // kept in the form the rest of the program compares.
    const std::int16_t kind = MultiAxisFileInt(f.At(3));
    const std::int16_t unit = MultiAxisFileInt(f.At(4));
    MultiAxisFileRequire(kind == 0 || kind == 21 || kind == 22 || kind == 24);
    MultiAxisFileRequire(unit >= 0 && unit <= 3);
    t.typeText = std::to_string(kind);
    t.unitText = std::to_string(unit);
    t.source = MultiAxisFileInt(f.At(5));
    MultiAxisFileRequire(MultiAxisFileIsTriggerCode(t.source));
    if (t.source != -1) t.edge = f.At(7) == s.MltTxt[33] ? -1 : 0;
    t.levelGiven = f.At(8) == s.MltTxt[33] ? -1 : 0;
    const std::string symbol = text::LocaleDecimalSymbol();
    std::string level = text::Trim(f.At(9));
    if (symbol != ".") level = MultiAxisFileReplaceAll(level, symbol, ".");
    try {
        t.level = vb::StrictNumber(level);
    } catch (const vb::VbError& e) {
        if (e.number == vb::VbErrOverflow) throw NotThisFormat{};
        throw;
    }
    MultiAxisFileRequire(std::isfinite(t.level));
    t.position = MultiAxisFileInt(f.At(10));
    MultiAxisFileRequire(t.position >= -1 && t.position <= 100);
    t.sourceUnit = RemoveChar(f.ToEnd(11), sep);
    TriggerSetting = t;
}

void ReadSettings(int file, char sep, const MultiAxisGraphState& s, const MultiAxisEvaluationLists& lists,
                  MultiAxisFileWindow& w) {
    MultiAxisFileRequire(RemoveChar(ReadLine(file), sep) == kMultiAxisFileId);
    ReadLine(file);
    ReadLine(file);
    ReadBlock(file, sep, [&](const Fields& f, std::size_t r) { ReadAxisRow(f, AxChSel[r], lists); });
    ReadBlock(file, sep, [&](const Fields& f, std::size_t r) { ReadCaptionRow(f, AxChSel[r]); });
    w.DspSetChDt(0);
    ReadTrigger(ReadLine(file), sep, s);
    TriggerSetting.sourceCaption = RemoveChar(text::Trim(ReadLine(file)), sep);
}

}  // namespace

char MultiAxisSeparator() { return text::LocaleDecimalSymbol() == "." ? ',' : ';'; }

std::vector<std::size_t> GetCmaNum(std::string_view line, char sep) {
    std::vector<std::size_t> cma;
    for (std::size_t p = line.find(sep); p != std::string_view::npos; p = line.find(sep, p + 1)) cma.push_back(p + 1);
    return cma;
}

void WriteMultiAxisFileBody(int file, const MultiAxisGraphState& s, const MultiAxisFileView& view) {
    const char sep = MultiAxisSeparator();
    const auto& t = s.MltTxt;
    auto text = [&](const std::string& value) { return FieldText(value, sep); };
    auto line = [&](const std::vector<std::string>& fields) { vb::PrintLine(file, Join(fields, sep)); };
    auto empty = [&](int n) {
        for (int i = 0; i < n; ++i) vb::PrintLine(file);
    };
    vb::PrintLine(file, kMultiAxisFileId);
    line({"TWRSETUP", "C4"});
    line({text(t[31])});
    for (std::size_t r = 0; r < kRows; ++r) {
        const MltAxChSelRec& a = AxChSel[r];
        std::vector<std::string> f = {Num(static_cast<double>(r)), text(view.axisLabel[r]), Num(a.AxKind),
                                      Num(a.AxUnit)};
        for (std::int16_t code : a.aChCode) f.push_back(Num(code));
        for (std::int16_t code : a.dChCode) f.push_back(Num(code));
        for (double v :
             {double(a.seiteiSel), double(a.seiteiVal1), double(a.seiteiVal2), double(a.overSSel), double(a.overSTime)})
            f.push_back(Num(v));
        line(f);
    }
    empty(7);
    for (std::size_t r = 0; r < kRows; ++r) {
        std::vector<std::string> f(4);
        for (const std::string& c : view.aCaption[r]) f.push_back(text(MultiAxisFileReplaceAll(c, "\r\n", "@")));
        for (const std::string& c : view.dCaption[r]) f.push_back(text(c));
        line(f);
    }
    empty(7);
    const TriggerSettingRecord& g = TriggerSetting;
    line({text(t[32]), text(view.trigAxisLabel), text(g.typeText), text(g.unitText), Num(g.source),
          text(text::Trim(view.trigLevel)), g.edge == -1 ? text(t[33]) : text(t[34]),
          g.levelGiven == -1 ? text(t[33]) : text(t[34]), Num(g.level), Num(g.position), text(g.sourceUnit)});
    vb::PrintLine(file, text(text::Trim(view.trigSource)));
    empty(4);
    std::vector<std::string> counts = {text(t[35])};
    for (std::size_t r = 0; r < kRows; ++r) counts.push_back(std::to_string(s.SmplCnt[r]));
    line(counts);
    line({text(t[36]), text(view.sampling)});
    empty(1);
    // The four header lines, each text of every row gathered first.
    std::vector<std::string> a, b, c, d;
    for (std::size_t r = 0; r < kRows; ++r) {
        const MltAxChSelRec& x = AxChSel[r];
        for (const std::string& v : {view.axisLabel[r], KindName(x.AxKind, x.AxUnit), MultiAxisRun.AxMotNm[r]})
            a.push_back(text(v));
        a.resize(a.size() + 5);
        b.emplace_back();
        for (int k : {37, 38})
            for (int n : {39, 40, 41, 42})
                if (k == 37 ? n != 42 : true) b.push_back(text(text::Trim(t[k] + " " + t[n])));
        c.push_back(text(t[43]));
        for (const std::string& cap : view.aCaption[r])
            c.push_back(text(MultiAxisFileReplaceAll(text::Trim(cap), "\r\n", " ")));
        for (const std::string& cap : view.dCaption[r]) c.push_back(text(text::Trim(cap)));
        d.emplace_back();
        for (std::int16_t code : x.aChCode) d.push_back(text(AnalogUnit(code, r)));
        d.resize(d.size() + 4);
    }
    for (const auto* h : {&a, &b, &c, &d}) line(*h);
    std::array<std::size_t, kRows> points{};
    std::size_t m = 0;
    for (std::size_t r = 0; r < kRows; ++r) m = std::max(m, points[r] = WritablePoints(s, r));
    std::string row;
    for (std::size_t k = 0; k < m; ++k) {
        row.clear();
        for (std::size_t r = 0; r < kRows; ++r) {
            if (r) row += sep;
            if (k >= points[r]) {
                row.append(7, sep);
                continue;
            }
            const AxisSamples& x = AxSmplDt[r];
            row += vb::CStr(x.SmplTime[k]);
            for (double v : x.SmplAna[k]) (row += sep) += vb::CStr(v);
            for (double v : x.SmplDig[k]) (row += sep) += vb::CStr(v);
        }
        vb::PrintLine(file, row);
    }
}

MultiAxisEvaluationLists EvaluationListLengths() {
    std::vector<std::string> texts(101);
    MultiAxisEvaluationLists lists;
    if (app::LoadFormTexts(texts, "E201") != -1) return lists;
    auto length = [&](std::size_t n) {
        const double v = vb::Val(texts[n]);
        return v >= 0 && v <= 100 ? static_cast<int>(v) : 0;
    };
    lists.settle = length(17);
    lists.over = length(27);
    return lists;
}

std::int64_t LargestMultiAxisFileBytes() {
    // Header lines of screen texts, names and captions; rows of 80 numbers of at most 24 bytes.
    constexpr std::int64_t kHeaderBytes = std::int64_t{kMultiAxisHeaderLines} * 80 * 256;
    return kHeaderBytes + std::int64_t{kMaxRecordSamples} * (80 * 24 + 2);
}

std::int16_t WriteMultiAxisCsv(MultiAxisFileWindow& w) {
    MultiAxisGraphState& s = w.State();
    if (std::none_of(s.SmplCnt.begin(), s.SmplCnt.begin() + kRows, [](std::int32_t n) { return n > 0; })) return 0;
    if (ChSelChg || TrgSelChg || !s.DataValid) return 0;
    project::DialogExtensionList[0] = "csv";
    if (project::ShowSaveDialog("*.csv|*.csv", "csv", app::ProjectFolder) != 1) return 1;
    const std::string path = app::SelectedFilePath;
    const MultiAxisFileView view = w.ShownTexts();
    try {
        vb::WriteFileReplacing(path, vb::OpenMode::Output, 0, [&](int file) { WriteMultiAxisFileBody(file, s, view); });
    } catch (const vb::VbError& e) {
        app::SelectedFilePath.clear();
        app::ReportFileError(e);
        return 1;
    } catch (const std::bad_alloc&) {
        app::SelectedFilePath.clear();
        app::ShowMessage("0039", std::to_string(vb::VbErrOutOfMemory), app::kStyleExclamation, 0);
        return 1;
    }
    w.SetFileNameCaption(path);
    app::SelectedFilePath.clear();
    return -1;
}

std::int16_t ReadMultiAxisCsv(MultiAxisFileWindow& w) {
    MultiAxisGraphState& s = w.State();
    project::DialogExtensionList[0] = "csv";
    if (project::ShowOpenDialog("*.csv|*.csv", "csv", app::ProjectFolder) != 1) return 1;
    const std::string path = app::SelectedFilePath;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        app::SelectedFilePath.clear();
        app::ShowMessage("0131", "", app::kStyleExclamation, 0);
        return 1;
    }
    // What is not a regular file of this format's size is refused before it is opened.
    try {
        vb::CheckChosenFile(path, LargestMultiAxisFileBytes());
    } catch (const vb::VbError& e) {
        app::SelectedFilePath.clear();
        if (e.number == vb::VbErrInvalidFileFormat)
            app::ShowMessage("0340", "", app::kStyleExclamation, 0);
        else
            app::ReportFileError(e);
        return 1;
    }
    const MultiAxisEvaluationLists lists = EvaluationListLengths();
    const auto keptCounts = s.SmplCnt;
    const AxChSelArray keptRows = AxChSel;
    const TriggerSettingRecord keptTrigger = TriggerSetting;
    const bool keptFlag = s.CsvRdFlg;
    // The settings shown stay with the file they came from: a refused file gives its name back.
    const std::string keptCaption = w.FileNameCaption();
    s.SmplCnt.fill(0);
    ClrAxChSel(AxChSel, true, s.MltTxt[11]);
    ClrTrgSet(-1, s.MltTxt[11]);
    w.ChgCsvRd(keptFlag, path);
    auto restore = [&] {
        app::SelectedFilePath.clear();
        s.SmplCnt = keptCounts;
        AxChSel = keptRows;
        TriggerSetting = keptTrigger;
        w.ChgCsvRd(keptFlag, keptCaption);
        w.DspSetChDt(0);
        w.DspSetTrgDt(0);
    };
    try {
        InputFile file(path);
        ReadSettings(file.Number(), MultiAxisSeparator(), s, lists, w);
    } catch (const NotThisFormat&) {
        restore();
        app::ShowMessage("0340", "", app::kStyleExclamation, 0);
        return 1;
    } catch (const vb::VbError& e) {
        restore();
        app::ReportFileError(e);
        return 1;
    } catch (const std::bad_alloc&) {
        restore();
        app::ShowMessage("0039", std::to_string(vb::VbErrOutOfMemory), app::kStyleExclamation, 0);
        return 1;
    }
    w.DspSetTrgDt(0);
    w.ChgCsvRd(true, path);
    app::SelectedFilePath.clear();
    return -1;
}

}  // namespace twr::graph

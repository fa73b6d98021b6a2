#include "params/param_copy_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/guarded.h"
#include "comm/identity_checks.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "params/hooks.h"
#include "params/param_definition.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"

namespace twr::params {

ParamCopyState paramCopyState;

void ResetParamCopy() { paramCopyState = {}; }

void ParamCopyView::LetEventsRun() { app::CallHook(app::Hooks().processEvents, "app::Hooks().processEvents"); }

namespace {

constexpr int kSlotsPerGroup = kCopySlots - 1;
constexpr int kOptionGroup = 8;
constexpr int kSkippedGroupNumber = 7;
constexpr std::int64_t kLargest24 = 0xFFFFFF;
constexpr std::int64_t kSmallest24 = -0x800000;
constexpr std::int64_t kLargest16 = 0x7FFF;
constexpr std::int64_t kSmallest16 = -0x8000;

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool AllHex(const std::string& s) {
    for (char c : s)
        if (!IsHex(c)) return false;
    return true;
}

std::string PadValue(const std::string& value) { return text::PadBytes(value, kCopyValueWidth); }

// The parameter count of a group record (its four-character field), 0 when it is not a number.
int GroupParamCount(const app::ParamGroupRecord& g) {
    const std::string t = text::Trim(g.ParamCount);
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || t.size() > 6) return 0;
    return std::stoi(t);
}

int GroupNumber(const app::ParamGroupRecord& g) {
    const std::string t = text::Trim(g.GroupNo);
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || t.size() > 6) return -1;
    return std::stoi(t);
}

// The whole number of a decimal value text without its point, or false when it is none.
bool DecimalDigits(const std::string& v, std::int64_t& number) {
    std::size_t i = 0;
    bool negative = false;
    if (!v.empty() && v[0] == '-') {
        negative = true;
        i = 1;
    }
    if (i >= v.size() || v.size() - i > 12) return false;
    std::int64_t n = 0;
    for (; i < v.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(v[i]))) return false;
        n = n * 10 + (v[i] - '0');
    }
    number = negative ? -n : n;
    return true;
}

// The limits of a decimal range text as whole numbers, their points removed (a value and "/" in
// front are dropped); false for a hexadecimal range or one that is not two numbers.
bool RawRange(const std::string& rangeIn, std::int64_t& low, std::int64_t& high) {
    const std::string range = text::Trim(rangeIn);
    if (range.empty() || range.back() == 'h' || range.back() == 'H') return false;
    const app::RangeParts parts = app::SplitRangeText(range, '/');
    std::string min = text::Trim(parts.min);
    std::string max = text::Trim(parts.max);
    min.erase(std::remove(min.begin(), min.end(), '.'), min.end());
    max.erase(std::remove(max.begin(), max.end(), '.'), max.end());
    return DecimalDigits(min, low) && DecimalDigits(max, high);
}

// The value text with its point removed and the point digit it gives ("0" without a point).
std::string SplitPoint(std::string& v) {
    const std::size_t k = v.find('.');
    if (k == std::string::npos) return "0";
    const std::size_t digit = v.size() - (k + 1) + 1;
    v.erase(k, 1);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%zX", digit);
    return buf;
}

// The value text of a signed 16-bit parameter whose digits (point removed) hold the unsigned
// word of a negative value, as that value with its point in the same place; any other text as
// it stands.
std::string SignedWordText(const std::string& value) {
    std::string digits = text::Trim(value);
    const std::string point = SplitPoint(digits);
    std::int64_t word = 0;
    if (!DecimalDigits(digits, word) || word < 0x8000 || word > 0xFFFF) return value;
    std::string out = std::to_string(word - 0x10000);
    if (point != "0") {
        out = app::InsertDecimalPoint(out, static_cast<std::int16_t>(std::stoi(point, nullptr, 16)));
        app::ToPointDecimal(out);
    }
    return PadValue(out);
}

// Result bookkeeping of a transfer: a failure ends it with its code, a warning is remembered
// (a later one replaces it). Closes the protected area on every way out once it was opened.
class Transfer {
public:
    explicit Transfer(IDispTsSvCommunication* c) : comm_(c) {}
    ~Transfer() { Close(); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // False when the result ends the transfer (`failure` holds it).
    bool Take(LONG r) {
        if (comm::device::IsFailure(r)) {
            failure = r;
            return false;
        }
        if (r > 0) warning = r;
        return true;
    }
    LONG Command(const char* command, const std::string& dataNo, LONG inSize, const std::string& send, LONG outSize,
                 std::string& receive) {
        return comm::device::Generic_CommandData(comm_, command, dataNo, inSize, send, outSize, receive);
    }
    LONG Select(int groupIndex) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04d", groupIndex);
        std::string unused;
        return Command("85", "00", 4, digits, 0, unused);
    }
    LONG OpenArea() {
        open_ = true;  // a failing open may have half-opened it: closed on the way out all the same
        std::string unused;
        return Command("85", "01", 4, comm::CommandGuardWord(), 0, unused);
    }
    void Close() noexcept {
        if (!open_) return;
        open_ = false;
        comm::CloseProtectedArea(comm_);
    }
    // The final model check: -1 when it completes without a pending warning, else the warning
    // or 0.
    LONG Outcome() {
        std::int16_t match = 0;
        std::string typeText;
        const bool completed = comm::CheckAmplifierModel(match, typeText) != 0;
        if (warning != 0) return warning;
        return completed ? -1 : 0;
    }

    LONG failure = 0;
    LONG warning = 0;

private:
    IDispTsSvCommunication* comm_;
    bool open_ = false;
};

IDispTsSvCommunication* Current() {
    if (!comm::CurrentComm) throw vb::VbError(vb::VbErrObjectNotSet);
    return comm::CurrentComm.Get();
}

std::string NumberHex(int number) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(number));
    return hex;
}

// The largest copy file of the model's definitions: the header and one record a definition.
std::int64_t LargestCopyFileBytes() {
    const auto records = ParamDefFileRecords(app::SpecialWorkFolder + app::ParamDefFile);
    return static_cast<std::int64_t>(records->size() + 1) * kCopyRecordLength;
}

void FillFromDefinitions(bool takeInitial);

// The group and slot of each parameter record the save writes, in its order: every group's
// slots from 1 to its first blank symbol.
std::vector<std::pair<int, int>> SavedSlots() {
    std::vector<std::pair<int, int>> slots;
    const int groups = CopyGroupCount();
    for (int g = 0; g < groups; ++g) {
        for (int p = 1; p <= kSlotsPerGroup; ++p) {
            if (text::Trim(CopyParamTable[static_cast<std::size_t>(g)][static_cast<std::size_t>(p)].Symbol).empty())
                break;
            slots.emplace_back(g, p);
        }
    }
    return slots;
}

void EmptyValues() {
    for (auto& group : CopyParamTable)
        for (ParamCopyRecord& r : group) r.Value.clear();
}

}  // namespace

CopyGroupAssigner::CopyGroupAssigner(int groupLimit) : limit_(groupLimit) {}

bool CopyGroupAssigner::Next(const std::string& symbol, int& group, int& slot) {
    const std::string name =
        group_ < app::kParamGroupRows ? text::Replace(app::ParamGroupTable[group_].GroupName, " ", "") : std::string();
    if (group_ < app::kParamGroupRows && !name.empty() && text::Left(symbol, 2) == name) {
        ++slot_;
    } else {
        ++group_;
        slot_ = 1;
    }
    if (group_ >= limit_) return false;
    if (slot_ > kSlotsPerGroup) throw vb::VbError(vb::VbErrSubscript);
    group = group_;
    slot = slot_;
    return true;
}

int CopyGroupCount() { return std::clamp<int>(app::ParamGroupCount, 0, kCopyGroups); }

int CopyWordBits(int group, int number, const std::string& range) {
    if (!comm::IsSixteenBitParameter(group, number)) return 24;
    std::int64_t low = 0, high = 0;
    if (!RawRange(range, low, high)) return 24;
    return low < 0 && low >= kSmallest16 && high <= kLargest16 ? 16 : 24;
}

std::string DecodeCopyValue(const std::string& reply, int group, int number, int wordBits) {
    if (reply.size() < 8) throw vb::VbError(vb::VbErrSubscript);
    const std::string s = reply.substr(2, 6);
    if (!AllHex(s)) throw vb::VbError(vb::VbErrTypeMismatch);
    const char t = reply[0];
    const int typeDigit = (t >= '0' && t <= '9') ? t - '0' : 0;
    const char n = reply[1];
    if (typeDigit % 2 == 1) {
        const std::int64_t v = static_cast<std::int64_t>(std::stoul(s, nullptr, 16));
        const bool unsignedWord = (group == 0 && (number == 6 || number == 7 || number == 15)) ||
                                  (group == 2 && (number == 12 || number == 41 || number == 42)) ||
                                  (group == 4 && (number == 4 || number == 5) && app::AmplifierType == 20);
        std::int64_t value = v;
        if (wordBits == 16)
            value = v >= 0x8000 && v <= 0xFFFF ? v - 0x10000 : v;
        else if (!unsignedWord && v >= 0x800000)
            value = v - 0x1000000;
        std::string text = std::to_string(value);
        if (n != '0') {
            const int digits = (n >= '0' && n <= '9') ? n - '0' : (IsHex(n) ? std::toupper(n) - 'A' + 10 : 0);
            text = app::InsertDecimalPoint(text, static_cast<std::int16_t>(digits));
            app::ToPointDecimal(text);
        }
        return text;
    }
    if (n != '0') {
        std::string text = s;
        for (char& c : text)
            if (c == 'F' || c == 'f') c = ' ';
        return text::LTrim(text);
    }
    if (group == 3 && number >= 3 && number <= 12 && app::AmplifierType == 20) return s;
    return s.substr(2);
}

std::string EncodeCopyValue(const std::string& value, char typeDigit, int wordBits) {
    std::string v = text::Trim(value);
    const std::string digit = SplitPoint(v);
    const int t = IsHex(typeDigit) ? std::stoi(std::string(1, typeDigit), nullptr, 16) : 0;
    if (t % 2 == 1) {
        std::int64_t number = 0;
        if (!DecimalDigits(v, number)) throw vb::VbError(vb::VbErrTypeMismatch);
        // A signed 16-bit parameter takes its word in its own width: a negative value in four digits.
        std::uint32_t word = static_cast<std::uint32_t>(number);
        if (wordBits == 16) word &= 0xFFFFu;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(word));
        v = buf;
    }
    if (v.size() < 8) v.insert(0, 8 - v.size(), '0');
    return "D" + digit + v.substr(v.size() - 6);
}

std::string EncodeOptionPart(const std::string& optionText, int number) {
    std::string o = optionText;
    if (o.size() < 4) o.append(4 - o.size(), ' ');
    const std::size_t first = number == 1 ? 2 : 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "D000%02X%02X", static_cast<unsigned char>(o[first]),
                  static_cast<unsigned char>(o[first + 1]));
    return buf;
}

std::string OptionTextFromValues(const std::string& value2, const std::string& value1) {
    const std::string joined = text::Trim(value2) + text::Trim(value1);
    std::string out;
    for (std::size_t i = 0; i < 8; i += 2) {
        char c = ' ';
        if (i + 1 < joined.size() && IsHex(joined[i]) && IsHex(joined[i + 1])) {
            const int code = std::stoi(joined.substr(i, 2), nullptr, 16);
            // Only a character a text box can show; a control code counts as a blank.
            if (code >= 0x20 && code < 0x7F) c = static_cast<char>(code);
        }
        out += c;
    }
    return out;
}

bool IsWritableCopyValue(const std::string& rangeIn, const std::string& valueIn) {
    const std::string range = text::Trim(rangeIn);
    std::string value = text::Trim(valueIn);
    if (value.empty()) return false;
    if (!range.empty() && range.back() == 'h') {
        if (value.size() > 6 || !AllHex(value)) return false;
        // The range is checked digit by digit: the value as many digits wide as its bounds (a
        // code read in six digits for a four-digit range keeps only its leading zeros).
        const std::size_t width = app::SplitRangeText(range.substr(0, range.size() - 1), '/').max.size();
        if (width > 0 && value.size() < width) value.insert(0, width - value.size(), '0');
        while (width > 0 && value.size() > width && value[0] == '0') value.erase(0, 1);
    } else {
        std::string digits = value;
        const std::string point = SplitPoint(digits);
        std::int64_t number = 0;
        if (!DecimalDigits(digits, number) || number < kSmallest24 || number > kLargest24) return false;
        // The point digit goes with the value: it must be the parameter's own, the number of
        // decimals its range shows.
        std::string bound = range;
        if (const std::size_t slash = bound.find('/'); slash != std::string::npos) bound.erase(0, slash + 1);
        const std::size_t dash = bound.find('-', 1);
        if (dash != std::string::npos) bound.erase(0, dash + 1);
        if (SplitPoint(bound) != point) return false;
    }
    try {
        std::string r = range;
        app::ToLocaleDecimal(r);
        app::ToLocaleDecimal(value);
        return app::ParseValueText(r, value) == 1;
    } catch (const vb::VbError&) {
        return false;  // a range text that is not one accepts nothing
    }
}

std::vector<std::string> UnwritableCopyValues() {
    std::vector<std::string> refused;
    const int groups = CopyGroupCount();
    for (int g = 0; g < groups; ++g) {
        const app::ParamGroupRecord& record = app::ParamGroupTable[static_cast<std::size_t>(g)];
        if (GroupNumber(record) == kSkippedGroupNumber) continue;
        const int count = std::min(GroupParamCount(record), kSlotsPerGroup);
        for (int p = 1; p <= count; ++p) {
            if (g == kOptionGroup && (p == 1 || p == 2)) continue;
            const ParamCopyRecord& r = CopyParamTable[static_cast<std::size_t>(g)][static_cast<std::size_t>(p)];
            if (IsWritableCopyValue(r.Range, r.Value)) continue;
            std::string symbol = text::Trim(r.Symbol);
            if (symbol.empty()) symbol = text::Trim(record.GroupName) + (p < 10 ? "0" : "") + std::to_string(p);
            refused.push_back(symbol);
        }
    }
    return refused;
}

bool ReadAllPara(const std::string& path) {
    EmptyValues();
    int file = 0;
    try {
        // The ranges of the model's own definitions, against which the values are checked
        // before a write; the file's own descriptive fields are not taken.
        FillFromDefinitions(false);
        vb::CheckChosenFile(path, LargestCopyFileBytes());
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec || size % kCopyRecordLength != 0) throw vb::VbError(vb::VbErrInvalidFileFormat);
        file = vb::FreeFile();
        vb::Open(path, vb::OpenMode::Random, file, kCopyRecordLength, vb::OpenAccess::Read);
        const std::int64_t count = vb::RecordCount(file);
        if (count < 1) throw vb::VbError(vb::VbErrInvalidFileFormat);
        const std::string header = vb::ReadRecordBytes(file, 1);
        // The header: the model text, zero bytes and CR LF. A parameter record or text in its
        // place is no copy file's header.
        if (header.size() != static_cast<std::size_t>(kCopyRecordLength) || header.substr(122) != "\r\n" ||
            header.find_first_not_of('\0', kCopyModelTextBytes) != 122 ||
            header.find('\0') < static_cast<std::size_t>(kCopyModelTextBytes))
            throw vb::VbError(vb::VbErrInvalidFileFormat);
        std::string type = text::RecordField(header, 1, kCopyModelTextBytes);
        // Record k + 1 holds the parameter of the k-th slot the save writes: the model's
        // definitions in their order. A record with another symbol (one damaged byte, a zeroed
        // tail, another model's file) would move every later value to another parameter.
        const std::vector<std::pair<int, int>> slots = SavedSlots();
        if (count - 1 != static_cast<std::int64_t>(slots.size())) throw vb::VbError(vb::VbErrInvalidFileFormat);
        std::vector<std::pair<std::pair<int, int>, std::string>> values;
        for (std::int64_t k = 2; k <= count; ++k) {
            const std::string bytes = vb::ReadRecordBytes(file, k);
            const auto [g, slot] = slots[static_cast<std::size_t>(k - 2)];
            const ParamCopyRecord& definition =
                CopyParamTable[static_cast<std::size_t>(g)][static_cast<std::size_t>(slot)];
            if (text::Trim(text::RecordField(bytes, 1, 6)) != text::Trim(definition.Symbol))
                throw vb::VbError(vb::VbErrInvalidFileFormat);
            values.push_back({{g, slot}, text::RecordField(bytes, 113, kCopyValueWidth)});
        }
        vb::Close(file);
        file = 0;
        // Taken only once the whole file was read: a failure leaves no part of it in the table.
        AmpTypeText = type;
        for (auto& [at, value] : values) {
            ParamCopyRecord& r =
                CopyParamTable[static_cast<std::size_t>(at.first)][static_cast<std::size_t>(at.second)];
            r.Value = value;
            // Files saved before the copy knew the 16-bit words hold a negative value of such a
            // parameter as its unsigned word (65535 for -1): it is taken as the value it stands for.
            const int number = GroupNumber(app::ParamGroupTable[static_cast<std::size_t>(at.first)]);
            if (CopyWordBits(number, at.second, r.Range) == 16) r.Value = SignedWordText(value);
        }
        return true;
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        EmptyValues();
        app::ReportRunTimeError(e);
        return false;
    }
}

namespace {

// The descriptive fields of every slot from the definition file by the group assignment, each
// blanked first; with takeInitial, the initial values into Value (BackupValues while BackupMode).
void FillFromDefinitions(bool takeInitial) {
    for (auto& group : CopyParamTable)
        for (ParamCopyRecord& r : group) r = ParamCopyRecord{{}, {}, {}, {}, {}, r.Value, {}};
    app::ReadParamGroupFile(0);
    const auto records = ParamDefFileRecords(app::SpecialWorkFolder + app::ParamDefFile);
    CopyGroupAssigner assign(CopyGroupCount());
    for (const ParamDefFileRecord& d : *records) {
        int g = 0, slot = 0;
        if (!assign.Next(d.Symbol, g, slot)) continue;
        ParamCopyRecord& r = CopyParamTable[static_cast<std::size_t>(g)][static_cast<std::size_t>(slot)];
        r.Symbol = d.Symbol;
        r.Abbrev = d.Abbrev;
        r.Name = d.Name;
        r.Unit = d.Unit;
        r.Range = d.Range;
        r.LineEnd = d.LineEnd;
        if (!takeInitial) continue;
        std::string initial = text::RTrim(d.Value);
        if (!initial.empty() && initial.back() == 'h') initial.pop_back();
        if (BackupMode)
            BackupValues[static_cast<std::size_t>(g)][static_cast<std::size_t>(slot)] = PadValue(initial);
        else
            r.Value = PadValue(initial);
    }
}

}  // namespace

std::int16_t PrmFileRead() {
    try {
        FillFromDefinitions(true);
        return -1;
    } catch (const vb::VbError&) {
        return 0;
    }
}

std::int16_t FileSave() {
    try {
        const int groups = CopyGroupCount();
        std::string header = text::ToCodePage(text::PadBytes(AmpTypeText, kCopyModelTextBytes));
        header.append(kCopyRecordLength - 2 - header.size(), '\0');
        header += "\r\n";
        vb::WriteFileReplacing(text::Trim(SavePath), vb::OpenMode::Binary, 0, [&](int file) {
            vb::Put(file, 1, header);
            std::int64_t at = kCopyRecordLength + 1;
            for (int g = 0; g < groups; ++g) {
                for (int p = 1; p <= kSlotsPerGroup; ++p) {
                    const ParamCopyRecord& r = CopyParamTable[static_cast<std::size_t>(g)][static_cast<std::size_t>(p)];
                    if (text::Trim(r.Symbol).empty()) break;
                    const std::string& value =
                        BackupMode ? BackupValues[static_cast<std::size_t>(g)][static_cast<std::size_t>(p)] : r.Value;
                    std::string bytes;
                    text::SetRecordField(bytes, kDefSymbol.start, kDefSymbol.width, r.Symbol);
                    text::SetRecordField(bytes, kDefAbbrev.start, kDefAbbrev.width, r.Abbrev);
                    text::SetRecordField(bytes, kDefName.start, kDefName.width, r.Name);
                    text::SetRecordField(bytes, kDefUnit.start, kDefUnit.width, r.Unit);
                    text::SetRecordField(bytes, kDefRange.start, kDefRange.width, r.Range);
                    text::SetRecordField(bytes, kDefValue.start, kDefValue.width, value);
                    std::string end = text::ToCodePage(r.LineEnd);
                    end.resize(2, ' ');
                    bytes.resize(kCopyRecordLength - 2, ' ');
                    bytes += end;
                    vb::Put(file, at, bytes);
                    at += kCopyRecordLength;
                }
            }
        });
        return -1;
    } catch (const vb::VbError& e) {
        static constexpr int kFileErrors[] = {52, 61, 62, 63, 64, 67, 68, 70, 71, 75, 76};
        bool fileSystem = false;
        for (int n : kFileErrors) fileSystem = fileSystem || e.number == n;
        if (fileSystem)
            app::ShowMessage("0012", std::to_string(e.number) + "\r\n" + e.description, app::kStyleExclamation, 0);
        else
            app::ReportRunTimeError(e);
        return 0;
    }
}

LONG GetAllPara(ParamCopyView& view) {
    return comm::Guarded([&]() -> LONG {
        IDispTsSvCommunication* c = Current();
        Transfer t(c);
        std::string type;
        const LONG typeRet = comm::device::System_GetAmplifierType(c, type);
        if (!t.Take(typeRet)) return t.failure;
        AmpTypeText = type;
        const int groups = CopyGroupCount();
        for (int g = 0; g < groups; ++g) {
            const int number = GroupNumber(app::ParamGroupTable[static_cast<std::size_t>(g)]);
            LONG size = 0;
            if (!t.Take(comm::device::Parameter_GetSize2(c, -1, number, size))) return t.failure;
            if (!t.Take(t.Select(g))) return t.failure;
            if (size > kSlotsPerGroup) throw vb::VbError(vb::VbErrSubscript);
            for (int p = 1; p <= size; ++p) {
                view.LetEventsRun();
                if (!t.Take(t.OpenArea())) return t.failure;
                std::string reply;
                if (!t.Take(t.Command("05", NumberHex(p), 0, "", 8, reply))) return t.failure;
                const std::string value = PadValue(DecodeCopyValue(
                    reply, g, p,
                    CopyWordBits(number, p,
                                 CopyParamTable[static_cast<std::size_t>(g)][static_cast<std::size_t>(p)].Range)));
                if (BackupMode)
                    BackupValues[static_cast<std::size_t>(g)][static_cast<std::size_t>(p)] = value;
                else
                    CopyParamTable[static_cast<std::size_t>(g)][static_cast<std::size_t>(p)].Value = value;
            }
        }
        t.Close();
        return t.Outcome();
    });
}

LONG WtAllPara(ParamCopyView& view) {
    WriteBusy = true;
    BusyCursor = true;
    view.SetBusyPointer(true);
    view.paracopydsp(false);
    const LONG result = comm::Guarded([&]() -> LONG {
        if (view.OptionChecked()) {
            OptionText = text::RTrim(view.OptionEntry());
            if (OptionText.size() < 4) OptionText.append(4 - OptionText.size(), ' ');
        } else {
            OptionText = "    ";
        }
        IDispTsSvCommunication* c = Current();
        Transfer t(c);
        const int groups = CopyGroupCount();
        for (int g = 0; g < groups; ++g) {
            const app::ParamGroupRecord& record = app::ParamGroupTable[static_cast<std::size_t>(g)];
            const int number = GroupNumber(record);
            if (number == kSkippedGroupNumber) continue;
            LONG size = 0;
            if (!t.Take(comm::device::Parameter_GetSize2(c, -1, number, size))) return t.failure;
            const LONG selectRet = t.Select(g);
            if (selectRet != -1 && comm::CheckComResult(selectRet) == 0) return selectRet;
            const int count = GroupParamCount(record);
            if (count > kSlotsPerGroup) throw vb::VbError(vb::VbErrSubscript);
            for (int p = 1; p <= count; ++p) {
                view.LetEventsRun();
                if (!t.Take(t.OpenArea())) return t.failure;
                std::string reply;
                const std::string dataNo = NumberHex(p);
                if (!t.Take(t.Command("05", dataNo, 0, "", 8, reply))) return t.failure;
                if (reply.empty()) throw vb::VbError(vb::VbErrSubscript);
                std::string data;
                if (g == kOptionGroup && (p == 1 || p == 2))
                    data = EncodeOptionPart(OptionText, p);
                else {
                    const ParamCopyRecord& r = CopyParamTable[static_cast<std::size_t>(g)][static_cast<std::size_t>(p)];
                    data = EncodeCopyValue(r.Value, reply[0], CopyWordBits(number, p, r.Range));
                }
                std::string unused;
                if (!t.Take(t.Command("84", dataNo, 8, data, 0, unused))) return t.failure;
            }
        }
        t.Close();
        return t.Outcome();
    });
    view.SetBusyPointer(false);
    BusyCursor = false;
    view.paracopydsp(true);
    WriteBusy = false;
    return result;
}

}  // namespace twr::params

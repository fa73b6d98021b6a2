#include "app/start_tables.h"

#include "app/app_state.h"
#include "app/screen_text.h"
#include "app/value_text.h"
#include "platform/text/fixed_record.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::app {

StartTablesState startTablesState;

namespace {

constexpr int kKindRecord = 55;
constexpr int kMultiAxisKindRecord = 17;
constexpr int kBaudRecord = 14;
constexpr int kBitRecord = 35;

// The whole records of a fixed-length record file; an empty file is a read past its end.
std::vector<std::string> StartTablesReadRecords(const std::string& name, int length) {
    const std::string bytes = text::ReadFileBytes(DataFolder + name);
    const std::size_t count = bytes.size() / length;
    if (count == 0) throw vb::VbError(vb::VbErrInputPastEnd);
    std::vector<std::string> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) records.push_back(bytes.substr(i * length, length));
    return records;
}

// A numeric field: blanks around it allowed, anything else that is not a whole number raises 13.
std::int32_t NumberField(const std::string& record, int start, int width) {
    return vb::CLng(text::Trim(text::RecordField(record, start, width)));
}

}  // namespace

bool IsKindListed(std::int16_t type, std::int16_t subKind) {
    for (const std::string& r : StartTablesReadRecords("kindsdsp.dat", kKindRecord)) {
        if (vb::Val(text::RecordField(r, 1, 2)) == type && vb::Val(text::RecordField(r, 4, 1)) == subKind) {
            return true;
        }
    }
    return false;
}

void LoadKindTables() {
    const std::vector<std::string> kinds = StartTablesReadRecords("kindsdsp.dat", kKindRecord);
    KindTable.clear();
    for (const std::string& r : kinds) {
        KindRecord k;
        k.typeCode = text::RecordField(r, 1, 2);
        k.subKind = text::RecordField(r, 4, 1);
        k.modelName = text::RTrim(text::RecordField(r, 6, 24));
        k.secondName = text::RTrim(text::RecordField(r, 30, 24));
        const std::string& t = k.typeCode;
        const std::string& s = k.subKind;
        if (t == "21" && s == "0") KindTypeText[1] = k.modelName;
        if (t == "22") KindTypeText[2] = k.modelName;
        if (t == "21" && s == "1") KindTypeText[3] = k.modelName;
        if (t == "21" && s == "2") KindTypeText[4] = k.modelName;
        if (t == "21" && s == "3") KindTypeText[5] = k.modelName;
        if (t == "24") KindTypeText[6] = k.modelName;
        if (t == "23" && s == "3") KindName23Sub3 = k.modelName;
        if (t == "20" && s == "1") KindName20Sub1 = k.modelName;
        if (t == "20" && s == "2") KindName20Sub2 = k.modelName;
        KindTable.push_back(std::move(k));
    }

    const std::vector<std::string> codes = StartTablesReadRecords("MltKindCd.dat", kMultiAxisKindRecord);
    MultiAxisKindTable.clear();
    for (const std::string& r : codes) {
        MultiAxisKindTable.push_back({text::RecordField(r, 1, 2), text::RecordField(r, 4, 1),
                                      text::RecordField(r, 7, 4), text::RecordField(r, 12, 4)});
    }
}

void LoadCommonTexts() {
    const std::vector<std::string> lines = text::ReadAllLines(DataFolder + ScreenTextFile);
    // A text is the line from its sixth character; a shorter line is a malformed file.
    auto textOf = [](const std::string& line) {
        if (JpnLen(line) < 5) throw vb::VbError(vb::VbErrInvalidCall);
        return text::Mid(line, 6);
    };
    if (lines.size() < 4) throw vb::VbError(vb::VbErrInputPastEnd);
    for (int i = 1; i <= 3; ++i) CommonButtonTexts[i] = textOf(lines[i - 1]);
    std::size_t at = 3;
    while (at + 1 < lines.size() && text::Left(lines[at], 4) != "0008") ++at;
    CaptionTexts[1] = textOf(lines[at]);
    if (AmplifierType == 12 || AmplifierType == 13) {
        if (at + 2 >= lines.size()) throw vb::VbError(vb::VbErrInputPastEnd);
        CaptionTexts[2] = textOf(lines[at + 1]);
        CaptionTexts[3] = textOf(lines[at + 2]);
    }
}

void LoadBaudTable() {
    const std::vector<std::string> records = StartTablesReadRecords("bolatdsp.dat", kBaudRecord);
    std::vector<BaudRecord> table;
    std::int32_t rate = 0;
    for (const std::string& r : records) {
        BaudRecord b{NumberField(r, 1, 3), NumberField(r, 5, 8)};
        if (b.index == BaudIndex && b.index != 0) rate = b.rate;
        table.push_back(b);
    }
    BaudTable = std::move(table);
    SerialBaudRate = rate;
}

void LoadTestSignalBits() {
    const std::string bytes = text::ReadFileBytes(DataFolder + "bitpos.dat");
    if (AmplifierType < 1 || static_cast<std::size_t>(AmplifierType) * kBitRecord > bytes.size()) {
        throw vb::VbError(vb::VbErrInputPastEnd);
    }
    const std::string record = bytes.substr((AmplifierType - 1) * kBitRecord, kBitRecord);
    // Field by field: a bad field stops here and keeps the values from it on.
    for (int i = 1; i <= 11; ++i) {
        TestSignalBits[i] = static_cast<std::int16_t>(NumberField(record, (i - 1) * 3 + 1, 3));
    }
}

void ResetStartTables() { startTablesState = {}; }

}  // namespace twr::app

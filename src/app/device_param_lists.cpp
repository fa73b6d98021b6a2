// The model's device-parameter lists: which amplifier parameter holds the function code of each
// input and output signal of the amplifier and of the extension unit.
#include <cstdint>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::app {

namespace {

using text::RecordField;
using text::RTrim;
using text::Trim;

constexpr int kDeviceIndexRecordLength = 31;
constexpr std::int64_t kMostRecords = 32767;  // the tables are indexed by 16-bit numbers

// Every whole record of a random-access file of the data folder (a trailing part record is not
// one); the file is closed again on every path.
std::vector<std::string> ReadDataRecords(const std::string& name, int recordLength) {
    // An index without a matching record leaves the name empty: there is no such file.
    if (name.empty()) throw vb::VbError(vb::VbErrFileNotFound);
    const int f = vb::FreeFile();
    vb::Open(DataFolder + name, vb::OpenMode::Random, f, recordLength, vb::OpenAccess::Read);
    std::vector<std::string> records;
    try {
        const std::int64_t count = vb::RecordCount(f);
        if (count > kMostRecords) throw vb::VbError(vb::VbErrOverflow);
        records.reserve(static_cast<std::size_t>(count));
        for (std::int64_t r = 1; r <= count; ++r) records.push_back(vb::ReadRecordBytes(f, r));
    } catch (...) {
        vb::Close(f);
        throw;
    }
    vb::Close(f);
    return records;
}

// A group field as the decimal text of its number, a number field trimmed; blank gives "".
std::string GroupText(const std::string& field) {
    const std::string t = Trim(field);
    return t.empty() ? std::string() : std::to_string(static_cast<long long>(vb::Val(t)));
}

struct DioLists {
    std::vector<std::string> records, diGroup, diNo, doGroup, doNo, diPos, doPos;
};

DioLists ReadDioList(const std::string& name) {
    DioLists l;
    l.records = ReadDataRecords(name, kDioParamRecordLength);
    for (const std::string& r : l.records) {
        l.diGroup.push_back(GroupText(RecordField(r, 4, 2)));
        l.diNo.push_back(Trim(RecordField(r, 7, 3)));
        l.doGroup.push_back(GroupText(RecordField(r, 32, 2)));
        l.doNo.push_back(Trim(RecordField(r, 35, 3)));
        l.diPos.push_back(Trim(RecordField(r, 10, 2)));
        l.doPos.push_back(Trim(RecordField(r, 38, 2)));
    }
    return l;
}

}  // namespace

std::int16_t LoadDeviceFunctionMaps() {
    try {
        DioParamFile.clear();
        for (const std::string& r : ReadDataRecords("didopr.idx", kDeviceIndexRecordLength)) {
            // The last record of the model wins.
            if (LeadingNumber(RecordField(r, 1, 2)) == AmplifierType &&
                LeadingNumber(RecordField(r, 4, 1)) == AmplifierSubKind &&
                LeadingNumber(RecordField(r, 6, 1)) == (BufferFlag ? 1 : 0)) {
                DioParamFile = RTrim(RecordField(r, 10, 20));
            }
        }
        DioLists amplifier = ReadDioList(DioParamFile);
        DioParamTable = std::move(amplifier.records);
        DiParamGroup = std::move(amplifier.diGroup);
        DiParamNo = std::move(amplifier.diNo);
        DoParamGroup = std::move(amplifier.doGroup);
        DoParamNo = std::move(amplifier.doNo);

        if (ExtUnitType != 0) {
            UnitDioParamFile.clear();
            for (const std::string& r : ReadDataRecords("didoprunt.idx", kDeviceIndexRecordLength)) {
                // The first record of the unit type wins.
                if (LeadingNumber(RecordField(r, 1, 2)) == ExtUnitType) {
                    UnitDioParamFile = RTrim(RecordField(r, 10, 20));
                    break;
                }
            }
            DioLists unit = ReadDioList(UnitDioParamFile);
            UnitDioParamTable = std::move(unit.records);
            UnitDiParamGroup = std::move(unit.diGroup);
            UnitDiParamNo = std::move(unit.diNo);
            UnitDoParamGroup = std::move(unit.doGroup);
            UnitDoParamNo = std::move(unit.doNo);
            UnitDiParamPos = std::move(unit.diPos);
            UnitDoParamPos = std::move(unit.doPos);
        }
        return 0;
    } catch (const vb::VbError& e) {
        ReportRunTimeError(e);
        return 1;
    }
}

}  // namespace twr::app

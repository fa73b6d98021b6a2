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

// The file names a pin-map index record gives: input map at 10-29, output map at 30-49.
void TakePinMapNames(const std::string& r, std::string& inputs, std::string& outputs) {
    inputs = RTrim(RecordField(r, 10, 20));
    outputs = RTrim(RecordField(r, 30, 20));
}

// Every table of the load, built aside and put in place only once all of them were read.
struct IoTables {
    std::string dioParamFile, unitDioParamFile;
    DioLists amplifier, unit;
    std::string diPinMapFile, doPinMapFile, unitDiPinMapFile, unitDoPinMapFile;
    std::vector<std::string> diPinMap, doPinMap, unitDiPinMap, unitDoPinMap, diOnFunc;
};

bool MatchesModel(const std::string& indexRecord) {
    return LeadingNumber(RecordField(indexRecord, 1, 2)) == AmplifierType &&
           LeadingNumber(RecordField(indexRecord, 4, 1)) == AmplifierSubKind &&
           LeadingNumber(RecordField(indexRecord, 6, 1)) == (BufferFlag ? 1 : 0);
}

IoTables ReadIoTables(bool withUnit) {
    IoTables t;
    for (const std::string& r : ReadDataRecords("didopr.idx", kDeviceIndexRecordLength)) {
        if (MatchesModel(r)) t.dioParamFile = RTrim(RecordField(r, 10, 20));  // the last one wins
    }
    t.amplifier = ReadDioList(t.dioParamFile);
    if (withUnit) {
        for (const std::string& r : ReadDataRecords("didoprunt.idx", kDeviceIndexRecordLength)) {
            // The first record of the unit type wins; a type that is no number does not match.
            if (LeadingNumber(RecordField(r, 1, 2)) == ExtUnitType) {
                t.unitDioParamFile = RTrim(RecordField(r, 10, 20));
                break;
            }
        }
        t.unit = ReadDioList(t.unitDioParamFile);
    }
    for (const std::string& r : ReadDataRecords("diomap.idx", kDioMapIndexRecordLength)) {
        if (MatchesModel(r)) TakePinMapNames(r, t.diPinMapFile, t.doPinMapFile);  // the last one wins
    }
    t.diPinMap = ReadDataRecords(t.diPinMapFile, kPinMapRecordLength);
    t.doPinMap = ReadDataRecords(t.doPinMapFile, kPinMapRecordLength);
    if (withUnit) {
        for (const std::string& r : ReadDataRecords("diomapUNT.idx", kDioMapIndexRecordLength)) {
            // The type is converted as a whole: a field that is no number stops the load.
            if (vb::CInt(Trim(RecordField(r, 1, 2))) == ExtUnitType) {
                TakePinMapNames(r, t.unitDiPinMapFile, t.unitDoPinMapFile);
                break;
            }
        }
        t.unitDiPinMap = ReadDataRecords(t.unitDiPinMapFile, kPinMapRecordLength);
        t.unitDoPinMap = ReadDataRecords(t.unitDoPinMapFile, kPinMapRecordLength);
    }
    t.diOnFunc = ReadDataRecords("DiOnFunc.dat", kDiOnFuncRecordLength);
    return t;
}

void StoreAmplifierTables(IoTables& t) {
    DioParamFile = std::move(t.dioParamFile);
    DioParamTable = std::move(t.amplifier.records);
    DiParamGroup = std::move(t.amplifier.diGroup);
    DiParamNo = std::move(t.amplifier.diNo);
    DoParamGroup = std::move(t.amplifier.doGroup);
    DoParamNo = std::move(t.amplifier.doNo);
    DiPinMapFile = std::move(t.diPinMapFile);
    DoPinMapFile = std::move(t.doPinMapFile);
    DiPinMap = std::move(t.diPinMap);
    DoPinMap = std::move(t.doPinMap);
    DiOnFuncTable = std::move(t.diOnFunc);
}

void StoreUnitTables(IoTables& t) {
    UnitDioParamFile = std::move(t.unitDioParamFile);
    UnitDioParamTable = std::move(t.unit.records);
    UnitDiParamGroup = std::move(t.unit.diGroup);
    UnitDiParamNo = std::move(t.unit.diNo);
    UnitDoParamGroup = std::move(t.unit.doGroup);
    UnitDoParamNo = std::move(t.unit.doNo);
    UnitDiParamPos = std::move(t.unit.diPos);
    UnitDoParamPos = std::move(t.unit.doPos);
    UnitDiPinMapFile = std::move(t.unitDiPinMapFile);
    UnitDoPinMapFile = std::move(t.unitDoPinMapFile);
    UnitDiPinMap = std::move(t.unitDiPinMap);
    UnitDoPinMap = std::move(t.unitDoPinMap);
}

std::int32_t FieldNumber(const std::string& record, int position, int width) {
    return LeadingNumber(RecordField(record, position, width));
}

}  // namespace

std::int32_t PinKind(const std::string& r) { return FieldNumber(r, 22, 2); }
std::int16_t CountFixedPins(const std::vector<std::string>& pinMap) {
    std::int16_t n = 0;
    for (const std::string& r : pinMap) {
        if (PinKind(r) > 0) ++n;
    }
    return n;
}
std::string PinLabelArray(const std::string& r) { return Trim(RecordField(r, 24, 8)); }
std::string PinLabelIndex(const std::string& r) { return Trim(RecordField(r, 32, 3)); }
std::string DiFixedCode(const std::string& r) { return Trim(RecordField(r, 22, 8)); }
std::string DoFixedCode(const std::string& r) { return Trim(RecordField(r, 50, 8)); }
std::string DiCodePosition(const std::string& r) { return Trim(RecordField(r, 10, 2)); }
std::string DoCodePosition(const std::string& r) { return Trim(RecordField(r, 38, 2)); }
std::int32_t DiOnFuncType(const std::string& r) { return FieldNumber(r, 1, 2); }
std::int32_t DiOnFuncGroup(const std::string& r) { return FieldNumber(r, 9, 2); }
std::string DiOnFuncNumber(const std::string& r) { return Trim(RecordField(r, 12, 2)); }
std::string DiOnFuncBitCode(const std::string& r, int bit) { return RecordField(r, 17 + 3 * bit, 2); }

std::int16_t LoadDeviceFunctionMaps() {
    try {
        IoTables t = ReadIoTables(ExtUnitType != 0);
        StoreAmplifierTables(t);
        if (ExtUnitType != 0) StoreUnitTables(t);
        return 0;
    } catch (const vb::VbError& e) {
        // Nothing of a half load stays: the windows then find no pins rather than a mix of the
        // new model's tables and the previous one's.
        IoTables empty;
        StoreAmplifierTables(empty);
        StoreUnitTables(empty);
        ReportRunTimeError(e);
        return 1;
    }
}

}  // namespace twr::app

#include "plc_middleware/record_copies.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "outside/plc/abi/plc_twin_ref.h"
#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw {

namespace {

// Field by field between a record and its twin, both ways (the fields have the same names).
template <typename A, typename B>
void DeviceNameFields(const A& from, B& to) {
    to.cDevCode = from.cDevCode;
    to.cExtCode = from.cExtCode;
    to.wDevNo = from.wDevNo;
    to.wExtNo = from.wExtNo;
}
template <typename A, typename B>
void ExtDeviceNameFields(const A& from, B& to) {
    DeviceNameFields(from, to);
    to.wDevMod = from.wDevMod;
    to.wExtMod = from.wExtMod;
}
template <typename A, typename B>
void CpuTimeFields(const A& from, B& to) {
    to.wYear = from.wYear;
    to.wMonth = from.wMonth;
    to.wDay = from.wDay;
    to.wDayOfWeek = from.wDayOfWeek;
    to.wHour = from.wHour;
    to.wMinute = from.wMinute;
    to.wSecond = from.wSecond;
}
template <typename A, typename B>
void StepNameFields(const A& from, B& to) {
    to.wPattern = from.wPattern;
    to.wSfcBlockNumber = from.wSfcBlockNumber;
    to.wSfcStepNumber = from.wSfcStepNumber;
    to.dwSequenceStepNumber = from.dwSequenceStepNumber;
}
template <typename A, typename B>
void ChamberFields(const A& from, B& to) {
    to.ucBranch = from.ucBranch;
    to.ucCirCode = from.ucCirCode;
    to.usMcode = from.usMcode;
    to.usChamOff = from.usChamOff;
    to.usChamStep = from.usChamStep;
}
template <typename A, typename B>
void SfcChamberFields(const A& from, B& to) {
    to.cChamClass = from.cChamClass;
    to.wChamStatus = from.wChamStatus;
}
template <typename A, typename B>
void SfcStepFields(const A& from, B& to) {
    to.cStepFlag = from.cStepFlag;
    to.wSubNumber = from.wSubNumber;
    to.wActSeqSize = from.wActSeqSize;
    to.wActSeqOff = from.wActSeqOff;
}
template <typename A, typename B>
void SfcTranFields(const A& from, B& to) {
    to.cTranFlag = from.cTranFlag;
    to.wCondSeqSize = from.wCondSeqSize;
    to.wCondSeqOff = from.wCondSeqOff;
}

}  // namespace

void LibraryOpenRecord::Release() {
    if (record_.hostAddress != 0) PlcTwinRefDrop(record_.hostAddress);
    record_ = PlcOpenRecord{};
    host_.Release();
}

bool LibraryOpenRecord::PointHostAt(const char* text) {
    if (record_.hostAddress != 0) PlcTwinRefDrop(record_.hostAddress);
    record_.hostAddress = text == nullptr ? 0 : PlcTwinRefPut(text);
    return text == nullptr || record_.hostAddress != 0;
}

int OpenRecordToLibrary(const tagSTIECMOPEN& o, LibraryOpenRecord& twin) {
    twin.Release();
    if (!twin.host_.SetFromWide(o.lpcwszHostAddress)) return 0;
    PlcOpenRecord& r = twin.record_;
    r.length = sizeof(PlcOpenRecord);
    r.lNetworkNumber = o.lNetworkNumber;
    r.lStationNumber = o.lStationNumber;
    r.lUnitNumber = o.lUnitNumber;
    r.lConnectUnitNumber = o.lConnectUnitNumber;
    r.lIONumber = o.lIONumber;
    r.lCpuType = o.lCpuType;
    r.lUnitType = o.lUnitType;
    r.lPacketType = o.lPacketType;
    r.lProtocolType = o.lProtocolType;
    r.lPortNumber = o.lPortNumber;
    r.lBaudRate = o.lBaudRate;
    r.lDataBits = o.lDataBits;
    r.lParity = o.lParity;
    r.lStopBits = o.lStopBits;
    r.lControl = o.lControl;
    if (twin.host_.Get() != nullptr) {
        r.hostAddress = PlcTwinRefPut(twin.host_.Get());
        if (r.hostAddress == 0) {  // no reference to be had: the host would read as none
            twin.Release();
            return 0;
        }
    }
    r.lCpuTimeOut = o.lCpuTimeOut;
    r.lTimeOut = o.lTimeOut;
    r.reserved76 = 0;
    r.lSumCheck = o.lSumCheck;
    r.deviceRangeTable = 0;
    r.lSourceNetworkNumber = o.lSourceNetworkNumber;
    r.lSourceStationNumber = o.lSourceStationNumber;
    r.lDestinationPortNumber = o.lDestinationPortNumber;
    r.lDestinationIONumber = o.lDestinationIONumber;
    r.lConnectChannelNumber = o.lConnectChannelNumber;
    r.lMultiDropChannelNumber = o.lMultiDropChannelNumber;
    r.lThroughNetworkType = o.lThroughNetworkType;
    r.lIntelligentPreferenceBit = o.lIntelligentPreferenceBit;
    r.lDidPropertyBit = o.lDidPropertyBit;
    r.lDsidPropertyBit = o.lDsidPropertyBit;
    return 1;
}

void CopyDeviceName(const tagSTIDEVNAME& from, PlcDeviceName& to) { DeviceNameFields(from, to); }

void CopyExtDeviceName(const tagSTIEDEVNAME& from, PlcExtDeviceName& to) { ExtDeviceNameFields(from, to); }

void CopyDeviceName(const PlcDeviceName& from, tagSTIDEVNAME& to) { DeviceNameFields(from, to); }

void CopyExtDeviceName(const PlcExtDeviceName& from, tagSTIEDEVNAME& to) { ExtDeviceNameFields(from, to); }

void CopyCpuTime(const tagSTICPUTIME& from, PlcCpuTime& to) { CpuTimeFields(from, to); }

void CopyCpuTime(const PlcCpuTime& from, tagSTICPUTIME& to) { CpuTimeFields(from, to); }

void CpuStatusFromLibrary(const PlcCpuStatusReply& from, tagSTICPUSTATUS& to) {
    to.wCpuOperatingState = from.wCpuOperatingState;
    to.wCpuKeySwitch = from.wCpuKeySwitch;
    to.wMinScanTime = from.wMinScanTime;
    to.wScanTime = from.wScanTime;
    to.wMaxScanTime = from.wMaxScanTime;
}

void MultipleInformationToLibrary(const tagSTIMULTIPLEINFORMATION& from, std::uint16_t* unitTypes,
                                  PlcMultipleInformation& to) {
    to.managementMode = static_cast<std::uint32_t>(from.lManagementMode);
    to.cpuStatus = from.wCPUStatus;
    to.unitTypes = unitTypes ? PlcTwinRefPut(unitTypes) : 0;
}

void MultipleInformationFromLibrary(const PlcMultipleInformation& from, const std::uint16_t* unitTypes,
                                    tagSTIMULTIPLEINFORMATION& to) {
    to.lManagementMode = static_cast<LONG>(from.managementMode);
    to.wCPUStatus = from.cpuStatus;
    for (int i = 0; i < 4; ++i) to.wUnitType[i] = unitTypes ? unitTypes[i] : 0;
}

void ParameterInformationFromLibrary(const PlcParameterInformationReply& from, tagSTIPARAMETERINFORMATION& to) {
    LONG* fields[13] = {&to.lMainProgramSize,   &to.lSub1ProgramSize, &to.lDeviceRSize,     &to.lCommentSize,
                        &to.lMainMiconSize,     &to.lSub1MiconSize,   &to.lLatchDataSize,   &to.lLatchFileRSize,
                        &to.lSamplingTraceSize, &to.lSub2ProgramSize, &to.lSub3ProgramSize, &to.lPnet10ParameterSize,
                        &to.lExtendCommentSize};
    for (int i = 0; i < 13; ++i) *fields[i] = from.values[i];
}

void TripleFromLibrary(const PlcTripleReply& from, tagSTIPARAMETERADDRESS& to) {
    to.lParameterAddress = from.values[0];
    to.lPnet2ParameterAddress = from.values[1];
    to.lPnet10ParameterAddress = from.values[2];
}

void TripleFromLibrary(const PlcTripleReply& from, tagSTITRACESTATUS& to) {
    to.lRunStatus = from.values[0];
    to.lTotalSize = from.values[1];
    to.lTriggerSize = from.values[2];
}

void TripleFromLibrary(const PlcTripleReply& from, tagSTIDRIVEINFORMATION& to) {
    to.dwDriveSize = static_cast<DWORD>(from.values[0]);
    to.dwFreeSize = static_cast<DWORD>(from.values[1]);
    to.dwSerialSize = static_cast<DWORD>(from.values[2]);
}

void StepNameToLibrary(const tagSTISTEPNAME& from, PlcStepName& to) { StepNameFields(from, to); }

void StepNameToLibrary(const tagSTISTEPNUMBER& from, PlcStepName& to) { StepNameFields(from, to); }

void RemoteStatusToLibrary(const tagSTIREMOTESTATUS& from, PlcRemoteStatus& to) {
    to.length = sizeof(PlcRemoteStatus);
    to.wAllStation = from.wAllStation;
    to.lStatus = RegistStatusFlag(from.lStatus);
    to.lClearMode = from.lClearMode;
    to.lSignalMode = from.lSignalMode;
    to.lTargetUnit = from.lTargetUnit;
}

void CopyThreeWords(const tagSTISFCSTEPBREAK& from, PlcThreeWords& to) {
    to.words[0] = from.wBlockNo;
    to.words[1] = from.wStepNo;
    to.words[2] = from.wCycle;
}

void CopyThreeWords(const PlcThreeWords& from, tagSTISFCSTEPBREAK& to) {
    to.wBlockNo = from.words[0];
    to.wStepNo = from.words[1];
    to.wCycle = from.words[2];
}

void CopyThreeWords(const tagSTITCVALUE& from, PlcThreeWords& to) {
    to.words[0] = static_cast<std::uint16_t>(from.sTCKind);
    to.words[1] = static_cast<std::uint16_t>(from.sTCNo);
    to.words[2] = static_cast<std::uint16_t>(from.sTCValue);
}

void CopyThreeWords(const PlcThreeWords& from, tagSTITCVALUE& to) {
    to.sTCKind = static_cast<SHORT>(from.words[0]);
    to.sTCNo = static_cast<SHORT>(from.words[1]);
    to.sTCValue = static_cast<SHORT>(from.words[2]);
}

std::uint32_t TwinReferences::Put(const void* pointer) {
    if (pointer == nullptr) return 0;
    const std::uint32_t reference = PlcTwinRefPut(pointer);
    if (reference != 0) references_.push_back(reference);
    return reference;
}

bool TwinReferences::PutText(const char16_t* wide, std::uint32_t& reference) {
    reference = 0;
    if (wide == nullptr) return true;
    char* text = ToAnsiCopy(wide);
    if (text == nullptr) return false;
    texts_.push_back(text);
    reference = Put(text);
    return reference != 0;
}

void TwinReferences::Release() {
    for (std::uint32_t r : references_) PlcTwinRefDrop(r);
    for (char* t : texts_) FreeArray(t);
    references_.clear();
    texts_.clear();
}

std::size_t FieldLength(const char* field, std::size_t width) {
    const void* end = std::memchr(field, 0, width);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : width;
}

namespace {

// A fixed-width field as a terminated text.
std::string Field(const char* field, std::size_t width) { return std::string(field, FieldLength(field, width)); }

std::uint16_t RecordCopiesWord(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// A new task-memory wide string of a fixed-width field, in place of the field's old string.
bool NewString(LPWSTR& string, const char* field, std::size_t width) {
    CoTaskMemFree(string);
    string = nullptr;
    const std::string ansi = Field(field, width);
    std::u16string wide(WideSize(ansi.c_str()), u'\0');
    ToWideInto(wide.data(), ansi.c_str());
    wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
    string = com::TaskMemString(wide);
    return string != nullptr;
}

// The ANSI form of `wide` into a field of `width` bytes when it fits with its terminator.
bool IntoField(char* field, std::size_t width, const char16_t* wide) {
    if (wide == nullptr) return true;
    if (AnsiSize(wide) > width) return false;
    ToAnsiInto(field, wide);
    return true;
}

}  // namespace

std::int32_t OfflineTestStatusFromReply(const void* reply, std::size_t size, tagSTIOFFLINETESTSTATUS& to) {
    const auto* b = static_cast<const unsigned char*>(reply);
    to.lpwDeviceNo = nullptr;
    if (size < 6) return kArgumentOutOfRange;
    to.wStatus = RecordCopiesWord(b);
    to.wDeviceXSize = RecordCopiesWord(b + 2);
    to.wDeviceYSize = RecordCopiesWord(b + 4);
    const std::size_t n = std::size_t{to.wDeviceXSize} + to.wDeviceYSize;
    // The values are read from the reply only as far as it goes.
    if (n > (size - 6) / 2) return kArgumentOutOfRange;
    // A zero-length array is a block of its own too: the client frees what it gets.
    to.lpwDeviceNo = static_cast<USHORT*>(CoTaskMemAlloc(n == 0 ? 1 : n * sizeof(USHORT)));
    if (to.lpwDeviceNo == nullptr) return kOutOfMemory;
    for (std::size_t i = 0; i < n; ++i) to.lpwDeviceNo[i] = RecordCopiesWord(b + 6 + 2 * i);
    return 0;
}

bool OfflineTestStatusFromLibrary(const void* reply, tagSTIOFFLINETESTSTATUS& to) {
    return OfflineTestStatusFromReply(reply, kOfflineTestReplyBytes, to) == 0;
}

void PartsRunStatusFromLibrary(const PlcPartsRunStatusReply& from, tagSTIPARTSRUNSTATUS& to) {
    to.lFlag = from.flag;
    to.lBreakFactor = from.breakFactor;
    to.lBreakStepNo = from.breakStep;
    to.lRestLoop = from.restLoop;
    char name[sizeof from.fileName + 1] = {};
    std::memcpy(name, from.fileName, sizeof from.fileName);
    ToWideInto(to.wFileName, name);
}

void FileListFromLibrary(const PlcFileListEntry& from, tagSTIFILELIST& to) {
    to.wFileType = from.fileType;
    to.cAttribute = from.attribute;
    to.wLastTime = from.lastTime;
    to.wLastDay = from.lastDay;
    to.lFileSize = static_cast<LONG>(from.size);
    ToWideInto(to.wFileName, Field(from.name, sizeof from.name).c_str());
    ToWideInto(to.wTitleData, Field(from.title, sizeof from.title).c_str());
}

void FileList2FromLibrary(const PlcFileList2Entry& from, tagSTIFILELIST2& to) {
    to.wFileType = from.fileType;
    to.cAttribute = from.attribute;
    to.wLastTime = from.lastTime;
    to.wLastDay = from.lastDay;
    to.lFileSize = static_cast<LONG>(from.size);
    to.lpwszExtra = static_cast<LPWSTR>(PlcTwinRefGet(from.extra));
    PlcTwinRefDrop(from.extra);
    ToWideInto(to.wFileName, Field(from.name, sizeof from.name).c_str());
    ToWideInto(to.wTitleData, Field(from.title, sizeof from.title).c_str());
}

namespace {
constexpr std::size_t kTitleWidth = 32;
}  // namespace

void HeaderToLibrary(const tagSTICOMMONHEADER& from, PlcCommonHeader& to) {
    unsigned char* b = to.bytes;
    std::memset(b, 0xFF, sizeof to.bytes);
    b[0] = 64;
    b[1] = 0;
    b[2] = 2 + kTitleWidth;  // 34
    b[3] = 1;
    std::memset(b + 4, ' ', kTitleWidth);
    char title[kTitleWidth + 1];
    const std::size_t n = ToAnsiInto(title, from.wTitle, kTitleWidth);
    std::memcpy(b + 4, title, n);
    b[36] = 4;
    b[37] = 2;
    b[38] = static_cast<unsigned char>(from.lCpuType & 0xFF);
    b[39] = static_cast<unsigned char>((from.lCpuType >> 8) & 0xFF);
    b[42] = static_cast<unsigned char>(from.lProgramType & 0xFF);
}

bool HeaderFromLibrary(const PlcCommonHeader& from, tagSTICOMMONHEADER& to) {
    const unsigned char* b = from.bytes;
    const std::size_t l1 = b[2];
    // The CPU type's two bytes end at 2 + L1 + 4; the L2 byte is at 2 + L1.
    if (2 + l1 + 4 > sizeof from.bytes) return false;
    const std::size_t l2 = b[2 + l1];
    if (2 + l1 + l2 + 2 >= sizeof from.bytes) return false;
    char title[kTitleWidth + 1] = {};
    std::memcpy(title, b + 4, kTitleWidth);
    ToWideInto(to.wTitle, title);
    to.lCpuType = RecordCopiesWord(b + 2 + l1 + 2);
    to.lProgramType = b[2 + l1 + l2 + 2];
    return true;
}

void CopyChamberData(const tagSTICHAMDAT& from, PlcChamberData& to) { ChamberFields(from, to); }

void CopyChamberData(const PlcChamberData& from, tagSTICHAMDAT& to) { ChamberFields(from, to); }

void SfcChamberToLibrary(const tagSTISFCCHAMDAT& from, PlcSfcChamber& to) { SfcChamberFields(from, to); }

void SfcChamberFromLibrary(const PlcSfcChamber& from, tagSTISFCCHAMDAT& to) { SfcChamberFields(from, to); }

void SfcStepToLibrary(const tagSTISFCSTEPDAT& from, PlcSfcStep& to) { SfcStepFields(from, to); }

void SfcStepFromLibrary(const PlcSfcStep& from, tagSTISFCSTEPDAT& to) { SfcStepFields(from, to); }

void SfcTranToLibrary(const tagSTISFCTRANDAT& from, PlcSfcTran& to) { SfcTranFields(from, to); }

void SfcTranFromLibrary(const PlcSfcTran& from, tagSTISFCTRANDAT& to) { SfcTranFields(from, to); }

bool DeviceOperationToLibrary(const tagSTIDEVICEOPERATION& from, PlcDeviceOperation& to) {
    to = PlcDeviceOperation{};
    const bool first = IntoField(to.text1, sizeof to.text1, from.lpwszText1);
    const bool second = IntoField(to.text2, sizeof to.text2, from.lpwszText2);
    to.value1 = from.wValue1;
    to.value2 = static_cast<std::uint32_t>(from.lValue2);
    to.value3 = from.cValue3;
    to.value4 = from.cValue4;
    std::memcpy(to.data, from.cData, sizeof to.data);
    return first && second;
}

bool DeviceOperationFromLibrary(const PlcDeviceOperation& from, tagSTIDEVICEOPERATION& to) {
    to.wValue1 = from.value1;
    to.lValue2 = static_cast<LONG>(from.value2);
    to.cValue3 = from.value3;
    to.cValue4 = from.value4;
    std::memcpy(to.cData, from.data, sizeof to.cData);
    const bool first = NewString(to.lpwszText1, from.text1, sizeof from.text1);
    const bool second = NewString(to.lpwszText2, from.text2, sizeof from.text2);
    return first && second;
}

bool CpuListEntryFromLibrary(const PlcCpuListEntry& from, tagSTICPULISTONETHER& to) {
    std::memcpy(to.cData1, from.data1, sizeof to.cData1);
    std::memcpy(to.cData2, from.data2, sizeof to.cData2);
    std::memcpy(to.cData3, from.data3, sizeof to.cData3);
    const bool a = NewString(to.lpwszText1, from.text1, sizeof from.text1);
    const bool b = NewString(to.lpwszText2, from.text2, sizeof from.text2);
    const bool c = NewString(to.lpwszText3, from.text3, sizeof from.text3);
    return a && b && c;
}

void DriveCapacityFromLibrary(const PlcDriveCapacity& from, tagSTIDRIVECAPACITYINFORMATION& to) {
    to.wValue1 = from.value1;
    to.wValue2 = from.value2;
    to.wValue3 = from.value3;
    to.lValue4 = static_cast<LONG>(from.value4);
    to.lValue5 = static_cast<LONG>(from.value5);
}

void CopyFourLongs(const PlcDriveLargeSize& from, tagSTIDRIVEINFORMATIONLARGESIZE& to) {
    to.llValue1 = static_cast<LONGLONG>(from.values[0]);
    to.llValue2 = static_cast<LONGLONG>(from.values[1]);
}

bool DataLoggingFileToLibrary(const tagSTIDATALOGGINGFILE& from, PlcDataLoggingFile& to, TwinReferences& references) {
    to = PlcDataLoggingFile{};
    if (!references.PutText(from.lpwszFileName, to.name)) return false;
    to.data = references.Put(from.lpcData);
    if (from.lpcData != nullptr && to.data == 0) return false;
    to.size = static_cast<std::uint32_t>(from.lSize);
    return true;
}

void CopyTwoWords(const PlcTwoWords& from, tagSTIACCESSPROCEDURERESULT& to) {
    to.wValue1 = from.value1;
    to.wValue2 = from.value2;
}

}  // namespace twr::plcmw

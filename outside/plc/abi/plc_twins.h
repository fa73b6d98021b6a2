// The library twins of the middleware's records: packed little-endian byte layouts whose sizes and
// offsets are the contract with the outside libraries. A 4-byte field that the layout gives to a
// pointer holds a twin reference (plc_twin_ref.h) on this build.
#pragma once
#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)

// The library open record (the twin of the network open record).
struct PlcOpenRecord {
    uint32_t length;  // 128
    int32_t lNetworkNumber, lStationNumber, lUnitNumber, lConnectUnitNumber, lIONumber, lCpuType, lUnitType,
        lPacketType, lProtocolType, lPortNumber, lBaudRate, lDataBits, lParity, lStopBits, lControl;
    uint32_t hostAddress;  // twin reference to the ANSI host text, 0 when none
    int32_t lCpuTimeOut;
    int32_t lTimeOut;
    int32_t reserved76;
    int32_t lSumCheck;
    uint32_t deviceRangeTable;  // twin reference the library returns at Open: the range table block
    int32_t lSourceNetworkNumber, lSourceStationNumber, lDestinationPortNumber, lDestinationIONumber,
        lConnectChannelNumber, lMultiDropChannelNumber, lThroughNetworkType, lIntelligentPreferenceBit, lDidPropertyBit,
        lDsidPropertyBit;
};

// Device range entry (the twin of tagSTIDEVICESET) and the header of the range table block.
struct PlcDeviceRangeEntry {
    uint8_t code;
    uint8_t classification;
    uint16_t count;
};
struct PlcDeviceRangeHeader {
    uint16_t length;   // 6 + 4 x N
    uint16_t marker;   // 0x2000
    uint16_t entries;  // N
};

struct PlcDeviceName {  // tagSTIDEVNAME
    uint8_t cDevCode, cExtCode;
    uint16_t wDevNo, wExtNo;
};
struct PlcExtDeviceName {  // tagSTIEDEVNAME
    uint8_t cDevCode, cExtCode;
    uint16_t wDevNo, wExtNo, wDevMod, wExtMod;
};

// The device check record handed to DeviceCheck.
struct PlcDeviceCheckRecord {
    uint32_t deviceText;  // text object: twin reference to a field holding the text's address
    int32_t count;        // words to access; -1 for a single device
    int32_t mode;         // 0 block check, 1 single-device check
    uint32_t resultText;  // text object: the library leaves the normalised text there
    int32_t value1;       // device code
    int32_t value2;       // width class (3: 32-bit device)
    int32_t value3;       // device number
};

// Entry of the multi-block exchanges.
struct PlcBlockEntry {
    int32_t count;        // words
    uint32_t deviceText;  // text object
    uint32_t words;       // twin reference to the entry's array of 16-bit words
};

struct PlcCpuTime {  // tagSTICPUTIME
    uint16_t wYear, wMonth, wDay, wDayOfWeek, wHour, wMinute, wSecond;
};
struct PlcCpuStatusReply {
    uint32_t header;
    uint16_t wCpuOperatingState, wCpuKeySwitch, wMinScanTime, wScanTime, wMaxScanTime;
};
struct PlcMultipleInformation {
    uint32_t managementMode;
    uint16_t cpuStatus;
    uint32_t unitTypes;  // twin reference to the server's buffer of four 16-bit words
};
struct PlcParameterInformationReply {
    uint32_t header;
    int32_t values[13];
};
struct PlcTripleReply {
    uint32_t header;
    int32_t values[3];
};
struct PlcStepName {  // tagSTISTEPNAME / tagSTISTEPNUMBER
    uint16_t wPattern, wSfcBlockNumber, wSfcStepNumber;
    uint32_t dwSequenceStepNumber;
};
// Run-write block of the program transfer.
struct PlcRunWriteBlock {
    PlcStepName stepName;
    int32_t offsetStep;
    uint32_t preCode;  // twin reference to the converted pre-change code
    int32_t preLength;
    uint32_t changedCode;  // twin reference to the converted changed code
    int32_t changedLength;
};
struct PlcRemoteStatus {
    uint32_t length;  // 22
    uint16_t wAllStation;
    int32_t lStatus, lClearMode, lSignalMode, lTargetUnit;
};
struct PlcPartsRunStatusReply {
    uint32_t header;
    int32_t flag, breakFactor;
    char fileName[12];
    int32_t breakStep, restLoop;
};
struct PlcThreeWords {  // tagSTISFCSTEPBREAK, tagSTITCVALUE
    uint16_t words[3];
};
struct PlcFileListEntry {
    uint16_t fileType;
    char name[13];
    uint8_t attribute;
    uint16_t lastTime, lastDay;
    uint32_t size;
    char title[33];
};
struct PlcFileList2Entry {
    uint16_t fileType;
    char name[13];
    uint32_t extra;  // twin reference to a task-memory wide string the library allocates
    uint8_t attribute;
    uint16_t lastTime, lastDay;
    uint32_t size;
    char title[33];
};
struct PlcCommonHeader {
    uint8_t bytes[64];
};
struct PlcChamberData {  // tagSTICHAMDAT
    uint8_t ucBranch, ucCirCode;
    uint16_t usMcode, usChamOff, usChamStep;
};
struct PlcSfcChamber {
    uint8_t cChamClass;
    uint16_t wChamStatus;
};
struct PlcSfcStep {
    uint8_t cStepFlag;
    uint16_t wSubNumber, wActSeqSize, wActSeqOff;
};
struct PlcSfcTran {
    uint8_t cTranFlag;
    uint16_t wCondSeqSize, wCondSeqOff;
};
struct PlcDeviceOperation {
    char text1[12];
    uint16_t value1;
    uint8_t zero14[6];
    uint32_t value2;
    char text2[32];
    uint8_t value3, value4;
    uint8_t data[8];
};
struct PlcCpuListEntry {
    uint8_t data1[4], data2[4], data3[6];
    char text1[17], text2[11], text3[65];
};
struct PlcDriveCapacity {
    uint16_t value1, value2, value3;
    uint32_t value4, value5;
};
struct PlcDriveLargeSize {
    uint64_t values[2];
};
struct PlcDataLoggingFile {
    uint32_t name;  // twin reference to an ANSI copy of the file name
    uint32_t data;  // twin reference to the data
    uint32_t size;
};
struct PlcTwoWords {
    uint16_t value1, value2;
};
// The CPU system's request records: 32-bit fields, the client's arrays as twin references.
struct PlcSystemConstructionRequest {
    int32_t designatedData, startUnit, units;
    uint32_t baseCreation, baseActual, unitCreation, unitActual, ioNumber, unitProperCode;
};
struct PlcUnitInformationRequest {
    int32_t start, count;
    uint32_t information;  // count x 42 bytes
};
struct PlcSystemStatusRequest {
    int32_t designatedData, startUnit, units;
    uint32_t baseStatus, unitStatus;
};
struct PlcUnitStatusRequest {
    int32_t designatedData, unit;
    uint32_t unitParameter;  // null: none
    int32_t statusCount;     // the library writes the count on the first call
    uint32_t status;         // null on the first call
};

#pragma pack(pop)

#define PLC_TWIN(type, size) static_assert(sizeof(type) == (size), #type " size");
#define PLC_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field);
PLC_TWIN(PlcOpenRecord, 128)
PLC_AT(PlcOpenRecord, lNetworkNumber, 4)
PLC_AT(PlcOpenRecord, lControl, 60)
PLC_AT(PlcOpenRecord, hostAddress, 64)
PLC_AT(PlcOpenRecord, lCpuTimeOut, 68)
PLC_AT(PlcOpenRecord, lTimeOut, 72)
PLC_AT(PlcOpenRecord, lSumCheck, 80)
PLC_AT(PlcOpenRecord, deviceRangeTable, 84)
PLC_AT(PlcOpenRecord, lSourceNetworkNumber, 88)
PLC_AT(PlcOpenRecord, lDsidPropertyBit, 124)
PLC_TWIN(PlcDeviceRangeEntry, 4)
PLC_TWIN(PlcDeviceRangeHeader, 6)
PLC_TWIN(PlcDeviceName, 6)
PLC_TWIN(PlcExtDeviceName, 10)
PLC_TWIN(PlcDeviceCheckRecord, 28)
PLC_AT(PlcDeviceCheckRecord, resultText, 12)
PLC_AT(PlcDeviceCheckRecord, value3, 24)
PLC_TWIN(PlcBlockEntry, 12)
PLC_AT(PlcBlockEntry, words, 8)
PLC_TWIN(PlcCpuTime, 14)
PLC_TWIN(PlcCpuStatusReply, 14)
PLC_TWIN(PlcMultipleInformation, 10)
PLC_AT(PlcMultipleInformation, unitTypes, 6)
PLC_TWIN(PlcParameterInformationReply, 56)
PLC_TWIN(PlcTripleReply, 16)
PLC_TWIN(PlcStepName, 10)
PLC_AT(PlcStepName, dwSequenceStepNumber, 6)
PLC_TWIN(PlcRunWriteBlock, 30)
PLC_AT(PlcRunWriteBlock, offsetStep, 10)
PLC_AT(PlcRunWriteBlock, preCode, 14)
PLC_AT(PlcRunWriteBlock, preLength, 18)
PLC_AT(PlcRunWriteBlock, changedCode, 22)
PLC_AT(PlcRunWriteBlock, changedLength, 26)
PLC_TWIN(PlcRemoteStatus, 22)
PLC_AT(PlcRemoteStatus, lStatus, 6)
PLC_AT(PlcRemoteStatus, lTargetUnit, 18)
PLC_TWIN(PlcPartsRunStatusReply, 32)
PLC_AT(PlcPartsRunStatusReply, fileName, 12)
PLC_AT(PlcPartsRunStatusReply, breakStep, 24)
PLC_TWIN(PlcThreeWords, 6)
PLC_TWIN(PlcFileListEntry, 57)
PLC_AT(PlcFileListEntry, attribute, 15)
PLC_AT(PlcFileListEntry, size, 20)
PLC_AT(PlcFileListEntry, title, 24)
PLC_TWIN(PlcFileList2Entry, 61)
PLC_AT(PlcFileList2Entry, extra, 15)
PLC_AT(PlcFileList2Entry, attribute, 19)
PLC_AT(PlcFileList2Entry, size, 24)
PLC_AT(PlcFileList2Entry, title, 28)
PLC_TWIN(PlcCommonHeader, 64)
PLC_TWIN(PlcChamberData, 8)
PLC_TWIN(PlcSfcChamber, 3)
PLC_TWIN(PlcSfcStep, 7)
PLC_TWIN(PlcSfcTran, 5)
PLC_TWIN(PlcDeviceOperation, 66)
PLC_AT(PlcDeviceOperation, value1, 12)
PLC_AT(PlcDeviceOperation, value2, 20)
PLC_AT(PlcDeviceOperation, text2, 24)
PLC_AT(PlcDeviceOperation, value3, 56)
PLC_AT(PlcDeviceOperation, data, 58)
PLC_TWIN(PlcCpuListEntry, 107)
PLC_AT(PlcCpuListEntry, text1, 14)
PLC_AT(PlcCpuListEntry, text2, 31)
PLC_AT(PlcCpuListEntry, text3, 42)
PLC_TWIN(PlcDriveCapacity, 14)
PLC_AT(PlcDriveCapacity, value4, 6)
PLC_TWIN(PlcDriveLargeSize, 16)
PLC_TWIN(PlcDataLoggingFile, 12)
PLC_TWIN(PlcTwoWords, 4)
PLC_TWIN(PlcSystemConstructionRequest, 36)
PLC_AT(PlcSystemConstructionRequest, baseCreation, 12)
PLC_AT(PlcSystemConstructionRequest, unitProperCode, 32)
PLC_TWIN(PlcUnitInformationRequest, 12)
PLC_AT(PlcUnitInformationRequest, information, 8)
PLC_TWIN(PlcSystemStatusRequest, 20)
PLC_AT(PlcSystemStatusRequest, baseStatus, 12)
PLC_TWIN(PlcUnitStatusRequest, 20)
PLC_AT(PlcUnitStatusRequest, unitParameter, 8)
PLC_AT(PlcUnitStatusRequest, statusCount, 12)
PLC_AT(PlcUnitStatusRequest, status, 16)
#undef PLC_TWIN
#undef PLC_AT

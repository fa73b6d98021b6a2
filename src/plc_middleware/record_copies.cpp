#include "plc_middleware/record_copies.h"

#include "outside/plc/abi/plc_twin_ref.h"

namespace twr::plcmw {

void LibraryOpenRecord::Release() {
    if (record_.hostAddress != 0) PlcTwinRefDrop(record_.hostAddress);
    record_ = PlcOpenRecord{};
    host_.Release();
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

void CopyDeviceName(const tagSTIDEVNAME& from, PlcDeviceName& to) {
    to.cDevCode = from.cDevCode;
    to.cExtCode = from.cExtCode;
    to.wDevNo = from.wDevNo;
    to.wExtNo = from.wExtNo;
}

void CopyExtDeviceName(const tagSTIEDEVNAME& from, PlcExtDeviceName& to) {
    to.cDevCode = from.cDevCode;
    to.cExtCode = from.cExtCode;
    to.wDevNo = from.wDevNo;
    to.wExtNo = from.wExtNo;
    to.wDevMod = from.wDevMod;
    to.wExtMod = from.wExtMod;
}

void CopyCpuTime(const tagSTICPUTIME& from, PlcCpuTime& to) {
    to.wYear = from.wYear;
    to.wMonth = from.wMonth;
    to.wDay = from.wDay;
    to.wDayOfWeek = from.wDayOfWeek;
    to.wHour = from.wHour;
    to.wMinute = from.wMinute;
    to.wSecond = from.wSecond;
}

void CopyCpuTime(const PlcCpuTime& from, tagSTICPUTIME& to) {
    to.wYear = from.wYear;
    to.wMonth = from.wMonth;
    to.wDay = from.wDay;
    to.wDayOfWeek = from.wDayOfWeek;
    to.wHour = from.wHour;
    to.wMinute = from.wMinute;
    to.wSecond = from.wSecond;
}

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

void StepNameToLibrary(const tagSTISTEPNAME& from, PlcStepName& to) {
    to.wPattern = from.wPattern;
    to.wSfcBlockNumber = from.wSfcBlockNumber;
    to.wSfcStepNumber = from.wSfcStepNumber;
    to.dwSequenceStepNumber = from.dwSequenceStepNumber;
}

void StepNameToLibrary(const tagSTISTEPNUMBER& from, PlcStepName& to) {
    to.wPattern = from.wPattern;
    to.wSfcBlockNumber = from.wSfcBlockNumber;
    to.wSfcStepNumber = from.wSfcStepNumber;
    to.dwSequenceStepNumber = from.dwSequenceStepNumber;
}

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

}  // namespace twr::plcmw

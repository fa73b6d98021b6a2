// The middleware's COM records (the tagSTI... records its interfaces pass), fields in declaration
// order with natural alignment. The network open record tagSTIECMOPEN is the one of
// outside/plc/abi/network_open_record.h. Their library twins are in outside/plc/abi/plc_twins.h;
// the copy routines between the two are in record_copies.h.
#pragma once
#include "outside/plc/abi/network_open_record.h"
#include "platform/wintypes.h"

// Device range entry.
struct tagSTIDEVICESET {
    BYTE PCode;
    BYTE Classification;
    USHORT NumOfDevices;
};

// Device name in code form.
struct tagSTIDEVNAME {
    BYTE cDevCode;
    BYTE cExtCode;
    USHORT wDevNo;
    USHORT wExtNo;
};

// Extended device name.
struct tagSTIEDEVNAME {
    BYTE cDevCode;
    BYTE cExtCode;
    USHORT wDevNo;
    USHORT wExtNo;
    USHORT wDevMod;
    USHORT wExtMod;
};

struct tagSTICPUTIME {
    USHORT wYear, wMonth, wDay, wDayOfWeek, wHour, wMinute, wSecond;
};

struct tagSTICPUSTATUS {
    USHORT wCpuOperatingState, wCpuKeySwitch, wMinScanTime, wScanTime, wMaxScanTime;
};

struct tagSTIMULTIPLEINFORMATION {
    LONG lManagementMode;
    USHORT wCPUStatus;
    USHORT wUnitType[4];
};

struct tagSTIPARAMETERINFORMATION {
    LONG lMainProgramSize, lSub1ProgramSize, lDeviceRSize, lCommentSize, lMainMiconSize, lSub1MiconSize, lLatchDataSize,
        lLatchFileRSize, lSamplingTraceSize, lSub2ProgramSize, lSub3ProgramSize, lPnet10ParameterSize,
        lExtendCommentSize;
};

// The three records of three 32-bit values.
struct tagSTIPARAMETERADDRESS {
    LONG lParameterAddress, lPnet2ParameterAddress, lPnet10ParameterAddress;
};
struct tagSTITRACESTATUS {
    LONG lRunStatus, lTotalSize, lTriggerSize;
};
struct tagSTIDRIVEINFORMATION {
    DWORD dwDriveSize, dwFreeSize, dwSerialSize;
};

struct tagSTITCSETSTATUSTABLE {
    LONG lDeviceType, lDeviceNumber, lStatus;
};

// tagSTISTEPNAME and tagSTISTEPNUMBER have the same fields.
struct tagSTISTEPNAME {
    USHORT wPattern;
    USHORT wSfcBlockNumber;
    USHORT wSfcStepNumber;
    DWORD dwSequenceStepNumber;
};
struct tagSTISTEPNUMBER {
    USHORT wPattern;
    USHORT wSfcBlockNumber;
    USHORT wSfcStepNumber;
    DWORD dwSequenceStepNumber;
};

struct tagSTIREMOTESTATUS {
    USHORT wAllStation;
    LONG lStatus;
    LONG lClearMode;
    LONG lSignalMode;
    LONG lTargetUnit;
};

// The two records of three 16-bit words.
struct tagSTISFCSTEPBREAK {
    USHORT wBlockNo, wStepNo, wCycle;
};
struct tagSTITCVALUE {
    SHORT sTCKind, sTCNo, sTCValue;
};

struct tagSTIOFFLINETESTSTATUS {
    USHORT wStatus;
    USHORT wDeviceXSize;
    USHORT wDeviceYSize;
    USHORT* lpwDeviceNo;  // wDeviceXSize + wDeviceYSize values, task memory
};

struct tagSTIPARTSRUNSTATUS {
    LONG lFlag;
    LONG lBreakFactor;
    LPWSTR wFileName;  // returned, task memory
    LONG lBreakStepNo;
    LONG lRestLoop;
};

struct tagSTIFILELIST {
    USHORT wFileType;
    LPWSTR wFileName;
    BYTE cAttribute;
    USHORT wLastTime;
    USHORT wLastDay;
    LONG lFileSize;
    LPWSTR wTitleData;
};

struct tagSTIFILELIST2 {
    USHORT wFileType;
    LPWSTR wFileName;
    LPWSTR lpwszExtra;
    BYTE cAttribute;
    USHORT wLastTime;
    USHORT wLastDay;
    LONG lFileSize;
    LPWSTR wTitleData;
};

struct tagSTICOMMONHEADER {
    LPWSTR wTitle;
    LONG lCpuType;
    LONG lProgramType;
};

struct tagSTIPROGRAMINFORMATION {
    LPWSTR wProgramName;
    BYTE cAttribute;
    USHORT wInformationBit;
    BYTE cProgramType;
    BYTE cData[7];
};

struct tagSTIEDBOPEN {
    LPWSTR lpcwszFolder;
    LONG lEngineType;
    LPWSTR lpcwszProjectName;
    LONG lCreateFlag;
    LPWSTR lpcwszTitle;
    LONG lCpuType;
};

struct tagSTIINFORMATION {
    LONG lCpuType;
    LPWSTR lpwszTitle;
};

struct tagSTIINSTRUCTIONLIST {
    BYTE lpcName[32];
    BYTE ucDeviceCount;
    BYTE ucPcode;
    BYTE ucPcodeDetail;
    BYTE ucCondition;
    USHORT usDevicePosition;
};

struct tagSTICHAMDAT {
    BYTE ucBranch;
    BYTE ucCirCode;
    USHORT usMcode;
    USHORT usChamOff;
    USHORT usChamStep;
};

struct tagSTISFCCHAMDAT {
    BYTE cChamClass;
    USHORT wChamStatus;
};
struct tagSTISFCSTEPDAT {
    BYTE cStepFlag;
    USHORT wSubNumber;
    USHORT wActSeqSize;
    USHORT wActSeqOff;
};
struct tagSTISFCTRANDAT {
    BYTE cTranFlag;
    USHORT wCondSeqSize;
    USHORT wCondSeqOff;
};
struct tagSTISFCLDDAT {
    SHORT sLadSize;
    BYTE* lpcLadData;  // sLadSize bytes
};

struct tagSTIRUNWRITEBLOCKS {
    tagSTISTEPNAME stStepName;
    LONG lOffsetStep;
    LONG lPreSize;
    BYTE* lpcPreCode;  // lPreSize bytes
    LONG lChgSize;
    BYTE* lpcChgCode;  // lChgSize bytes
};

struct tagSTITCSETVALUENAME {
    tagSTISTEPNAME stIStepName;
    LONG lOffsetStep;
    BYTE* lpcPreTCCode;  // lPreSize bytes
    LONG lPreSize;
    BYTE* lpcChgTCCode;  // lChgSize bytes
    LONG lChgSize;
};

// The telephone line set-up records (SetupTEL, GetTELStatus) and the call-back record.
struct tagSTITELSTATUS {
    USHORT wDisconnectTime;
    BYTE cDeviceKind;
    USHORT wDeviceValue;
    LPWSTR lpwszStatusDevice;
    BYTE cTelKind;
    BYTE cRedialTimes;
    BYTE cRedialInterval;
    BYTE cChangeNumber;
    LPWSTR lpwszATCommand;
    LPWSTR lpwszPassword;
};
struct tagSTITELNUMBER {
    BYTE cDataKind;
    LPWSTR wTelNumber;
    BYTE cOutSideNumber;
};
struct tagSTITELCOMMONINF {
    tagSTITELNUMBER stIMasterTelNumber[2];
    LPWSTR lpwszTriggerDevice;
    USHORT wTriggerCondition;
    USHORT wTriggerValue;
    LPWSTR lpwszRecordDevice;
};
struct tagSTITELENTRYMESINF {
    BYTE cWaitingTime;
    LPWSTR wMessage;
    BYTE cMessageLength;
};
struct tagSTITELCPUMESINF {
    BYTE cWainingTime;
    LPWSTR lpwszMessageDevice;
    USHORT wDeviceSize;
};
struct tagSTICALLBACKINF {
    USHORT wCallBack;
    USHORT wDisconnectTime;
    USHORT wDelayTime;
    LPWSTR wTelNumber;
};

// Records of the later interfaces, named after the operations that use them.
struct tagSTIDEVICEOPERATION {
    LPWSTR lpwszText1;
    USHORT wValue1;
    LONG lValue2;
    LPWSTR lpwszText2;
    BYTE cValue3;
    BYTE cValue4;
    BYTE cData[8];
};
struct tagSTICPULISTONETHER {
    BYTE cData1[4];
    BYTE cData2[4];
    BYTE cData3[6];
    LPWSTR lpwszText1;
    LPWSTR lpwszText2;
    LPWSTR lpwszText3;
};
struct tagSTIDRIVECAPACITYINFORMATION {
    USHORT wValue1, wValue2, wValue3;
    LONG lValue4, lValue5;
};
struct tagSTIDRIVEINFORMATIONLARGESIZE {
    LONGLONG llValue1;
    LONGLONG llValue2;
};
struct tagSTIDATALOGGINGFILE {
    LPWSTR lpwszFileName;
    LONG lSize;
    BYTE* lpcData;  // lSize bytes
};
struct tagSTIACCESSPROCEDURERESULT {
    USHORT wValue1;
    USHORT wValue2;
};

static_assert(sizeof(tagSTIDEVICESET) == 4);
static_assert(sizeof(tagSTIDEVNAME) == 6);
static_assert(sizeof(tagSTIEDEVNAME) == 10);
static_assert(sizeof(tagSTICPUTIME) == 14);
static_assert(sizeof(tagSTIMULTIPLEINFORMATION) == 16);
static_assert(sizeof(tagSTISTEPNUMBER) == 12);
static_assert(sizeof(tagSTIREMOTESTATUS) == 20);

// One entry of an entry-list file as a client passes and receives it: two 16-bit values and two
// wide texts (the reader's texts are task memory, each freed by the client).
struct tagSTIENTRYLIST {
    USHORT wValue1;
    USHORT wValue2;
    LPWSTR lpszText1;
    LPWSTR lpszText2;
};

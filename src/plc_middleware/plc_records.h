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

static_assert(sizeof(tagSTIDEVICESET) == 4);
static_assert(sizeof(tagSTIDEVNAME) == 6);
static_assert(sizeof(tagSTIEDEVNAME) == 10);
static_assert(sizeof(tagSTICPUTIME) == 14);
static_assert(sizeof(tagSTIMULTIPLEINFORMATION) == 16);
static_assert(sizeof(tagSTISTEPNUMBER) == 12);
static_assert(sizeof(tagSTIREMOTESTATUS) == 20);

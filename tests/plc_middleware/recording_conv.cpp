// A recording stand-in of the code converter: every entry of the converter's entry table, each
// recording its name (with the instance and the first argument for Open) and answering 0, Open
// and Close answering the results set by the test. RECCONV_MODULE names the module in the record ("G" or
// "KD"); RECCONV_WITHOUT_GETSTEPSIZE leaves that entry out of the exports.
#include <cstdint>
#include <cstring>
#include <string>

#include "outside/plc/abi/plc_library_abi.h"

#define RECCONV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string calls;
std::int32_t openResult = 0;
std::int32_t closeResult = 0;
std::int32_t straResult = 0;  // what the sampling trace's conversion into a buffer answers
// What the ladder and SFC readings report into their caller's areas (0: they write nothing): the
// ladder's row count (the text size of the first pass being the same number) and the SFC ladder
// data's length, so a test can show a converter reporting more than the areas hold.
std::int32_t reportedRows = 0;
std::int32_t reportedLadderLength = 0;
void Record(const char* name) { calls += std::string(RECCONV_MODULE) + ":" + name + ";"; }
}  // namespace

RECCONV_EXPORT const char* PlcRecConvCalls() { return calls.c_str(); }
RECCONV_EXPORT void PlcRecConvClear() {
    calls.clear();
    straResult = 0;
    reportedRows = 0;
    reportedLadderLength = 0;
}
RECCONV_EXPORT void PlcRecConvSetOpenResult(std::int32_t result) { openResult = result; }
RECCONV_EXPORT void PlcRecConvSetCloseResult(std::int32_t result) { closeResult = result; }

RECCONV_EXPORT int32_t ObjectNew() {
    Record("ObjectNew");
    return std::strcmp(RECCONV_MODULE, "KD") == 0 ? 0x2000 : 0x1000;
}
RECCONV_EXPORT int32_t ObjectDelete(PLC_H) {
    Record("ObjectDelete");
    return 0;
}
RECCONV_EXPORT int32_t Open(PLC_H instance, PLC_I type, PLC_I) {
    calls += std::string(RECCONV_MODULE) + ":Open(" + std::to_string(instance) + "," + std::to_string(type) + ");";
    return openResult;
}
RECCONV_EXPORT int32_t Close(PLC_H) {
    Record("Close");
    return closeResult;
}
// The sampling trace's conversion to the common layout: recorded with its trace pattern and source
// size; the size query answers 8 bytes, the conversion into a buffer the result the test set.
RECCONV_EXPORT void PlcRecConvSetStraResult(std::int32_t result) { straResult = result; }
RECCONV_EXPORT int32_t ChangeCPUStraToCommon(PLC_H, PLC_I pattern, PLC_P, PLC_I size, PLC_P target, PLC_IP targetSize) {
    calls += std::string(RECCONV_MODULE) + ":ChangeCPUStraToCommon(" + std::to_string(pattern) + "," +
             std::to_string(size) + "," + (target ? "buffer" : "null") + ");";
    if (target == nullptr) {
        *targetSize = 8;
        return 0;
    }
    return straResult;
}
RECCONV_EXPORT void PlcRecConvSetReported(std::int32_t rows, std::int32_t ladderLength) {
    reportedRows = rows;
    reportedLadderLength = ladderLength;
}
RECCONV_EXPORT int32_t ChangePToLDcode(PLC_H, PLC_IP, PLC_P, PLC_IP, PLC_P reply, PLC_I, PLC_I) {
    Record("ChangePToLDcode");
    if (reportedRows != 0 && reply != nullptr) {
        auto* r = static_cast<std::uint8_t*>(reply);
        r[0] = 0;
        r[1] = static_cast<std::uint8_t>(reportedRows);
    }
    return 0;
}
RECCONV_EXPORT int32_t ChangePToSFCcode(PLC_H, PLC_IP, PLC_P, PLC_IP, PLC_P, PLC_P ladder) {
    Record("ChangePToSFCcode");
    if (reportedLadderLength != 0 && ladder != nullptr) {
        const auto length = static_cast<std::uint16_t>(reportedLadderLength);
        std::memcpy(ladder, &length, 2);
    }
    return 0;
}
RECCONV_EXPORT int32_t OpenTransLDR(PLC_H, PLC_I, PLC_I, PLC_I) {
    Record("OpenTransLDR");
    return openResult;
}

#define RECCONV_ENTRY(name, args)      \
    RECCONV_EXPORT int32_t name args { \
        Record(#name);                 \
        return 0;                      \
    }
#define PLC_CONV_ENTRY(name, words, args) RECCONV_ENTRY_##name(name, args)
// The entries above are written out; every other one records itself.
#define RECCONV_SKIP(name, args)
#define RECCONV_ENTRY_ObjectNew RECCONV_SKIP
#define RECCONV_ENTRY_ObjectDelete RECCONV_SKIP
#define RECCONV_ENTRY_Open RECCONV_SKIP
#define RECCONV_ENTRY_OpenTransLDR RECCONV_SKIP
#define RECCONV_ENTRY_name RECCONV_ENTRY
#define RECCONV_ENTRY_Close RECCONV_SKIP
#define RECCONV_ENTRY_SetVersion RECCONV_ENTRY
#define RECCONV_ENTRY_ChangePToMcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeMToPcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeILToPcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangePToILcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangePToILcodeDev RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeLDToPcode2 RECCONV_ENTRY
#define RECCONV_ENTRY_ChangePToLDcode RECCONV_SKIP
#define RECCONV_ENTRY_ChangeSFCToPcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangePToSFCcode RECCONV_SKIP
#define RECCONV_ENTRY_ChangeMiconToPcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangePcodeToMicon RECCONV_ENTRY
#define RECCONV_ENTRY_GetErrorOffset RECCONV_ENTRY
#ifdef RECCONV_WITHOUT_GETSTEPSIZE
#define RECCONV_ENTRY_GetStepSize RECCONV_SKIP
#else
#define RECCONV_ENTRY_GetStepSize RECCONV_ENTRY
#endif
#define RECCONV_ENTRY_ChangeTextToDevcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeDevToTextcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeTextToEdevcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeEdevToTextcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeTextToDevcodeDetailER RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeDevToTextcodeDetailER RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeTextToEdevcodeDetailER RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeEdevToTextcodeDetailER RECCONV_ENTRY
#define RECCONV_ENTRY_ChangePToDevcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeDevToPcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangePToEdevcode RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeEdevToPcode RECCONV_ENTRY
#define RECCONV_ENTRY_CheckDeviceKind RECCONV_ENTRY
#define RECCONV_ENTRY_CheckEDeviceKind RECCONV_ENTRY
#define RECCONV_ENTRY_CheckDeviceRange RECCONV_ENTRY
#define RECCONV_ENTRY_CheckEDeviceRange RECCONV_ENTRY
#define RECCONV_ENTRY_ReadDeviceRange RECCONV_ENTRY
#define RECCONV_ENTRY_FindInstructionList RECCONV_ENTRY
#define RECCONV_ENTRY_CheckInstructionCode2 RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeLDRToTesselData RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeTesselToLDRData RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCADToTesselData RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeTesselToCADData RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCommonProgToCPU RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUProgToCommon RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCommonProgToCPURun RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCommonSfcProgToCPU RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCommonSfcProgToCPURun RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUSfcProgToCommon RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCommonParamToCPU RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUParamToCommon RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCommonComtToCPU RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUComtToCommon RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCommonDevmemToCPU RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUDevmemToCommon RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCommonStraToCPU RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUStraToCommon RECCONV_SKIP
#define RECCONV_ENTRY_ChangeCommonSltToCPU RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUSltToCommon RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCommonSfcStraToCPU RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUSfcStraToCommon RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUFileToCommon RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUBreakToCommon RECCONV_ENTRY
#define RECCONV_ENTRY_ChangeCPUErrorToCommon RECCONV_ENTRY
#define RECCONV_ENTRY_GetSignalFlowTable RECCONV_ENTRY
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY

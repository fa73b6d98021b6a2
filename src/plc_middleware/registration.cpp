#include "plc_middleware/registration.h"

#include <cstdint>

#include "platform/com/com.h"
#include "plc_middleware/module_state.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace {

PLC_X RegistrationWord(const void* pointer) { return reinterpret_cast<PLC_X>(pointer); }

HRESULT RegistrationAnswer(std::int32_t result, LONG& code) {
    code = result;
    return result == 0 ? S_OK : E_FAIL;
}

// The library's answer; the binder's not-loaded code without a binder.
template <typename Call>
HRESULT CallLibrary(LONG& code, Call call) {
    if (!CommLibrary) return RegistrationAnswer(PLC_COMM_NOT_LOADED, code);
    return RegistrationAnswer(call(*CommLibrary), code);
}

}  // namespace

HRESULT RegisterProgramMonitor(PLC_H handle, LONG /*drive*/, const char16_t* fileName, LONG& code) {
    AnsiTextHolder file;
    if (!file.SetFromWide(fileName)) {
        code = kOutOfMemory;
        return E_OUTOFMEMORY;
    }
    return CallLibrary(code, [&](CommLibraryBinder& comm) {
        return comm.ProgramMonitorRegist(handle, 1, RegistrationWord(file.Get()));
    });
}

HRESULT FreeProgramMonitor(PLC_H handle, LONG& code) {
    return CallLibrary(code, [&](CommLibraryBinder& comm) { return comm.ProgramMonitorRegist(handle, 0, 0); });
}

HRESULT RegisterReadCondition(PLC_H handle, LONG triggerFlag, LONG stepFlag, LONG /*drive*/, const char16_t* fileName,
                              const tagSTISTEPNUMBER* step, const char16_t* wordDevice, USHORT wordMask,
                              USHORT wordData, const char16_t* bitDevice, LONG bitFlag, LONG& code) {
    AnsiTextHolder file, word, bit;
    if (!file.SetFromWide(fileName) || !word.SetFromWide(wordDevice ? wordDevice : u"") ||
        !bit.SetFromWide(bitDevice ? bitDevice : u"")) {
        code = kOutOfMemory;
        return E_OUTOFMEMORY;
    }
    PlcStepName stepTwin{};
    if (step != nullptr) StepNameToLibrary(*step, stepTwin);
    return CallLibrary(code, [&](CommLibraryBinder& comm) {
        return comm.RandomReadConditionRegist(handle, 1, triggerFlag, stepFlag, RegistrationWord(file.Get()),
                                              step ? RegistrationWord(&stepTwin) : 0, RegistrationWord(word.Get()),
                                              wordMask, wordData, RegistrationWord(bit.Get()), bitFlag);
    });
}

HRESULT FreeReadCondition(PLC_H handle, LONG& code) {
    return CallLibrary(code, [&](CommLibraryBinder& comm) {
        return comm.RandomReadConditionRegist(handle, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    });
}

}  // namespace twr::plcmw

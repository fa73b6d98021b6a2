// The registrations of program monitoring and condition reading that the device access control
// interfaces of the communication and the monitoring object share. Each calls the communication
// library through CommLibrary with the instance `handle` of the calling object, stores the
// library's code in `code` and answers S_OK for code 0, else E_FAIL. A text that cannot be
// converted gives 0x10000011 and E_OUTOFMEMORY, with no library call.
#pragma once
#include "outside/plc/abi/plc_library_abi.h"
#include "platform/wintypes.h"
#include "plc_middleware/plc_records.h"

namespace twr::plcmw {

// ProgramMonitorRegist(handle, 1, ANSI file name); the drive is not passed.
HRESULT RegisterProgramMonitor(PLC_H handle, LONG drive, const char16_t* fileName, LONG& code);
// ProgramMonitorRegist(handle, 0, null).
HRESULT FreeProgramMonitor(PLC_H handle, LONG& code);
// RandomReadConditionRegist(handle, 1, trigger flag, step flag, ANSI file name or null, the
// 10-byte step twin (null without a step record), ANSI word device, word mask, word data, ANSI bit
// device, bit flag); a null word or bit device is passed as an empty text; the drive is not passed.
HRESULT RegisterReadCondition(PLC_H handle, LONG triggerFlag, LONG stepFlag, LONG drive, const char16_t* fileName,
                              const tagSTISTEPNUMBER* step, const char16_t* wordDevice, USHORT wordMask,
                              USHORT wordData, const char16_t* bitDevice, LONG bitFlag, LONG& code);
// RandomReadConditionRegist(handle, 0, 0, 0, null, null, null, 0, 0, null, 0).
HRESULT FreeReadCondition(PLC_H handle, LONG& code);

}  // namespace twr::plcmw

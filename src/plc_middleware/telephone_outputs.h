// The outputs GetTELStatus hands its client from a set-up block read back: the status record with
// its three texts, and ten records each of the common entries, the entry messages and the CPU
// messages with their texts, all in COM task memory owned by the client.
#pragma once
#include <cstdint>

#include "plc_middleware/plc_records.h"
#include "plc_middleware/telephone_block.h"

namespace twr::plcmw {

// Fills the outputs from `setup`: 0, or 0x10000011 when a block cannot be had (each is taken only
// when the module's allocator grants one, so FailAllocationAt reaches them); then everything made
// so far is freed again, the pointers are null and the counts 0.
std::int32_t HandOutTelephoneSetup(const TelephoneSetup& setup, tagSTITELSTATUS& status, LONG& commonCount,
                                   tagSTITELCOMMONINF*& common, LONG& entryCount, tagSTITELENTRYMESINF*& entries,
                                   LONG& cpuCount, tagSTITELCPUMESINF*& cpus);

}  // namespace twr::plcmw

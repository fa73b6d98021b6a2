// Twin references: a 4-byte field of a library record that the 32-bit layout gives to a pointer
// cannot hold a pointer on this 64-bit build, so it holds a 32-bit number from one process-wide
// table instead. The middleware and every own library link the shared library twr_plc_abi, so both
// sides resolve the same numbers. 0 stands for null. A reference carries its slot's generation: once
// dropped it resolves to null, also after its slot holds another pointer.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A new reference to `pointer` (0 for null, or when the table is full).
uint32_t PlcTwinRefPut(const void* pointer);
// The pointer a live reference stands for; null for 0, a dropped or an unknown reference.
void* PlcTwinRefGet(uint32_t reference);
// Ends a reference (0 and unknown references are ignored).
void PlcTwinRefDrop(uint32_t reference);

#ifdef __cplusplus
}
#endif

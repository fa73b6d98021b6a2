// The records of the compiler interface. The compiler object hands them to the compiler library as
// they come, so the unit, link result, P-code, P-code information, progress and address structure
// records are the library's own native structs (outside/plc/abi/plc_compiler_records.h, texts ANSI,
// pointers of this build); the two records passed by value are declared here.
#pragma once
#include "outside/plc/abi/plc_compiler_records.h"
#include "platform/wintypes.h"

// The compiler init record: the project folder (ANSI, "" for none), the CPU type and a value the
// compiler keeps for later use (0).
struct tagSTICOMPILERINIT {
    const char* lpszProjectFolder;
    LONG lCpuType;
    LONG lReserved;
};

// The compile settings record: a block of settings bytes and eleven pairs of 16-bit values.
struct tagSTICOMPILESETTINGS {
    LONG lSize;
    BYTE* lpcData;
    SHORT sPairs[22];
};

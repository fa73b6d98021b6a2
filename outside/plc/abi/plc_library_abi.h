// The one interface between the PLC middleware and its outside libraries (communication library,
// code converter, compiler, product and project databases): the argument kinds, the result codes,
// and for every entry of every library a function type generated from its entry table
// (plc_*_entries.def), so a name, an argument kind or an argument count cannot drift between the
// library that exports an entry and the binder that calls it.
//
// Conventions: every entry uses C linkage and returns a 32-bit code (0 = success); instance handles
// and values are 32-bit; buffers, texts and records are native pointers. A record field of 4 bytes
// that holds a pointer carries a twin reference (plc_twin_ref.h).
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Argument kinds of the entry tables.
typedef uint32_t PLC_H;             // library instance handle (from ObjectNew)
typedef int32_t PLC_I;              // 32-bit value
typedef int32_t* PLC_IP;            // 32-bit result or 32-bit array
typedef uint16_t* PLC_WP;           // array of 16-bit words
typedef void* PLC_P;                // record or buffer in the library's layout
typedef const char* PLC_S;          // ANSI text
typedef const char* const* PLC_T;   // text object: the address of a field holding a text's address
typedef const char* const* PLC_TA;  // array of text objects
typedef const char16_t* PLC_WS;     // wide (UTF-16) text
typedef intptr_t PLC_X;             // a word whose kind is not fixed yet: a 32-bit value or a pointer

// Records passed by value.
#pragma pack(push, 1)
typedef struct PlcTransientPath {  // the 302-byte transient path record
    uint16_t kind;
    uint8_t head[4];
    uint8_t path[296];
} PlcTransientPath;
#pragma pack(pop)
typedef struct PlcCompileRecord {  // the compiler's 96-byte record
    uint32_t words[24];
} PlcCompileRecord;

// The product database's field-information record (read only by that library; native layout, so
// its 32-bit size of 16 bytes does not hold on a 64-bit build).
typedef struct PlcFieldInformation {
    int32_t callerWord;
    int32_t fieldCount;
    char** fieldNames;
    int32_t* fieldTypes;
} PlcFieldInformation;

// The device-name entries of a device-memory transfer: a u32 count N, then N 8-byte entries
// {text (a twin reference to the device name, "D100"), 32-bit value (the device's word count)}.
// The middleware creates the block with the count and the entries zeroed; the code converter fills
// them, allocating each text and registering its reference; PlcDeviceNameEntriesRelease frees the
// texts, drops the references and zeroes the fields.
#pragma pack(push, 1)
typedef struct PlcDeviceNameEntry {
    uint32_t text;
    int32_t value;
} PlcDeviceNameEntry;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(PlcDeviceNameEntry) == 8 && offsetof(PlcDeviceNameEntry, value) == 4, "PlcDeviceNameEntry");
#endif
// An entry of a list of sized buffers (the ladder software's data entries): {u32 size, u32 buffer
// (a twin reference; 0 until the buffer is allocated)}.
typedef struct PlcSizedBuffer {
    uint32_t size;
    uint32_t buffer;
} PlcSizedBuffer;
#ifdef __cplusplus
static_assert(sizeof(PlcSizedBuffer) == 8, "PlcSizedBuffer");
#endif
// Frees what the code converter allocated in the block {u32 count, entries} (null is ignored).
void PlcDeviceNameEntriesRelease(void* entries);

// Function types: PlcComm_<name>_Fn, PlcConv_<name>_Fn, PlcProjDb_<name>_Fn, PlcProDb_<name>_Fn,
// PlcCompiler_<name>_Fn.
#define PLC_COMM_ENTRY(name, words, args) typedef int32_t(*PlcComm_##name##_Fn) args;
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY
#define PLC_CONV_ENTRY(name, words, args) typedef int32_t(*PlcConv_##name##_Fn) args;
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY
#define PLC_PROJDB_ENTRY(name, words, args) typedef int32_t(*PlcProjDb_##name##_Fn) args;
#include "outside/plc/abi/plc_projdb_entries.def"
#undef PLC_PROJDB_ENTRY
#define PLC_PRODB_ENTRY(name, words, args) typedef int32_t(*PlcProDb_##name##_Fn) args;
#include "outside/plc/abi/plc_prodb_entries.def"
#undef PLC_PRODB_ENTRY
#define PLC_COMPILER_ENTRY(name, words, args) typedef int32_t(*PlcCompiler_##name##_Fn) args;
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY

// Codes every library shares.
#define PLC_COMM_NOT_SUPPORTED 0x01800001  // the communication library: entry not covered / refused by the PLC
#define PLC_COMM_NOT_LOADED 0x01800004     // binder answers while the library is not loaded
#define PLC_DB_NOT_LOADED 0x03000004
#define PLC_CONV_NOT_LOADED 0x04000004
#define PLC_COMPILER_NOT_LOADED 0x05000004

// The communication library's own codes (outside/plc/README.md).
#define PLC_COMM_NO_PLC 0x01808001             // no PLC at the address
#define PLC_COMM_REFUSED 0x01808002            // connection refused
#define PLC_COMM_LINK_LOST 0x01808003          // the connection ended during an exchange
#define PLC_COMM_TIMEOUT 0x01808004            // no answer within lTimeOut
#define PLC_COMM_CPU_MISMATCH 0x01808005       // the PLC is of another CPU type
#define PLC_COMM_PASSWORD_MISMATCH 0x01808006  // remote password wrong or missing
#define PLC_COMM_DEVICE_INVALID 0x01808007     // device name invalid
#define PLC_COMM_RANGE_EXCEEDED 0x01808008     // device number or count beyond the PLC's range
#define PLC_COMM_PROTOCOL_TYPE 0x01808009      // protocol type not supported
#define PLC_COMM_ARGUMENT 0x0180800A           // argument invalid (null pointer, bad count, unknown handle)
#define PLC_COMM_PROTOCOL_ERROR 0x0180800B     // a reply the request does not allow
#define PLC_COMM_NOT_OPEN 0x0180800C           // no open session on this instance
#define PLC_COMM_NO_STATION 0x0180800D         // no field-network master or remote station there
#define PLC_COMM_PROCEDURE_BUSY 0x0180800E     // an access procedure runs (or none was started)
#define PLC_COMM_PROCEDURE_FAILED 0x0180800F   // a wait step of the procedure timed out
#define PLC_COMM_NO_FILE 0x01808020            // no such file on the drive
#define PLC_COMM_PROGRAM_MISMATCH 0x01808021   // a run-write's pre-change code is not what the program holds
#define PLC_COMM_NO_SET_VALUE 0x01808022       // the program holds no OUT of that timer or counter
#define PLC_COMM_SIGNAL_MISMATCH 0x01808023    // a signal-flow table that does not match the code sent
#define PLC_COMM_LAYOUT_INVALID 0x01808024     // a program or parameter block not of the PLC's layout
#define PLC_COMM_SYSTEM_FILE 0x01808030        // a system file: not deleted, its attribute not changed
#define PLC_COMM_DRIVE_FULL 0x01808031         // the write would go beyond the drive's capacity
#define PLC_COMM_JOB_STATE 0x01808032          // a backup or drive copy already runs, or none runs
#define PLC_COMM_FOLDER_STATE 0x01808033       // a folder already there, missing or not empty
// The remote operations:
#define PLC_COMM_STATUS_INVALID 0x01808040         // a status flag, mode or operation the PLC does not take
#define PLC_COMM_NOT_REGISTERED 0x01808041         // a read or free of a registration that is not there
#define PLC_COMM_KEYWORD_PROTECTED 0x01808042      // a file read without the keyword that protects it
#define PLC_COMM_KEYWORD_MISMATCH 0x01808043       // a keyword registration or release with a wrong keyword
#define PLC_COMM_RUN_STATE 0x01808044              // not in this run state, or no such stored program
#define PLC_COMM_NOT_SFC 0x01808045                // no SFC program in the file, or no such block or step
#define PLC_COMM_UNIT_STATE 0x01808046             // a unit-change step out of its sequence
#define PLC_COMM_CARD_STATE 0x01808047             // a memory-card step out of its sequence
#define PLC_COMM_KEYWORD_OTHER_FORM 0x01802017     // KeywordSetting: no file of the drive holds that keyword
#define PLC_COMM_TRACE_NOT_REGISTERED 0x01808050   // no trace registered there (run, trigger)
#define PLC_COMM_TRACE_NOT_FINISHED 0x01808051     // a result read before its trace finished
#define PLC_COMM_TRACE_STATE 0x01808052            // a registration while it runs, a trigger while it does not
#define PLC_COMM_TRACE_INVALID 0x01808053          // a condition not of the PLC's trace layout
#define PLC_COMM_LOGGING_STATE 0x01808054          // a logging setting registered, not registered or not running
#define PLC_COMM_LOGGING_FILE_REGISTER 0x01808055  // a logging setting naming the current file register
#define PLC_COMM_NO_SETTING 0x01808056             // no such logging setting
#define PLC_COMM_LOGGING_INVALID 0x01808057        // a setting's data not of the logging layout
#define PLC_COMM_CLOCK_INVALID 0x01808060          // an impossible date or time: the clock not changed
#define PLC_COMM_NO_NETWORK_UNIT 0x01808070        // no loop network of that unit or network number
#define PLC_COMM_STATION_OFF 0x01808071            // the station is off the network
#define PLC_COMM_NO_ETHERNET_UNIT 0x01808072       // the PLC has no Ethernet unit
#define PLC_COMM_NO_PING_ANSWER 0x01808073         // no answer to the ping from that address
#define PLC_COMM_NO_BOARD 0x01808074               // no PC interface board of the session's unit type
#define PLC_COMM_NO_CONTROLLER 0x01808075          // no general controller
#define PLC_COMM_CONTROLLER_REQUEST 0x01808076     // a general-controller request not of its protocol
#define PLC_COMM_PORT_UNAVAILABLE 0x01808080       // the serial port of the open record cannot be opened or set
#define PLC_COMM_LINE_BUSY 0x01808081              // the telephone unit's line is busy (a call in progress)

#ifdef __cplusplus
}  // extern "C"

namespace twr::plc {

// Count of 32-bit argument words an entry type takes: a scalar or pointer is one word, a record
// passed by value its size rounded up to 4-byte words.
template <typename T>
constexpr int ArgWords() {
    if constexpr (sizeof(T) <= 8 && !__is_class(T))
        return 1;
    else
        return static_cast<int>((sizeof(T) + 3) / 4);
}
template <typename F>
struct EntryWords;
template <typename... A>
struct EntryWords<int32_t (*)(A...)> {
    static constexpr int value = (0 + ... + ArgWords<A>());
};

}  // namespace twr::plc

// The tables' word counts agree with their argument lists.
#define PLC_CHECK_WORDS(prefix, name, words) \
    static_assert(twr::plc::EntryWords<prefix##_##name##_Fn>::value == (words), #name ": argument words");
#define PLC_COMM_ENTRY(name, words, args) PLC_CHECK_WORDS(PlcComm, name, words)
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY
#define PLC_CONV_ENTRY(name, words, args) PLC_CHECK_WORDS(PlcConv, name, words)
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY
#define PLC_PROJDB_ENTRY(name, words, args) PLC_CHECK_WORDS(PlcProjDb, name, words)
#include "outside/plc/abi/plc_projdb_entries.def"
#undef PLC_PROJDB_ENTRY
#define PLC_PRODB_ENTRY(name, words, args) PLC_CHECK_WORDS(PlcProDb, name, words)
#include "outside/plc/abi/plc_prodb_entries.def"
#undef PLC_PRODB_ENTRY
#define PLC_COMPILER_ENTRY(name, words, args) PLC_CHECK_WORDS(PlcCompiler, name, words)
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY
#undef PLC_CHECK_WORDS
#endif

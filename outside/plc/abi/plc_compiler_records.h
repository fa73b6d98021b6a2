// The compiler library's records as native structs (only the compiler reads them, so they have no
// fixed 32-bit offsets; a text is an ANSI text, a "bytes" field a pointer to its count of bytes).
// Texts and arrays an entry hands out are task memory (CoTaskMemAlloc): the client frees every text
// of an entry, every block, and the array.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The language kind of a compile unit that the compiler compiles: the instruction-list text.
#define PLC_COMPILER_LANGUAGE_IL 1

// The compile unit record {n, bytes[n], text, four values}: the source, the unit's name, the
// language kind and three values the model does not use.
typedef struct PlcCompileUnit {
    int32_t sourceSize;
    const uint8_t* source;
    const char* unitName;
    int32_t language;
    int32_t values[3];
} PlcCompileUnit;

// A link result entry {i32, text, i32}: 0 or the unit's code, the unit's name, its first step in
// the linked program (-1 when it is not in it).
typedef struct PlcLinkResult {
    int32_t result;
    char* unitName;
    int32_t firstStep;
} PlcLinkResult;

// The 8-byte block of a progress entry {text, i32}: the source line's text and its length.
typedef struct PlcProgressDetail {
    char* text;
    int32_t length;
} PlcProgressDetail;

// A progress entry: what the last compile or link reported, per message.
typedef struct PlcProgressEntry {
    int32_t severity;  // 0 information, 1 error
    int32_t result;    // 0 or the code of the error
    int32_t line;      // the source line (from 1), 0 for none
    char* unitName;
    int32_t step;  // the step in the unit or program, -1 for none
    char* message;
    int32_t reserved1, reserved2;
    char* programName;          // the linked program, null for a compile message
    PlcProgressDetail* detail;  // the source line, null for none
    int32_t reserved3;
} PlcProgressEntry;

// A P-code entry {i32, text, n1, bytes[n1], n2, bytes[n2], n3, bytes[n3]}: 0 or the code, the
// program's name, its code in the common program layout, its code in the PLC's program layout, and
// its instruction-list text (without terminator).
typedef struct PlcPCodeEntry {
    int32_t result;
    char* programName;
    int32_t commonSize;
    uint8_t* common;
    int32_t plcSize;
    uint8_t* plc;
    int32_t textSize;
    uint8_t* text;
} PlcPCodeEntry;

// The 16-byte block of a P-code information entry {i32, text, i32, i32}.
typedef struct PlcPCodeInfoBlock {
    int32_t value;  // a unit: 0; a device kind: its device code; a label: 0
    char* name;     // the unit, the device kind or "<unit>.<label>"
    int32_t first;  // the first step, the lowest device number, the label's step
    int32_t count;  // the steps, the numbers from the lowest to the highest, 0
} PlcPCodeInfoBlock;

// A P-code information entry: 0 or the code, the program's name, its steps, its stream bytes, and
// its units, device kinds and labels as arrays of blocks with their counts.
typedef struct PlcPCodeInfoEntry {
    int32_t result;
    char* programName;
    int32_t steps;
    int32_t streamBytes;
    int32_t unitCount;
    PlcPCodeInfoBlock* units;
    int32_t deviceCount;
    int32_t reserved1;
    PlcPCodeInfoBlock* devices;
    int32_t labelCount;
    int32_t reserved2;
    PlcPCodeInfoBlock* labels;
} PlcPCodeInfoEntry;

// The 64-byte address structure record: fifteen 32-bit values and four characters.
typedef struct PlcAddressStructure {
    int32_t notation;     // 1 IEC, 2 device notation
    int32_t deviceCode;   // the model's device code
    int32_t widthClass;   // 1 bit, 2 word, 3 32-bit
    int32_t number;       // the device number (the first of a 32-bit pair)
    int32_t word;         // IEC: the word (a bit address) or the address
    int32_t bit;          // IEC: the bit of a bit address, -1 for a word address
    int32_t reserved[9];  // 0
    char area;            // 'I', 'Q' or 'M'
    char size;            // 'X', 'W' or 'D'
    char reserved2[2];    // 0
} PlcAddressStructure;

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(PlcAddressStructure) == 64, "PlcAddressStructure");
#endif

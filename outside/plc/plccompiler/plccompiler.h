// The compiler's own codes (outside/plc/README.md).
#pragma once

#define PLC_COMPILER_NOT_SUPPORTED 0x05010001  // the entry is not modelled
#define PLC_COMPILER_ARGUMENT 0x05010002       // argument invalid (null pointer, bad count, unknown handle)
#define PLC_COMPILER_ORDER 0x05010003          // out of order: no ChangeInit, no compile session, no converter
#define PLC_COMPILER_LANGUAGE 0x05010004       // language not supported
#define PLC_COMPILER_SOURCE 0x05010005         // source error (its line in the progress entries)
#define PLC_COMPILER_NOT_COMPILED 0x05010006   // a unit named in a link is not compiled
#define PLC_COMPILER_STATE_FILE 0x05010007     // the state file cannot be read or written, or does not hold
#define PLC_COMPILER_ADDRESS 0x05010008        // address invalid
#define PLC_COMPILER_LABEL 0x05010009          // label not found
#define PLC_COMPILER_NOT_LINKED 0x0501000A     // no linked program of that name
#define PLC_COMPILER_CPU_TYPE 0x0501000B       // CPU type not of the model
#define PLC_COMPILER_MEMORY 0x0501000C         // task memory could not be allocated
// A linked program longer than the PLC's program layout holds (more than 65,535 instructions): the
// code the code converter gives for the same program.
#define PLC_COMPILER_CAPACITY 0x0401000B

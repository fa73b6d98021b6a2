// The code converter's own codes (outside/plc/README.md). One source is built twice: "plcconv2.so"
// for the CPU families other than 0x200 and "plcconvKD2.so" for family 0x200.
#pragma once

#define PLC_CONV_NOT_SUPPORTED 0x04010001      // the entry is not modelled yet
#define PLC_CONV_NOT_OPENED 0x04010002         // an entry before Open
#define PLC_CONV_CPU_TYPE 0x04010003           // CPU type not supported by this build
#define PLC_CONV_ARGUMENT 0x04010004           // argument invalid (null pointer, bad count or size)
#define PLC_CONV_DEVICE_KIND 0x04010005        // device kind invalid
#define PLC_CONV_DEVICE_NUMBER 0x04010006      // device number invalid (not a number of its base, too large)
#define PLC_CONV_OUT_OF_RANGE 0x04010007       // device outside the range table
#define PLC_CONV_INPUT 0x04010008              // input inconsistent or truncated
#define PLC_CONV_NOT_REPRESENTABLE 0x04010009  // not representable in the model (a ladder it cannot draw)
#define PLC_CONV_INSTRUCTION 0x0401000A        // instruction unknown
#define PLC_CONV_CAPACITY 0x0401000B           // the result exceeds the caller's capacity
// Warnings: the conversion is complete and the caller continues.
#define PLC_CONV_UNKNOWN_PARAMETER 0x04074112  // a parameter item of a kind the model does not know, kept
#define PLC_CONV_DEVICE_SKIPPED 0x04075003     // a device outside the range table, left out

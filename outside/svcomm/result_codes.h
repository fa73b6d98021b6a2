// Result codes the simulated amplifier writes into plRet. Zero or positive is success,
// negative is an error. The automation server adds its own argument codes (0x80A0010A, ...).
#pragma once
#include "platform/wintypes.h"

namespace twr::svcomm {

constexpr LONG SV_OK = 0;
constexpr LONG SV_NOT_OPEN = static_cast<LONG>(0x80A00101);        // the link is not open
constexpr LONG SV_BAD_ARGUMENT = static_cast<LONG>(0x80A00102);    // an argument is outside its range
constexpr LONG SV_NOT_PREPARED = static_cast<LONG>(0x80A00103);    // the connect type was not set up first
constexpr LONG SV_ALREADY_OPEN = static_cast<LONG>(0x80A00104);    // the link is open already
constexpr LONG SV_UNKNOWN_SYSTEM = static_cast<LONG>(0x80A00105);  // Open with a system code no amplifier has
constexpr LONG SV_NAME_INVALID =
    static_cast<LONG>(0x80A00106);  // an amplifier name that is not four characters of its set (IsAmplifierName)
constexpr LONG SV_NOT_SUPPORTED = static_cast<LONG>(0x80A00120);  // this amplifier does not support the operation
constexpr LONG SV_LINK_LOST = static_cast<LONG>(0x80010001);      // the amplifier stopped answering
constexpr LONG SV_NO_DEVICE = static_cast<LONG>(0x80010002);      // no USB device is attached
constexpr LONG SV_NO_STATION = static_cast<LONG>(0x80010013);     // no amplifier answers at the addressed station
constexpr LONG SV_REFUSED = static_cast<LONG>(0x80010014);        // the amplifier refused the command
constexpr LONG SV_ALARM = static_cast<LONG>(0x80080100);          // an alarm is pending on the amplifier
constexpr LONG SV_ALARM_NOT_RESET =
    static_cast<LONG>(0x70080101);  // the reset left the alarm pending (cause present, or power cycle only)
constexpr LONG SV_ALARM_PENDING = static_cast<LONG>(0x70080100);    // the alarm read found an alarm (success)
constexpr LONG SV_PARAM_NO_GROUP = static_cast<LONG>(0x80070101);   // no such parameter group
constexpr LONG SV_PARAM_NO_NUMBER = static_cast<LONG>(0x80070102);  // no such parameter in the group
constexpr LONG SV_PARAM_RANGE = static_cast<LONG>(0x80070103);      // the value lies outside the parameter's range
constexpr LONG SV_PARAM_FORMAT =
    static_cast<LONG>(0x80070104);  // the value text is not a number of the parameter's kind
constexpr LONG SV_PARAM_NOT_READ = static_cast<LONG>(0x80070105);  // the parameter was not read before it was fetched
constexpr LONG SV_PARAM_NO_WRITE_SET =
    static_cast<LONG>(0x80070106);                                  // a value was staged without starting a write set
constexpr LONG SV_COMMAND_UNKNOWN = static_cast<LONG>(0x800A0101);  // raw command not known
constexpr LONG SV_COMMAND_GUARD = static_cast<LONG>(0x800A0102);    // wrong guard word, or the protected area is closed
constexpr LONG SV_COMMAND_FRAME = static_cast<LONG>(0x800A0103);    // the frame sizes or data do not fit the command
constexpr LONG SV_MONITOR_NOT_COMPLETE = static_cast<LONG>(0x80050101);  // no complete recording to read (yet)
constexpr LONG SV_MONITOR_NOT_READ = static_cast<LONG>(0x80050102);  // the point was not made available by Monitor_Read
constexpr LONG SV_MONITOR_BUSY = static_cast<LONG>(0x80050103);    // programming while a recording runs: stop it first
constexpr LONG SV_TEST_MODE_BUSY = static_cast<LONG>(0x80080101);  // another test mode is on: switch it off first
constexpr LONG SV_TEST_MODE_OFF = static_cast<LONG>(0x80080102);   // no test mode is on for this operation
constexpr LONG SV_TEST_SERVO_ON = static_cast<LONG>(0x80080103);   // motor-less operation with the servo on
constexpr LONG SV_TEST_LIMIT = static_cast<LONG>(0x8008010A);      // a speed or time constant above the maximum
constexpr LONG SV_POSITION_NOT_READY =
    static_cast<LONG>(0x80080106);  // a positioning start without the servo-on request and the ready output
constexpr LONG SV_STEP_NO_POINT =
    static_cast<LONG>(0x80080107);  // a step-feed point that the amplifier's point table does not hold
constexpr LONG SV_TEST_NO_PERMISSION =
    static_cast<LONG>(0x80080108);  // forced-output mode selected without TestRun_SetPermission(3, False) first
constexpr LONG SV_DIAG_NOT_IN_MODE = static_cast<LONG>(0x80080105);  // the self-diagnosis started outside test mode 7
constexpr LONG SV_POINT_NOT_READ = static_cast<LONG>(0x80090101);  // a point block was fetched without being read first
constexpr LONG SV_POINT_FORMAT = static_cast<LONG>(0x80090102);  // the point text is not a number of the column's form
constexpr LONG SV_POINT_RANGE = static_cast<LONG>(0x80090103);   // the point value lies outside the column's range
constexpr LONG SV_PROGRAM_BLOCK =
    static_cast<LONG>(0x80090104);  // a program block without its marker word, or a start byte above 120
constexpr LONG SV_PROGRAM_CHECKSUM = static_cast<LONG>(0x80090105);  // the program block's checksum does not match
constexpr LONG SV_PROGRAM_BUSY =
    static_cast<LONG>(0x80090106);  // programs are not taken now (write status held, positioning running)
constexpr LONG SV_DIAG_NO_ITEM = static_cast<LONG>(0x80060101);  // no such diagnosis item
// A warning (success): the load-side encoder's cable is unplugged; its diagnosis items answer an
// empty text. Not an error: the link stays, and a window polling the items goes on.
constexpr LONG SV_LOAD_ENCODER_UNPLUGGED = static_cast<LONG>(0x00060103);
constexpr LONG SV_UNIT_NOT_FITTED =
    static_cast<LONG>(0x80060102);  // no extension unit of that type code is fitted (its option card)
constexpr LONG SV_ANALYZER_RANGE = static_cast<LONG>(0x800B0101);  // a machine-analyzer setting outside its range
constexpr LONG SV_ANALYZER_NOT_READY =
    static_cast<LONG>(0x800B0102);  // not in the machine-analyzer test mode with the servo ready
constexpr LONG SV_ANALYZER_NO_DATA =
    static_cast<LONG>(0x800B0103);  // no point there: no complete stage, one running, or past its count
constexpr LONG SV_MEMORY_UNMAPPED = static_cast<LONG>(0x800C0101);   // no memory of the amplifier at that address
constexpr LONG SV_MEMORY_READ_ONLY = static_cast<LONG>(0x800C0102);  // the address lies in a constant table
constexpr LONG SV_MEMORY_WIDTH = static_cast<LONG>(0x800C0103);      // a memory access width the amplifier has not

}  // namespace twr::svcomm

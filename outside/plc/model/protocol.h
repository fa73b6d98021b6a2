// The simulated PLC's own protocol over a loopback TCP connection (outside/plc/README.md):
// request  {u32 magic "PLQ1", u16 command, u16 sequence, u32 payload length, payload}
// reply    {u32 magic "PLR1", u16 command, u16 sequence, u32 result, u32 payload length, payload}
// all little-endian. A payload length above kMaxPayload closes the connection.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace twr::plc::protocol {

constexpr std::uint32_t kRequestMagic = 0x31514C50;  // "PLQ1"
constexpr std::uint32_t kReplyMagic = 0x31524C50;    // "PLR1"
constexpr std::uint32_t kMaxPayload = 65536;
constexpr std::size_t kRequestHeader = 12;
constexpr std::size_t kReplyHeader = 16;
constexpr int kDefaultPort = 48100;

enum Command : std::uint16_t {
    kOpen =
        1,  // {u32 cpu type (0xFFFF: any), u32 station, u32 mode, u8 n, n password bytes[, u8 m, m host text bytes]}
            //   -> {u32 cpu type}
    kInitial = 2,     // {u32 mode}
    kClose = 3,       // {}
    kIdentify = 4,    // {} -> {u32 cpu type, u32 station, u32 trace pattern, u8 n, n name bytes}
    kRangeTable = 5,  // {} -> {u16 N, N x {u8 code, u8 classification, u16 count}}
    kCheck = 6,  // {u32 mode, i32 count, u8 n, n text bytes} -> {u32 code, u32 width class, u32 number, u8 n, text}
    kRead = 7,   // {u8 code, u32 number, u32 words} -> words x u16
    kWrite = 8,  // {u8 code, u32 number, u32 words, words x u16}
    // {u16 n, n x {u8 code, u32 number}} -> values, 2 or 4 bytes by width class, then {u32 the read
    // condition's result at the last scan (1 when it held), u32 the monitored step (0: none)}
    kRandomRead = 9,
    kRandomWrite = 10,  // {u16 n, n x {u8 code, u32 number, u32 value}}
    kBlocksRead = 11,   // {u16 n, n x {u8 code, u32 number, u32 words}} -> all words, block after block
    kBlocksWrite = 12,  // {u16 n, n x {u8 code, u32 number, u32 words}, all words}
    kSize = 13,         // {u8 code} -> {u32 count}
    kClear = 14,        // {u8 code, u8 n, n file name bytes}
    kRawSend = 15,      // {bytes} to the raw port (the simulated PLC's is a loop-back plug)
    kRawReceive = 16,   // {u32 room} -> at most room bytes the raw port received
    // A field-network access procedure for a remote station of the master at a start I/O number:
    // {u32 start I/O, u32 station, u32 reserved, u32 kind, u16 n, n x {u8 step kind, u8 device,
    //  u16 number, u16 value}}
    kFieldExecute = 17,
    // Its result: {u32 start I/O, u32 station, u32 reserved} -> {i32 state (-1 finished, else the
    // steps done), i32 value (the steps done), u16 n, n x {u16 step index, u16 value}}
    kFieldResult = 18,
    // The PLC's built-in Ethernet port, asked without an open session: {} -> {4 address bytes,
    // 4 subnet mask bytes, 6 MAC address bytes, u8 1 when directly connected to the PC, text CPU
    // type name, text PLC name, text comment}; "not supported" when the PLC has no Ethernet address.
    kSearch = 19,
    kBaudRate = 20,  // {} -> {u32 the baud rate of the PLC's serial port setting}
    kPassword = 21,  // {4 password bytes}: ok when they are the PLC's remote password (or it has none)

    // The PLC's stores (plcsim/plc_stores.h). Drive files by drive, type and name, in parts:
    // {u32 drive, u16 file type, u8 n, n name bytes, u32 byte offset, u32 size} -> {u32 file size,
    // size bytes} (size 0: the file size alone)
    kFilePartsRead = 32,
    kFilePartsWrite = 33,  // {u32 drive, u16 file type, u8 n, n name bytes, u32 byte offset, bytes}
    // Device initial values and device comments per drive and file, whole:
    // {u32 drive, u8 n, n name bytes} -> bytes; the write {u32 drive, u8 n, n name bytes, bytes}
    kInitialRead = 34,
    kInitialWrite = 35,
    kCommentRead = 36,
    kCommentWrite = 37,
    kMemoryRead = 38,   // {u32 address, u32 size} -> size bytes
    kMemoryWrite = 39,  // {u32 address, bytes}
    // Work devices: {u32 information number, u32 offset, u32 words} -> {u32 words the block holds
    // from the offset, words x u16}
    kWorkRead = 40,
    kWorkWrite = 41,  // {u32 information number, u32 offset, words x u16}
    // The motion unit: {u32 receive room, request bytes (none: the held answer)} -> {u32 the
    // answer's whole size, at most room bytes of it}
    kMotion = 42,
    // Special units: buffer memory {u32 start I/O, u32 address, u32 words} -> words x u16; the write
    // {u32 start I/O, u32 address, words x u16}; the command port {u32 start I/O, u32 destination
    // I/O, u32 receive room, request bytes} -> at most room bytes of {u16 status 0, u16 destination
    // I/O, the request}
    kUnitRead = 43,
    kUnitWrite = 44,
    kUnitCommand = 45,

    // Programs in the drive store (file type kProgramFileType; kind 0 a sequence program, 1 an SFC
    // program). A read {u32 drive, u8 kind, u8 n, n name bytes, u32 start step, i32 step count (-1:
    // to the end)} -> the program in the PLC's layout: whole for start 0 and count -1, else the part
    // of those steps. The write {the same fields, bytes}: whole, the file replaced; a part replaces
    // the steps it names. The newer write is the same with the write's status {..., i32 step count,
    // u32 status (1 or 3), bytes}.
    kProgramRead = 48,
    kProgramWrite = 49,
    kProgramWriteStatus = 50,
    // A run-write {u32 drive, u8 kind, u8 n, n name bytes, u32 P, P bytes of the pre-change part,
    // the changed part}: the pre-change code must be what the program (of an SFC program its code)
    // holds at its first step. Then the changed code replaces it, in the running program at once
    // when the file is the one it runs.
    // The three generations of the run-write (the oldest, the one with the timer/counter table, the
    // one with the write's status) carry the same payload.
    kRunWrite = 51,
    kRunWriteTable = 52,
    kRunWriteStatus = 53,
    // {u32 drive, u8 n, n name bytes, u8 what (0 bytes, 1 steps, 2 the program memory address of a
    // step), and for 2 u32 step} -> {u32 value}
    kProgramSize = 54,
    // Timer and counter set values: the K constants of the OUT Tn / OUT Cn instructions of the
    // program the PLC runs. {u8 device code, u32 number, u32 count} -> count x u16; the write
    // {u8 device code, u32 number, u32 count, count x u16}.
    kSetValueRead = 55,
    kSetValueWrite = 56,
    // Parameters by type per drive and file, or of the board: {u8 source (0 a drive file, 1 the
    // board), u32 drive, u8 n, n name bytes, u16 type} -> the block in the PLC's parameter layout;
    // the write {the same, bytes}. Source 2 with no more fields: the parameter information {13 x
    // u32} (main program bytes, 0, R bytes, comment bytes of drive 0, micro-code area bytes of drive
    // 0, 0, L bytes kept over a power cycle, 0, 0, 0, 0, 0, 0); source 3 the parameter address
    // {u32 the raw memory address of the parameters in effect (0: none), u32 0, u32 0}.
    kParameterRead = 57,
    kParameterWrite = 58,
    // The micro-code area of a drive: {u8 0, u32 drive, u32 start, u32 size} -> {u32 area size, size
    // bytes}; the write {u8 1, u32 drive, u32 start, bytes}.
    kMicon = 59,

    // The drive store's files with their attribute, time and date of the last change and their
    // 64-byte common header (the file's title is its header's title item). The list {u32 drive} ->
    // {u16 count, count x 54-byte PLC file entries}; a whole file written {u32 drive, u16 file type,
    // u8 n, n name bytes, bytes} (a name of at most 8 characters and an extension of at most 3);
    // copied {u32 drive, u16 file type, u8 n, n name bytes, u32 destination drive, u8 m, m name
    // bytes}; deleted {u32 drive, u16 file type, u8 n, n name bytes}; its attribute {the same, u8
    // attribute}; its header read {the same} -> 64 bytes and written {the same, 64 bytes}. A
    // system file (attribute 0x04) refuses the delete and the attribute change.
    kFileList = 60,
    kFileWrite = 61,
    kFileCopy = 62,
    kFileDelete = 63,
    kFileAttribute = 64,
    kHeaderRead = 65,
    kHeaderWrite = 66,
    // A drive erased {u32 drive}: every file but the system files goes.
    kDriveErase = 67,
    // A drive's capacity {u32 drive} -> {u32 capacity bytes, u32 bytes used}; a file write or copy
    // beyond the capacity answers kDriveFull.
    kDriveInformation = 68,
    // The jobs that take scans: {u8 operation} with 0 start a backup (the files of drive 0 copied
    // to drive kBackupDrive, one file a scan), 1 its result -> {u32 state, u32 files copied}, 2
    // cancel it -> {u32 files copied}, 3 start the redundant-drive copy (drive 0 onto drive 1, one
    // file a scan), 4 its result -> {u32 state, u32 files copied, u32 files in all}. States: 0 none
    // started, 1 running, 2 done, 3 cancelled.
    kJob = 69,
    // Folders of a drive (one level: a file "FOLDER\NAME.EXT" lies in the folder FOLDER, which must
    // be there): {u8 operation, u32 drive, u8 n, n name bytes, ...}: 0 make, 1 delete (an empty
    // folder only), 2 remove {u32 destination drive, u8 m, m new name bytes} (the folder and its
    // files move there), 3 copy (the same fields), 4 attribute {u8 attribute}.
    kFolder = 70,
    // A drive's binary area (bytes by address, beside its files and counted in what the drive
    // holds): {u8 0, u32 drive, u32 address, u32 size} -> the bytes (a part outside the area answers
    // kRangeExceeded); the write {u8 1, u32 drive, u32 address, bytes} (it may make the area longer
    // but not start beyond its end).
    kBinary = 71,
    // A file's footer {u32 drive, u16 file type, u8 n, n name bytes} -> {u32 the file's bytes, u32
    // the sum of its bytes}: what the PLC reckons from the file as it holds it.
    kFooterRead = 72,
    // A drive's capacity {u32 drive} -> {u32 capacity bytes, u32 bytes used, u16 files, u16 folders}.
    kDriveCapacityRead = 73,

    // Remote operation, registrations, keywords, SFC debugging and unit change (plcsim/
    // plc_operations.h; the status flags are the library's: 1 or 3 register, 0 or 2 free).
    // The run state {u8 operation (0 run, 1 stop, 2 pause, 3 reset, 4 step run, 5 latch clear, 6
    // system reset), u32 status flag, u16 all stations, u32 clear mode, u32 signal mode, u32 target}.
    kRemoteOperation = 80,
    // A stored program joining (0) or leaving (1) the scans: {u8 operation, u32 status flag, u8 n, n
    // name bytes, u16 mode, u32 time}.
    kRemoteProgram = 81,
    // The scan-time measurement: {u8 0, u32 flag, u8 n, n name bytes, u32 start step, u32 end step}
    // registers it, {u8 1, u32 flag} frees it, {u8 2} -> {u16 unit in microseconds, u32 first, u32
    // now, u32 max, u32 min}, {u8 3} -> {6 x u32: the scan's now, max, min, the interval's now, max,
    // min, in units of 100 microseconds}.
    kScanTime = 82,
    // Program lists {u8 list (0 the stored programs, 1 the programs in the scans), u8 0 register
    // (u32 flag) / 1 read -> {u16 count, count x {8 name bytes padded with spaces, u16 kind}}}.
    kProgramList = 83,
    // Keywords. The older form, for a whole drive: {u8 0, u32 flag, u32 drive, u8 n, old keyword, u32
    // flag value, u8 m, new keyword} and the connection's keyword {u8 1, u32 mode (4 set, 0 reset),
    // u32 drive, u8 n, keyword}.
    kKeyword = 84,
    // For a file: {u32 flag, u32 drive, u8 n, n name bytes, u16 file type, u8 m, old keyword, u32
    // flag value, u8 k, new keyword}.
    kKeywordFile = 85,
    // The 32-byte forms: {u8 0, u32 flag, u32 drive, u8 n, name, u16 file type, u32 A, A1, A2, u32 B,
    // B1, B2, u32 C} (each keyword u8 n and its bytes) and the connection's {u8 1, u32 mode, u8 n,
    // keyword 1, u8 m, keyword 2}.
    kKeyword32 = 86,
    // Registrations {u8 kind}: 0 simulation {u32 flag, u32 refreshes, u32 buffer access, u32 drive,
    // u8 n, name}; 1 parts run {u32 flag, u8 n, name, 46 x u16}; 2 parts run start/stop {u32 flag}; 3
    // the parts-run status -> {u32 flag, u32 break factor, 12 name bytes, u32 break step, u32 loops
    // left}; 4 skip run {u32 flag, u8 n, name, u16 count, count x u16}.
    kRegistration = 87,
    kDriveArrange = 88,  // {u32 drive}
    // {u8 0, u32 value 1, u32 value 2, u32 flag (0 or 128)} changes the system; {u8 1} -> {u32 value 1,
    // u32 value 2} of the last change.
    kSystemChange = 89,
    kDeviceBackup = 90,  // {u8 0 back up the devices / 1 delete the backup}
    // The memory card {u8 operation}: 0 prepare {u32 value}, 1 start {4 x u32, 33 text bytes}, 2
    // restore, 3 the data size {u32 value} -> {u32 bytes}.
    kMemoryCard = 91,
    // SFC debugging of the SFC program the PLC runs {u8 operation, ...}: 0 block run {u32 block, u32
    // flag}, 1 step run, 2 one-step run, 3 step end, 4 step reset {u32 block, u32 step, u32 flag}, 5
    // block end {u32 block, u32 flag}, 6 block run and 7 block end of the KD form {u16 n, n x u16
    // blocks}, 8 block breaks {u32 flag, u16 n, n x u16 blocks}, 9 step breaks {u32 flag, u16 n, n x
    // {u16 block, u16 step, u16 cycle}}.
    kSfcDebug = 92,
    // SFC status {u8 0, u32 select} -> the seven status arrays (130, 321, 3, 3, 3, 5, 3 words); {u8 1,
    // u32 drive, u8 n, name, u32 first block, u32 count} -> count words; {u8 2, u32 drive, u8 n, name,
    // u32 block, u32 step} -> {u16 count, count x u16 active steps}.
    kSfcStatus = 93,
    // Unit change (run change) per I/O number {u8 operation, u32 I/O number, ...}: 0 request {u32
    // flag, u32 backup mode}, 1 confirm -> {u32 status, u32 cycle status}, 2 cancel, 3 end, 4 request
    // (the newer) {u32 flag} -> {u32 cycle status}, 5 renew, 6 restart (as 4), 7 confirm of the newer
    // -> {u32 cycle status}.
    kUnitChange = 94,
    // Random set-value writes into a stored program {u32 drive, u8 n, n name bytes, u16 count, count x
    // {u32 step, the pre-change code, the changed code}}: each code the first 4 bytes (10 in the KD
    // form) of the M-code of the timer's or counter's coil.
    kRandomRunWrite = 95,
    kRandomRunWriteKD = 96,
    // Traces. A trace kind k (1 sampling trace, 2 status latch, 3 SFC trace, 4 program trace) and
    // a place p where a trace is registered and runs (the kind's own, or 5 the general trace).
    // Conditions and results by kind, drive and file: the condition read {u8 k, u32 drive, u8 n, n
    // name bytes} -> the condition in the PLC's trace block layout; the write {the same, the
    // block}; the result read {the same} -> the result block.
    kTraceConditionRead = 100,
    kTraceConditionWrite = 101,
    // Registration {u8 p, u8 k, i32 flag, u32 drive, u8 n, n name bytes}: flag 1 registers the
    // condition, 3 registers and runs it, 0 releases the place, 2 releases it and forgets the
    // result of its condition.
    kTraceRegist = 102,
    kTraceRun = 103,      // {u8 p, u8 1 run / 0 stop}
    kTraceStatus = 104,   // {u8 p} -> {i32 state, i32 samples held, i32 1 when the trigger was seen}
    kTraceTrigger = 105,  // {u8 p}
    kTraceResultRead = 106,
    // Data logging: 11 settings, each {drive, file name, data}, logging into a file of type 10 of
    // the drive store. The write {u32 drive, i32 flag (0 only where no setting is, 1 replace),
    // i32 b, i32 c, 11 x {u8 0 none / 1 present, u8 n, n name bytes, u32 size, size bytes}} ->
    // {u16 settings written, 11 x i32 results}; the registration {i32 flag (1 register, 0 release,
    // 2 release all), u16 settings mask (0: all)} -> {u16 settings registered, 11 x i32 results};
    // run {u8 1 run / 0 stop, u16 mask}; trigger {u16 mask}; the delete {u32 drive, i32 flag (0
    // keep the logging file, 1 delete it too), i32 b, i32 c, 11 x {u8 present, u8 n, n name
    // bytes}} -> {u16 settings deleted, 11 x i32 results}.
    kLoggingWrite = 107,
    kLoggingRegist = 108,
    kLoggingRun = 109,
    kLoggingTrigger = 110,
    kLoggingDelete = 111,

    // The CPU system. The identity {} -> {u32 CPU type, u8 n, n name bytes (at most 19), u16 m, m
    // words of the extended code}; the calendar clock {} -> {u16 year, month, day, day of the week
    // (0 Sunday), hour, minute, second} and its write {the same; the day of the week is not read};
    // the latest error {} -> the error information (layouts.h); the breakdown history {u32 drive,
    // u8 n, n name bytes} -> the history file's bytes; its clear {u16 all stations, u32 target unit};
    // the status {} -> {u16 run state (0 RUN, 1 STOP, 2 PAUSE), u16 key switch (the same), u16 the
    // minimum, u16 the last and u16 the maximum scan time in ms since RUN}; the initialisation {};
    // the memory clear {u32 type: 1 device memory, 2 the program files, 3 both}; the supported
    // functions {} -> 20 words, bit n (word n / 16, bit n % 16) set for each protocol command n the
    // PLC answers; the power units {u8 0} -> 8 x {u16 1 present / 0 none, u16 0, u32 momentary power
    // failures} and {u8 1} -> 16 words, word k the momentary power failures of power unit k; the
    // system information {u8 what, ...} (kSystemInformation); the release of every registration
    // (traces, data logging, offline tests, device operations, monitor, read condition) {}.
    kCpuIdentify = 112,
    kClockRead = 113,
    kClockWrite = 114,
    kErrorRead = 115,
    kBreakdownRead = 116,
    kBreakdownClear = 117,
    kStatusRead = 118,
    kCpuInitial = 119,
    kAllClear = 120,
    kSupportFunction = 121,
    kPowerUnits = 122,
    // {u8 0} -> the card information {512 words (1 for each unit present), 512 words (the units'
    // proper codes), 64 words 0}; {u8 1} -> the system data {8 x u32: the sizes and addresses of
    // the system areas 1, 2, 5 and 6 in raw memory}; {u8 2} -> the multiple-CPU information {u32
    // management mode 0 (one CPU), u16 the CPU's run state, 4 words: the CPU type, 0, 0, 0}; {u8 3,
    // u32 drive} the ROM transfer: the drive's files copied to the ROM drive kRomDrive; {u8 4, u32
    // 0 the CPU or 1 + the unit's slot} -> its product number (16 characters); {u8 5} -> the option
    // units {u16 0} (the model has none); {u8 6} -> the intelligent units' error logs {u32 units with
    // entries, u32 entries in all, u32 most entries a unit keeps}; {u8 7, u32 slot, u32 first entry}
    // -> {u32 entries returned, u32 entries left after them, u16 proper code, u16 start I/O, the
    // entries, 10 bytes each {u16 code, u16 slot, six BCD time bytes}}; {u8 8} clears them.
    kSystemInformation = 123,
    kRegistRelease = 124,

    // Device access control. The offline test of X and Y {u8 mode (1 force, 0 release the listed
    // devices, 2 release all), u16 n, n x {u8 device code, u32 number, u16 value}}: a forced device
    // keeps its value (device reads show it, the program's scans do not change it) until released;
    // its status {} -> {u16 1 while any device is forced else 0, u16 X count, u16 Y count, the X
    // values then the Y values, in device order}. The remote offline test {u8 1 on / 0 off, u32
    // device kind 0 to 15} and its status {} -> {u16 bit k set while kind k is on}. Device
    // operations {u8 mode (1 register, 0 release), u16 n, n x 66-byte records} -> {i32 the index
    // of a refused record, -1 none}: keyed by their first text, which names a device of the PLC;
    // with mode 0 and no records every operation goes. Their status {} -> {u32 count, count x
    // 66-byte records as registered, the status byte (offset 50) 1}. The registrations: {u8 0} the
    // program monitor off, {u8 1, u8 n, n name bytes} on a program file of drive 0; {u8 2} the read
    // condition off, {u8 3, u32 trigger flag, u32 step flag, u8 n, n file name bytes, u32 sequence
    // step (0xFFFFFFFF: none), u8 n, n word device bytes (none: no word part), u16 mask, u16 data,
    // u8 n, n bit device bytes (none: no bit part), u32 bit flag} on: evaluated at the end of every
    // scan (the word device masked equal to the data, the bit device on for a bit flag of 1 and off
    // for 0), the result and the monitored step answered with every random read.
    kOfflineTest = 125,
    kOfflineStatus = 126,
    kRemoteOffline = 127,
    kRemoteOfflineStatus = 128,
    kDeviceOperation = 129,
    kDeviceOperationStatus = 130,
    kProgramMonitor = 131,
    // The construction: one base of kBaseSlots slots holding the PLC's units in start I/O order (its
    // special units, proper code 0x0200, and its field-network master, 0x0300). {i32 designated
    // data, u32 first unit, u32 units} -> {8 words base slots created, 8 words base slots present,
    // then per unit {u16 proper code created, u16 proper code present (0: removed), u16 start I/O,
    // u16 proper code}} (a slot beyond the units: zeros).
    kConstruction = 132,
    // {u32 first unit, u32 units, u32 first CPU, u32 CPUs} -> 42 bytes per unit {u16 slot, u16
    // proper code, u16 start I/O, u16 status word, 34 name bytes} then 42 bytes per CPU {u16 CPU
    // number, u16 CPU type, u16 run state, u16 0, 34 name bytes} (a unit or CPU the PLC lacks:
    // zeros; the PLC has one CPU, number 1).
    kUnitInformation = 133,
    // {i32 designated data, u32 first unit, u32 units} -> {u16 base status (bit 0 a unit removed,
    // bit 1 a unit faulty), units x u16 status word (bit 0 removed, bit 1 faulty)}.
    kSystemStatus = 134,
    // {u32 unit} -> {u16 the unit parameter (its proper code), u16 n, n status words {status word,
    // proper code, start I/O, error log entries}}.
    kUnitStatus = 135,

    // The PLC's networks and periphery (plcsim/plc_periphery.h). The loop network {u8 operation,
    // u32 unit number, ...}: 0 network test {u32 station type, u32 station, u32 operation (1 start
    // the station's data link, 0 stop it)}; 1 loop test, 2 configuration test, 3 station-order
    // test {u32 station count (0: all)} -> the result block (outside/plc/README.md).
    kLoopTest = 136,
    // {u32 network, u32 station, u32 times, u32 watch time, data} -> {u16 sent, u16 received, u16 n,
    // the n bytes that came back the last time}.
    kCommunicationTest = 137,
    // {u8 operation, u32 network, ...}: 0 network monitor, 1 station monitor {u32 station}, 2 clear
    // the error counts {u32 station (0: all)}, 3 connection information, 4 connection order, 5 the
    // network test of a station list {u32 operation, u16 n, n x u32 stations} -> the blocks.
    kLoopMonitor = 138,
    // The Ethernet unit: the turn-around {u32 I/O, u32 network, u32 station, data} -> {text address,
    // the data}; the ping {u32 I/O, u32 network, u32 station, text address, u32 time-out}; the
    // error output {u32 I/O, u32 network, u32 station} clears the unit's error.
    kEtherTurn = 139,
    kEtherPing = 140,
    kEtherError = 141,
    // The field network's status log {u8 0 information / 1 data, u32 start I/O} -> the blocks.
    kStatusLog = 142,
    // The field Ethernet functions {u8 operation, u32 start I/O, ...} (kFieldEnet operations below).
    kFieldEnet = 143,
    // The PC interface board {u32 the session's unit type, u8 operation, ...} (kBoard operations).
    kBoard = 144,
    // The general controller {u8 0 request type {i32 type, i32 value} / 1 exchange {u32 room,
    // request bytes (none: the held answer)} -> {u32 the answer's whole size, at most room bytes}}.
    kGeneralController = 145,
};
// The periphery's commands are numbered from kFirstPeripheryCommand to kLastPeripheryCommand.
constexpr int kFirstPeripheryCommand = 136;
constexpr int kLastPeripheryCommand = 145;
// The CPU system's and the device access control's commands are numbered from kFirstCpuCommand
// to kLastCpuCommand.
constexpr int kFirstCpuCommand = 112;
constexpr int kLastCpuCommand = 135;
// The traces' and the data logging's commands are numbered from kFirstTraceCommand to
// kLastTraceCommand.
constexpr int kFirstTraceCommand = 100;
constexpr int kLastTraceCommand = 111;
constexpr int kCommandCount = 21;
// The store commands are numbered from kFirstStoreCommand to kLastCommand.
constexpr int kFirstStoreCommand = 32;
constexpr int kLastCommand = 73;
// The commands of the program and parameter transfer are numbered from kFirstProgramCommand, the
// file operations' from kFirstFileCommand.
constexpr int kFirstProgramCommand = 48;
constexpr int kFirstFileCommand = 60;
// The remote operations' commands are numbered from kFirstOperationCommand to kLastOperationCommand.
constexpr int kFirstOperationCommand = 80;
constexpr int kLastOperationCommand = 96;
// The command's name in the control and the CPU type table; empty for an unknown number.
std::string CommandName(int command);
int CommandNumber(const std::string& name);  // 0 when unknown

// Results of a reply.
enum Result : std::uint32_t {
    kOk = 0,
    kNotSupported = 1,
    kCpuMismatch = 2,
    kPasswordMismatch = 3,
    kDeviceInvalid = 4,
    kRangeExceeded = 5,
    kArgumentInvalid = 6,
    kNotOpen = 7,
    kNoStation = 8,         // no field-network master at the start I/O number, or no such station
    kProcedureBusy = 9,     // a procedure is already running for the station; none for a result read
    kProcedureFailed = 10,  // a wait step did not come true within the station's time-out
    kNoFile = 32,           // no such file on the drive
    // The program and parameter transfer:
    kProgramMismatch = 33,  // a run-write's pre-change code is not what the program holds there, or a
                            // step range that does not start and end on instructions
    kNoSetValue = 34,       // the program holds no OUT of that timer or counter
    kLayoutInvalid = 35,    // a program or parameter block that is not of the PLC's layout
    // The file operations:
    kSystemFile = 48,   // a system file (attribute 0x04): not deleted, its attribute not changed
    kDriveFull = 49,    // the write would go beyond the drive's capacity
    kJobState = 50,     // a job already runs (start), or none runs (cancel)
    kFolderState = 51,  // a folder that is already there (make, the new name), missing or not empty
    // Remote operation, registrations, keywords, SFC debugging and unit change:
    kStatusInvalid = 64,     // a status flag, mode or operation the PLC does not take
    kNotRegistered = 65,     // a read or free of a registration that is not there
    kKeywordProtected = 66,  // a file protected by a keyword read without it set for the connection
    kKeywordMismatch = 67,   // a keyword registration or release with a keyword that does not match
    kRunState = 68,          // not in this run state (a latch clear in RUN), or no such stored program
    kNotSfc = 69,            // the file holds no SFC program, or no such block or step
    kUnitState = 70,         // a unit-change step out of its sequence
    kCardState = 71,         // a memory-card step out of its sequence
    // Traces and data logging:
    kTraceNotRegistered = 80,   // no trace is registered at the place (run, trigger)
    kTraceNotFinished = 81,     // a result read before the trace of that condition finished
    kTraceState = 82,           // a registration while the place runs, a trigger while it does not run
    kTraceInvalid = 83,         // a condition not of the PLC's trace layout, or naming devices it lacks
    kLoggingState = 84,         // a setting registered (write, delete), not registered (run) or not running
    kLoggingFileRegister = 85,  // a setting naming the current file register
    kNoSetting = 86,            // no such logging setting
    kLoggingInvalid = 87,       // a setting's data not of the logging layout
    // The CPU system:
    kClockInvalid = 96,  // an impossible date or time: the clock is not changed
    // The networks and the periphery (library codes 0x01808070 on):
    kNoNetworkUnit = 112,      // no loop network of that unit or network number
    kStationOff = 113,         // the station is off the network (the control took it off)
    kNoEthernetUnit = 114,     // the PLC has no Ethernet unit
    kNoPingAnswer = 115,       // no answer to the ping from that address
    kNoBoard = 116,            // no PC interface board of the session's unit type
    kNoController = 117,       // no general controller
    kControllerRequest = 118,  // a general-controller request that is not of its protocol
};

// Little-endian writer and a bounds-checked reader of payloads.
class Writer {
public:
    void U8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void U16(std::uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void Words(const std::vector<std::uint16_t>& words) {
        const std::size_t at = bytes.size();
        bytes.resize(at + 2 * words.size());
        for (std::size_t k = 0; k < words.size(); ++k) {
            bytes[at + 2 * k] = static_cast<std::uint8_t>(words[k]);
            bytes[at + 2 * k + 1] = static_cast<std::uint8_t>(words[k] >> 8);
        }
    }
    void Text(const std::string& t) {
        U8(static_cast<std::uint32_t>(t.size()));
        bytes.insert(bytes.end(), t.begin(), t.end());
    }
    std::vector<std::uint8_t> bytes;
};

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool U8(std::uint32_t& v) {
        if (size_ - pos_ < 1) return false;
        v = data_[pos_++];
        return true;
    }
    bool U16(std::uint32_t& v) {
        std::uint32_t a = 0, b = 0;
        if (size_ - pos_ < 2) return false;
        U8(a), U8(b);
        v = a | (b << 8);
        return true;
    }
    bool U32(std::uint32_t& v) {
        std::uint32_t a = 0, b = 0;
        if (size_ - pos_ < 4) return false;
        U16(a), U16(b);
        v = a | (b << 16);
        return true;
    }
    bool Text(std::string& t) {
        std::uint32_t n;
        if (!U8(n) || size_ - pos_ < n) return false;
        t.assign(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return true;
    }
    std::size_t Left() const { return size_ - pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace twr::plc::protocol

// The network link (connect type 4): the inverter is a remote station of a PLC's field network and
// every operation is an access procedure the PLC middleware runs, a list of steps that set and wait
// for the station's remote bits (RX in, RY out) and write and read its remote registers (RWw out,
// RWr in). This file holds the step record's use, the notation's step builders, the page and code
// of a parameter number, the reply codes and one procedure builder per operation that works on the
// network; the link itself (the middleware's references, `RunAccessProcedure`) is the connection
// context's.
//
// Notation: Q(w) is the instruction request RY15 := 0; wait RX15 = 0; RWw2 := w; RY15 := 1; wait
// RX15 = 1, Q(w, d) the same with RWw3 := d after RWw2; R reads RWr2 (the reply code), D reads RWr3
// (the data); M(t) the monitor request over RY12/RX12 with t in RWw0, reading RWr0; S the page
// select Q(00FFh, page), its reply not read. With the field-network extension 0 a parameter request
// is S and then the request with its code (a write: code + 80h); with another extension the page
// travels in the upper byte of the instruction word.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "plc_middleware/plc_records.h"

namespace twr::inverter {

// Step kinds (cDevCode) and devices (cExtCode).
inline constexpr BYTE kStepRead = 0, kStepWrite = 1, kStepWait = 2;
inline constexpr BYTE kDeviceRX = 0, kDeviceRY = 1, kDeviceRWw = 2, kDeviceRWr = 3;
// Request kinds of the execute call.
inline constexpr LONG kProcedureKind = 100;
inline constexpr LONG kResetProcedureKind = 20;

// The instruction words of the station.
inline constexpr WORD kPageSelect = 0x00FF;
inline constexpr WORD kCalibrationSelector = 0x00EC;
inline constexpr WORD kNetParameterClear = 0x00FC;
inline constexpr WORD kNetReset = 0x00FD;
inline constexpr WORD kNetErrorHistoryReset = 0x00F4;
inline constexpr WORD kNetModeRead = 0x007B;
inline constexpr WORD kNetModeWrite = 0x00FB;
inline constexpr WORD kNetFrequencyRead0 = 0x006E, kNetFrequencyRead1 = 0x006D;
inline constexpr WORD kNetErrorHistoryRead = 0x0074;  // + (index - 1) / 2

struct PageAndCode {
    int page = 0;
    int code = 0;
    bool operator==(const PageAndCode&) const = default;
};
// The page and code of parameter number p (0-999).
PageAndCode ParameterPageAndCode(int p);

// The engine code of a reply word: the word itself with extension 0, its upper byte otherwise;
// 0 success, 1 80010014h, 2 80010016h, any other 80010011h.
std::int32_t ReplyCode(std::uint16_t reply, LONG extension);

// A procedure being built, in the notation above.
class AccessProcedure {
public:
    explicit AccessProcedure(LONG extension) : extension_(extension) {}
    void Write(BYTE device, WORD number, WORD value) { Add(kStepWrite, device, number, value); }
    void Wait(BYTE device, WORD number, WORD value) { Add(kStepWait, device, number, value); }
    void Read(BYTE device, WORD number) { Add(kStepRead, device, number, 0); }
    void Q(WORD instruction);
    void Q(WORD instruction, WORD data);
    void R() { Read(kDeviceRWr, 2); }
    void D() { Read(kDeviceRWr, 3); }
    void M(WORD type);
    void S(int page) { Q(kPageSelect, static_cast<WORD>(page)); }
    // The instruction word of `code` on page `page` after the page select of extension 0 (which
    // this adds), or with the page in the upper byte.
    WORD Paged(int page, int code);
    LONG Extension() const { return extension_; }
    const std::vector<tagSTIDEVNAME>& Steps() const { return steps_; }

private:
    void Add(BYTE kind, BYTE device, WORD number, WORD value);
    LONG extension_;
    std::vector<tagSTIDEVNAME> steps_;
};

// What runs a procedure: the connection context over the PLC middleware.
class AccessProcedureRunner {
public:
    virtual ~AccessProcedureRunner() = default;
    virtual LONG FieldNetExtension() const = 0;
    // Runs the steps with request kind `kind`; on success `values` holds the value of each read
    // step in order. 0, or 80010101h; `accepted` tells whether the middleware took the procedure.
    virtual std::int32_t RunAccessProcedure(const std::vector<tagSTIDEVNAME>& steps, LONG kind,
                                            std::vector<std::uint16_t>& values, bool& accepted) = 0;
};

// The procedures of the operations on the network: the checks in order, then the procedure; the
// outputs are written only on success. Engine codes.
std::int32_t NetGetParameter(AccessProcedureRunner& r, int index, int type, std::uint16_t& value);
std::int32_t NetSetParameter(AccessProcedureRunner& r, int index, LONG value);
std::int32_t NetAnalogMonitor(AccessProcedureRunner& r, int index, std::uint16_t& value);
std::int32_t NetGetAdjust(AccessProcedureRunner& r, int index, int type, std::uint16_t& analog,
                          std::uint16_t& offsetGain);
std::int32_t NetSetAdjust(AccessProcedureRunner& r, int index, int type, int analog, LONG offsetGain, int dataCode);
std::int32_t NetParameterClear(AccessProcedureRunner& r, int type);
// Success once the middleware took the procedure, whether its result could be read or not (the
// inverter may restart before it answers); 80010101h when it was refused.
std::int32_t NetReset(AccessProcedureRunner& r);
std::int32_t NetGetFrequency(AccessProcedureRunner& r, int type, std::uint16_t& frequency);
std::int32_t NetSetFrequency(AccessProcedureRunner& r, int type, LONG frequency);
// Bit 0 RX2, bit 1 RX0, bit 2 RX1, bits 3-7 RX3-RX7.
std::int32_t NetGetControl(AccessProcedureRunner& r, std::uint16_t& control);
std::int32_t NetSetControl(AccessProcedureRunner& r, int control);
std::int32_t NetSetControlRun(AccessProcedureRunner& r, int control);
std::int32_t NetSetControlStop(AccessProcedureRunner& r);
std::int32_t NetGetMode(AccessProcedureRunner& r, int& mode);
std::int32_t NetSetMode(AccessProcedureRunner& r, int mode);
std::int32_t NetGetErrorHistory(AccessProcedureRunner& r, int index, int type, std::uint16_t& content,
                                std::uint16_t& value);
std::int32_t NetClearErrorHistory(AccessProcedureRunner& r);
std::int32_t NetRead(AccessProcedureRunner& r, int type, std::uint16_t& value);
std::int32_t NetGetInput(AccessProcedureRunner& r, std::uint16_t& terminals);
std::int32_t NetGetOutput(AccessProcedureRunner& r, std::uint16_t& terminals);
std::int32_t NetGetOptionInput(AccessProcedureRunner& r, std::uint32_t& terminals);
std::int32_t NetGetOptionOutput(AccessProcedureRunner& r, std::uint16_t& terminals);
// The version text (168 in decimal) and the sub-number text ("A" to "Z" for 1-26, else "0").
std::int32_t NetGetVersion(AccessProcedureRunner& r, int type, std::string& version, std::string& subNumber);

}  // namespace twr::inverter

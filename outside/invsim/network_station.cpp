/*
 * Runs the station end of a PLC field network one scan at a time, turning the master's bits and
 * registers into calls on the inverter model. Write stores the master's outputs without acting on
 * them; Scan then applies run bits, instruction, monitor and frequency requests in that order, and
 * refreshes the status bits last. An RX handshake bit is both the acknowledgement and the memory
 * that a request has run, so the master must drop the matching RY bit before the next one. Page,
 * calibration selector and the restart countdown carry over between scans.
 */
#include "outside/invsim/network_station.h"

#include <cmath>

namespace twr::invsim {

namespace {

constexpr int kInstructionBit = 15, kMonitorBit = 12, kFrequencyBit0 = 14, kFrequencyBit1 = 13;
constexpr int kReplyDone = 0, kReplyRefused = 1, kReplyRange = 2, kReplyUnknown = 3;

// The sign is dropped and the result held at 65535, because converting a larger double to 16 bits
// is undefined.
std::uint16_t NetworkStationWord(double v) {
    const double r = std::round(std::fabs(v));
    return static_cast<std::uint16_t>(r > 65535 ? 65535 : r);
}

}  // namespace

void NetworkStation::Write(int device, int number, std::uint16_t value) {
    if (device == kStationRY && number >= 0 && number < kStationBits)
        ry_[static_cast<std::size_t>(number)] = value != 0;
    if (device == kStationRWw && number >= 0 && number < kStationRegisters)
        rww_[static_cast<std::size_t>(number)] = value;
}

std::uint16_t NetworkStation::Read(int device, int number) const {
    if (number < 0) return 0;
    const auto n = static_cast<std::size_t>(number);
    switch (device) {
    case kStationRX: return n < rx_.size() && rx_[n] ? 1 : 0;
    case kStationRY: return n < ry_.size() && ry_[n] ? 1 : 0;
    case kStationRWw: return n < rww_.size() ? rww_[n] : 0;
    case kStationRWr: return n < rwr_.size() ? rwr_[n] : 0;
    default: return 0;
    }
}

// Pages 0 to 2 do not map evenly: page 1 code 60 gives 200 and code 92 gives 900, while page 2
// code 0 gives 160 and code 40 gives 232. From page 3 on it is page * 100 + code.
int NetworkStation::NumberOf(int page, int code) {
    if (code < 0) return -1;
    switch (page) {
    case 0: return code < 100 ? code : -1;
    case 1:
        if (code < 60) return 100 + code;
        if (code < 92) return 140 + code;
        if (code < 98) return 808 + code;
        return -1;
    case 2:
        if (code < 40) return 160 + code;
        if (code < 108) return 192 + code;
        return -1;
    default: return page >= 3 && page <= 9 && code < 100 ? page * 100 + code : -1;
    }
}

int NetworkStation::ReplyOf(Refusal r) const {
    switch (r) {
    case Refusal::None: return kReplyDone;
    case Refusal::DataRange: return kReplyRange;
    default: return kReplyRefused;
    }
}

void NetworkStation::Scan() {
    // While restarting, RX is held at zero and RY is not acted on, though Write still stores it.
    // The last silent scan also clears RWr, the page and the selector, so a bit the master holds
    // on by then counts as a new request on the following scan.
    if (restartScans_ > 0) {
        if (--restartScans_ == 0) {
            rwr_ = {};
            page_ = selector_ = 0;
        }
        rx_ = {};
        return;
    }
    RunBits();
    // The instruction handshake.
    if (!ry_[kInstructionBit]) {
        rx_[kInstructionBit] = false;
    } else if (!rx_[kInstructionBit]) {
        Instruction();
        if (restartScans_ > 0) return;  // restarting: no answer
        // Set only after the reply registers are filled, so a master that waits for RX15 reads
        // finished data. While RY15 stays on, later scans skip the instruction.
        rx_[kInstructionBit] = true;
    }
    // The monitor handshake.
    if (!ry_[kMonitorBit]) {
        rx_[kMonitorBit] = false;
    } else if (!rx_[kMonitorBit]) {
        const auto value = model_.Monitor(rww_[0]);
        // A monitor type without a value reads as 0, with the handshake still completed.
        rwr_[0] = static_cast<std::uint16_t>(value.value_or(0));
        rx_[kMonitorBit] = true;
    }
    // The frequency writes.
    for (const int bit : {kFrequencyBit0, kFrequencyBit1}) {
        if (!ry_[static_cast<std::size_t>(bit)]) {
            rx_[static_cast<std::size_t>(bit)] = false;
        } else if (!rx_[static_cast<std::size_t>(bit)]) {
            // Both bits do the same write: RWw1 = 6000 sets 60.00 Hz. The reply goes to RWr2,
            // which instructions use too.
            rwr_[2] = static_cast<std::uint16_t>(ReplyOf(model_.SetFrequency(rww_[1] / 100.0)));
            rx_[static_cast<std::size_t>(bit)] = true;
        }
    }
    StatusBits();
}

void NetworkStation::RunBits() {
    // A change of the run bits commands the drive (another source may have commanded it since).
    if (ry_[0] == ryApplied_[0] && ry_[1] == ryApplied_[1]) return;
    // Remembering the applied bits makes this act on changes only; otherwise each scan would
    // override a command given from another source.
    ryApplied_[0] = ry_[0];
    ryApplied_[1] = ry_[1];
    // Both bits on means Stop, the same as both off.
    model_.Run(ry_[0] && !ry_[1] ? RunCommand::Forward : ry_[1] && !ry_[0] ? RunCommand::Reverse : RunCommand::Stop);
}

void NetworkStation::StatusBits() {
    const double hz = model_.OutputFrequencyHz();
    const unsigned out = model_.OutputTerminals();
    rx_[0] = hz > 0;
    rx_[1] = hz < 0;
    rx_[2] = (out & kOutputRunning) != 0;
    rx_[3] = (out & kOutputUpToFrequency) != 0;
    rx_[4] = false;
    rx_[5] = false;
    rx_[6] = hz != 0;
    rx_[7] = model_.Tripped();
}

void NetworkStation::HistoryRegisters() {
    const auto& history = model_.ErrorHistory();
    // The index is the upper byte, counted from 0: RWw8 = 0200h picks entry 2 and answers 3 in
    // RWr11. An index past the end answers 0 there.
    const std::size_t at = rww_[8] >> 8;
    const ErrorHistoryEntry entry = at < history.size() ? history[at] : ErrorHistoryEntry{};
    rwr_[8] = static_cast<std::uint16_t>(entry.code & 0xFF);
    rwr_[9] = static_cast<std::uint16_t>(entry.frequency & 0xFFFF);
    rwr_[10] = static_cast<std::uint16_t>(entry.current & 0xFFFF);
    rwr_[11] = static_cast<std::uint16_t>(at < history.size() ? at + 1 : 0);
    rwr_[12] = static_cast<std::uint16_t>(history.size());
}

void NetworkStation::Instruction() {
    const std::uint16_t word = rww_[2], data = rww_[3];
    const int code = word & 0xFF;
    // With extension 0 the page is the one kept from an earlier 00FFh; otherwise it travels in the
    // word, so 0305h reads parameter 305.
    const int page = extension_ == 0 ? page_ : word >> 8;
    const InverterDescription& d = model_.Description();
    int reply = kReplyDone;
    std::uint16_t out = 0;
    // A configured word of 0 never matches, so data 0 cannot trigger a clear or a reset.
    const auto byWord = [&](std::uint16_t wanted) { return wanted != 0 && data == wanted; };
    switch (code) {
    case 0xFF:
        if (extension_ == 0 && data <= 9)
            page_ = data;
        else
            reply = extension_ == 0 ? kReplyRange : kReplyUnknown;
        break;
    case 0xEC:
        if (data <= 2)
            selector_ = data;
        else
            reply = kReplyRange;
        break;
    case 0xFC:
        reply = kReplyRange;
        // The network's clear words differ from the model's own, so a match is translated to the
        // model's word for the same kind of clear.
        for (int t = 0; t < 2; ++t)
            if (byWord(d.netParamClearWords[static_cast<std::size_t>(t)]))
                reply = ReplyOf(model_.Clear(t, d.paramClearWords[static_cast<std::size_t>(t)]));
        break;
    case 0xFD:
        if (!byWord(d.resetWord)) {
            reply = kReplyRange;
            break;
        }
        model_.PowerCycle();
        // Forgetting the outputs and the applied run bits makes the master's commands count as new
        // after the restart. The early return leaves the reply registers alone, and Scan sees the
        // countdown and does not raise RX15.
        ry_ = ryApplied_ = {};
        rx_ = {};
        restartScans_ = kRestartScans;
        return;
    case 0xF4:
        if (byWord(d.errorHistoryResetWord))
            model_.ClearErrorHistory();
        else
            reply = kReplyRange;
        break;
    case 0x6E:
    case 0x6D: out = NetworkStationWord(model_.SetFrequencyHz() * 100); break;
    case 0x74:
    case 0x75:
    case 0x76:
    case 0x77: {
        const auto& history = model_.ErrorHistory();
        // Each code covers two entries: 0075h starts at entry 2 and puts entry 3 in the upper
        // byte. Missing entries read as 0.
        const std::size_t first = static_cast<std::size_t>(code - 0x74) * 2;
        const auto codeAt = [&](std::size_t i) { return i < history.size() ? history[i].code & 0xFF : 0; };
        out = static_cast<std::uint16_t>(codeAt(first) | (codeAt(first + 1) << 8));
        break;
    }
    case 0x7B: {
        const int mode = model_.OperationMode();
        // Model modes 4, 0 and 1 become 0, 1 and 2 on the network; others are offset by 10h, so
        // mode 3 reads 13h. Writes accept only the first three.
        out = static_cast<std::uint16_t>(mode == 4 ? 0 : mode == 0 ? 1 : mode == 1 ? 2 : 0x10 + mode);
        break;
    }
    case 0xFB:
        if (data > 2)
            reply = kReplyRange;
        else
            reply = ReplyOf(model_.SetOperationMode(data == 0 ? 4 : data == 1 ? 0 : 1));
        break;
    default: {
        // Writes are the read codes plus 80h, so on page 0 code 87h writes parameter 7. Codes from
        // 6Ch up that are neither writes nor handled above are unknown instructions, which is
        // decided before the parameter lookup counts.
        const bool write = code >= 0x80 && code < 0xEC;
        const int number = write ? NumberOf(page, code - 0x80) : code < 0x6C ? NumberOf(page, code) : -1;
        const ParameterSpec* spec = number >= 0 ? d.Parameter(number) : nullptr;
        if (code >= 0x6C && !write) {
            reply = kReplyUnknown;
        } else if (spec == nullptr || spec->kind == ParameterKind::ProgramStep ||
                   spec->kind == ParameterKind::StepTimeUnit) {
            reply = kReplyRange;
        } else if (!write) {
            const StoredValue& v = *model_.Read(number, true);
            if (spec->kind == ParameterKind::AnalogCalibration)
                out = static_cast<std::uint16_t>(selector_ == 0   ? v.value
                                                 : selector_ == 1 ? v.point
                                                                  : model_.AnalogInput(spec->analogInput));
            else
                out = static_cast<std::uint16_t>(v.value);
        } else {
            // Starting from the stored value keeps the half that is not written: selector 0
            // changes the value, 1 the analog point. Selector 2 ignores the data and stores the
            // present input as the point.
            StoredValue v = *model_.Read(number, true);
            if (spec->kind != ParameterKind::AnalogCalibration || selector_ == 0)
                v.value = data;
            else
                v.point = selector_ == 1 ? data : model_.AnalogInput(spec->analogInput);
            reply = ReplyOf(model_.Write(number, v, true));
        }
        break;
    }
    }
    // With a non-zero extension, reply 2 appears as 0200h. Read data is zeroed on any refusal.
    rwr_[2] = static_cast<std::uint16_t>(extension_ == 0 ? reply : reply << 8);
    rwr_[3] = reply == kReplyDone ? out : 0;
    if (extension_ == 14 || extension_ == 18) HistoryRegisters();
}

}  // namespace twr::invsim

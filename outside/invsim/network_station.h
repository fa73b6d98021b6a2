// The simulated inverter as a remote station of a PLC's field network: its remote input bits RX
// and output bits RY, its remote registers RWw (written by the master) and RWr (read by it), and
// the station's answers to them, all from the inverter model. The master writes RY and RWw and
// reads everything; at each Scan the station reacts to its outputs:
//   RY15/RX15  the instruction handshake: on RY15 the instruction word in RWw2 (page in its upper
//              byte when the extension is not 0) runs with the data in RWw3; the reply code goes
//              into RWr2 (upper byte when the extension is not 0) and read data into RWr3, then RX15
//              follows. Instructions: parameter read (code 00h-6Bh) and write (code + 80h), page
//              select 00FFh (extension 0), calibration selector 00ECh (0 the offset or gain, 1 the
//              analog point, 2 the present input), clear 00FCh, reset 00FDh (the inverter
//              restarts and answers nothing for a while), error-history reset 00F4h (each with the
//              configured word), frequency reads 006Eh and 006Dh, error history 0074h-0077h (two
//              entries' codes each, the older in the upper byte), mode read 007Bh and write 00FBh.
//              Reply codes: 0 done, 1 refused in this state (running, protected, mode), 2 out of
//              range (value, number, word), 3 unknown instruction.
//   RY14/RX14, RY13/RX13  the frequency writes with RWw1 (0.01 Hz); the reply in RWr2.
//   RY12/RX12  the monitor handshake: the monitor type in RWw0, its value in RWr0.
//   RY0-RY11   run commands (RY0 forward, RY1 reverse); RX0-RX7 the drive's state (RX0 running
//              forward, RX1 running reverse, RX2 running, RX3 up to frequency, RX6 output above
//              0 Hz, RX7 fault).
//   Extensions 14 and 18: every instruction also answers the error-history entry RWw8 >> 8 in
//              RWr8 (code), RWr9 (output frequency, 0.01 Hz), RWr10 (output current, 0.01 A),
//              RWr11 (the entries since it, itself counted) and RWr12 (the history's length).
#pragma once
#include <array>
#include <cstdint>

#include "outside/invsim/inverter_model.h"

namespace twr::invsim {

inline constexpr int kStationRX = 0, kStationRY = 1, kStationRWw = 2, kStationRWr = 3;
inline constexpr int kStationBits = 64, kStationRegisters = 16;
// The scans a reset keeps the station silent.
inline constexpr int kRestartScans = 30;

class NetworkStation {
public:
    NetworkStation(InverterModel& model, int extension) : model_(model), extension_(extension) {}

    // The master's side: RY and RWw are written (a write elsewhere is ignored), every device read.
    void Write(int device, int number, std::uint16_t value);
    std::uint16_t Read(int device, int number) const;
    // The station's reaction to its outputs, once per scan of the master.
    void Scan();

    int Extension() const { return extension_; }
    bool Restarting() const { return restartScans_ > 0; }
    InverterModel& Model() { return model_; }

private:
    void Instruction();
    // A parameter number from a page and a code; -1 when none.
    static int NumberOf(int page, int code);
    int ReplyOf(Refusal r) const;
    void RunBits();
    void StatusBits();
    void HistoryRegisters();

    InverterModel& model_;
    int extension_;
    std::array<bool, kStationBits> rx_{}, ry_{}, ryApplied_{};
    std::array<std::uint16_t, kStationRegisters> rww_{}, rwr_{};
    int page_ = 0;
    int selector_ = 0;
    int restartScans_ = 0;
};

}  // namespace twr::invsim

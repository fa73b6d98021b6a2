// The field-network master of a simulated PLC: at its start I/O number it hosts remote stations,
// each a simulated inverter (outside/invsim) of a description with its extension, and runs the
// access procedures the communication library hands it. A procedure is a list of steps (kind 0
// read a device into the result list, 1 write, 2 wait until the device has the value; devices 0
// RX, 1 RY, 2 RWw, 3 RWr); at each scan the stations update their inputs, the master runs the
// next step (a wait that has not come true stays where it is), and the stations answer its
// writes, so a procedure of n steps takes at least n scans. A wait that stays false beyond the
// station's time-out fails the procedure. One procedure per station at a time; a result read of a
// finished procedure hands over its results and ends it.
//
// A station without an inverter description is a generic station that mirrors: at the start of
// each scan its RX n takes the RY n and its RWr n the RWw n the master wrote, so what is written
// shows one scan later. A frozen station's inputs stop following (a station that never answers).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/invsim/inverter_model.h"
#include "outside/invsim/network_station.h"

namespace twr::plc {

struct FieldStationConfig {
    std::uint32_t station = 1;
    std::string inverterDescription;  // a description file of data/inverters; empty: a generic station
    int extension = 0;
    std::uint32_t timeoutMs = 1000;
};

// The generic remote station: 64 remote input and output bits, 32 remote registers each way.
class GenericStation {
public:
    static constexpr int kBits = 64, kRegisters = 32;
    // Devices as the steps name them: 0 RX, 1 RY, 2 RWw, 3 RWr; a number outside reads 0.
    std::uint16_t Read(int device, int number) const;
    // The master writes the outputs RY and RWw (the inputs are the station's own).
    void Write(int device, int number, std::uint16_t value);
    // The start of a scan: the inputs take the outputs.
    void Follow();

private:
    std::array<std::uint16_t, kBits> rx_{}, ry_{};
    std::array<std::uint16_t, kRegisters> rww_{}, rwr_{};
};

struct FieldStep {
    std::uint8_t kind = 0, device = 0;
    std::uint16_t number = 0, value = 0;
};

// What a result read answers.
struct FieldResult {
    std::int32_t state = 0;  // -1 finished, else the steps done
    std::vector<std::uint16_t> values;
};

class FieldMaster {
public:
    // Throws std::runtime_error for a description that cannot be read.
    FieldMaster(std::uint32_t startIo, const std::vector<FieldStationConfig>& stations, bool stepped);

    std::uint32_t StartIo() const { return startIo_; }
    // Protocol results (protocol.h): kOk, kNoStation, kProcedureBusy, kRangeExceeded.
    std::uint32_t Execute(std::uint32_t startIo, std::uint32_t station, const std::vector<FieldStep>& steps);
    std::uint32_t Result(std::uint32_t startIo, std::uint32_t station, FieldResult& out);
    // One scan after `ms` of PLC time.
    void Scan(std::uint32_t ms);
    // Procedures stay where they are (a station that never answers).
    void SetHang(bool hang) { hang_ = hang; }
    bool Hang() const { return hang_; }

    // A station's inverter and its network side (null for a generic station or none).
    invsim::InverterModel* Inverter(std::uint32_t station);
    invsim::NetworkStation* Station(std::uint32_t station);
    GenericStation* Generic(std::uint32_t station);
    // A frozen station's inputs stop following; false for no such station.
    bool SetFrozen(std::uint32_t station, bool frozen);
    bool Frozen(std::uint32_t station) const;
    std::vector<std::uint32_t> Stations() const;
    const FieldStationConfig* ConfigOf(std::uint32_t station) const;

private:
    struct Hosted {
        FieldStationConfig config;
        std::unique_ptr<invsim::InverterModel> model;
        std::unique_ptr<invsim::NetworkStation> station;
        std::unique_ptr<GenericStation> generic;
        bool frozen = false;
        bool running = false, failed = false, finished = false;
        std::vector<FieldStep> steps;
        std::size_t next = 0;
        std::vector<std::uint16_t> values;
        double waitedMs = 0;
    };
    Hosted* Find(std::uint32_t station);
    void Advance(Hosted& h, double ms);
    static std::uint16_t Read(const Hosted& h, int device, int number);
    static void Write(Hosted& h, int device, int number, std::uint16_t value);

    std::uint32_t startIo_;
    bool stepped_;
    bool hang_ = false;
    std::vector<std::unique_ptr<Hosted>> hosted_;
};

inline constexpr std::size_t kMaxFieldSteps = 256;

}  // namespace twr::plc

// The field-network master of a simulated PLC: at its start I/O number it hosts remote stations,
// each a simulated inverter (outside/invsim) of a description with its extension, and runs the
// access procedures the communication library hands it. A procedure is a list of steps (kind 0
// read a device into the result list, 1 write, 2 wait until the device has the value; devices 0
// RX, 1 RY, 2 RWw, 3 RWr); at each scan the stations update their inputs, the master runs the
// steps in order up to the first wait that has not come true, and the stations answer its writes. A wait that stays
// false beyond the station's time-out fails the procedure. One procedure per station at a time; a result read of a
// finished procedure hands over its results and ends it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/invsim/inverter_model.h"
#include "outside/invsim/network_station.h"

namespace twr::plc {

struct FieldStationConfig {
    std::uint32_t station = 1;
    std::string inverterDescription;  // a description file of data/inverters
    int extension = 0;
    std::uint32_t timeoutMs = 1000;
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

    invsim::InverterModel* Inverter(std::uint32_t station);
    invsim::NetworkStation* Station(std::uint32_t station);
    std::vector<std::uint32_t> Stations() const;
    const FieldStationConfig* ConfigOf(std::uint32_t station) const;

private:
    struct Hosted {
        FieldStationConfig config;
        std::unique_ptr<invsim::InverterModel> model;
        std::unique_ptr<invsim::NetworkStation> station;
        bool running = false, failed = false, finished = false;
        std::vector<FieldStep> steps;
        std::size_t next = 0;
        std::vector<std::uint16_t> values;
        double waitedMs = 0;
    };
    Hosted* Find(std::uint32_t station);
    void Advance(Hosted& h, double ms);

    std::uint32_t startIo_;
    bool stepped_;
    bool hang_ = false;
    std::vector<std::unique_ptr<Hosted>> hosted_;
};

inline constexpr std::size_t kMaxFieldSteps = 256;

}  // namespace twr::plc

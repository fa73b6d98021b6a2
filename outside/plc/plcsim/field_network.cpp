/*
 * Runs step lists against simulated remote stations, at most one step per station and scan.
 * Execute checks a list and stores it in the station's Hosted record, Scan lets the station update
 * and calls Advance, and Result reports progress or hands over the values read. A station stays
 * occupied until Result has collected the end or the failure, since only Result clears running.
 * Read and Write hide whether a GenericStation or an inverter's NetworkStation is behind the
 * number.
 */
#include "outside/plc/plcsim/field_network.h"

#include <stdexcept>

#include "outside/plc/model/protocol.h"

namespace twr::plc {

using namespace protocol;

FieldMaster::FieldMaster(std::uint32_t startIo, const std::vector<FieldStationConfig>& stations, bool stepped)
    : startIo_(startIo), stepped_(stepped) {
    for (const FieldStationConfig& c : stations) {
        auto h = std::make_unique<Hosted>();
        h->config = c;
        if (c.inverterDescription.empty()) {
            h->generic = std::make_unique<GenericStation>();
            hosted_.push_back(std::move(h));
            continue;
        }
        // The model must exist before the network station built from it. Both stay null for a
        // generic station, and Inverter and Station then return null.
        h->model = std::make_unique<invsim::InverterModel>(invsim::LoadInverterDescription(c.inverterDescription));
        h->model->SetClock(stepped);
        h->station = std::make_unique<invsim::NetworkStation>(*h->model, c.extension);
        hosted_.push_back(std::move(h));
    }
}

std::uint16_t GenericStation::Read(int device, int number) const {
    if (number < 0) return 0;
    const auto at = static_cast<std::size_t>(number);
    switch (device) {
    case 0: return at < rx_.size() ? rx_[at] : 0;
    case 1: return at < ry_.size() ? ry_[at] : 0;
    case 2: return at < rww_.size() ? rww_[at] : 0;
    case 3: return at < rwr_.size() ? rwr_[at] : 0;
    default: return 0;
    }
}

void GenericStation::Write(int device, int number, std::uint16_t value) {
    if (number < 0) return;
    const auto at = static_cast<std::size_t>(number);
    // RY is stored as 0 or 1, so a wait for any other value on a generic station's RY or RX cannot
    // come true. Writes to RX and RWr are ignored.
    if (device == 1 && at < ry_.size()) ry_[at] = value != 0 ? 1 : 0;
    if (device == 2 && at < rww_.size()) rww_[at] = value;
}

void GenericStation::Follow() {
    rx_ = ry_;
    rwr_ = rww_;
}

std::uint16_t FieldMaster::Read(const Hosted& h, int device, int number) {
    return h.generic ? h.generic->Read(device, number) : h.station->Read(device, number);
}

void FieldMaster::Write(Hosted& h, int device, int number, std::uint16_t value) {
    if (h.generic)
        h.generic->Write(device, number, value);
    else
        h.station->Write(device, number, value);
}

GenericStation* FieldMaster::Generic(std::uint32_t station) {
    Hosted* h = Find(station);
    return h ? h->generic.get() : nullptr;
}

bool FieldMaster::SetFrozen(std::uint32_t station, bool frozen) {
    Hosted* h = Find(station);
    if (h) h->frozen = frozen;
    return h != nullptr;
}

bool FieldMaster::Frozen(std::uint32_t station) const {
    for (const auto& h : hosted_)
        if (h->config.station == station) return h->frozen;
    return false;
}

FieldMaster::Hosted* FieldMaster::Find(std::uint32_t station) {
    for (auto& h : hosted_)
        if (h->config.station == station) return h.get();
    return nullptr;
}

invsim::InverterModel* FieldMaster::Inverter(std::uint32_t station) {
    Hosted* h = Find(station);
    return h ? h->model.get() : nullptr;
}

invsim::NetworkStation* FieldMaster::Station(std::uint32_t station) {
    Hosted* h = Find(station);
    return h ? h->station.get() : nullptr;
}

const FieldStationConfig* FieldMaster::ConfigOf(std::uint32_t station) const {
    for (const auto& h : hosted_)
        if (h->config.station == station) return &h->config;
    return nullptr;
}

std::vector<std::uint32_t> FieldMaster::Stations() const {
    std::vector<std::uint32_t> out;
    for (const auto& h : hosted_) out.push_back(h->config.station);
    return out;
}

std::uint32_t FieldMaster::Execute(std::uint32_t startIo, std::uint32_t station, const std::vector<FieldStep>& steps) {
    // A wrong start I/O number is answered like a missing station. All checks come before the
    // first change, so a refused list leaves a running procedure as it was.
    Hosted* h = startIo == startIo_ ? Find(station) : nullptr;
    if (!h) return kNoStation;
    if (steps.size() > kMaxFieldSteps) return kRangeExceeded;
    if (h->running) return kProcedureBusy;
    for (const FieldStep& s : steps)
        if (s.kind > 2 || s.device > 3) return kArgumentInvalid;
    h->steps = steps;
    h->next = 0;
    h->values.clear();
    h->running = true;
    h->failed = h->finished = false;
    h->waitedMs = 0;
    return kOk;
}

std::uint32_t FieldMaster::Result(std::uint32_t startIo, std::uint32_t station, FieldResult& out) {
    Hosted* h = startIo == startIo_ ? Find(station) : nullptr;
    if (!h) return kNoStation;
    // No procedure was started, or its end was already collected.
    if (!h->running) return kProcedureBusy;
    if (h->failed) {
        // The failure is told once; clearing running frees the station for the next Execute.
        h->running = false;
        return kProcedureFailed;
    }
    if (!h->finished) {
        out.state = static_cast<std::int32_t>(h->next);
        return kOk;
    }
    out.state = -1;
    out.values = h->values;
    h->running = false;
    return kOk;
}

// An empty list finishes on its first scan, and a last step sets finished in the scan that runs
// it. While hang_ is set, waits collect no time either.
void FieldMaster::Advance(Hosted& h, double ms) {
    if (!h.running || h.finished || h.failed || hang_) return;
    // One step per scan: a write, a read, or a wait that has come true.
    if (h.next < h.steps.size()) {
        const FieldStep& s = h.steps[h.next];
        if (s.kind == 1) {
            Write(h, s.device, s.number, s.value);
        } else if (s.kind == 0) {
            h.values.push_back(Read(h, s.device, s.number));
        } else if (Read(h, s.device, s.number) != s.value) {
            // Time counts for the current wait only. With a time-out of 1000 ms and scans of 100
            // ms, ten false scans reach 1000 and still pass; the eleventh makes 1100 and fails the
            // procedure.
            h.waitedMs += ms;
            if (h.waitedMs > h.config.timeoutMs) h.failed = true;
            return;
        }
        h.waitedMs = 0;
        ++h.next;
    }
    if (h.next >= h.steps.size()) h.finished = true;
}

void FieldMaster::Scan(std::uint32_t ms) {
    for (auto& h : hosted_) {
        if (h->generic) {
            // Follow runs before the step, so RY 3 written in one scan is seen as RX 3 in the
            // next.
            if (!h->frozen) h->generic->Follow();
            Advance(*h, ms);
            continue;
        }
        if (stepped_) h->model->Advance(ms);
        // The inverter's station scans before the step and again after it, so it can act on a
        // write in the same scan. A frozen station skips both, yet Advance still runs and its
        // waits can time out.
        if (!h->frozen) h->station->Scan();
        Advance(*h, ms);
        if (!h->frozen) h->station->Scan();
    }
}

}  // namespace twr::plc

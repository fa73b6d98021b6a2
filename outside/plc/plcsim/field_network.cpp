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
        h->model = std::make_unique<invsim::InverterModel>(invsim::LoadInverterDescription(c.inverterDescription));
        h->model->SetClock(stepped);
        h->station = std::make_unique<invsim::NetworkStation>(*h->model, c.extension);
        hosted_.push_back(std::move(h));
    }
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
    if (!h->running) return kProcedureBusy;
    if (h->failed) {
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

void FieldMaster::Advance(Hosted& h, double ms) {
    if (!h.running || h.finished || h.failed || hang_) return;
    while (h.next < h.steps.size()) {
        const FieldStep& s = h.steps[h.next];
        if (s.kind == 1) {
            h.station->Write(s.device, s.number, s.value);
        } else if (s.kind == 0) {
            h.values.push_back(h.station->Read(s.device, s.number));
        } else if (h.station->Read(s.device, s.number) != s.value) {
            h.waitedMs += ms;
            if (h.waitedMs > h.config.timeoutMs) h.failed = true;
            return;
        }
        h.waitedMs = 0;
        ++h.next;
    }
    h.finished = true;
}

void FieldMaster::Scan(std::uint32_t ms) {
    for (auto& h : hosted_) {
        if (stepped_) h->model->Advance(ms);
        h->station->Scan();
        Advance(*h, ms);
        h->station->Scan();
    }
}

}  // namespace twr::plc

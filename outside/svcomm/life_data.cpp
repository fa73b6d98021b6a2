// The life of each station of the simulated amplifier: its power-on time and its number of
// power-ons, and its absolute encoder (the machine's feedback position over an absolute offset,
// so the absolute position survives a power cycle and a new process). Kept in the state file's
// section "lifeData" ({"<station>": {"powerOnMs", "powerOns", "absolute", "home", "name"}}) by the same
// locked read-modify-write as the other sections; the counts are added as increments under the
// lock, so two processes do not lose each other's time or count.
#include <cmath>
#include <iostream>

#include <nlohmann/json.hpp>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/state_file.h"

namespace twr::svcomm {

namespace {

std::optional<LONG> LifeStationKey(const std::string& text) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const LONG station = std::stol(text);
    return station <= 31 ? std::optional<LONG>(station) : std::nullopt;
}

}  // namespace

void SimulatedAmplifier::AdoptLife(const nlohmann::json& section) {
    if (!section.is_object()) return;
    for (const auto& [key, entry] : section.items()) {
        const auto station = LifeStationKey(key);
        if (!station || !entry.is_object()) continue;
        LifeData& d = life_[*station];
        auto number = [&](const char* name, double fallback) {
            const auto it = entry.find(name);
            return it != entry.end() && it->is_number() ? it->get<double>() : fallback;
        };
        d.powerOnMs = std::max(0.0, number("powerOnMs", d.powerOnMs));
        d.powerOns = static_cast<LONG>(std::max(0.0, number("powerOns", d.powerOns)));
        d.absolute = number("absolute", d.absolute);
        d.home = number("home", d.home);
        if (const auto it = entry.find("name"); it != entry.end() && it->is_string()) d.name = it->get<std::string>();
        d.absoluteSaved = entry.contains("absolute");
    }
}

void SimulatedAmplifier::UpdateLife(const std::vector<LONG>& stations,
                                    const std::function<void(LONG, LifeData&)>& change) {
    std::lock_guard lock(mutex_);
    if (stateFile_.empty()) {
        for (LONG s : stations) change(s, life_[s]);
        return;
    }
    StateFileLock fileLock(stateFile_);
    std::string text;
    const StateFileRead read = ReadStateFileText(stateFile_, text);
    nlohmann::json doc = {{"format", 2}, {"stations", nlohmann::json::object()}};
    if (read == StateFileRead::READ) {
        nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_object() && parsed.contains("stations")) {
            doc = std::move(parsed);
            if (doc.contains("lifeData")) AdoptLife(doc["lifeData"]);
        } else {
            SetAsideUnreadableState();
        }
    } else if (read == StateFileRead::FAILED) {
        SetAsideUnreadableState();
    }
    for (LONG s : stations) {
        LifeData& d = life_[s];
        change(s, d);
        nlohmann::json& entry = doc["lifeData"][std::to_string(s)];
        entry = {{"powerOnMs", d.powerOnMs}, {"powerOns", d.powerOns}, {"absolute", d.absolute}, {"home", d.home}};
        if (!d.name.empty()) entry["name"] = d.name;
    }
    if (!WriteStateFileText(stateFile_, doc.dump(1) + "\n") && !saveFailureReported_) {
        saveFailureReported_ = true;
        std::cerr << "svcomm: the state file " << stateFile_.string()
                  << " cannot be written; the power-on counts and the absolute position last only as long as the "
                     "process\n";
    }
}

void SimulatedAmplifier::CountMaking() {
    std::vector<LONG> stations;
    {
        std::lock_guard lock(mutex_);
        const std::set<LONG> answering = AnsweringStations();
        stations.assign(answering.begin(), answering.end());
        absoluteOffset_.clear();
    }
    UpdateLife(stations, [this](LONG s, LifeData& d) {
        ++d.powerOns;
        // The machine starts at 0: its absolute position is the one kept.
        absoluteOffset_[s] = d.absolute;
        d.absoluteSaved = true;
    });
}

void SimulatedAmplifier::CountPowerCycle(const std::vector<LONG>& stations, double nowMs,
                                         const std::map<LONG, double>& feedback) {
    double elapsed = 0;
    {
        std::lock_guard lock(mutex_);
        elapsed = nowMs >= lifeCountedMs_ ? nowMs - lifeCountedMs_ : nowMs;
        lifeCountedMs_ = nowMs;
    }
    UpdateLife(stations, [&](LONG s, LifeData& d) {
        d.powerOnMs += elapsed;
        ++d.powerOns;
        const auto it = feedback.find(s);
        absoluteOffset_[s] += it != feedback.end() ? it->second : 0.0;
        d.absolute = absoluteOffset_[s];
        d.absoluteSaved = true;
    });
}

LONG SimulatedAmplifier::PowerOnHours(LONG station) {
    // The clock first, outside the amplifier's lock (the machines read the amplifier under theirs).
    const double now = motion_->TimeMs();
    std::vector<LONG> stations;
    double elapsed = 0;
    {
        std::lock_guard lock(mutex_);
        // A clock started again counts from its start.
        elapsed = now >= lifeCountedMs_ ? now - lifeCountedMs_ : now;
        lifeCountedMs_ = now;
        const std::set<LONG> answering = AnsweringStations();
        stations.assign(answering.begin(), answering.end());
        if (!answering.count(station)) stations.push_back(station);
    }
    UpdateLife(stations, [&](LONG, LifeData& d) { d.powerOnMs += elapsed; });
    std::lock_guard lock(mutex_);
    return static_cast<LONG>(std::floor(life_[station].powerOnMs / 3600000.0));
}

LONG SimulatedAmplifier::PowerOnCount(LONG station) {
    std::lock_guard lock(mutex_);
    return life_[station].powerOns;
}

std::int64_t SimulatedAmplifier::AbsolutePosition(LONG station) {
    const double feedback = motion_->State(station).feedbackPosition;
    double absolute = 0;
    bool moved = false;
    {
        std::lock_guard lock(mutex_);
        absolute = absoluteOffset_[station] + feedback;
        const LifeData& d = life_[station];
        moved = !d.absoluteSaved || std::llround(d.absolute) != std::llround(absolute);
    }
    // Kept when it moved, so that a new process finds the encoder where it stands.
    if (moved) {
        UpdateLife({station}, [&](LONG, LifeData& d) {
            d.absolute = absolute;
            d.absoluteSaved = true;
        });
    }
    return std::llround(absolute);
}

std::int64_t SimulatedAmplifier::HomePosition(LONG station) {
    std::lock_guard lock(mutex_);
    return std::llround(life_[station].home);
}

}  // namespace twr::svcomm

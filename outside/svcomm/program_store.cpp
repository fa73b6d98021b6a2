// The simulated amplifier's positioning programs: each station's block, its place in the state
// file, the control's damage to it, and the program operations of a link.
#include "outside/svcomm/program_store.h"

#include <cstdint>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/state_file.h"

namespace twr::svcomm {

namespace {

constexpr int kChecksumWord = kProgramBlockWords - 1;

SimulatedAmplifier::ProgramWords EmptyBlock() {
    SimulatedAmplifier::ProgramWords block{};
    block[0] = kProgramMarker;
    block[kChecksumWord] = ProgramBlockChecksum(block.data());
    return block;
}

// A changed word keeps the block's checksum in agreement, unless the checksum itself is changed.
void ChangeWord(SimulatedAmplifier::ProgramWords& block, int index, LONG word) {
    block[static_cast<std::size_t>(index)] = word;
    if (index != kChecksumWord) block[kChecksumWord] = ProgramBlockChecksum(block.data());
}

}  // namespace

LONG ProgramBlockChecksum(const LONG* block) {
    std::uint32_t sum = 0;
    for (int i = 0; i < kChecksumWord; ++i) sum += static_cast<std::uint32_t>(block[i]);
    return static_cast<LONG>(sum);
}

LONG CheckProgramBlock(const LONG* block) {
    if (block[0] != kProgramMarker) return SV_PROGRAM_BLOCK;
    for (int w = 121; w <= 122; ++w)
        for (int shift = 0; shift < 32; shift += 8)
            if (((static_cast<std::uint32_t>(block[w]) >> shift) & 0xFF) > 120) return SV_PROGRAM_BLOCK;
    if (ProgramBlockChecksum(block) != block[kChecksumWord]) return SV_PROGRAM_CHECKSUM;
    return SV_OK;
}

// ---------------------------------------------------------------- the amplifier's store

SimulatedAmplifier::ProgramWords SimulatedAmplifier::Programs(LONG station, const ModelDescription& model) const {
    std::lock_guard lock(mutex_);
    if (auto s = programs_.find(station); s != programs_.end())
        if (auto t = s->second.find(model.type); t != s->second.end()) return t->second;
    return EmptyBlock();
}

LONG SimulatedAmplifier::WritePrograms(LONG station, const ModelDescription& model, const ProgramWords& block) {
    if (const LONG r = CheckProgramBlock(block.data()); r != SV_OK) return r;
    std::lock_guard lock(mutex_);
    ProgramWords kept = block;
    for (const auto& [index, word] : heldProgramWords_) ChangeWord(kept, index, word);
    KeepPrograms(station, model.type, kept);
    return SV_OK;
}

void SimulatedAmplifier::KeepPrograms(LONG station, int type, const ProgramWords& block) {
    std::lock_guard lock(mutex_);
    programs_[station][type] = block;
    if (station >= 0) SavePrograms(station);
}

void SimulatedAmplifier::PlacePrograms(const ProgramWords& block) {
    std::lock_guard lock(mutex_);
    KeepPrograms(Station(), Model().type, block);
}

LONG SimulatedAmplifier::SetProgramWord(int index, LONG word) {
    if (index < 0 || index >= kProgramBlockWords) return SV_BAD_ARGUMENT;
    std::lock_guard lock(mutex_);
    const LONG station = Station();
    ProgramWords block = Programs(station, Model());
    ChangeWord(block, index, word);
    KeepPrograms(station, Model().type, block);
    return SV_OK;
}

LONG SimulatedAmplifier::HoldProgramWord(int index, LONG word) {
    std::lock_guard lock(mutex_);
    if (index == -1) {
        heldProgramWords_.clear();
        return SV_OK;
    }
    if (index < 0 || index >= kProgramBlockWords) return SV_BAD_ARGUMENT;
    heldProgramWords_[index] = word;
    return SV_OK;
}

// The state file's section "programBlocks": {"<station>": {"<model type>": [the 126 words as
// signed numbers]}}, the blocks written. A file without it leaves the blocks as they are; a block
// of another length or with words that are not 32-bit numbers is left out.
void SimulatedAmplifier::AdoptPrograms(const nlohmann::json& blocks, LONG except) {
    if (!blocks.is_object()) return;
    for (const auto& [stationText, types] : blocks.items()) {
        const std::string& key = stationText;
        if (key.empty() || key.size() > 2 || key.find_first_not_of("0123456789") != std::string::npos) continue;
        const LONG station = std::stol(key);
        if (station > 31 || station == except || !types.is_object()) continue;
        for (const auto& [typeText, words] : types.items()) {
            if (!words.is_array() || words.size() != kProgramBlockWords) continue;
            ProgramWords block{};
            bool good = true;
            for (std::size_t i = 0; good && i < block.size(); ++i) {
                good = words[i].is_number_integer();
                if (!good) break;
                const auto v = words[i].get<std::int64_t>();
                good = v >= std::numeric_limits<LONG>::min() && v <= std::numeric_limits<LONG>::max();
                if (good) block[i] = static_cast<LONG>(v);
            }
            if (good) programs_[station][std::atoi(typeText.c_str())] = block;
        }
    }
}

void SimulatedAmplifier::SavePrograms(LONG station) {
    if (stateFile_.empty()) return;
    StateFileLock lock(stateFile_);
    std::string text;
    const StateFileRead read = ReadStateFileText(stateFile_, text);
    nlohmann::json doc = {{"format", 2}, {"stations", nlohmann::json::object()}};
    if (read == StateFileRead::READ) {
        nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_object() && parsed.contains("stations")) {
            doc = std::move(parsed);
            if (doc.contains("programBlocks")) AdoptPrograms(doc["programBlocks"], station);
        } else {
            SetAsideUnreadableState();
        }
    } else if (read == StateFileRead::FAILED) {
        SetAsideUnreadableState();
    }
    nlohmann::json types = nlohmann::json::object();
    for (const auto& [type, block] : programs_[station]) types[std::to_string(type)] = block;
    doc["programBlocks"][std::to_string(station)] = std::move(types);
    if (!WriteStateFileText(stateFile_, doc.dump(1) + "\n") && !saveFailureReported_) {
        saveFailureReported_ = true;
        std::cerr << "svcomm: the state file " << stateFile_.string()
                  << " cannot be written; the programs last only as long as the process\n";
    }
}

// ---------------------------------------------------------------- a link's operations

LONG LinkSession::ProgramRead(LONG top, LONG size, LONG* words) {
    if (LONG r = Ready(); r < 0) return r;
    if (top != 0 || size != kProgramBlockWords || !words) return SV_BAD_ARGUMENT;
    const StoreTarget where = Target();
    const SimulatedAmplifier::ProgramWords block = amp_.Programs(where.offline ? -1 : Station(), Model());
    std::copy(block.begin(), block.end(), words);
    return SV_OK;
}

LONG LinkSession::ProgramWrite(LONG top, LONG size, const LONG* words) {
    if (LONG r = Ready(); r < 0) return r;
    if (top != 0 || size != kProgramBlockWords || !words) return SV_BAD_ARGUMENT;
    const StoreTarget where = Target();
    if (!where.offline && amp_.PositioningWritesRefused(Station())) return SV_PROGRAM_BUSY;
    SimulatedAmplifier::ProgramWords block{};
    std::copy(words, words + kProgramBlockWords, block.begin());
    return amp_.WritePrograms(where.offline ? -1 : Station(), Model(), block);
}

}  // namespace twr::svcomm

/*
 * Reads a tab-separated channel list into a table indexed by channel code, and converts result
 * samples to display values. LoadSimChannelFile fills the table through ReadSimChannelLines;
 * OfferedSimChannels and SimDivChoices then take their choices from its entries. ChannelValue does
 * not use the table: it picks a shared result vector by code and scales one sample, with the
 * shared pulse count or rated torque where needed.
 */
#include "simulation/sim_channels.h"

#include "app/app_state.h"
#include "params/param_services.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "simulation/simulation_run.h"

namespace twr::simulation {

namespace {

// The decimal value the result factors are defined with (not a full-precision 2 pi).
constexpr double kTwoPi = 6.283185308;

enum class SignalKind { None, Speed, Position, Torque };

struct ResultSignal {
    const std::vector<double>* samples = nullptr;
    SignalKind kind = SignalKind::None;
};

ResultSignal SignalOf(int code) {
    switch (code) {
    case 1: return {&SimResultCh1, SignalKind::Speed};
    case 2: return {&SimResultCh2, SignalKind::Position};
    case 3: return {&SimResultCh3, SignalKind::Speed};
    case 4: return {&SimResultCh4, SignalKind::Torque};
    case 51: return {&SimResultCh51, SignalKind::Position};
    case 52: return {&SimResultCh52, SignalKind::Position};
    case 53: return {&SimResultCh53, SignalKind::Speed};
    case 54: return {&SimResultCh54, SignalKind::Speed};
    case 55: return {&SimResultCh55, SignalKind::Torque};
    case 56: return {&SimResultCh56, SignalKind::Torque};
    default: return {};
    }
}

// Gives the position just after the count-th tab, or npos if the line has fewer tabs. With
// one-letter fields, a count of 1 gives 2.
std::size_t NthTab(const std::string& line, int count) {
    std::size_t at = 0;
    for (int k = 0; k < count; ++k) {
        at = line.find('\t', at);
        if (at == std::string::npos) return at;
        ++at;
    }
    return at;
}

}  // namespace

std::string GetTabField(const std::string& line, int n) {
    const std::size_t begin = NthTab(line, n - 1);
    if (begin == std::string::npos) return {};
    const std::size_t end = line.find('\t', begin);
    return text::Trim(line.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
}

std::string GetTabRest(const std::string& line, int n) {
    const std::size_t begin = NthTab(line, n - 1);
    if (begin == std::string::npos) return {};
    return text::Trim(line.substr(begin));
}

void ReadSimChannelLines(const std::vector<std::string>& lines, SimChannelTable& table) {
    table.fill({});
    for (const std::string& raw : lines) {
        const std::string line = params::ReplaceTextForUnit(raw, "0", 0);
        const std::string field1 = GetTabField(line, 1);
        // The code takes two characters and the name starts at the fourth, so a shorter field is
        // refused before substr(3). A blank line therefore ends the whole read.
        if (field1.size() < 3) throw vb::VbError(vb::VbErrInvalidCall);
        // The code comes from the untrimmed line but the name from the trimmed field, so a line
        // has to start with its code. A repeated code overwrites the earlier entry.
        const double code = vb::Val(text::Left(line, 2));
        if (code < 0 || code >= kSimChannelCount) throw vb::VbError(vb::VbErrInvalidCall);
        SimChannelEntry& e = table[static_cast<std::size_t>(code)];
        e.Name = field1.substr(3);
        e.Unit = GetTabField(line, 2);
        e.DefaultDiv = GetTabField(line, 3);
        e.DivList = GetTabRest(line, 4);
    }
}

void LoadSimChannelFile(SimChannelTable& table) {
    table.fill({});
    ReadSimChannelLines(text::ReadAllLines(app::DataFolder + "Msiminf.dat"), table);
}

std::vector<int> OfferedSimChannels(const SimChannelTable& table, bool showAll) {
    std::vector<int> codes;
    for (int code = 0; code <= kSimChannelLastCode; ++code) {
        // An empty name marks an unused code. The result follows ascending codes, not the order of
        // the lines.
        if (table[static_cast<std::size_t>(code)].Name.empty()) continue;
        if (!showAll && code >= kSimChannelFullListFrom) continue;
        codes.push_back(code);
    }
    return codes;
}

std::vector<std::string> SimDivChoices(const SimChannelEntry& entry) {
    std::vector<std::string> items;
    if (entry.DivList.empty()) return items;
    for (const std::string& item : text::Split(entry.DivList, "\t"))
        if (!text::Trim(item).empty()) items.push_back(item);
    return items;
}

double ChannelValue(int code, std::int32_t n) {
    const ResultSignal signal = SignalOf(code);
    // Unknown codes and sample numbers outside the vector give 0, which a caller cannot tell from
    // a real 0.
    if (!signal.samples || n < 0 || static_cast<std::size_t>(n) >= signal.samples->size()) return 0;
    const double v = (*signal.samples)[static_cast<std::size_t>(n)];
    switch (signal.kind) {
    // Radians per second become revolutions per minute: 314.159 gives about 3000.
    case SignalKind::Speed: return v * 60 / kTwoPi;
    case SignalKind::Position: return v * SimPulsesPerRev / kTwoPi;
    case SignalKind::Torque: return SimRatedTorque == 0 ? 0 : v * 100 / SimRatedTorque;
    case SignalKind::None: break;
    }
    return 0;
}

}  // namespace twr::simulation

#include "graph/channel_lists.h"

#include <cmath>

#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "comm/board_scan.h"
#include "comm/station_selection.h"
#include "graph/graph_state.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

std::string NoBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

bool Within(const std::vector<SignalItem>& items, int p) { return p >= 0 && p < static_cast<int>(items.size()); }

}  // namespace

DialogAxisList CopyDialogAxisList() {
    DialogAxisList a;
    const auto codes = [](const std::vector<std::string>& texts) {
        std::vector<std::int16_t> v;
        for (const std::string& t : texts) v.push_back(static_cast<std::int16_t>(vb::Val(t)));
        return v;
    };
    if (GraphMltMode == 1) {
        a.number = app::HostStationList;
        a.kind = app::HostStationModels;
        a.type = codes(app::HostStationTypes);
        a.unit = codes(app::HostStationSubKinds);
    } else if (GraphMltMode == 2) {
        a.number = app::BoardAxisList.axisNumbers;
        a.kind = app::BoardAxisList.models;
        a.type = codes(app::BoardAxisList.types);
        a.unit = codes(app::BoardAxisList.subKinds);
    }
    const std::size_t n = a.number.size();
    a.kind.resize(n);
    a.type.resize(n);
    a.unit.resize(n);
    return a;
}

int AxisEntryOf(const DialogAxisList& axes, long axisNumber) {
    for (std::size_t i = 0; i < axes.number.size(); ++i)
        if (!text::Trim(axes.number[i]).empty() && vb::Val(axes.number[i]) == axisNumber) return static_cast<int>(i);
    return -1;
}

std::vector<std::int16_t> UsableAxes(const DialogAxisList& axes) {
    std::vector<std::int16_t> usable(axes.number.size(), 0);
    if (GraphMltMode == 1) {
        // A failed request (reported there) ends the dialog's load with its error report.
        if (!comm::ReadAmplifierInfo(usable)) vb::RaiseVbError(vb::VbErrInvalidCall);
        usable.resize(axes.number.size(), 0);
    } else if (GraphMltMode == 2) {
        if (axes.number.size() > 16) vb::RaiseVbError(vb::VbErrSubscript);
        app::BoardAxisListSet scan;
        comm::ScanBoardStations(app::BoardUnit, app::BoardHead, scan);
        app::BoardAxisList.labels = scan.labels;
        for (std::size_t i = 0; i < usable.size() && i < scan.axisNumbers.size(); ++i)
            if (!text::Trim(scan.axisNumbers[i]).empty()) usable[i] = -1;
    }
    return usable;
}

int DigitalListCount(const DigSigTable& list) {
    int n = 0;
    while (n < kSignalEntries && !list[static_cast<std::size_t>(n)].position.empty()) ++n;
    return n;
}

std::vector<SignalItem> AnalogItems(const AnaSigTable& table, bool withNone, const std::string& noneText) {
    std::vector<SignalItem> items;
    if (withNone) items.push_back({noneText, -1});
    for (int i = 0; i < kSignalEntries; ++i)
        if (!table[static_cast<std::size_t>(i)].name.empty())
            items.push_back({table[static_cast<std::size_t>(i)].name, i});
    return items;
}

std::vector<SignalItem> DigitalItems(const DigSigTable& list1, const DigSigTable& list2, const std::string& noneText) {
    std::vector<SignalItem> items{{noneText, -1}};
    const int n1 = DigitalListCount(list1), n2 = DigitalListCount(list2);
    for (int i = 0; i < n1; ++i) items.push_back({list1[static_cast<std::size_t>(i)].name, i});
    for (int i = 0; i < n2; ++i) items.push_back({list2[static_cast<std::size_t>(i)].name, 1000 + i});
    return items;
}

int FindItemText(const std::vector<SignalItem>& items, const std::string& text, bool trimmed) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (trimmed ? NoBlanks(items[i].text) == NoBlanks(text) : items[i].text == text) return static_cast<int>(i);
    return -1;
}

int FindItemData(const std::vector<SignalItem>& items, long data) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].data == data) return static_cast<int>(i);
    return -1;
}

int AnalogShownPosition(const std::vector<SignalItem>& items, const AnaSigTable& table, int ch, bool all,
                        std::int16_t held, bool waveOK, int& prev, bool ch3Six, bool type22) {
    const auto named = [&](int i) { return !table[static_cast<std::size_t>(i)].name.empty(); };
    const auto like = [&](int i) { return FindItemText(items, table[static_cast<std::size_t>(i)].name); };
    int p = -1;
    if (held == -1 && waveOK) {
        p = 0;
    } else if (held == -1) {
        const int first = ch == 0 ? 0 : ch == 1 ? 1 : 8;
        const int alias = ch == 0 ? 128 : ch == 1 ? 129 : 135;
        if (named(first) && all)
            p = ch < 2 ? ch : (ch3Six ? 6 : 9);
        else if (named(alias))
            p = like(alias);
        else
            p = Within(items, prev) ? prev : 0;
    } else if (held >= 0 && held < kSignalEntries && named(held) && all) {
        p = FindItemData(items, held);
    } else if (!all && Within(items, prev) && !items[static_cast<std::size_t>(prev)].text.empty()) {
        p = prev;
    } else {
        p = like(ch == 0 ? 0 : ch == 1 ? 1 : (type22 ? 5 : 8));
    }
    if (!Within(items, p)) p = 0;
    prev = p;
    return p;
}

int DigitalDefault(const DigSigTable& list1, const DigSigTable& list2, const std::string& name) {
    int def = -1;
    const int n1 = DigitalListCount(list1), n2 = DigitalListCount(list2);
    for (int i = 0; i < n1; ++i)
        if (NoBlanks(list1[static_cast<std::size_t>(i)].name) == name) def = i;
    for (int i = 0; i < n2; ++i)
        if (NoBlanks(list2[static_cast<std::size_t>(i)].name) == name) def = 1000 + i;
    return name.empty() ? -1 : def;
}

int DigitalShownPosition(const std::vector<SignalItem>& items, const DigSigTable& list1, const DigSigTable& list2,
                         int ch, bool all, std::int16_t held, bool waveOK, int def, int prev,
                         const std::string& prevText) {
    if (!all) {
        if (!Within(items, prev)) return 0;
        if (!prevText.empty() && NoBlanks(items[static_cast<std::size_t>(prev)].text) != prevText) {
            const int p = FindItemText(items, prevText, true);
            return p < 0 ? 0 : p;
        }
        return prev;
    }
    if (held == -1) {
        if (ch != 0 || waveOK || def < 0) return 0;
        const int p = FindItemData(items, def);
        return p < 0 ? 0 : p;
    }
    const bool list2Code = held >= 1000;
    const int index = list2Code ? held - 1000 : held;
    if (index < 0 || index >= kSignalEntries) return 0;
    if ((list2Code ? list2 : list1)[static_cast<std::size_t>(index)].position.empty()) return 0;
    const int p = FindItemData(items, held);
    return p < 0 ? 0 : p;
}

int TwoAxisUnitConflict(const std::vector<ChannelAxis>& channels) {
    const auto pairOf = [](const ChannelAxis& c) -> int {
        if (c.axis == -1 || c.type != 24) return 0;
        return c.axis == 0 ? 32 : c.axis;
    };
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const int pair = pairOf(channels[i]);
        if (pair == 0 || pair % 2 == 0) continue;
        for (const ChannelAxis& other : channels)
            if (pairOf(other) == pair + 1) return static_cast<int>(i);
    }
    return -1;
}

bool CheckTriggerLevel(const std::string& levelText, const std::string& lowerText, const std::string& upperText,
                       float factor, std::string& shown) {
    double level = 0;
    if (!vb::TryParseNumber(text::Trim(levelText), level)) return false;
    const std::string symbol = text::LocaleDecimalSymbol();
    const std::string lower = text::Trim(text::ToLocaleDecimalText(text::Trim(lowerText)));
    const std::size_t lowerAt = lower.find(symbol);
    const std::size_t levelAt = levelText.find(symbol);
    if (lowerAt == std::string::npos) {
        level = vb::Round(level);
    } else if (levelAt != std::string::npos) {
        const double scale = std::pow(10.0, static_cast<double>(lower.size() - lowerAt - symbol.size()));
        level = std::copysign(std::floor(std::fabs(level) * scale + 0.5), level) / scale;
    }
    shown = vb::CStr(level);
    if (factor == 0.0f) return false;
    const double value = level / static_cast<double>(factor);
    return vb::Val(lowerText) <= value && value <= vb::Val(upperText);
}

}  // namespace twr::graph

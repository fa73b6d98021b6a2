#include <algorithm>

#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "params/block_check.h"
#include "params/host_words.h"
#include "params/multi_axis.h"
#include "params/param_tables.h"
#include "params/param_transfer_calls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

bool HostOnly(int g) { return IsHostOnlyGroupName(app::ParamGroupTable[static_cast<std::size_t>(g)].GroupName); }

std::string NameOf(int g) { return app::ParamGroupTable[static_cast<std::size_t>(g)].GroupName; }

// The tab group of group position g: the groups before it that are not host-only.
int TabGroupOf(int g) {
    int t = 0;
    for (int i = 0; i < g; ++i) {
        if (!HostOnly(i)) ++t;
    }
    return t;
}

}  // namespace

std::int32_t ReadAxisParameters(int axis, int station, IDispTsSvCommunication* object, const MltDefTable& defs) {
    using transfer::Fails;
    try {
        if (axis < 0 || axis >= kAxisColumns || station < 0 || station >= kStationCount) {
            vb::RaiseVbError(vb::VbErrSubscript);
        }
        comm::CommPtr instance(object);
        const int groups = std::clamp<int>(app::ParamGroupCount, 0, app::kParamGroupRows);
        std::array<std::int16_t, app::kParamGroupRows> flags{};
        std::array<int, app::kParamGroupRows> counts{};
        std::array<std::array<std::string, kStationParams>, app::kParamGroupRows> values{};

        std::vector<std::string> words;
        LONG raw = 0;
        if (LONG r = comm::ReadParameterMT(0, {19}, words, 1, raw, instance); Fails(r)) return r;
        std::vector<std::string> list, starts, sizes;
        if (!MTPrBlkChk(words.empty() ? std::string() : words[0], list, starts, sizes)) return 0;

        std::size_t i = 0;
        for (int g = 0; g < groups; ++g) {
            flags[static_cast<std::size_t>(g)] = 0;
            LONG count = 0;
            const LONG groupNo = transfer::GroupNoOf(g + 1);
            if (LONG r = comm::device::Parameter_GetSize2(object, 1, groupNo, count); Fails(r)) return r;
            if (i >= list.size()) break;
            if (vb::CLng(vb::Val("&H" + list[i] + "&")) != g) continue;
            ++i;
            if (count > kStationParams - 1) vb::RaiseVbError(vb::VbErrSubscript);
            counts[static_cast<std::size_t>(g)] = static_cast<int>(count);
            // A group of no parameters has nothing to read.
            if (HostOnly(g) || count <= 0) continue;
            std::vector<LONG> numbers;
            for (LONG n = 1; n <= count; ++n) numbers.push_back(n);
            words.clear();
            if (LONG r = comm::ReadParameterMT(g, numbers, words, count, raw, instance); Fails(r)) return r;
            const std::string name = NameOf(g);
            const int d = name == " PO" || name == " PS" ? g + 1 - 3 : g + 1;
            if (d < 1 || d >= app::kParamGroupRows) vb::RaiseVbError(vb::VbErrSubscript);
            for (int n = 1; n <= count; ++n) {
                const std::string word =
                    n - 1 < static_cast<int>(words.size()) ? words[static_cast<std::size_t>(n - 1)] : "";
                std::string value;
                std::int32_t decimal = 0;
                if (WordToParamText(static_cast<std::int16_t>(groupNo), static_cast<std::int16_t>(n), word, value,
                                    decimal) == 0) {
                    return 0;
                }
                // A value outside its range is kept as the amplifier holds it: the station file
                // must take it, and the host tool must not lose it. The grid marks it.
                app::PadRight(10, value);
                values[static_cast<std::size_t>(g)][static_cast<std::size_t>(n)] = value;
            }
            const bool described = !text::Trim(defs[static_cast<std::size_t>(d)][1].Symbol).empty();
            const bool restricted = g == 0 && text::Trim(values[0][19]) == "000A";
            if (described || restricted) flags[static_cast<std::size_t>(g)] = 1;
        }
        // Every group is read: the axis takes the new contents.
        for (int g = 0; g < groups; ++g) {
            if (HostOnly(g)) continue;
            const int t = TabGroupOf(g);
            if (t >= kAxisGroupRows) continue;
            AxisGroupEnabled[static_cast<std::size_t>(t)][static_cast<std::size_t>(axis)] =
                flags[static_cast<std::size_t>(g)];
            const int slot = MultiAxisSlot(g + 1);
            for (int n = 1; n <= counts[static_cast<std::size_t>(g)]; ++n) {
                MultiAxisParamTable.At(station, slot, n - 1) =
                    values[static_cast<std::size_t>(g)][static_cast<std::size_t>(n)];
            }
        }
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return 0;
    }
    return -1;
}

std::int32_t VerifyAxisParameters(int axis, int station, IDispTsSvCommunication* object, const MltDefTable& defs,
                                  std::string& differences) {
    using transfer::Fails;
    differences.clear();
    try {
        if (axis < 0 || axis >= kAxisColumns || station < 0 || station >= kStationCount) {
            vb::RaiseVbError(vb::VbErrSubscript);
        }
        comm::CommPtr instance(object);
        const int groups = std::clamp<int>(app::ParamGroupCount, 0, app::kParamGroupRows);
        // Under "000A" the axis shows PA19 alone, and only PA19 is compared, whatever tab is shown.
        const bool restricted = text::Trim(MultiAxisParamTable.At(station, 0, 18)) == "000A";
        for (int g = 0; g < groups; ++g) {
            if (HostOnly(g)) continue;
            const int t = TabGroupOf(g);
            if (t >= kGroupSlots || t + 1 >= app::kParamGroupRows) continue;
            if (AxisGroupEnabled[static_cast<std::size_t>(t)][static_cast<std::size_t>(axis)] != 1) continue;
            const LONG groupNo = transfer::GroupNoOf(g + 1);
            LONG count = 0;
            if (LONG r = comm::device::Parameter_GetSize2(object, 1, groupNo, count); Fails(r)) return r;
            if (count > kStationParams - 1) vb::RaiseVbError(vb::VbErrSubscript);
            if (count <= 0) continue;  // nothing to compare
            std::vector<LONG> numbers;
            for (LONG n = 1; n <= count; ++n) numbers.push_back(n);
            std::vector<std::string> words;
            LONG raw = 0;
            if (LONG r = comm::ReadParameterMT(g, numbers, words, count, raw, instance); Fails(r)) return r;
            for (int n = 1; n <= count; ++n) {
                const std::string word =
                    n - 1 < static_cast<int>(words.size()) ? words[static_cast<std::size_t>(n - 1)] : "";
                std::string value;
                std::int32_t decimal = 0;
                if (WordToParamText(static_cast<std::int16_t>(groupNo), static_cast<std::int16_t>(n), word, value,
                                    decimal) == 0) {
                    return 0;
                }
                if (restricted && !(t == 0 && n == 19)) continue;
                const std::string stored = text::RTrim(MultiAxisParamTable.At(station, t, n - 1));
                if (stored.substr(0, 3) == "---") continue;
                if (text::Trim(value) == text::Trim(stored)) continue;
                const std::string symbol = defs[static_cast<std::size_t>(t + 1)][static_cast<std::size_t>(n)].Symbol;
                differences += symbol.substr(0, std::min<std::size_t>(2, symbol.size())) + (n < 10 ? "0" : "") +
                               std::to_string(n) + " ";
            }
        }
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return 0;
    }
    return -1;
}

}  // namespace twr::params

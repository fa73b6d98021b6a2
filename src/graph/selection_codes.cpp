#include "graph/selection_codes.h"

#include <cmath>

#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/signal_tables.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

std::string LastTwo(const std::string& hex) {
    const std::string padded = "00" + hex;
    return padded.substr(padded.size() - 2);
}

const AnaSigEntry& AnalogEntry(std::int16_t code, std::int16_t axis, std::int16_t type, std::int16_t unit) {
    if (code < 0 || code >= kSignalEntries) vb::RaiseVbError(vb::VbErrSubscript);
    return SignalTablesFor(axis, type, unit).ana[static_cast<std::size_t>(code)];
}

const DigSigEntry& SelectionCodesDigitalEntry(int list, int index, std::int16_t axis, std::int16_t type,
                                              std::int16_t unit) {
    if (index < 0 || index >= kSignalEntries) vb::RaiseVbError(vb::VbErrSubscript);
    SignalTableSet& set = SignalTablesFor(axis, type, unit);
    return (list == 1 ? set.dig1 : set.dig2)[static_cast<std::size_t>(index)];
}

}  // namespace

std::string AnalogSignalCode(std::int32_t number) { return LastTwo(vb::Hex(number - 17)); }

std::string DigitalSignalCode(const std::string& positionText, int list) {
    if (list == 1) return positionText;
    return vb::Hex(static_cast<std::int32_t>(vb::Val("&H" + positionText)) + 128);
}

std::string TriggerLevelInAmplifierUnits(double level, float factor) {
    if (factor == 0.0f) return {};
    const std::string shown = vb::CStr(level);
    const std::string symbol = text::LocaleDecimalSymbol();
    const std::size_t at = shown.find(symbol);
    if (at != std::string::npos) {
        const int decimals = static_cast<int>(shown.size() - at - symbol.size());
        const double scale = std::pow(10.0, decimals);
        const double rounded = std::copysign(std::floor(std::fabs(level) * scale + 0.5), level) / scale;
        return vb::CStr(rounded / static_cast<double>(factor));
    }
    const double whole = vb::Round(level);
    return vb::CStr(vb::Round(whole / static_cast<double>(factor)));
}

std::string AxisLabelText(std::int16_t axis, const std::string& noAxis) {
    return axis == -1 ? noAxis : GraphUiText[14] + std::to_string(axis);
}

std::vector<std::string> SplitTabList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t from = 0;
    for (std::size_t tab = text.find('\t'); tab != std::string::npos; tab = text.find('\t', from)) {
        items.push_back(text.substr(from, tab - from));
        from = tab + 1;
    }
    if (from < text.size()) items.push_back(text.substr(from));
    return items;
}

WaveCommand BuildWaveCommand(clsGraph2& graph) {
    WaveCommand w;
    for (int d = 0; d < 4; ++d) {
        const auto i = static_cast<std::size_t>(d);
        const std::int16_t code = graph.DChSel(d);
        if (code == -1) {
            w.text += "FF";
            continue;
        }
        const int list = code >= 1000 ? 2 : 1;
        const DigSigEntry& e = SelectionCodesDigitalEntry(list, list == 2 ? code - 1000 : code, DigChAxis[i],
                                                          DigChAxis[i + 8], DigChAxis[i + 12]);
        if (e.position.empty()) {
            graph.SetDChSel(d, -1);
            w.text += "FF";
            continue;
        }
        w.digitalName[i] = e.name;
        // The monitor programs its slots by position: the position text, never the code text.
        w.text += DigitalSignalCode(e.position, list);
        w.waveOK = true;
    }
    for (int ch = 0; ch < 3; ++ch) {
        const auto i = static_cast<std::size_t>(ch);
        std::int16_t code = graph.AChSel(ch);
        if (code == -1) {
            w.text += "FF";
            if (ch == 2) graph.SetNumChMode(0);
            continue;
        }
        const auto entryOf = [&](std::int16_t c) -> const AnaSigEntry& {
            return AnalogEntry(c, AnaChAxis[i], AnaChAxis[i + 6], AnaChAxis[i + 12]);
        };
        if (entryOf(code).caption.empty()) {
            if (ch == 2) {
                graph.SetAChSel(2, -1);
                graph.SetNumChMode(1);
                w.text += "FF";
                continue;
            }
            code = static_cast<std::int16_t>(ch);
            graph.SetAChSel(ch, code);
        }
        const AnaSigEntry& e = entryOf(code);
        w.analogName[i] = e.name;
        w.analogCaption[i] = e.caption;
        w.text += AnalogSignalCode(e.number);
        w.waveOK = true;
        if (ch == 2) graph.SetNumChMode(1);
    }
    if (GraphMltMode != 0 && (AnaChAxis[0] == -1 || AnaChAxis[1] == -1)) w.waveOK = false;
    return w;
}

TriggerCommand BuildTriggerCommand(clsGraph2& graph) {
    TriggerCommand t;
    std::string source = "FF";
    const std::int16_t src = graph.TrigSrc();
    if (src >= 1000) {
        const int list = src >= 2000 ? 2 : 1;
        const DigSigEntry& e =
            SelectionCodesDigitalEntry(list, src - (list == 2 ? 2000 : 1000), TrigAxis[0], TrigAxis[2], TrigAxis[3]);
        if (e.name.empty()) {
            graph.SetTrigSrc(-1);
        } else {
            t.sourceName = t.sourceCaption = e.name;
            source = DigitalSignalCode(e.position, list);
        }
    } else if (src >= 0) {
        const AnaSigEntry& e = AnalogEntry(src, TrigAxis[0], TrigAxis[2], TrigAxis[3]);
        if (e.caption.empty()) {
            graph.SetTrigSrc(-1);
        } else {
            t.sourceName = e.name;
            t.sourceCaption = e.caption;
            source = AnalogSignalCode(e.number);
            t.levelCaption = vb::CStr(graph.TrigLevVal()) + " " + e.unit;
            if (e.levelFactor == 0.0f)
                t.levelFactorZero = true;
            else
                t.levelText = TriggerLevelInAmplifierUnits(graph.TrigLevVal(), e.levelFactor);
        }
    } else if (src != -1) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    t.noTrigger = graph.TrigSrc() == -1;
    std::string position = "0", edge = "0";
    if (!t.noTrigger) {
        position = vb::CStr(graph.TrigPos() / 10.0 - 1).substr(0, 1);
        if (graph.TrigUp()) {
            t.edgePicture = 0;
        } else {
            t.edgePicture = 2;
            edge = "1";
        }
    }
    t.text = position + edge + source;
    t.trigOK = true;
    if (t.levelFactorZero) t.trigOK = false;
    if (GraphMltMode != 0 && !t.noTrigger && TrigAxis[0] == -1) t.trigOK = false;
    return t;
}

}  // namespace twr::graph

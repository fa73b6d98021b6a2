/*
 * Turns the two cursor positions of the torque graph into ten numbers and their box texts, and
 * decides on each check whether the read-out window shows or hides. TorqueReadOutTexts runs
 * ComputeTorqueReadOut and formats its result; the tick and the unit caption depend on their
 * arguments alone. No state is kept between calls.
 */
#include "graph/torque_readout.h"

#include <cmath>

#include "graph/cls_graph3.h"
#include "graph/cursor_readout.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

bool ComputeTorqueReadOut(const clsGraph3& graph, const std::string& samplingCaption, TorqueReadOut& out) {
    try {
        // Filled apart from `out`, so that a VbError thrown halfway leaves the caller's values
        // whole.
        TorqueReadOut r;
        const double posA = graph.CursorPos(0), posB = graph.CursorPos(1);
        r.speedA = std::fabs(graph.ACh(0, posA));
        r.speedB = std::fabs(graph.ACh(0, posB));
        r.speedDiff = r.speedA - r.speedB;
        r.torqueA = std::fabs(graph.ACh(1, posA));
        r.torqueB = std::fabs(graph.ACh(1, posB));
        r.torqueDiff = r.torqueA - r.torqueB;
        // The guard keeps a speed difference near 0 out of the division. With RatedRev 3000,
        // torques 30 and 20 and speeds 1100 and 1000 this gives 3000 x 10 / 100 = 300.
        if (std::fabs(r.speedA - r.speedB) > 0.05) r.friction = graph.RatedRev() * r.torqueDiff / r.speedDiff;
        if (!samplingCaption.empty()) {
            double period = 0;
            if (!vb::TryParseNumber(samplingCaption, period)) return false;
            r.timeA = period * posA;
            r.timeB = period * posB;
        }
        r.timeDiff = r.timeB - r.timeA;
        for (double v : {r.speedA, r.speedB, r.speedDiff, r.torqueA, r.torqueB, r.torqueDiff, r.friction, r.timeA,
                         r.timeB, r.timeDiff})
            if (!std::isfinite(v)) return false;
        out = r;
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

std::array<std::string, 10> TorqueReadOutTexts(const clsGraph3& graph, const std::string& samplingCaption) {
    std::array<std::string, 10> texts;
    TorqueReadOut r;
    if (!ComputeTorqueReadOut(graph, samplingCaption, r)) {
        texts.fill(kNoReadOut);
        return texts;
    }
    const double values[10] = {r.speedA,     r.speedB,   r.speedDiff, r.torqueA, r.torqueB,
                               r.torqueDiff, r.friction, r.timeA,     r.timeB,   r.timeDiff};
    for (std::size_t i = 0; i < 10; ++i) texts[i] = ReadOutText(values[i]);
    return texts;
}

ReadOutWindowStep ReadOutWindowTick(bool programActive, bool cursorsOn, bool shown) {
    // `shown` is not looked at here: with the cursors on, Hide comes again on every check.
    if (!programActive) return cursorsOn ? ReadOutWindowStep::Hide : ReadOutWindowStep::Nothing;
    if (cursorsOn) return shown ? ReadOutWindowStep::Nothing : ReadOutWindowStep::Show;
    return shown ? ReadOutWindowStep::Hide : ReadOutWindowStep::Nothing;
}

std::string FrictionUnitCaption(const std::string& caption, double ratedRev) {
    std::string number;
    for (char c : vb::CStr(ratedRev))
        if (c != ' ') number += c;
    return caption + "(" + number + "r/min)";
}

}  // namespace twr::graph

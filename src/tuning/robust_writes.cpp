#include "tuning/robust_writes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/value_text.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/robust_compensation.h"

namespace twr::tuning {

namespace {

const std::vector<std::string> kPeNumbers = {"27", "28", "29", "30", "31", "32", "33"};

std::array<std::string, 7> ParaWords() {
    const auto& r = RobustResult;
    return {r.robust_para_H1, r.robust_para_H2,  r.robust_para_F1, r.robust_para_F2,
            r.robust_para_K1, r.robust_para_kvg, r.robust_para_WL};
}

std::string Shown(const std::string& word) { return word.empty() ? kRobustNoValue : word; }

std::string LocaleForm(std::string text) {
    app::ToLocaleDecimal(text);
    return text;
}

RobustWrite PeBlock(const std::array<std::string, 7>& words) {
    return {"4", kPeNumbers, std::vector<std::string>(words.begin(), words.end())};
}

}  // namespace

std::string RobustPg2Text(double pg2) {
    if (pg2 > 1000)
        pg2 = 1000;
    else if (pg2 < 1 || !std::isfinite(pg2))
        pg2 = 1;
    char text[16];
    std::snprintf(text, sizeof text, "%.0f", std::floor(pg2));
    return text;
}

std::string RobustVicText(double vic) {
    if (vic > 1000)
        vic = 1000;
    else if (vic < 0.1 || !std::isfinite(vic))
        vic = 0.1;
    // Tenths counted whole, so that 12.3 stays 12.3 and is not cut to 12.2 by its binary form.
    const double tenths = std::floor(vic * 10 + 1e-9);
    char text[24];
    if (std::fmod(tenths, 10) == 0)
        std::snprintf(text, sizeof text, "%.0f", tenths / 10);
    else
        std::snprintf(text, sizeof text, "%.1f", tenths / 10);
    return text;
}

bool RobustParaVic(double& vic) {
    const std::string text = text::Trim(RobustResult.robust_para_VIC);
    if (text.empty() || !vb::IsNumeric(text)) return false;
    vic = vb::CDbl(text);
    return std::isfinite(vic);
}

RobustParamPlan MakeRobustParamPlan(bool writeMode, bool pbRows, bool noResult) {
    RobustParamPlan plan;
    const std::array<std::string, 7> words = ParaWords();
    for (std::size_t i = 0; i < words.size(); ++i) plan.peCells[i] = noResult ? kRobustNoValue : Shown(words[i]);
    if (noResult) {
        plan.pg2Cell = plan.vicCell = writeMode ? kRobustNoValue : "";
        // The list mode's button only closes the window.
        plan.writeEnabled = !writeMode;
        return plan;
    }
    const std::string pg2 = RobustPg2Text(RobustResult.robust_PG2_start);
    double vic = 0;
    const bool vicKnown = RobustParaVic(vic);
    const std::string vicText = vicKnown ? RobustVicText(vic) : "";
    plan.pg2Cell = pg2;
    plan.vicCell = vicKnown ? LocaleForm(vicText) : kRobustNoValue;
    if (!writeMode) {
        plan.writeEnabled = true;
        return plan;
    }
    bool complete = std::none_of(plan.peCells.begin(), plan.peCells.end(),
                                 [](const std::string& c) { return c == kRobustNoValue; });
    plan.writes.push_back(PeBlock(words));
    if (pbRows) {
        complete = complete && vicKnown;
        plan.writes.push_back({"1", {"8"}, {pg2}});
        plan.writes.push_back({"1", {"10"}, {vicText}});
    }
    plan.writeEnabled = complete;
    if (!complete) plan.writes.clear();
    return plan;
}

std::string RobustPe17Text(const std::string& read, bool on) {
    std::string text = text::Trim(read);
    if (text.size() < 3) text.insert(0, 4 - std::min<std::size_t>(4, text.size()), '0');
    text[2] = on ? '1' : '0';
    return text;
}

RobustSwitchPlan MakeRobustSwitchPlan(bool on, const std::string& pe17Read) {
    RobustSwitchPlan plan;
    plan.on = on;
    const std::string read = text::Trim(pe17Read);
    if (read.empty()) return plan;
    const auto& r = RobustResult;
    double vic = r.robust_VIC_start;
    // Switching on without a compensated VIC has nothing to write to PB10.
    if (on && !RobustParaVic(vic)) return plan;
    plan.pe17Text = RobustPe17Text(read, on);
    const std::string pg2 = RobustPg2Text(r.robust_PG2_start);
    const std::string vicText = RobustVicText(vic);
    plan.pg2Cell = pg2;
    plan.vicCell = LocaleForm(vicText);
    if (on) {
        const std::array<std::string, 7> words = ParaWords();
        for (std::size_t i = 0; i < words.size(); ++i) plan.peCells[i] = Shown(words[i]);
        if (std::any_of(words.begin(), words.end(), [](const std::string& w) { return w.empty(); })) return plan;
        plan.writes.push_back(PeBlock(words));
    }
    plan.stateWrite = plan.writes.size();
    plan.writes.push_back({"4", {"17"}, {plan.pe17Text}});
    plan.writes.push_back({"1", {"8"}, {pg2}});
    plan.writes.push_back({"1", {"10"}, {vicText}});
    plan.ready = true;
    return plan;
}

bool RunRobustWrites(const std::vector<RobustWrite>& writes, const std::function<void(std::size_t)>& afterWrite) {
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const RobustWrite& w = writes[i];
        const LONG result = comm::WriteParameter(w.group, w.numbers, w.values, static_cast<LONG>(w.numbers.size()));
        // -1 and warnings are done. 0 stopped on an error the write reported itself: nothing more
        // is written after it, as after a failing code, which goes to the result checker.
        if (result == 0) return false;
        if (result < -1) {
            comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
            return false;
        }
        if (afterWrite) afterWrite(i);
    }
    return true;
}

bool RunRobustSwitch(const RobustSwitchPlan& plan) {
    if (!plan.ready) return false;
    return RunRobustWrites(plan.writes, [&plan](std::size_t i) {
        if (i == plan.stateWrite) RobustResult.RobustStateOn = plan.on;
    });
}

}  // namespace twr::tuning

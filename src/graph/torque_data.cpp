#include "graph/torque_data.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "graph/cls_graph3.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr double kScrollLimit = 32767;
constexpr int kTableFields = 20;

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string WithoutQuotes(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"') out += c;
    return out;
}

void ResetMotorValues(clsGraph3& g) {
    g.SetOutputVal(0);
    g.SetRateCurrent(0);
    g.SetMaxCurrent(0);
    g.SetNoLoadCurrent(0);
    g.SetRatedRev(0);
    g.SetMaxRev(0);
    g.SetRatedTorq(0);
    g.SetMaxTorq(0);
    g.SetMaxRevRatedTorq(0);
    g.SetMaxRevMaxTorq(0);
    g.SetBendedRev(0);
    g.SetCrook1Rev(0);
    g.SetCrook2Rev(0);
    g.SetCrook2Torq(0);
    g.SetCrook3Rev(0);
    g.SetCrook3Torq(0);
    g.SetMaxRevMaxTorq100(0);
    g.SetBendedRev100(0);
    g.SetFlg400(0);
    g.SetRatedRev(3000);
}

// The row's fields 1 to 19 into the graph; false (nothing stored) when the row is short or its
// flag does not fit 16 bits.
bool StoreRow(clsGraph3& g, const std::vector<std::string>& f) {
    if (f.size() < static_cast<std::size_t>(kTableFields)) return false;
    double v[kTableFields] = {};
    for (int i = 1; i < kTableFields; ++i) v[i] = vb::Val(f[static_cast<std::size_t>(i)]);
    const double flag = std::nearbyint(v[19]);
    if (!(flag >= std::numeric_limits<std::int16_t>::min() && flag <= std::numeric_limits<std::int16_t>::max()))
        return false;
    g.SetOutputVal(v[1]);
    g.SetRateCurrent(v[2]);
    g.SetMaxCurrent(v[3]);
    g.SetNoLoadCurrent(v[4]);
    g.SetRatedRev(v[5]);
    g.SetMaxRev(v[6]);
    g.SetRatedTorq(v[7]);
    g.SetMaxTorq(v[8]);
    g.SetMaxRevRatedTorq(v[9]);
    g.SetMaxRevMaxTorq(v[10]);
    g.SetBendedRev(v[11]);
    g.SetCrook1Rev(v[12]);
    g.SetCrook2Rev(v[13]);
    g.SetCrook2Torq(v[14]);
    g.SetCrook3Rev(v[15]);
    g.SetCrook3Torq(v[16]);
    g.SetMaxRevMaxTorq100(v[17]);
    g.SetBendedRev100(v[18]);
    g.SetFlg400(static_cast<std::int16_t>(flag));
    return true;
}

double RoundEven(double v) { return std::nearbyint(v); }

}  // namespace

TorqueCaptions GetGraph2Data(const Graph2Window& source, clsGraph3& graph, std::string& xDivText,
                             const std::string& signalSuffix) {
    const Graph2Captions c = source.Captions();
    TorqueCaptions out;
    out.lblCH1 = c.lblCH1;
    out.lblCH2 = c.lblCH2;
    for (int ch = 0; ch < 2; ++ch) {
        out.lblCHJK[ch] = c.lblCHJK[ch];
        out.LblCh[ch] = {c.LblCh[ch].text + "\r\n" + signalSuffix, c.LblCh[ch].color};
    }
    out.lblFileName = c.lblFileName;
    out.lblHardName = c.txtHardName;
    out.lblHardName2 = c.lblHardName2;

    const clsGraph2& g2 = *source.m_clsGraph2;
    const std::int32_t n = g2.BuffSize();
    graph.SetBuffSize(n);
    const bool history = g2.HistCurrent() != 0;
    for (std::int32_t i = 0; i < n; ++i)
        for (int ch = 0; ch < 2; ++ch) graph.SetACh(ch, i, history ? g2.AChHist(ch, i) : g2.ACh(ch, i));

    graph.SetGraphYDiv(0, g2.GraphYDiv(1));
    for (int ch = 0; ch < 2; ++ch) graph.SetAChSel(ch, g2.AChSel(ch));
    out.CmbYDiv0 = c.CmbYDiv1;
    for (int k = 0; k < clsGraph3::kColorCount; ++k) {
        graph.SetColorName(k, g2.ColorName(k));
        graph.SetColorRGB(k, g2.ColorRGB(k));
    }
    for (int ch = 0; ch < 2; ++ch) graph.SetAChColor(ch, g2.AChColor(ch));

    double x = static_cast<float>(vb::Val(xDivText));
    if (!(x > 0)) {
        x = 1;
        xDivText = "1";
    }
    graph.SetTimeDiv(vb::CLng(x));
    graph.SetTimeSum(graph.GetGraphMax(0));
    graph.SetMotorTypeName(text::Trim(source.m_sMotorTypeName).empty() ? std::string() : source.m_sMotorTypeName);
    return out;
}

std::string MotorSearchName(const std::string& motorTypeName, std::int16_t amplifierType) {
    const std::string trimmed = text::Trim(motorTypeName);
    if (amplifierType == 22 && trimmed.compare(0, 5, "MT-PA") == 0 && trimmed.size() >= 5)
        return "MT-PB" + trimmed.substr(5);
    return motorTypeName;
}

MotorTableResult LoadMotTrq(clsGraph3& graph, const std::string& path, std::int16_t amplifierType) {
    ResetMotorValues(graph);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return MotorTableResult::NoFile;
    std::vector<std::string> lines;
    try {
        lines = text::ReadAllLines(path);
    } catch (const vb::VbError&) {
        return MotorTableResult::NotFound;
    }
    const std::string name = MotorSearchName(graph.MotorTypeName(), amplifierType);
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        const std::vector<std::string> fields = SplitFields(line);
        if (WithoutQuotes(fields[0]) != name) continue;
        try {
            if (StoreRow(graph, fields)) return MotorTableResult::Found;
        } catch (const vb::VbError&) {
            // A number too large for a double: the row cannot be used.
        }
        ResetMotorValues(graph);
        return MotorTableResult::NotFound;
    }
    return MotorTableResult::NotFound;
}

std::string MotorLabelText(MotorTableResult result, const std::string& motorTypeName, const std::string& current) {
    switch (result) {
    case MotorTableResult::Found: return " " + motorTypeName;
    case MotorTableResult::NotFound: return "----";
    case MotorTableResult::NoFile: break;
    }
    return current;
}

LegendNotes ChooseLegendNotes(std::int16_t amplifierType, const std::string& motorTypeName, std::int16_t flg400,
                              bool extra) {
    if (amplifierType == 22) {
        const std::string trimmed = text::Trim(motorTypeName);
        if (trimmed == "MT-PA07" || trimmed == "MT-PB07") return {146, 0, 0};
        return {extra ? 145 : 144, 0, 0};
    }
    if (amplifierType == 24) return {152, 151, 0};
    if (flg400 == 1) return extra ? LegendNotes{150, 147, 148} : LegendNotes{149, 147, 0};
    return {extra ? 143 : 132, 0, 0};
}

bool HasExtraSegment(const clsGraph3& graph) { return graph.MaxRevMaxTorq100() != 0 || graph.BendedRev100() != 0; }

double ScrollRatio(std::int32_t buffSize) {
    if (buffSize <= 1) return 1;
    const double ratio = kScrollLimit / (static_cast<double>(buffSize) - 1);
    return ratio > 1 ? 1 : ratio;
}

std::int16_t ScrollValue(double sample, double ratio) { return vb::CInt(sample * ratio); }

std::int32_t ScrollSample(std::int32_t value, double ratio) { return vb::CLng(value / ratio); }

TorqueLayout LayOutTorqueWindow(const TorqueLayout& now, double sw, double sh, double borderHeight) {
    TorqueLayout t = now;
    auto right = [sw](ControlBox& b) { b.left = sw - b.width - 2; };
    right(t.BtnClipboard);
    right(t.BtnGray);
    t.BtnGray.top = t.BtnClipboard.top + t.BtnClipboard.height + 2;
    right(t.BtnCursor);
    t.BtnCursor.top = t.BtnGray.top + t.BtnGray.height + 2;
    t.BtnQuit.top = sh - t.BtnQuit.height - 2;
    right(t.BtnQuit);
    t.BtnYOptimaze.top = sh - t.BtnYOptimaze.height - 2;
    ControlBox& s1 = t.Shape1[1];
    s1.top = t.BtnQuit.top - s1.height - 2;
    t.lblClick0.top = s1.top;
    t.lblCH1.top = s1.top + 7.871;
    t.lblCHJK0.top = t.lblCH1.top;
    t.LblCh0.top = s1.top + 24;
    t.BtnCursorLeft[0].top = t.BtnCursorRight[0].top = t.lblCursorA.top = t.lblCH1.top;
    const double second = t.BtnCursorLeft[0].top + t.BtnCursorLeft[0].height + 2;
    t.BtnCursorLeft[1].top = t.BtnCursorRight[1].top = t.lblCursorB.top = second;
    t.HScrollA.top = t.lblCH1.top;
    t.HScrollA.left = t.BtnCursorRight[0].left;
    t.HScrollB.top = t.HScrollA.top + t.HScrollA.height;
    t.HScrollB.left = t.BtnCursorRight[1].left;
    t.CmbYDiv0.top = s1.top;
    t.LblChScl0.top = t.CmbYDiv0.top + t.CmbYDiv0.height + 2;
    t.BtnGraphDown0.top = t.CmbYDiv0.top - t.BtnGraphDown0.height - 2;
    ControlBox& pg = t.PicGraph;
    pg.height = t.BtnGraphDown0.top - pg.top - 10;
    t.HScroll1.top = pg.top + pg.height - t.HScroll1.height;
    right(t.HScroll1);
    pg.width = t.HScroll1.left - pg.left - 2;
    t.PicScale.top = pg.top - 10;
    t.PicScale.height = pg.height + 20;
    t.picGraphInnerHeight = pg.height - borderHeight;
    for (int i = 1; i <= 11; ++i) {
        const double y = RoundEven((i - 1) * t.picGraphInnerHeight / 10 + 10);
        t.linCh1[static_cast<std::size_t>(i)].y1 = t.linCh1[static_cast<std::size_t>(i)].y2 = y;
        ControlBox& label = t.lblCH1Zero[static_cast<std::size_t>(i - 1)];
        label.top = y - label.height / 2;
    }
    t.linCh1[0].y1 = t.linCh1[1].y1;
    t.linCh1[0].y2 = t.linCh1[11].y1;
    t.lblMsec[2].left = pg.left;
    t.lblMsec[0].left = (pg.width - t.lblMsec[0].width) / 2 + pg.left;
    t.lblMsec[1].left = pg.width + pg.left - t.lblMsec[1].width / 2;
    t.lblMsecUnit.left = pg.width + pg.left - t.lblMsec[1].width / 2;
    for (ControlBox& b : t.lblMsec) b.top = pg.height + pg.top + 14;
    t.lblMsecUnit.top = t.lblMsec[1].top + t.lblMsec[1].height;
    t.LineH.x1 = pg.left;
    t.LineH.x2 = pg.width + pg.left;
    t.LineH.y1 = t.LineH.y2 = pg.height + pg.top + 12;
    for (int i = 0; i <= 10; ++i) {
        LinePlace& tick = t.LineH1[static_cast<std::size_t>(i)];
        tick.x1 = tick.x2 = RoundEven(i * pg.width / 10 + pg.left);
        tick.y1 = t.LineH.y1;
        tick.y2 = t.LineH.y1 - 8;
    }
    t.lblTan.top = t.BtnClipboard.top + 10;
    t.lblTan.left = t.BtnClipboard.left - 250;
    t.lblRen.top = t.lblTan.top + 50;
    t.lblRen.left = t.lblTan.left;
    t.Label4.top = t.lblTan.top + 25;
    t.Label4.left = t.lblTan.left;
    const double w = RoundEven(now.LineTan.x2 - now.LineTan.x1);
    const double x1 = t.lblTan.left - 3 * w / 2;
    auto legend = [&](LinePlace& line, const ControlBox& label) {
        line.x1 = x1;
        line.x2 = x1 + w;
        line.y1 = line.y2 = label.top + label.height / 2;
    };
    legend(t.LineTan, t.lblTan);
    legend(t.LineRen, t.lblRen);
    legend(t.Line3, t.Label4);
    t.CmbXDiv.top = t.lblCH1.top + 8;
    t.lblMsDev.top = t.CmbXDiv.top;
    t.lblMsDev.left = t.BtnQuit.left - t.lblMsDev.width - 5;
    t.CmbXDiv.left = t.lblMsDev.left - t.CmbXDiv.width - 5;
    t.lblMsg.top = (pg.height - t.lblMsg.height) / 2;
    t.lblMsg.left = (pg.width - t.lblMsg.width) / 2;
    const ControlBox& s2 = t.Shape1[2];
    t.Label1[0].top = s2.top + s2.height - t.Label1[1].height - t.Label1[0].height;
    t.Label1[0].left = s2.left + s2.width + 10;
    t.Label1[1].top = s2.top + s2.height - t.Label1[1].height;
    t.Label1[1].left = t.Label1[0].left;
    t.Label2[0].top = s1.top + s1.height - 15;
    t.Label2[0].left = s1.left + s1.width + 10;
    t.Label2[1].top = t.Label2[0].top + t.Label2[0].height;
    t.Label2[1].left = t.Label2[0].left;
    t.fraCursor1.left = sw - t.fraCursor1.width - 50;
    t.fraCursor1.top = 10;
    return t;
}

}  // namespace twr::graph

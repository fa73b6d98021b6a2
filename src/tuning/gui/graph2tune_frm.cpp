/*
 * Shows fifteen recorded tuning values as rows of name, value and unit labels. The constructor
 * lays the rows out, and Form_Load fills in the captions that do not depend on the recording.
 * Values and units arrive later: Form_Activate runs Refill only while graph::GraphTunePending is
 * set, and Refill clears that flag once every row is done. Rows that do not apply to the amplifier
 * type are then greyed out through nonLbl.
 */
#include "tuning/gui/graph2tune_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "params/param_definition.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::tuning {

namespace {

// Room for the block from the pane's key to the end of the graph's texts, which the graph
// windows share and which grows with them.
constexpr int kGraph2tuneTextCount = 100;
// Names and values start with one blank.
const std::string kSeparator = " ";
// The amplifier type without vibration-suppression tuning: its rows are greyed out.
constexpr std::int16_t kTypeWithoutVibrationTuning = 22;
// Zero-based rows, not item numbers: through kRowItems they stand for items 30, 32 and 33.
// Reordering kRowItems means changing these too.
constexpr std::array<int, 3> kVibrationRows = {3, 13, 14};

const std::string& Graph2tuneCell(int item, int col) { return app::ParamListCell(app::TuningParamTable, item, col); }

constexpr int kGraph2tuneRowHeight = 300, kNameWidth = 3960, kValueLeft = 4140, kGraph2tuneValueWidth = 1440,
              kGraph2tuneUnitLeft = 5640, kUnitWidth = 960, kGraph2tuneFormWidth = 6840;

}  // namespace

graph2Tune_frm::graph2Tune_frm() : Form("graph2Tune_frm", forms::FormKind::MdiChild) {
    for (int row = 0; row < kRows; ++row) {
        const auto k = static_cast<std::size_t>(row);
        // Rows are 300 apart starting at 120, so row 14 sits at 120 + 14 * 300 = 4320.
        const int top = 120 + row * kGraph2tuneRowHeight;
        Label2[k] = std::make_unique<forms::Label>(*this, "Label2", row);
        Label2[k]->Move(120, top, kNameWidth, 255);
        Label3[k] = std::make_unique<forms::Label>(*this, "Label3", row);
        Label3[k]->Move(kValueLeft, top, kGraph2tuneValueWidth, 255);
        Label4[k] = std::make_unique<forms::Label>(*this, "Label4", row);
        Label4[k]->Move(kGraph2tuneUnitLeft, top, kUnitWidth, 255);
    }
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2");
    Command2->Move(kGraph2tuneFormWidth - 240 - 1260, 120 + kRows * kGraph2tuneRowHeight + 120, 1260, 375);
    Command2->Click = [this] { Command2_Click(); };
    Move(0, 0, kGraph2tuneFormWidth, 120 + kRows * kGraph2tuneRowHeight + 120 + 375 + 720);
}

// Defined here because the header only forward-declares the control classes, and unique_ptr needs
// the complete types to delete them.
graph2Tune_frm::~graph2Tune_frm() = default;

void graph2Tune_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, -1);
        // One more than the count, so that indexes 1 to 100 are valid; the caption is read from
        // index 1.
        texts.assign(kGraph2tuneTextCount + 1, "");
        // -1 means success here; any other result closes the window before a caption is set.
        if (app::LoadFormTexts(texts, "61C5") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        for (int row = 0; row < kRows; ++row) {
            const int item = kRowItems[static_cast<std::size_t>(row)];
            Label2[static_cast<std::size_t>(row)]->SetCaption(kSeparator + Graph2tuneCell(item, 5) + ":" +
                                                              Graph2tuneCell(item, 6));
        }
        Command2->SetCaption(app::CommonButtonTexts[1]);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void graph2Tune_frm::Form_Activate() {
    if (!graph::GraphTunePending) return;
    try {
        Refill();
    } catch (const vb::VbError& e) {
        // A thrown error also drops the request, so the same message does not return at each
        // activation. A failed lookup in Refill keeps it.
        app::ReportRunTimeError(e);
        graph::GraphTunePending = false;
    }
}

void graph2Tune_frm::Refill() {
    for (int row = 0; row < kRows; ++row) {
        const int item = kRowItems[static_cast<std::size_t>(row)];
        std::string symbol, abbrev, name, unit, range, initial;
        // A failed lookup leaves this row and the rest as they are; the next activation tries again.
        if (params::LookupParameterDefinition(Graph2tuneCell(item, 4), Graph2tuneCell(item, 1), symbol, abbrev, name,
                                              unit, range, initial) != -1)
            return;
        Label4[static_cast<std::size_t>(row)]->SetCaption(unit);
    }
    // Values are written only after all the units were found, so a failed lookup never leaves new
    // values in some rows and old ones in others.
    for (int row = 0; row < kRows; ++row) {
        const auto k = static_cast<std::size_t>(row);
        // A row greyed out for an earlier recording shows again for this one.
        Label2[k]->SetEnabled(true);
        Label3[k]->SetEnabled(true);
        Label4[k]->SetEnabled(true);
        // GraphTuneData is indexed by row, so its order has to match kRowItems.
        Label3[k]->SetCaption(kSeparator + graph::GraphTuneData[k]);
    }
    // The type stored with the recording wins; 0 there means none is given, and the program's
    // current amplifier type is used.
    const std::int16_t type = graph::GraphFileHead.ampType != 0 ? graph::GraphFileHead.ampType : app::AmplifierType;
    if (type == kTypeWithoutVibrationTuning)
        for (int row : kVibrationRows) nonLbl(row);
    graph::GraphTunePending = false;
}

void graph2Tune_frm::nonLbl(int row) {
    const auto k = static_cast<std::size_t>(row);
    Label2[k]->SetEnabled(false);
    Label3[k]->SetEnabled(false);
    Label4[k]->SetEnabled(false);
    Label3[k]->SetCaption("");
}

void graph2Tune_frm::Command2_Click() { Unload(); }

}  // namespace twr::tuning

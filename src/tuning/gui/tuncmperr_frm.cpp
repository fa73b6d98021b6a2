#include "tuning/gui/tuncmperr_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "tuning/tuning_controller.h"

namespace twr::tuning {

namespace {

// Twips. Rows stand 240 apart and are as high; the parameter column takes room from the margin
// and the PC values' column for the longest symbol and abbreviation, so that no two labels
// share a pixel.
constexpr int kGroupLeft[2][3] = {{120, 1440, 2400}, {3615, 4920, 5880}};
constexpr int kTuncmperrColumnWidth[3] = {1305, 960, 1200};
constexpr int kRowsTop = 1800;
constexpr int kTuncmperrPitch = 240;
constexpr int kLabelHeight = 240;
constexpr int kHeaderTop = 1440;
constexpr int kRowsPerGroup = 16;
constexpr int kTuncmperrButtonTop = kRowsTop + kTuncmperrPitch * kRowsPerGroup + 120;
constexpr int kTuncmperrButtonHeight = 375;
constexpr int kFullWidth = 7500;
constexpr int kNarrowWidth = 5010;
constexpr int kTuncmperrHeight = kTuncmperrButtonTop + kTuncmperrButtonHeight + 780;
constexpr forms::VbColor kHeaderColor = 0xE0E0E0;

// Rows 0 to 15 the first group, 16 to 31 the second, the rows after them below the second group.
int RowGroup(int row) { return row < kRowsPerGroup ? 0 : 1; }
int RowTop(int row) { return kRowsTop + kTuncmperrPitch * (row < kRowsPerGroup ? row : row - kRowsPerGroup); }

const std::string& Symbol(int item) { return app::ParamListCell(app::TuningParamTable, item, 5); }

}  // namespace

TunCmpErr_frm::TunCmpErr_frm() : Form("TunCmpErr_frm", forms::FormKind::MdiChild) {
    using forms::Label;
    for (int k = 0; k < 4; ++k) {
        Label1[k] = std::make_unique<Label>(*this, "Label1", k);
        Label1[k]->Move(240, 120 + 270 * k, kNarrowWidth - 480, 255);
    }
    for (int g = 0; g < 2; ++g) {
        Label2[g] = std::make_unique<Label>(*this, "Label2", g);
        Label5[g] = std::make_unique<Label>(*this, "Label5", g);
        Label6[g] = std::make_unique<Label>(*this, "Label6", g);
        Label2[g]->Move(kGroupLeft[g][0], kHeaderTop, kTuncmperrColumnWidth[0], 255);
        Label5[g]->Move(kGroupLeft[g][1], kHeaderTop, kTuncmperrColumnWidth[1], 255);
        Label6[g]->Move(kGroupLeft[g][2], kHeaderTop, kTuncmperrColumnWidth[2], 255);
    }
    for (int r = 0; r < kRows; ++r) {
        const int g = RowGroup(r);
        Label7[r] = std::make_unique<Label>(*this, "Label7", r);
        Label8[r] = std::make_unique<Label>(*this, "Label8", r);
        Label9[r] = std::make_unique<Label>(*this, "Label9", r);
        Label7[r]->Move(kGroupLeft[g][0], RowTop(r), kTuncmperrColumnWidth[0], kLabelHeight);
        Label8[r]->Move(kGroupLeft[g][1], RowTop(r), kTuncmperrColumnWidth[1], kLabelHeight);
        Label9[r]->Move(kGroupLeft[g][2], RowTop(r), kTuncmperrColumnWidth[2], kLabelHeight);
    }
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1", 0);
    Command1->Move(kNarrowWidth / 2 - 600, kTuncmperrButtonTop, 1200, kTuncmperrButtonHeight);
    Command1->Click = [this] { Command1_Click(); };
    Move(0, 0, kFullWidth, kTuncmperrHeight);
}

TunCmpErr_frm::~TunCmpErr_frm() = default;

void TunCmpErr_frm::Form_Load() {
    try {
        // A window loaded again starts from its full size.
        SetWidth(kFullWidth);
        SetHeight(kTuncmperrHeight);
        Command1->Move(kNarrowWidth / 2 - 600, kTuncmperrButtonTop);
        for (int g = 0; g < 2; ++g) {
            Label2[g]->SetVisible(true);
            Label5[g]->SetVisible(true);
            Label6[g]->SetVisible(true);
        }
        app::ApplyFormLook(*this, -1);
        app::CenterForm(*this);
        for (int g = 0; g < 2; ++g) {
            Label2[g]->SetBackColor(kHeaderColor);
            Label5[g]->SetBackColor(kHeaderColor);
            Label6[g]->SetBackColor(kHeaderColor);
        }
        texts.assign(9, "");
        if (app::LoadFormTexts(texts, "8101") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        for (int k = 0; k < 4; ++k) Label1[k]->SetCaption(texts[static_cast<std::size_t>(k + 2)]);
        for (int g = 0; g < 2; ++g) {
            Label5[g]->SetCaption(texts[6]);
            Label6[g]->SetCaption(texts[7]);
            Label2[g]->SetCaption(texts[8]);
        }
        Command1->SetCaption(app::CommonButtonTexts[1]);
        for (int r = 0; r < kRows; ++r) {
            Label7[r]->SetVisible(false);
            Label8[r]->SetVisible(false);
            Label9[r]->SetVisible(false);
        }

        static constexpr int kFirstPass[] = {2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                             25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
        static constexpr int kCommandFilters[] = {19, 20, 21, 22, 23};
        const bool commandFilters = app::AmplifierType < 21 || app::AmplifierType > 24;
        int count = 0;
        for (int i = 0; i < kRows && !MismatchList[static_cast<std::size_t>(i)].empty(); ++i, ++count) {
            const std::string& symbol = MismatchList[static_cast<std::size_t>(i)];
            for (int item : kFirstPass) {
                if (Symbol(item) != symbol) continue;
                if (!FuicchiDisp(i, app::TuningValue[static_cast<std::size_t>(item)], item)) return;
                break;
            }
            if (!commandFilters) continue;
            for (int item : kCommandFilters) {
                if (Symbol(item) != symbol) continue;
                if (!FuicchiDisp(i, app::TuningValue[static_cast<std::size_t>(item)], item)) return;
                break;
            }
        }
        if (count <= kRowsPerGroup) {
            SetWidth(kNarrowWidth);
            Label2[1]->SetVisible(false);
            Label5[1]->SetVisible(false);
            Label6[1]->SetVisible(false);
        } else {
            Command1->SetLeft(kFullWidth / 2 - 600);
        }
        if (count > 2 * kRowsPerGroup) {
            // The rows after the 32nd continue the second group below its last row.
            const int more = kTuncmperrPitch * (count - 2 * kRowsPerGroup);
            Command1->SetTop(kTuncmperrButtonTop + more);
            SetHeight(kTuncmperrHeight + more);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

bool TunCmpErr_frm::FuicchiDisp(int i, const std::string& nowpr, int tno) {
    try {
        std::string value;
        LONG code = 0;
        if (!ReadTuningItem(tno, value, code)) {
            if (code == 0) return true;  // reported as a run-time error already: the row stays hidden
            ReportItemReadFailure(code);
            Unload();
            return false;
        }
        const auto row = static_cast<std::size_t>(i);
        Label7[row]->SetVisible(true);
        Label8[row]->SetVisible(true);
        Label9[row]->SetVisible(true);
        Label7[row]->SetCaption(MismatchList[row] + ":" + MismatchList[row + kMismatchAbbrevOffset]);
        Label8[row]->SetCaption(value);
        Label9[row]->SetCaption(nowpr);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return true;
    }
}

void TunCmpErr_frm::Command1_Click() { Unload(); }

}  // namespace twr::tuning

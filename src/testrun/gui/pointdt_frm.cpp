#include "testrun/gui/pointdt_frm.h"

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "testrun/point_table.h"

namespace twr::testrun {

namespace {

constexpr int kButtonWidth = 1200, kButtonHeight = 375, kGap = 120;

// A range bound scaled to c - 1 decimals (c the STM code), rounded there.
double Scaled(const std::string& text, int code) {
    const double value = vb::Val(text::Trim(text));
    if (code <= 0) return value;
    const double factor = std::pow(10.0, code - 1);
    return std::round(value) / factor;  // whole units at the scale: exactly code - 1 decimals
}

}  // namespace

PointDt_frm::PointDt_frm() : Form("PointDt_frm", forms::FormKind::MdiChild) {
    int top = kGap;
    for (int i = 0; i < 2; ++i) {
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i);
        Label1[static_cast<std::size_t>(i)]->Move(kGap + i * 2520, top, 2400, 255);
    }
    top += 375;
    Label2[0] = std::make_unique<forms::Label>(*this, "Label2", 0);
    Label2[0]->Move(kGap, top + 60, 1800, 255);
    Combo1 = std::make_unique<forms::ComboBox>(*this, "Combo1");
    Combo1->Move(kGap + 1920, top, 1440, 315);
    Combo1->Click = [this] { Combo1_Click(); };
    for (int i = 1; i < 3; ++i) {
        Label2[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label2", i);
        Label2[static_cast<std::size_t>(i)]->Move(kGap + 3480 + (i - 1) * 1560, top + 60, 1440, 255);
    }
    top += 435;
    for (int i = 0; i < 4; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        b->Move(kGap + i * (kButtonWidth + kGap), top, kButtonWidth, kButtonHeight);
        b->Click = [this, i] { Command1_Click(*this, i); };
    }
    for (int i = 0; i < 2; ++i) {
        auto& b = Command2[static_cast<std::size_t>(i)];
        b = std::make_unique<forms::CommandButton>(*this, "Command2", i);
        b->Move(kGap + (4 + i) * (kButtonWidth + kGap), top, kButtonWidth, kButtonHeight);
        b->Click = [this, i] {
            if (i == 0)
                posins(*this);
            else
                posdel(*this);
        };
    }
    top += kButtonHeight + kGap;
    VSFlexGrid1 = std::make_unique<forms::FlexGrid>(*this, "VSFlexGrid1");
    VSFlexGrid1->Move(kGap, top, 6 * (kButtonWidth + kGap) + 1440, 4200);
    // Editing starts with a double click or a typed character, which the edit box then holds;
    // Escape in the box ends it with the text the cell had when it started.
    VSFlexGrid1->DblClick = [this] { StartEdit(""); };
    VSFlexGrid1->KeyPress = [this](int& keyAscii) {
        if (keyAscii < 32 || keyAscii > 126) return;
        StartEdit(std::string(1, static_cast<char>(keyAscii)));
        keyAscii = 0;
    };
    VSFlexGrid1->ValidateEdit = [this](int row, int col, bool& cancel) {
        std::string text = VSFlexGrid1->EditText();
        const bool empty = text::Trim(text).empty();
        cancel = !ValidateCellEntry(*this, row, col, text);
        if (!empty) VSFlexGrid1->SetEditText(text);
    };
    top += 4200 + kGap;
    Label3[0] = std::make_unique<forms::Label>(*this, "Label3", 0);
    Label3[0]->Move(kGap, top + 60, 6000, 255);
    Command3 = std::make_unique<forms::CommandButton>(*this, "Command3");
    Command3->Move(kGap + 6 * (kButtonWidth + kGap) + 240, top, kButtonWidth, kButtonHeight);
    Command3->Click = [this] { Command3_Click(); };
    Move(0, 0, 6 * (kButtonWidth + kGap) + 1440 + 2 * kGap + 240, top + kButtonHeight + 720);
}

PointDt_frm::~PointDt_frm() = default;

void PointDt_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, -1);
        FirstActivate = false;
        ClosingFlag = false;
        FormTexts.assign(25, std::string());
        if (app::LoadFormTexts(FormTexts, "4301") != -1) {
            Unload();
            return;
        }
        const int cols = PointGridCols();
        VSFlexGrid1->SetCols(cols);
        VSFlexGrid1->SetFixedRows(1);
        VSFlexGrid1->SetFixedCols(1);
        VSFlexGrid1->SetRows(std::max<int>(PointCount, 1) + 1);
        SetCaption(FormTexts[1]);
        Label1[0]->SetCaption(FormTexts[3]);
        for (int i = 0; i < 4; ++i)
            Command1[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(5 + i)]);
        Command2[0]->SetCaption(FormTexts[9]);
        Command2[1]->SetCaption(FormTexts[10]);
        Label2[0]->SetCaption(FormTexts[20]);
        Label2[1]->SetCaption(FormTexts[21]);
        Label2[2]->SetCaption(FormTexts[22]);
        Label3[0]->SetCaption(FormTexts[24]);
        PointFileCaptions = {FormTexts[20], FormTexts[21], FormTexts[23]};
        VSFlexGrid1->SetRow(0);
        PointColumnHeaders.assign(static_cast<std::size_t>(cols), std::string());
        for (int k = 0; k < cols; ++k) {
            const std::string& header = FormTexts[static_cast<std::size_t>(11 + k)];
            VSFlexGrid1->SetTextMatrix(0, k, header);
            PointColumnHeaders[static_cast<std::size_t>(k)] = header;
            VSFlexGrid1->SetColWidth(k, std::max(1200, VSFlexGrid1->TextWidthTwips(header)));
            VSFlexGrid1->SetFixedAlignment(k, forms::flexAlignCenterCenter);
            VSFlexGrid1->SetColAlignment(k, forms::flexAlignRightCenter);
        }
        VSFlexGrid1->SetColWidth(0, std::max(500, VSFlexGrid1->TextWidthTwips(FormTexts[11])));
        Command3->SetCaption(app::CommonButtonTexts[3]);
        BusyFlag = false;
        PointFileLoading = false;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

bool PointDt_frm::OpPntSTM() {
    try {
        Combo1->Clear();
        StmLabels.clear();
        const std::string data = text::ReadFileBytes(app::DataFolder + app::PointTableIndexEntry.stmListFile);
        for (std::size_t k = 0; k < data.size() / 14; ++k) {
            const std::string record = data.substr(k * 14, 14);
            const std::string label = text::Trim(record.substr(2, 9));
            Combo1->AddItem(label);
            Combo1->SetItemData(Combo1->ListCount() - 1, static_cast<long>(vb::Val(record.substr(11, 1))));
            StmLabels.push_back(label);
        }
        if (Combo1->ListCount() > 0) Combo1->SetListIndexQuiet(0);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

// The range tables of the STM list: list index 3, the code-0 entry, has the unscaled ranges. A
// list of another length, or with the code-0 entry elsewhere, is refused.
bool PointDt_frm::BuildRanges() {
    try {
        const int entries = Combo1->ListCount();
        if (entries != 4 || StmCodeAt(3) != 0) throw vb::VbError(vb::VbErrInvalidCall, "STM list");
        ColumnRanges.clear();
        const std::string data = text::ReadFileBytes(app::DataFolder + app::PointTableIndexEntry.rangeFile);
        for (std::size_t k = 0; k + 24 <= data.size(); k += 24)
            ColumnRanges.push_back({text::Trim(data.substr(k + 2, 10)), text::Trim(data.substr(k + 12, 10))});
        auto build = [&](std::size_t record) {
            std::vector<std::pair<double, double>> table(static_cast<std::size_t>(entries));
            if (record >= ColumnRanges.size()) return table;
            for (int i = 0; i < entries; ++i) {
                const int code = i == entries - 1 ? 0 : StmCodeAt(i);
                table[static_cast<std::size_t>(i)] = {Scaled(ColumnRanges[record].min, code),
                                                      Scaled(ColumnRanges[record].max, code)};
            }
            return table;
        };
        PositionRanges = build(0);
        if (app::AmplifierType == 25) Column8Ranges = build(7);
        return true;
    } catch (const vb::VbError& e) {
        PositionRanges.clear();
        Column8Ranges.clear();
        EnableTransferButtons(false);
        app::ReportRunTimeError(e);
        return false;
    }
}

void PointDt_frm::Form_Activate() {
    app::ShellSetMenuState(3, 0);
    if (FirstActivate) return;
    FirstActivate = true;
    if (!OpPntSTM()) return;
    if (!BuildRanges()) return;
    const int scale = StmCodeOf(text::Trim(PointTableRows[1].Position));
    if (OpPntDt(static_cast<std::int16_t>(scale), 1) == 0) return;
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        EnableTransferButtons(false);
    }
    SetCursor(1, 1);
    FocusGrid();
    Label1[1]->SetCaption(PointTableFileName);
}

void PointDt_frm::RunActivation() { Form_Activate(); }

void PointDt_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

void PointDt_frm::Form_QueryUnload(int& cancel, int) {
    ClosingFlag = true;
    if (params::WindowBusyFlags[2]) {
        app::ShowMessage("9602", "", app::kStyleExclamation, 0);
        ClosingFlag = false;
        cancel = 1;
    }
}

void PointDt_frm::Form_Unload(int&) { app::ShellSetMenuState(0, 0); }

void PointDt_frm::Command3_Click() {
    ClosingFlag = true;
    Unload();
}

void PointDt_frm::Combo1_Click() { RescalePositions(*this); }

void PointDt_frm::StartEdit(const std::string& typed) {
    SavedCellText = VSFlexGrid1->Text();
    VSFlexGrid1->EditCell();
    if (VSFlexGrid1->Editing() && !typed.empty()) VSFlexGrid1->SetEditText(typed);
}

int PointDt_frm::Rows() const { return VSFlexGrid1->Rows(); }
int PointDt_frm::Cols() const { return VSFlexGrid1->Cols(); }
void PointDt_frm::SetRows(int rows) { VSFlexGrid1->SetRows(rows); }
std::string PointDt_frm::Cell(int row, int col) const {
    if (row >= VSFlexGrid1->Rows() || col >= VSFlexGrid1->Cols()) return {};
    return VSFlexGrid1->TextMatrix(row, col);
}
void PointDt_frm::SetCell(int row, int col, const std::string& text) {
    if (row < VSFlexGrid1->Rows() && col < VSFlexGrid1->Cols()) VSFlexGrid1->SetTextMatrix(row, col, text);
}
int PointDt_frm::CursorRow() const { return VSFlexGrid1->Row(); }
int PointDt_frm::CursorCol() const { return VSFlexGrid1->Col(); }
void PointDt_frm::SetCursor(int row, int col) {
    if (row >= VSFlexGrid1->Rows()) return;
    VSFlexGrid1->SetRow(row);
    VSFlexGrid1->SetCol(col);
}
void PointDt_frm::FocusGrid() {
    if (Visible()) VSFlexGrid1->SetFocus();
}
int PointDt_frm::StmIndex() const { return Combo1->ListIndex(); }
int PointDt_frm::StmCodeAt(int index) const {
    return index >= 0 && index < Combo1->ListCount() ? static_cast<int>(Combo1->ItemData(index)) : 0;
}
void PointDt_frm::STMSet(int code) {
    for (int i = 0; i < Combo1->ListCount(); ++i) {
        if (Combo1->ItemData(i) == code) {
            Combo1->SetListIndex(i);
            return;
        }
    }
}
void PointDt_frm::EnableStmChoice(bool on) { Combo1->SetEnabled(on); }
void PointDt_frm::EnableTransferButtons(bool on) {
    for (auto& b : Command1) b->SetEnabled(on);
}
void PointDt_frm::ShowFileName(const std::string& name) { Label1[1]->SetCaption(name); }
void PointDt_frm::ShowTopLeftCell() { VSFlexGrid1->SetTopRow(1); }
std::string PointDt_frm::TitleCaption() const { return Label1[0]->Caption(); }
std::string PointDt_frm::FileNameCaption() const { return Label1[1]->Caption(); }
void PointDt_frm::EndCellEdit() {
    if (VSFlexGrid1->Editing()) VSFlexGrid1->CommitEdit();
}
void PointDt_frm::LetEventsRun() { forms::DoEvents(); }
void PointDt_frm::SetBusyPointer(bool busy) { forms::SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault); }

// ---------------------------------------------------------------- the print range

PointPri_frm::PointPri_frm() : Form("PointPri_frm", forms::FormKind::Dialog) {
    Label1 = std::make_unique<forms::Label>(*this, "Label1");
    Label1->Move(kGap, kGap + 60, 2400, 255);
    Text1 = std::make_unique<forms::TextBox>(*this, "Text1");
    Text1->Move(kGap + 2520, kGap, 960, 315);
    Text1->Validate = [this](bool& cancel) { Text1_Validate(cancel); };
    Text1->KeyPress = [this](int& key) {
        if (key != 13) return;
        bool cancel = false;
        Text1_Validate(cancel);
    };
    for (int i = 0; i < 2; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        b->Move(kGap + 1200 + i * (kButtonWidth + kGap), kGap + 555, kButtonWidth, kButtonHeight);
        b->Click = [this, i] { Command1_Click(i); };
    }
    Move(0, 0, 3600 + 3 * kGap + 240, 555 + kButtonHeight + 2 * kGap + 720);
}

PointPri_frm::~PointPri_frm() = default;

int PointPri_frm::ShownPoints() const {
    const forms::Form* table = forms::FindLoadedForm("PointDt_frm");
    const auto* view = dynamic_cast<const PointDt_frm*>(table);
    return view ? view->Rows() - 1 : PointCount;
}

void PointPri_frm::Form_Load() {
    try {
        PrintConfirmed = false;
        app::ApplyFormLook(*this, -1);
        FormTexts.assign(4, std::string());
        if (app::LoadFormTexts(FormTexts, "DB01") != -1) {
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        Label1->SetCaption(FormTexts[2]);
        Command1[0]->SetCaption(FormTexts[3]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        const int n = ShownPoints();
        Text1->SetText(std::to_string(n));
        PrintPointCount = static_cast<std::int16_t>(n);
        app::CenterForm(*this);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void PointPri_frm::Text1_Validate(bool& cancel) {
    const std::string trimmed = text::Trim(Text1->Text());
    if (trimmed.empty()) {
        PrintConfirmed = false;
        cancel = true;
        return;
    }
    const double value = vb::Val(trimmed);
    if (app::HasNonDigit(trimmed, static_cast<std::int16_t>(trimmed.size())) == 0 && value >= 1 &&
        value <= ShownPoints()) {
        Text1->SetText(trimmed);
        return;
    }
    app::ShowMessage("0014", "", app::kStyleExclamation, 0);
    Text1->SetSelStart(0);
    Text1->SetSelLength(static_cast<int>(Text1->Text().size()));
    Text1->SetFocus();
    PrintConfirmed = false;
    cancel = true;
}

void PointPri_frm::Command1_Click(int index) {
    if (index == 0) {
        PrintConfirmed = true;
        PrintPointCount = static_cast<std::int16_t>(vb::Val(text::Trim(Text1->Text())));
    } else {
        PrintConfirmed = false;
    }
    Unload();
}

}  // namespace twr::testrun

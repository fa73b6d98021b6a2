#include "monitor/gui/debugmod_frm.h"

#include <algorithm>
#include <cctype>

#include "app/app_state.h"
#include "app/command_table.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/result_checker.h"
#include "monitor/maintenance.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

constexpr int kEnter = 13;
// The command table's block of the one-byte raw read.
const char* const kByteReadBlock = "3701";

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void UpperBox(forms::TextBox& box) { box.SetText(Upper(box.Text())); }
void NormaliseBox(forms::TextBox& box) { box.SetText(Datamod(TrimBlanks(box.Text()))); }

// The amplifier types whose address boxes are normalised before use.
bool NormalisesBoxes() { return app::AmplifierType > 4 && app::AmplifierType != 8; }

// A server result: true when the caller may go on (the checker shows its own messages).
bool Go(LONG code, std::int16_t keepOnline) {
    if (code == -1) return true;
    return comm::CheckComResult(code, "", nullptr, nullptr, nullptr, keepOnline) != 0;
}

}  // namespace

debugmod_frm::debugmod_frm() : forms::Form("debugmod_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    texts.assign(39, std::string());
    // The left column: base, address, single value, write address, write data.
    const int tops[5] = {120, 720, 1320, 1920, 2520};
    for (int k = 0; k < 5; ++k) {
        Label1[k] = std::make_unique<Label>(*this, "Label1", k);
        Label1[k]->Move(240, tops[k], 3300, 255);
    }
    Text1 = std::make_unique<TextBox>(*this, "Text1");
    Text1->Move(240, tops[0] + 270, 1500, 300);
    Text2 = std::make_unique<TextBox>(*this, "Text2");
    Text2->Move(240, tops[1] + 270, 1500, 300);
    Label2 = std::make_unique<Label>(*this, "Label2");
    Label2->Move(240, tops[2] + 270, 3400, 300);
    for (int k = 0; k < 2; ++k) {
        Text3[k] = std::make_unique<TextBox>(*this, "Text3", k);
        Text3[k]->Move(240, tops[3 + k] + 270, k == 0 ? 1500 : 3400, 300);
    }
    // The options at the top right, one inner frame per row.
    Frame1 = std::make_unique<Frame>(*this, "Frame1");
    Frame1->Move(3900, 120, 5200, 2700);
    QWidget* inside = Frame1->Container();
    Check1 = std::make_unique<CheckBox>(*this, "Check1", -1, inside);
    Check1->Move(150, 300, 2000, 300);
    Frame2 = std::make_unique<Frame>(*this, "Frame2", -1, inside);
    Frame2->Move(150, 700, 4900, 600);
    Frame3 = std::make_unique<Frame>(*this, "Frame3", -1, inside);
    Frame3->Move(150, 1350, 4900, 600);
    Frame4 = std::make_unique<Frame>(*this, "Frame4", -1, inside);
    Frame4->Move(150, 2000, 4900, 600);
    for (int k = 0; k < 3; ++k) {
        Option2[k] = std::make_unique<OptionButton>(*this, "Option2", k, Frame2->Container());
        Option2[k]->Move(120 + k * 1580, 220, 1500, 300);
        Option2[k]->Click = [this, k] { Option2_Click(k); };
    }
    for (int k = 0; k < 2; ++k) {
        Option3[k] = std::make_unique<OptionButton>(*this, "Option3", k, Frame3->Container());
        Option3[k]->Move(120 + k * 2380, 220, 2300, 300);
        Option3[k]->Click = [this, k] { Option3_Click(k); };
        Option4[k] = std::make_unique<OptionButton>(*this, "Option4", k, Frame4->Container());
        Option4[k]->Move(120 + k * 2380, 220, 2300, 300);
        Option4[k]->Click = [this, k] { Option4_Click(k); };
    }
    // The two dump areas side by side: a column of addresses and one of values each.
    const int dumpTop = 3200, rowStep = 330;
    const int areaLeft[2] = {240, 4700};
    for (int a = 0; a < 2; ++a) {
        const int x = areaLeft[a];
        Label3[2 * a] = std::make_unique<Label>(*this, "Label3", 2 * a);
        Label3[2 * a]->Move(x, dumpTop, 1800, 255);
        Label3[2 * a + 1] = std::make_unique<Label>(*this, "Label3", 2 * a + 1);
        Label3[2 * a + 1]->Move(x + 1900, dumpTop, 2300, 255);
        Text4[a] = std::make_unique<TextBox>(*this, "Text4", a);
        Text4[a]->Move(x, dumpTop + 300, 1500, 300);
        auto& addresses = a == 0 ? Label4 : Label5;
        auto& values = a == 0 ? Label6 : Label7;
        for (int i = 0; i < 8; ++i) {
            const int y = dumpTop + 300 + i * rowStep;
            if (i > 0) {
                addresses[i] = std::make_unique<Label>(*this, a == 0 ? "Label4" : "Label5", i);
                addresses[i]->Move(x + 60, y + 30, 1440, 255);
            }
            values[i] = std::make_unique<Label>(*this, a == 0 ? "Label6" : "Label7", i);
            values[i]->Move(x + 1900, y + 30, 2300, 255);
        }
    }
    const int buttonTop = dumpTop + 300 + 8 * rowStep + 240;
    for (int k = 0; k < 2; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(6400 + k * 1400, buttonTop, 1200, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Timer1 = std::make_unique<Timer>(*this, "Timer1");
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Timer2 = std::make_unique<Timer>(*this, "Timer2");
    Timer2->TimerEvent = [this] { Timer2_Timer(); };

    // The boxes: Enter checks and is consumed, any key stops the box's timer, the focus selects
    // the whole text and leaving upper-cases it.
    Text1->KeyPress = [this](int& k) { Text12_KeyPress(1, k); };
    Text2->KeyPress = [this](int& k) { Text12_KeyPress(2, k); };
    for (int k = 0; k < 2; ++k) {
        Text3[k]->KeyPress = [this, k](int& key) { Text3_KeyPress(k, key); };
        Text4[k]->KeyPress = [this, k](int& key) { Text4_KeyPress(k, key); };
    }
    for (TextBox* box : {Text1.get(), Text2.get(), Text3[0].get(), Text3[1].get(), Text4[0].get(), Text4[1].get()}) {
        box->GotFocus = [box] {
            box->SetSelStart(0);
            box->SetSelLength(static_cast<int>(box->Text().size()));
        };
        box->LostFocus = [box] { UpperBox(*box); };
    }
    Check1->Click = [this] { Check1_Click(); };
    Move(0, 0, 9400, buttonTop + 375 + 700);
}

debugmod_frm::~debugmod_frm() = default;

void debugmod_frm::Form_Load() {
    try {
        // A reused instance starts as a fresh one.
        DataSize = 4;
        DispMode = 1;
        EndianMode = app::AmplifierType == 25 ? 1 : 2;
        DumpFlg = 0;
        ReadCmd.clear();
        AddrBuf = {};
        DataBuf = {};
        binaryShown_ = {};
        Timer1->SetEnabled(false);
        Timer1->SetInterval(0);
        Timer2->SetEnabled(false);
        Timer2->SetInterval(0);
        for (forms::TextBox* box :
             {Text1.get(), Text2.get(), Text3[0].get(), Text3[1].get(), Text4[0].get(), Text4[1].get()})
            box->SetText("");
        for (auto& [label, binary] : ValueLabels()) label->SetCaption("");
        for (int i = 1; i < 8; ++i) {
            Label4[i]->SetCaption("");
            Label5[i]->SetCaption("");
        }
        Check1->SetValueQuiet(0);
        app::ApplyFormLook(*this, -1);
        // Selecting runs the click handlers: the binary option starts disabled, nothing is read.
        Option2[2]->SetValue(true);
        Option3[0]->SetValue(true);
        Option4[EndianMode == 1 ? 0 : 1]->SetValue(true);
        loadFailed_ = false;
        if (app::LoadFormTexts(texts, "3701") == 0) {
            loadFailed_ = true;  // unloaded at its activation
            return;
        }
        SetCaption(texts[1]);
        for (int k = 0; k < 5; ++k) Label1[k]->SetCaption(texts[static_cast<std::size_t>(k + 2)]);
        Label3[0]->SetCaption(texts[7]);
        Label3[1]->SetCaption(texts[8]);
        Label3[2]->SetCaption(texts[9]);
        Label3[3]->SetCaption(texts[8]);
        Frame1->SetCaption(texts[10]);
        Check1->SetCaption(texts[11]);
        for (int k = 0; k < 3; ++k) Option2[k]->SetCaption(texts[static_cast<std::size_t>(12 + k)]);
        for (int k = 0; k < 2; ++k) {
            Option3[k]->SetCaption(texts[static_cast<std::size_t>(15 + k)]);
            Option4[k]->SetCaption(texts[static_cast<std::size_t>(17 + k)]);
            Command1[k]->SetCaption(texts[static_cast<std::size_t>(19 + k)]);
        }
        // The one-byte raw read command of the command table.
        std::vector<std::string> entry(1);
        app::ReadCommandBlock(app::CommandTablePath(), kByteReadBlock, entry);
        ReadCmd = entry[0];
        if (ReadCmd.empty() && (app::AmplifierType == 22 || app::AmplifierType == 25))
            app::ShowMessage("0039", kByteReadBlock, app::kStyleExclamation, 0);
    } catch (const vb::VbError& e) {
        // The window stays open with what was set before the failure.
        app::ReportRunTimeError(e);
    }
}

void debugmod_frm::Form_Activate() {
    if (loadFailed_) Unload();
}

void debugmod_frm::Form_Unload(int& cancel) {
    (void)cancel;
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    app::EmptyHandler(*this);
}

forms::TextBox& debugmod_frm::BoxOf(int mode) {
    switch (mode) {
    case 1: return *Text1;
    case 2: return *Text2;
    case 3: return *Text3[0];
    case 4: return *Text4[0];
    default: return *Text4[1];
    }
}

int debugmod_frm::InputChk(int mode) {
    forms::TextBox& box = BoxOf(mode);
    // Eight hexadecimal digits: a shorter text is padded on the left, a longer one or one with
    // another character is refused.
    const auto checked = CheckedAddressText(box.Text());
    if (!checked) return 0;
    if (*checked != box.Text()) box.SetText(*checked);
    return 1;
}

void debugmod_frm::Refuse(forms::TextBox& box, bool focus) {
    app::ShowMessage("0395", "", app::kStyleExclamation, 0);
    if (focus) box.SetFocus();
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
}

std::vector<std::pair<forms::Label*, bool*>> debugmod_frm::ValueLabels() {
    std::vector<std::pair<forms::Label*, bool*>> labels;
    labels.emplace_back(Label2.get(), &binaryShown_[0]);
    for (int i = 0; i < 8; ++i) labels.emplace_back(Label6[i].get(), &binaryShown_[1 + i]);
    for (int i = 0; i < 8; ++i) labels.emplace_back(Label7[i].get(), &binaryShown_[9 + i]);
    return labels;
}

void debugmod_frm::ShowValue(forms::Label& label, const std::string& text) {
    label.SetCaption(text);
    for (auto& [l, binary] : ValueLabels())
        if (l == &label) *binary = DispMode == 2;
}

bool debugmod_frm::ReadRow(int row) {
    const std::string& addressText = AddrBuf[static_cast<std::size_t>(row)];
    if (addressText.empty()) return true;
    const auto address = AddressValue(addressText);
    if (!address) return false;
    IDispTsSvCommunication* cur = comm::CurrentComm.Get();
    std::string value;
    if (DataSize == 1 && (app::AmplifierType == 22 || app::AmplifierType == 25)) {
        // The raw path: a table without the command sends nothing.
        if (ReadCmd.size() < 5) return false;
        std::string answer;
        const LONG r = comm::device::Generic_CommandData(cur, ReadCmd.substr(0, 2), ReadCmd.substr(3, 2), 8,
                                                         Datamod(addressText), 4, answer);
        if (!Go(r, 1)) return false;
        std::int16_t match = 0;
        std::string typeText;
        if (comm::CheckAmplifierModel(match, typeText) == 0) return false;
        value = RawByteText(answer, DispMode);
    } else {
        LONG data = 0;
        const LONG r = comm::device::Debug_DataRead(cur, DataSize == 4 ? 2 : 1, static_cast<LONG>(*address), data);
        if (!Go(r, 0)) return false;
        value = MemoryValueText(static_cast<std::int32_t>(data), DataSize, EndianMode, DispMode, *address);
    }
    DataBuf[static_cast<std::size_t>(row)] = value;
    return true;
}

std::string debugmod_frm::DataRead(int mode) {
    try {
        AddrBuf = {};
        DataBuf = {};
        if (mode == 2) {
            for (int box : {2, 1}) {
                if (InputChk(box) == 0) {
                    Refuse(BoxOf(box), true);
                    return "";
                }
            }
            if (NormalisesBoxes()) {
                NormaliseBox(*Text1);
                NormaliseBox(*Text2);
            }
            AddrBuf[0] = BasePuls(Text2->Text(), Text1->Text()).value_or("");
            if (!ReadRow(0)) return "";
            ShowValue(*Label2, DataBuf[0]);
            return "0";
        }
        const int area = mode == 4 ? 0 : 1;
        forms::TextBox& start = *Text4[static_cast<std::size_t>(area)];
        if (InputChk(mode) == 0) {
            Refuse(start, true);
            return "";
        }
        if (NormalisesBoxes()) NormaliseBox(start);
        const std::uint32_t first = AddressValue(start.Text()).value_or(0);
        auto& addresses = area == 0 ? Label4 : Label5;
        auto& values = area == 0 ? Label6 : Label7;
        AddrBuf[0] = start.Text();
        for (int i = 1; i < 8; ++i) {
            addresses[i]->SetCaption(AddressText(RowAddress(first, i, DataSize)));
            AddrBuf[static_cast<std::size_t>(i)] = addresses[i]->Caption();
        }
        for (int i = 0; i < 8; ++i)
            if (!ReadRow(i)) return "";
        for (int i = 0; i < 8; ++i) ShowValue(*values[i], DataBuf[static_cast<std::size_t>(i)]);
        return "0";
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return "";
    }
}

std::string debugmod_frm::Datawrite() {
    try {
        if (InputChk(3) == 0) {
            Refuse(*Text3[0], true);
            return "";
        }
        UpperBox(*Text3[0]);
        if (NormalisesBoxes()) {
            NormaliseBox(*Text1);
            NormaliseBox(*Text3[0]);
        }
        // The data: exactly two (hexadecimal) or eight (binary) digits a byte, digits only.
        const std::string data = Text3[1]->Text();
        const bool binary = DispMode == 2;
        const std::size_t length = static_cast<std::size_t>(binary ? 8 * DataSize : 2 * DataSize);
        if (data.size() != length || (binary ? !IsBinText(data) : !IsHexText(data))) {
            Refuse(*Text3[1], true);
            return "";
        }
        UpperBox(*Text3[1]);
        const std::string hex = binary ? HexZeroPlus(hexstr(data), DataSize) : Text3[1]->Text();
        const auto address = AddressValue(Text3[0]->Text());
        const auto value = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
        const LONG width = DataSize == 1 ? 0 : DataSize == 2 ? 1 : 2;
        const LONG r = comm::device::Debug_DataWrite(comm::CurrentComm.Get(), width,
                                                     static_cast<LONG>(address.value_or(0)), static_cast<LONG>(value));
        if (!Go(r, 0)) return "";
        return "0";
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return "";
    }
}

void debugmod_frm::BinChg() {
    for (auto& [label, binary] : ValueLabels()) {
        if (*binary || TrimBlanks(label->Caption()).empty()) continue;
        label->SetCaption(BinOfHexCaption(label->Caption(), DataSize));
        *binary = true;
    }
}

void debugmod_frm::HexChg() {
    for (auto& [label, binary] : ValueLabels()) {
        if (!*binary || TrimBlanks(label->Caption()).empty()) continue;
        label->SetCaption(HexOfBinCaption(label->Caption(), DataSize));
        *binary = false;
    }
}

void debugmod_frm::EndianChg() {
    for (auto& [label, binary] : ValueLabels()) {
        const std::string caption = TrimBlanks(label->Caption());
        if (caption.empty()) continue;
        if (*binary)
            label->SetCaption(
                BinOfHexCaption(SwappedHexCaption(HexOfBinCaption(caption, DataSize), DataSize), DataSize));
        else
            label->SetCaption(SwappedHexCaption(caption, DataSize));
    }
}

void debugmod_frm::Text12_KeyPress(int box, int& keyAscii) {
    Timer1->SetEnabled(false);
    if (keyAscii != kEnter) return;
    keyAscii = 0;
    forms::TextBox& text = box == 1 ? *Text1 : *Text2;
    if (InputChk(box) == 0) {
        Refuse(text, false);
        return;
    }
    UpperBox(text);
    if (box == 1 || NormalisesBoxes()) NormaliseBox(*Text1);
    if (box == 2 && NormalisesBoxes()) NormaliseBox(*Text2);
    Timer1->SetInterval(100);
    Timer1->SetEnabled(true);
}

void debugmod_frm::Text3_KeyPress(int index, int& keyAscii) {
    if (keyAscii != kEnter) return;
    keyAscii = 0;
    if (index == 0) {
        if (InputChk(3) == 0) {
            Refuse(*Text3[0], false);
            return;
        }
        UpperBox(*Text3[0]);
        NormaliseBox(*Text1);
        NormaliseBox(*Text3[0]);
        return;
    }
    const std::string data = Text3[1]->Text();
    const bool binary = DispMode == 2;
    const std::size_t length = static_cast<std::size_t>(binary ? 8 * DataSize : 2 * DataSize);
    if (data.size() != length || (binary ? !IsBinText(data) : !IsHexText(data))) {
        Refuse(*Text3[1], false);
        return;
    }
    UpperBox(*Text3[1]);
    Command1[0]->SetFocus();
}

void debugmod_frm::Text4_KeyPress(int index, int& keyAscii) {
    Timer2->SetEnabled(false);
    if (keyAscii != kEnter) return;
    keyAscii = 0;
    forms::TextBox& box = *Text4[static_cast<std::size_t>(index)];
    if (InputChk(index + 4) == 0) {
        Refuse(box, false);
        return;
    }
    UpperBox(box);
    NormaliseBox(box);
    if (DumpFlg == 1) {
        Timer2->SetInterval(100);
        Timer2->SetEnabled(true);
    } else if (!box.Text().empty()) {
        DataRead(index + 4);
    }
}

void debugmod_frm::Check1_Click() {
    if (Check1->Value() == 1) {
        DumpFlg = 1;
        Timer2->SetInterval(100);
        Timer2->SetEnabled(true);
    } else {
        DumpFlg = 0;
    }
}

void debugmod_frm::Option2_Click(int index) {
    if (!Option2[static_cast<std::size_t>(index)]->Value()) return;
    DataSize = static_cast<std::int16_t>(index == 0 ? 1 : index == 1 ? 2 : 4);
    Option4[0]->SetEnabled(DataSize != 1);
    Option4[1]->SetEnabled(DataSize != 1);
    Option3[1]->SetEnabled(DataSize != 4);
    for (int area = 0; area < 2; ++area)
        if (!TrimBlanks(Text4[static_cast<std::size_t>(area)]->Text()).empty()) DataRead(4 + area);
}

void debugmod_frm::Option3_Click(int index) {
    if (!Option3[static_cast<std::size_t>(index)]->Value()) return;
    if (index == 0) {
        DispMode = 1;
        Option2[2]->SetEnabled(true);
        HexChg();
        return;
    }
    DispMode = 2;
    // Four bytes have no binary display: two bytes are selected, which reads the dumps again.
    if (Option2[2]->Value()) Option2[1]->SetValue(true);
    Option2[2]->SetEnabled(false);
    BinChg();
}

void debugmod_frm::Option4_Click(int index) {
    if (!Option4[static_cast<std::size_t>(index)]->Value()) return;
    const std::int16_t mode = static_cast<std::int16_t>(index == 0 ? 1 : 2);
    if (mode == EndianMode) return;
    EndianMode = mode;
    EndianChg();
}

void debugmod_frm::Command1_Click(int index) {
    if (index == 0) {
        Datawrite();
        return;
    }
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    Unload();
}

void debugmod_frm::Timer1_Timer() {
    if (Text1->Text().empty() || Text2->Text().empty()) return;
    if (DataRead(2).empty()) Timer1->SetEnabled(false);
}

void debugmod_frm::Timer2_Timer() {
    if (DumpFlg == 0) {
        Timer2->SetEnabled(false);
        return;
    }
    for (int area = 0; area < 2; ++area) {
        const std::string start = Text4[static_cast<std::size_t>(area)]->Text();
        if (start.empty() || TrimBlanks(start) == "00000000") continue;
        if (DataRead(4 + area).empty()) {
            Timer2->SetEnabled(false);
            return;
        }
    }
}

}  // namespace twr::monitor

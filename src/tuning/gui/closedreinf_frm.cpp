/*
 * Lets the user read, edit and write back the last two parameters of the re list as four-character
 * values. Loading fetches the captions, the parameter list and three command records; if any of
 * these fails, a flag makes the first activation close the dialog. Reading fills both boxes from
 * one eight-character answer. Writing checks both boxes, asks for confirmation, refuses while the
 * servo state's lowest bit is set, sends the values and compares what is read back with what was
 * sent. After a failed transfer or offline, the boxes and the read and write buttons are disabled
 * and only closing remains.
 */
#include "tuning/gui/closedreinf_frm.h"

#include <algorithm>
#include <cstdlib>

#include "app/command_table.h"
#include "app/gui/form_look.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_definition.h"
#include "params/param_transfer.h"
#include "platform/forms/controls.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "tuning/closed_loop_extra.h"

namespace twr::tuning {

namespace {
// The vector gets one entry more than this, so that text numbers 1 to 100 serve directly as
// indexes.
constexpr int kClosedreinfTextCount = 100;
}  // namespace

closedreinf_frm::closedreinf_frm()
    : forms::Form("closedreinf_frm", forms::FormKind::Dialog),
      texts(static_cast<std::size_t>(kClosedreinfTextCount + 1)) {
    using namespace forms;
    for (int k = 0; k < 2; ++k) {
        Label1[k] = std::make_unique<Label>(*this, "Label1", k);
        Label1[k]->Move(120, 180 + k * 480, 3000, 255);
        Text1[k] = std::make_unique<TextBox>(*this, "Text1", k);
        Text1[k]->Move(3240, 120 + k * 480, 900, 300);
        Text1[k]->LostFocus = [this, k] { Text1_LostFocus(k); };
        // Key 13 is Enter: it runs the same check as leaving the box, while the focus stays where
        // it is.
        Text1[k]->KeyPress = [this, k](int& key) {
            if (key == 13) Text1_LostFocus(k);
        };
        Label2[k] = std::make_unique<Label>(*this, "Label2", k);
        Label2[k]->Move(4260, 180 + k * 480, 900, 255);
    }
    Label1[2] = std::make_unique<Label>(*this, "Label1", 2);
    Label1[2]->Move(120, 1140, 5040, 255);
    for (int k = 0; k < 3; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(120 + k * 1700, 1560, 1560, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    // The height is the button row's top plus its height plus 600, that is 2535; moving the row
    // means changing this sum too.
    Move(0, 0, 5400, 1560 + 375 + 600);
}

closedreinf_frm::~closedreinf_frm() = default;

// Builds the name shown in the list of differing parameters: the group's name followed by the
// number with at least two digits, so number 7 ends in "07". The search doesn't stop at a match,
// so the last matching row wins; with no match the number stands alone.
std::string closedreinf_frm::ParamName(const ClosedLoopParamRecord& p) const {
    const std::string wanted = ClosedLoopGroupText(p.group);
    // The count is kept separately from the table, so it is clamped to the table's size before it
    // bounds the loop.
    const int used = std::clamp<int>(app::ParamGroupCount, 0, static_cast<int>(app::ParamGroupTable.size()));
    std::string group;
    for (int g = 0; g < used; ++g) {
        const auto& row = app::ParamGroupTable[static_cast<std::size_t>(g)];
        if (text::Trim(row.GroupNo) == wanted) group = row.GroupName;
    }
    return group + vb::Format(std::atof(p.number.c_str()), "00");
}

// Every failure path sets loadFailed_ and returns without unloading; Form_Activate does the
// closing.
void closedreinf_frm::Form_Load() {
    activated_ = false;
    loadFailed_ = false;
    try {
        app::ApplyFormLook(*this, -1);
        std::fill(texts.begin(), texts.end(), std::string());
        if (app::LoadFormTexts(texts, "DA01") == 0) {
            loadFailed_ = true;
            return;
        }
        auto t = [this](int n) { return texts[static_cast<std::size_t>(n)]; };
        SetCaption(t(1));
        Label1[0]->SetCaption(t(2));
        Label1[1]->SetCaption(t(3));
        Label1[2]->SetCaption(t(6));
        Command1[0]->SetCaption(t(4));
        Command1[1]->SetCaption(t(5));
        Command1[2]->SetCaption(app::CommonButtonTexts[3]);
        for (auto& l : Label2) l->SetCaption("");
        const ClosedLoopIndexRecord index = ReadClosedLoopIndex(kReParamIndexFile, app::AmplifierType);
        Params = ReadClosedLoopParamList(index.listFile);
        // The dialog's two are the list's last two records; a shorter list has none.
        if (Params.size() < 2) {
            app::ShowMessage("0039", index.listFile, app::kStyleExclamation, 0);
            loadFailed_ = true;
            return;
        }
        // With 14 records First is 12, so the boxes stand for records 12 and 13. The size check
        // above has to come first, because the subtraction is unsigned and would wrap for a
        // shorter list.
        First = Params.size() - 2;
        Commands.assign(3, std::string());
        app::ReadCommandBlock(app::CommandTablePath(), "DA01", Commands);
        // Send cuts characters 0-1 and 3-4 out of each record, so anything shorter than five
        // characters can't be used.
        if (std::any_of(Commands.begin(), Commands.end(), [](const std::string& c) { return c.size() < 5; })) {
            app::ShowMessage("0039", app::ModelCommonFile, app::kStyleExclamation, 0);
            loadFailed_ = true;
            return;
        }
        app::CenterForm(*this);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        loadFailed_ = true;
    }
}

void closedreinf_frm::Form_Activate() {
    if (loadFailed_) {
        Unload();
        return;
    }
    // Activation can happen again while the dialog is open; the offline handling below is needed
    // once only.
    if (activated_) return;
    activated_ = true;
    if (!app::IsOnline) DspDmyCls();
}

// Sends one of the three loaded commands: 0 reads both values, 1 sends a group, 2 sends one
// parameter's value. The command code is the record's first two characters. An empty dataNo takes
// the number from the record as well; otherwise the caller's number replaces it. outSize is the
// answer length expected, 0 for the writes.
LONG closedreinf_frm::Send(int command, const std::string& dataNo, const std::string& data, LONG outSize,
                           std::string& answer) {
    const std::string& c = Commands[static_cast<std::size_t>(command)];
    const std::string code = text::Trim(c.substr(0, 2));
    const std::string number = dataNo.empty() ? text::Trim(c.substr(3, 2)) : dataNo;
    return comm::device::Generic_CommandData(comm::CurrentComm.Get(), code, number, static_cast<LONG>(data.size()),
                                             data, outSize, answer);
}

void closedreinf_frm::Command1_Click(int index) {
    if (index == 2) {
        Unload();
        return;
    }
    // Label2 shows the values confirmed by the last write, so it is cleared before a new read or
    // write.
    for (auto& l : Label2) l->SetCaption("");
    const LONG code = index == 0 ? Allpararead() : Allparawrite2();
    // Both transfers return 0 when there is nothing to report, which includes a cancelled
    // question. That and -1 are not passed to the checker.
    if (code != 0 && code != -1) comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0);
}

LONG closedreinf_frm::Allpararead() {
    LONG remembered = 0;
    try {
        forms::SetMousePointer(forms::vbHourglass);
        if (app::ShowMessage("9503", "", app::kStyleOkCancelExclamation, 0) != 1) {
            forms::SetMousePointer(forms::vbDefault);
            app::ShowMessage("9508", "", app::kStyleExclamation, 0);
            return 0;
        }
        std::string answer;
        const LONG r = Send(0, "", "", 8, answer);
        // An answer under eight characters counts as a failure too, since both substr calls below
        // need the full length.
        if (comm::device::IsFailure(r) || answer.size() < 8) {
            for (auto& t : Text1) {
                t->SetText("----");
                t->SetEnabled(false);
            }
            remembered = r;
            DspDmyCls();
        } else {
            // A positive code doesn't stop the read: the values are shown and the code goes back
            // to the click handler for reporting.
            if (r > 0) remembered = r;
            // Four characters belong to each parameter, in list order: "00120A00" gives "0012" and
            // "0A00".
            Text1[0]->SetText(answer.substr(0, 4));
            Text1[1]->SetText(answer.substr(4, 4));
            for (auto& t : Text1) t->SetEnabled(true);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    forms::SetMousePointer(forms::vbDefault);
    return remembered;
}

// Brings a box into the form that is sent and compared, and returns false after putting the focus
// back with the whole text selected. An empty box passes, so that the user can leave it;
// Allparawrite2 tests for empty boxes itself.
bool closedreinf_frm::CheckBox(int index) {
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    auto refuse = [&box] {
        box.SetFocus();
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        return false;
    };
    std::string value = text::UCase(text::Trim(box.Text()));
    if (value.empty()) {
        box.SetText("");
        return true;
    }
    const std::string separator = text::LocaleDecimalSymbol();
    if (value.find(separator) != std::string::npos) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        return refuse();
    }
    // Padding gives the fixed width of four before the range check: "1f" has become "1F" above and
    // is now "001F".
    if (value.size() < 4) value.insert(0, 4 - value.size(), '0');
    if (ChkParaRange(static_cast<std::int16_t>(First + static_cast<std::size_t>(index)), value) != 0) return refuse();
    box.SetText(value);
    return true;
}

void closedreinf_frm::Text1_LostFocus(int index) {
    // Focus also moves while the form is being built or closed; a check then could open a message
    // or set the focus on a form that is going away.
    if (!IsLoaded() || IsUnloading()) return;
    CheckBox(index);
}

// Takes an index into the whole list, not a box number, and reads that parameter's limits anew for
// each check. Returns 0 when accepted. A value out of range gives -1 with the limits in a message;
// a bad index gives -1 silently.
std::int16_t closedreinf_frm::ChkParaRange(std::int16_t listIndex, std::string& value) {
    if (listIndex < 0 || static_cast<std::size_t>(listIndex) >= Params.size()) return -1;
    const ClosedLoopParamRecord& p = Params[static_cast<std::size_t>(listIndex)];
    std::string minimum, maximum, initial;
    std::int16_t kind = 0;
    params::ReadParameterDefinition(ClosedLoopGroupText(p.group), text::Trim(p.number), minimum, maximum, initial,
                                    kind);
    if (ExtraValueInRange(value, minimum, maximum)) return 0;
    app::ShowMessage("9513", " ( " + minimum + " - " + maximum + " )", app::kStyleOk, 0);
    return -1;
}

LONG closedreinf_frm::Allparawrite2() {
    // Nothing is sent unless both boxes hold four hexadecimal digits within their ranges.
    for (int i = 0; i < 2; ++i) {
        // This test must come before CheckBox, which accepts an empty box.
        if (text::Trim(Text1[static_cast<std::size_t>(i)]->Text()).empty()) {
            app::ShowMessage("9514", "", app::kStyleExclamation, 0);
            Text1[static_cast<std::size_t>(i)]->SetFocus();
            return 0;
        }
        if (!CheckBox(i)) return 0;
    }
    if (app::ShowMessage("9501", "", app::kStyleOkCancelExclamation, 0) == 2) return 0;
    LONG remembered = 0;
    auto fail = [&](LONG r) {
        remembered = r;
        DspDmyCls();
        forms::SetMousePointer(forms::vbDefault);
        return remembered;
    };
    try {
        forms::SetMousePointer(forms::vbHourglass);
        const std::string servo = params::GetServoOnState(1);
        // An empty state means the servo state wasn't obtained, so nothing is written and the
        // controls are disabled.
        if (servo.empty()) {
            DspDmyCls();
            forms::SetMousePointer(forms::vbDefault);
            return 0;
        }
        // Only bit 0 counts: "1" and "3" stop the write, "2" lets it go on.
        if ((std::atoi(servo.c_str()) & 1) != 0) {
            forms::SetMousePointer(forms::vbDefault);
            app::ShowMessage("9505", "", app::kStyleExclamation, 0);
            return 0;
        }
        if (app::ShowMessage("9506", "", app::kStyleOkCancelExclamation, 0) != 1) {
            forms::SetMousePointer(forms::vbDefault);
            app::ShowMessage("9510", "", app::kStyleExclamation, 0);
            return 0;
        }
        // CheckBox has put the trimmed, upper-case, padded text back into the boxes, so these
        // strings can be compared directly with the read-back.
        std::array<std::string, 2> values{text::Trim(Text1[0]->Text()), text::Trim(Text1[1]->Text())};
        std::array<std::string, 2> readBack;
        if (app::HostStartMode == 1) {
            // Each parameter with its own group.
            for (std::size_t i = 0; i < 2; ++i) {
                const ClosedLoopParamRecord& p = Params[First + i];
                std::vector<std::int16_t> changedIndexes;
                std::vector<std::string> changedNames, back;
                std::int16_t notVerified = -1;
                const LONG r =
                    comm::WriteParameterChecked(changedIndexes, changedNames, back, ClosedLoopGroupText(p.group),
                                                {text::Trim(p.number)}, {values[i]}, 1, 1, notVerified);
                // Here -1 goes straight on and 0 is the failure handled below. Any other code goes
                // to CheckComResult, and a return of 0 from it ends the write.
                if (r != -1 && r != 0 && comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0) == 0) {
                    for (auto& t : Text1) {
                        t->SetText("----");
                        t->SetEnabled(false);
                    }
                    return fail(r);
                }
                if (r == 0) {
                    forms::SetMousePointer(forms::vbDefault);
                    app::ShowMessage("0135", "", app::kStyleExclamation, 0);
                    for (auto& t : Text1) {
                        t->SetText("----");
                        t->SetEnabled(false);
                    }
                    return fail(0);
                }
                // A missing read-back becomes an empty string, which can't equal a padded value,
                // so the parameter is listed as differing.
                readBack[i] = back.empty() ? std::string() : back[0];
            }
        } else {
            for (std::size_t i = 0; i < 2; ++i) {
                const ClosedLoopParamRecord& p = Params[First + i];
                // The frames come from the checked values, never from the box text itself.
                const auto group = ExtraGroupFrame(text::Trim(p.group));
                const auto number = ExtraNumberText(p.number);
                const auto data = ExtraValueFrame(values[i]);
                // All three conversions are checked before either frame of this parameter goes
                // out, so a group is never sent without its value being ready.
                if (!group || !number || !data) throw vb::VbError(vb::VbErrInvalidCall);
                std::string ignored;
                // The group goes first, then the number with the value, and this is repeated for
                // each parameter because the two may belong to different groups.
                LONG r = Send(1, "", *group, 0, ignored);
                if (comm::device::IsFailure(r)) return fail(r);
                if (r > 0) remembered = r;
                r = Send(2, *number, *data, 0, ignored);
                if (comm::device::IsFailure(r)) return fail(r);
                if (r > 0) remembered = r;
            }
            std::string answer;
            // One read after both writes returns both values, in the same layout as in
            // Allpararead.
            const LONG r = Send(0, "", "", 8, answer);
            if (comm::device::IsFailure(r) || answer.size() < 8) {
                for (auto& t : Text1) {
                    t->SetText("----");
                    t->SetEnabled(false);
                }
                return fail(r);
            }
            if (r > 0) remembered = r;
            readBack = {answer.substr(0, 4), answer.substr(4, 4)};
        }
        std::string differing;
        for (std::size_t i = 0; i < 2; ++i) {
            // A matching value appears beside its box as confirmation; a differing one adds its
            // name, one per line, to message 9511. Message 9507 appears only when both match.
            if (readBack[i] != values[i])
                differing += ParamName(Params[First + i]) + "\r\n";
            else
                Label2[i]->SetCaption(readBack[i]);
        }
        forms::SetMousePointer(forms::vbDefault);
        if (!differing.empty())
            app::ShowMessage("9511", "\r\n" + differing, app::kStyleExclamation, 0);
        else
            app::ShowMessage("9507", "", app::kStyleExclamation, 0);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
    }
    return remembered;
}

// Leaves the box contents alone, so callers that want "----" set it themselves. Command1[2] stays
// enabled so that the dialog can still be closed.
void closedreinf_frm::DspDmyCls() {
    for (auto& t : Text1) t->SetEnabled(false);
    for (auto& l : Label2) l->SetEnabled(false);
    Command1[0]->SetEnabled(false);
    Command1[1]->SetEnabled(false);
}

}  // namespace twr::tuning

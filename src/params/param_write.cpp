// Writing parameters: the selected one (with its pair on the basic-settings page) or every valid
// parameter of the enabled groups, each read back and compared. Writing never changes ParamTable;
// a completed run takes CurrentBlockValue from PA19 again.
#include <algorithm>
#include <array>

#include "app/app_state.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/host_words.h"
#include "params/param_tables.h"
#include "params/param_transfer.h"
#include "params/param_transfer_calls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

using namespace transfer;

bool SpecialBlock() { return IsWriteLockedBlock(CurrentBlockValue); }

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The model check both writes start with. A value ends the command with that result through its
// final step; no value lets it go on.
std::optional<LONG> WriteModelCheck() {
    std::int16_t modelOk = 0;
    std::string typeText;
    if (comm::CheckAmplifierModel(modelOk, typeText) == 0) return 0;
    if (modelOk == 0) {
        app::ShowMessage("9738", "", app::kStyleExclamation, 0);
        return 0;
    }
    const std::string typeTail = text::Right(text::Trim(typeText), 3);
    const auto t = static_cast<LONG>(vb::Val(typeTail));
    const std::string r = text::Right(text::Trim(TableModelName), 3);
    const bool ask = (TableSpecialNo == -1 && app::SpecialFlag != 0 && t != app::SpecialFlag) ||
                     (TableSpecialNo != -1 && TableSpecialNo != 0 && t != TableSpecialNo) ||
                     (TableSpecialNo == 0 && AllDigits(r) && r != typeTail);
    if (ask && app::ShowMessage("9754", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel) return -1;
    return std::nullopt;
}

// Whether the servo is on for a PB01/PB02 that read back different: "1" on, "0" off, "" unknown.
// A failing input read ends the command with its code.
struct ServoCheck {
    std::string state;
    std::optional<LONG> endCode;
};
ServoCheck CheckServo() {
    ServoCheck c{GetServoOnState(1), std::nullopt};
    if (c.state == "0") {
        LONG data = 0;
        const LONG r = comm::device::TestRun_GetDIO(Comm(), 1, data);
        if (comm::device::IsFailure(r) && comm::CheckComResult(r) == 0) {
            c.endCode = r;
            return c;
        }
        const int bit = app::TestSignalBits[1];
        if (bit >= 0 && bit < 32 && ((static_cast<std::uint32_t>(data) >> bit) & 1U) != 0) c.state = "1";
    }
    return c;
}

SHORT ParamWriteWordValue(const std::string& word) {
    return static_cast<SHORT>(static_cast<std::int32_t>(vb::Val("&H" + text::Trim(word))) & 0xFFFF);
}

std::string Letters(int n) { return GroupLetters(n); }

void SendReplyOnce(bool& sent) {
    if (sent || app::HostToolKind == 0) return;
    sent = true;
    app::SendHostReply();
}

bool WriteShared(int g, int p, const std::string& word) {
    return app::WriteSharedParameter(static_cast<std::int16_t>(vb::Val(comm::CurrentStationKey)),
                                     static_cast<std::int16_t>(g), static_cast<std::int16_t>(p), text::Trim(word)) != 0;
}

// ---- write the selected parameter

struct Item {
    int g = 0;  // group index
    int p = 0;
    std::string v;
};

// The tab index's group index (amplifier type 25 numbers its later tabs differently).
int GroupIndexOfTab(int tab) {
    if (app::AmplifierType == 25) {
        if (tab >= 7 && tab <= 9) return tab - 1;
        if (tab == 10) return 10;
    }
    return tab - 2;
}

TransferResult WriteSelected(ParamTransferView& view, bool& replySent) {
    if (auto end = WriteModelCheck()) return end;
    const int tab = view.SelectedTab();
    const bool basicTab = tab == 1;
    const bool blockTab = tab == GroupCountInTable() + 2;
    const std::int16_t focus = view.FocusParamNo();
    const int items = basicTab && (focus == 8 || focus == 11) ? 2 : 1;
    // A value typed into another editor than the one with the focus is written nowhere.
    if (basicTab && view.PendingParamNo() != focus) {
        app::ShowMessage("0009", "", app::kStyleExclamation, 0);
        return std::nullopt;
    }
    bool disagreed = false;
    LONG result = 0;
    comm::CommPtr noObject;

    for (int i = 0; i < items; ++i) {
        const bool last = i == items - 1;
        Item item;
        if (basicTab) {
            item = {0, focus + i, view.PendingText(i)};
        } else if (blockTab) {
            const int k = view.SelectedBlockOption();
            if (k < 0 || k >= kShownBlockRows) {
                app::ShowMessage("0009", "", app::kStyleExclamation, 0);
                return std::nullopt;
            }
            item = {0, 19, text::Trim(ShownBlockTable[static_cast<std::size_t>(k)].BlockCode)};
        } else {
            const int row = view.GridRow();
            const std::string t = view.GridValueText(row);
            if (t.empty()) {
                app::ShowMessage("0009", "", app::kStyleExclamation, 0);
                app::SelectParamGridRow();
                return std::nullopt;
            }
            item = {GroupIndexOfTab(tab), row, text::Trim(t)};
            if (item.v.rfind("---", 0) == 0) return std::nullopt;
        }
        const std::string abbrev = Entry(item.p, item.g + 1).Abbrev;
        const std::string groupText = std::to_string(item.g);
        const std::string numberText = std::to_string(item.p);

        LONG valueType = 0;
        std::string readText;
        if (!HostRoute()) {
            const LONG w = comm::WriteParameter(groupText, {numberText}, {item.v}, 1);
            if (Fails(w)) return w;
            const LONG r = comm::ReadParameter(groupText, numberText, valueType, readText);
            if (Fails(r)) return r;
        } else {
            if (!(SpecialBlock() && !(item.g == 0 && item.p == 19))) {
                std::string word;
                ParamTextToWord(static_cast<std::int16_t>(item.g), static_cast<std::int16_t>(item.p), item.v, word);
                const LONG w = comm::WriteParameterMT(item.g, {item.p}, {ParamWriteWordValue(word)}, noObject);
                if (Fails(w)) return w;
                // The amplifier took the value but the host tool's image did not: not a success.
                if (!WriteShared(item.g, item.p, word)) return 0;
            }
            std::vector<std::string> words;
            LONG raw = 0;
            const LONG r = comm::ReadParameterMT(item.g, {item.p}, words, 1, raw, noObject);
            if (Fails(r)) return r;
            if (words.empty()) vb::RaiseVbError(vb::VbErrSubscript);
            std::int32_t format = 0;
            WordToParamText(static_cast<std::int16_t>(item.g), static_cast<std::int16_t>(item.p), words[0], readText,
                            format);
            valueType = format;
        }

        if (valueType != 0) {
            const bool agrees = !disagreed && text::Trim(item.v) == text::Trim(readText);
            if (agrees) {
                if (!HostRoute()) {
                    LONG type = 0;
                    std::string ignored;
                    const LONG d = comm::device::Parameter_GetData2(Comm(), 1, item.g, item.p, type, ignored);
                    if (comm::device::IsFailure(d) && comm::CheckComResult(d) == 0) return d;
                    if (last)
                        app::ShowMessage(d != -1 && (d & 1) != 0 ? "0021" : "0022", "", app::kStyleInformation, 0);
                } else if (last) {
                    SendReplyOnce(replySent);
                    app::ShowMessage(text::Left(abbrev, 1) == "*" ? "0021" : "0022", "", app::kStyleInformation, 0);
                }
            } else if (item.g == 1 && (item.p == 1 || item.p == 2)) {
                const ServoCheck s = CheckServo();
                if (s.endCode) return s.endCode;
                if (s.state.empty()) return 1;
                app::ShowMessage(s.state == "0" ? "0293" : "9607", "", app::kStyleExclamation, 0);
            } else {
                disagreed = true;
                if (last) app::ShowMessage("9607", "", app::kStyleExclamation, 0);
            }
        }
        if (!basicTab && !blockTab) app::SelectParamGridRow();
    }
    CurrentBlockValue = TrimmedValue(19, 1);
    if (result == 0) result = -1;
    return result;
}

// ---- write all

struct ParamWriteLists {
    std::string rangeErrors;
    std::string differences;
    std::string servoOff;
};

// Compares one written (or refused) parameter's value with its read text and lists it. A value
// ends the command through its final step.
std::optional<LONG> CompareWritten(int n, int p, const std::string& v, const std::string& readText,
                                   ParamWriteLists& lists) {
    if (text::Trim(v) == text::Trim(readText)) return std::nullopt;
    if (n == 2 && (p == 1 || p == 2)) {
        const ServoCheck s = CheckServo();
        if (s.endCode) return s.endCode;
        if (s.state.empty()) return 1;
        (s.state == "0" ? lists.servoOff : lists.differences) += ListEntry(Letters(n), p);
    } else {
        lists.differences += ListEntry(Letters(n), p);
    }
    return std::nullopt;
}

// The direct route of one group. A value ends the command: with its final step, or, when
// `stopped` is set, without it.
std::optional<LONG> WriteGroupDirect(ParamTransferView& view, int n, LONG size, ParamWriteLists& lists, bool& stopped) {
    const LONG lGroup = GroupNoOf(n);
    if (LONG r = comm::device::Parameter_Read2(Comm(), 1, lGroup, 1, size); Fails(r)) return r;
    for (int p = 1; p <= size; ++p) {
        view.ProcessEvents();
        const std::string v = TrimmedValue(p, n);
        if (v == "---" || v.empty()) continue;
        if (app::ParseValueText(text::Trim(Entry(p, n).Range), v) == 1) {
            if (Servowrite(static_cast<std::int16_t>(n), static_cast<std::int16_t>(p)) == 1) {
                stopped = true;
                return 0;
            }
        } else {
            lists.rangeErrors += ListEntry(Letters(n), p);
        }
        if (LONG r = comm::device::Parameter_Read2(Comm(), 1, lGroup, 1, size); Fails(r)) return r;
        LONG type = 0;
        std::string readText;
        if (LONG r = comm::device::Parameter_GetData2(Comm(), 1, lGroup, p, type, readText);
            comm::device::IsFailure(r) && comm::CheckComResult(r) == 0) {
            return r;
        }
        if (auto end = CompareWritten(n, p, v, readText, lists)) return end;
    }
    return std::nullopt;
}

// The host route of one group: one multi-transfer write and one read back.
std::optional<LONG> WriteGroupHost(int n, LONG size, ParamWriteLists& lists) {
    const int g = n - 1;
    comm::CommPtr noObject;
    struct Collected {
        int p;
        std::string v;
        std::string word;
    };
    std::vector<Collected> collected;
    auto collect = [&](bool listRangeErrors) {
        collected.clear();
        for (int p = 1; p <= size; ++p) {
            const std::string v = TrimmedValue(p, n);
            if (v == "---" || v.empty()) continue;
            if (app::ParseValueText(text::Trim(Entry(p, n).Range), v) != 1) {
                if (listRangeErrors) lists.rangeErrors += ListEntry(Letters(n), p);
                continue;
            }
            std::string word;
            ParamTextToWord(static_cast<std::int16_t>(g), static_cast<std::int16_t>(p), v, word);
            collected.push_back({p, v, text::Trim(word)});
        }
    };
    if (!SpecialBlock()) {
        collect(true);
        if (collected.empty()) return std::nullopt;
        std::vector<LONG> numbers;
        std::vector<SHORT> words;
        for (const Collected& c : collected) {
            numbers.push_back(c.p);
            words.push_back(ParamWriteWordValue(c.word));
        }
        if (LONG r = comm::WriteParameterMT(g, numbers, words, noObject); Fails(r)) return r;
        collect(false);
        for (const Collected& c : collected) {
            if (!WriteShared(g, c.p, c.word)) return 0;
        }
    } else {
        if (n == 1) {
            std::string word;
            ParamTextToWord(0, 19, TrimmedValue(19, 1), word);
            if (LONG r = comm::WriteParameterMT(0, {19}, {ParamWriteWordValue(word)}, noObject); Fails(r)) return r;
        }
        collect(true);
        for (const Collected& c : collected) {
            if (n == 1 && c.p == 19 && !WriteShared(0, 19, c.word)) return 0;
        }
    }
    if (collected.empty()) return std::nullopt;
    std::vector<LONG> numbers;
    for (const Collected& c : collected) numbers.push_back(c.p);
    std::vector<std::string> words;
    LONG raw = 0;
    if (LONG r = comm::ReadParameterMT(g, numbers, words, static_cast<LONG>(numbers.size()), raw, noObject); Fails(r)) {
        return r;
    }
    for (std::size_t i = 0; i < collected.size(); ++i) {
        if (i >= words.size()) vb::RaiseVbError(vb::VbErrSubscript);
        std::string readText;
        std::int32_t format = 0;
        WordToParamText(static_cast<std::int16_t>(g), static_cast<std::int16_t>(collected[i].p), words[i], readText,
                        format);
        if (auto end = CompareWritten(n, collected[i].p, collected[i].v, readText, lists)) return end;
    }
    return std::nullopt;
}

TransferResult ParamWriteWriteAll(ParamTransferView& view, bool& replySent, bool& stopped) {
    view.SetGridCell(1, 0);
    if (auto end = WriteModelCheck()) return end;
    const std::string servo = GetServoOnState(1);
    if (servo == "1" && app::ShowMessage("0199", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel) {
        view.SetBusyCursor(false);
        app::SelectParamGridRow();
        stopped = true;
        return std::nullopt;
    }
    if (servo.empty()) return 1;
    view.SetBusyCursor(true);

    ParamWriteLists lists;
    for (int n = 1; n <= GroupCountInTable(); ++n) {
        if (GroupEnabled[static_cast<std::size_t>(n)] != 1) continue;
        LONG size = 0;
        if (LONG r = comm::device::Parameter_GetSize2(Comm(), 1, GroupNoOf(n), size); Fails(r)) return r;
        std::optional<LONG> end =
            HostRoute() ? WriteGroupHost(n, size, lists) : WriteGroupDirect(view, n, size, lists, stopped);
        if (stopped) {
            view.SetBusyCursor(false);
            app::SelectParamGridRow();
            return std::nullopt;
        }
        if (end) return end;
    }

    SendReplyOnce(replySent);
    if (!lists.rangeErrors.empty()) app::ShowMessage("0029", lists.rangeErrors, app::kStyleExclamation, 0);
    if (!lists.differences.empty()) app::ShowMessage("0019", "\r\n" + lists.differences, app::kStyleExclamation, 0);
    if (!lists.servoOff.empty()) app::ShowMessage("0293", "\r\n" + lists.servoOff, app::kStyleExclamation, 0);
    if (lists.differences.empty() && lists.servoOff.empty()) app::ShowMessage("0021", "", app::kStyleExclamation, 0);
    CurrentBlockValue = TrimmedValue(19, 1);
    return -1;
}

// The final step of both writes.
void WriteFinalStep(ParamTransferView& view, bool replySent) {
    SendReplyOnce(replySent);
    FinalStep(view);
}

}  // namespace

std::int16_t Servowrite(std::int16_t groupNumber, std::int16_t parameterNumber) {
    try {
        const std::string v = Entry(parameterNumber, groupNumber).Value;
        if (text::Trim(v) == "---") return 0;
        const LONG lGroup = GroupNoOf(groupNumber);
        LONG valueType = 0;
        std::string ignored;
        if (LONG r = comm::device::Parameter_GetData2(Comm(), 1, lGroup, parameterNumber, valueType, ignored);
            comm::device::IsFailure(r) && comm::CheckComResult(r) == 0) {
            return 1;
        }
        if (valueType == 0) return 0;
        if (Fails(comm::device::Parameter_SetData2(Comm(), lGroup, -1, ""))) return 1;
        if (Fails(comm::device::Parameter_SetData2(Comm(), lGroup, parameterNumber, v))) return 1;
        if (Fails(comm::device::Parameter_Write2(Comm(), lGroup))) return 1;
        return 0;
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return 0;
    }
}

TransferResult parawrite(ParamTransferView& view) {
    bool replySent = false;
    TransferResult result;
    try {
        result = WriteSelected(view, replySent);
        // A refused entry stops without the final step.
        if (!result) return result;
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        result = 0;
    }
    WriteFinalStep(view, replySent);
    return result;
}

TransferResult Allparawrite(ParamTransferView& view) {
    bool replySent = false;
    bool stopped = false;
    TransferResult result;
    try {
        result = ParamWriteWriteAll(view, replySent, stopped);
        if (stopped) return std::nullopt;
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        result = 0;
    }
    WriteFinalStep(view, replySent);
    return result;
}

}  // namespace twr::params

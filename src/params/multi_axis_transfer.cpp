#include "params/multi_axis_transfer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/host_words.h"
#include "params/param_tables.h"
#include "params/param_transfer_calls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

using transfer::Fails;

bool MultiAxisTransferHostOnly(int g) {
    return IsHostOnlyGroupName(app::ParamGroupTable[static_cast<std::size_t>(g)].GroupName);
}

SHORT MultiAxisTransferWordValue(const std::string& word) {
    return static_cast<SHORT>(static_cast<std::int32_t>(vb::Val("&H" + text::Trim(word))) & 0xFFFF);
}

// "PB05 ": the group's two letters, the number in two digits and a blank.
std::string MultiAxisTransferListEntry(int g, int number) {
    return transfer::ListEntry(transfer::GroupLetters(g + 1), number);
}

// One call of the host tool's reply per operation.
struct Reply {
    bool sent = false;
    void Send() {
        if (sent || app::HostToolKind == 0) return;
        sent = true;
        app::SendHostReply();
    }
};

// The amplifier-type check of an axis with a special set: a value ends the operation with it (0
// after the check's message, -1 after Cancel at "9754"); none lets it go on.
std::optional<LONG> AmplifierTypeCheck(MultiAxisTransferView& view) {
    if (!app::SpecialSetActive) return std::nullopt;
    std::int16_t flag = -1;
    if (!view.GetAmpTypeSp(flag)) return 0;
    if (flag == 0 && app::ShowMessage("9754", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel) {
        return -1;
    }
    return std::nullopt;
}

// The servo state of the axis written, for a group 1 parameter 1 or 2 that reads back different:
// "1" on, "0" off, "" unreadable. The input word's servo-on bit counts as on. A failing input
// read ends the operation with its code.
struct ServoState {
    std::string state;
    std::optional<LONG> endCode;
};
ServoState AxisServoState(IDispTsSvCommunication* object) {
    ServoState s{GetServoOnState(1, object), std::nullopt};
    if (s.state != "0") return s;
    LONG data = 0;
    const LONG r = comm::device::TestRun_GetDIO(object, 1, data);
    if (comm::device::IsFailure(r) && comm::CheckComResult(r) == 0) {
        s.endCode = r;
        return s;
    }
    const int bit = app::TestSignalBits[1];
    if (bit >= 0 && bit < 32 && ((static_cast<std::uint32_t>(data) >> bit) & 1U) != 0) s.state = "1";
    return s;
}

bool ServoRuleApplies(int g, int number) { return g == 1 && (number == 1 || number == 2); }

void EndSteps(MultiAxisTransferView& view, Reply& reply) {
    reply.Send();
    view.SetBusyCursor(false);
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        view.BotanSet(false);
        view.CloseTsParaMlt();
    }
}

std::string TextRead(const std::vector<std::string>& words, std::size_t i) {
    if (i >= words.size()) vb::RaiseVbError(vb::VbErrSubscript);
    return words[i];
}

// The value text of a word read, as the conversion gives it (empty after its "0039").
std::string ValueOfWord(int g, int number, const std::string& word) {
    std::string value;
    std::int32_t decimal = 0;
    WordToParamText(static_cast<std::int16_t>(g), static_cast<std::int16_t>(number), word, value, decimal);
    return value;
}

TransferResult WriteCell(MultiAxisTransferView& view, std::int16_t station, Reply& reply) {
    if (auto end = AmplifierTypeCheck(view)) return end;
    const int tab = view.SelectedTab();
    const std::string symbol = view.CurrentRowSymbol();
    int g = tab - 1;
    if (symbol.rfind("PO", 0) == 0 || symbol.rfind("PS", 0) == 0) g += 3;
    const int number = view.CurrentRow();
    const std::string valueText = text::Trim(view.CurrentCellText());
    if (valueText.rfind("---", 0) == 0) return std::nullopt;
    if (g < 0 || g >= app::kParamGroupRows || number < 1 || number >= kStationParams || station < 1 ||
        station > kStationCount) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    comm::CommPtr& object = view.AxisObject();
    const std::string block = MultiAxisParamTable.At(station - 1, 0, 18);
    if (!transfer::IsWriteLockedBlock(block) || (g == 0 && number == 19)) {
        std::string word;
        ParamTextToWord(static_cast<std::int16_t>(g), static_cast<std::int16_t>(number), valueText, word);
        if (LONG r = comm::WriteParameterMT(g, {number}, {MultiAxisTransferWordValue(word)}, object); Fails(r))
            return r;
        if (app::WriteSharedParameter(station, static_cast<std::int16_t>(g), static_cast<std::int16_t>(number),
                                      text::Trim(word)) == 0) {
            return 0;
        }
    }
    reply.Send();
    std::vector<std::string> words;
    LONG raw = 0;
    if (LONG r = comm::ReadParameterMT(g, {number}, words, 1, raw, object); Fails(r)) return r;
    const std::string value = text::Trim(ValueOfWord(g, number, TextRead(words, 0)));
    if (value == valueText) {
        const int t = tab - 1;
        const std::string code =
            view.Definitions()[static_cast<std::size_t>(t + 1)][static_cast<std::size_t>(number)].Abbrev;
        app::ShowMessage(code.rfind("*", 0) == 0 ? "0021" : "0022", "", app::kStyleInformation, 0);
        return -1;
    }
    if (ServoRuleApplies(g, number)) {
        const ServoState s = AxisServoState(object.Get());
        if (s.endCode) return s.endCode;
        if (s.state.empty()) return 1;
        app::ShowMessage(s.state == "0" ? "0293" : "9607", "", app::kStyleExclamation, 0);
        return -1;
    }
    app::ShowMessage("9607", "", app::kStyleExclamation, 0);
    return -1;
}

struct MultiAxisTransferCollected {
    int number = 0;
    std::string text;
    std::string word;  // empty when the block setting keeps it from being written
};

struct MultiAxisTransferLists {
    std::string notWritten;
    std::string differences;
    std::string servoOff;
};

// One group of the write of all; a value ends the operation with it.
std::optional<LONG> WriteGroup(MultiAxisTransferView& view, int g, int t, int stationIndex, bool locked,
                               MultiAxisTransferLists& lists) {
    comm::CommPtr& object = view.AxisObject();
    const LONG groupNo = transfer::GroupNoOf(g + 1);
    LONG count = 0;
    if (LONG r = comm::device::Parameter_GetSize2(object.Get(), 1, groupNo, count); Fails(r)) return r;
    count = std::clamp<LONG>(count, 0, kStationParams - 1);
    const MltDefTable& defs = view.Definitions();
    std::vector<MultiAxisTransferCollected> collected;
    for (int n = 1; n <= count; ++n) {
        const std::string valueText = text::Trim(MultiAxisParamTable.At(stationIndex, t, n - 1));
        if (valueText.empty() || valueText == "---") continue;
        const std::string range = text::Trim(defs[static_cast<std::size_t>(t + 1)][static_cast<std::size_t>(n)].Range);
        if (app::ParseValueText(range, valueText) != 1) {
            lists.notWritten += MultiAxisTransferListEntry(g, n);
            continue;
        }
        MultiAxisTransferCollected c{n, valueText, {}};
        if (!locked || (g == 0 && n == 19)) {
            ParamTextToWord(static_cast<std::int16_t>(g), static_cast<std::int16_t>(n), valueText, c.word);
            c.word = text::Trim(c.word);
        }
        collected.push_back(std::move(c));
    }
    if (collected.empty()) return std::nullopt;

    std::vector<LONG> numbers;
    std::vector<LONG> toWrite;
    std::vector<SHORT> values;
    for (const MultiAxisTransferCollected& c : collected) {
        numbers.push_back(c.number);
        if (c.word.empty()) continue;
        toWrite.push_back(c.number);
        values.push_back(MultiAxisTransferWordValue(c.word));
    }
    if (!toWrite.empty()) {
        if (LONG r = comm::WriteParameterMT(g, toWrite, values, object); Fails(r)) return r;
        for (const MultiAxisTransferCollected& c : collected) {
            if (c.word.empty()) continue;
            if (app::WriteSharedParameter(static_cast<std::int16_t>(stationIndex + 1), static_cast<std::int16_t>(g),
                                          static_cast<std::int16_t>(c.number), c.word) == 0) {
                return 0;
            }
        }
    }
    std::vector<std::string> words;
    LONG raw = 0;
    if (LONG r = comm::ReadParameterMT(g, numbers, words, static_cast<LONG>(numbers.size()), raw, object); Fails(r)) {
        return r;
    }
    for (std::size_t i = 0; i < collected.size(); ++i) {
        const MultiAxisTransferCollected& c = collected[i];
        const std::string value = text::Trim(ValueOfWord(g, c.number, TextRead(words, i)));
        if (value == c.text) continue;
        if (ServoRuleApplies(g, c.number)) {
            const ServoState s = AxisServoState(object.Get());
            if (s.endCode) return s.endCode;
            if (s.state.empty()) return 1;
            (s.state == "0" ? lists.servoOff : lists.differences) += MultiAxisTransferListEntry(g, c.number);
        } else {
            lists.differences += MultiAxisTransferListEntry(g, c.number);
        }
    }
    return std::nullopt;
}

LONG MultiAxisTransferWriteAll(MultiAxisTransferView& view, int axis, int stationIndex, Reply& reply) {
    if (!view.SelectAxis(axis)) return 0;
    // The words are those of the axis's own kind.
    std::int16_t position = static_cast<std::int16_t>(axis);
    if (SelectParamWordTable(position) == 0) return 0;
    if (auto end = AmplifierTypeCheck(view)) return *end;
    if (axis < 0 || axis >= kAxisColumns || stationIndex < 0 || stationIndex >= kStationCount) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    const bool locked = transfer::IsWriteLockedBlock(MultiAxisParamTable.At(stationIndex, 0, 18));
    MultiAxisTransferLists lists;
    view.SetBusyCursor(true);
    const int groups = std::clamp<int>(app::ParamGroupCount, 0, app::kParamGroupRows);
    int t = -1;
    for (int g = 0; g < groups; ++g) {
        if (MultiAxisTransferHostOnly(g)) continue;
        ++t;
        if (t >= kAxisGroupRows || t + 1 >= app::kParamGroupRows || t >= kGroupSlots) break;
        if (AxisGroupEnabled[static_cast<std::size_t>(t)][static_cast<std::size_t>(axis)] != 1) continue;
        if (auto end = WriteGroup(view, g, t, stationIndex, locked, lists)) return *end;
    }
    reply.Send();
    if (!lists.notWritten.empty()) app::ShowMessage("0029", lists.notWritten, app::kStyleExclamation, 0);
    if (!lists.differences.empty()) {
        app::ShowMessage("0019", "\r\n" + lists.differences, app::kStyleExclamation, 0);
    }
    if (!lists.servoOff.empty()) app::ShowMessage("0293", "\r\n" + lists.servoOff, app::kStyleExclamation, 0);
    if (lists.differences.empty() && lists.servoOff.empty()) app::ShowMessage("0021", "", app::kStyleExclamation, 0);
    return -1;
}

}  // namespace

TransferResult parawrite(MultiAxisTransferView& view, std::int16_t station) {
    if (text::Trim(view.CurrentCellText()).empty()) {
        app::ShowMessage("0009", "", app::kStyleExclamation, 0);
        return std::nullopt;
    }
    Reply reply;
    TransferResult result = 0;
    bool endSteps = true;
    try {
        result = WriteCell(view, station, reply);
        // A "---" cell ends without the end steps.
        endSteps = result.has_value();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        result = 0;
    }
    if (endSteps) EndSteps(view, reply);
    return result;
}

LONG Allparawrite(MultiAxisTransferView& view, int axis, int stationIndex) {
    Reply reply;
    LONG result = 0;
    try {
        result = MultiAxisTransferWriteAll(view, axis, stationIndex, reply);
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
    EndSteps(view, reply);
    return result;
}

}  // namespace twr::params

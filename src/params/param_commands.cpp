// The parameter window's commands 0 to 4: the transfers framed by the window's button states, and
// the initial values. The table's origin (model name and code, special number, the file it came
// from) changes only together with the table.
#include <algorithm>

#include "app/host_link.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "params/hooks.h"
#include "params/host_words.h"
#include "params/param_definition.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "params/param_transfer.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

void BuildCaption(std::int16_t flag) {
    app::CallHook(Hooks().buildProjectCaption, "params::Hooks().buildProjectCaption", CurrentBlockValue, flag,
                  std::string());
}

// Buttons after a transfer: all on after success; otherwise read, write and verify off with the
// initial values still usable.
void AfterTransfer(ParamTransferView& view, bool succeeded) {
    if (succeeded) {
        view.BtnEnable(-1);
    } else {
        view.CommandDsp(0);
        view.EnableInitialValuesButton();
    }
}

void ReadAllCommand(ParamTransferView& view) {
    if (view.Closing()) return;
    view.BtnEnable(0);
    if (Allpararead(view) != -1) {
        AfterTransfer(view, false);
        return;
    }
    // The table now comes from the amplifier, no longer from a file.
    app::SelectedFilePath.clear();
    view.CutFileNameFromCaption();
    app::ParamDataLoaded = true;
    view.ActivateAfterCommand();
    if (app::IsOnline) {
        view.BotanSet(-1);
        view.BtnEnable(-1);
    }
    BuildCaption(-1);
    view.DspPara();
    view.SetParamTabCaptions();
    if (view.SelectedTab() == 1) view.RestartBasicPage();
}

void InitialValuesCommand(ParamTransferView& view) {
    const bool hostMode = app::HostStartMode == 1;
    const bool accepted = app::ShowMessage("0040", "", app::kStyleOkCancelExclamation, 0) == app::kButtonOk;
    if (accepted) {
        LoadParamDefaults();
        app::ParamDataLoaded = true;
        if (hostMode) {
            app::ParamsEdited = true;
            CopyParamTableToStation(vb::CLng(vb::Val(comm::CurrentStationKey)) - 1);
        }
        view.DspPara();
        if (view.SelectedTab() == 1) view.RestartBasicPage();
        // The table holds the model's initial values: no file and no model it was read from.
        app::SelectedFilePath.clear();
        view.CutFileNameFromCaption();
    }
    if (app::ParamDataLoaded) {
        view.ActivateAfterCommand();
        view.SetParamTabCaptions();
        if (app::ParamDataLoaded) view.PA19Chk();
    }
    BuildCaption(hostMode ? -1 : 0);
    if (accepted) {
        TableSpecialNo = -1;
        TableModelName.clear();
        TableModelCode.clear();
        view.ShowModelLabel(TableModelName);
    }
}

}  // namespace

std::int16_t CommitHostValues(std::int16_t station) {
    // The station's words as the image holds them, as value texts, so that every value the table
    // does not give keeps the station's own word.
    if (app::ReadSharedParameterFile(station) == 0) return 0;
    if (HostWordsToValues() == 0) return 0;
    try {
        auto& words = app::SharedParamWords;
        auto put = [&](std::size_t k, const std::string& value) {
            if (k >= words.size()) vb::RaiseVbError(vb::VbErrSubscript);
            const std::string trimmed = text::Trim(value);
            if (!trimmed.empty() && trimmed.rfind("---", 0) != 0) words[k] = value;
        };
        const std::string pa19 = app::ParamTable[19][1].Value;
        const bool onlyBlock =
            text::Trim(pa19) == RestrictedBlockValue || text::Trim(app::ParamTable[1][1].Symbol).empty();
        std::size_t k = 0;
        for (int g = 1; g < app::kParamTableGroups; ++g) {
            const app::ParamGroupRecord& group = app::ParamGroupTable[static_cast<std::size_t>(g - 1)];
            if (IsHostOnlyGroupName(group.GroupName)) continue;
            const int count = std::clamp<int>(vb::CLng(vb::Val(group.ParamCount)), 0, app::kParamTableEntries - 1);
            if (GroupEnabled[static_cast<std::size_t>(g)] == 1) {
                if (onlyBlock) {
                    put(k + 18, pa19);
                    k += 19;
                } else {
                    for (int p = 1; p <= count; ++p) {
                        put(k++, app::ParamTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)].Value);
                    }
                }
            } else {
                k += static_cast<std::size_t>(count);
            }
            for (int p = 1; p <= count; ++p) {
                MultiAxisParamTable.At(station - 1, MultiAxisSlot(g), p - 1) =
                    app::ParamTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)].Value;
            }
        }
        ValuesToHostWords();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return 0;
    }
    if (app::WriteSharedParameterFile(station) == 0) return 0;
    if (app::HostToolKind != 0) app::SendHostReply();
    return -1;
}

void RunParamCommand(int index, ParamTransferView& view) {
    if (index < 0 || index > 4) return;
    try {
        if (index <= 3 && !app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            view.CommandDsp(0);
            return;
        }
        switch (index) {
        case 0: {
            if (app::AskMessage0064() == app::kButtonCancel) return;
            WindowBusyFlags[0] = true;
            view.BtnEnable(0);
            const TransferResult r = Allparawrite(view);
            AfterTransfer(view, TransferSucceeded(r));
            WindowBusyFlags[0] = false;
            break;
        }
        case 1: {
            // On the basic-settings page only an editor with the focus names the parameter to
            // write, and its validation (run before the command) gives the value; without one
            // there is nothing selected and the amplifier is not called.
            if (view.SelectedTab() == 1 && (view.FocusParamNo() <= 0 || text::Trim(view.PendingText(0)).empty())) {
                app::ShowMessage("0009", "", app::kStyleExclamation, 0);
                return;
            }
            app::ParamDataLoaded = true;
            view.BtnEnable(0);
            AfterTransfer(view, TransferSucceeded(parawrite(view)));
            break;
        }
        case 2:
            view.BtnEnable(0);
            AfterTransfer(view, paracmp(view) == -1);
            break;
        case 3: ReadAllCommand(view); break;
        case 4: InitialValuesCommand(view); break;
        default: break;
        }
    } catch (const vb::VbError& error) {
        WindowBusyFlags[0] = false;
        app::ReportRunTimeError(error);
    }
}

}  // namespace twr::params

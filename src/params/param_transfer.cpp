#include "params/param_transfer.h"

#include <algorithm>
#include <array>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "params/block_check.h"
#include "params/param_transfer_calls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace transfer {

IDispTsSvCommunication* Comm() { return comm::CurrentComm.Get(); }

bool Fails(LONG code) { return code != -1 && code != 0 && comm::CheckComResult(code) == 0; }

int GroupCountInTable() { return std::clamp<int>(app::ParamGroupCount, 0, app::kParamTableGroups - 1); }

LONG GroupNoOf(int n) {
    if (n < 1 || n > app::kParamGroupRows) vb::RaiseVbError(vb::VbErrSubscript);
    return vb::CLng(vb::Val(app::ParamGroupTable[static_cast<std::size_t>(n - 1)].GroupNo));
}

std::string GroupLetters(int n) {
    if (n < 1 || n > app::kParamGroupRows) vb::RaiseVbError(vb::VbErrSubscript);
    return text::Left(text::Trim(app::ParamGroupTable[static_cast<std::size_t>(n - 1)].GroupName), 2);
}

app::ParamRecord& Entry(int p, int n) {
    if (p < 0 || p >= app::kParamTableEntries || n < 0 || n >= app::kParamTableGroups) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    return app::ParamTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(n)];
}

std::string TrimmedValue(int p, int n) { return text::Trim(Entry(p, n).Value); }

std::string ListEntry(const std::string& letters, int p) {
    const std::string number = std::to_string(p);
    return letters + (number.size() < 2 ? "0" : "") + number + " ";
}

bool HostRoute() { return app::HostStartMode == 1; }

bool IsWriteLockedBlock(const std::string& blockSetting) {
    static constexpr std::array<const char*, 7> kLocked = {"100B", "100C", "100D", "100E", "100F", "10AB", "1ABC"};
    const std::string v = text::Trim(blockSetting);
    return std::any_of(kLocked.begin(), kLocked.end(), [&](const char* s) { return v == s; });
}

void FinalStep(ParamTransferView& view) {
    view.SetBusyCursor(false);
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        view.BotanSet(0);
    }
}

}  // namespace transfer

std::string GetServoOnState(std::int16_t report) { return GetServoOnState(report, transfer::Comm()); }

std::string GetServoOnState(std::int16_t report, IDispTsSvCommunication* comm) {
    try {
        bool on = false;
        const LONG ret = comm::device::TestRun_GetSON(comm, on);
        if (comm::device::IsFailure(ret)) {
            if (report != 0) comm::CheckComResult(ret);
            return {};
        }
        return on ? "1" : "0";
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return {};
    }
}

std::vector<std::string> BlockGroupIndexes(const std::string& blockWord) {
    std::vector<std::string> groups, starts, counts;
    MTPrBlkChk(blockWord, groups, starts, counts);
    return groups;
}

}  // namespace twr::params

// Verify: the values of ParamTable compared with the amplifier's, group by group, without writing.
#include "app/message_service.h"
#include "app/startup.h"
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

namespace twr::params {

namespace {

using namespace transfer;

LONG Compare() {
    std::int16_t modelOk = 0;
    std::string modelText;
    if (comm::CheckAmplifierModel(modelOk, modelText) == 0) return 0;
    if (modelOk == 0) {
        app::ShowMessage("9738", "", app::kStyleExclamation, 0);
        return 0;
    }
    const bool host = HostRoute();
    // On the host route a restricted block (or a table without PA01) compares PA19 only.
    const bool allOnHost = !text::Trim(Entry(1, 1).Symbol).empty() && CurrentBlockValue != RestrictedBlockValue;
    std::string differences;
    comm::CommPtr noObject;
    for (int n = 1; n <= GroupCountInTable(); ++n) {
        if (GroupEnabled[static_cast<std::size_t>(n)] != 1) continue;
        const LONG lGroup = GroupNoOf(n);
        LONG size = 0;
        if (LONG r = comm::device::Parameter_GetSize2(Comm(), 1, lGroup, size); Fails(r)) return r;
        std::vector<std::string> words;
        if (!host) {
            if (LONG r = comm::device::Parameter_Read2(Comm(), 1, lGroup, 1, size); Fails(r)) return r;
        } else {
            std::vector<LONG> numbers;
            for (LONG p = 1; p <= size; ++p) numbers.push_back(p);
            LONG raw = 0;
            const LONG r = comm::ReadParameterMT(n - 1, numbers, words, size, raw, noObject);
            if (Fails(r)) return r;
        }
        for (int p = 1; p <= size; ++p) {
            const std::string table = Entry(p, n).Value;
            const bool missing = text::RTrim(table).rfind("---", 0) == 0;
            std::string readText;
            bool compared = false;
            if (!host) {
                LONG type = 0;
                const LONG c = comm::device::Parameter_GetData2(Comm(), 1, lGroup, p, type, readText);
                if (comm::device::IsFailure(c) && comm::CheckComResult(c) == 0) return c;
                compared = !missing && (c == -1 || (c & 6) == 0);
            } else {
                if (static_cast<std::size_t>(p) > words.size()) vb::RaiseVbError(vb::VbErrSubscript);
                std::int32_t format = 0;
                WordToParamText(static_cast<std::int16_t>(n - 1), static_cast<std::int16_t>(p),
                                words[static_cast<std::size_t>(p - 1)], readText, format);
                compared = !missing && !text::Trim(table).empty() && (p == 19 || allOnHost);
            }
            if (compared && text::Trim(table) != text::Trim(readText)) differences += ListEntry(GroupLetters(n), p);
        }
    }
    if (!differences.empty()) {
        app::ShowMessage("0010", differences, app::kStyleExclamation, 0);
    } else {
        app::ShowMessage("0020", "", app::kStyleInformation, 0);
    }
    return -1;
}

}  // namespace

LONG paracmp(ParamTransferView& view) {
    view.SetGridCell(1, 0);
    view.SetBusyCursor(true);
    LONG result = 0;
    try {
        result = Compare();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        result = 0;
    }
    FinalStep(view);
    return result;
}

}  // namespace twr::params

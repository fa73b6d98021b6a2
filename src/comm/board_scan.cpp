#include "comm/board_scan.h"

#include "app/host_system.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

#include <cstdio>

namespace twr::comm {

std::array<std::int16_t, 16> BoardAnsweringAxes{};

namespace {

constexpr LONG kBoardTimeOut = 2000;
constexpr LONG kBoardSystemCode = 2000;
constexpr LONG kConnectBoard = 3;

LONG Command(IDispTsSvCommunication* c, const char* dataNo, const std::string& send, std::string& reply) {
    const LONG ret = device::Generic_CommandData(c, "00", dataNo, static_cast<LONG>(send.size()), send, 4, reply);
    return ret == -1 ? 0 : ret;  // the server's own code
}

// Steps 3 to 7 on the opened temporary object; false at the first failing step. `ret` keeps the
// last result code.
bool Scan(IDispTsSvCommunication* c, const std::string& unit, const std::string& head, LONG& ret,
          app::BoardAxisListSet& lists) {
    const app::KindSlotTables kinds = app::SplitSystemTable();
    CheckStatus(c->SetSimpleBoard(vb::CLng(vb::Val(unit)), vb::CLng(vb::Val(head)) - 1, kBoardTimeOut, &ret));
    if (ret != 0) return false;
    app::ShellSetBusyPointer(true);
    HRESULT hr = c->Open(kBoardSystemCode, kConnectBoard, &ret);
    app::ShellSetBusyPointer(false);
    CheckStatus(hr);
    if (ret != 0) return false;

    std::string reply;
    ret = Command(c, "05", "", reply);
    if (ret != 0) return false;
    const auto map = static_cast<std::uint32_t>(vb::CLng(vb::Val("&H" + reply + "&")));
    for (int i = 0; i < 16; ++i) BoardAnsweringAxes[static_cast<std::size_t>(i)] = (map >> i) & 1u ? 1 : 0;

    for (int i = 0; i < 16; ++i) {
        if (BoardAnsweringAxes[static_cast<std::size_t>(i)] != 1) continue;
        char axis[4];
        std::snprintf(axis, sizeof axis, "%02X", i + 1);
        ret = Command(c, "07", axis, reply);
        if (ret != 0 || text::Trim(reply).empty()) return false;
        if (reply[0] != '0') {
            BoardAnsweringAxes[static_cast<std::size_t>(i)] = 0;  // not an amplifier this program supports
            continue;
        }
        int kind = 0;
        for (int k = 1; k <= 6 && kind == 0; ++k) {
            if (reply == kinds.codes[static_cast<std::size_t>(k)]) kind = k;
        }
        if (kind == 0) {
            kind = 1;
            reply = kinds.codes[1];
        }
        app::HostKindPresent[static_cast<std::size_t>(app::StationKindOfSlot(kind))] = -1;
        if ((vb::CInt(reply.substr(0, 2)) & 15) > 6) continue;
        const auto k = static_cast<std::size_t>(kind);
        lists.axisNumbers.push_back(std::to_string(i + 1));
        lists.models.push_back(kinds.names[k]);
        lists.types.push_back(std::to_string(kinds.types[k]));
        lists.subKinds.push_back(std::to_string(kinds.subKinds[k]));
        lists.labels.push_back(kinds.labels[k]);
    }
    return true;
}

}  // namespace

std::int16_t ScanBoardStations(const std::string& unit, const std::string& head, app::BoardAxisListSet& lists) {
    lists = {};
    BoardAnsweringAxes.fill(0);
    app::HostKindPresent.fill(0);
    CommRef temporary;
    LONG ret = 0;
    bool done = false;
    try {
        if (!unit.empty() && !head.empty() && head != "0") done = Scan(temporary.Get(), unit, head, ret, lists);
    } catch (const vb::VbError&) {
        done = false;
    }
    try {
        LONG closed = 0;
        temporary->Close(&closed);  // on every way out, opened or not
    } catch (const vb::VbError&) {
    }
    temporary.Release();
    if (ret != 0 && !app::CommLost) {
        app::CommLost = true;
        CheckComResult(ret, "", nullptr, nullptr, nullptr, 0);
    }
    return done ? -1 : 0;
}

void ResetBoardScan() { BoardAnsweringAxes.fill(0); }

}  // namespace twr::comm

#include "comm/station_selection.h"

#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/host_system.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/device_calls.h"
#include "comm/guarded.h"
#include "comm/result_checker.h"
#include "comm/route_opening.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::comm {

namespace {

constexpr LONG kStationSelectionBoardTimeOut = 2000;
constexpr LONG kBoardConnectType = 3;

// Per station kind K1..K6 (index 0..5): the system code of Open and the amplifier type and
// sub-kind the kind stands for.
struct StationSelectionKindRow {
    LONG systemCode;
    std::int16_t type;
    std::int16_t subKind;
};
constexpr std::array<StationSelectionKindRow, 6> kStationSelectionKinds = {
    {{14, 21, 0}, {15, 22, 0}, {141, 21, 1}, {142, 21, 2}, {143, 21, 3}, {17, 24, 0}}};

// The server's own result code of a typed call (0 for success).
LONG StationSelectionCode(LONG typed) { return typed == -1 ? 0 : typed; }

struct StationList {
    const std::vector<std::string>& numbers;
    const std::vector<std::string>& models;
    int highest;  // the highest station number the list may hold
};

StationList ListOfMode() {
    if (app::HostStartMode == 1) return {app::HostStationList, app::HostStationModels, 32};
    return {app::BoardAxisList.axisNumbers, app::BoardAxisList.models, 16};
}

const std::string& At(const std::vector<std::string>& list, std::int16_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) vb::RaiseVbError(vb::VbErrSubscript);
    return list[static_cast<std::size_t>(index)];
}

// A station number text as the number it is: a whole number 1 to `highest`, else a run-time
// error (never an address made from anything else).
LONG StationNumber(const std::string& text, int highest) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) {
        vb::RaiseVbError(vb::VbErrTypeMismatch);
    }
    const LONG number = std::stol(text);
    if (number < 1 || number > highest) vb::RaiseVbError(vb::VbErrInvalidCall);
    return number;
}

// The station kind (1..6) whose model text the entry names; 0 for none.
int KindOfModel(const std::string& model) {
    for (int k = 1; k <= 6; ++k) {
        const std::string& text = app::KindTypeText[static_cast<std::size_t>(k)];
        if (!text.empty() && text == model) return k;
    }
    return 0;
}

// Mode 1: the route and Open of each present kind K1..K5; the failing code, or nullopt when
// the telephone-line file could not be read, or 0 when every kind opened.
std::optional<LONG> OpenThroughController(StationObjectSet& set) {
    const std::optional<bool> useFixed = UseFixedRoute();
    if (!useFixed) return std::nullopt;
    const LONG connectType = HostRouteConnectType();
    for (int kind = 1; kind <= 5; ++kind) {
        if (!app::HasHostKind(kind)) continue;
        IDispTsSvCommunication* object = set.Kind(kind).Get();
        if (const LONG ret = SetHostRoute(object, *useFixed); ret != 0) return ret;
        const LONG ret = StationSelectionCode(
            device::Open(object, kStationSelectionKinds[static_cast<std::size_t>(kind - 1)].systemCode, connectType));
        if (ret != 0) return ret;
        SetupAfterOpen(object, "");
    }
    return 0;
}

// Mode 2: each present kind K1..K6 through the motion board; the failing code or 0.
LONG OpenThroughBoard(StationObjectSet& set) {
    app::MonitorExMode = kBoardConnectType;
    const LONG unit = vb::CLng(vb::Val(app::BoardUnit));
    const LONG head = vb::CLng(vb::Val(app::BoardHead)) - 1;
    for (int kind = 1; kind <= 6; ++kind) {
        if (!app::HasHostKind(kind)) continue;
        IDispTsSvCommunication* object = set.Kind(kind).Get();
        if (const LONG ret =
                StationSelectionCode(device::SetSimpleBoard(object, unit, head, kStationSelectionBoardTimeOut));
            ret != 0)
            return ret;
        const LONG ret = StationSelectionCode(device::Open(
            object, kStationSelectionKinds[static_cast<std::size_t>(kind - 1)].systemCode, kBoardConnectType));
        if (ret != 0) return ret;
        SetupAfterOpen(object, "");
    }
    return 0;
}

bool SelectOnObjects(std::int16_t index, CommPtr& current, const std::array<CommRef*, 6>& kinds, bool showErrors) {
    if (!app::IsOnline) return true;
    const StationList list = ListOfMode();
    const std::string& numberText = At(list.numbers, index);
    const std::string& model = At(list.models, index);
    const LONG station = StationNumber(numberText, list.highest);
    if (const int kind = KindOfModel(model); kind != 0) {
        CommRef* object = kinds[static_cast<std::size_t>(kind - 1)];
        if (!object) vb::RaiseVbError(vb::VbErrObjectNotSet);
        current = object->Share();
    }
    if (!current) vb::RaiseVbError(vb::VbErrObjectNotSet);
    bool result = true;
    const LONG ret = device::SetAccess(current.Get(), station - 1);
    if (device::IsFailure(ret)) {
        if (showErrors && CheckComResult(ret) == 0) return false;
        result = false;
    }
    if (app::SpecialSetActive) {
        for (const app::SpecialStationEntry& entry : app::SpecialStationTable) {
            if (entry.key == numberText) {
                SetupAfterOpen(current.Get(), entry.workFolder);
                break;
            }
        }
    }
    return result;
}

}  // namespace

bool OpenStations(StationObjectSet& set) {
    return Guarded<bool>([&] {
        LONG failed = 0;
        if (app::HostStartMode == 1) {
            const std::optional<LONG> ret = OpenThroughController(set);
            failed = ret.value_or(0);
            if (!ret) {
                // The telephone-line file could not be read: the checker, given no code, shows
                // nothing.
                CheckComResult(0);
                return false;
            }
        } else if (app::HostStartMode == 2) {
            failed = OpenThroughBoard(set);
        }
        if (failed == 0) return true;
        CheckComResult(failed);
        return false;
    });
}

void CloseStations(StationObjectSet& set) {
    LONG ret = 0;
    if (set.current) set.current->Close(&ret);
    for (CommRef& object : set.kinds) {
        if (IDispTsSvCommunication* o = object.Peek()) o->Close(&ret);
    }
    set.current.Reset();
    for (CommRef& object : set.kinds) object.Release();
}

int StationKindOf(std::int16_t index) { return KindOfModel(At(ListOfMode().models, index)); }

bool SelectStation(std::int16_t index, StationObjectSet& set, bool showErrors) {
    std::array<CommRef*, 6> kinds{};
    for (std::size_t k = 0; k < kinds.size(); ++k) kinds[k] = &set.kinds[k];
    return SelectStation(index, set.current, kinds, showErrors);
}

bool SelectStation(std::int16_t index, CommPtr& current, const std::array<CommRef*, 6>& kinds, bool showErrors) {
    return Guarded<bool>([&] { return SelectOnObjects(index, current, kinds, showErrors); });
}

bool SelectHostStation(std::int16_t index) {
    return Guarded<bool>([&] {
        const StationList list = ListOfMode();
        const std::string& model = At(list.models, index);
        const LONG station = StationNumber(At(list.numbers, index), list.highest);
        if (const int kind = KindOfModel(model); kind != 0) {
            const StationSelectionKindRow& row = kStationSelectionKinds[static_cast<std::size_t>(kind - 1)];
            app::AmplifierType = row.type;
            app::AmplifierSubKind = row.subKind;
            // The station's kind is the selected one from here on, so the re-pointing below
            // keeps the link (the project tree empties this text before it selects a station).
            CurrentKindTypeText = model;
        }
        SelectCurrentConnection();
        if (app::IsOnline) {
            if (!CurrentComm) vb::RaiseVbError(vb::VbErrObjectNotSet);
            const LONG ret = StationSelectionCode(device::SetAccess(CurrentComm.Get(), station - 1));
            if (ret != 0 && CheckComResult(ret) == 0) return false;
        }
        return true;
    });
}

bool SelectCurrentStation() {
    return Guarded<bool>([] {
        if (CurrentStationKey.empty()) return true;
        const StationList list = ListOfMode();
        for (std::size_t i = 0; i < list.numbers.size(); ++i) {
            if (list.numbers[i] != CurrentStationKey) continue;
            std::array<CommRef*, 6> kinds{};
            for (int k = 1; k <= 6; ++k) {
                CommRef& object = KindOnlineObject(k);
                object.Get();
                kinds[static_cast<std::size_t>(k - 1)] = &object;
            }
            return SelectStation(static_cast<std::int16_t>(i), CurrentComm, kinds, false);
        }
        return true;
    });
}

bool ReadAmplifierInfo(std::vector<std::int16_t>& present) {
    try {
        if (!CurrentComm) vb::RaiseVbError(vb::VbErrObjectNotSet);
        LONG info = 0;
        const LONG ret = StationSelectionCode(device::System_GetAmplifierInfo(CurrentComm.Get(), info));
        if (ret != 0) {
            if (!app::CommLost) {
                app::CommLost = true;
                CheckComResult(ret);
            }
            return false;
        }
        const auto bits = static_cast<std::uint32_t>(info);
        const std::vector<std::string>& list = app::HostStationList;
        // Every entry is checked before any is marked.
        std::vector<LONG> numbers(list.size(), 0);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].empty()) numbers[i] = StationNumber(list[i], 32);
        }
        if (present.size() < list.size()) present.resize(list.size(), 0);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (numbers[i] != 0 && (bits >> (numbers[i] - 1) & 1u) != 0) present[i] = -1;
        }
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

}  // namespace twr::comm

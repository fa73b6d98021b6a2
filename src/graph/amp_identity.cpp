#include "graph/amp_identity.h"

#include <array>
#include <cstdio>

#include "app/app_state.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

// The axis kinds in reading order K1..K6 (type 21 unit 0, type 22, type 21 units 1-3, type 24).
const auto& kKinds = kAxisKinds;

// The position in reading order plus one is the kind number (K1..K6).
bool HasKindAt(std::size_t order) { return app::HasHostKind(static_cast<int>(order) + 1); }

std::string TwoHex(long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02lX", value);
    std::string s = text;
    return s.substr(s.size() - 2);
}

std::string Trimmed(std::string_view s) { return text::Trim(std::string(s)); }

void Report0039(int number) { app::ShowMessage("0039", std::to_string(number), app::kStyleExclamation, 0); }

// The first present kind in reading order, or -1.
int FirstPresentKind() {
    for (std::size_t k = 0; k < kKinds.size(); ++k)
        if (HasKindAt(k)) return static_cast<int>(k);
    return -1;
}

}  // namespace

std::string SplitTabField(std::string& text, std::int16_t n) {
    text += '\t';
    int counter = 1;
    std::string field;
    for (char c : text) {
        if (c == '\t') {
            ++counter;
            if (counter > n) break;
            field.clear();
        } else if (counter == n) {
            field += c;
        }
    }
    return Trimmed(field);
}

int LoadDigitalSignalMap(const std::string& path, DigSigTable& list) {
    const std::string bytes = text::ReadFileBytes(path);
    int count = 0;
    for (std::size_t r = 0; (r + 1) * 9 <= bytes.size(); ++r) {
        const std::string_view rec(bytes.data() + r * 9, 9);
        const std::string name(rec.substr(0, 5));
        const std::string code(rec.substr(5, 2));
        if (Trimmed(name).empty() && Trimmed(code).empty()) continue;
        if (count >= kSignalEntries) throw vb::VbError(vb::VbErrSubscript);
        DigSigEntry& e = list[static_cast<std::size_t>(count++)];
        e.name = name;
        e.code = TwoHex(static_cast<long>(vb::Val(code)));
        e.position = TwoHex(static_cast<long>(r));
    }
    return count;
}

std::int16_t FindGraphSignalByName(std::int32_t& recordNumber, std::int16_t& code, std::int16_t& table,
                                   const std::string& name) {
    try {
        bool found = false;
        std::int32_t foundRecord = 0;
        std::int16_t foundCode = 0, foundTable = 0;
        for (std::int16_t list = 1; list <= 2; ++list) {
            const std::string bytes =
                text::ReadFileBytes(app::SpecialWorkFolder + (list == 1 ? app::DifMapFile : app::DofMapFile));
            for (std::size_t r = 0; (r + 1) * 9 <= bytes.size(); ++r) {
                const std::string_view rec(bytes.data() + r * 9, 9);
                if (Trimmed(rec.substr(0, 5)) != name) continue;
                // In the second file the name must be new: found before, it names no one signal.
                if (list == 2 && found) return 0;
                found = true;
                foundRecord = static_cast<std::int32_t>(r) + 1;
                foundCode = static_cast<std::int16_t>(vb::Val(std::string(rec.substr(5, 2))));
                foundTable = list;
            }
        }
        if (!found) return 0;
        recordNumber = foundRecord;
        code = foundCode;
        table = foundTable;
        return -1;
    } catch (const vb::VbError& e) {
        Report0039(e.number);
        return 0;
    }
}

std::int16_t LoadSignalTables() {
    try {
        StandardSignals.dig1 = {};
        StandardSignals.dig2 = {};
        LoadDigitalSignalMap(app::SpecialWorkFolder + app::DifMapFile, StandardSignals.dig1);
        LoadDigitalSignalMap(app::SpecialWorkFolder + app::DofMapFile, StandardSignals.dig2);
        if (GraphMltMode == 0) return -1;
        for (SignalTableSet& s : AxisKindSignals) {
            s.dig1 = {};
            s.dig2 = {};
        }
        for (SignalTableSet& s : SpecialSetSignals) {
            s.dig1 = {};
            s.dig2 = {};
        }
        for (int list = 1; list <= 2; ++list) {
            const auto& files = list == 1 ? app::DifMapSlotFiles : app::DofMapSlotFiles;
            for (std::size_t k = 0; k < kKinds.size(); ++k) {
                if (k != 0 && !HasKindAt(k)) continue;
                SignalTableSet& s = KindSignals(static_cast<int>(k) + 1);
                LoadDigitalSignalMap(app::DataFolder + files[kKinds[k].slot], list == 1 ? s.dig1 : s.dig2);
            }
            if (app::SpecialSetActive != 0) {
                for (std::size_t i = 0; i < app::SpecialSetList.size() && i < SpecialSetSignals.size(); ++i) {
                    std::string name;
                    GetSpFileName(static_cast<int>(i), list, name);
                    SignalTableSet& s = SpecialSetSignals[i];
                    LoadDigitalSignalMap(app::SpecialSetList[i].workFolder + name, list == 1 ? s.dig1 : s.dig2);
                }
            }
        }
        if (const int first = FirstPresentKind(); first >= 0) {
            const SignalTableSet& s = KindSignals(first + 1);
            StandardSignals.dig1 = s.dig1;
            StandardSignals.dig2 = s.dig2;
        }
        return -1;
    } catch (const vb::VbError& e) {
        Report0039(e.number);
        return 0;
    }
}

std::int16_t ReadAnalogDataCodes(IDispTsSvCommunication* comm, std::int16_t first) {
    try {
        LONG size = 0;
        LONG ret = comm::device::Monitor_GetAnalogDataSize(comm, size);
        if (ret != -1 && comm::CheckComResult(ret, "", comm, nullptr, nullptr, 0) == 0) return 0;
        AnalogCodeCount = static_cast<std::int16_t>(size);
        StandardSignals.ana = {};
        const std::string info = text::ReadFileBytes(app::SpecialWorkFolder + app::AnaInfFile);
        for (LONG k = 0; k < size; ++k) {
            LONG code = 0;
            ret = comm::device::Monitor_GetAnalogDataCode(comm, k, code);
            if (ret != -1 && comm::CheckComResult(ret, "", comm, nullptr, nullptr, 0) == 0) return 0;
            const std::string key = TwoHex(code);
            std::string record(71, ' ');
            for (std::size_t r = 0; (r + 1) * 71 <= info.size(); ++r) {
                std::string candidate = info.substr(r * 71, 71);
                if (Trimmed(std::string_view(candidate).substr(0, 3)) == key) {
                    record = candidate;
                    break;
                }
            }
            if (app::AmplifierType < 10) continue;
            if (code < 0 || code >= kSignalEntries) throw vb::VbError(vb::VbErrSubscript);
            std::string caption;
            for (char c : std::string_view(record).substr(37, 20)) {
                if (c == '@')
                    caption += "\r\n";
                else
                    caption += c;
            }
            AnaSigEntry& e = StandardSignals.ana[static_cast<std::size_t>(code)];
            e.name = Trimmed(std::string_view(record).substr(3, 34));
            e.caption = text::Trim(caption);
            e.unit = Trimmed(std::string_view(record).substr(57, 6));
            e.yScale = vb::CStr(vb::Val(Trimmed(std::string_view(record).substr(63, 6))) + 0.0);
            e.number = static_cast<std::int16_t>(first + k);
        }
        const bool multi = GraphMltMode != 0;
        bool loaded = true;
        if (multi) {
            for (const AxisKindInfo& kd : kKinds)
                loaded = loaded && LoadAnaInfAx(app::AnaInfSlotFiles[kd.slot], kd.type, kd.unit, first,
                                                AxisKindSignals[kd.slot].ana, "");
            if (app::SpecialSetActive != 0) {
                for (std::size_t i = 0; loaded && i < app::SpecialSetList.size() && i < SpecialSetSignals.size(); ++i) {
                    std::string name;
                    GetSpFileName(static_cast<int>(i), 3, name);
                    const app::SpecialSetEntry& set = app::SpecialSetList[i];
                    loaded = LoadAnaInfAx(name, static_cast<std::int16_t>(vb::Val(set.typeText)),
                                          static_cast<std::int16_t>(vb::Val(set.unitText)), first,
                                          SpecialSetSignals[i].ana, set.workFolder);
                }
            }
        }
        loaded = loaded && LoadSigNameAx(app::GraphAnaFile, StandardSignals.ana, "");
        if (loaded && multi) {
            for (const AxisKindInfo& kd : kKinds)
                loaded = loaded && LoadSigNameAx(app::GraphAnaSlotFiles[kd.slot], AxisKindSignals[kd.slot].ana, "");
            if (app::SpecialSetActive != 0) {
                for (std::size_t i = 0; loaded && i < app::SpecialSetList.size() && i < SpecialSetSignals.size(); ++i) {
                    std::string name;
                    GetSpFileName(static_cast<int>(i), 4, name);
                    loaded = LoadSigNameAx(name, SpecialSetSignals[i].ana, app::SpecialSetList[i].workFolder);
                }
            }
            const int present = FirstPresentKind();
            StandardSignals.ana = KindSignals(present < 0 ? 1 : present + 1).ana;
        }
        loaded = loaded && LoadAnaDefAx(app::GraphAnaMltFile, StandardSignals.def, "");
        if (loaded && multi) {
            for (const AxisKindInfo& kd : kKinds)
                loaded = loaded && LoadAnaDefAx(app::GraphAnaMltSlotFiles[kd.slot], AxisKindSignals[kd.slot].def, "");
            if (app::SpecialSetActive != 0) {
                for (std::size_t i = 0; loaded && i < app::SpecialSetList.size() && i < SpecialSetSignals.size(); ++i) {
                    std::string name;
                    GetSpFileName(static_cast<int>(i), 5, name);
                    loaded = LoadAnaDefAx(name, SpecialSetSignals[i].def, app::SpecialSetList[i].workFolder);
                }
            }
            const int present = FirstPresentKind();
            StandardSignals.def = KindSignals(present < 0 ? 1 : present + 1).def;
        }
        if (!loaded) {
            Report0039(0);
            return 0;
        }
        return -1;
    } catch (const vb::VbError& e) {
        Report0039(e.number);
        return 0;
    }
}

}  // namespace twr::graph

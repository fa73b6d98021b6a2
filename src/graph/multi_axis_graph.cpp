/*
 * Gives the multi-axis window the data its rows and trigger are built from: the station list, the
 * signal tables of each amplifier kind, and the names, captions and trigger command text looked up
 * in them. LoadMltAnaTbl and LoadMltDigTbl fill the per-kind tables first; GetAnaDig_MyAx then
 * copies the tables of a station's kind into a row's column or into the trigger tables.
 * CompleteAxisRows and a rebuild in BuildMultiAxisTrigger read those copies, so they depend on
 * that order. The rows (AxChSel) and the trigger record (TriggerSetting) are shared and changed in
 * place.
 */
#include "graph/multi_axis_graph.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/start_tables.h"
#include "comm/comm_objects.h"
#include "graph/amp_identity.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/selection_codes.h"
#include "graph/signal_tables.h"
#include "params/param_transfer.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

// Not owned here: whoever installs a state must put nullptr back before that state ends, since the
// pointer is handed out unchecked.
MultiAxisGraphState* loadedState = nullptr;

// The kinds in the order the analog tables and the station types are tested in.
constexpr std::array<int, 6> kAnalogOrder = {1, 2, 3, 4, 6, 5};
// The order the digital tables are made current in.
constexpr std::array<int, 6> kDigitalOrder = {1, 2, 3, 4, 5, 6};

void MultiAxisGraphReport0039(int number) {
    app::ShowMessage("0039", std::to_string(number), app::kStyleExclamation, 0);
}

// The order decides between several present kinds: with kinds 5 and 6 present, the analog order
// gives 6 and the digital order 5. 0 means none and is no kind, so callers test for it before
// using the result.
template <std::size_t N>
int FirstPresent(const std::array<int, N>& order) {
    for (int kind : order)
        if (app::HasHostKind(kind)) return kind;
    return 0;
}

std::int16_t ToInt16(const std::string& text) { return static_cast<std::int16_t>(vb::Val(text)); }

// A list shorter than the station numbers yields empty texts, which keeps the four lists of
// MultiAxisStationList equally long; through ToInt16 a missing kind becomes 0.
std::string MultiAxisGraphAt(const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() ? list[i] : std::string();
}

// The entry of a stored digital code on row `row`: inputs 0..255, outputs 1000..1255.
const DigSigEntry& MultiAxisGraphDigitalEntry(int code, int row) {
    // Outputs are stored as 1000 plus their index: 1003 is output entry 3, while 3 is input entry
    // 3.
    if (code >= 1000) {
        if (code > 1255) vb::RaiseVbError(vb::VbErrSubscript);
        return AxDoutTbl.At(code - 1000, row);
    }
    return AxDinTbl.At(code, row);
}

}  // namespace

int MultiAxisStationList::IndexOf(std::int16_t station) const {
    for (std::size_t i = 0; i < StnNo.size(); ++i) {
        const std::string t = text::Trim(StnNo[i]);
        // Blank numbers are skipped because Val reads them as 0 and they would match station 0.
        // The comparison is by value, so "03" matches station 3.
        if (!t.empty() && vb::Val(t) == station) return static_cast<int>(i);
    }
    return -1;
}

MultiAxisStationList MultiAxisStations(std::int16_t mode) {
    MultiAxisStationList l;
    if (mode == 1) {
        for (std::size_t i = 0; i < app::HostStationList.size(); ++i) {
            l.StnNo.push_back(app::HostStationList[i]);
            l.StnType.push_back(MultiAxisGraphAt(app::HostStationModels, i));
            l.StnKind.push_back(ToInt16(MultiAxisGraphAt(app::HostStationTypes, i)));
            l.StnUnit.push_back(ToInt16(MultiAxisGraphAt(app::HostStationSubKinds, i)));
        }
    } else if (mode == 2) {
        const app::BoardAxisListSet& b = app::BoardAxisList;
        for (std::size_t i = 0; i < b.axisNumbers.size(); ++i) {
            l.StnNo.push_back(b.axisNumbers[i]);
            l.StnType.push_back(MultiAxisGraphAt(b.models, i));
            l.StnKind.push_back(ToInt16(MultiAxisGraphAt(b.types, i)));
            l.StnUnit.push_back(ToInt16(MultiAxisGraphAt(b.subKinds, i)));
        }
    }
    // Keeps the lists from being empty. The blank number matches no station, neither in IndexOf
    // nor in StationKindOf.
    if (l.StnNo.empty()) {
        l.StnNo.emplace_back();
        l.StnType.emplace_back();
        l.StnKind.push_back(0);
        l.StnUnit.push_back(0);
    }
    return l;
}

MultiAxisGraphState* LoadedMultiAxisGraph() { return loadedState; }
void SetMultiAxisGraph(MultiAxisGraphState* state) { loadedState = state; }
void ResetMultiAxisGraph() { loadedState = nullptr; }

std::int16_t FirstAnalogSignalNumber(const MultiAxisGraphState& s) {
    const std::string entry = s.MltCmdTbl.size() > 1 ? s.MltCmdTbl[1] : std::string();
    // An entry such as "01 1F" gives "&H1F", which is 31; an entry of three characters or fewer
    // gives 0.
    return static_cast<std::int16_t>(vb::Val("&H" + text::Trim(text::Mid(entry, 4))));
}

std::int16_t LoadMltAnaTbl(const MultiAxisGraphState& s) {
    try {
        const std::int16_t first = FirstAnalogSignalNumber(s);
        bool loaded = true;
        for (int kind : kAnalogOrder) {
            const AxisKindInfo& k = AxisKind(kind);
            // `loaded` is tested first, so after one failed file no later file is read and the
            // function ends in the message below.
            loaded =
                loaded && LoadAnaInfAx(app::AnaInfSlotFiles[k.slot], k.type, k.unit, first, KindSignals(kind).ana, "");
        }
        for (int kind : kAnalogOrder)
            loaded = loaded && LoadSigNameAx(app::GraphAnaSlotFiles[AxisKind(kind).slot], KindSignals(kind).ana, "");
        const int present = FirstPresent(kAnalogOrder);
        // With no kind present, kind 1 stands in, so the window still has analog tables to show.
        const int source = present == 0 ? 1 : present;
        // Copied only after both passes above have worked on the ana tables; an earlier copy would
        // miss what the name pass adds.
        if (loaded) MltAnaInf = KindSignals(source).ana;
        for (int kind : kAnalogOrder)
            loaded = loaded && LoadAnaDefAx(app::GraphAnaMltSlotFiles[AxisKind(kind).slot], KindSignals(kind).def, "");
        if (!loaded) {
            // Number 0 marks a loader that returned failure, as opposed to a run-time error, which
            // reports its own number below.
            MultiAxisGraphReport0039(0);
            return 0;
        }
        MltAnaDef = KindSignals(source).def;
        return -1;
    } catch (const vb::VbError& e) {
        MultiAxisGraphReport0039(e.number);
        return 0;
    }
}

std::int16_t LoadMltDigTbl() {
    try {
        StandardSignals.dig1 = {};
        StandardSignals.dig2 = {};
        // Emptied before reading, so a kind that is no longer present keeps no entries from an
        // earlier load.
        for (SignalTableSet& t : AxisKindSignals) {
            t.dig1 = {};
            t.dig2 = {};
        }
        for (int list = 1; list <= 2; ++list) {
            const auto& files = list == 1 ? app::DifMapSlotFiles : app::DofMapSlotFiles;
            for (int kind : kDigitalOrder) {
                // Kind 1 is read even when absent, because StationKindOf gives kind 1 to a listed
                // station whose type text matches none.
                if (kind != 1 && !app::HasHostKind(kind)) continue;
                SignalTableSet& t = KindSignals(kind);
                LoadDigitalSignalMap(app::DataFolder + files[AxisKind(kind).slot], list == 1 ? t.dig1 : t.dig2);
            }
        }
        // With no kind present the current lists stay empty; unlike the analog tables there is no
        // fall-back to kind 1.
        if (const int present = FirstPresent(kDigitalOrder); present != 0) {
            StandardSignals.dig1 = KindSignals(present).dig1;
            StandardSignals.dig2 = KindSignals(present).dig2;
        }
        return -1;
    } catch (const vb::VbError& e) {
        MultiAxisGraphReport0039(e.number);
        return 0;
    }
}

int StationKindOf(const MultiAxisStationList& list, std::int16_t station) {
    int kind = 0;
    // Compared as text, unlike IndexOf: a list entry "03" is not found for station 3 here.
    const std::string key = std::to_string(station);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (text::Trim(list.StnNo[i]) != key) continue;
        // The outer loop runs on after a match, so with a duplicate number the last entry decides.
        // Each match starts again from kind 1, which stays if no type text fits.
        kind = 1;
        for (int k : kAnalogOrder) {
            if (text::Trim(list.StnType[i]) == text::Trim(app::KindTypeText[static_cast<std::size_t>(k)])) {
                kind = k;
                break;
            }
        }
    }
    return kind;
}

std::int16_t GetAnaDig_MyAx(const MultiAxisStationList& list, std::int16_t ind, std::int16_t chkAx,
                            std::int16_t chkflg) {
    try {
        const int kind = StationKindOf(list, chkAx);
        if (kind == 0) {
            // Both flags are cleared whichever tables were asked for, which makes
            // StartMultiAxisSampling fill the row and trigger tables again before it measures.
            AxTblSet = false;
            TrigTablesChosen = false;
            return 0;
        }
        const SignalTableSet& t = KindSignals(kind);
        if (chkflg == 1) {
            AxAnaTbl.SetColumn(ind, t.ana);
            AxDinTbl.SetColumn(ind, t.dig1);
            AxDoutTbl.SetColumn(ind, t.dig2);
            // One flag stands for all columns although just column `ind` was filled, so a caller
            // must go through each used row before relying on it.
            AxTblSet = true;
        } else {
            TrigAnaTable = t.ana;
            TrigDigList1 = t.dig1;
            TrigDigList2 = t.dig2;
            TrigTablesChosen = true;
        }
        return -1;
    } catch (const vb::VbError& e) {
        MultiAxisGraphReport0039(e.number);
        AxTblSet = false;
        TrigTablesChosen = false;
        return 0;
    }
}

void CompleteAxisRows(const MultiAxisStationList& list, const std::string& noChannel) {
    for (int r = 0; r < kAxChSelRows; ++r) {
        MltAxChSelRec& row = AxChSel[static_cast<std::size_t>(r)];
        if (row.inUse != 1) continue;
        for (std::size_t c = 0; c < 3; ++c) {
            if (row.aChCode[c] != -1) {
                const AnaSigEntry& e = AxAnaTbl.At(row.aChCode[c], r);
                // A signal the axis does not have is no channel, so no recording asks for it.
                if (text::Trim(e.name).empty()) row.aChCode[c] = -1;
            }
            // Tested again rather than with else, because the code may just have been dropped
            // above; name and caption then both show the no-channel text.
            if (row.aChCode[c] == -1) {
                row.aChName[c] = row.AChCap[c] = noChannel;
            } else {
                const AnaSigEntry& e = AxAnaTbl.At(row.aChCode[c], r);
                row.aChName[c] = e.name;
                row.AChCap[c] = e.caption;
            }
        }
        for (std::size_t c = 0; c < 4; ++c) {
            // The entry's code text decides, not its name, because MultiAxisChannelFrame builds
            // the byte it sends from that text.
            if (row.dChCode[c] != -1 && text::Trim(MultiAxisGraphDigitalEntry(row.dChCode[c], r).code).empty())
                row.dChCode[c] = -1;
            row.dChName[c] = row.dChCode[c] == -1 ? noChannel : MultiAxisGraphDigitalEntry(row.dChCode[c], r).name;
        }
        // A row whose station is not in the list keeps the kind and unit it had.
        if (const int i = list.IndexOf(row.axis); i >= 0) {
            row.AxKind = list.StnKind[static_cast<std::size_t>(i)];
            row.AxUnit = list.StnUnit[static_cast<std::size_t>(i)];
        }
    }
}

std::int16_t CopyFirstRowSettings(const MultiAxisGraphState& s, const std::string& noChannel) {
    auto refused = [](const char* message) {
        app::ShowMessage(message, "", app::kStyleExclamation, 0);
        return std::int16_t{0};
    };
    try {
        // Rows read from a file may name stations this system does not have, so each used row must
        // find its station before anything is changed.
        if (s.CsvRdFlg) {
            for (int r = 0; r < kAxChSelRows; ++r) {
                const MltAxChSelRec& row = AxChSel[static_cast<std::size_t>(r)];
                if (row.inUse == 1 && GetAnaDig_MyAx(s.MltStnList, static_cast<std::int16_t>(r), row.axis, 1) == 0)
                    return refused("0356");
            }
        }
        int a = -1;
        for (int r = 0; r < kAxChSelRows && a < 0; ++r)
            if (AxChSel[static_cast<std::size_t>(r)].inUse == 1) a = r;
        if (a < 0) return refused("0343");
        const MltAxChSelRec first = AxChSel[static_cast<std::size_t>(a)];
        if (GetAnaDig_MyAx(s.MltStnList, static_cast<std::int16_t>(a), first.axis, 1) == 0) return refused("0356");
        // Every later used row needs its own tables before anything is copied.
        for (int r = a + 1; r < kAxChSelRows; ++r) {
            const MltAxChSelRec& row = AxChSel[static_cast<std::size_t>(r)];
            if (row.inUse == 1 && GetAnaDig_MyAx(s.MltStnList, static_cast<std::int16_t>(r), row.axis, 1) == 0)
                return refused("0356");
        }
        for (int r = a + 1; r < kAxChSelRows; ++r) {
            MltAxChSelRec& row = AxChSel[static_cast<std::size_t>(r)];
            if (row.inUse != 1) continue;
            // Works on a copy that starts from the row itself: the axis number, kind and other
            // fields not assigned below stay the row's own. The row is replaced only when its
            // lookups have succeeded, so a code outside a table leaves it unchanged, while rows
            // before it already carry the copied settings.
            MltAxChSelRec next = row;
            next.aChPos = first.aChPos;
            next.aChCode = first.aChCode;
            next.seiteiSel = first.seiteiSel;
            next.seiteiVal1 = first.seiteiVal1;
            next.seiteiVal2 = first.seiteiVal2;
            next.overSSel = first.overSSel;
            next.overSTime = first.overSTime;
            next.dChPos = first.dChPos;
            next.dChCode = first.dChCode;
            for (std::size_t c = 0; c < 3; ++c) {
                if (next.aChCode[c] == -1) {
                    next.aChName[c] = next.AChCap[c] = noChannel;
                } else {
                    // Looked up in column r, not in the first row's column, as the same code can
                    // have another name on another amplifier kind. A code whose entry is unnamed
                    // is kept here; CompleteAxisRows drops such codes.
                    const AnaSigEntry& e = AxAnaTbl.At(next.aChCode[c], r);
                    next.aChName[c] = e.name;
                    next.AChCap[c] = e.caption;
                }
            }
            for (std::size_t c = 0; c < 4; ++c)
                next.dChName[c] =
                    next.dChCode[c] == -1 ? noChannel : MultiAxisGraphDigitalEntry(next.dChCode[c], r).name;
            row = next;
        }
        return -1;
    } catch (const vb::VbError&) {
        // No message is shown on this path, unlike the refusals above.
        return 0;
    }
}

bool BuildMultiAxisTrigger(MultiAxisGraphState& s, bool rebuild, MultiAxisTriggerView& view) {
    const std::string& noAxis = s.MltTxt[28];
    TriggerSettingRecord& t = TriggerSetting;
    view = {};
    if (t.set != 1) {
        view.color = kMltGrey;
        view.axisLabel = noAxis;
        view.source = view.level = t.sourceCaption;
        return true;
    }
    view.color = kMltYellow;
    view.axisLabel = t.axisNumber == -1 ? noAxis : s.MltTxt[29] + std::to_string(t.axisNumber);
    try {
        // Collects one position digit, one edge digit and the source code. SetupMultiAxisSampling
        // takes the text apart by character position, so the order and widths must hold. Without
        // rebuild the text lacks its first digit and is thrown away.
        std::string command;
        // A position of 50 gives 50 / 10 - 1 = 4 and so the digit "4"; 55 gives 4.5 and also "4".
        // Without a source the digit is "0", and the whole text becomes "00FF".
        if (rebuild) command = t.source == -1 ? "0" : text::Trim(vb::CStr(t.position / 10.0 - 1)).substr(0, 1);
        if (t.source == -1) {
            command += "0";
        } else if (t.edge == -1) {
            view.picture = 0;
            command += "0";
        } else {
            view.picture = 2;
            command += "1";
        }
        if (t.source == -1) {
            view.source = TrigDlgText[6];
            command += "FF";
        } else if (t.source >= 1000) {
            // Trigger sources number inputs from 1000 and outputs from 2000, so 2005 is output
            // entry 5. The row codes differ: there outputs start at 1000.
            const bool output = t.source >= 2000;
            const int n = t.source - (output ? 2000 : 1000);
            view.source = t.sourceCaption;
            if (rebuild) {
                if (n >= kSignalEntries) vb::RaiseVbError(vb::VbErrSubscript);
                const DigSigEntry& e = (output ? TrigDigList2 : TrigDigList1)[static_cast<std::size_t>(n)];
                view.source = e.name;
                command += DigitalSignalCode(e.position, output ? 2 : 1);
            }
        } else {
            view.source = t.sourceCaption;
            view.level = vb::CStr(t.level) + " " + t.sourceUnit;
            if (rebuild) {
                if (t.source >= kSignalEntries) vb::RaiseVbError(vb::VbErrSubscript);
                const AnaSigEntry& e = TrigAnaTable[static_cast<std::size_t>(t.source)];
                view.source = e.caption;
                command += AnalogSignalCode(e.number);
                view.level = vb::CStr(t.level) + " " + e.unit;
                // The division by the level factor: none of 0 (the division error).
                if (e.levelFactor == 0.0f) vb::RaiseVbError(vb::VbErrDivisionByZero);
                t.levelText = TriggerLevelInAmplifierUnits(t.level, e.levelFactor);
            }
        }
        // Stored only after the lookups have succeeded; an error above leaves the former command
        // text in place.
        if (rebuild) t.commandText = command;
        // Without a trigger axis (-1) the kind and unit texts stay as they are;
        // StartMultiAxisSampling borrows those of a used row for the run.
        if (const int i = s.MltStnList.IndexOf(t.axisNumber); i >= 0 && t.axisNumber >= 0) {
            t.typeText = std::to_string(s.MltStnList.StnKind[static_cast<std::size_t>(i)]);
            t.unitText = std::to_string(s.MltStnList.StnUnit[static_cast<std::size_t>(i)]);
        }
        return true;
    } catch (const vb::VbError& e) {
        MultiAxisGraphReport0039(e.number);
        // Makes the clean-up at the end of a measurement close the links.
        s.SmplStop = true;
        return false;
    }
}

bool CheckMultiAxisLink(MultiAxisGraphState& s) {
    if (GraphMltMode == 1) {
        std::vector<std::int16_t> present(s.MltStnList.size(), 0);
        if (!comm::ReadAmplifierInfo(present)) return false;
        // One answering station is enough here; the measurement later checks each station it
        // addresses.
        return std::any_of(present.begin(), present.end(), [](std::int16_t p) { return p == -1; });
    }
    // Before the window has selected a station, the program's current link is asked instead.
    IDispTsSvCommunication* current = s.stations.current ? s.stations.current.Get() : comm::CurrentComm.Get();
    return !params::GetServoOnState(1, current).empty();
}

std::string CheckedTimeDivision(const std::string& text) {
    const double v = vb::Val(text::Trim(text));
    if (v > 9999999) return "9999999";
    // Anything Val reads as below 1 is replaced, so "0.5" and "abc" both give "1". A text in range
    // comes back unchanged, including characters after the number.
    if (v < 1) return "1";
    return text;
}

}  // namespace twr::graph

// The generated data folder read back with the program's own readers: every model of the
// descriptions loads its tables, and what the readers give equals the descriptions (and so the
// values the simulated amplifier serves).
#include "tools/datagen/datagen.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <tuple>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/value_text.h"
#include "app/variant_sets.h"
#include "graph/cls_graph3.h"
#include "graph/motor_constants.h"
#include "graph/signal_tables.h"
#include "graph/torque_data.h"
#include "io/device_tables.h"
#include "monitor/amp_diagnosis.h"
#include "monitor/command_status.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/fixed_record.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"

namespace twr::datagen {
namespace {

using namespace twr::app;

class DatagenTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetStartState();
        ResetModelTables();
        ResetParamTableState();
        ResetMessageService();
        ResetScreenTextService();
        params::ResetParamDefinitions();
        testrun::ResetPointTableState();
        vb::ResetFileState();
        testrun::WireModelTableRoutines();
        DataFolder = dataDir.string() + "/";
        SpecialWorkFolder = DataFolder;
        // The text services' index files are hand-written data; an empty one selects no override.
        for (const char* name : {"message.idx", "dispchr.idx"}) {
            if (!std::filesystem::exists(dataDir / name)) std::ofstream(dataDir / name).flush();
        }
        sets = LoadModelSets(TWR_MODELS_SOURCE_DIR);
        common = LoadCommonTables(TWR_DATAGEN_COMMON_FILE);
        AttachUnitPins(common, std::filesystem::path(TWR_MODELS_SOURCE_DIR) / "units");
    }
    void TearDown() override {
        vb::ResetFileState();
        ResetModelTables();
        TwrFixture::TearDown();
    }

    // Every record of a generated random-access file.
    std::vector<std::string> Records(const std::string& name, int length) {
        const int f = vb::FreeFile();
        vb::Open(DataFolder + name, vb::OpenMode::Random, f, length, vb::OpenAccess::Read);
        std::vector<std::string> records;
        for (std::int64_t r = 1; r <= vb::RecordCount(f); ++r) records.push_back(vb::ReadRecordBytes(f, r));
        vb::Close(f);
        return records;
    }

    std::vector<ModelSet> sets;
    CommonTables common;
};

std::string Fit(const std::string& s, int width) { return text::Trim(text::PadBytes(s, width)); }
std::string TwoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }
// The group number of device range r as decimal text.
std::string GroupNumber(const ModelSet& s, std::size_t r) {
    return std::to_string(
        s.model.groups[static_cast<std::size_t>(GroupIndex(s.model, s.deviceRanges[r].group))].number);
}

// The amplifier's I/O tables loaded for model s equal its description: one pin-map record per
// pin, one list record per pin (two per input pin on type 25), the k-th assignable pin naming
// parameter first + k of its range with its code at position 3, fixed pins their fixed code.
void ExpectPinsReadBack(const ModelSet& s) {
    const ModelFileNames n = FileNamesFor(s.model.type, s.kinds.front().subKind);
    EXPECT_EQ(DiPinMapFile, n.diPinMap);
    EXPECT_EQ(DoPinMapFile, n.doPinMap);
    auto side = [&](const std::vector<svcomm::PinDef>& pins, const std::vector<std::string>& map, bool inputs) {
        ASSERT_EQ(map.size(), pins.size());
        const DeviceRange& range = s.deviceRanges[inputs ? 0 : 1];
        const int perPin = inputs && s.model.type == 25 ? 2 : 1;
        std::size_t row = 0;
        int parameter = 0;
        for (std::size_t i = 0; i < pins.size(); ++i) {
            SCOPED_TRACE(pins[i].designation);
            EXPECT_EQ(text::Trim(text::RecordField(map[i], 1, 16)), pins[i].designation);
            EXPECT_EQ(PinKind(map[i]), pins[i].kind);
            const bool further = pins[i].kind == 1 || pins[i].kind == 2;
            EXPECT_EQ(PinLabelArray(map[i]), further ? pins[i].labelArray : "");
            EXPECT_EQ(PinLabelIndex(map[i]), further ? std::to_string(pins[i].labelIndex) : "");
            for (int k = 0; k < (pins[i].kind == 0 ? perPin : 1); ++k, ++row) {
                ASSERT_LT(row, DioParamTable.size());
                const std::string& group = inputs ? DiParamGroup[row] : DoParamGroup[row];
                const std::string& number = inputs ? DiParamNo[row] : DoParamNo[row];
                const std::string& record = DioParamTable[row];
                EXPECT_EQ(inputs ? DiFixedCode(record) : DoFixedCode(record), pins[i].fixedCode);
                if (pins[i].kind == 0) {
                    EXPECT_EQ(group, GroupNumber(s, inputs ? 0 : 1));
                    EXPECT_EQ(number, TwoDigits(range.first + parameter++));
                    EXPECT_EQ(inputs ? DiCodePosition(record) : DoCodePosition(record), "3");
                } else {
                    EXPECT_EQ(number, "");
                }
            }
        }
        EXPECT_EQ(parameter, range.last - range.first + 1);
        for (; row < DioParamTable.size(); ++row) EXPECT_EQ(inputs ? DiParamNo[row] : DoParamNo[row], "");
    };
    side(s.model.pins.inputs, DiPinMap, true);
    side(s.model.pins.outputs, DoPinMap, false);
}

TEST_F(DatagenTest, EveryModelLoadsItsTablesAsDescribed) {
    ASSERT_EQ(sets.size(), 6u);
    for (const ModelSet& s : sets) {
        const svcomm::ModelDescription& m = s.model;
        ASSERT_GE(m.type, 20);
        ASSERT_LE(m.type, 25);
        const std::vector<DefinitionText> definitions = DefinitionRecords(m);
        for (const KindEntry& kind : s.kinds) {
            for (int buffer : s.bufferFlags) {
                SCOPED_TRACE(std::to_string(m.type) + "/" + std::to_string(kind.subKind) + "/" +
                             std::to_string(buffer));
                AmplifierType = static_cast<std::int16_t>(m.type);
                AmplifierSubKind = static_cast<std::int16_t>(kind.subKind);
                BufferFlag = buffer != 0;
                std::int16_t error = -1;
                ASSERT_EQ(LoadModelTables(error, 1), -1) << "error " << error;
                EXPECT_EQ(error, 0);

                const ModelFileNames shared = FileNamesFor(m.type, s.kinds.front().subKind);
                const ModelFileNames own = FileNamesFor(m.type, kind.subKind);
                EXPECT_EQ(ParamDefFile, shared.paramDef);
                EXPECT_EQ(ParamGroupFile, shared.paramGroup);
                EXPECT_EQ(ParamBlockFile, shared.paramBlock);
                EXPECT_EQ(BasicSettingsFile, shared.basicSettings);
                EXPECT_EQ(MonitorItemFile, own.monitorItems);
                EXPECT_EQ(IoDisplayFile, own.ioDisplay);
                EXPECT_EQ(SpecialSettingsFile, shared.specialSettings);
                EXPECT_EQ(InputDeviceFile, shared.inputDevices);
                EXPECT_EQ(OutputDeviceFile, shared.outputDevices);
                EXPECT_EQ(DifMapFile, own.difMap);
                EXPECT_EQ(DofMapFile, own.dofMap);
                EXPECT_EQ(AnaInfFile, own.anaInf);
                EXPECT_EQ(GraphAnaFile, own.graphAna);
                EXPECT_EQ(GraphAnaMltFile, own.graphAnaMlt);
                EXPECT_EQ(ModelCommonFile, shared.commonTable);
                EXPECT_DOUBLE_EQ(InputWaitTime, s.waitTime.value_or(common.defaultWaitTime));

                // Groups and blocks.
                ASSERT_EQ(ParamGroupCount, static_cast<std::int16_t>(m.groups.size()));
                int start = 1;
                for (std::size_t g = 0; g < m.groups.size(); ++g) {
                    EXPECT_EQ(text::Trim(ParamGroupTable[g].GroupNo), std::to_string(m.groups[g].number));
                    EXPECT_EQ(ParamGroupTable[g].GroupName, " " + m.groups[g].name);
                    EXPECT_EQ(text::Trim(ParamGroupTable[g].DefStart), std::to_string(start));
                    EXPECT_EQ(text::Trim(ParamGroupTable[g].ParamCount), std::to_string(m.groups[g].size));
                    EXPECT_EQ(text::RTrim(ParamGroupTable[g].TitleBytes), Fit(m.groups[g].title, 25));
                    start += m.groups[g].size;
                }
                for (std::size_t b = 0; b < s.blocks.size(); ++b) {
                    const ParamBlockRecord& row = ParamBlockTable[b];
                    EXPECT_EQ(text::Trim(row.BlockCode), s.blocks[b].code);
                    EXPECT_EQ(row.Offered, s.blocks[b].offered ? "1" : "0");
                    ASSERT_EQ(std::stoi(row.GroupCountInBlock), static_cast<int>(s.blocks[b].groups.size()));
                    for (std::size_t k = 0; k < s.blocks[b].groups.size(); ++k) {
                        EXPECT_EQ(std::stoi(row.BlockGroups[k], nullptr, 16), GroupIndex(m, s.blocks[b].groups[k]));
                    }
                }

                // Every parameter's definition, looked up as the windows do, against the amplifier's values.
                std::size_t record = 0;
                for (const svcomm::GroupDef& g : m.groups) {
                    for (int number = 1; number <= g.size; ++number, ++record) {
                        std::string symbol, abbrev, name, unit, range, value;
                        ASSERT_EQ(params::LookupParameterDefinition(std::to_string(g.number), std::to_string(number),
                                                                    symbol, abbrev, name, unit, range, value),
                                  -1);
                        const DefinitionText& d = definitions[record];
                        EXPECT_EQ(symbol, d.symbol);
                        EXPECT_EQ(abbrev, Fit(d.abbrev, 10));
                        EXPECT_EQ(name, Fit(d.name, 60));
                        EXPECT_EQ(unit, d.unit);
                        EXPECT_EQ(range, d.range);
                        EXPECT_EQ(value, d.value);
                        if (const svcomm::ParameterDef* p = g.Find(number)) {
                            const std::string h = p->valueType == svcomm::VALUE_TYPE_HEX ? "h" : "";
                            EXPECT_EQ(range, p->Format(p->min) + "-" + p->Format(p->max) + h) << symbol;
                            EXPECT_EQ(value, p->Format(p->initial) + h) << symbol;
                            EXPECT_EQ(abbrev, p->symbol);
                        }
                    }
                }
                EXPECT_EQ(record, definitions.size());

                // Device-assignment parameter ranges.
                ASSERT_EQ(DeviceParamNumbers.size(), 11u);
                int size = 0;
                for (std::size_t r = 0; r < s.deviceRanges.size(); ++r) {
                    const svcomm::GroupDef& g =
                        m.groups[static_cast<std::size_t>(GroupIndex(m, s.deviceRanges[r].group))];
                    EXPECT_EQ(DeviceParamGroups[2 * r + 1], std::to_string(g.number));
                    EXPECT_EQ(DeviceParamNumbers[2 * r + 1], std::to_string(s.deviceRanges[r].first));
                    EXPECT_EQ(DeviceParamNumbers[2 * r + 2], std::to_string(s.deviceRanges[r].last));
                    if (r < 3) size += s.deviceRanges[r].last - s.deviceRanges[r].first + 1;
                }
                EXPECT_EQ(DevSetTable.size(), static_cast<std::size_t>(size) + 1);

                // Device-parameter list and pin maps, read back equal to the description's pins.
                EXPECT_EQ(DioParamFile, shared.dioParams);
                ExpectPinsReadBack(s);

                // Point table: the index entry and the template the point-table routine loaded.
                EXPECT_EQ(PointTableIndexEntry.amplifierType, m.type);
                EXPECT_EQ(PointTableIndexEntry.subKind, kind.subKind);
                EXPECT_EQ(PointTableIndexEntry.columnCount, s.pointTable.columns);
                EXPECT_EQ(PointTableIndexEntry.templateFile, shared.pointTemplate);
                EXPECT_EQ(testrun::PointCount, s.pointTable.points);
                EXPECT_EQ(testrun::PointTableRows[1].Position, "100.000");

                // The special item indexes are the 0-based positions of the items with the role.
                const auto positionOf = [&](const char* role) {
                    const auto& items = m.monitorItems;
                    return static_cast<std::int32_t>(
                        std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.role == role; }) -
                        items.begin());
                };
                if (m.type == 22) {
                    EXPECT_EQ(SpecialMonitorIndex22, positionOf("stateCode"));
                }
                if (m.type == 24) {
                    EXPECT_EQ(SpecialMonitorIndex24, positionOf("gated"));
                }
                if (m.type == 25) {
                    EXPECT_EQ(SpecialMonitorIndex25, positionOf("stateCode"));
                }
            }
        }
    }
}

// The graph's command table of every model: from the first record keyed "6101", entry N is the
// text from the sixth character on of the N-th record; 31 entries, "cc dd" as described.
TEST_F(DatagenTest, CommandTableOfEveryModelReadsBackAsDescribed) {
    for (const ModelSet& s : sets) {
        const svcomm::ModelDescription& m = s.model;
        SCOPED_TRACE(m.type);
        const std::vector<std::string> records = Records(FileNamesFor(m.type, s.kinds.front().subKind).commonTable, 21);
        std::size_t first = 0;
        while (first < records.size() && records[first].substr(0, 4) != "6101") ++first;
        // The graph's 31 entries, the JOG window's block "23" (its six roles in the window's
        // order), the positioning window's block "24" (ten, in its order), the step feed's blocks
        // "26" (two) and "27" (eight), the machine analyzer's block "49", then the system list's
        // station status read "D201", the diagnosis's four status words "B201" to "B204" and the
        // I/O function display's block "13" (its two entries, then no further record of the block);
        // the absolute-position data's block "65" and the system information's "AF" (two each) and
        // the status window's "D5" (ten) stand after "D201"; the program operation's block "04"
        // (nine) comes last.
        ASSERT_EQ(records.size() - first, 93u);
        const char* programRoles[] = {"remainingTravelRead", "positionTravel", "programDirection", "positionStart",
                                      "positionControl",     "boardTestState", "boardArm",         "readyStatus",
                                      "syncStatus"};
        for (std::size_t k = 0; k < std::size(programRoles); ++k) {
            const std::string& record = records[first + 84 + k];
            EXPECT_EQ(record.substr(0, 4), "040" + std::to_string(k + 1));
            const svcomm::CommandEntry* e = m.FindRole(programRoles[k], record.substr(5, 2), record.substr(8, 2));
            EXPECT_NE(e, nullptr) << programRoles[k];
        }
        EXPECT_EQ(records[first + 64].substr(0, 4), "6501");
        EXPECT_EQ(records[first + 67].substr(0, 10), "AF02 0F 02");
        EXPECT_EQ(records[first + 68].substr(0, 10), "D501 11 01");
        EXPECT_EQ(records[first + 77].substr(0, 10), "D510 11 0A");
        EXPECT_EQ(records[first + 82].substr(0, 10), "1301 21 07");
        EXPECT_EQ(records[first + 83].substr(0, 10), "1302 21 08");
        const char* posRoles[] = {"testStatus",      "positionTravel",  "positionSettings", "positionStart",
                                  "positionControl", "inputOptionRead", "inputOptionWrite", "boardTestState",
                                  "boardArm",        "readyStatus"};
        for (std::size_t n = 0; n < 10; ++n) {
            const std::string key = "24" + std::string(n + 1 < 10 ? "0" : "") + std::to_string(n + 1);
            const svcomm::CommandEntry* e = m.FindCommand(key);
            ASSERT_TRUE(e) << key;
            EXPECT_EQ(e->role, posRoles[n]);
            EXPECT_EQ(records[first + 37 + n].substr(0, 10), key + " " + e->command + " " + e->dataNo);
        }
        const char* jogRoles[] = {"testStatus",     "inputOptionRead", "inputOptionWrite",
                                  "boardTestState", "boardArm",        "readyStatus"};
        const char* analyzerRoles[] = {"randomArm",      "randomSelect", "sweepSetup",
                                       "boardTestState", "boardArm",     "readyStatus"};
        for (std::size_t n = 0; n < 6; ++n) {
            for (const auto& [block, roles, at] : {std::tuple{"230", jogRoles, 31}, {"490", analyzerRoles, 57}}) {
                const std::string key = block + std::to_string(n + 1);
                const svcomm::CommandEntry* e = m.FindCommand(key);
                ASSERT_TRUE(e) << key;
                EXPECT_EQ(e->role, roles[n]);
                EXPECT_EQ(records[first + at + n].substr(0, 10), key + " " + e->command + " " + e->dataNo);
            }
        }
        EXPECT_EQ(records[first + 47].substr(0, 4), "2601");
        EXPECT_EQ(records[first + 56].substr(0, 4), "2708");
        EXPECT_EQ(records[first + 63].substr(0, 10), "D201 0D 01");
        EXPECT_EQ(records[first + 81].substr(0, 10), "B204 21 06");
        for (std::size_t n = 0; n < 31; ++n) {
            const std::string key = "61" + std::string(n + 1 < 10 ? "0" : "") + std::to_string(n + 1);
            const svcomm::CommandEntry* e = m.FindCommand(key);
            ASSERT_TRUE(e) << key;
            EXPECT_EQ(records[first + n].substr(0, 4), key);
            EXPECT_EQ(text::Trim(records[first + n].substr(5, 14)), e->command + " " + e->dataNo);
        }
        // Entry 1 carries the first analog data number, "11" hexadecimal (17), in every model.
        EXPECT_EQ(m.FindCommand("6102")->dataNo, "11");
    }
}

// The monitor signal files of every model and sub-kind, read back with the graph's loaders and
// the 9-byte reader of the digital maps.
TEST_F(DatagenTest, MonitorSignalFilesReadBackAsDescribed) {
    const std::vector<std::string> counts = Records("ANAINF2Num.dat", 11);
    std::size_t kinds = 0;
    for (const ModelSet& s : sets) {
        const svcomm::ModelDescription& m = s.model;
        std::vector<svcomm::AnalogSignal> analog = m.analogSignals;
        std::sort(analog.begin(), analog.end(), [](const auto& x, const auto& y) { return x.code < y.code; });
        for (const KindEntry& k : s.kinds) {
            SCOPED_TRACE(std::to_string(m.type) + " " + std::to_string(k.subKind));
            ++kinds;
            const ModelFileNames n = FileNamesFor(m.type, k.subKind);
            graph::AnaSigTable ana{};
            ASSERT_TRUE(graph::LoadAnaInfAx(n.anaInf, static_cast<std::int16_t>(m.type),
                                            static_cast<std::int16_t>(k.subKind), 17, ana, ""));
            // The signal texts fill the entries by code; the information file by record position.
            graph::AnaSigTable byCode{};
            ASSERT_TRUE(graph::LoadSigNameAx(n.graphAna, byCode, ""));
            graph::AnaDefTable def{};
            ASSERT_TRUE(graph::LoadAnaDefAx(n.graphAnaMlt, def, ""));
            const std::vector<std::string> info = Records(n.anaInf, 71);
            ASSERT_EQ(info.size(), analog.size());
            for (std::size_t j = 0; j < analog.size(); ++j) {
                const svcomm::AnalogSignal& a = analog[j];
                SCOPED_TRACE(a.name);
                EXPECT_EQ(vb::Val("&H" + info[j].substr(0, 2)), a.code) << "ascending code";
                EXPECT_EQ(ana[j].name, a.name);
                std::string caption = a.caption;
                for (std::size_t p; (p = caption.find('@')) != std::string::npos;) caption.replace(p, 1, "\r\n");
                EXPECT_EQ(ana[j].caption, caption);
                EXPECT_EQ(ana[j].unit, a.unit);
                EXPECT_EQ(vb::Val(ana[j].yScale), a.yScale);
                EXPECT_EQ(ana[j].number, 17 + static_cast<int>(j));
                auto join = [](const std::vector<double>& v) {
                    std::string t;
                    for (double x : v) t += (t.empty() ? "" : "\t") + vb::CStr(x);
                    return t;
                };
                const graph::AnaSigEntry& texts = byCode[static_cast<std::size_t>(a.code)];
                EXPECT_EQ(texts.levelList, join(a.levels));
                EXPECT_EQ(texts.yScaleList, join(a.yScales));
                EXPECT_FLOAT_EQ(texts.levelFactor, static_cast<float>(a.levelFactor));
                EXPECT_EQ(def[j].code.substr(0, 2), info[j].substr(0, 2));
                EXPECT_EQ(vb::Val(def[j].a) / vb::Val(def[j].b), a.a / a.b);
                EXPECT_EQ(vb::Val(def[j].c), a.c);
                EXPECT_EQ(vb::Val(def[j].d), a.d);
            }
            EXPECT_EQ(ana[analog.size()].name, "");
            for (auto [file, list] : {std::pair{n.difMap, &m.digitalList1}, std::pair{n.dofMap, &m.digitalList2}}) {
                const std::vector<std::string> records = Records(file, 9);
                ASSERT_EQ(records.size(), list->empty() ? 0u : static_cast<std::size_t>(list->back().position + 1))
                    << file;
                for (const svcomm::DigitalSignal& d : *list) {
                    const std::string& r = records[static_cast<std::size_t>(d.position)];
                    EXPECT_EQ(text::Trim(r.substr(0, 5)), d.name) << file << " " << d.position;
                    if (!d.name.empty()) {
                        EXPECT_EQ(vb::Val(r.substr(5, 2)), d.code);
                    }
                }
            }
            bool counted = false;
            for (const std::string& r : counts) {
                if (vb::Val(r.substr(0, 2)) == m.type && vb::Val(r.substr(3, 1)) == k.subKind) {
                    EXPECT_EQ(vb::Val(r.substr(5, 4)), static_cast<double>(analog.size()));
                    counted = true;
                }
            }
            EXPECT_TRUE(counted);
        }
    }
    EXPECT_EQ(counts.size(), kinds);
}

// The I/O function display's slot file of every model: one record per monitor item in the item
// file's order, its code at characters 4-6 and its slot at 7-8 (blank: not shown); type 20 shows
// the analog speed and torque command voltages in slots 3 and 4. DidoFuncMoni.dat holds the
// common further items.
TEST_F(DatagenTest, TheFunctionDisplaySlotFilesFollowTheMonitorItems) {
    for (const ModelSet& s : sets) {
        const svcomm::ModelDescription& m = s.model;
        SCOPED_TRACE(m.type);
        const std::vector<std::string> rows = Records(FileNamesFor(m.type, s.kinds.front().subKind).ioDisplay, 10);
        ASSERT_EQ(rows.size(), m.monitorItems.size());
        std::map<int, std::string> bySlot;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(text::Trim(rows[r].substr(3, 3)), m.monitorItems[r].code);
            const std::string slot = text::Trim(rows[r].substr(6, 2));
            EXPECT_EQ(slot.empty() ? 0 : std::stoi(slot), m.monitorItems[r].ioSlot);
            if (!slot.empty()) {
                EXPECT_TRUE(bySlot.emplace(std::stoi(slot), m.monitorItems[r].source).second);
            }
        }
        EXPECT_EQ(bySlot.count(2), 1u);
        EXPECT_EQ(bySlot.count(7), 1u);
        if (m.type == 20) {
            EXPECT_EQ(bySlot[3], "analogSpeedCommand");
            EXPECT_EQ(bySlot[4], "analogTorqueCommand");
        }
    }
    EXPECT_EQ(Records("DidoFuncMoni.dat", 47).size(), common.functionDisplayItems.size());
}

// The extension-unit display's files: the unit's slot file follows the models' monitor item list
// with the unit's items at their slots (slot 3 a voltage); the fixed-name files hold the two name
// sets of the unit's leading fixed pins.
TEST_F(DatagenTest, TheExtensionUnitDisplayFilesFollowTheUnitDescription) {
    const auto unit =
        std::find_if(common.units.begin(), common.units.end(), [](const UnitDesc& u) { return u.typeCode == 1; });
    ASSERT_NE(unit, common.units.end());
    ASSERT_EQ(unit->monitorItems.size(), 5u);
    const auto& list = sets.front().model.monitorItems;
    const std::vector<std::string> rows = Records(FileNamesFor(1, 0).unitIoDisplay, 10);
    // One row per place every model's list has (the unit display reads them against any model).
    std::size_t common = list.size();
    for (const ModelSet& s : sets) common = std::min(common, s.model.monitorItems.size());
    ASSERT_LT(common, list.size());  // types 20 and 21 have the fully closed loop's items besides
    ASSERT_EQ(rows.size(), common);
    std::map<int, std::string> bySlot;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(text::Trim(rows[r].substr(3, 3)), list[r].code);
        const std::string slot = text::Trim(rows[r].substr(6, 2));
        if (!slot.empty()) {
            EXPECT_TRUE(bySlot.emplace(std::stoi(slot), list[r].code).second);
        }
    }
    ASSERT_EQ(bySlot.size(), 5u);
    for (const svcomm::UnitMonitorItem& item : unit->monitorItems) EXPECT_EQ(bySlot[item.slot], item.code);
    const auto slot3 = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.code == bySlot[3]; });
    EXPECT_EQ(slot3->unit, "V");

    auto expectNames = [&](const char* file, const std::vector<svcomm::PinDef>& pins) {
        SCOPED_TRACE(file);
        const std::vector<std::string> records = Records(file, 22);
        std::size_t fixed = 0;
        while (fixed < pins.size() && pins[fixed].kind != 0) ++fixed;
        ASSERT_EQ(records.size(), fixed);
        for (std::size_t r = 0; r < fixed; ++r) {
            EXPECT_EQ(text::Trim(records[r].substr(0, 10)), pins[r].fixedName1);
            EXPECT_EQ(text::Trim(records[r].substr(10, 10)), pins[r].fixedName2);
        }
    };
    expectNames("devifixd0100.dat", unit->pins.inputs);
    expectNames("devofixd0100.dat", unit->pins.outputs);

    // The records of a unit with two leading fixed pins, and the faults the generator refuses.
    UnitDesc probe = *unit;
    probe.pins.inputs.insert(probe.pins.inputs.begin(), {svcomm::PinDef{}, svcomm::PinDef{}});
    probe.pins.inputs[0].kind = 3;
    probe.pins.inputs[0].fixedName1 = "EMG";
    probe.pins.inputs[0].fixedName2 = "EMG2";
    probe.pins.inputs[1].kind = 1;
    probe.pins.inputs[1].fixedName1 = "TL1";
    probe.pins.inputs[1].fixedName2 = "SP1";
    EXPECT_EQ(FixedNameRecords(probe.pins.inputs), std::string("EMG       EMG2      \r\nTL1       SP1       \r\n"));
    probe.pins.inputs[1].fixedName2.clear();
    EXPECT_THROW(FixedNameRecords(probe.pins.inputs), GenError);

    std::vector<ModelSet> differing = sets;
    ASSERT_GE(differing.size(), 2u);
    auto& items = differing[1].model.monitorItems;
    const auto at = std::find_if(items.begin(), items.end(), [&](const auto& d) { return d.code == bySlot[1]; });
    ASSERT_NE(at, items.end());
    std::iter_swap(at, items.begin() + (at == items.begin() ? 1 : 0));
    EXPECT_THROW(UnitIoDisplaySlotRecords(*unit, differing), GenError);
    UnitDesc unknown = *unit;
    unknown.monitorItems.front().code = "7F";
    EXPECT_THROW(UnitIoDisplaySlotRecords(unknown, sets), GenError);
}

TEST_F(DatagenTest, ExtensionUnitsAndStartUpTablesMatchTheDescriptions) {
    // Extension units: the unit's type and its I/O display file.
    AmplifierType = 21;
    for (const UnitDesc& u : common.units) {
        SCOPED_TRACE(u.number);
        ExtUnitNumber = static_cast<std::int16_t>(u.number);
        std::int16_t error = -1;
        ASSERT_EQ(LoadModelTables(error, 1), -1) << error;
        EXPECT_EQ(ExtUnitType, u.typeCode);
        EXPECT_EQ(text::RTrim(CurrentUnitRecord.unitDisplayName), u.displayName);
        EXPECT_EQ(UnitIoDisplayFile, u.typeCode ? FileNamesFor(u.typeCode, 0).unitIoDisplay : "");
        EXPECT_EQ(ControlModeCheckBase, u.typeCode ? 5 : 0);
        // The unit's device-parameter list: two rows per parameter, one per function code.
        if (u.typeCode == 0) {
            EXPECT_TRUE(UnitDioParamTable.empty());
            continue;
        }
        const ModelSet& s21 = sets[1];
        ASSERT_EQ(s21.model.type, 21);
        EXPECT_EQ(UnitDioParamFile, FileNamesFor(u.typeCode, 0).unitDioParams);
        const int inputs = s21.deviceRanges[3].last - s21.deviceRanges[3].first + 1;
        const int outputs = s21.deviceRanges[4].last - s21.deviceRanges[4].first + 1;
        ASSERT_EQ(UnitDioParamTable.size(), 2u * static_cast<std::size_t>(std::max(inputs, outputs)));
        for (std::size_t row = 0; row < UnitDioParamTable.size(); ++row) {
            const int k = static_cast<int>(row / 2);
            EXPECT_EQ(UnitDiParamGroup[row], k < inputs ? GroupNumber(s21, 3) : "");
            EXPECT_EQ(UnitDiParamNo[row], k < inputs ? TwoDigits(s21.deviceRanges[3].first + k) : "");
            EXPECT_EQ(UnitDoParamNo[row], k < outputs ? TwoDigits(s21.deviceRanges[4].first + k) : "");
        }
        // The unit's pin maps: the first record of its type in diomapUNT.idx.
        EXPECT_EQ(UnitDiPinMapFile, FileNamesFor(u.typeCode, 0).unitDiPinMap);
        EXPECT_EQ(UnitDoPinMapFile, FileNamesFor(u.typeCode, 0).unitDoPinMap);
        ASSERT_EQ(UnitDiPinMap.size(), u.pins.inputs.size());
        ASSERT_EQ(UnitDoPinMap.size(), u.pins.outputs.size());
        for (std::size_t i = 0; i < u.pins.inputs.size(); ++i) {
            EXPECT_EQ(text::Trim(text::RecordField(UnitDiPinMap[i], 1, 16)), u.pins.inputs[i].designation);
            EXPECT_EQ(PinKind(UnitDiPinMap[i]), u.pins.inputs[i].kind);
        }
        // Values of four digits carry the two pins' codes at 1 and 3.
        EXPECT_EQ(UnitDiParamPos[0], "1");
        EXPECT_EQ(UnitDiParamPos[1], "3");
        EXPECT_EQ(UnitDoParamPos[0], "1");
        EXPECT_EQ(UnitDoParamPos[1], "3");
    }

    // kindsdsp.dat and MltKindCd.dat: one record per sub-kind, in description order.
    const std::vector<std::string> kinds = Records("kindsdsp.dat", 55);
    const std::vector<std::string> codes = Records("MltKindCd.dat", 17);
    std::size_t i = 0;
    for (const ModelSet& s : sets) {
        for (const KindEntry& k : s.kinds) {
            ASSERT_LT(i, kinds.size());
            EXPECT_EQ(std::stoi(text::RecordField(kinds[i], 1, 2)), s.model.type);
            EXPECT_EQ(text::RecordField(kinds[i], 4, 1), std::to_string(k.subKind));
            EXPECT_EQ(text::RTrim(text::RecordField(kinds[i], 6, 24)), k.name);
            EXPECT_EQ(text::RTrim(text::RecordField(kinds[i], 30, 24)), k.stationLabel);
            EXPECT_EQ(text::RecordField(codes[i], 7, 4), k.boardCode);
            EXPECT_EQ(text::RTrim(text::RecordField(codes[i], 12, 4)), k.hostCode);
            ++i;
        }
        // bitpos.dat: the record of the type.
        const std::string bits = Records("bitpos.dat", 35).at(static_cast<std::size_t>(s.model.type - 1));
        for (int b = 0; b < 11; ++b) {
            EXPECT_EQ(std::stoi(text::RecordField(bits, 1 + 3 * b, 3)), s.testSignalBits[static_cast<std::size_t>(b)]);
        }
    }
    EXPECT_EQ(i, kinds.size());

    const std::vector<std::string> bauds = Records("bolatdsp.dat", 14);
    ASSERT_EQ(bauds.size(), common.bauds.size());
    for (std::size_t b = 0; b < bauds.size(); ++b) {
        EXPECT_EQ(std::stoi(text::RecordField(bauds[b], 1, 3)), common.bauds[b].first);
        EXPECT_EQ(std::stoi(text::RecordField(bauds[b], 5, 8)), common.bauds[b].second);
    }
    ASSERT_EQ(WordSubstitutionTable.size(), common.wordSubstitutions.size());
    for (std::size_t w = 0; w < common.wordSubstitutions.size(); ++w) {
        EXPECT_EQ(text::RTrim(WordSubstitutionTable[w].first), common.wordSubstitutions[w].first);
        EXPECT_EQ(text::RTrim(WordSubstitutionTable[w].second), common.wordSubstitutions[w].second);
    }
}

// The device-function files read back through the device windows' own readers.
TEST_F(DatagenTest, TheDeviceFunctionFilesReadBackAsDescribed) {
    for (const ModelSet& s : sets) {
        SCOPED_TRACE(s.model.type);
        const ModelFileNames n = FileNamesFor(s.model.type, s.kinds.front().subKind);
        InputDeviceFile = n.inputDevices;
        OutputDeviceFile = n.outputDevices;
        std::vector<io::DeviceRow> inputs, outputs;
        std::string noFunction;
        ASSERT_TRUE(io::LoadDeviceTable(inputs, outputs, "-", "-", noFunction));
        ASSERT_EQ(inputs.size(), s.model.inputFunctions.size());
        ASSERT_EQ(outputs.size(), s.model.outputFunctions.size());
        EXPECT_EQ(noFunction.substr(0, 2), "FF");
        ASSERT_TRUE(io::FillDeviceTables());
        std::size_t row = 0;
        for (std::size_t i = 0; i < s.model.inputFunctions.size(); ++i) {
            const svcomm::IoFunctionDef& f = s.model.inputFunctions[i];
            EXPECT_EQ(inputs[i].code, f.code);
            if (f.displayClass == "2") continue;
            ASSERT_LT(row, io::InputDeviceTable.size());
            const std::string& r = io::InputDeviceTable[row];
            EXPECT_EQ(io::DeviceSymbolList(r), f.symbols);
            EXPECT_EQ(io::DeviceFunctionName(r), f.name);
            EXPECT_EQ(io::DeviceSelectionParameter(r), f.selection);
            EXPECT_EQ(io::DeviceSelectionBit(r), f.selection ? f.bit : 0);
            EXPECT_EQ(io::DiDevIdx[row], static_cast<std::int16_t>(i));
            ++row;
        }
        EXPECT_EQ(io::InputDeviceTable.size(), row);
        for (std::size_t i = 0; i < s.model.outputFunctions.size(); ++i)
            EXPECT_EQ(outputs[i].code, s.model.outputFunctions[i].code);
    }
}

TEST_F(DatagenTest, AnIoSideTheWindowsCannotShowIsRefused) {
    ModelSet s = sets.front();  // type 20
    ASSERT_EQ(s.model.type, 20);
    const svcomm::PinDef fixed{"CN1-42", "", 4, 1, "Label18", 0, "", "", "", ""};
    struct Case {
        const char* what;
        std::function<void(ModelSet&)> change;
        std::function<std::string(const ModelSet&)> write;
        const char* reason;
        bool type23 = false;
    };
    const auto list = [](const ModelSet& m) { return DioParamListFile(m); };
    const Case cases[] = {
        {"a fixed input pin before an assignable one",
         [&](ModelSet& m) { m.model.pins.inputs.insert(m.model.pins.inputs.begin(), fixed); }, list,
         "after a fixed one"},
        {"an assignable pin without its parameter",
         [](ModelSet& m) { m.model.pins.outputs.insert(m.model.pins.outputs.begin(), m.model.pins.outputs.front()); },
         list, "more assignable pins"},
        {"a parameter without its pin", [](ModelSet& m) { m.model.pins.inputs.erase(m.model.pins.inputs.begin()); },
         list, "assignable parameters"},
        {"more output pins than input pins",
         [&](ModelSet& m) { m.model.pins.outputs.insert(m.model.pins.outputs.end(), 3, fixed); }, list,
         "more output pins"},
        {"a symbol list with two commas", [](ModelSet& m) { m.model.inputFunctions[1].symbols = "SON,SON,"; },
         [](const ModelSet& m) { return DeviceFunctionFile(m.model.inputFunctions, true); }, "three commas"},
        {"input rows out of selection order",
         [](ModelSet& m) {
             m.model.inputFunctions[1].selection = 2;
             m.model.inputFunctions[2].selection = 1;
         },
         [](const ModelSet& m) { return DeviceFunctionFile(m.model.inputFunctions, true); }, "selection order"},
        {"a label array the window does not have",
         [](ModelSet& m) { m.model.pins.inputs.back().labelArray = "Label99"; },
         [](const ModelSet& m) { return PinMapFile(m.model.pins.inputs, false, true); }, "label array"},
        {"more input pins than the window has rows",
         [&](ModelSet& m) { m.model.pins.inputs.insert(m.model.pins.inputs.end(), 6, fixed); },
         [](const ModelSet& m) { return PinMapFile(m.model.pins.inputs, false, true); }, "rows"},
        {"a six-digit input parameter on type 23",
         [](ModelSet& m) {
             svcomm::GroupDef& pd = m.model.groups[static_cast<std::size_t>(GroupIndex(m.model, "PD"))];
             for (svcomm::ParameterDef& p : pd.parameters) {
                 if (p.number == 4) p.digits = 6;
             }
         },
         list, "4 hexadecimal digits", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelSet m = c.type23 ? sets[3] : s;
        EXPECT_NO_THROW(c.write(m));
        c.change(m);
        try {
            c.write(m);
            ADD_FAILURE() << "accepted";
        } catch (const GenError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST_F(DatagenTest, FaultyDescriptionsAreRefused) {
    const std::string head =
        R"("format": 1, "identity": {"type": 21, "amplifierType": "A-B-C"}, "guardWord": "0000",
           "groups": [{"number": 0, "name": "PA", "size": 1, "parameters": []}])";
    const std::string range = R"({"group": "PA", "first": 1, "last": 1})";
    const std::string ranges =
        R"("deviceParams": [)" + range + "," + range + "," + range + "," + range + "," + range + "]";
    struct Case {
        const char* what;
        std::string fields;
    };
    const Case cases[] = {
        {"no group-count block", ranges + R"(, "blocks": [{"code": "000A", "groups": ["PA"]}])"},
        {"unknown group in a block", ranges + R"(, "blocks": [{"code": "ABCD", "groups": ["PQ"]}])"},
        {"repeated sub-kind", ranges + R"(, "variants": [{"subKind": 0}])"},
        {"device ranges incomplete", R"("deviceParams": [)" + range + "]"},
        {"no device ranges", R"("waitTime": 5)"},
        {"basic lists too few", ranges + R"(, "basicSettings": [[], []])"},
        {"basic code not hexadecimal",
         ranges + R"(, "basicSettings": [[["0G", "x"]], [], [], [], [], [], [], [], [], [], [], [], [], []])"},
        {"control modes out of order",
         ranges +
             R"(, "basicSettings": [[], [["00", "a"], ["02", "b"]], [], [], [], [], [], [], [], [], [], [], [], []])"},
        {"host code not a number", ranges + R"(, "kind": {"hostCode": "H1"})"},
        {"host code 0", ranges + R"(, "kind": {"hostCode": "0"})"},
        {"host code 256", ranges + R"(, "kind": {"hostCode": "256"})"},
        {"board code not beginning 0", ranges + R"(, "kind": {"boardCode": "B100"})"},
        {"board code of three characters", ranges + R"(, "variants": [{"subKind": 1, "boardCode": "030"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = tempDir / "bad.json";
        std::ofstream(file) << "{" << head << ", " << c.fields << "}";
        EXPECT_THROW(LoadModelSet(file), GenError);
    }
    // The torque limits' ranges end at the maximum torque in % of the rated torque (3.8 / 1.3).
    for (const char* max : {"100.0", "292.4", "292.3"}) {
        SCOPED_TRACE(max);
        const auto file = tempDir / "limits.json";
        std::ofstream(file) << R"({"format": 1, "identity": {"type": 21, "amplifierType": "A-B-C"}, "guardWord": "0000",
           "groups": [{"number": 0, "name": "PA", "size": 1, "parameters": [
             {"number": 1, "symbol": "TLP", "name": "limit", "valueType": "dec", "decimals": 1, "init": "100.0",
              "min": "0.0", "max": ")"
                            << max << R"("}]}],
           "motor": {"ratedTorque": 1.3, "maxTorque": 3.8}, )"
                            << ranges << "}";
        if (std::string(max) == "292.3")
            EXPECT_NO_THROW(LoadModelSet(file));
        else
            EXPECT_THROW(LoadModelSet(file), GenError);
    }
    const auto file = tempDir / "good.json";
    std::ofstream(file) << "{" << head << ", " << ranges << "}";
    const ModelSet s = LoadModelSet(file);
    ASSERT_EQ(s.blocks.size(), 2u);
    EXPECT_EQ(s.blocks[0].code, "ABCD");
    // Type 21 sub-kind 0 is slot 1 of the host station tables.
    EXPECT_EQ(s.kinds[0].hostCode, "1");
    EXPECT_EQ(s.kinds[0].boardCode, "0100");
}

TEST_F(DatagenTest, TheTuningListsLoadOnEveryModelWithTheirRoles) {
    forms::ScriptedUi ui;
    forms::ScopedUi scoped(ui);
    for (const ModelSet& s : sets) {
        SCOPED_TRACE(s.model.type);
        AmplifierType = static_cast<std::int16_t>(s.model.type);
        AmplifierSubKind = static_cast<std::int16_t>(s.kinds.front().subKind);
        std::int16_t error = -1;
        ASSERT_EQ(LoadModelTables(error, 1), -1) << "error " << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        EXPECT_TRUE(ui.Requests().empty());
        for (const ParamListTable* table : {&GainParamTable, &TuningParamTable, &AnalyzerParamTable, &SimParamTable}) {
            ASSERT_GT(table->size(), 1u);
            for (std::size_t r = 1; r < table->size(); ++r) {
                EXPECT_FALSE((*table)[r][5].empty()) << "row " << r;
                EXPECT_FALSE((*table)[r][3].empty()) << "row " << r;
            }
        }
        // The analyzer's list: the mode check's parameter-block word (row 1, its defaults among the
        // values a measurement allows) and the parameter the test entry checks on type 20 (row 2),
        // the low-pass switch a run changes (row 3) with the frequency saved beside it (row 13), and
        // the ten parameters stored with a measurement, read together in one group (rows 4 to 13:
        // the notches, the third notch, the low-pass switch, the position and speed loop gains, the
        // speed integral and the low-pass frequency).
        ASSERT_EQ(AnalyzerParamTable.size(), 14u);
        const char* const kAnalyzerRows[] = {"",     "PA19", "PA01", "PB18", "PB13", "PB15", "PB14",
                                             "PB16", "PB19", "PB18", "PB08", "PB09", "PB10", "PB17"};
        for (int r = 1; r <= 13; ++r)
            EXPECT_EQ(AnalyzerParamTable[static_cast<std::size_t>(r)][5], kAnalyzerRows[r]) << r;
        // The gain search's list: the response level, the auto-tuning mode (row 2), the four gains
        // the search steps (rows 3, 4, 6, 7), the in-position range (row 9) and the settings the
        // preparation tests for a digit "0" (rows 10 to 13).
        ASSERT_EQ(GainParamTable.size(), 14u);
        const char* const kGainRows[] = {"",     "PA09", "PA08", "PB07", "PB08", "PB06", "PB09",
                                         "PB10", "PB04", "PA10", "PB01", "PB02", "PB24", "PB14"};
        for (int r = 1; r <= 13; ++r) EXPECT_EQ(GainParamTable[static_cast<std::size_t>(r)][5], kGainRows[r]) << r;
        ASSERT_EQ(TuningParamTable.size(), 42u);
        EXPECT_EQ(TuningParamTable[1][5], "PA19");
        EXPECT_EQ(TuningParamTable[2][5], "PA08");
        EXPECT_EQ(TuningParamTable[24][5], "PA01");
        // Rows 3 to 40 name the parameter of their role; items that take a decimal part have one.
        static const char* const kRoles[] = {"",      "",      "",      "PG1",   "PG2",  "FFC",  "VG2",  "VIC",  "GD2",
                                             "NH1",   "NH2",   "LPF",   "GD2B",  "PG2B", "VG2B", "VICB", "CDP",  "CDL",
                                             "CDT",   "PST",   "PFS",   "STA",   "STB",  "STC",  "STY",  "RSP",  "NHQ1",
                                             "NHQ2",  "LPFS",  "FILT",  "VRFT",  "NHF3", "VRF1", "VRF2", "VRF3", "VRF4",
                                             "VRF1B", "VRF2B", "VRF3B", "VRF4B", "OSC"};
        for (int r = 3; r <= 40; ++r) {
            SCOPED_TRACE(r);
            const auto& row = TuningParamTable[static_cast<std::size_t>(r)];
            const svcomm::GroupDef* g = s.model.FindGroup(std::stoi(row[4]));
            ASSERT_NE(g, nullptr);
            const svcomm::ParameterDef* p = g->Find(std::stoi(row[1]));
            ASSERT_NE(p, nullptr);
            std::string symbol = p->symbol;
            symbol.erase(std::remove(symbol.begin(), symbol.end(), '*'), symbol.end());
            EXPECT_EQ(symbol, kRoles[r]);
            const bool decimals = r == 7 || r == 8 || r == 12 || r == 15 || (r >= 32 && r <= 39);
            if (decimals) {
                EXPECT_GT(p->decimals, 0);
                EXPECT_NE(row[2].find('.'), std::string::npos) << row[2];
            }
        }
        // The load inertia ratio as the loader gives its columns.
        const auto& gd2 = TuningParamTable[8];
        EXPECT_EQ(gd2[2], "0.0");
        EXPECT_EQ(gd2[3], "300.0");
        EXPECT_EQ(gd2[7], "7.0");
        EXPECT_FALSE(gd2[6].empty());
        const auto& row41 = TuningParamTable[41];
        const svcomm::GroupDef* group = s.model.FindGroup(std::stoi(row41[4]));
        ASSERT_NE(group, nullptr);
        EXPECT_NE(group->Find(std::stoi(row41[1])), nullptr);
        ASSERT_GE(SimParamTable.size(), 9u);
    }
}

TEST_F(DatagenTest, ListsNamingAMissingParameterAreRefused) {
    SeriesList list{"prtunKC.dat", {{"OK", "PA", 19, "PA", 19}}};
    EXPECT_EQ(SeriesListRecords(list, sets).size(), 22u);
    list.rows.push_back({"GONE", "PB", 5, "PB", 7});  // PB05 is in no model
    EXPECT_THROW(SeriesListRecords(list, sets), GenError);
    list.rows.back() = {"GONE", "PB", 7, "PQ", 7};
    EXPECT_THROW(SeriesListRecords(list, sets), GenError);
}

// The special settings that name the status monitor's state item (type 22 "13", type 25 "15")
// and gated item (type 24 "6") must name an item of that role.
TEST_F(DatagenTest, ASpecialSettingNamingAnItemWithoutItsRoleIsRefused) {
    for (int type : {22, 24, 25}) {
        SCOPED_TRACE(type);
        const auto source =
            std::filesystem::path(TWR_MODELS_SOURCE_DIR) / ("type" + std::to_string(type) + "_std.json");
        std::ifstream in(source);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NO_THROW(LoadModelSet(source));
        for (const char* role : {R"(, "role": "stateCode")", R"(, "role": "gated")"}) {
            const auto at = text.find(role);
            if (at != std::string::npos) text.erase(at, std::string(role).size());
        }
        const auto file = tempDir / "no_role.json";
        std::ofstream(file) << text;
        EXPECT_THROW(LoadModelSet(file), GenError);
    }
}

// Every model names the remaining-travel item the program operation waits on with its special
// setting "4"; a description without it is refused.
TEST_F(DatagenTest, EveryModelNamesItsRemainingTravelItem) {
    for (const ModelSet& s : sets) {
        SCOPED_TRACE(s.model.type);
        const auto e = std::find_if(s.specialSettings.begin(), s.specialSettings.end(),
                                    [](const SpecialSettingDesc& d) { return d.name == "4"; });
        ASSERT_NE(e, s.specialSettings.end());
        ASSERT_GE(e->number, 0);
        ASSERT_LT(e->number, static_cast<int>(s.model.monitorItems.size()));
        EXPECT_EQ(s.model.monitorItems[static_cast<std::size_t>(e->number)].source, "remainingTravel");
    }
    const auto source = std::filesystem::path(TWR_MODELS_SOURCE_DIR) / "type20_std.json";
    std::ifstream in(source);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string entry = R"({"number": 18, "name": "4", "text": "Remaining travel"})";
    const auto at = text.find(entry);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, entry.size(), R"({"number": 18, "name": "5", "text": "Remaining travel"})");
    const auto file = tempDir / "no_travel_item.json";
    std::ofstream(file) << text;
    EXPECT_THROW(LoadModelSet(file), GenError);
}

TEST_F(DatagenTest, MonitorItemRecords) {
    svcomm::ModelDescription m;
    m.monitorItems = {{"01", "Servo motor speed", "r/min", false, "motorSpeed", 0, "", ""},
                      {"10", "Maker monitor", "", true, "", 0, "", ""}};
    const std::string bytes = MonitorItemRecords(m);
    ASSERT_EQ(bytes.size(), 94u);
    EXPECT_EQ(bytes.substr(0, 3), "01 ");
    EXPECT_EQ(bytes.substr(38, 6), "r/min ");
    EXPECT_EQ(bytes.substr(44, 3), "0\r\n");
    EXPECT_EQ(bytes[47 + 44], '1');
    m.monitorItems.push_back({"1000", "Too long a code", "", false, "", 0, "", ""});
    EXPECT_THROW(MonitorItemRecords(m), GenError);
}

// The sample special set: the variant is its base description with the changed parameter, and the
// generated catalogue, set folder and SpFile.idx are what the start-up's installation reads.
TEST_F(DatagenTest, TheSampleSpecialSetIsWrittenFromItsVariant) {
    const auto specials = LoadSpecialSets(std::filesystem::path(TWR_MODELS_SOURCE_DIR) / "variants");
    ASSERT_EQ(specials.size(), 1u);
    const SpecialSetDesc& d = specials[0];
    EXPECT_EQ(d.number, 105);
    EXPECT_EQ(d.set.model.type, 21);
    EXPECT_EQ(d.set.model.special, 105);
    const svcomm::ParameterDef* pa09 = d.set.model.FindGroup(0)->Find(9);
    ASSERT_NE(pa09, nullptr);
    EXPECT_EQ(pa09->Format(pa09->max), "60");
    // Every other parameter is the base model's.
    const ModelSet* base = nullptr;
    for (const ModelSet& s : sets) base = s.model.type == 21 ? &s : base;
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(d.set.model.FindGroup(0)->Find(10)->Format(d.set.model.FindGroup(0)->Find(10)->max),
              base->model.FindGroup(0)->Find(10)->Format(base->model.FindGroup(0)->Find(10)->max));

    // The installed data folder (written by the build) holds what the installation reads.
    ASSERT_TRUE(LoadSpecialKindsTable());
    ASSERT_EQ(SpecialKindsTable.size(), 1u);
    EXPECT_EQ(SpecialKindsTable[0].modelName, "VX-RK-20B-S105");
    EXPECT_EQ(SpecialKindsTable[0].folder, DataFolder + "special/SP105/");
    const std::string records = text::ReadFileBytes(DataFolder + "SpFile.idx");
    ASSERT_EQ(records.size() % 42, 0u);
    for (std::size_t at = 0; at < records.size(); at += 42) {
        const std::string name = text::Trim(records.substr(at + 10, 30));
        EXPECT_EQ(records.substr(at, 6), "21 0 0") << name;
        EXPECT_TRUE(std::filesystem::exists(dataDir / name)) << name;
    }

    // Variants that cannot be used.
    const std::string good = R"("format": 1, "identity": {"amplifierType": "VX-RK-20B-S9"},
        "changes": [{"group": "PA", "number": 9, "max": "60"}])";
    const std::string baseField = std::string(R"("base": ")") + TWR_MODELS_SOURCE_DIR + R"(/type21_std.json")";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no such parameter", R"({"format": 1, "special": {"number": 9, "modelName": "S9", "folder": "special\\S9", )" +
                                  baseField + R"(}, "changes": [{"group": "PA", "number": 99, "max": "1"}]})"},
        {"folder outside",
         R"({"special": {"number": 9, "modelName": "S9", "folder": "..\\S9", )" + baseField + "}, " + good + "}"},
        {"folder with a drive",
         R"({"special": {"number": 9, "modelName": "S9", "folder": "C:\\S9", )" + baseField + "}, " + good + "}"},
        {"number 0",
         R"({"special": {"number": 0, "modelName": "S9", "folder": "S9", )" + baseField + "}, " + good + "}"},
    };
    const auto folder = tempDir / "variants";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "bad.json") << c.text;
        EXPECT_THROW(LoadSpecialSets(folder), std::exception);
    }
}

// The diagnosis windows' pin tables, read back with their reader, give the descriptions' shared
// tables; descriptions whose tables differ are refused.
TEST_F(DatagenTest, TheDiagnosisPinTablesReadBackAsDescribed) {
    const svcomm::DiagnosisPinTables& shared = SharedDiagnosisPins(sets);
    ASSERT_FALSE(shared.run.empty());
    for (const auto& [file, table] : {std::pair{"AmpChkPin.dat", &shared.run}, {"AmpChkDetl.dat", &shared.detail}}) {
        SCOPED_TRACE(file);
        const monitor::PinTable t = monitor::ReadPinTable(DataFolder + file);
        ASSERT_EQ(t.Places(), table->size());
        for (std::size_t p = 0; p < t.Places(); ++p) {
            const svcomm::DiagnosisPinRecord& r = (*table)[p];
            EXPECT_EQ(t.InputPinNames[p], r.input) << p;
            EXPECT_EQ(t.OutputPinNames[p], r.output) << p;
            EXPECT_EQ(t.InputPinBits[p], r.input.empty() ? -1 : r.bit) << p;
            EXPECT_EQ(t.OutputPinBits[p], r.output.empty() ? -1 : r.bit) << p;
        }
    }
    std::vector<ModelSet> changed = sets;
    changed.back().model.diagnosisPins.detail.front().input = "OTHER";
    try {
        SharedDiagnosisPins(changed);
        ADD_FAILURE() << "accepted";
    } catch (const GenError& e) {
        EXPECT_NE(std::string(e.what()).find("diagnosisPins"), std::string::npos) << e.what();
    }
}

// The status window's bit layout of every model and sub-kind, found through CmdStt.idx and read
// back with the window's reader: the eight titles in column order, each bit 0-15 of the
// description's words at its row, blank rows where a word has no bit; a title of the wrong half
// is refused.
TEST_F(DatagenTest, TheStatusBitLayoutsReadBackAsDescribed) {
    std::size_t kinds = 0;
    for (const ModelSet& s : sets) {
        const svcomm::ModelDescription& m = s.model;
        ASSERT_EQ(m.statusWords.size(), 10u);
        for (const KindEntry& k : s.kinds) {
            SCOPED_TRACE(std::to_string(m.type) + " " + std::to_string(k.subKind));
            ++kinds;
            const std::string name = monitor::FindStatusLayoutName(DataFolder + "CmdStt.idx", m.type, k.subKind);
            EXPECT_EQ(name, FileNamesFor(m.type, k.subKind).statusBits);
            const monitor::StatusBitLayout layout = monitor::ReadStatusBitLayout(DataFolder + name);
            const std::size_t words[8] = {0, 1, 2, 3, 6, 7, 8, 9};
            ASSERT_EQ(layout.titles.size(), 8u);
            for (std::size_t c = 0; c < 8; ++c) {
                const svcomm::StatusWordDef& w = m.statusWords[words[c]];
                EXPECT_EQ(layout.titles[c], w.title);
                const auto& cells = layout.halves[c < 4 ? 0 : 1][c % 4];
                for (int row = 0; row < 16; ++row) {
                    std::string key, cellName;
                    for (const svcomm::StatusBitDef& b : w.bits)
                        if (b.bit == row) key = b.key, cellName = b.name;
                    EXPECT_EQ(text::Trim(cells[static_cast<std::size_t>(row)].key), key) << c << " " << row;
                    EXPECT_EQ(text::Trim(cells[static_cast<std::size_t>(row)].name), cellName) << c << " " << row;
                }
            }
        }
    }
    EXPECT_EQ(Records("CmdStt.idx", 32).size(), kinds);
    std::vector<svcomm::StatusWordDef> words = sets.front().model.statusWords;
    words[7].title = "X2 Motion";
    EXPECT_THROW(StatusBitFile(words), GenError);
}

// The multi-axis window reads every station's block through the block list of the model in use:
// descriptions of the multi-axis kinds whose block lists differ are refused.
TEST_F(DatagenTest, TheMultiAxisKindsShareOneBlockList) {
    const std::filesystem::path folder = tempDir / "models";
    std::filesystem::create_directories(folder);
    for (const char* type : {"21", "22", "24"}) {
        std::filesystem::copy_file(
            std::filesystem::path(TWR_MODELS_SOURCE_DIR) / ("type" + std::string(type) + "_std.json"),
            folder / ("type" + std::string(type) + "_std.json"));
    }
    EXPECT_NO_THROW(LoadModelSets(folder));
    const std::filesystem::path file = folder / "type24_std.json";
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string code = R"("code": "000C")";
    ASSERT_NE(text.find(code), std::string::npos);
    text.replace(text.find(code), code.size(), R"("code": "000E")");
    std::ofstream(file) << text;
    EXPECT_THROW(LoadModelSets(folder), GenError);
}

TEST_F(DatagenTest, EveryHelpPageHoldsTheTopicsOfTheWindowsTheHelpMenuOpens) {
    for (const ModelSet& s : sets) {
        SCOPED_TRACE(s.model.type);
        std::ifstream in(dataDir / HelpFileName(s.model.type));
        ASSERT_TRUE(in.good());
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int topic : {10, 80, 210, 216, 248, 253, 254, 255, 256, 258, 262, 400, 500})
            EXPECT_NE(page.find("<a name=\"" + std::to_string(topic) + "\">"), std::string::npos) << topic;
        // The positioning window's topic tells the chord that unlocks the stroke-end inputs.
        EXPECT_NE(page.find("Ctrl+Shift+F12 while the direction buttons can be used to unlock them"),
                  std::string::npos);
    }
}

// The multi-axis window opens a type-24 row's topic by the row's number: the page of type 24 has
// topics 1-64, each with the parameters of that number of every group, and on every page each
// anchor stands once (a window topic of the same number holds the parameters too).
TEST_F(DatagenTest, TheRowTopicsOfType24AreOnItsPageAndEveryAnchorStandsOnce) {
    for (const ModelSet& s : sets) {
        SCOPED_TRACE(s.model.type);
        std::ifstream in(dataDir / HelpFileName(s.model.type));
        ASSERT_TRUE(in.good());
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::map<std::string, int> anchors;
        const std::regex anchor(R"re(<a name="([0-9]+)">)re");
        for (std::sregex_iterator it(page.begin(), page.end(), anchor), end; it != end; ++it) ++anchors[(*it)[1]];
        for (const auto& [number, count] : anchors) EXPECT_EQ(count, 1) << number;
        if (s.model.type != 24) {
            EXPECT_EQ(anchors.count("6"), 0u);
            continue;
        }
        int longest = 0;
        for (const svcomm::GroupDef& g : s.model.groups) longest = std::max(longest, g.size);
        for (int r = 1; r <= std::min(longest, 64); ++r) EXPECT_EQ(anchors.count(std::to_string(r)), 1u) << r;
        // Topic r lists parameter r of every group that has one, up to the next topic.
        for (int r : {6, 10}) {
            const std::size_t at = page.find("<a name=\"" + std::to_string(r) + "\">");
            ASSERT_NE(at, std::string::npos);
            const std::string topic = page.substr(at, page.find("<h2>", at + 1) - at);
            for (const svcomm::GroupDef& g : s.model.groups) {
                if (g.size < r) continue;
                const std::string symbol = g.name + (r < 10 ? "0" : "") + std::to_string(r);
                EXPECT_NE(topic.find("<p>" + symbol + " "), std::string::npos) << r << " " << symbol;
            }
        }
    }
}

}  // namespace
}  // namespace twr::datagen

namespace twr::datagen {
namespace {

using namespace twr::app;

// The linear-encoder setting of types 20 and 21 is a group of the amplifier's beside its
// parameter groups: no generated group, block or definition file holds it.
TEST_F(DatagenTest, AnUnlistedGroupIsInNoGeneratedFile) {
    for (const int type : {20, 21}) {
        SCOPED_TRACE(type);
        const svcomm::ModelDescription raw = svcomm::LoadModelDescription(
            std::filesystem::path(TWR_MODELS_SOURCE_DIR) / ("type" + std::to_string(type) + "_std.json"));
        const svcomm::GroupDef* unlisted = raw.FindGroup(10);
        ASSERT_NE(unlisted, nullptr);
        ASSERT_TRUE(unlisted->unlisted);
        const auto set =
            std::find_if(sets.begin(), sets.end(), [&](const ModelSet& s) { return s.model.type == type; });
        ASSERT_NE(set, sets.end());
        EXPECT_EQ(set->model.FindGroup(10), nullptr);
        AmplifierType = static_cast<std::int16_t>(type);
        AmplifierSubKind = 0;
        std::int16_t error = -1;
        ASSERT_EQ(LoadModelTables(error, 1), -1) << "error " << error;
        ASSERT_EQ(ParamGroupCount, static_cast<std::int16_t>(raw.groups.size() - 1));
        int listedSize = 0;
        for (const svcomm::GroupDef& g : raw.groups) listedSize += g.unlisted ? 0 : g.size;
        for (int g = 0; g < ParamGroupCount; ++g) {
            EXPECT_NE(text::Trim(ParamGroupTable[static_cast<std::size_t>(g)].GroupNo), "10");
            EXPECT_NE(text::Trim(ParamGroupTable[static_cast<std::size_t>(g)].GroupName), unlisted->name);
        }
        EXPECT_EQ(Records(ParamDefFile, 124).size(), static_cast<std::size_t>(listedSize));
        std::ifstream blocks(DataFolder + ParamBlockFile, std::ios::binary);
        const std::string blockText((std::istreambuf_iterator<char>(blocks)), std::istreambuf_iterator<char>());
        EXPECT_EQ(blockText.find(unlisted->name), std::string::npos);
    }
}

}  // namespace
}  // namespace twr::datagen

namespace twr::datagen {
namespace {

using namespace twr::app;

// The motor constant file holds every description's motor and the motors the simulator proposes;
// its numbers read back through the simulation's own route (".", then the user's symbol) in
// either locale, and the inertia column is what the simulated amplifier reports.
TEST_F(DatagenTest, TheMotorConstantFileNamesEveryMotorAndReadsBackInEitherLocale) {
    const std::vector<std::string> names = text::ReadAllLines((dataDir / "motidx.dat").string());
    std::vector<std::string> wanted = {"MT-PA005", "MT-PD005", "MT-PC05"};
    for (const ModelSet& s : sets) wanted.push_back(s.model.motorType);
    const std::vector<std::string> lines = graph::ReadMotorConstantLines();
    ASSERT_EQ(lines.size(), names.size());
    for (const std::string& name : wanted) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return text::Trim(l.substr(0, 13)) == name; }),
                  1);
    }
    for (const char* symbol : {".", ","}) {
        SCOPED_TRACE(symbol);
        text::SetLocaleDecimalSymbol(symbol);
        for (std::string line : lines) {
            ToLocaleDecimal(line);
            ASSERT_EQ(line.size(), 111u) << line;
            for (auto [first, last] : {std::pair{14, 22},
                                       {24, 29},
                                       {30, 38},
                                       {40, 48},
                                       {50, 58},
                                       {60, 68},
                                       {70, 78},
                                       {80, 88},
                                       {90, 98},
                                       {100, 105},
                                       {106, 111}}) {
                EXPECT_TRUE(vb::IsNumeric(text::Trim(line.substr(first - 1, last - first + 1))))
                    << line << " columns " << first << "-" << last;
            }
            EXPECT_GE(vb::CDbl(text::Trim(line.substr(105, 6))), vb::CDbl(text::Trim(line.substr(99, 6))));
        }
    }
    text::SetLocaleDecimalSymbol(".");
    for (const ModelSet& s : sets) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return text::Trim(l.substr(0, 13)) == s.model.motorType;
        });
        ASSERT_NE(line, lines.end());
        // GetInertia answers the motor's inertia in 10^-8 kg m^2, the file in 10^-4.
        EXPECT_NEAR(vb::Val(line->substr(59, 9)), std::lround(s.model.motor.inertia * 1e8) / 10000.0, 1e-9);
        EXPECT_DOUBLE_EQ(vb::Val(line->substr(105, 6)), s.model.motor.maxSpeed);
    }
}

// The motor table: every motor of the descriptions once, read back by the torque window's own
// reader with the amplifier type it is looked up with, equal to its description.
TEST_F(DatagenTest, TheMotorTableReadsBackAsTheDescriptionsMotors) {
    const std::string path = (dataDir / "MOTTRQ.DAT").string();
    const std::string bytes = text::ReadFileBytes(path);
    EXPECT_EQ(bytes, MotorTorqueTableFile(sets));
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    bool bends = false, extra = false, flagged = false, series = false;
    for (const ModelSet& s : sets) {
        SCOPED_TRACE(s.model.motorType);
        const svcomm::PlantMotor& m = s.model.motor;
        const bool pa = s.model.motorType.compare(0, 5, "MT-PA") == 0;
        series = series || pa;
        graph::clsGraph3 g;
        g.SetMotorTypeName(s.model.motorType);
        ASSERT_EQ(graph::LoadMotTrq(g, path, pa ? 22 : 20), graph::MotorTableResult::Found);
        if (pa) {
            // Looked up under its MT-PB name: a type-20 look-up finds no row of the MT-PA name.
            graph::clsGraph3 other;
            other.SetMotorTypeName(s.model.motorType);
            EXPECT_EQ(graph::LoadMotTrq(other, path, 20), graph::MotorTableResult::NotFound);
        }
        EXPECT_DOUBLE_EQ(g.OutputVal(), m.ratedOutput);
        EXPECT_DOUBLE_EQ(g.RateCurrent(), m.ratedCurrent);
        EXPECT_NEAR(g.MaxCurrent(), m.maxTorque / m.ratedTorque * 100, 1e-6);
        EXPECT_DOUBLE_EQ(g.NoLoadCurrent(), m.noLoadCurrent);
        EXPECT_DOUBLE_EQ(g.RatedRev(), m.ratedSpeed);
        EXPECT_DOUBLE_EQ(g.MaxRev(), m.maxSpeed);
        EXPECT_DOUBLE_EQ(g.RatedTorq(), m.ratedTorque);
        EXPECT_DOUBLE_EQ(g.MaxTorq(), m.maxTorque);
        EXPECT_DOUBLE_EQ(g.MaxRevRatedTorq(), m.ratedTorqueAtMaxSpeed);
        EXPECT_DOUBLE_EQ(g.MaxRevMaxTorq(), m.maxTorqueAtMaxSpeed);
        EXPECT_DOUBLE_EQ(g.BendedRev(), m.bendSpeed);
        EXPECT_DOUBLE_EQ(g.Crook1Rev(), m.bend1Speed);
        EXPECT_DOUBLE_EQ(g.Crook2Rev(), m.bend2Speed);
        EXPECT_DOUBLE_EQ(g.Crook2Torq(), m.bend2Torque);
        EXPECT_DOUBLE_EQ(g.Crook3Rev(), m.bend3Speed);
        EXPECT_DOUBLE_EQ(g.Crook3Torq(), m.bend3Torque);
        EXPECT_DOUBLE_EQ(g.MaxRevMaxTorq100(), m.extraMaxTorqueAtMaxSpeed);
        EXPECT_DOUBLE_EQ(g.BendedRev100(), m.extraBendSpeed);
        EXPECT_EQ(g.Flg400(), m.rowFlag);
        bends = bends || m.bend1Speed != 0;
        extra = extra || m.extraMaxTorqueAtMaxSpeed != 0 || m.extraBendSpeed != 0;
        flagged = flagged || m.rowFlag == 1;
    }
    // The shipped motors cover what the table's readers tell apart.
    EXPECT_TRUE(bends);
    EXPECT_TRUE(extra);
    EXPECT_TRUE(flagged);
    EXPECT_TRUE(series);
}

// The coded notch's choice files: the records of the tables, and a table whose codes are not
// their positions refused (the dialog would write positions as codes).
TEST(NotchChoiceFilesTest, RecordsOfTheTablesAndTheCodeRule) {
    namespace servo = kinemath::servo;
    const std::string depth = NotchDepthChoiceFile(servo::kCodedNotchDepthDb);
    ASSERT_EQ(depth.size(), 4u * 20u);
    EXPECT_EQ(depth.substr(20, 20), "1 -14dB           \r\n");
    const std::string frequency = NotchFrequencyChoiceFile(servo::kCodedNotchFrequencyHz);
    ASSERT_EQ(frequency.size(), 32u * 21u);
    EXPECT_EQ(frequency.substr(0, 21), "00 Off         4500\r\n");
    EXPECT_EQ(frequency.substr(13 * 21, 21), "0D 600Hz        600\r\n");
    const servo::NotchChoice repeated[] = {{0, 100}, {1, 200}, {1, 300}, {3, 400}};
    EXPECT_THROW(NotchFrequencyChoiceFile(repeated), GenError);
    const servo::NotchChoice beyond[] = {{0, -40}, {2, -8}};
    EXPECT_THROW(NotchDepthChoiceFile(beyond), GenError);
    const servo::NotchChoice eleven[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                                         {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}};
    EXPECT_THROW(NotchDepthChoiceFile(eleven), GenError);  // one decimal digit holds no code 10
}

}  // namespace
}  // namespace twr::datagen

namespace twr::datagen {
namespace {

// A form counts its block's lines from the first: a line number left out would shift every later
// caption, so the generator refuses it. The shipped screen texts pass.
TEST(ScreenTextBlocks, AMissingLineNumberIsRefused) {
    struct Case {
        const char* what;
        std::string text;
        const char* refusal;  // empty: accepted
    };
    std::string long61;  // 6101 ... 6199, 61A0, 61A1
    for (int n = 1; n <= 101; ++n)
        long61 += std::string("61") + (n < 100 ? static_cast<char>('0' + n / 10) : 'A') +
                  static_cast<char>('0' + n % 10) + " x\n";
    const Case cases[] = {
        {"consecutive", "AF01 A\r\nAF02 B\r\n0101 C\r\n", ""},
        {"past 99", long61, ""},
        {"a block not from 01", "6198 a\n6199 b\n", "\"6198\" where \"6101\" belongs"},
        {"one left out", "AF01 A\nAF02 B\nAF04 D\n", "\"AF04\" where \"AF03\" belongs"},
        {"the next block not from 01", "AF01 A\n0102 B\n", "\"0102\" where \"0101\" belongs"},
        {"no number", "AF01 A\nAFxy B\n", "has no line number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.refusal == 0) {
            EXPECT_NO_THROW(CheckScreenTextBlocks(c.text, "t.dat"));
            continue;
        }
        try {
            CheckScreenTextBlocks(c.text, "t.dat");
            ADD_FAILURE() << "accepted";
        } catch (const GenError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("t.dat line"), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(CheckScreenTextFiles(std::filesystem::path(TWR_MODELS_SOURCE_DIR).parent_path()));
}

}  // namespace
}  // namespace twr::datagen

namespace twr::datagen {
namespace {

// A monitor item the amplifier reports either follows the machine (its source) or its
// description says why the device reports a constant.
TEST(ShippedMonitorItems, EachFollowsTheMachineOrSaysWhyNot) {
    for (const ModelSet& s : LoadModelSets(TWR_MODELS_SOURCE_DIR)) {
        SCOPED_TRACE(s.model.type);
        for (const svcomm::MonitorItemDef& item : s.model.monitorItems)
            EXPECT_TRUE(!item.source.empty() || !item.constantWhy.empty()) << item.name;
    }
}

}  // namespace
}  // namespace twr::datagen

namespace twr::datagen {
namespace {

// The velocity-loop window's gain tables: a line per level and per inertia row up to the largest
// load-inertia ratio, the level rule in integer form; a table the window could index past, or
// whose products overflow 32 bits, is refused.
TEST(VloopGainTableFiles, RowsReachTheLargestRatioAndProductsFit) {
    const VloopGainTableFiles t = VloopGainTables(32, 300);
    EXPECT_EQ(std::count(t.resp.begin(), t.resp.end(), '\n'), 32);
    EXPECT_EQ(std::count(t.gain.begin(), t.gain.end(), '\n'), 158);  // 63.5 log10(301) = 157.3
    EXPECT_EQ(t.resp.substr(0, 5), "320\r\n");                       // 16 x 20 rad/s at level 1
    EXPECT_EQ(t.gain.substr(0, t.gain.find('\r')), "1280,128,128,128,128,128,128,128,128");
    EXPECT_THROW(VloopGainTables(16, 300), GenError);
    EXPECT_THROW(VloopGainTables(32, 1e6), GenError);
}

}  // namespace
}  // namespace twr::datagen

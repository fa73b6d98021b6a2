// The fully closed loop window's files of the generated data folder, read back with the window's
// own readers: per type the twelve parameters and nine monitor items of its description (their
// special settings resolved through the model's special-settings file), the blank index records
// of the other types, the two choice lists, and the descriptions the generator refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"
#include "tools/datagen/datagen.h"
#include "tuning/closed_loop_files.h"

namespace twr::datagen {
namespace {

using namespace twr::app;

// Compares what the tuning readers return with the model descriptions loaded directly from the
// source folder. SetUp points the program's globals at the test's data folder and fills sets; the
// two list tests then walk sets and pick a model through AmplifierType and AmplifierSubKind. For a
// model that has the lists, the model tables are loaded before the lists are read and their
// monitor items resolved. The last test leaves the data folder alone and gives the description
// loader edited copies of one description.
class FullyClosedFilesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetStartState();
        ResetModelTables();
        ResetMessageService();
        vb::ResetFileState();
        testrun::WireModelTableRoutines();
        // The slash is part of the value, because file names are appended to the folder text as
        // they are.
        DataFolder = dataDir.string() + "/";
        SpecialWorkFolder = DataFolder;
        // Only a missing index file is created, and it is created empty; one that the data folder
        // already holds keeps its contents.
        for (const char* name : {"message.idx", "dispchr.idx"})
            if (!std::filesystem::exists(dataDir / name)) std::ofstream(dataDir / name).flush();
        sets = LoadModelSets(TWR_MODELS_SOURCE_DIR);
    }
    void TearDown() override {
        vb::ResetFileState();
        ResetModelTables();
        TwrFixture::TearDown();
    }
    // The description's text with one piece replaced, as a file the generator reads.
    std::filesystem::path Changed(const std::string& from, const std::string& to) {
        // Every edit starts from the same type 21 description on disk, so one case's change never
        // carries over into the next.
        const auto source = std::filesystem::path(TWR_MODELS_SOURCE_DIR) / "type21_std.json";
        std::ifstream in(source);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only the first occurrence is replaced, and the match is exact down to spaces and line
        // breaks, so reformatting the description can make a piece unfindable.
        const auto at = text.find(from);
        // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal
        // form. When the piece is missing the text is written unchanged, and the caller's expected
        // refusal then fails as well.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        const auto file = tempDir / "changed.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. The next call overwrites the same file, so a returned path is good
        // for one load only.
        std::ofstream(file) << text;
        return file;
    }
    std::vector<ModelSet> sets;
};

TEST_F(FullyClosedFilesTest, TheListsOfTypes20And21ReadBackAsDescribed) {
    // Counts the types that reach the full checks, so that a set of descriptions without the
    // function cannot pass by skipping every turn of the loop.
    int withFunction = 0;
    for (const ModelSet& s : sets) {
        SCOPED_TRACE(s.model.type);
        // The globals have to name this model before anything is read, as the checks below depend
        // on the current type and sub-kind.
        AmplifierType = static_cast<std::int16_t>(s.model.type);
        AmplifierSubKind = 1;
        if (!s.fullyClosed) {
            // A type without the function has a blank index record: it names no file.
            EXPECT_THROW(tuning::ReadClosedLoopParams(tuning::kFcParamIndexFile, AmplifierType), vb::VbError);
            continue;
        }
        ++withFunction;
        // Success is -1, the Basic True, and the error variable is printed only when the load
        // returns something else.
        std::int16_t error = -1;
        ASSERT_EQ(LoadModelTables(error, 1), -1) << error;
        const auto params = tuning::ReadClosedLoopParams(tuning::kFcParamIndexFile, AmplifierType);
        // Fatal on a wrong count, because the loop below indexes both lists up to entry 11.
        ASSERT_EQ(params.size(), 12u);
        // Keyed by the box number as text. A box that no entry names yields an empty symbol, so
        // the comparisons below fail instead of reading something invalid.
        std::map<std::string, std::string> symbolOfBox;
        for (std::size_t k = 0; k < 12; ++k) {
            const FullyClosedParamDesc& d = s.fullyClosed->parameters[k];
            // The description names a group by its text, while the file holds the group's number;
            // looking the group up in the model links the two.
            const svcomm::GroupDef& g = s.model.groups[static_cast<std::size_t>(GroupIndex(s.model, d.group))];
            EXPECT_EQ(params[k].number, std::to_string(d.number));
            EXPECT_EQ(tuning::ClosedLoopGroupText(params[k].group), std::to_string(g.number));
            EXPECT_EQ(params[k].controlName, "Text1");
            EXPECT_EQ(params[k].controlIndex, std::to_string(d.box));
            EXPECT_EQ(params[k].writeFlag, "0");
            std::string symbol = g.Find(d.number)->symbol;
            // Asterisks in the description's symbol are not part of the name compared here: a
            // symbol written *FCT1 counts as FCT1.
            std::erase(symbol, '*');
            symbolOfBox[params[k].controlIndex] = symbol;
        }
        // The boxes the window and its selection dialog give a meaning to.
        EXPECT_EQ(symbolOfBox["7"], "FCT1");
        EXPECT_EQ(symbolOfBox["10"], "FCT2");
        EXPECT_EQ(symbolOfBox["11"], "FCT3");
        // List position and box number differ: entry 6 fills box 8 and entry 7 fills box 9, so
        // code must go by controlIndex and not by the order of the list.
        EXPECT_EQ(params[6].controlIndex, "8");
        EXPECT_EQ(params[7].controlIndex, "9");
        EXPECT_EQ(symbolOfBox["8"], "BC1");
        EXPECT_EQ(symbolOfBox["9"], "BC2");

        auto items = tuning::ReadClosedLoopMonitors(tuning::kFcMonitorIndexFile, AmplifierType);
        ASSERT_EQ(items.size(), 9u);
        // The positions passed are the items whose number comes from a special setting. Items 5, 6
        // and 7 are left out and keep the diagnosis number from the file, so this set must match
        // the condition in the loop below.
        ASSERT_TRUE(tuning::ResolveClosedLoopItems(items, {0, 1, 2, 3, 4, 8}));
        for (std::size_t i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            const FullyClosedMonitorDesc& d = s.fullyClosed->monitor[i];
            EXPECT_EQ(items[i].name, d.name);
            EXPECT_EQ(items[i].unit, d.unit);
            EXPECT_EQ(items[i].clearLock, d.clearLock ? "1" : "0");
            if (i <= 4 || i == 8) {
                // The status item the special setting names, counted from 1.
                const auto e = std::find_if(s.specialSettings.begin(), s.specialSettings.end(),
                                            [&](const SpecialSettingDesc& x) { return x.name == d.special; });
                // Stops here if the name is not found, since the next lines read through the
                // iterator.
                ASSERT_NE(e, s.specialSettings.end());
                EXPECT_EQ(items[i].itemNumber, e->number);
                // These two bounds are what allow the lookup below to subtract 1 and index
                // monitorItems directly.
                ASSERT_GE(e->number, 1);
                ASSERT_LE(e->number, static_cast<int>(s.model.monitorItems.size()));
            } else {
                EXPECT_EQ(items[i].itemNumber, d.diagnosis);
            }
        }
        // The window's status items are the load side's and the motor side's values.
        auto source = [&](std::size_t i) {
            // Item numbers count from 1 and the vector from 0, so item 22 is monitorItems[21].
            return s.model.monitorItems[static_cast<std::size_t>(items[i].itemNumber - 1)].source;
        };
        EXPECT_EQ(source(0), "loadSideFeedback");
        EXPECT_EQ(source(1), "fullyClosedDroop");
        EXPECT_EQ(source(2), "motorLoadDeviation");
        EXPECT_EQ(source(3), "feedbackPosition");
        EXPECT_EQ(source(4), "commandPosition");
        EXPECT_EQ(source(8), "droop");
    }
    EXPECT_EQ(withFunction, 2);
}

// Follows the same path as the test above but on sub-kind 2 with the re index files. Here the box
// equals the list position for the first twelve entries, so symbols are checked by position and
// not through a map of boxes.
TEST_F(FullyClosedFilesTest, TheReListsReadBackAsDescribed) {
    int withVariant = 0;
    for (const ModelSet& s : sets) {
        SCOPED_TRACE(s.model.type);
        AmplifierType = static_cast<std::int16_t>(s.model.type);
        AmplifierSubKind = 2;
        // The order matters: reParameters can be looked at only once fullyClosed is known to be
        // present. A type that has the function but no re list must also throw.
        if (!s.fullyClosed || s.fullyClosed->reParameters.empty()) {
            EXPECT_THROW(tuning::ReadClosedLoopParams(tuning::kReParamIndexFile, AmplifierType), vb::VbError);
            continue;
        }
        ++withVariant;
        std::int16_t error = -1;
        ASSERT_EQ(LoadModelTables(error, 1), -1) << error;
        const auto params = tuning::ReadClosedLoopParams(tuning::kReParamIndexFile, AmplifierType);
        // Twelve boxes, list entry k in box k, then the extra dialog's two.
        ASSERT_EQ(params.size(), 14u);
        std::vector<std::string> symbols;
        for (std::size_t k = 0; k < 14; ++k) {
            const FullyClosedParamDesc& d = s.fullyClosed->reParameters[k];
            const svcomm::GroupDef& g = s.model.groups[static_cast<std::size_t>(GroupIndex(s.model, d.group))];
            EXPECT_EQ(params[k].number, std::to_string(d.number));
            EXPECT_EQ(tuning::ClosedLoopGroupText(params[k].group), std::to_string(g.number));
            // Entries 12 and 13 belong to the extra dialog, so no box number is expected of them
            // here; their symbols are checked below.
            if (k < 12) {
                EXPECT_EQ(params[k].controlIndex, std::to_string(k));
            }
            std::string symbol = g.Find(d.number)->symbol;
            std::erase(symbol, '*');
            symbols.push_back(symbol);
        }
        EXPECT_EQ(symbols[4], "LSEL");
        EXPECT_EQ(symbols[8], "LDF");
        EXPECT_EQ(symbols[9], "LDET");
        EXPECT_EQ(symbols[11], "LPOL");
        EXPECT_EQ(symbols[12], "LEX1");
        EXPECT_EQ(symbols[13], "LEX2");
        auto items = tuning::ReadClosedLoopMonitors(tuning::kReMonitorIndexFile, AmplifierType);
        // The number of monitor items comes from the description and may differ between types,
        // with six as the upper limit.
        ASSERT_EQ(items.size(), s.fullyClosed->reMonitor.size());
        ASSERT_LE(items.size(), 6u);
        // Only the first three items go through special settings; from item 3 on, the number is
        // compared with the diagnosis number.
        ASSERT_TRUE(tuning::ResolveClosedLoopItems(items, {0, 1, 2}));
        auto source = [&](std::size_t i) {
            return s.model.monitorItems[static_cast<std::size_t>(items[i].itemNumber - 1)].source;
        };
        EXPECT_EQ(source(0), "loadSideFeedback");
        EXPECT_EQ(source(1), "fullyClosedDroop");
        EXPECT_EQ(source(2), "feedbackPosition");
        for (std::size_t i = 3; i < items.size(); ++i)
            EXPECT_EQ(items[i].itemNumber, s.fullyClosed->reMonitor[i].diagnosis);
    }
    EXPECT_EQ(withVariant, 2);
}

TEST_F(FullyClosedFilesTest, TheChoiceListsHaveEveryCodeInOrder) {
    const auto kinds = tuning::ReadFctPulseChoices();
    ASSERT_EQ(kinds.size(), 16u);
    // A code must equal its position, so the list runs from 0 to 15 without gaps and a code can
    // serve as an index.
    for (std::size_t c = 0; c < kinds.size(); ++c) {
        EXPECT_EQ(kinds[c].code, std::to_string(c));
        EXPECT_FALSE(kinds[c].name.empty());
    }
    const auto modes = tuning::ReadFctAlarmChoices();
    ASSERT_EQ(modes.size(), 4u);
    EXPECT_EQ(modes[0].name, "No check");
    EXPECT_EQ(modes[3].code, "3");
    // The description's encoder is one of the kinds the dialogs offer.
    for (const ModelSet& s : sets)
        if (s.fullyClosed) EXPECT_LT(s.model.loadEncoder.kind, 16);
}

TEST_F(FullyClosedFilesTest, ABrokenDescriptionIsRefused) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    };
    // Each case changes one piece of text. The box case moves number 3 from box 10 to box 7, which
    // another parameter already holds. The last case removes the comma together with the entry, so
    // the list stays well formed and the refusal is about its content.
    const Case cases[] = {
        {"a status item naming no special setting", R"("special": "F1")", R"("special": "Q9")"},
        {"a box given twice", R"({"group": "PE", "number": 3, "box": 10})",
         R"({"group": "PE", "number": 3, "box": 7})"},
        {"a parameter that is not described", R"({"group": "PE", "number": 8, "box": 5})",
         R"({"group": "PE", "number": 2, "box": 5})"},
        {"a special setting naming no item", R"({"number": 22, "name": "F2")", R"({"number": 23, "name": "F2")"},
        {"a re status item naming no special setting", R"("unit": "pulse", "special": "F3"})",
         R"("unit": "pulse", "special": "Q9"})"},
        {"a re box given twice", R"({"group": "PF", "number": 19, "box": 11})",
         R"({"group": "PF", "number": 19, "box": 10})"},
        {"an extra read command naming another parameter",
         R"({"group": "PF", "number": 20}, {"group": "PF", "number": 22}])",
         R"({"group": "PF", "number": 20}, {"group": "PF", "number": 23}])"},
        {"a re list without its second extra parameter", R"(,
        {"group": "PF", "number": 22, "extra": 1})",
         ""},
    };
    // The unedited description has to load first; otherwise the refusals below could come from
    // something other than the edits.
    EXPECT_NO_THROW(LoadModelSet(std::filesystem::path(TWR_MODELS_SOURCE_DIR) / "type21_std.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(LoadModelSet(Changed(c.from, c.to)), GenError);
    }
}

}  // namespace
}  // namespace twr::datagen

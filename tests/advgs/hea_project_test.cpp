/*
 * Builds a complete wizard state backed by real files, saves it as a project file, and checks the
 * text written, the read-back, and what stays untouched when a save or read fails. The fixture
 * registers two machine files and one command file and also puts copies into numbered work
 * folders, so a save has both a copy and an original to embed from. A read unpacks the embedded
 * files into a staging folder, and a separate commit carries them to the copy folders. HeaPageDone
 * is global and decides which sections are written, so each test that saves sets it first.
 */
#include "advgs/wizard/hea_project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "advgs/engine/best_result.h"
#include "advgs/engine/result_table.h"
#include "advgs/records/hea_file_sections.h"
#include "advgs/records/work_folders.h"
#include "advgs_fixture.h"
#include "app/app_state.h"
#include "engine_records.h"
#include "platform/vbrt/vb_file.h"

namespace twr::test {
namespace {

namespace fs = std::filesystem;
using advgs::HeaData;

// Binary mode keeps the CR LF pairs, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string ProjectBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class HeaProjectTest : public AdvgsFixture {
protected:
    void SetUp() override {
        AdvgsFixture::SetUp();
        advgs::HeaPageDone = {};
        ASSERT_TRUE(advgs::InitHeaFolders());
        ASSERT_TRUE(advgs::MakeHeaFolder());
        UseDefinitions({DefRecord("PB05", "PG1", "1-1000", "35"), DefRecord("PB06", "VG2", "1-1000", "20")});
        wizard.ResultSaveGpfFile = 7;
        app::AmplifierType = 20;
        // Two registered machine files and one command file, copied into the work set.
        registered = tempDir / "registered";
        fs::create_directories(registered);
        HeaData& c = wizard.ConditionsHea;
        // Three PG1 points times two VG2 points make the six results per cell filled below, for
        // two positions and one command.
        c = SearchRecord({Searched("PG1", 3), Searched("VG2", 2)}, 2, 1);
        c.AmpIdent.AmplifierType = 20;
        c.AmpIdent.MotorName = "M-1";
        c.AmpIdent.InertiaRatio = 2.5;
        // m0.hgf holds a comma and quotes and ends without a line break; the staged copy is later
        // expected with a CR LF added at its end.
        c.Positions = {{"near", Registered("m0.hgf", "h0,\"x\"\r\nsecond")}, {"far", Registered("m1.hgf", "h1\r\n")}};
        c.Commands = {{"a", "b", "c", Registered("c0.gpf", "g0\r\n")}};
        for (std::size_t i = 0; i < 2; ++i) Copy(advgs::HgfFileFolder, i, c.Positions[i].FilePath);
        Copy(advgs::CommandFileFolder, 0, c.Commands[0].FilePath);
        wizard.FbTuneHea = wizard.OffGsHea = wizard.OnGsHea = c;
        // Makes this record differ from the other two, so a read-back of 4 can only come from its
        // own section.
        wizard.OffGsHea.RecommendedResult = 4;
        for (auto* table : {&wizard.OffGsResultTable, &wizard.OnGsResultTable}) {
            ASSERT_TRUE(advgs::InitResultArray(*table, c));
            for (int p = 0; p < 2; ++p)
                for (int i = 0; i < 6; ++i) {
                    advgs::GsResult& r = table->Cell(p, 0)[static_cast<std::size_t>(i)];
                    // Position 1 is one worse than position 0, so a figure combined over both
                    // positions can be told from that of a single one.
                    r.Overshoot.Dir1 = r.Overshoot.Dir2 = i + p;
                    r.SettlingTime.Dir1 = r.SettlingTime.Dir2 = 10 * i;
                    r.InPosBreak.Dir1 = r.InPosBreak.Dir2 = 0;
                    r.SimCheck1.Dir1 = r.SimCheck1.Dir2 = r.SimCheck2.Dir1 = r.SimCheck2.Dir2 = 0;
                    r.RunJudgement = 1;
                }
            ASSERT_TRUE(advgs::SpreadResults(c, *table));
        }
        project = tempDir / "p.hea";
        staging = advgs::HeaWorkBase + "/staging";
    }
    // The temporary stream closes at the end of its statement, so the content is on disk before
    // the returned path is copied or embedded.
    std::string Registered(const std::string& name, const std::string& content) {
        const fs::path p = registered / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // Each index has its own subfolder, so a later file of another name lands beside the earlier
    // copy instead of replacing it.
    static void Copy(const std::string& folder, std::size_t i, const std::string& file) {
        const fs::path into = fs::path(folder) / std::to_string(i);
        fs::create_directories(into);
        fs::copy_file(file, into / fs::path(file).filename(), fs::copy_options::overwrite_existing);
    }
    bool Save() {
        std::string failure;
        const bool ok = advgs::SaveHEAFile(wizard, project.string(), failure);
        lastFailure = failure;
        return ok;
    }
    advgs::WizardState wizard;
    fs::path registered, project;
    std::string staging, lastFailure;
};

TEST_F(HeaProjectTest, SectionsFollowThePagesDone) {
    struct Case {
        std::array<bool, 7> done;
        std::size_t sectionStarts;  // settings and result sections
        std::size_t resultSections;
    };
    // Flag 3 adds two section starts, flag 4 adds three, two of them result sections, and flag 5
    // adds two more result sections: 1, 3, 6, 8 starts in all.
    const std::vector<Case> cases = {
        {{true, true, true, false, false, false, false}, 1, 0},
        {{true, true, true, true, false, false, false}, 3, 0},
        {{true, true, true, true, true, false, false}, 3 + 2 + 1, 2},
        {{true, true, true, true, true, true, false}, 3 + 2 + 1 + 2, 4},
    };
    for (const Case& c : cases) {
        advgs::HeaPageDone = c.done;
        ASSERT_TRUE(Save()) << lastFailure;
        const std::string text = ProjectBytes(project);
        // rfind with position 0 can match only at the very start, so this is a prefix test. The
        // second line carries the AmpIdent values of SetUp, the third begins with
        // ResultSaveGpfFile.
        EXPECT_EQ(text.rfind("0,0,0,3\r\n20,0,0,0,\"M-1\",2.5,0\r\n7,\"\",\"\"\r\n", 0), 0u);
        EXPECT_EQ(CountOf(text, std::string(advgs::kHeaSectionStart) + "\r\n"), c.sectionStarts);
        EXPECT_EQ(CountOf(text, std::string("\r\n") + advgs::kHeaSettingsEnd + "\r\n"), c.resultSections);
        // Two machine files and one command file, embedded whichever of the later pages are done.
        EXPECT_EQ(CountOf(text, std::string(advgs::kEmbeddedFileStart) + "\r\n"), 3u);
        // Read back whole, embedded copies staged.
        advgs::HeaProject read;
        // Nothing commits the staging folder in this loop, so from the second case on the read has
        // to cope with the one left by the case before.
        ASSERT_TRUE(advgs::ReadHEAProject(project.string(), read, staging));
        EXPECT_EQ(read.PageDone, c.done);
        EXPECT_EQ(read.ConditionsHea.AmpIdent.MotorName, "M-1");
        // The path already names the copy folder, although the content waits in staging until a
        // commit.
        EXPECT_EQ(read.ConditionsHea.Positions[0].FilePath, advgs::HgfFileFolder + "/0/m0.hgf");
        EXPECT_EQ(ProjectBytes(fs::path(staging) / "HEAFolder/HgfFile/0/m0.hgf"), "h0,\"x\"\r\nsecond\r\n");
        // Without flag 3 the wizard's value of 4 is not carried by the file, and the read record
        // shows 0.
        EXPECT_EQ(read.OffGsHea.RecommendedResult, c.done[3] ? 4 : 0);
        if (c.done[5]) {
            // The indexes equal the counts, one past the last position and command. For result 5
            // the overshoots are 5 and 6, combined to 6, and both settling times are 50.
            const auto& cell = read.OnGsResultTable.Cell(2, 1);  // all positions, all commands
            EXPECT_EQ(cell[5].Overshoot.Combined, 6);
            EXPECT_EQ(cell[5].SettlingTime.Combined, 50);
        }
    }
}

TEST_F(HeaProjectTest, AFailedSaveLeavesThePreviousProjectAsItWas) {
    // Flag 4 is needed here: result sections are written only from that page on, and the emptied
    // table must be reached.
    advgs::HeaPageDone = {true, true, true, true, true, false, false};
    ASSERT_TRUE(Save());
    const std::string good = ProjectBytes(project);
    // A result table that lost its cells fails the save half way.
    wizard.OffGsResultTable = advgs::GsResultTable{};
    EXPECT_FALSE(Save());
    EXPECT_EQ(ProjectBytes(project), good);
    EXPECT_EQ(Shown().size(), 1u);  // "0039" of the result writer
    EXPECT_EQ(lastFailure, project.string());
}

TEST_F(HeaProjectTest, RegisteredFilesAreEmbeddedFromTheirCopyOrTheOriginalOrTheSaveFails) {
    advgs::HeaPageDone = {true, true, true, false, false, false, false};
    ASSERT_TRUE(Save());
    const std::string good = ProjectBytes(project);
    // The copy is missing: the original goes in, under the copy's path.
    fs::remove(fs::path(advgs::HgfFileFolder) / "1" / "m1.hgf");
    ASSERT_TRUE(Save());
    EXPECT_EQ(ProjectBytes(project), good);
    // Missing everywhere: the save fails naming it.
    const std::string original = wizard.ConditionsHea.Positions[1].FilePath;
    fs::remove(original);
    EXPECT_FALSE(Save());
    EXPECT_EQ(lastFailure, original);
    EXPECT_EQ(ProjectBytes(project), good);
    // A name the file cannot hold (the path line is one item) fails before anything is written.
    const std::string comma = Registered("data,1.hgf", "x\r\n");
    wizard.ConditionsHea.Positions[1].FilePath = comma;
    // The file and its copy both exist, so the comma in the name is the one thing left that can
    // fail the save.
    Copy(advgs::HgfFileFolder, 1, comma);
    EXPECT_FALSE(Save());
    EXPECT_EQ(lastFailure, comma);
    EXPECT_EQ(ProjectBytes(project), good);
    // Puts the valid name back so that the next failure comes from the quote in the target text.
    // That text is checked even though flag 3 is off.
    wizard.ConditionsHea.Positions[1].FilePath = original;
    wizard.OffGsHea.Target.Overshoot = "5\"0";
    EXPECT_FALSE(Save());
    EXPECT_EQ(lastFailure, "5\"0");
    // All these failures are reported through the failure text alone, without a message box.
    EXPECT_TRUE(Shown().empty());
}

TEST_F(HeaProjectTest, AProjectThatDoesNotReadWholeChangesNothing) {
    advgs::HeaPageDone = {true, true, true, true, true, true, false};
    ASSERT_TRUE(Save());
    const std::string good = ProjectBytes(project);
    struct Case {
        std::string from, to;  // a change to the saved file
    };
    const std::vector<Case> cases = {
        {"\"1-1\",", "\"9-9\","},  // a result row of another gain set
        {advgs::StoredHeaPath((registered / "m1.hgf").string()) + "\"", "C:\\x\\..\""},  // unsafe name
        {"\\HgfFile\\1\\m1.hgf\r\n", "\\HgfFile\\7\\m1.hgf\r\n"},  // an index beyond the positions
    };
    for (const Case& c : cases) {
        // Starts from the good text each time, so a case carries a single change.
        std::string text = good;
        const auto at = text.find(c.from);
        // Without this stop, a pattern no longer present in the file would leave nothing damaged
        // to test.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        std::ofstream(project, std::ios::binary) << text;
        advgs::HeaProject read;
        // A marker that survives only if a failed read leaves the caller's project alone.
        read.GpfFileID = "untouched";
        EXPECT_FALSE(advgs::ReadHEAProject(project.string(), read, staging)) << c.to;
        EXPECT_EQ(read.GpfFileID, "untouched");
        EXPECT_FALSE(fs::exists(staging));
    }
}

TEST_F(HeaProjectTest, StagedCopiesReachTheCopyFoldersOnlyWhenCommitted) {
    advgs::HeaPageDone = {true, true, true, false, false, false, false};
    ASSERT_TRUE(Save());
    // Clears the copies made by SetUp; otherwise m0.hgf would be present before the commit and
    // prove nothing.
    fs::remove_all(advgs::HgfFileFolder);
    fs::create_directories(advgs::HgfFileFolder);
    advgs::HeaProject read;
    ASSERT_TRUE(advgs::ReadHEAProject(project.string(), read, staging));
    EXPECT_FALSE(fs::exists(fs::path(advgs::HgfFileFolder) / "0" / "m0.hgf"));
    ASSERT_TRUE(advgs::CommitStagedHeaFiles(staging));
    EXPECT_EQ(ProjectBytes(fs::path(advgs::HgfFileFolder) / "0" / "m0.hgf"), "h0,\"x\"\r\nsecond\r\n");
    EXPECT_EQ(ProjectBytes(fs::path(advgs::CommandFileFolder) / "0" / "c0.gpf"), "g0\r\n");
    EXPECT_FALSE(fs::exists(staging));
}

TEST_F(HeaProjectTest, AnotherAmplifierIsDescribedFromTheWizardTexts) {
    // The spaces and the comma belong to these texts; the description only joins them and appends
    // the unit number 3.
    wizard.WizardText[126] = "Type B";
    wizard.WizardText[131] = " (sub 2)";
    wizard.WizardText[132] = ", unit ";
    advgs::HeaAmpIdent ident;
    ident.AmplifierType = 20;
    EXPECT_TRUE(advgs::CheckAmpTypeOfHEAFile(ident, wizard));
    ident.AmplifierType = 21;
    ident.AmplifierSubKind = 2;
    ident.ExtUnitNumber = 3;
    EXPECT_EQ(advgs::HeaAmpDescription(ident, wizard), "Type B (sub 2), unit 3");
    EXPECT_FALSE(advgs::CheckAmpTypeOfHEAFile(ident, wizard));
    // One request in total: the matching type 20 asks nothing, and only the check of type 21 does.
    ASSERT_EQ(ui.Requests().size(), 1u);
}

}  // namespace
}  // namespace twr::test

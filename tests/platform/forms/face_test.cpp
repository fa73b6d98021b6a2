// The face the forms draw their captions in: the one the windows are laid out for, whatever
// further faces of the family the machine has.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/controls.h"
#include "support/form_layout.h"
#include "support/qt_application.h"
#include "support/test_fonts.h"
#include "support/twr_fixture.h"

namespace twr::forms {
namespace {

class FaceForm : public Form {
public:
    FaceForm() : Form("face_frm", FormKind::TopLevel) {}
    Label Label1{*this, "Label1"};
    Label Label2{*this, "Label2"};
    Label Label3{*this, "Label3"};
    Label Label4{*this, "Label4"};
    Label Label5{*this, "Label5"};
    CommandButton Command1{*this, "Command1"};
};

// Whatever name reaches a control, the installation's "DejaVu Sans", none (the program's own
// face), a generic name or a face the machine lacks, its caption is drawn in DejaVu Sans Book, a
// bold one in DejaVu Sans Bold; the layout check says so where it is not.
TEST(FaceTest, CaptionsAreDrawnInTheFaceTheWindowsAreLaidOutFor) {
    test::EnsureQtApplication();
    FaceForm f;
    const std::pair<Control*, const char*> faces[] = {{&f.Label1, "DejaVu Sans"}, {&f.Label2, ""},
                                                      {&f.Label3, "Sans Serif"},  {&f.Label4, "Face Not Installed"},
                                                      {&f.Label5, "DejaVu Sans"}, {&f.Command1, ""}};
    int top = 0;
    for (auto [control, face] : faces) {
        control->SetCaption("Point table");
        control->SetFontName(face);
        control->SetFontSize(9);
        control->Move(120, top, 2400, 360);
        top += 400;
    }
    f.Label5.SetFontBold(true);
    f.Show();
    EXPECT_EQ(test::FormLayoutFindings(f), std::vector<std::string>{});
    EXPECT_EQ(test::DrawnFace(f.Label5.Widget()->font()), "DejaVuSans-Bold");
}

// The check above run in a program of its own under a fontconfig set-up of the test's: some of
// the pinned font files, and copies of them planted as other faces by fontconfig's scan rules.
class PlantedFaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "twr-planted-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        for (const std::filesystem::path& file : test::PinnedFontFiles()) pinned[file.filename().string()] = file;
        ASSERT_EQ(pinned.size(), 6u);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // A scan rule that files a planted copy of the pinned file under family and style, with the
    // given fontconfig weight, slant and width.
    std::string Plant(const std::string& file, const std::string& family, const std::string& style, int weight,
                      int slant = 0, int width = 100) {
        setup.planted.push_back(pinned.at(file));
        return "<match target=\"scan\"><test name=\"file\"><string>" +
               test::PlantedFontPath(folder, pinned.at(file)).string() +
               "</string></test>"
               "<edit name=\"family\" mode=\"assign_replace\"><string>" +
               family + "</string></edit><edit name=\"style\" mode=\"assign_replace\"><string>" + style +
               "</string></edit><edit name=\"weight\" mode=\"assign\"><int>" + std::to_string(weight) +
               "</int></edit><edit name=\"slant\" mode=\"assign\"><int>" + std::to_string(slant) +
               "</int></edit><edit name=\"width\" mode=\"assign\"><int>" + std::to_string(width) +
               "</int></edit></match>\n";
    }

    // This program run for FaceTest alone under the set-up (the pinned files and the planted ones).
    test::ProgramResult RunFaceTest() {
        setup.files.clear();
        for (const auto& [name, file] : pinned) setup.files.push_back(file);
        std::string error;
        const std::filesystem::path conf = test::WriteFontSetup(folder, setup, error);
        EXPECT_FALSE(conf.empty()) << error;
        // A shard of a sharded run must not make the child run another share of its cases.
        std::map<std::string, std::optional<std::string>> saved;
        for (const char* name :
             {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT"}) {
            const char* value = std::getenv(name);
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        setenv("TWR_TEST_FONTCONFIG", conf.c_str(), 1);
        test::ProgramResult result = test::RunProgram(std::filesystem::read_symlink("/proc/self/exe"),
                                                      {"--gtest_filter=FaceTest.*", "--gtest_color=no"});
        unsetenv("TWR_TEST_FONTCONFIG");
        for (const auto& [name, value] : saved)
            if (value) setenv(name.c_str(), value->c_str(), 1);
        return result;
    }

    std::filesystem::path folder;
    std::map<std::string, std::filesystem::path> pinned;
    test::FontSetup setup;
};

// Further faces of the family in front of the Book face, as fonts-dejavu-extra brings them
// (condensed, extra-light and oblique faces filed under "DejaVu Sans", and a family whose name
// sorts before it), change no caption's face.
TEST_F(PlantedFaceTest, FurtherFacesOfTheFamilyLeaveTheBookFace) {
    setup.rules += Plant("DejaVuSerif.ttf", "DejaVu Sans", "Condensed", 80, 0, 75);
    setup.rules += Plant("DejaVuSansMono.ttf", "DejaVu Sans", "ExtraLight", 40);
    setup.rules += Plant("DejaVuSerif-Bold.ttf", "DejaVu Sans", "Oblique", 80, 110);
    setup.rules += Plant("DejaVuSansMono-Bold.ttf", "DejaVu Math TeX Gyre", "Regular", 80);
    const test::ProgramResult run = RunFaceTest();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << run.out;
}

// With only the Bold face filed under the family's name, the captions are drawn in it: what the
// check reports, control by control (a bold caption is right in it).
TEST_F(PlantedFaceTest, OnlyTheBoldFaceUnderTheFamilysNameFailsTheCheck) {
    pinned.erase("DejaVuSans.ttf");
    const test::ProgramResult run = RunFaceTest();
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    for (const char* control : {"Label1", "Label2", "Label3", "Label4", "Command1"})
        EXPECT_NE(run.out.find(std::string(control) + " is drawn in DejaVuSans-Bold, not DejaVuSans"),
                  std::string::npos)
            << control << "\n"
            << run.out;
    EXPECT_EQ(run.out.find("Label5 is drawn in"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace twr::forms

// The read-only parameter list against the simulated amplifier (type 20): the parameters whose
// amplifier value differs from the initial value, the block's groups, the restricted block, the
// offline notice and the list built once.
#include <QApplication>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "params/gui/paralist2_frm.h"
#include "params/gui/paramet_frm.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"

namespace twr::params {
namespace {

class ParamListTest : public test::CommFixture {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "params_gui_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::ResetModelTables();
        app::ResetParamTableState();
        ResetParamTables();
        ResetParamDefinitions();
        text::SetLocaleDecimalSymbol(".");
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::ParamDefFile = "PrmDef20.dat";
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::ResetScreenTextService();
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        app::ReadParameterIndex(1);
        ASSERT_EQ(app::ParamGroupCount, 6);
        app::IsOnline = true;
    }
    void TearDown() override {
        if (window && window->IsLoaded()) window->Unload();
        window.reset();
        text::ResetDecimalSymbolState();
        ResetParamTables();
        app::ResetParamTableState();
        CommFixture::TearDown();
    }
    paralist2_frm& Open() {
        window = std::make_unique<paralist2_frm>();
        window->Show();
        return *window;
    }
    // The listed rows as "symbol=value".
    std::vector<std::string> Listed() const {
        std::vector<std::string> rows;
        for (int r = 1; r < window->Grid1->Rows(); ++r)
            rows.push_back(window->Grid1->TextMatrix(r, 0) + "=" + window->Grid1->TextMatrix(r, 3));
        return rows;
    }
    // Makes a block row name these group indexes.
    static void Block(const std::string& code, std::vector<std::string> groups) {
        for (app::ParamBlockRecord& row : app::ParamBlockTable) {
            if (text::Trim(row.BlockCode) != code) continue;
            row.GroupCountInBlock = std::to_string(groups.size());
            for (std::size_t i = 0; i < row.BlockGroups.size(); ++i)
                row.BlockGroups[i] = i < groups.size() ? groups[i] : "";
            return;
        }
        FAIL() << code;
    }
    std::unique_ptr<paralist2_frm> window;
};

TEST_F(ParamListTest, ListsTheValuesThatDifferFromTheirInitialValues) {
    ASSERT_EQ(control->PokeParameter(0, 10, u"200"), S_OK);  // PA10
    // PB06 (GD2): in the amplifier's auto tuning mode 1 its speed loop gain PB09 follows it.
    ASSERT_EQ(control->PokeParameter(1, 6, u"9.5"), S_OK);
    ASSERT_EQ(control->PokeParameter(2, 1, u"5"), S_OK);     // PC01
    ASSERT_EQ(control->PokeParameter(4, 1, u"0001"), S_OK);  // PE01: group PE is outside block 000B
    paralist2_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(w.Caption(), "Parameter list");
    EXPECT_EQ(w.Grid1->TextMatrix(0, 2), "Initial value");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"PA10=200", "PB06=9.5", "PB09=2359", "PC01=5"}));
    EXPECT_EQ(w.Grid1->TextMatrix(1, 2), "100");  // the initial value
    EXPECT_EQ(w.Grid1->TextMatrix(1, 1).substr(0, 5), "In-po");
    EXPECT_TRUE(Shown().empty());

    // A second activation reads nothing.
    ASSERT_EQ(control->ResetCounts(), S_OK);
    forms::Form other("other_frm", forms::FormKind::MdiChild);
    other.Show();
    w.Activate();
    EXPECT_EQ(Calls(u"Parameter_Read2") + Calls(u"Parameter_GetSize2"), 0);
    EXPECT_EQ(w.ListedRows(), 4);
    other.Unload();
}

TEST_F(ParamListTest, AValueOutOfItsRangeShowsDashes) {
    ASSERT_EQ(control->PokeParameter(0, 11, u"300.0"), S_OK);  // PA11, range 0.0-292.3
    Open();
    EXPECT_EQ(Listed(), std::vector<std::string>{"PA11=----"});
}

// The restricted block lists the first group from PA19 on and a later group from its first
// parameter; a group outside the block is stepped over with its records; an entry naming a group
// the model does not have is ignored.
TEST_F(ParamListTest, TheBlockChoosesTheGroupsAndTheirFirstParameters) {
    ASSERT_EQ(control->PokeParameter(0, 10, u"200"), S_OK);   // PA10: before PA19
    ASSERT_EQ(control->PokeParameter(0, 20, u"0010"), S_OK);  // PA20
    ASSERT_EQ(control->PokeParameter(1, 6, u"9.5"), S_OK);    // PB06
    ASSERT_EQ(control->PokeParameter(2, 1, u"5"), S_OK);      // PC01
    ASSERT_EQ(control->PokeParameter(0, 19, u"000A"), S_OK);
    Block("000A", {"0", "1"});
    Open();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"PA19=000A", "PA20=0010", "PB06=9.5", "PB09=2359"}));
    window->Unload();

    ASSERT_EQ(control->PokeParameter(0, 19, u"000B"), S_OK);
    Block("000B", {"0", "2", "F"});
    Open();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"PA10=200", "PA20=0010", "PC01=5"}));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ParamListTest, OfflineItSaysSoAndListsNothing) {
    app::IsOnline = false;
    ASSERT_EQ(control->ResetCounts(), S_OK);
    paralist2_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(w.Grid1->Rows(), 1);
    EXPECT_EQ(w.Grid1->TextMatrix(0, 1), "Name");
    EXPECT_EQ(Calls(u"Parameter_Read2"), 0);
    w.Command1->PerformClick();
    EXPECT_FALSE(w.IsLoaded());
}

}  // namespace
}  // namespace twr::params

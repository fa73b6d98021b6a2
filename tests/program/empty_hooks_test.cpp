// The program wired as main wires it reaches no empty hook: neither its start-up on each model
// (and with a special data set) nor any menu item a person can choose, with each feature window
// the menus open active in turn. A hook the issues not built yet fill is listed below by name.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/kinemath_test_seam.h"
#include "app/program_log.h"
#include "app/saved_settings.h"
#include "app/startup.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/ui.h"
#include "program/program.h"
#include "program_fixture.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"

using namespace twr;

namespace {

// Hooks that a start-up or a menu item may still find empty, each with the title of the issue
// that fills it. The list only shrinks.
const std::map<std::string, std::string> kFilledLater = {};

// A person who closes every message box the way that changes least (Cancel, else No, else OK)
// and cancels every dialog; closing a window, lets it close without saving.
class DecliningUi final : public forms::Ui {
public:
    int MsgBox(const std::string& text, int style, const std::string&) override {
        boxes.push_back(text);
        const forms::MsgBoxButtons buttons = forms::ButtonsOfStyle(style);
        if (closing) {
            // Closing a window: without saving (No) where asked, else go ahead.
            for (int i = 0; i < buttons.count; ++i) {
                if (buttons.codes[i] == forms::IDNO) return forms::IDNO;
            }
            return buttons.codes[0];
        }
        if (const int escape = forms::EscapeButtonOfStyle(style); escape != 0) return escape;
        return buttons.codes[buttons.count - 1];
    }
    bool closing = false;
    std::vector<std::string> boxes;
    std::optional<std::string> OpenFileDialog(const forms::FileDialogRequest&) override { return {}; }
    std::optional<std::string> SaveFileDialog(const forms::FileDialogRequest&) override { return {}; }
    std::optional<std::string> FolderDialog(const std::string&, const std::string&) override { return {}; }
    std::optional<forms::PrinterSettings> PrintDialog(const forms::PrinterSettings&, int) override { return {}; }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        return {};
    }
};

// A start: the saved settings of a model (the eleven SysFix texts).
struct Start {
    const char* name;
    std::vector<std::string> settings;
};

void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }

class EmptyHooksTest : public test::ProgramFixture, public ::testing::WithParamInterface<Start> {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        app::SetLogSink([this](const std::string& line) { Logged(line); });
    }
    void TearDown() override {
        app::SetLogSink({});
        ProgramFixture::TearDown();
    }

    // "hook <name> is empty" names the hook; every other line is not this test's.
    void Logged(const std::string& line) {
        const std::string head = "hook ", tail = " is empty";
        if (line.rfind(head, 0) != 0 || line.size() < head.size() + tail.size() ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
            return;
        }
        const std::string hook = line.substr(head.size(), line.size() - head.size() - tail.size());
        if (!kFilledLater.count(hook)) reached[hook].insert(action);
    }

    // Chooses the item as a person does, when it is shown and enabled, then lets the events run.
    void Choose(mainwin::mdimain_frm& main, int arrayNumber, int index, const std::string& context) {
        forms::MenuItem* item = main.SubMenu(arrayNumber, index);
        if (!item || !item->Visible() || !item->Enabled() || item->Caption().empty() || item->Caption() == "-") return;
        action = context + "menu " + std::to_string(arrayNumber) + " item " + std::to_string(index) + " \"" +
                 item->Caption() + "\"";
        // A modal window the item shows is closed as a person cancels it.
        QTimer cancelModal;
        QObject::connect(&cancelModal, &QTimer::timeout, [] {
            for (forms::Form* form : forms::LoadedForms()) {
                QWidget* window = form->Window();
                if (window && window->isVisible() && window->windowModality() == Qt::ApplicationModal) {
                    form->Unload();
                    return;
                }
            }
        });
        cancelModal.start(10);
        item->PerformClick();
        cancelModal.stop();
        QCoreApplication::processEvents();
        chosen.push_back(action);
    }

    // The names of every window but the main window and its hidden helpers.
    static std::vector<std::string> FeatureWindows() {
        std::vector<std::string> names;
        for (forms::Form* form : forms::LoadedForms()) {
            const std::string& name = form->Name();
            if (name != "mdimain_frm" && name != "commun_frm" && name != "cmddialo_frm") names.push_back(name);
        }
        return names;
    }
    void CloseFeatureWindows() {
        person.closing = true;
        for (const std::string& name : FeatureWindows()) {
            if (forms::Form* form = forms::FindLoadedForm(name)) form->Unload();
        }
        person.closing = false;
        // The closed windows go as the event loop would let them go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        for (const std::string& name : FeatureWindows()) ADD_FAILURE() << name << " did not close after " << action;
    }

    DecliningUi person;
    std::string action = "the start-up";
    std::vector<std::string> chosen;
    std::map<std::string, std::set<std::string>> reached;
    test::QtApp qt;
};

TEST_P(EmptyHooksTest, StartUpAndMenusReachNoEmptyHook) {
    forms::ScopedUi use(person);
    program::WireProgram();
    ASSERT_TRUE(app::SaveSystemSettings(GetParam().settings));
    app::Main();
    ASSERT_FALSE(program::EndRequested());
    mainwin::mdimain_frm* main = mainwin::LoadedMainWindow();
    ASSERT_NE(main, nullptr);

    // Every menu but File, each item on its own; a window an item opens is then the active one
    // for every File menu item but Exit, as a person would save, open or print its document.
    constexpr int kFileMenu = 1;
    const int exitItem = mainwin::MenuIndexTable[0][9];
    for (int arrayNumber = 2; arrayNumber <= mainwin::kTopMenuCount; ++arrayNumber) {
        for (int index = 0; index < mainwin::kMenuArraySizes[static_cast<std::size_t>(arrayNumber - 1)]; ++index) {
            Choose(*main, arrayNumber, index, "");
            const std::vector<std::string> open = FeatureWindows();
            const std::string active = open.empty() ? std::string() : open.front();
            if (!active.empty()) {
                for (int file = 0; file < mainwin::kMenuArraySizes[0]; ++file) {
                    if (file == exitItem || mainwin::LoadedMainWindow() != main) continue;
                    Choose(*main, kFileMenu, file, active + " active: ");
                    // What the File item opened closes again, and the window is the active one again.
                    for (const std::string& name : FeatureWindows()) {
                        if (std::find(open.begin(), open.end(), name) == open.end()) {
                            if (forms::Form* form = forms::FindLoadedForm(name)) form->Unload();
                        }
                    }
                    if (forms::Form* window = forms::FindLoadedForm(active)) window->Show();
                    QCoreApplication::processEvents();
                }
            }
            CloseFeatureWindows();
            ASSERT_EQ(mainwin::LoadedMainWindow(), main) << action << " closed the main window";
        }
    }
    // The File menu over the main window alone, Exit last.
    for (int file = 0; file < mainwin::kMenuArraySizes[0]; ++file) {
        if (file != exitItem) Choose(*main, kFileMenu, file, "");
        CloseFeatureWindows();
    }
    Choose(*main, kFileMenu, exitItem, "");

    // The walk did reach the File menu over a feature window.
    EXPECT_TRUE(std::any_of(chosen.begin(), chosen.end(),
                            [](const std::string& a) { return a.rfind("paramet_frm active: menu 1 ", 0) == 0; }));
    for (const auto& [hook, actions] : reached) {
        std::string where;
        for (const std::string& a : actions) where += "\n  " + a;
        ADD_FAILURE() << "hook " << hook << " is empty, reached by:" << where;
    }
}

// The eleven SysFix texts: KindsFlg Bolate SirealPort Buffer StationFlg KindsSub Station ComDev
// SpecialFlg ExUnitNo RangeFlg.
INSTANTIATE_TEST_SUITE_P(
    EveryModel, EmptyHooksTest,
    ::testing::Values(Start{"type20", {"20", "00", "10", "00", "01", "00", "00", "01", "0", "00", "00"}},
                      Start{"type21", {"21", "00", "10", "00", "01", "00", "00", "01", "0", "00", "00"}},
                      Start{"type22", {"22", "03", "00", "00", "01", "00", "00", "00", "0", "00", "00"}},
                      Start{"type23", {"23", "00", "10", "00", "01", "00", "00", "01", "0", "00", "00"}},
                      Start{"type24", {"24", "03", "00", "00", "01", "00", "00", "00", "0", "00", "00"}},
                      Start{"type25", {"25", "00", "10", "00", "01", "00", "00", "01", "0", "00", "00"}},
                      Start{"type21_set105", {"21", "00", "10", "00", "01", "00", "00", "01", "105", "00", "00"}}),
    [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

}  // namespace

// The communication objects: which one is current, closing and releasing them all, and the
// set-up after an open.
#include "app/shell.h"
#include "comm/result_checker.h"
#include "support/comm_fixture.h"

namespace twr::comm {
namespace {

// What the communication layer shows on the main window, recorded while the test lives.
class ViewShell final : public app::MainShell {
public:
    // Registers itself as the shell for its lifetime, so a test must create it before the calls it
    // wants recorded.
    ViewShell() { app::SetShell(this); }
    ~ViewShell() { app::SetShell(nullptr); }
    // A copy's destructor would also clear the registered shell while the original is still in
    // use.
    ViewShell(const ViewShell&) = delete;
    ViewShell& operator=(const ViewShell&) = delete;
    void SetOnlineButton(bool online) override { buttons.push_back(online); }
    // Entries are a name and a sign, so showing the toolbar gives "toolbar+". Menu checks use the
    // entry number instead, as in "0+", and share the list so that the order of both is kept.
    void SetToolbarVisible(bool v) override { seen.push_back(std::string("toolbar") + (v ? "+" : "-")); }
    void SetStatusBarVisible(bool v) override { seen.push_back(std::string("status") + (v ? "+" : "-")); }
    void SetSidePictureVisible(bool v) override { seen.push_back(std::string("side") + (v ? "+" : "-")); }
    void SetViewMenuChecked(int entry, bool v) override { seen.push_back(std::to_string(entry) + (v ? "+" : "-")); }
    std::vector<bool> buttons;
    std::vector<std::string> seen;
};

class CommObjectsTest : public test::CommFixture {
protected:
    LONG Sessions() {
        // Starts at -1 so that a call which fails without setting it cannot pass for a real count.
        LONG n = -1;
        EXPECT_EQ(control->GetSessionCount(&n), S_OK);
        return n;
    }
};

TEST_F(CommObjectsTest, NormalStartFollowsIsOnline) {
    ViewShell shell;
    const std::vector<bool>& buttons = shell.buttons;
    app::SpecialSetActive = true;  // no set-up call in a normal start
    SelectCurrentConnection();
    // Peek reads the pointer without making an instance; after CloseAllConnections it gives null.
    EXPECT_EQ(CurrentComm.Get(), OnlineComm.Peek());
    app::IsOnline = false;
    SelectCurrentConnection();
    EXPECT_EQ(CurrentComm.Get(), OfflineComm.Peek());
    EXPECT_EQ(buttons, (std::vector<bool>{true, false}));
    EXPECT_EQ(Calls(u"System_SetLangEX"), 0);

    bool loaded = false;
    // IsOnline alone would now lead to OnlineComm, so staying on OfflineComm shows that the window
    // check comes first.
    app::Hooks().isMainWindowLoaded = [&loaded] { return loaded; };
    app::IsOnline = true;
    SelectCurrentConnection();  // the main window is not loaded yet: nothing changes
    EXPECT_EQ(CurrentComm.Get(), OfflineComm.Peek());
}

TEST_F(CommObjectsTest, HostStartPicksTheUnitInstance) {
    app::HostStartMode = 1;
    app::AmplifierType = 21;
    app::AmplifierSubKind = 2;
    // Slot 0 is left empty, so the index equals the number in the text: "K4" is at 4.
    app::KindTypeText = {"", "K1", "K2", "K3", "K4", "K5", "K6"};
    ViewShell shell;
    const std::vector<bool>& buttons = shell.buttons;

    CurrentKindTypeText = "K4";
    SelectCurrentConnection();
    EXPECT_EQ(CurrentComm.Get(), UnitComm[kUnit21Sub2][kOnlineSide].Peek());
    EXPECT_TRUE(app::IsOnline);

    // Set by hand, so that the selection below can be seen to clear it.
    DeviceLinkUp = true;
    CurrentKindTypeText = "no such kind";
    SelectCurrentConnection();
    EXPECT_EQ(CurrentComm.Get(), OfflineComm.Peek());
    EXPECT_FALSE(app::IsOnline);
    EXPECT_FALSE(DeviceLinkUp);

    // The kind text still matches nothing. Type 24 has an offline instance of its own, whereas
    // type 21 with sub-kind 2 fell back to the shared OfflineComm above.
    app::AmplifierType = 24;
    SelectCurrentConnection();
    EXPECT_EQ(CurrentComm.Get(), UnitComm[kUnit24][kOfflineSide].Peek());
    // Three selections give four updates, so one of them sets the button twice.
    EXPECT_EQ(buttons, (std::vector<bool>{true, true, false, false}));
}

TEST_F(CommObjectsTest, SetupAfterOpenChoosesTheFolderAndGroupCheck) {
    app::SpecialWorkFolder = "/special/";
    LONG ret = -1;
    // The recording server shows the folder and the flag each call handed over.
    const CommPtr recorded = RecordingServer(0);
    ASSERT_TRUE(recorded);
    struct Case {
        std::int16_t type, subKind;
        const char* folder;
        const char* calls;
    };
    // Sub-kind 3 ignores the given folder and takes the special one plus a name that depends on
    // the type. Otherwise the given folder is used, or the special one if it is empty. Type 23
    // also sets the group check, to 0 for sub-kind 3 and to 1 for sub-kind 0; type 20 makes no
    // such call.
    const Case cases[] = {
        {23, 3, "/given/", "System_SetLangEX(\"/special/KCTDDM\")\nParameter_SetGroupCheck(0)\n"},
        {23, 0, "/given/", "System_SetLangEX(\"/given/\")\nParameter_SetGroupCheck(1)\n"},
        {20, 3, "/given/", "System_SetLangEX(\"/special/KCADDM\")\n"},
        {20, 0, "", "System_SetLangEX(\"/special/\")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subKind));
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        // The recording grows from case to case, so its old length is cut off to leave only this
        // case's calls.
        const std::string before = RecordedCalls();
        EXPECT_TRUE(SetupAfterOpen(recorded.Get(), c.folder));
        EXPECT_EQ(RecordedCalls().substr(before.size()), c.calls);
    }

    ASSERT_EQ(Register("SvCommServer"), S_OK);  // the simulated amplifier again
    ASSERT_EQ(OnlineComm->Open(16, 2, &ret), S_OK);
    ASSERT_EQ(control->RefuseCommand(u"System_SetLangEX", static_cast<LONG>(0x80A00102)), S_OK);
    // A refused folder call makes the set-up return false, shows one message and takes the program
    // offline.
    EXPECT_FALSE(SetupAfterOpen(OnlineComm, ""));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    EXPECT_FALSE(app::IsOnline);
}

TEST_F(CommObjectsTest, CloseAllConnectionsClosesAndReleasesEveryInstance) {
    const LONG before = Sessions();  // the control's own object
    app::HostStartMode = 2;
    LONG ret = -1;
    ASSERT_EQ(OnlineComm->Open(14, 2, &ret), S_OK);
    DeviceLinkUp = DeviceLinkWasUp = DeviceLinkOpened = true;
    CloseAllConnections();
    // Only OnlineComm was opened, yet Close is counted 13 times: instances are closed whether or
    // not they were open.
    EXPECT_EQ(Calls(u"Close"), 13);
    EXPECT_EQ(Sessions(), before);
    EXPECT_EQ(OnlineComm.Peek(), nullptr);
    EXPECT_FALSE(DeviceLinkUp || DeviceLinkWasUp || DeviceLinkOpened);

    // Again: fresh instances are made, closed and released.
    CloseAllConnections();
    // The count was not reset, so this is 13 from each round.
    EXPECT_EQ(Calls(u"Close"), 26);
    EXPECT_EQ(Sessions(), before);

    // CurrentComm keeps its object until it is re-pointed.
    app::HostStartMode = 0;
    SelectCurrentConnection();
    CloseAllConnections();
    // CurrentComm holds a reference of its own, so one object outlives the closing until the Reset
    // below drops it.
    EXPECT_EQ(Sessions(), before + 1);
    CurrentComm.Reset();
    EXPECT_EQ(Sessions(), before);
}

TEST_F(CommObjectsTest, ViewRoutinesSetVisibilityAndMenuChecks) {
    ViewShell shell;
    const std::vector<std::string>& seen = shell.seen;
    ShowToolbar(1);
    ShowStatusBar(0);
    ShowSidePicture(-1);
    // Both 1 and -1 mean visible and 0 means hidden. Each routine changes the view first and then
    // the check of its menu entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"toolbar+", "0+", "status-", "1-", "side+", "2+"}));
}

}  // namespace
}  // namespace twr::comm

// Special data sets: the catalogue, the normal start's installation into
// "SpecialWork" and the host start's installation per station under "MltSpWork", on real folders.
#include "app/variant_sets.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/folder_state.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "platform/installation/installation.h"
#include "platform/registry/vb_settings.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) { return text::ReadFileBytes(p.string()); }
void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    text::WriteFileBytes(p.string(), bytes, false);
}

// One 42-byte record of "SpFile.idx".
std::string SetFileRecord(const std::string& type, char subKind, char buffer, const std::string& name) {
    std::string r = type + " " + subKind + " " + buffer + "    " + name;
    r.resize(40, ' ');
    return r + "\r\n";
}

// A catalogue record with the given set number text and folder field.
std::string CatalogueLine(const std::string& number, const std::string& name, const std::string& folder) {
    return "21,0," + name + "," + number + ",VX-RK-20B-S105-EXTRA,f6,f7,f8,f9,f10,f11,f12,f13,f14,f15," + folder +
           "\r\n";
}

class SpecialSetsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetFolderState();
        DataFolder = dataDir.string() + "/";
        SpecialWorkFolder = DataFolder;
        WorkFolder = (tempDir / "App" / "Log").string() + "/";
        fs::create_directories(WorkFolder);
        AmplifierType = 21;
        AmplifierSubKind = 0;
        BufferFlag = false;
        ASSERT_NE(LoadMessageFileIndex(), 0);
        for (int i = 0; i < 10; ++i) ui.PushButton(forms::IDOK);
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        scoped.reset();
        ResetFolderState();
        TwrFixture::TearDown();
    }
    // A set folder under the data folder with its version file and own files.
    fs::path MakeSet(const std::string& name, const std::string& version = "SP105\r\nVersion B2\r\n") {
        const fs::path folder = dataDir / "special" / name;
        fs::create_directories(folder);
        if (!version.empty()) Write(folder / "VERSION_TOKU.dat", version);
        Write(folder / "PrmDef21.dat", "set " + name);
        Write(folder / "paramet.idx", "set index " + name);
        return folder;
    }
    void Catalogue(const std::string& lines) { Write(dataDir / "KINDSDSP_TOKU.dat", lines); }
    void SetFiles(const std::string& records) { Write(dataDir / "SpFile.idx", records); }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(SpecialSetsTest, TheCatalogueKeepsItsFieldsAndItsFoldersStayInTheDataFolder) {
    Catalogue(
        "21,0,\"Special, long\", 105 ,VX-RK-20B-S105,a,b,c,d,e,f,g,h,i,j,special/SP105\r\n"
        "21,1,Drive,106,code,,,,,,,,,,,D:\\Sets\\SP106\r\n");
    ASSERT_TRUE(LoadSpecialKindsTable());
    ASSERT_EQ(SpecialKindsTable.size(), 2u);
    const SpecialKindRecord& r = SpecialKindsTable[0];
    EXPECT_EQ(r.modelName, "Special, long");
    EXPECT_EQ(r.setNumberText, "105");
    EXPECT_EQ(r.further[0], "a");
    EXPECT_EQ(r.further[9], "j");
    EXPECT_EQ(r.folder, DataFolder + "special/SP105/");
    EXPECT_EQ(SpecialKindsTable[1].folder, "/Sets/SP106/");  // a drive: used as given

    const std::pair<const char*, std::string> folders[] = {
        {"special/SP105", DataFolder + "special/SP105/"},
        {"special\\SP105\\", DataFolder + "special/SP105/"},
        {"../outside", ""},
        {"special/../../outside", ""},
        {"/etc", ""},
        {"\\\\host\\share", ""},
        {"", ""},
    };
    for (const auto& [field, folder] : folders) EXPECT_EQ(SpecialSetFolder(field), folder) << field;

    Catalogue("21,0,cut short\r\n");
    EXPECT_FALSE(LoadSpecialKindsTable());
    EXPECT_TRUE(SpecialKindsTable.empty());
    fs::remove(dataDir / "KINDSDSP_TOKU.dat");
    EXPECT_FALSE(LoadSpecialKindsTable());
}

// ---- the normal start

TEST_F(SpecialSetsTest, TheLastRecordOfTheNumberIsInstalledBesideTheWorkFolder) {
    MakeSet("SP105");
    MakeSet("OLD");
    Catalogue(CatalogueLine("3", "Other", "special/OLD") + CatalogueLine(" 105", "Old", "special/OLD") +
              CatalogueLine("105", "VX-RK-20B-S105", "special/SP105"));
    Write(dataDir / "needed.dat", "needed");
    Write(dataDir / "otherbuffer.dat", "buffer 1");
    SetFiles(SetFileRecord("21", '0', '0', "needed.dat") + SetFileRecord("21", '0', '1', "otherbuffer.dat") +
             SetFileRecord("22", '0', '0', "otherbuffer.dat"));
    // "Log" and "logs" both give the sibling "SpecialWork".
    for (const char* work : {"Log", "logs"}) {
        SCOPED_TRACE(work);
        WorkFolder = (tempDir / "App" / work).string() + "/";
        SpecialFlag = 105;
        EXPECT_EQ(InstallSpecialSet(), "");
        const fs::path folder = tempDir / "App" / "SpecialWork";
        EXPECT_EQ(SpecialWorkFolder, folder.string() + "/");
        EXPECT_EQ(SpecialEntryIndex, 3);
        EXPECT_EQ(SpecialModelName, "VX-RK-20B-S105");
        EXPECT_EQ(SpecialModelCode, "VX-RK-20B-S");
        EXPECT_EQ(SpecialVersionText, "Version B2");
        EXPECT_EQ(Read(folder / "PrmDef21.dat"), "set SP105");
        EXPECT_EQ(Read(folder / "paramet.idx"), "set index SP105");
        EXPECT_EQ(Read(folder / "needed.dat"), "needed");
        EXPECT_FALSE(fs::exists(folder / "otherbuffer.dat"));
        EXPECT_EQ(SpecialFlag, 105);
    }
    EXPECT_FALSE(fs::exists(tempDir / "App" / "lSpecialWork"));
}

TEST_F(SpecialSetsTest, AnEarlierRunsFilesGoOnlyWhenItLeftDatFiles) {
    const fs::path set = MakeSet("SP105");
    Catalogue(CatalogueLine("105", "S105", "special/SP105"));
    const fs::path work = tempDir / "App" / "SpecialWork";
    // Only "*.idx" files: kept, those of the set's names replaced.
    Write(work / "kept.idx", "earlier");
    Write(work / "paramet.idx", "earlier");
    fs::remove(set / "PrmDef21.dat");
    SpecialFlag = 105;
    EXPECT_EQ(InstallSpecialSet(), "");
    EXPECT_EQ(Read(work / "kept.idx"), "earlier");
    EXPECT_EQ(Read(work / "paramet.idx"), "set index SP105");
    // With "*.dat" files (read-only ones too) both kinds go first.
    Write(set / "PrmDef21.dat", "set SP105");
    Write(work / "stale.dat", "stale");
    fs::permissions(work / "stale.dat", fs::perms::owner_read);
    SpecialFlag = 105;
    EXPECT_EQ(InstallSpecialSet(), "");
    EXPECT_FALSE(fs::exists(work / "stale.dat"));
    EXPECT_FALSE(fs::exists(work / "kept.idx"));
    EXPECT_EQ(Read(work / "PrmDef21.dat"), "set SP105");
}

TEST_F(SpecialSetsTest, ASetThatCannotBeInstalledIsDroppedWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* message;
    };
    const Case cases[] = {
        {"no catalogue", [] {}, "9748"},
        {"no record", [this] { Catalogue(CatalogueLine("104", "S104", "special/SP105")); }, "9747"},
        {"no set folder", [this] { Catalogue(CatalogueLine("105", "S105", "special/NONE")); }, "9749"},
        {"outside the data folder", [this] { Catalogue(CatalogueLine("105", "S105", "../App")); }, "9749"},
        {"no version file",
         [this] {
             MakeSet("SP105", "");
             Catalogue(CatalogueLine("105", "S105", "special/SP105"));
         },
         "9748"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dataDir / "KINDSDSP_TOKU.dat");
        fs::remove_all(dataDir / "special");
        c.prepare();
        SpecialFlag = 105;
        ExtUnitNumber = 3;
        reg::SaveSetting(install::SettingsApp, install::SysFixSection, "SpecialFlg", "105");
        SpecialWorkFolder = "elsewhere/";
        EXPECT_EQ(InstallSpecialSet(), c.message);
        EXPECT_EQ(SpecialFlag, 0);
        EXPECT_EQ(ExtUnitNumber, 0);
        EXPECT_EQ(SpecialWorkFolder, DataFolder);
        EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::SysFixSection, "SpecialFlg", ""), "0");
        EXPECT_EQ(reg::GetSetting(install::SettingsApp, install::SysFixSection, "ExUnitNo", ""), "0");
    }
}

TEST_F(SpecialSetsTest, AVersionFileOfOneLineOrAMissingNeededFileIsARunTimeError) {
    MakeSet("SP105", "only one line\r\n");
    Catalogue(CatalogueLine("105", "S105", "special/SP105"));
    SpecialFlag = 105;
    try {
        InstallSpecialSet();
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, vb::VbErrInputPastEnd);
    }
    MakeSet("SP105");
    SetFiles(SetFileRecord("21", '0', '0', "missing.dat") + SetFileRecord("21", '0', '0', "../escape.dat"));
    try {
        InstallSpecialSet();
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, vb::VbErrFileNotFound);
    }
    SetFiles(SetFileRecord("21", '0', '0', "../escape.dat"));
    Write(tempDir / "escape.dat", "outside");
    EXPECT_THROW(InstallSpecialSet(), vb::VbError);
    EXPECT_FALSE(fs::exists(tempDir / "App" / "SpecialWork" / "escape.dat"));
}

// ---- the host start

class HostSpecialSetsTest : public SpecialSetsTest {
protected:
    void SetUp() override {
        SpecialSetsTest::SetUp();
        HostStartMode = 1;
        HostToolKind = 0;
        HostToolCode = "KT1P";
        HostStartStation = "3";
        HostStationList = {"3", "5", ""};
        HostStationTypes = {"21", "21", ""};
        HostStationSubKinds = {"0", "0", ""};
        HostStationModels = {"VX-RK-20B", "VX-RK-20B", ""};
        image.assign(32 * kSharedStationBlockBytes, '\0');
        MakeSet("SP105");
        Catalogue(CatalogueLine("105", "VX-RK-20B-S105", "special/SP105") +
                  CatalogueLine("106", "VX-RK-20B-S106", "special/SP106"));
        ASSERT_TRUE(LoadSpecialKindsTable());
        Write(dataDir / "needed.dat", "needed");
        SetFiles(SetFileRecord("21", '0', '1', "needed.dat"));  // the buffer is not compared here
    }
    // The special code of a station: byte 479 the first two digits, byte 478 the last two.
    void Code(int station, unsigned char high, unsigned char low) {
        image[static_cast<std::size_t>(station - 1) * kSharedStationBlockBytes + 478] = static_cast<char>(low);
        image[static_cast<std::size_t>(station - 1) * kSharedStationBlockBytes + 479] = static_cast<char>(high);
    }
    void Install() {
        Write(fs::path(WorkFolder) / "KT1P" / "svparaH.bin", image);
        HostParamImage = image;
        InstallHostSpecialSets(message, stations);
    }
    fs::path HostFolder() const { return tempDir / "App" / "MltSpWork" / "KT1P"; }
    // Bytes 478 and 479 of a station's block as the image holds them now.
    std::string CodeBytes(int station) const {
        const std::string now =
            HostToolKind != 0 ? HostParamImage : Read(fs::path(WorkFolder) / "KT1P" / "svparaH.bin");
        return now.substr(static_cast<std::size_t>(station - 1) * kSharedStationBlockBytes + 478, 2);
    }
    static std::string Bytes(char low, char high) { return std::string{low, high}; }

    std::string image;
    std::string message;
    std::string stations;
};

TEST_F(HostSpecialSetsTest, AStationGetsTheSetItsBlockNames) {
    Code(3, 1, 5);
    Install();
    EXPECT_EQ(message, "");
    ASSERT_EQ(SpecialStationTable.size(), 2u);
    const SpecialStationEntry& three = SpecialStationTable[0];
    EXPECT_EQ(three.specialNumber, 105);
    EXPECT_EQ(three.workFolder, HostFolder().string() + "/3/");
    EXPECT_EQ(three.versionText, "Version B2");
    EXPECT_EQ(SpecialStationTable[1].specialNumber, 0);
    EXPECT_EQ(SpecialStationTable[1].workFolder, DataFolder);
    EXPECT_TRUE(SpecialSetActive);
    EXPECT_EQ(Read(HostFolder() / "3" / "PrmDef21.dat"), "set SP105");
    EXPECT_EQ(Read(HostFolder() / "3" / "needed.dat"), "needed");
    EXPECT_FALSE(fs::exists(HostFolder() / "5"));
    EXPECT_EQ(HostStationModels[0], "VX-RK-20B-S105");
    EXPECT_EQ(HostStationModels[1], "VX-RK-20B");
    // Station 3 is the current one.
    EXPECT_EQ(SpecialFlag, 105);
    EXPECT_EQ(SpecialWorkFolder, three.workFolder);
    EXPECT_EQ(SpecialModelCode, "VX-RK-20B-S");
    EXPECT_EQ(SpecialEntryIndex, 1);
    ASSERT_EQ(SpecialSetList.size(), 1u);
    EXPECT_EQ(SpecialSetCount, 1);
    EXPECT_FALSE(HostTransferBusy);
    EXPECT_EQ(CodeBytes(3), Bytes(5, 1));  // the image keeps the code
}

TEST_F(HostSpecialSetsTest, TwoStationsOfOneSetGetTwoFoldersAndOneListEntry) {
    Code(3, 1, 5);
    Code(5, 1, 5);
    HostToolKind = 1;  // the image as the host's data block, the folder by its id
    HostIdText = "07255";
    HostStartStation = "0";
    Install();
    const fs::path host = tempDir / "App" / "MltSpWork" / "07255";
    EXPECT_EQ(Read(host / "3" / "PrmDef21.dat"), "set SP105");
    EXPECT_EQ(Read(host / "5" / "PrmDef21.dat"), "set SP105");
    ASSERT_EQ(SpecialSetList.size(), 1u);
    EXPECT_EQ(SpecialSetList[0].workFolder, host.string() + "/3/");
    // "0": the first station is current.
    EXPECT_EQ(SpecialWorkFolder, host.string() + "/3/");
    EXPECT_EQ(SpecialEntryIndex, 1);
}

TEST_F(HostSpecialSetsTest, TheCurrentStationsIndexCountsOnlyStationsWithASet) {
    HostStationList = {"2", "3", "5", ""};
    HostStationTypes = {"21", "21", "21", ""};
    HostStationSubKinds = {"0", "0", "0", ""};
    HostStationModels = {"", "", "", ""};
    Code(3, 1, 5);
    Code(5, 1, 5);
    Hooks().currentStationKey = [] { return std::string("5"); };
    Install();
    Hooks().currentStationKey = nullptr;
    EXPECT_EQ(SpecialWorkFolder, HostFolder().string() + "/5/");
    EXPECT_EQ(SpecialEntryIndex, 2);
}

TEST_F(HostSpecialSetsTest, ASetWithoutItsVersionFileIsDroppedForThatStationOnly) {
    const fs::path set106 = MakeSet("SP106", "");
    Code(3, 1, 5);
    Code(5, 1, 6);
    Install();
    EXPECT_EQ(message, "0339");
    EXPECT_EQ(stations, "5");
    EXPECT_EQ(CodeBytes(5), Bytes(0, 0));
    EXPECT_EQ(CodeBytes(3), Bytes(5, 1));
    EXPECT_EQ(SpecialStationTable[1].specialNumber, 0);
    EXPECT_EQ(SpecialStationTable[1].workFolder, DataFolder);
    EXPECT_EQ(SpecialStationTable[0].specialNumber, 105);
    EXPECT_TRUE(fs::exists(HostFolder() / "3" / "PrmDef21.dat"));
    EXPECT_FALSE(fs::exists(HostFolder() / "5"));
}

TEST_F(HostSpecialSetsTest, NoCatalogueOrABusyTransferInstallsNothing) {
    Code(3, 1, 5);
    Code(5, 1, 5);
    HostTransferBusy = true;
    Install();
    EXPECT_EQ(message, "0338");
    EXPECT_FALSE(fs::exists(HostFolder()));
    EXPECT_TRUE(HostTransferBusy);

    HostTransferBusy = false;
    fs::remove(dataDir / "KINDSDSP_TOKU.dat");
    Install();
    EXPECT_EQ(message, "0349");
    EXPECT_FALSE(SpecialSetActive);
    EXPECT_EQ(CodeBytes(3), Bytes(0, 0));
    EXPECT_EQ(CodeBytes(5), Bytes(0, 0));
    EXPECT_FALSE(fs::exists(HostFolder()));
}

TEST_F(HostSpecialSetsTest, ARunTimeErrorResetsEveryStation) {
    SetFiles(SetFileRecord("21", '0', '0', "missing.dat"));
    Code(3, 1, 5);
    Install();
    EXPECT_EQ(message, "0350");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_FALSE(SpecialSetActive);
    EXPECT_EQ(SpecialFlag, 0);
    EXPECT_EQ(SpecialSetCount, 0);
    EXPECT_EQ(SpecialWorkFolder, DataFolder);
    EXPECT_FALSE(HostTransferBusy);
    EXPECT_EQ(CodeBytes(3), Bytes(0, 0));
}

TEST_F(HostSpecialSetsTest, TheHostFolderIsRemovedOnlyInsideMltSpWorkAndLinksAreNotFollowed) {
    const fs::path target = tempDir / "precious";
    Write(target / "keep.dat", "keep");
    Write(tempDir / "App" / "MltSpWork" / "other" / "keep.dat", "another host");
    Write(HostFolder() / "9" / "old.dat", "old");
    fs::create_directory_symlink(target, HostFolder() / "link");
    Code(3, 1, 5);
    Install();
    EXPECT_EQ(message, "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(HostFolder() / "link")));
    EXPECT_FALSE(fs::exists(HostFolder() / "9"));
    EXPECT_EQ(Read(target / "keep.dat"), "keep");
    EXPECT_TRUE(fs::exists(tempDir / "App" / "MltSpWork" / "other" / "keep.dat"));

    // A host of generation 1 without an id: nothing is deleted or made, the sets are dropped.
    HostToolKind = 1;
    for (const char* id : {"", "..", "a/b"}) {
        SCOPED_TRACE(id);
        HostIdText = id;
        Install();
        EXPECT_EQ(message, "0350");
        EXPECT_TRUE(fs::exists(tempDir / "App" / "MltSpWork" / "other" / "keep.dat"));
        EXPECT_TRUE(fs::exists(HostFolder() / "3" / "PrmDef21.dat"));
        RemoveHostSpecialFolder();
        EXPECT_TRUE(fs::exists(tempDir / "App" / "MltSpWork"));
    }
    // "MltSpWork" that is a link leads nowhere.
    fs::remove_all(tempDir / "App" / "MltSpWork");
    fs::create_directory_symlink(tempDir / "precious", tempDir / "App" / "MltSpWork");
    Write(target / "keep" / "x.dat", "x");
    HostIdText = "keep";
    RemoveHostSpecialFolder();
    EXPECT_TRUE(fs::exists(target / "keep" / "x.dat"));
}

TEST_F(HostSpecialSetsTest, ANormalStartInstallsNothingForTheHost) {
    HostStartMode = 0;
    Code(3, 1, 5);
    Install();
    EXPECT_EQ(message, "");
    EXPECT_TRUE(SpecialStationTable.empty());
}

}  // namespace
}  // namespace twr::app

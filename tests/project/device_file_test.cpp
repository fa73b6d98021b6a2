// Device files and the device-setting table, on the generated data folder of type 21 (inputs
// PD03-PD06, outputs PD07-PD09, the automatic-selection parameter PD01, with an extension unit
// its inputs PD13-PD16 and outputs PD17-PD18): what the table is built from, what a device file
// holds, and what a refused, short or failing file leaves behind.
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <fstream>
#include <optional>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "params/param_definition.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/line_file.h"
#include "platform/vbrt/vb_file.h"
#include "project/device_file.h"
#include "project/hooks.h"
#include "support/file_bytes.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"

namespace twr::project {
namespace {

using app::DevSetTable;
using app::ParamRecord;

constexpr std::size_t kRecord = 124;

// A table entry as one comparable text.
std::string Text(const ParamRecord& r) {
    return r.Symbol + "|" + r.Abbrev + "|" + r.Name + "|" + r.Value + "|" + r.Unit + "|" + r.Range + "|" + r.LineEnd;
}
std::vector<std::string> Texts(const std::vector<ParamRecord>& table) {
    std::vector<std::string> t;
    for (const ParamRecord& r : table) t.push_back(Text(r));
    return t;
}
std::vector<std::string> Symbols(const std::vector<ParamRecord>& table) {
    std::vector<std::string> s;
    for (std::size_t i = 1; i < table.size(); ++i) s.push_back(table[i].Symbol);
    return s;
}

using test::ReadBytes;
using test::WriteBytes;
std::vector<std::string> Records(const std::string& bytes) {
    std::vector<std::string> r;
    for (std::size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) r.push_back(bytes.substr(at, kRecord));
    return r;
}
std::string Join(const std::vector<std::string>& records) {
    std::string all;
    for (const std::string& r : records) all += r;
    return all;
}
std::string Field(const std::string& record, std::size_t start, std::size_t width) {
    std::string f = record.substr(start - 1, width);
    while (!f.empty() && f.back() == ' ') f.pop_back();
    return f;
}

// What the device windows were asked to do.
struct WindowLog {
    std::string label = "C:/old/label.prd";
    int refreshes = 0;
};

class DeviceFileTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAll();
        testrun::WireModelTableRoutines();
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        for (const char* name : {"message.idx", "dispchr.idx"}) {
            if (!std::filesystem::exists(dataDir / name)) std::ofstream(dataDir / name).flush();
        }
        scoped.emplace(ui);
        folder = tempDir / "project one";
        std::filesystem::create_directories(folder);
        LoadModel(21, 0, 0);
    }
    void TearDown() override {
        scoped.reset();
        ResetAll();
        TwrFixture::TearDown();
    }
    static void ResetAll() {
        app::ResetAppState();
        app::ResetStartState();
        app::ResetStartup();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetMessageService();
        app::ResetScreenTextService();
        params::ResetParamDefinitions();
        testrun::ResetPointTableState();
        vb::ResetFileState();
        ResetDeviceFileState();
        app::ResetWindowFileOperations();
    }

    // Loads the model tables of a type with extension unit number `unit` (1 = unit type 1).
    void LoadModel(std::int16_t type, std::int16_t subKind, std::int16_t unit) {
        app::AmplifierType = type;
        app::AmplifierSubKind = subKind;
        app::ExtUnitNumber = unit;
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        ASSERT_TRUE(ui.Requests().empty());
    }

    std::string MessageText(const std::string& number) {
        for (const std::string& line : text::ReadAllLines((dataDir / "message.dat").string())) {
            if (line.rfind(number + " ", 0) == 0) return line.substr(line.find(' ', 5) + 1);
        }
        return "?";
    }
    // The messages shown so far, by number (for the ones the tests expect), then forgotten.
    std::vector<std::string> Shown() {
        std::vector<std::string> numbers;
        for (const auto& r : ui.Requests()) {
            std::string number = "?";
            for (const char* n : {"0012", "0039", "0252", "9752", "9753"}) {
                if (r.text.rfind(MessageText(n), 0) == 0) number = n;
            }
            numbers.push_back(number);
        }
        ui.Clear();
        return numbers;
    }
    void Answer(int count) {
        for (int i = 0; i < count; ++i) ui.PushButton(app::kButtonOk);
    }

    // The definition entry of a parameter as the table holds it.
    ParamRecord Definition(const std::string& group, const std::string& number) {
        ParamRecord r;
        EXPECT_EQ(
            params::LookupParameterDefinition(group, number, r.Symbol, r.Abbrev, r.Name, r.Unit, r.Range, r.Value), -1);
        r.LineEnd = "\r\n";
        return r;
    }

    std::filesystem::path File(const std::string& name) const { return folder / name; }
    // Saves the table to a file of the project folder.
    void Save(const std::string& name) {
        app::SelectedFilePath = File(name).string();
        ASSERT_EQ(PrdFileSave(), -1);
    }
    bool Load(const std::string& name) {
        app::SelectedFilePath = File(name).string();
        return LoadDeviceSettings(2);
    }
    void HookWindows(WindowLog& log) {
        Hooks().fileLabelCaption = [&log] { return log.label; };
        Hooks().setFileLabelCaption = [&log](const std::string& caption) { log.label = caption; };
        Hooks().refreshDeviceWindows = [&log] { ++log.refreshes; };
    }

    forms::ScriptedUi ui;
    std::optional<forms::ScopedUi> scoped;
    std::filesystem::path folder;
};

const std::vector<std::string> kBaseOrder = {"PD01", "PD03", "PD04", "PD05", "PD06", "PD07", "PD08", "PD09"};
const std::vector<std::string> kUnitOrder = {"PD01", "PD03", "PD04", "PD05", "PD06", "PD07", "PD08",
                                             "PD09", "PD13", "PD14", "PD15", "PD16", "PD17", "PD18"};

TEST_F(DeviceFileTest, ANewProjectsDeviceFileHoldsTheInitialValuesHeaderFirst) {
    ASSERT_EQ(CreateProjectDeviceFile(folder.string()), -1);
    EXPECT_TRUE(app::SelectedFilePath.empty());
    const std::string bytes = ReadBytes(folder / "device.prd");
    ASSERT_EQ(bytes.size(), 9 * kRecord);
    const std::vector<std::string> records = Records(bytes);
    EXPECT_EQ(records[0], std::string("21    0         0") + std::string(105, ' ') + "\r\n");
    EXPECT_EQ(Symbols(DevSetTable), kBaseOrder);
    for (std::size_t k = 1; k < records.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string number = Field(records[k], 3, 2);
        const ParamRecord d = Definition("3", number);
        EXPECT_EQ(Field(records[k], 1, 6), d.Symbol);
        EXPECT_EQ(Field(records[k], 7, 10), d.Abbrev);
        EXPECT_EQ(Field(records[k], 17, 60), d.Name);
        EXPECT_EQ(Field(records[k], 77, 10), d.Value);
        EXPECT_EQ(Field(records[k], 87, 15), d.Unit);
        EXPECT_EQ(Field(records[k], 102, 21), d.Range);
        EXPECT_EQ(records[k].substr(122), "\r\n");
    }
    EXPECT_EQ(Field(records[2], 77, 10), "000A0Ah");  // PD03's initial value
}

TEST_F(DeviceFileTest, ASavedTableComesBackUnchangedAndSavesToTheSameBytes) {
    LoadModel(21, 0, 1);  // with the extension unit
    ASSERT_TRUE(LoadDeviceSettings(1));
    DevSetTable[2].Value = "001B0Ah";  // PD03
    DevSetTable[13].Value = "0021h";   // PD17
    const std::vector<std::string> saved = Texts(DevSetTable);
    ASSERT_EQ(SaveProjectDeviceFile(folder.string()), -1);
    ASSERT_TRUE(LoadDeviceSettings(1));  // back to the initial values
    ASSERT_TRUE(OpenProjectDeviceFile(folder.string()));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Texts(DevSetTable), saved);
    Save("again.prd");
    EXPECT_EQ(ReadBytes(File("again.prd")), ReadBytes(folder / "device.prd"));

    // A project whose table was never filled saves the initial values.
    DevSetTable.assign(15, ParamRecord{});
    ASSERT_EQ(SaveProjectDeviceFile(folder.string()), -1);
    ASSERT_TRUE(OpenProjectDeviceFile(folder.string()));
    EXPECT_EQ(DevSetTable[2].Value, "000A0Ah");
}

// Each shipped model's table saved and read back: the save's own order is one the reader takes.
TEST_F(DeviceFileTest, EveryModelsSavedTableReadsBack) {
    for (int type = 20; type <= 25; ++type) {
        for (int unit : {0, 1}) {
            SCOPED_TRACE(std::to_string(type) + " unit " + std::to_string(unit));
            LoadModel(type, 0, unit);
            ASSERT_TRUE(LoadDeviceSettings(1));
            for (std::size_t k = 1; k < DevSetTable.size(); ++k) DevSetTable[k].Value = std::to_string(k) + "h";
            const std::vector<std::string> saved = Texts(DevSetTable);
            Save("model.prd");
            ASSERT_TRUE(LoadDeviceSettings(1));
            Answer(2);
            EXPECT_TRUE(Load("model.prd"));
            ui.Clear();
            EXPECT_EQ(Texts(DevSetTable), saved);
        }
    }
}

TEST_F(DeviceFileTest, InputsAndOutputsComeBackInTableOrderTheOtherRecordsByPosition) {
    LoadModel(21, 0, 1);
    ASSERT_TRUE(LoadDeviceSettings(1));
    Save("ordered.prd");
    std::vector<std::string> r = Records(ReadBytes(File("ordered.prd")));
    // Inputs PD03-PD06 at 2-5 reversed, outputs PD07-PD09 at 6-8 rotated.
    std::swap(r[2], r[5]);
    std::swap(r[3], r[4]);
    std::rotate(r.begin() + 6, r.begin() + 7, r.begin() + 9);
    WriteBytes(File("shuffled.prd"), Join(r));
    ASSERT_TRUE(Load("shuffled.prd"));
    EXPECT_EQ(Symbols(DevSetTable), kUnitOrder);
    // The unit's records stay where they are: PD14 at PD13's place is no table of this model.
    std::swap(r[9], r[10]);
    WriteBytes(File("unit.prd"), Join(r));
    const std::vector<std::string> before = Texts(DevSetTable);
    Answer(1);
    EXPECT_FALSE(Load("unit.prd"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Texts(DevSetTable), before);

    // One record by its index: the header, a reordered input, and past the end the last record.
    ParamRecord record;
    std::int64_t count = 0;
    ASSERT_TRUE(PrdRecordsRead("3", record, count));
    EXPECT_EQ(count, 15);
    EXPECT_EQ(record.Symbol, "PD04");
    ASSERT_TRUE(PrdRecordsRead("40", record, count));
    EXPECT_EQ(record.Symbol, "PD18");
    ASSERT_TRUE(PrdRecordsRead("0", record, count));
    EXPECT_EQ(record.Symbol, "21");
    EXPECT_EQ(record.Name, "1");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DeviceFileTest, AFileOfAnotherModelOrAnEmptyFileIsRefusedAndChangesNothing) {
    LoadModel(23, 0, 0);  // types 20 and 23 show the file in the device window's label
    ASSERT_TRUE(LoadDeviceSettings(1));
    DevSetTable[3].Value = "000B0Ch";
    Save("mine.prd");
    const std::string mine = ReadBytes(File("mine.prd"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"another type", "21" + mine.substr(2)},
        {"another sub-kind", mine.substr(0, 6) + "1" + mine.substr(7)},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(File("other.prd"), c.bytes);
        WindowLog log;
        HookWindows(log);
        DevFileDsp = false;
        const std::vector<std::string> before = Texts(DevSetTable);
        app::SelectedFilePath = File("other.prd").string();
        Answer(1);
        RegisterDeviceWindowFiles();
        EXPECT_EQ(app::FindWindowFileOperations(16)->open(), -1);  // refused: the menus stay
        EXPECT_EQ(Shown(), std::vector<std::string>{"0252"});
        EXPECT_EQ(Texts(DevSetTable), before);
        EXPECT_EQ(log.label, "C:/old/label.prd");  // shown the path, then given its caption back
        EXPECT_EQ(log.refreshes, 0);
        EXPECT_FALSE(DevFileDsp);
    }
}

// A file cut inside a record, or one that is no file at all, is damaged: "0039" (error 321) and
// the table as it was. A file of whole records that stops early is a short file (below).
TEST_F(DeviceFileTest, ADamagedFileIsRefusedAndChangesNothing) {
    LoadModel(23, 0, 0);
    ASSERT_TRUE(LoadDeviceSettings(1));
    DevSetTable[3].Value = "000B0Ch";
    Save("mine.prd");
    const std::string mine = ReadBytes(File("mine.prd"));
    std::filesystem::create_directory(File("folder.prd"));
    ASSERT_EQ(mkfifo(File("pipe.prd").c_str(), 0600), 0);
    struct Case {
        std::string name;
        std::size_t cut;  // bytes kept of the whole file; npos: the file as it stands
        const char* message;
    };
    const Case cases[] = {
        {"0 bytes", 0, "0252"},
        {"50 bytes", 50, "0039"},
        {"the header only", 124, nullptr},
        {"125 bytes", 125, "0039"},
        {"200 bytes", 200, "0039"},
        {"a partial last record", mine.size() - 10, "0039"},
        {"folder.prd", std::string::npos, "0039"},
        {"pipe.prd", std::string::npos, "0039"},
        // Whole records that are not the model's parameters at their places.
        {"zeroed.prd", std::string::npos, "0039"},
        {"zeroed-header.prd", std::string::npos, "0252"},
        {"symbol.prd", std::string::npos, "0039"},
        {"number.prd", std::string::npos, "0039"},
    };
    std::string zeroed = mine;
    std::fill(zeroed.begin() + 3 * 124 + 40, zeroed.end(), '\0');
    WriteBytes(File("zeroed.prd"), zeroed);
    WriteBytes(File("zeroed-header.prd"), std::string(mine.size(), '\0'));
    std::string symbol = mine;
    symbol[2 * 124 + 1] = 'X';  // the second entry's group letter
    WriteBytes(File("symbol.prd"), symbol);
    std::string number = mine;
    number[4 * 124 + 2] = '7';  // the fourth entry's number
    WriteBytes(File("number.prd"), number);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        if (c.cut != std::string::npos) {
            name = "cut.prd";
            WriteBytes(File(name), mine.substr(0, c.cut));
        }
        const std::vector<std::string> before = Texts(DevSetTable);
        Answer(1);
        EXPECT_EQ(Load(name), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
            EXPECT_EQ(Texts(DevSetTable), before);
        } else {
            EXPECT_TRUE(Shown().empty());
        }
        ParamRecord record;
        std::int64_t count = 0;
        Answer(1);
        // One record by its index is read as it stands; only the table needs every place.
        const bool wholeRecords = c.name.find(".prd") != std::string::npos && c.name != "folder.prd" &&
                                  c.name != "pipe.prd" && c.name != "zeroed-header.prd";
        EXPECT_EQ(PrdRecordsRead("1", record, count), c.message == nullptr || wholeRecords);
        ui.Clear();
        EXPECT_FALSE(vb::IsFileOpen(1));
    }
}

TEST_F(DeviceFileTest, TheFileMenuLoadsIntoTheDeviceWindowsAndSavesFromThem) {
    LoadModel(23, 0, 0);
    RegisterDeviceWindowFiles();
    const app::WindowFileOperations* menu = app::FindWindowFileOperations(16);
    ASSERT_TRUE(menu && menu->open && menu->save);
    ASSERT_TRUE(LoadDeviceSettings(1));
    DevSetTable[6].Value = "0005h";
    Save("good.prd");
    const std::vector<std::string> saved = Texts(DevSetTable);
    ASSERT_TRUE(LoadDeviceSettings(1));
    WindowLog log;
    HookWindows(log);
    app::SelectedFilePath = File("good.prd").string();
    EXPECT_EQ(menu->open(), 3);  // the menus' window state after a loaded file
    EXPECT_EQ(Texts(DevSetTable), saved);
    EXPECT_TRUE(DevFileDsp);
    EXPECT_EQ(log.refreshes, 1);
    EXPECT_EQ(log.label, File("good.prd").string());
    EXPECT_EQ(PreviousDeviceFileLabel, "C:/old/label.prd");

    // Save shows the new path in the label.
    app::SelectedFilePath = File("copy.prd").string();
    menu->save();
    EXPECT_EQ(log.label, File("copy.prd").string());
    EXPECT_EQ(ReadBytes(File("copy.prd")), ReadBytes(File("good.prd")));
}

TEST_F(DeviceFileTest, ExtensionUnitOfTheSystemAndOfTheFileDisagree) {
    // Saved without the unit, loaded with it: "9753", the unit areas from the definitions.
    ASSERT_TRUE(LoadDeviceSettings(1));
    DevSetTable[2].Value = "001B0Ah";
    Save("base.prd");
    LoadModel(21, 0, 1);
    Answer(1);
    ASSERT_TRUE(Load("base.prd"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9753"});
    EXPECT_EQ(Symbols(DevSetTable), kUnitOrder);
    EXPECT_EQ(DevSetTable[0].Name, "0");  // the file's "no unit" is kept
    EXPECT_EQ(DevSetTable[2].Value, "001B0Ah");
    for (std::size_t k = 9; k < DevSetTable.size(); ++k) {
        EXPECT_EQ(Text(DevSetTable[k]), Text(Definition("3", DevSetTable[k].Symbol.substr(2)))) << k;
    }

    // Saved with the unit, loaded without it: "9752", the base areas only.
    ASSERT_TRUE(LoadDeviceSettings(1));
    DevSetTable[2].Value = "001B0Ah";
    DevSetTable[13].Value = "0021h";
    Save("unit.prd");
    LoadModel(21, 0, 0);
    Answer(1);
    ASSERT_TRUE(Load("unit.prd"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9752"});
    EXPECT_EQ(Symbols(DevSetTable), kBaseOrder);
    EXPECT_EQ(DevSetTable[0].Name, "0");
    EXPECT_EQ(DevSetTable[2].Value, "001B0Ah");
}

TEST_F(DeviceFileTest, AShortFileTakesTheMissingEntriesFromTheDefinitions) {
    ASSERT_TRUE(LoadDeviceSettings(1));
    for (std::size_t k = 1; k < DevSetTable.size(); ++k) DevSetTable[k].Value = "0011h";
    Save("full.prd");
    const std::vector<std::string> r = Records(ReadBytes(File("full.prd")));
    WriteBytes(File("short.prd"), Join({r[0], r[1], r[2], r[3]}));  // header, PD01, PD03, PD04
    ASSERT_TRUE(Load("short.prd"));
    EXPECT_EQ(Symbols(DevSetTable), kBaseOrder);
    for (std::size_t k = 1; k < DevSetTable.size(); ++k) {
        SCOPED_TRACE(DevSetTable[k].Symbol);
        if (k <= 3) {
            EXPECT_EQ(DevSetTable[k].Value, "0011h");
        } else {
            EXPECT_EQ(Text(DevSetTable[k]), Text(Definition("3", DevSetTable[k].Symbol.substr(2))));
        }
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DeviceFileTest, AFailingDefinitionLookupKeepsThePreviousTable) {
    ASSERT_TRUE(LoadDeviceSettings(1));
    DevSetTable[2].Value = "001B0Ah";
    Save("base.prd");
    const std::vector<std::string> before = Texts(DevSetTable);
    // The list's third input names a group the model does not have.
    app::DiParamGroup[2] = "9";
    Answer(1);
    EXPECT_FALSE(LoadDeviceSettings(1));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Texts(DevSetTable), before);

    // The same past the header of a file too short to hold that input.
    const std::vector<std::string> r = Records(ReadBytes(File("base.prd")));
    WriteBytes(File("short.prd"), Join({r[0], r[1], r[2]}));
    Answer(1);
    EXPECT_FALSE(Load("short.prd"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Texts(DevSetTable), before);
}

TEST_F(DeviceFileTest, AFailedWriteKeepsTheOldFileAndAShorterTableLeavesNoStaleRecords) {
    LoadModel(21, 0, 1);
    ASSERT_TRUE(LoadDeviceSettings(1));
    Save("device.prd");
    const std::string longer = ReadBytes(File("device.prd"));
    ASSERT_EQ(longer.size(), 15 * kRecord);

    // A shorter table over the longer file: exactly its own records.
    LoadModel(21, 0, 0);
    ASSERT_TRUE(LoadDeviceSettings(1));
    Save("device.prd");
    const std::string shorter = ReadBytes(File("device.prd"));
    EXPECT_EQ(shorter.size(), 9 * kRecord);
    EXPECT_EQ(shorter, longer.substr(0, 9 * kRecord).replace(16, 1, "0"));  // the header's unit number

    // A write that fails part-way (the file-size limit stops it after 1000 bytes): "0012", and
    // the old file stays as it was, with no temporary file left beside it.
    LoadModel(21, 0, 1);
    ASSERT_TRUE(LoadDeviceSettings(1));
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    app::SelectedFilePath = File("device.prd").string();
    Answer(1);
    const std::int16_t result = PrdFileSave();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_EQ(ReadBytes(File("device.prd")), shorter);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1u);

    // A path under a regular file cannot be written at all.
    app::SelectedFilePath = (File("device.prd") / "inner.prd").string();
    Answer(1);
    EXPECT_EQ(PrdFileSave(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_EQ(ReadBytes(File("device.prd")), shorter);
}

}  // namespace
}  // namespace twr::project

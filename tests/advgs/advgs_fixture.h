// The advanced gain search's tests start here: the first step of the fixture ladder with the
// data folder and a fresh work folder set, a scripted Ui that answers OK, and writers of small
// definition, parameter, channel and motor files.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::test {

class AdvgsFixture : public TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        workDir = tempDir / "work";
        std::filesystem::create_directories(workDir);
        app::WorkFolder = workDir.string() + "/";
        for (int i = 0; i < 40; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        scoped.reset();
        TwrFixture::TearDown();
    }

    std::vector<std::string> Shown() const { return ShownMessages(ui, dataDir); }

    // Text padded with blanks (or cut) to `width`.
    static std::string Field(const std::string& text, std::size_t width) {
        std::string f = text.substr(0, width);
        f.resize(width, ' ');
        return f;
    }
    // A 124-byte definition record.
    static std::string DefRecord(const std::string& symbol, const std::string& abbrev, const std::string& range,
                                 const std::string& value, const std::string& name = "name",
                                 const std::string& unit = "unit") {
        return Field(symbol, 6) + Field(abbrev, 10) + Field(name, 60) + Field(unit, 15) + Field(range, 21) +
               Field(value, 10) + "\r\n";
    }
    // A 124-byte parameter-file record (the value right after the name).
    static std::string PrmRecord(const std::string& symbol, const std::string& abbrev, const std::string& range,
                                 const std::string& value, const std::string& name = "name",
                                 const std::string& unit = "unit") {
        return Field(symbol, 6) + Field(abbrev, 10) + Field(name, 60) + Field(value, 10) + Field(unit, 15) +
               Field(range, 21) + "\r\n";
    }
    void WriteFile(const std::filesystem::path& path, const std::vector<std::string>& records) const {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& r : records) out << r;
    }
    // The model's definition file replaced by the records given (in SpecialWorkFolder).
    void UseDefinitions(const std::vector<std::string>& records) {
        app::ParamDefFile = "TestDef.dat";
        WriteFile(dataDir / app::ParamDefFile, records);
    }

    std::filesystem::path workDir;
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

}  // namespace twr::test

// The fixture of the tuning routines' tests: the simulated type-20 amplifier through the real
// communication path, with the tuning list the data folder's generator wrote, a shell that records
// the busy pointer and a tuning window host with the members the routines set.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/com/oleauto.h"
#include "support/comm_fixture.h"
#include "tuning/tuning_state.h"
#include "tuning/window_host.h"

namespace twr::tuning {

constexpr LONG kRefused = static_cast<LONG>(0x80010014);

// Records the busy pointer the controller asks for.
struct PointerShell : app::MainShell {
    std::vector<bool> pointer;
    void SetBusyPointer(bool busy) override { pointer.push_back(busy); }
};

// A tuning window with the members the routines set.
struct TestHost : TuningWindowHost {
    std::int16_t check = 0;  // the gain-switching box
    std::string picture;
    bool writeEnabled = true;
    std::int32_t buttonColor = 0;
    int offline = 0;
    std::vector<std::pair<bool, int>> timer;  // each setting of the monitor timer
    std::string Name() const override { return "TunMnul_frm"; }
    void SetContinuousWritePicture(const std::string& path) override { picture = path; }
    void SetWriteButtonEnabled(bool enabled) override { writeEnabled = enabled; }
    void SetContinuousWriteButtonColor(std::int32_t color) override { buttonColor = color; }
    void ShowOfflineDisplay() override { ++offline; }
    void SetMonitorTimer(bool enabled, int intervalMs) override { timer.emplace_back(enabled, intervalMs); }
    int WindowHeight() const override { return 3000; }
    std::int16_t GainSwitchingCheck() const override { return check; }
};

// The amplifier's call log since it was last cleared (it is cleared now).
inline std::string TakeCallLog(svcomm::ISvSimControl& control) {
    BSTR log = nullptr;
    EXPECT_EQ(control.GetCallLog(&log), S_OK);
    std::string text = com::BstrToUtf8(log);
    SysFreeString(log);
    EXPECT_EQ(control.ClearCallLog(), S_OK);
    return text;
}

// The tuning items (the lowest of a parameter that two items name; -1 for none) of the calls of
// `member` in a call log, in order: Parameter_GetData2(kind, group, number),
// Parameter_SetData2(group, number, value); a number below 1 (the start of a group's values) is
// no item.
inline std::vector<int> TuningItemsInLog(const std::string& log, const std::string& member) {
    const auto cell = [](int row, int column) {
        return std::stoi(app::TuningParamTable[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
    };
    std::istringstream in(log);
    std::vector<int> items;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(member + "(", 0) != 0) continue;
        std::istringstream args(line.substr(line.find('(') + 1));
        int kind = 0, group = 0, number = 0;
        char comma = 0;
        if (member == "Parameter_GetData2") args >> kind >> comma;
        args >> group >> comma >> number;
        if (number < 1) continue;
        int item = -1;
        for (int r = 1; r <= 41 && item < 0; ++r)
            if (cell(r, 4) == group && cell(r, 1) == number) item = r;
        items.push_back(item);
    }
    return items;
}

inline std::vector<int> TuningItemsCalled(svcomm::ISvSimControl& control, const std::string& member) {
    return TuningItemsInLog(TakeCallLog(control), member);
}

class TuningControllerTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::SpecialWorkFolder = app::DataFolder;
        app::AmplifierType = 20;
        // The point-table template is not this folder's business.
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        ASSERT_EQ(app::TuningParamTable.size(), 42u);
        ui.Clear();
        app::SetShell(&shell);
        Hooks().showSubWindow = [this](const std::string& name) { shownWindows.push_back(name); };
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    void TearDown() override {
        app::SetShell(nullptr);
        CommFixture::TearDown();
    }

    static int GroupOf(int item) { return std::stoi(app::TuningParamTable[static_cast<std::size_t>(item)][4]); }
    static int NumberOf(int item) { return std::stoi(app::TuningParamTable[static_cast<std::size_t>(item)][1]); }
    void Poke(int item, const std::u16string& value) {
        ASSERT_EQ(control->PokeParameter(GroupOf(item), NumberOf(item), value.c_str()), S_OK);
    }
    void Refuse(int item) { ASSERT_EQ(control->SetDataResult(GroupOf(item), NumberOf(item), kRefused), S_OK); }

    // The tuning items whose values the amplifier was asked for, in order.
    std::vector<int> ItemsRead() { return TuningItemsCalled(*control.Get(), "Parameter_GetData2"); }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    PointerShell shell;
    std::vector<std::string> shownWindows;
};

}  // namespace twr::tuning

// The set-up the advanced gain search's window tests share: the data folder's texts in English,
// the simulated type-20 amplifier online, a work folder in the test's own temporary folder and the
// tuning list's row that names the control-mode parameter (PA19 on this model).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "support/window_fixture.h"

namespace twr::test {

class AdvgsWizardFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        OpenSimulatedLink();
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        app::ParamDefFile = "PrmDef20.dat";
        app::SpecialWorkFolder = app::DataFolder;
        std::filesystem::create_directories(tempDir / "work");
        app::WorkFolder = (tempDir / "work").string() + "/";
        app::TuningParamTable.assign(2, app::ParamListRow{});
        app::TuningParamTable[1][1] = "19";
        app::TuningParamTable[1][4] = "0";
    }
};

}  // namespace twr::test

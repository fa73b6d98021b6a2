// The fixture of the robust compensation windows' tests: the simulated type-20 amplifier with
// its parameter block open through the real communication path, its call log kept, the data
// folder's texts and an MDI main window; the start page passed to the tuning window; machine-
// analyzer files written in the analyzer's layout.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_format.h"
#include "project/file_dialogs.h"
#include "project/project_state.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "tuning/analyzer_result.h"
#include "tuning/gui/robust_frm.h"
#include "tuning/hgf_file.h"
#include "tuning/robust_compensation.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

// After the controls it measures.
#include "layout_findings.h"

namespace twr::tuning::robust_test {

// A window the test stands in for another folder's (or the next step's) window.
class RobustStandIn final : public forms::Form {
public:
    explicit RobustStandIn(const std::string& name) : Form(name, forms::FormKind::MdiChild) {}
};

class RobustWindowsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        text::SetLocaleDecimalSymbol(".");
        app::LanguageCode = "US";
        // The simulated amplifier is the type-20 model; its parameter block opens every parameter.
        Use(20);
        Poke(0, 19, u"000F");
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        Wire();
        main_ = std::make_unique<QMainWindow>();
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1000);
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ui.Clear();
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    void TearDown() override {
        WindowFixture::TearDown();
        forms::SetMdiArea(nullptr);
        main_.reset();
        text::ResetDecimalSymbolState();
    }
    void Use(std::int16_t type) {
        app::AmplifierType = type;
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
    }
    void Poke(int group, int number, const std::u16string& value) {
        ASSERT_EQ(control->PokeParameter(group, number, value.c_str()), S_OK);
    }
    std::string Log() {
        BSTR log = nullptr;
        EXPECT_EQ(control->GetCallLog(&log), S_OK);
        std::string all = com::BstrToUtf8(log);
        SysFreeString(log);
        EXPECT_EQ(control->ClearCallLog(), S_OK);
        return all;
    }
    void Answers() {
        ui.Clear();
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    static void Press(forms::Control& c) { test::ClickInWindow(c.Widget()); }
    // An option is clicked on its round mark.
    static void Choose(forms::OptionButton& option) {
        test::ClickInWindow(option.Widget(), QPoint(8, option.Widget()->height() / 2));
    }
    // Clicked into, its text replaced.
    static void Type(forms::TextBox& box, const std::string& text) {
        test::ClickInWindow(box.Widget());
        box.SetText(text);
        QApplication::processEvents();
    }
    static void Key(forms::Control& c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(c.Widget(), key, mods);
        QApplication::processEvents();
    }
    // The arrow half of a spin button: up is its upper half.
    static void Spin(forms::UpDown& u, bool up) {
        const auto arrows = u.Widget()->findChildren<QToolButton*>();
        ASSERT_EQ(arrows.size(), 2);
        test::ClickInWindow(arrows[up ? 0 : 1]);
    }
    // The window brought to the front as the Window menu does it (the windows it opens stand
    // over it at the same place).
    static void Raise(forms::Form& form) {
        QWidget* w = form.Widget();
        while (w && !qobject_cast<QMdiSubWindow*>(w)) w = w->parentWidget();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) sub->mdiArea()->setActiveSubWindow(sub);
        QApplication::processEvents();
    }
    static bool Loaded(const char* name) { return forms::FindLoadedForm(name) != nullptr; }
    // The start page opened and passed with Next.
    robust_frm* OpenTuning() {
        if (forms::Form* page = forms::ShowForm("robustwiz_frm")) page->Activate();
        QApplication::processEvents();
        auto* page = dynamic_cast<robustwiz_frm*>(forms::FindLoadedForm("robustwiz_frm"));
        if (page == nullptr) return nullptr;
        Press(*page->Command1);
        return dynamic_cast<robust_frm*>(forms::FindLoadedForm("robust_frm"));
    }
    std::string WriteMachineFile(const std::string& name) {
        ResetAnalyzerResult();
        const long points = 400;
        const double jm = 1.2e-4, je = 6e-4;
        for (auto* v : {&AnalyzerGain, &AnalyzerPhase, &AnalyzerFreq}) {
            (*v)[0] = 1;
            (*v)[1] = points;
        }
        for (long i = 0; i < points; ++i) {
            const double w = 2 * M_PI * std::pow(10.0, -0.5 + 4.0 * static_cast<double>(i) / points);
            AnalyzerFreq[static_cast<std::size_t>(i + 2)] = w;
            AnalyzerGain[static_cast<std::size_t>(i + 2)] = -20 * std::log10(je * w);
            AnalyzerPhase[static_cast<std::size_t>(i + 2)] = -90;
        }
        AnalyzerMotorInertia = jm * 10000;
        AnalyzerInertia = je;
        HgfSettings settings;
        settings.torqueText = "50";
        settings.strokeText = "10";
        settings.inputCode = "0";
        settings.measuredCode = "3";
        settings.unitFactorText = "3276.8";
        const std::string path = (tempDir / name).string();
        std::ofstream(path, std::ios::binary) << HgfFileBytes(settings);
        ResetAnalyzerResult();
        return path;
    }

    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

}  // namespace twr::tuning::robust_test

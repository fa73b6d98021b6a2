// The wizard walked as a person walks it on the shipped type-20 model: the factory values taken on
// the conditions page, a machine file of a two-mass axis written as the machine analyzer saves it
// and a recorded command registered on their pages, each page left with Next. The searches run
// on the real math library; the modal dialogs are answered from inside their own event loop.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../fb_machine_fixture.h"
#include "../hea_files_fixture.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/wiring.h"
#include "advgs/wizard/wizard_state.h"
#include "app/hooks.h"
#include "app/kinemath_test_seam.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "support/window_click.h"
#include "tuning/analyzer_result.h"
#include "tuning/hgf_file.h"
#include "wizard_fixture.h"

namespace twr::test {

class AdvgsWalkFixture : public AdvgsWizardFixture {
protected:
    void SetUp() override {
        AdvgsWizardFixture::SetUp();
        advgs::Wire();
        advgs::HeaPageDone = {};
    }
    void TearDown() override {
        dialogTimer_.reset();
        app::Hooks().processEvents = nullptr;
        advgs::HeaPageDone = {};
        kinemath::test::Reset();
        WindowFixture::TearDown();
    }

    static void WalkClick(forms::Control& c) {
        ClickInWindow(c.Widget());
        QApplication::processEvents();
    }
    void WalkAnswers(int count) {
        for (int i = 0; i < count; ++i) Answer(1);
    }
    bool WalkShows(const char* number) const {
        const auto shown = Shown();
        return std::find(shown.begin(), shown.end(), number) != shown.end();
    }

    // The message boxes shown, by their text, without the notice of the result pages' drawing
    // (it comes with the result display, a change of its own).
    std::vector<std::string> WalkMessages() const {
        std::vector<std::string> out;
        for (const forms::UiRequest& r : ui.Requests())
            if (r.kind == forms::UiRequestKind::MsgBox && r.text.find("ShowGsResults") == std::string::npos)
                out.push_back(r.text);
        return out;
    }

    advgs::DivoDevUDE_frm& WalkWizard() {
        auto* w = dynamic_cast<advgs::DivoDevUDE_frm*>(forms::ShowForm("DivoDevUDE_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::processEvents();
        return *w;
    }

    // A machine-analyzer file of the two-mass axis (motor 1e-4 kg m², load 3e-4 kg m²), written by
    // the analyzer's own file writer from its result state.
    std::string WriteWalkMachineFile(const std::string& name) {
        const advgs::HeaMachineData m = fb_machine_fixture::FbMachineOf({1e-4, 3e-4, 75.7985618004, 0.0150796447372});
        tuning::ResetAnalyzerResult();
        auto withHeader = [](const std::vector<double>& data, std::size_t size) {
            std::vector<double> v(size, 0.0);
            v[0] = 1;
            v[1] = static_cast<double>(data.size());
            std::copy(data.begin(), data.end(), v.begin() + 2);
            return v;
        };
        const std::size_t vectorSize = tuning::AnalyzerGain.size();
        tuning::AnalyzerGain = withHeader(m.Gain, vectorSize);
        tuning::AnalyzerPhase = withHeader(m.Phase, vectorSize);
        tuning::AnalyzerFreq = withHeader(m.Freq, vectorSize);
        tuning::AnalyzerTm222 = withHeader(m.Tm222, tuning::AnalyzerTm222.size());
        tuning::AnalyzerWr222 = withHeader(m.Wr222, tuning::AnalyzerWr222.size());
        auto unpadded = [](const std::vector<double>& matrix) {
            const auto n = static_cast<std::size_t>(2 + matrix[0] * matrix[1]);
            return std::vector<double>(matrix.begin(), matrix.begin() + static_cast<std::ptrdiff_t>(n));
        };
        tuning::AnalyzerModel.A = unpadded(m.ModelA);
        tuning::AnalyzerModel.B = unpadded(m.ModelB);
        tuning::AnalyzerModel.C = unpadded(m.ModelC);
        tuning::AnalyzerModel.D = unpadded(m.ModelD);
        tuning::AnalyzerMotorInertia = m.MotorInertia;
        tuning::AnalyzerInertia = m.TotalInertia;
        tuning::SimSamplePeriod = 0.000111111111111111;
        tuning::SimMotorName = "VM-F40K";
        tuning::AnalyzerEncoderPulses = "262144";
        tuning::AnalyzerAmpName = "AMP1";
        const char* params[10] = {"4500", "200", "3", "10", "50", "1", "2", "1.5", "0.25", "0.5"};
        for (int i = 0; i < 10; ++i) tuning::AnalyzerParamText[static_cast<std::size_t>(i + 1)] = params[i];
        tuning::HgfSettings settings;
        settings.torqueText = "50";
        settings.strokeText = "10";
        settings.inputCode = "0";
        settings.measuredCode = "3";
        settings.unitFactorText = "3276.8";
        const std::string path = (tempDir / name).string();
        std::ofstream(path, std::ios::binary) << tuning::HgfFileBytes(settings);
        tuning::ResetAnalyzerResult();
        return path;
    }
    // A recorded move of the connected amplifier, 0.5 ms a sample: the command pulses' rate
    // ramped up over 10 ms, held for 10 ms and ramped down over 10 ms, then 150 ms standing.
    std::string WriteWalkCommandFile(const std::string& name) {
        hea_files::GpfSpec spec;
        spec.command.clear();
        for (int i = 0; i < 360; ++i)
            spec.command.push_back(i < 20 ? 15.0 * i : i < 40 ? 300.0 : i < 60 ? 15.0 * (60 - i) : 0.0);
        const std::string path = (tempDir / name).string();
        hea_files::WriteGpf(path, spec);
        return path;
    }

    // Page 0 with the factory values, the automatic run as the detail settings hand it back,
    // then Next through the machine and command pages with one file each. The wizard stands on
    // page 2 with both files registered.
    advgs::DivoDevUDE_frm& WalkToCommandPage(bool autoRun) {
        advgs::DivoDevUDE_frm& w = WalkWizard();
        Answer(1);
        WalkClick(*w.CommandSerectPrm[2]);
        EXPECT_TRUE(advgs::HeaPageDone[0]);
        if (autoRun) {
            advgs::HeaEditData = w.ConditionsHea;
            advgs::HeaEditData.AutoRun = true;
            EXPECT_TRUE(w.ReflectHeaData());
        }
        ui.Clear();
        WalkAnswers(4);
        WalkClick(*w.CommandNextFrame);
        EXPECT_EQ(w.FrameIndex, 1);
        EXPECT_TRUE(w.InputHgfFileName(WriteWalkMachineFile("axis.hgf")));
        WalkClick(*w.CommandNextFrame);
        EXPECT_EQ(w.FrameIndex, 2);
        EXPECT_TRUE(w.InputGpfFileName(WriteWalkCommandFile("move.gpf")));
        EXPECT_EQ(WalkMessages(), std::vector<std::string>{});
        ui.Clear();
        return w;
    }

    // Acts on the modal dialog `name` from inside its event loop once it is shown.
    void WhenShown(const char* name, std::function<void(forms::Form&)> act) {
        dialogTimer_ = std::make_unique<QTimer>();
        dialogTimer_->setInterval(0);
        QTimer* timer = dialogTimer_.get();
        QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
            forms::Form* d = forms::FindLoadedForm(name);
            if (!d || !d->Visible()) return;
            timer->stop();
            act(*d);
        });
        timer->start();
    }

    std::unique_ptr<QTimer> dialogTimer_;
};

}  // namespace twr::test

// The off-line simulation's tests start here: a search record holding every parameter the
// simulation reads (a well-damped gain set of a rigid machine), the identified machine of each
// position (a rigid machine sampled at 1/9000 s, tagged by its D element), a motor, and recorded
// command patterns (1000 r/min moves, tagged by their first sample).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "advgs/engine/offline_pool.h"
#include "advgs/records/hea_records.h"
#include "advgs/records/sim_inputs.h"
#include "advgs_fixture.h"
#include "app/app_state.h"
#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "graph/graph_file.h"
#include "graph/graph_state.h"
#include "offline_sim_fake.h"

namespace twr::test {

class OfflineSimFixture : public AdvgsFixture {
protected:
    void SetUp() override {
        AdvgsFixture::SetUp();
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        app::SpecialFlag = 0;
        graph::GraphMltMode = 0;
        record = GainSetRecord();
        motor = Motor();
        for (int p = 0; p < 3; ++p) machines.push_back(RigidMachine(p));
        for (int c = 0; c < 2; ++c) commands.push_back(CommandFile(c));
    }
    void TearDown() override {
        advgs::OfflineSimPool::SetWorkerCountOverride(0);
        kinemath::test::Reset();
        AdvgsFixture::TearDown();
    }

    // Message boxes answered afresh, none shown yet.
    void ResetShown() {
        ui.Clear();
        for (int i = 0; i < 40; ++i) ui.PushButton(1);
    }
    // The texts of the message boxes shown (the message's words and the detail after them).
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> texts;
        for (const forms::UiRequest& r : ui.Requests())
            if (r.kind == forms::UiRequestKind::MsgBox) texts.push_back(r.text);
        return texts;
    }

    static advgs::HeaParamRow Row(const std::string& abbrev, const std::string& value) {
        advgs::HeaParamRow row;
        row.Abbrev = abbrev;
        row.Value = value;
        return row;
    }
    // The well-damped set of the rigid machine: model loop 30/s, position loop 60/s, speed loop
    // 720 rad/s with a 20 ms integral, full feed-forward.
    static advgs::HeaData GainSetRecord() {
        advgs::HeaData r;
        r.PositionCount = 1;
        r.CommandCount = 1;
        r.GainRows = {Row("ATU", "0"),  Row("RSP", "12"),  Row("GD2", "2.0"),  Row("PG1", "30"),
                      Row("PG2", "60"), Row("VG2", "720"), Row("VIC", "20.0"), Row("FFC", "100"),
                      Row("VFF", "0"),  Row("PST", "0"),   Row("FFCF", "0")};
        r.FilterRows = {Row("FILT", "0000"), Row("NH1", "4500"),  Row("NHQ1", "0000"), Row("NH2", "4500"),
                        Row("NHQ2", "0000"), Row("LPF", "18000"), Row("VFBF", "0000")};
        r.VibSupRows = {Row("VRFT", "0000"), Row("VRF1", "100.0"), Row("VRF2", "100.0"), Row("VRF3", "0.00"),
                        Row("VRF4", "0.00")};
        r.SystemRows = {Row("FBP", "0"),   Row("CMX", "1"),     Row("CDV", "1"),   Row("TLP", "100"),
                        Row("TLN", "100"), Row("BOP1", "0000"), Row("TGW1", "0"),  Row("TGW2", "0"),
                        Row("TGW3", "0"),  Row("COP3", "0001"), Row("STY", "0000")};
        r.Target.InPosition = Row("INP", "100");
        r.Target.InPosition.Range = "0-65535";
        r.Target.PulseScale = 1.0;
        r.Target.Overshoot = "100";
        r.TorqueVibration = {100.0, 5.0, 2.0};
        r.OffGsAnalogChannels.resize(3);
        const std::pair<const char*, std::int16_t> channels[] = {{"Command speed", 4}, {"Droop", 2}, {"Torque", 6}};
        for (std::size_t k = 0; k < 3; ++k) {
            r.OffGsAnalogChannels[k].SignalName = channels[k].first;
            r.OffGsAnalogChannels[k].SignalCode = channels[k].second;
            r.OffGsAnalogChannels[k].SignalText2 = "100/Div";
            r.OffGsAnalogChannels[k].SignalFlag = static_cast<std::int16_t>(k);
        }
        r.OnGsSignals.resize(4);
        r.OnGsSignals[0].SignalName = "INP";
        r.OnGsSignals[0].SignalCode = 1000;
        r.GraphState.Title = "Simulated move";
        return r;
    }
    static advgs::HeaMotorConstants Motor() {
        advgs::HeaMotorConstants m;
        m.MotorName = "HM-TEST ";
        m.Col60To69 = "1.0";
        m.Col14To23 = "1.0";
        m.Col24To29 = "300";
        m.Col100To105 = "3000";
        m.Col106To111 = "6000";
        m.Col80To89 = "262144";
        m.EncoderResolutionTenth = "26214.4";
        return m;
    }
    // A rigid machine of three times the motor's inertia, 1 / (Je s), sampled at 1/9000 s; D holds
    // the position's tag (the real library reads only a sampled model's C and D as the
    // continuous output, a D of 0 for position 0).
    static advgs::HeaMachineData RigidMachine(int position, double je = 3e-4) {
        advgs::HeaMachineData m;
        m.SampleTime = "0.000111111111111111";
        m.ModelA = kinemath::Matrix(1, 1, std::vector<double>{1.0});
        m.ModelB = kinemath::Matrix(1, 1, std::vector<double>{1.0 / 9000.0 / je});
        m.ModelC = kinemath::Matrix(1, 1, std::vector<double>{1.0});
        m.ModelD = kinemath::Matrix(1, 1, std::vector<double>{static_cast<double>(position)});
        return m;
    }
    // 1000 r/min: 0.1 s up, 0.2 s constant, 0.1 s down, 0.3 s at rest, every 0.5 ms; the first
    // sample is the pattern's tag (0 for the first).
    static graph::GraphFileRecord CommandFile(int tag) {
        graph::GraphFileRecord f;
        f.kind = "GRAPH2_FILE";
        f.aChSel = {2, 4, -1};
        for (int i = 0; i <= 1400; ++i) {
            const double t = i * 0.0005;
            double s = 0;
            if (t < 0.1)
                s = t / 0.1;
            else if (t < 0.3)
                s = 1;
            else if (t < 0.4)
                s = (0.4 - t) / 0.1;
            f.timeSum.push_back(i * 0.5);
            f.ach[0].push_back(0.0);
            f.ach[1].push_back(i == 0 ? tag : 1000.0 * s);
        }
        f.count = static_cast<std::int32_t>(f.timeSum.size());
        return f;
    }
    advgs::CommandWaveform Waveform(int c = 0) const {
        advgs::CommandWaveform w;
        double step = 0;
        advgs::GetCommandWaveform(w, commands[static_cast<std::size_t>(c)], step);
        return w;
    }

    advgs::HeaData record;
    advgs::HeaMotorConstants motor;
    std::vector<advgs::HeaMachineData> machines;
    std::vector<graph::GraphFileRecord> commands;
};

}  // namespace twr::test

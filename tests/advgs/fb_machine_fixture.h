// The F/B tuning's tests start here: a settings record holding the fifteen tuning items, and
// machine characteristics as the machine page reads them from machine-analyzer files: a two-mass
// machine of a known closed-form response (the 500 analyzer points from 0.1 Hz to 4500 Hz, the
// first stage's torque and speed series by the test's own integration, and the model the math
// library identifies from them, stored at the file's capacities).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "advgs/records/sim_inputs.h"
#include "advgs_fixture.h"
#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"

namespace twr::test {

namespace fb_machine_fixture {

// Motor inertia jm, load jl, shaft stiffness k and damping c (SI units).
struct FbTwoMass {
    double jm, jl, k, c;
    std::complex<double> G(double w) const {
        const std::complex<double> s(0, w);
        return (jl * s * s + c * s + k) / (s * (jm * jl * s * s + (jm + jl) * (c * s + k)));
    }
    double AntiResonanceHz() const { return std::sqrt(k / jl) / (2 * std::numbers::pi); }
};

// The analyzer's 500 frequency points (rad/s), logarithmic from 0.1 Hz to 4500 Hz.
inline std::vector<double> FbAnalyzerPoints() {
    std::vector<double> w(500);
    for (int j = 0; j < 500; ++j)
        w[static_cast<std::size_t>(j)] = 2 * std::numbers::pi * 0.1 * std::pow(45000.0, j / 499.0);
    return w;
}

// The first stage of a measurement: a multisine torque held over each 1/9000 s period and the
// motor speed averaged over it, 1024 samples after one segment of warm-up (fourth-order
// Runge-Kutta on the two-mass equations).
inline void FbStageOne(const FbTwoMass& mc, std::vector<double>& torque, std::vector<double>& speed) {
    const long m = 1024, segment = m / 2, tones = segment / 2 - 1, warm = segment;
    const double period = 1.0 / 9000.0;
    const double pi = std::numbers::pi;
    double x[4] = {0, 0, 0, 0};  // motor angle and speed, load angle and speed
    const auto deriv = [&](const double* y, double u, double* d) {
        const double shaft = mc.k * (y[0] - y[2]) + mc.c * (y[1] - y[3]);
        d[0] = y[1];
        d[1] = (u - shaft) / mc.jm;
        d[2] = y[3];
        d[3] = shaft / mc.jl;
    };
    const int sub = 20;
    const double h = period / sub;
    torque.clear();
    speed.clear();
    for (long i = -warm; i < m; ++i) {
        double u = 0;
        for (long k = 1; k <= tones; ++k)
            u += 0.01 * std::cos(2 * pi * k * (i + warm) / segment - pi * k * (k - 1) / tones);
        const double start = x[0];
        for (int j = 0; j < sub; ++j) {
            double k1[4], k2[4], k3[4], k4[4], y[4];
            deriv(x, u, k1);
            for (int q = 0; q < 4; ++q) y[q] = x[q] + h / 2 * k1[q];
            deriv(y, u, k2);
            for (int q = 0; q < 4; ++q) y[q] = x[q] + h / 2 * k2[q];
            deriv(y, u, k3);
            for (int q = 0; q < 4; ++q) y[q] = x[q] + h * k3[q];
            deriv(y, u, k4);
            for (int q = 0; q < 4; ++q) x[q] += h / 6 * (k1[q] + 2 * k2[q] + 2 * k3[q] + k4[q]);
        }
        if (i >= 0) {
            torque.push_back(u);
            speed.push_back((x[0] - start) / period);
        }
    }
}

// A matrix with its header padded with zeros to a machine file's capacity.
inline std::vector<double> FbAtCapacity(std::vector<double> matrix, std::size_t capacity) {
    matrix.resize(std::max(capacity, matrix.size()), 0.0);
    return matrix;
}

// A machine characteristic of the two-mass machine as its file gives it.
inline advgs::HeaMachineData FbMachineOf(const FbTwoMass& mc) {
    advgs::HeaMachineData m;
    m.MotorInertia = mc.jm * 10000.0;
    m.TotalInertia = mc.jm + mc.jl;
    m.SampleTime = "0.000111111111111111";
    m.Freq = FbAnalyzerPoints();
    for (double w : m.Freq) {
        const std::complex<double> g = mc.G(w);
        m.Gain.push_back(20 * std::log10(std::abs(g)));
        m.Phase.push_back(std::arg(g) * 180 / std::numbers::pi);
    }
    FbStageOne(mc, m.Tm222, m.Wr222);
    std::vector<double> a(kinemath::MatrixSize(kinemath::kIdentifiedMaxOrder, kinemath::kIdentifiedMaxOrder)),
        b(kinemath::MatrixSize(kinemath::kIdentifiedMaxOrder, 1)), c(b.size()), d(kinemath::MatrixSize(1, 1));
    double je = 0, wmax = 0;
    const std::int32_t status =
        kinemath::VXRD_F2DSS(a, b, c, d, je, wmax, kinemath::Vector(m.Tm222), kinemath::Vector(m.Wr222), 0.00011111111,
                             kinemath::Vector(m.Gain), kinemath::Vector(m.Phase), kinemath::Vector(m.Freq), 500);
    EXPECT_EQ(status, KINEMATH_OK) << "the fixture's model";
    m.ModelA = FbAtCapacity(a, 22503);
    m.ModelB = FbAtCapacity(b, 153);
    m.ModelC = FbAtCapacity(c, 153);
    m.ModelD = FbAtCapacity(d, 4);
    m.SavedModel = {m.ModelA, m.ModelB, m.ModelC, m.ModelD};
    return m;
}

}  // namespace fb_machine_fixture

class FbMachineFixture : public AdvgsFixture {
protected:
    void TearDown() override {
        kinemath::test::Reset();
        AdvgsFixture::TearDown();
    }

    static advgs::HeaParamRow FbRow(const std::string& abbrev, const std::string& value) {
        advgs::HeaParamRow row;
        row.Abbrev = abbrev;
        row.Value = value;
        return row;
    }
    // The items of a freshly set-up search on a 3:1 two-mass axis: notch 1 automatic, the others
    // off, low-pass from the speed gain.
    static advgs::HeaData FbTuneHeaFor(int positions) {
        advgs::HeaData r;
        r.PositionCount = static_cast<std::int16_t>(positions);
        r.GainRows = {FbRow("GD2", "3.0"), FbRow("PG1", "20"), FbRow("PG2", "40"), FbRow("VG2", "300"),
                      FbRow("VIC", "30.0")};
        r.FilterRows = {FbRow("FILT", "0001"), FbRow("NH1", "4500"),  FbRow("NHQ1", "0000"), FbRow("NH2", "4500"),
                        FbRow("NHQ2", "0000"), FbRow("LPF", "18000"), FbRow("VFBF", "0000")};
        r.VibSupRows = {FbRow("VRFT", "0000"), FbRow("VRF1", "100.0"), FbRow("VRF2", "100.0")};
        r.Margins.GainMargin.Value = "12.0";
        r.Margins.PhaseMargin.Value = "45.0";
        r.Notch1Mode = 1;
        r.AmpIdent.InertiaRatio = 3.0;
        return r;
    }
    // A machine characteristic of the two-mass machine as its file gives it.
    static advgs::HeaMachineData FbMeasuredMachine(const fb_machine_fixture::FbTwoMass& mc) {
        return fb_machine_fixture::FbMachineOf(mc);
    }
};

}  // namespace twr::test

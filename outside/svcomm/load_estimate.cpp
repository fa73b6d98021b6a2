#include "outside/svcomm/load_estimate.h"

#include <cmath>

namespace twr::svcomm {

namespace {

// The motor turns above this speed (rad/s, about 5 r/min); a move has ended once it has stood
// below it for kStillTicks control periods.
constexpr double kTurning = 0.5;
constexpr int kStillTicks = 90;  // 5 ms
// A move whose acceleration is this small (sum of a² dt, (rad/s²)² s) tells nothing of the inertia.
constexpr double kLeastAcceleration = 1e3;

// Solves the K x K system in place (Gaussian elimination with pivoting); false when singular.
template <int K>
bool Solve(std::array<double, K * K> a, std::array<double, K> b, std::array<double, K>& x) {
    for (int c = 0; c < K; ++c) {
        int pivot = c;
        for (int r = c + 1; r < K; ++r)
            if (std::abs(a[r * K + c]) > std::abs(a[pivot * K + c])) pivot = r;
        if (std::abs(a[pivot * K + c]) < 1e-12) return false;
        if (pivot != c) {
            for (int k = 0; k < K; ++k) std::swap(a[c * K + k], a[pivot * K + k]);
            std::swap(b[c], b[pivot]);
        }
        for (int r = c + 1; r < K; ++r) {
            const double f = a[r * K + c] / a[c * K + c];
            for (int k = c; k < K; ++k) a[r * K + k] -= f * a[c * K + k];
            b[r] -= f * b[c];
        }
    }
    for (int r = K - 1; r >= 0; --r) {
        double s = b[r];
        for (int k = r + 1; k < K; ++k) s -= a[r * K + k] * x[k];
        x[r] = s / a[r * K + r];
    }
    return true;
}

}  // namespace

void LoadEstimator::Start(double ratio) {
    *this = LoadEstimator();
    ratio_ = ratio;
}

void LoadEstimator::Drop() {
    normal_.fill(0);
    right_.fill(0);
    moving_ = false;
    stillTicks_ = 0;
    ticks_ = 0;
    haveLast_ = false;
    accelSquares_ = peakNm_ = squaresNm_ = 0;
}

bool LoadEstimator::Step(const ServoMachine::Plant& plant, const PlantMotor& motor) {
    const double w = plant.motorSpeed;
    const double a = haveLast_ ? (w - lastSpeed_) / kControlPeriod : 0;
    lastSpeed_ = w;
    haveLast_ = true;
    const bool turning = std::abs(w) > kTurning;
    if (!moving_) {
        if (!turning) return false;
        moving_ = true;
    }
    if (turning) {
        stillTicks_ = 0;
    } else if (++stillTicks_ >= kStillTicks) {
        return Finish(motor);
    }
    const double t = plant.torque;
    const std::array<double, K> phi = {a, w > 0 ? 1.0 : (w < 0 ? -1.0 : 0.0), w};
    for (int r = 0; r < K; ++r) {
        right_[r] += phi[r] * t;
        for (int c = 0; c < K; ++c) normal_[r * K + c] += phi[r] * phi[c];
    }
    accelSquares_ += a * a * kControlPeriod;
    peakNm_ = std::max(peakNm_, std::abs(t));
    squaresNm_ += t * t;
    ++ticks_;
    return false;
}

bool LoadEstimator::Finish(const PlantMotor& motor) {
    bool updated = false;
    std::array<double, K> x{};
    if (ticks_ > 0 && motor.ratedTorque > 0) {
        const double percent = 100.0 / motor.ratedTorque;
        peak_ = peakNm_ * percent;
        effective_ = std::sqrt(squaresNm_ / static_cast<double>(ticks_)) * percent;
        if (accelSquares_ >= kLeastAcceleration && Solve<K>(normal_, right_, x) && x[0] > 0 && motor.inertia > 0) {
            // The friction at the move's mean speed: the Coulomb part and the viscous part.
            const double meanSpeed = normal_[1 * K + 2] / static_cast<double>(ticks_);  // the sum of |w|
            friction_ = std::abs(x[1] + x[2] * meanSpeed) * percent;
            const double measured = std::max(0.0, x[0] / motor.inertia - 1);
            ratio_ += kGain * (measured - ratio_);
            updated = true;
        }
    }
    Drop();
    return updated;
}

}  // namespace twr::svcomm

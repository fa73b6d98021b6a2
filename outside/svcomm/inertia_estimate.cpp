#include "outside/svcomm/inertia_estimate.h"

#include <algorithm>
#include <cmath>

namespace twr::svcomm {

namespace {

// Below this speed (rad/s) the friction is still building up: such points are left out.
constexpr double kMovingSpeed = 2.0;
// Fitted points a move needs, and the least acceleration spread (rad/s^2, root mean square) that
// tells the inertia apart from the friction.
constexpr int kLeastPoints = 20;
constexpr double kLeastAcceleration = 50.0;
// The share of the way toward a move's fit that the estimate takes.
constexpr double kStep = 0.5;
constexpr double kLargestRatio = 300.0;

}  // namespace

void InertiaEstimator::Reset(double ratio) {
    normal_.fill(0);
    right_.fill(0);
    points_ = ticks_ = 0;
    startSpeed_ = torqueSum_ = speedSum_ = windowSeconds_ = 0;
    ratio_ = ratio;
}

void InertiaEstimator::Sample(double motorSpeed, double torque, double periodSeconds) {
    if (ticks_ == 0) {
        startSpeed_ = motorSpeed;
        torqueSum_ = speedSum_ = windowSeconds_ = 0;
    }
    torqueSum_ += torque;
    speedSum_ += motorSpeed;
    windowSeconds_ += periodSeconds;
    if (++ticks_ < kWindowTicks) return;
    const double speed = speedSum_ / ticks_;
    const double accel = windowSeconds_ > 0 ? (motorSpeed - startSpeed_) / windowSeconds_ : 0.0;
    const double meanTorque = torqueSum_ / ticks_;
    ticks_ = 0;
    if (std::abs(speed) < kMovingSpeed) return;
    const double x[kTerms] = {accel, speed > 0 ? 1.0 : -1.0, speed};
    for (int r = 0; r < kTerms; ++r) {
        for (int c = 0; c < kTerms; ++c) normal_[static_cast<std::size_t>(r * kTerms + c)] += x[r] * x[c];
        right_[static_cast<std::size_t>(r)] += x[r] * meanTorque;
    }
    ++points_;
}

bool InertiaEstimator::EndOfMove(double motorInertia) {
    const int points = points_;
    std::array<double, kTerms* kTerms> a = normal_;
    std::array<double, kTerms> b = right_;
    normal_.fill(0);
    right_.fill(0);
    points_ = ticks_ = 0;
    if (points < kLeastPoints || motorInertia <= 0) return false;
    if (std::sqrt(a[0] / points) < kLeastAcceleration) return false;
    // Gaussian elimination with partial pivoting of the normal equations.
    for (int k = 0; k < kTerms; ++k) {
        int pivot = k;
        for (int r = k + 1; r < kTerms; ++r)
            if (std::abs(a[static_cast<std::size_t>(r * kTerms + k)]) >
                std::abs(a[static_cast<std::size_t>(pivot * kTerms + k)]))
                pivot = r;
        if (std::abs(a[static_cast<std::size_t>(pivot * kTerms + k)]) < 1e-12) return false;
        for (int c = 0; c < kTerms; ++c)
            std::swap(a[static_cast<std::size_t>(k * kTerms + c)], a[static_cast<std::size_t>(pivot * kTerms + c)]);
        std::swap(b[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(pivot)]);
        for (int r = k + 1; r < kTerms; ++r) {
            const double f = a[static_cast<std::size_t>(r * kTerms + k)] / a[static_cast<std::size_t>(k * kTerms + k)];
            for (int c = k; c < kTerms; ++c)
                a[static_cast<std::size_t>(r * kTerms + c)] -= f * a[static_cast<std::size_t>(k * kTerms + c)];
            b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(k)];
        }
    }
    std::array<double, kTerms> beta{};
    for (int r = kTerms - 1; r >= 0; --r) {
        double v = b[static_cast<std::size_t>(r)];
        for (int c = r + 1; c < kTerms; ++c)
            v -= a[static_cast<std::size_t>(r * kTerms + c)] * beta[static_cast<std::size_t>(c)];
        beta[static_cast<std::size_t>(r)] = v / a[static_cast<std::size_t>(r * kTerms + r)];
    }
    const double fitted = std::clamp(beta[0] / motorInertia - 1.0, 0.0, kLargestRatio);
    if (!std::isfinite(fitted)) return false;
    ratio_ += kStep * (fitted - ratio_);
    return true;
}

}  // namespace twr::svcomm

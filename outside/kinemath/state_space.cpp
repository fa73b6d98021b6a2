#include "outside/kinemath/state_space.h"

#include <unsupported/Eigen/MatrixFunctions>

namespace kinemath {

StateSpace Series(const StateSpace& first, const StateSpace& second) {
    const long n1 = first.Order(), n2 = second.Order();
    StateSpace s;
    s.A = Eigen::MatrixXd::Zero(n1 + n2, n1 + n2);
    s.A.topLeftCorner(n1, n1) = first.A;
    s.A.bottomLeftCorner(n2, n1) = second.B * first.C;
    s.A.bottomRightCorner(n2, n2) = second.A;
    s.B.resize(n1 + n2);
    s.B.head(n1) = first.B;
    s.B.tail(n2) = second.B * first.D;
    s.C.resize(n1 + n2);
    s.C.head(n1) = second.D * first.C;
    s.C.tail(n2) = second.C;
    s.D = second.D * first.D;
    return s;
}

StateSpace ZeroOrderHold(const StateSpace& c, double ts) {
    const long n = c.Order();
    Eigen::MatrixXd m = Eigen::MatrixXd::Zero(n + 1, n + 1);
    m.topLeftCorner(n, n) = c.A * ts;
    m.topRightCorner(n, 1) = c.B * ts;
    const Eigen::MatrixXd e = m.exp();
    StateSpace d;
    d.A = e.topLeftCorner(n, n);
    d.B = e.topRightCorner(n, 1);
    d.C = c.C;
    d.D = c.D;
    return d;
}

StateSpace HeldInputAveragedOutput(const StateSpace& c, double ts) {
    const long n = c.Order();
    Eigen::MatrixXd m = Eigen::MatrixXd::Zero(3 * n, 3 * n);
    m.block(0, 0, n, n) = c.A * ts;
    m.block(0, n, n, n) = Eigen::MatrixXd::Identity(n, n) * ts;
    m.block(n, 2 * n, n, n) = Eigen::MatrixXd::Identity(n, n) * ts;
    const Eigen::MatrixXd e = m.exp();
    const Eigen::MatrixXd once = e.block(0, n, n, n);       // integral of e^(A t), 0..ts
    const Eigen::MatrixXd twice = e.block(0, 2 * n, n, n);  // its integral again
    StateSpace d;
    d.A = e.block(0, 0, n, n);
    d.B = once * c.B;
    d.C = c.C * once / ts;
    d.D = c.D + (c.C * twice * c.B).value() / ts;
    return d;
}

StateSpace HeldInputMidPeriodOutput(const StateSpace& c, double ts) {
    const StateSpace d = ZeroOrderHold(c, ts);
    const StateSpace half = ZeroOrderHold(c, ts / 2);
    StateSpace m = d;
    m.C = c.C * half.A;
    m.D = c.D + (c.C * half.B).value();
    return m;
}

}  // namespace kinemath

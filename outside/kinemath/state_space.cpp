/*
 * Joins, rescales and discretises single-input single-output state-space models. Each function
 * returns a new model and leaves its arguments unchanged. The mid-period variant is built from two
 * zero-order-hold conversions, one over the full period and one over half of it.
 */
#include "outside/kinemath/state_space.h"

#include <cmath>
#include <unsupported/Eigen/MatrixFunctions>

namespace kinemath {

StateSpace Series(const StateSpace& first, const StateSpace& second) {
    const long n1 = first.Order(), n2 = second.Order();
    StateSpace s;
    s.A = Eigen::MatrixXd::Zero(n1 + n2, n1 + n2);
    s.A.topLeftCorner(n1, n1) = first.A;
    // The second model's input is first.C x1 + first.D u: the state part couples the two here, and
    // the direct part enters through the tail of B.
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

StateSpace Balanced(const StateSpace& c, Eigen::VectorXd* scales) {
    StateSpace s = c;
    const long n = s.Order();
    if (scales) *scales = Eigen::VectorXd::Ones(n);
    // A non-finite element would make the power-of-two search below run for ever.
    if (!s.A.allFinite()) return s;
    for (bool changed = true; changed;) {
        changed = false;
        for (long i = 0; i < n; ++i) {
            const double column = s.A.col(i).lpNorm<1>() - std::abs(s.A(i, i));
            const double row = s.A.row(i).lpNorm<1>() - std::abs(s.A(i, i));
            // A zero norm stays zero under any scaling, so there is nothing to level.
            if (column == 0 || row == 0) continue;
            double cs = column, rs = row, f = 1;
            // Each turn changes the ratio by four: column 1 and row 16 become 4 and 4 with f = 4.
            while (cs < rs / 2) {
                cs *= 2;
                rs /= 2;
                f *= 2;
            }
            while (cs >= rs * 2) {
                cs /= 2;
                rs *= 2;
                f /= 2;
            }
            // Requiring a gain of more than 5 percent keeps the sweeps from repeating for
            // negligible improvements.
            if (cs + rs >= 0.95 * (column + row)) continue;
            // State i becomes x_i / f: its row of A and B divided by f, its column of A and C
            // multiplied by f.
            s.A.row(i) /= f;
            s.A.col(i) *= f;
            s.B(i) /= f;
            s.C(i) *= f;
            if (scales) (*scales)(i) *= f;
            changed = true;
        }
    }
    return s;
}

StateSpace ZeroOrderHold(const StateSpace& c, double ts) {
    const long n = c.Order();
    Eigen::MatrixXd m = Eigen::MatrixXd::Zero(n + 1, n + 1);
    // One exponential yields both the transition matrix and the input integral without inverting
    // A, so models with integrators work too.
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

StateSpace HeldInputMidPeriodOutput(const StateSpace& c, double ts) {
    const StateSpace d = ZeroOrderHold(c, ts);
    const StateSpace half = ZeroOrderHold(c, ts / 2);
    StateSpace m = d;
    // Halfway through the period the state is half.A x + half.B u, and the output is read from
    // that. A and B still advance a full period.
    m.C = c.C * half.A;
    m.D = c.D + (c.C * half.B).value();
    return m;
}

}  // namespace kinemath

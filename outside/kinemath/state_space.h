// Continuous and sampled single-input single-output state-space models: series connection and
// discretisation. The analyzer's identification, the time simulation and the tuning share them.
#pragma once
#include <Eigen/Dense>

namespace kinemath {

// x' = A x + B u, y = C x + D u (continuous), or x[k+1] = A x[k] + B u[k], y[k] = C x[k] + D u[k]
// (sampled).
struct StateSpace {
    Eigen::MatrixXd A;
    Eigen::VectorXd B;
    Eigen::RowVectorXd C;
    double D = 0;
    long Order() const { return A.rows(); }
};

// The model `second` driven by the output of `first`.
StateSpace Series(const StateSpace& first, const StateSpace& second);

// The same model in a state basis scaled by powers of two (exact in floating point) so that each
// state's row and column of A carry norms of one size: the form whose eigenvalues and
// exponential are computed accurately when the states' natural units differ by many decades.
// `scales`, when given, receives f: balanced state i is the original state i divided by f(i).
StateSpace Balanced(const StateSpace& c, Eigen::VectorXd* scales = nullptr);

// The zero-order-hold discretisation at period ts: the input held over each period, A and B from
// the matrix exponential of [[A, B], [0, 0]] ts; C and D are kept (the output sampled at the
// start of each period).
StateSpace ZeroOrderHold(const StateSpace& c, double ts);

// As ZeroOrderHold, but the output is y at the middle of each period: C e^(A ts / 2) and
// D + C (integral of e^(A t) over half a period) B. Its response is the continuous one times
// sin(w ts / 2) / (w ts / 2), plus the aliases', without the hold's half-period delay.
StateSpace HeldInputMidPeriodOutput(const StateSpace& c, double ts);

}  // namespace kinemath

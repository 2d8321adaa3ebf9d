// The law of a voltage-exponent load, computed apart from the generated
// links for the tests to compare them with: the reference voltage held at
// Vo, x the bus voltage (1.re, 1.im, 2.re, 2.im, 3.re, 3.im).
#ifndef OSKARIL_TEST_LOADMODEL_H
#define OSKARIL_TEST_LOADMODEL_H

#include <math.h>

struct LoadModel {
    // exponents, base powers, the weights on P and Q, reference voltage
    double alpha, beta, Po, Qo, Wg, Wd, Vo;

    static double a(const double* x) {
        return x[0] + (-0.4999999999999998) * x[2] - 0.8660254037844387 * x[3] +
               0.8660254037844384 * x[5] - 0.5000000000000003 * x[4];
    }
    static double b(const double* x) {
        return x[1] + 0.8660254037844387 * x[2] - 0.4999999999999998 * x[3] -
               0.8660254037844384 * x[4] - 0.5000000000000003 * x[5];
    }
    // (1/M9) S1 / 9 and -(1/M9) S2 / 9 with M9 = V^2: the load's shares of
    // the solved bus currents (I[2].re and I[1].im).
    void shares(const double* x, double* f1, double* f2) const {
        double A = a(x), B = b(x);
        double V = sqrt((A / 3) * (A / 3) + (B / 3) * (B / 3));
        double U = V / Vo;
        double P = pow(U, alpha) * Po * Wg, Q = pow(U, beta) * Qo * Wd;
        double M9 = (A * A + B * B) / 9;
        *f1 = (P * A + Q * B) / M9 / 9;
        *f2 = -(P * B - Q * A) / M9 / 9;
    }
};

// A voltage-exponent load: its torn-part temporaries and its w slots.
struct Load {
    int A, B, V2, U, iVo, Wg, P, Wd, Q, S1, M9, iM9, S2;
    int alpha, beta, Po, Qo, Vo;
};

// The torn-part values of load l at bus voltage x into the temporaries T
// and the slots w (reference voltage = V, so U = 1), with the weights Wg
// and Wd on P and Q; the load's model at those values.
inline LoadModel setLoadValues(double* T, double* w, const Load& l, const double* x, double Wg,
                               double Wd) {
    double A = LoadModel::a(x), B = LoadModel::b(x);
    double V2 = (0.3333333333333333 * A) * (0.3333333333333333 * A) +
                (0.3333333333333333 * B) * (0.3333333333333333 * B);
    w[l.Vo] = sqrt(V2);
    T[l.A] = A;
    T[l.B] = B;
    T[l.V2] = V2;
    T[l.U] = w[l.Vo] / w[l.Vo];
    T[l.iVo] = 1.0 / w[l.Vo];
    T[l.Wg] = Wg;
    T[l.Wd] = Wd;
    T[l.P] = pow(T[l.U], w[l.alpha]) * w[l.Po] * Wg;
    T[l.Q] = pow(T[l.U], w[l.beta]) * w[l.Qo] * Wd;
    T[l.S1] = T[l.P] * A + T[l.Q] * B;
    T[l.M9] = (A * A + B * B) * 0.1111111111111111;
    T[l.iM9] = 1.0 / T[l.M9];
    T[l.S2] = T[l.P] * B - T[l.Q] * A;
    return LoadModel{w[l.alpha], w[l.beta], w[l.Po], w[l.Qo], Wg, Wd, w[l.Vo]};
}

#endif

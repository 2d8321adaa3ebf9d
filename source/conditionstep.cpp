// conditionStep: one step of incremental condition estimation (dlaic1).
// Given x with |x| = 1 and sest the estimate of the largest (job 1) or
// smallest (job 2) singular value of a triangular L with L x = sest, and a
// new column (w; gamma), returns the estimate sestpr for the bordered
// matrix and s, c such that (s x; c) is the new approximate singular
// vector.
//
// Inputs: job, j >= 0, x and w (j elements), sest, gamma. Outputs:
// *sestpr, *s, *c (untouched for another job). The MAX of the reference
// build is one SSE max instruction; the comparisons keep its operand order.
#include <float.h>
#include <math.h>

#include "densekernels.h"

void conditionStep(int32_t job, int32_t j, const double* x, double sest, const double* w,
                   double gamma, double* sestpr, double* s, double* c) {
    const double eps = DBL_EPSILON * 0.5;
    double alpha = 0.0;
    for (int32_t i = 0; i < j; ++i) alpha = alpha + x[i] * w[i];
    double absalp = fabs(alpha);
    double absgam = fabs(gamma);
    double absest = fabs(sest);
    if (job == 1) {
        if (sest == 0.0) {
            double s1 = absalp > absgam ? absalp : absgam;
            if (s1 == 0.0) {
                *s = 0.0;
                *c = 1.0;
                *sestpr = 0.0;
            } else {
                *s = alpha / s1;
                *c = gamma / s1;
                double tmp = sqrt(*s * *s + *c * *c);
                *s = *s / tmp;
                *c = *c / tmp;
                *sestpr = s1 * tmp;
            }
            return;
        }
        if (absgam <= eps * absest) {
            *s = 1.0;
            *c = 0.0;
            double tmp = absalp > absest ? absalp : absest;
            double s1 = absest / tmp;
            double s2 = absalp / tmp;
            *sestpr = tmp * sqrt(s1 * s1 + s2 * s2);
            return;
        }
        if (absalp <= eps * absest) {
            double s1 = absgam;
            double s2 = absest;
            if (s1 <= s2) {
                *s = 1.0;
                *c = 0.0;
                *sestpr = s2;
            } else {
                *s = 0.0;
                *c = 1.0;
                *sestpr = s1;
            }
            return;
        }
        if (absest <= eps * absalp || absest <= eps * absgam) {
            double s1 = absgam;
            double s2 = absalp;
            if (s1 <= s2) {
                double tmp = s1 / s2;
                *s = sqrt(1.0 + tmp * tmp);
                *sestpr = s2 * *s;
                *c = (gamma / s2) / *s;
                *s = copysign(1.0, alpha) / *s;
            } else {
                double tmp = s2 / s1;
                *c = sqrt(1.0 + tmp * tmp);
                *sestpr = s1 * *c;
                *s = (alpha / s1) / *c;
                *c = copysign(1.0, gamma) / *c;
            }
            return;
        }
        double zeta1 = alpha / absest;
        double zeta2 = gamma / absest;
        double b = (1.0 - zeta1 * zeta1 - zeta2 * zeta2) * 0.5;
        double cc = zeta1 * zeta1;
        double t;
        if (b > 0.0) {
            t = cc / (b + sqrt(b * b + cc));
        } else {
            t = sqrt(b * b + cc) - b;
        }
        double sine = -zeta1 / t;
        double cosine = -zeta2 / (1.0 + t);
        double tmp = sqrt(sine * sine + cosine * cosine);
        *s = sine / tmp;
        *c = cosine / tmp;
        *sestpr = sqrt(t + 1.0) * absest;
        return;
    }
    // The smallest value tests the same cases as the largest but computes
    // other values in each: its vector is the largest's turned by a quarter,
    // which written as such would change the sign of zeros and NaNs.
    if (job == 2) {
        if (sest == 0.0) {
            *sestpr = 0.0;
            double sine, cosine;
            double largest = absalp > absgam ? absalp : absgam;
            if (largest == 0.0) {
                sine = 1.0;
                cosine = 0.0;
            } else {
                sine = -gamma;
                cosine = alpha;
            }
            double s1 = largest == 0.0 ? 1.0 : largest;
            *s = sine / s1;
            *c = cosine / s1;
            double tmp = sqrt(*s * *s + *c * *c);
            *s = *s / tmp;
            *c = *c / tmp;
            return;
        }
        if (absgam <= eps * absest) {
            *s = 0.0;
            *c = 1.0;
            *sestpr = absgam;
            return;
        }
        if (absalp <= eps * absest) {
            double s1 = absgam;
            double s2 = absest;
            if (s1 <= s2) {
                *s = 0.0;
                *c = 1.0;
                *sestpr = s1;
            } else {
                *s = 1.0;
                *c = 0.0;
                *sestpr = s2;
            }
            return;
        }
        if (absest <= eps * absalp || absest <= eps * absgam) {
            double s1 = absgam;
            double s2 = absalp;
            if (s1 <= s2) {
                double tmp = s1 / s2;
                *c = sqrt(1.0 + tmp * tmp);
                *sestpr = absest * (tmp / *c);
                *s = -(gamma / s2) / *c;
                *c = copysign(1.0, alpha) / *c;
            } else {
                double tmp = s2 / s1;
                *s = sqrt(1.0 + tmp * tmp);
                *sestpr = absest / *s;
                *c = (alpha / s1) / *s;
                *s = -copysign(1.0, gamma) / *s;
            }
            return;
        }
        double zeta1 = alpha / absest;
        double zeta2 = gamma / absest;
        double cross = fabs(zeta1 * zeta2);
        double first = 1.0 + zeta1 * zeta1 + cross;
        double second = cross + zeta2 * zeta2;
        double norma = first > second ? first : second;
        double test = 1.0 + 2.0 * (zeta1 - zeta2) * (zeta1 + zeta2);
        double sine, cosine;
        if (test >= 0.0) {
            double b = (zeta1 * zeta1 + zeta2 * zeta2 + 1.0) * 0.5;
            double cc = zeta2 * zeta2;
            double t = cc / (b + sqrt(fabs(b * b - cc)));
            sine = zeta1 / (1.0 - t);
            cosine = -zeta2 / t;
            *sestpr = sqrt(t + 4.0 * eps * eps * norma) * absest;
        } else {
            double b = (zeta2 * zeta2 + zeta1 * zeta1 - 1.0) * 0.5;
            double cc = zeta1 * zeta1;
            double t;
            if (b >= 0.0) {
                t = -cc / (b + sqrt(b * b + cc));
            } else {
                t = b - sqrt(b * b + cc);
            }
            sine = -zeta1 / t;
            cosine = -zeta2 / (1.0 + t);
            *sestpr = sqrt(1.0 + t + 4.0 * eps * eps * norma) * absest;
        }
        double tmp = sqrt(sine * sine + cosine * cosine);
        *s = sine / tmp;
        *c = cosine / tmp;
    }
}

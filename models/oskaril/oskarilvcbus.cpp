// The voltage-controlled bus systems 1 to 4 (parameter section) and 6 to 9
// (initialization section): three phase-voltage parts of the machine buses
// fIMRAS3.TAC_SM and hESPOS3.HESPSC_SM each, in three forms.
//   A (1, 3, 6, 8): x = (V3i, V3r, V2r), phase 3 held to its set-point;
//   B (2, 4):       x = (V1r, V2i, V1i), phases 1 and 2 held to theirs;
//   C (7, 9):       the unknowns of B in the order (V1i, V1r, V2i).
// With zero power set-point (t = 1) the residuals are linear and vanish at
// -1e-94; systems 6 to 9 retry by continuation (oskarilsystemframe).
#include "dsmodel.h"
#include "nonlinear.h"
#include "oskarilsystemframe.h"
#include "oskarilvcbus.h"

namespace {

// Solves eight small nonlinear systems of three bus voltages each, all described by the rows of
// busSystems. An entry point passes its row to solveBusSystem, which bundles slots, names, start
// function, evaluation function and static memory into a descriptor for oskarilSolveSystem. The
// start and evaluation functions find the same row again through their template argument and
// branch on its form. The unknowns are read from and started in w itself, and intermediate values
// go to modelTemps, so the slot numbers must agree with the model's arrays.
enum Form { formA, formB, formC };

struct BusMachine {
    // These are indices into w, not values. The tables below fill them by position, so a field
    // moved here would silently shift every slot after it.
    int32_t vph1, vph2, vph3, uv, po;
    int32_t v1r, v1i, v2r, v2i, v3r, v3i;
    // m1 to m3 name the squared magnitudes and s1 to s3 the squared set-points; they are only
    // passed to checkedPower as the text of its base.
    const char* m1;
    const char* m2;
    const char* m3;
    const char* s1;
    const char* s2;
    const char* s3;
};

const BusMachine tac = {2259,
                        2261,
                        2263,
                        2265,
                        2266,
                        2267,
                        2268,
                        2269,
                        2270,
                        2271,
                        2272,
                        "fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].re^2+fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].im^2",
                        "fIMRAS3.TAC_SM.pV_bus.p.V[2, 1].re^2+fIMRAS3.TAC_SM.pV_bus.p.V[2, 1].im^2",
                        "fIMRAS3.TAC_SM.pV_bus.p.V[3, 1].re^2+fIMRAS3.TAC_SM.pV_bus.p.V[3, 1].im^2",
                        "fIMRAS3.TAC_SM.pV_bus.Vph1.re^2",
                        "fIMRAS3.TAC_SM.pV_bus.Vph2.re^2",
                        "fIMRAS3.TAC_SM.pV_bus.Vph3.re^2"};

const BusMachine hesp = {
    2792,
    2794,
    2796,
    2798,
    2799,
    2800,
    2801,
    2802,
    2803,
    2804,
    2805,
    "hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1].re^2+hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1].im^2",
    "hESPOS3.HESPSC_SM.pV_bus.p.V[2, 1].re^2+hESPOS3.HESPSC_SM.pV_bus.p.V[2, 1].im^2",
    "hESPOS3.HESPSC_SM.pV_bus.p.V[3, 1].re^2+hESPOS3.HESPSC_SM.pV_bus.p.V[3, 1].im^2",
    "hESPOS3.HESPSC_SM.pV_bus.Vph1.re^2",
    "hESPOS3.HESPSC_SM.pV_bus.Vph2.re^2",
    "hESPOS3.HESPSC_SM.pV_bus.Vph3.re^2"};

// The order must match the slots of the systems that use the list: V3i, V3r, V2r stand for 2272,
// 2271, 2269.
const char* const names1[3] = {"fIMRAS3.TAC_SM.pV_bus.p.V[3, 1].im",
                               "fIMRAS3.TAC_SM.pV_bus.p.V[3, 1].re",
                               "fIMRAS3.TAC_SM.pV_bus.p.V[2, 1].re"};
const char* const names2[3] = {"fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].re",
                               "fIMRAS3.TAC_SM.pV_bus.p.V[2, 1].im",
                               "fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].im"};
const char* const names3[3] = {"hESPOS3.HESPSC_SM.pV_bus.p.V[3, 1].im",
                               "hESPOS3.HESPSC_SM.pV_bus.p.V[3, 1].re",
                               "hESPOS3.HESPSC_SM.pV_bus.p.V[2, 1].re"};
const char* const names4[3] = {"hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1].re",
                               "hESPOS3.HESPSC_SM.pV_bus.p.V[2, 1].im",
                               "hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1].im"};
// Holds the voltages of names2 moved round by one place, because form C puts V1i first.
const char* const names7[3] = {"fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].im",
                               "fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].re",
                               "fIMRAS3.TAC_SM.pV_bus.p.V[2, 1].im"};
const char* const names9[3] = {"hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1].im",
                               "hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1].re",
                               "hESPOS3.HESPSC_SM.pV_bus.p.V[2, 1].im"};
const double nominals[3] = {1.0, 1.0, 1.0};

// One row per system. The order of slots fixes the meaning of the Jacobian columns, so slots,
// names and form can only change together.
struct BusSystem {
    int32_t number;
    const BusMachine* machine;
    Form form;
    int32_t slots[3];
    const char* const* names;
    // These are indices into modelTemps. Forms B and C have no s2, and their -1 is never used as
    // an index because evaluateFormBC reads just the first two.
    int32_t temps[3];  // t, s1 and (form A) s2
};

// The template argument K is a position in this table, not a system number: with no system 5,
// position 4 holds system 6. Inserting or moving a row changes what every later entry point
// solves.
const BusSystem busSystems[8] = {
    {1, &tac, formA, {2272, 2271, 2269}, names1, {0, 1, 2}},
    {2, &tac, formB, {2267, 2270, 2268}, names2, {3, 4, -1}},
    {3, &hesp, formA, {2805, 2804, 2802}, names3, {6, 7, 8}},
    {4, &hesp, formB, {2800, 2803, 2801}, names4, {9, 10, -1}},
    {6, &tac, formA, {2272, 2271, 2269}, names1, {19730, 19731, 19732}},
    {7, &tac, formC, {2268, 2267, 2270}, names7, {19733, 19734, -1}},
    {8, &hesp, formA, {2805, 2804, 2802}, names3, {19735, 19736, 19737}},
    {9, &hesp, formC, {2801, 2800, 2803}, names9, {19738, 19739, -1}},
};

// Runs parallel to busSystems, so row K always works on busStorage[K].
OskarilSystemStorage<3> busStorage[8];

double magnitude(const char* text, double re, double im) {
    return checkedPower(text, re * re + im * im, "0.5", 0.5);
}
// Serves the derivatives: d|V|/dre is re/|V|, so callers multiply this by the component. For V = 3
// + 4i it gives 0.2, hence 0.6 for re and 0.8 for im.
double inverseMagnitude(const char* text, double re, double im) {
    return checkedPower(text, re * re + im * im, "-0.5", -0.5);
}
// The root of the square is the absolute value, so a set-point of -2 acts like 2.
double setPoint(const char* text, double v) { return checkedPower(text, v * v, "0.5", 0.5); }

void evaluateFormA(const BusMachine& b, const int32_t* temps, const double* w, double* f, double* J,
                   int32_t jacobian) {
    // Zero power is tested exactly and selects the linear residuals; the smallest non-zero value
    // already takes the other branch.
    const double t = w[b.po] == 0 ? 1.0 : 0.0;
    modelTemps[temps[0]] = t;
    const double V2r = w[b.v2r], V3r = w[b.v3r], V3i = w[b.v3i], Po = w[b.po];
    if (t != 0) {
        // Beside a voltage of ordinary size 1e-94 is lost in rounding; it matters only close to
        // zero. The third residual has no such offset and vanishes at exactly 0.
        f[0] = V2r + 1e-94;
        f[1] = V3r + 1e-94;
        f[2] = V3i;
    } else {
        f[0] = setPoint(b.s3, w[b.vph3]) - magnitude(b.m3, V3r, V3i);
        f[1] = Po / 3.0 - 1e-100 * V2r;
        f[2] = Po / 3.0 - 1e-100 * V3r;
    }
    if (!jacobian) return;
    const double s1 = t != 0 ? 1.0 : 0.0;
    const double s2 = t != 0 ? 0.0 : -1e-100;
    modelTemps[temps[1]] = s1;
    modelTemps[temps[2]] = s2;
    // The matrix is stored by columns, J[row + 3 * column], with columns V3i, V3r, V2r. The
    // conditional also keeps the inverse magnitude from being formed in the linear case, whose
    // solution lies at practically zero voltage.
    J[0 + 3 * 0] = t != 0 ? 0.0 : -inverseMagnitude(b.m3, V3r, V3i) * V3i;
    J[0 + 3 * 1] = t != 0 ? 0.0 : -inverseMagnitude(b.m3, V3r, V3i) * V3r;
    J[0 + 3 * 2] = s1;
    J[1 + 3 * 1] = s1;
    // With non-zero power this is the only entry in the V2r column, since the first residual then
    // depends on phase 3 alone. Without the tiny slope the column would be zero and the matrix
    // singular. Entries (1, 0) and (2, 2) are not written, so the array must already hold zeros
    // there.
    J[1 + 3 * 2] = s2;
    J[2 + 3 * 0] = s1;
    J[2 + 3 * 1] = s2;
}

// Forms B and C share their residuals; C has the unknowns in another order.
void evaluateFormBC(const BusMachine& b, Form form, const int32_t* temps, const double* w,
                    double* f, double* J, int32_t jacobian) {
    const double t = w[b.po] == 0 ? 1.0 : 0.0;
    modelTemps[temps[0]] = t;
    const double V1r = w[b.v1r], V1i = w[b.v1i], V2r = w[b.v2r], V2i = w[b.v2i], Po = w[b.po];
    if (t != 0) {
        f[0] = V1r + 1e-94;
        f[1] = V1i;
        f[2] = V2i;
    } else {
        f[0] = setPoint(b.s1, w[b.vph1]) - magnitude(b.m1, V1r, V1i);
        f[1] = setPoint(b.s2, w[b.vph2]) - magnitude(b.m2, V2r, V2i);
        f[2] = Po / 3.0 - 1e-100 * V1r;
    }
    if (!jacobian) return;
    const double s1 = t != 0 ? 1.0 : 0.0;
    modelTemps[temps[1]] = s1;
    // Only the column numbers differ between the branches: V1r, V2i, V1i are columns 0, 1, 2 in
    // form B, and V1i, V1r, V2i in form C. A change to a residual has to be made in both.
    if (form == formB) {
        J[0 + 3 * 0] = t != 0 ? 1.0 : -inverseMagnitude(b.m1, V1r, V1i) * V1r;
        J[0 + 3 * 2] = t != 0 ? 0.0 : -inverseMagnitude(b.m1, V1r, V1i) * V1i;
        J[1 + 3 * 1] = t != 0 ? 0.0 : -inverseMagnitude(b.m2, V2r, V2i) * V2i;
        // In the linear case the second residual is V1i itself, so its slope of 1 sits in the V1i
        // column; otherwise that residual depends on phase 2 only and s1 is 0.
        J[1 + 3 * 2] = s1;
        J[2 + 3 * 0] = t != 0 ? 0.0 : -1e-100;
        J[2 + 3 * 1] = s1;
    } else {
        J[0 + 3 * 0] = t != 0 ? 0.0 : -inverseMagnitude(b.m1, V1r, V1i) * V1i;
        J[0 + 3 * 1] = t != 0 ? 1.0 : -inverseMagnitude(b.m1, V1r, V1i) * V1r;
        J[1 + 3 * 0] = s1;
        J[1 + 3 * 2] = t != 0 ? 0.0 : -inverseMagnitude(b.m2, V2r, V2i) * V2i;
        J[2 + 3 * 1] = t != 0 ? 0.0 : -1e-100;
        J[2 + 3 * 2] = s1;
    }
}

// Start values in the order of the unknowns; V1i of forms B and C is reset
// to 0 only once per initialization.
void startForm(const BusSystem& s, double* w, int32_t writeExpressions, int32_t resetConstants) {
    const BusMachine& b = *s.machine;
    switch (s.form) {
        case formA:
            if (writeExpressions) {
                // The factors place phases 2 and 3 at -120 and +120 degrees with magnitude w[uv] /
                // sqrt(3). For w[uv] = 400 this gives V3i = 200 and V3r = V2r = -115.5.
                w[b.v3i] = 0.5000000000000001 * w[b.uv];
                w[b.v3r] = -0.2886751345948128 * w[b.uv];
                w[b.v2r] = -0.2886751345948132 * w[b.uv];
            }
            break;
        case formB:
            if (writeExpressions) {
                // Phase 1 lies on the real axis: w[uv] = 400 gives V1r = 230.9 and V2i = -200.
                w[b.v1r] = w[b.uv] / 1.7320508075688772;
                w[b.v2i] = -0.4999999999999999 * w[b.uv];
            }
            if (resetConstants) w[b.v1i] = 0.0;
            break;
        case formC:
            if (resetConstants) w[b.v1i] = 0.0;
            if (writeExpressions) {
                w[b.v1r] = w[b.uv] / 1.7320508075688772;
                w[b.v2i] = -0.4999999999999999 * w[b.uv];
            }
            break;
    }
}

// The index is a template argument because the function pointer in the descriptor receives only
// the section arguments, with no room to say which system is meant.
template <int K>
void startSystem(const SectionArguments* a, int32_t writeExpressions, int32_t resetConstants) {
    startForm(busSystems[K], a->w, writeExpressions, resetConstants);
}

template <int K>
void evaluateSystem(const SectionArguments* a, double* f, double* fjac, int32_t jacobian) {
    const BusSystem& s = busSystems[K];
    if (s.form == formA)
        evaluateFormA(*s.machine, s.temps, a->w, f, fjac, jacobian);
    else
        evaluateFormBC(*s.machine, s.form, s.temps, a->w, f, fjac, jacobian);
}

template <int K>
void solveBusSystem(OSKARIL_BLOCK_PARAMETERS) {
    const BusSystem& s = busSystems[K];
    const int32_t retries = s.number >= 6;
    // The descriptor lives only during the call and is rebuilt each time; what has to last between
    // calls lies in busStorage[K].
    const OskarilSystem system = {
        s.number, 3, s.slots,        s.names,           nominals,
        retries,  1, startSystem<K>, evaluateSystem<K>, oskarilSystemMemory(&busStorage[K])};
    oskarilSolveSystem(&system, OSKARIL_BLOCK_ARGUMENTS);
}

}  // namespace

OskarilSystemStorage<3>* oskarilBusSystemStorage(int32_t number) {
    // Searches by number because number and position drift apart after system 4: 6 is found at
    // position 4, while 5 matches nothing.
    for (int32_t k = 0; k < 8; ++k)
        if (busSystems[k].number == number) return &busStorage[k];
    return nullptr;
}

// Systems 1 to 4 use position number - 1, systems 6 to 9 position number - 2.
void oskarilNonlinearSystem1(OSKARIL_BLOCK_PARAMETERS) {
    solveBusSystem<0>(OSKARIL_BLOCK_ARGUMENTS);
}
void oskarilNonlinearSystem2(OSKARIL_BLOCK_PARAMETERS) {
    solveBusSystem<1>(OSKARIL_BLOCK_ARGUMENTS);
}
void oskarilNonlinearSystem3(OSKARIL_BLOCK_PARAMETERS) {
    solveBusSystem<2>(OSKARIL_BLOCK_ARGUMENTS);
}
void oskarilNonlinearSystem4(OSKARIL_BLOCK_PARAMETERS) {
    solveBusSystem<3>(OSKARIL_BLOCK_ARGUMENTS);
}
void oskarilNonlinearSystem6(OSKARIL_BLOCK_PARAMETERS) {
    solveBusSystem<4>(OSKARIL_BLOCK_ARGUMENTS);
}
void oskarilNonlinearSystem7(OSKARIL_BLOCK_PARAMETERS) {
    solveBusSystem<5>(OSKARIL_BLOCK_ARGUMENTS);
}
void oskarilNonlinearSystem8(OSKARIL_BLOCK_PARAMETERS) {
    solveBusSystem<6>(OSKARIL_BLOCK_ARGUMENTS);
}
void oskarilNonlinearSystem9(OSKARIL_BLOCK_PARAMETERS) {
    solveBusSystem<7>(OSKARIL_BLOCK_ARGUMENTS);
}

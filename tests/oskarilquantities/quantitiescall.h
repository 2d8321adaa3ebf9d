// Drives Oskaril's bus-quantity sections and its initialization tail
// directly, on an evaluation context whose network solution is prepared by
// hand: balanced bus voltages, load currents from a chosen complex power,
// machine currents.
#ifndef QUANTITIESCALL_H
#define QUANTITIESCALL_H

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <complex>
#include <vector>

#include "oskarilbusforms.h"
#include "oskarilcall.h"

typedef std::complex<double> Complex;
typedef void (*Section)(OSKARIL_BLOCK_PARAMETERS);

const double pi = 3.141592653589793;
// The exact rotation by +120 degrees.
const Complex rotation = std::polar(1.0, 2.0 * pi / 3.0);

// A quiet NaN with a payload that no computation produces.
const uint64_t sentinelBits = 0x7ffc00000badf00dULL;

inline uint64_t bitsOf(double v) {
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

inline double sentinel() {
    double v;
    memcpy(&v, &sentinelBits, sizeof v);
    return v;
}

enum CurrentKind { pinKind, nodeKind, mixedKind };

// A load: its bus (base slot of the network solution), how its current is
// read (pin currents at pin, or only their real parts for the mixed kind),
// its quantity group, its impedance slots and the section of its group.
struct Load {
    const char* name;
    const char* busName;
    int bus;
    CurrentKind kind;
    int pin;
    int group;
    int impedance;
    int section;  // 1: after the network, 2: after system 7, 3: the tail
};

// A machine: its bus voltage and current (machine pin current, or the
// bus's node current when current is 0), its group and its voltage copy.
struct Machine {
    const char* name;
    int bus;
    int current;
    int group;
    int copy;
    int section;
};

const Load loads[19] = {
    {"t_GILS3.T_GILD", "T_GILS3", 1567, nodeKind, 0, 1804, 1808, 1},
    {"zAVUNS3.ZAVUND", "ZAVUNS3", 1555, pinKind, 1884, 1876, 1880, 1},
    {"wOPMAS3.WOPMAD", "WOPMAS3", 1603, nodeKind, 0, 1923, 1927, 1},
    {"bEVROS3.BEVROD", "BEVROS3", 1579, nodeKind, 0, 1964, 1968, 1},
    {"kUVRAS3.KUVRAD", "KUVRAS3", 1591, pinKind, 2044, 2036, 2040, 1},
    {"kFN__S3.KFN__D", "KFN__S3", 1615, pinKind, 2091, 2083, 2087, 1},
    {"mIRTOKS3.MIRTOKD", "MIRTOKS3", 1627, nodeKind, 0, 2161, 2165, 1},
    {"dOLVEKS3.DOLVEKD", "DOLVEKS3", 1639, nodeKind, 0, 2202, 2206, 1},
    {"fIMRAS3.FIMRASD", "FIMRAS3", 1507, mixedKind, 2251, 2243, 2247, 1},
    {"gORPAS3.GORPAD", "GORPAS3", 1519, nodeKind, 0, 2342, 2346, 2},
    {"mURVES3.MURVED", "MURVES3", 1531, nodeKind, 0, 2383, 2387, 2},
    {"gURTES3.GURTED", "GURTES3", 1711, nodeKind, 0, 2424, 2428, 2},
    {"r_VEMS3.R_VEMD", "R_VEMS3", 1747, nodeKind, 0, 2465, 2469, 2},
    {"tIRKOS3.TIRKOD", "TIRKOS3", 1759, nodeKind, 0, 2506, 2510, 2},
    {"vELTUS3.VELTUD", "VELTUS3", 1699, nodeKind, 0, 2572, 2576, 2},
    {"dWEKAS3.DWEKAD", "DWEKAS3", 1675, nodeKind, 0, 2613, 2617, 2},
    {"m_OKUS3.M_OKUD", "M_OKUS3", 1663, nodeKind, 0, 2654, 2658, 2},
    {"n_KELS3.N_KELD", "N_KELS3", 1543, pinKind, 2781, 2773, 2777, 2},
    {"hESPOS3.HESPOD", "HESPOS3", 1687, mixedKind, 2883, 2875, 2879, 3},
};

const Machine machines[7] = {
    {"zAVUNS3.VURDELI_SM", 1555, 1837, 1826, 1830, 1},
    {"kUVRAS3.KUVRASC_SM", 1591, 1997, 1986, 1990, 1},
    {"kFN__S3.KFNSC_SM", 1615, 2122, 2111, 2115, 1},
    {"k_NAVUS3.K_NAVU_SM", 1735, 0, 2528, 2532, 2},
    {"nOLKAS3.NOLAKSC_SM", 1723, 0, 2676, 2680, 2},
    {"n_KELS3.N_KELSC_SM", 1543, 2734, 2723, 2727, 2},
    {"pELDUS3.PELDSC_SM", 1651, 0, 2900, 2904, 3},
};

// The two voltage-controlled machines: pin voltage, group, copy.
struct ControlledMachine {
    int pinVoltage, group, copy;
};
const ControlledMachine controlledMachines[2] = {{2267, 2280, 2284}, {2800, 2813, 2817}};

// A distinct balanced operating point for each bus (phase angles within
// 20 degrees of zero), load and machine.
inline Complex busVoltage(int bus) {
    double k = bus - 1500;
    return std::polar(36000.0 + 3.0 * k, (-20.0 + 0.15 * k) * pi / 180.0);
}
inline Complex loadPower(int i) { return Complex(5e6 + 1e6 * i, 1e6 * (i - 6)); }
inline Complex machineCurrentOf(int i) { return std::polar(300.0 + 10.0 * i, -0.3 + 0.4 * i); }
const Complex controlledVoltage[2] = {std::polar(36500.0, 0.2), std::polar(35800.0, -2.9)};

struct QuantitiesCall : OskarilCall {
    int32_t request = 1;

    int32_t run(Section section, int32_t status = 0) {
        section(&request, &levelDone, &time, x, nullptr, u, dp, nullptr, nullptr, xd, y, w, z,
                timeEvents, simulationInfo, sp, &status);
        return status;
    }

    // Flags of a plain evaluation with the section open.
    void plainFlags() {
        initialCall = 0;
        eventState = 0;
        eventActive = 0;
        homotopyActive = 0;
        homotopyLambda = 1.0;
        errorStatus = 0;
        discreteChanged = 0;
        sectionActive = 1;
    }

    void fillSentinel() {
        for (double& v : w) v = sentinel();
    }

    void put(int slot, Complex c) {
        w[slot] = c.real();
        w[slot + 1] = c.imag();
    }

    // Balanced positive-sequence phase voltages from phase 1.
    void balancedVoltage(int slot, Complex v1) {
        put(slot, v1);
        put(slot + 2, v1 * rotation * rotation);
        put(slot + 4, v1 * rotation);
    }

    // The load draws s in total (three phases) at its bus voltage v1; the
    // network's node current of the bus is the negated load current.
    void loadCurrent(const Load& load, Complex v1, Complex s) {
        Complex i1 = std::conj(s / (3.0 * v1));
        Complex phase[3] = {i1, i1 * rotation * rotation, i1 * rotation};
        for (int k = 0; k < 3; ++k) {
            if (load.kind == pinKind) put(load.pin + 2 * k, phase[k]);
            if (load.kind == nodeKind || load.kind == mixedKind)
                put(load.bus + 6 + 2 * k, -phase[k]);
            if (load.kind == mixedKind) w[load.pin + k] = phase[k].real();
        }
    }

    void machineCurrent(const Machine& machine, Complex j1) {
        Complex phase[3] = {j1, j1 * rotation * rotation, j1 * rotation};
        for (int k = 0; k < 3; ++k) {
            if (machine.current) {
                if (k == 0) put(machine.current, j1);
            } else {
                put(machine.bus + 6 + 2 * k, -phase[k]);
            }
        }
    }

    // Every bus, load and machine at its operating point, over the sentinel.
    void prepareBalanced(double unitSelector) {
        dp[0] = unitSelector;
        fillSentinel();
        for (int i = 0; i < 19; ++i) {
            balancedVoltage(loads[i].bus, busVoltage(loads[i].bus));
            loadCurrent(loads[i], busVoltage(loads[i].bus), loadPower(i));
        }
        for (int i = 0; i < 7; ++i) {
            balancedVoltage(machines[i].bus, busVoltage(machines[i].bus));
            machineCurrent(machines[i], machineCurrentOf(i));
        }
        for (int i = 0; i < 2; ++i)
            balancedVoltage(controlledMachines[i].pinVoltage, controlledVoltage[i]);
    }

    Complex slot(int s) const { return Complex(w[s], w[s + 1]); }

    std::vector<int> changed(const std::vector<uint64_t>& before) const {
        std::vector<int> slots;
        for (int i = 0; i < oskarilAuxiliaries; ++i)
            if (bitsOf(w[i]) != before[i]) slots.push_back(i);
        return slots;
    }

    std::vector<uint64_t> snapshot() const {
        std::vector<uint64_t> bits(oskarilAuxiliaries);
        for (int i = 0; i < oskarilAuxiliaries; ++i) bits[i] = bitsOf(w[i]);
        return bits;
    }
};

#endif

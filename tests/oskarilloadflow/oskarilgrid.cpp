#include "oskarilgrid.h"

#include <math.h>

using loadflow::Bus;
using loadflow::BusKind;
using loadflow::Complex;

namespace {

const double pi = 3.141592653589793;
const double nominalFrequency = 50.0;  // Hz: the reactances and capacitances are given at it

const char* const busNames[] = {"VOKUS3",   "FIMRAS3", "GORPAS3", "MURVES3", "N_KELS3", "ZAVUNS3",
                                "T_GILS3",  "BEVROS3", "KUVRAS3", "WOPMAS3", "KFN__S3", "MIRTOKS3",
                                "DOLVEKS3", "PELDUS3", "M_OKUS3", "DWEKAS3", "HESPOS3", "VELTUS3",
                                "GURTES3",  "NOLKAS3", "K_NAVU",  "R_VEMS3", "TIRKOS3"};

// Lines in parameter order (each owns nine entries from 3 + 9k: UB, l, R,
// X, C, Ro, Xo, Co and one unused). VIRP_S3 is a junction of three lines
// without a bus; WOPMAS3_KUVRAS3_0 is open at its far end.
struct LineData {
    const char* name;
    const char* end1;
    const char* end2;
};
const LineData lines[37] = {
    {"MIRTOKS3_M_OKUS3_0", "MIRTOKS3", "M_OKUS3"}, {"VELTUS3_R_VEMS3_1", "VELTUS3", "R_VEMS3"},
    {"VELTUS3_DWEKAS3_1", "DWEKAS3", "VELTUS3"},   {"R_VEMS3_DWEKAS3_1", "DWEKAS3", "R_VEMS3"},
    {"MURVES3_DWEKAS3_1", "MURVES3", "DWEKAS3"},   {"MURVES3_DWEKAS3_2", "MURVES3", "DWEKAS3"},
    {"VELTUS3_PELDUS3_1", "PELDUS3", "VELTUS3"},   {"VELTUS3_M_OKUS3_1", "VELTUS3", "M_OKUS3"},
    {"HESPOS3_M_OKUS3_1", "M_OKUS3", "HESPOS3"},   {"VELTUS3_VIRP_S3_1", "VELTUS3", "VIRP_S3"},
    {"VIRP_S3_NOLAKS3_1", "VIRP_S3", "NOLKAS3"},   {"TIRKOS3_VIRP_S3_1", "TIRKOS3", "VIRP_S3"},
    {"N_KELS3_R_VEMS3_1", "N_KELS3", "R_VEMS3"},   {"DWEKAS3_GORPAS3_1", "GORPAS3", "DWEKAS3"},
    {"KUVRAS3_KFN__S3_1", "KUVRAS3", "KFN__S3"},   {"ZAVUNS3_T_GILS3_1", "ZAVUNS3", "T_GILS3"},
    {"T_GILS3_BEVROS3_1", "T_GILS3", "BEVROS3"},   {"FIMRAS3_DWEKAS3_1", "FIMRAS3", "DWEKAS3"},
    {"KFN__S3_DOLVEKS3_1", "KFN__S3", "DOLVEKS3"}, {"PELDUS3_DOLVEKS3_1", "DOLVEKS3", "PELDUS3"},
    {"ZAVUNS3_T_GILS3_2", "ZAVUNS3", "T_GILS3"},   {"DWEKAS3_GURTES3_1", "DWEKAS3", "GURTES3"},
    {"N_KELS3_GURTES3_1", "N_KELS3", "GURTES3"},   {"KUVRAS3_KFN__S3_2", "KUVRAS3", "KFN__S3"},
    {"K_NAVU_NOLAKS3_0", "NOLKAS3", "K_NAVU"},     {"ZAVUNS3_FIMRAS3_0", "ZAVUNS3", "FIMRAS3"},
    {"K_NAVU_VELTUS3_1", "K_NAVU", "VELTUS3"},     {"VOKUS3_ZAVUNS3_0", "VOKUS3", "ZAVUNS3"},
    {"VOKUS3_ZAVUNS3_1", "VOKUS3", "ZAVUNS3"},     {"FIMRAS3_VOKUS3_0", "VOKUS3", "FIMRAS3"},
    {"VOKUS3_FIMRAS3_1", "VOKUS3", "FIMRAS3"},     {"VOKUS3_T_GILS3_0", "VOKUS3", "T_GILS3"},
    {"GORPAS3_FIMRAS3_0", "FIMRAS3", "GORPAS3"},   {"GORPAS3_FIMRAS3_1", "FIMRAS3", "GORPAS3"},
    {"WOPMAS3_BEVROS3_0", "BEVROS3", "WOPMAS3"},   {"WOPMAS3_KUVRAS3_0", "WOPMAS3", nullptr},
    {"KFN__S3_MIRTOKS3_0", "KFN__S3", "MIRTOKS3"}};

// Loads: bus and parameter block (UB, P in MW, Q in Mvar, four exponents,
// zero-sequence impedance). The grid's load law holds each load at its
// operating point, so in a balanced state every load draws P + jQ.
struct LoadData {
    const char* name;
    const char* bus;
    int dp;
};
const LoadData loadData[19] = {
    {"t_GILS3.T_GILD", "T_GILS3", 336},    {"zAVUNS3.ZAVUND", "ZAVUNS3", 350},
    {"wOPMAS3.WOPMAD", "WOPMAS3", 359},    {"bEVROS3.BEVROD", "BEVROS3", 368},
    {"kUVRAS3.KUVRAD", "KUVRAS3", 382},    {"kFN__S3.KFN__D", "KFN__S3", 391},
    {"mIRTOKS3.MIRTOKD", "MIRTOKS3", 405}, {"dOLVEKS3.DOLVEKD", "DOLVEKS3", 414},
    {"fIMRAS3.FIMRASD", "FIMRAS3", 423},   {"gORPAS3.GORPAD", "GORPAS3", 437},
    {"mURVES3.MURVED", "MURVES3", 446},    {"gURTES3.GURTED", "GURTES3", 455},
    {"r_VEMS3.R_VEMD", "R_VEMS3", 464},    {"tIRKOS3.TIRKOD", "TIRKOS3", 473},
    {"vELTUS3.VELTUD", "VELTUS3", 487},    {"dWEKAS3.DWEKAD", "DWEKAS3", 496},
    {"m_OKUS3.M_OKUD", "M_OKUS3", 505},    {"n_KELS3.N_KELD", "N_KELS3", 533},
    {"hESPOS3.HESPOD", "HESPOS3", 547}};

// Voltage-controlled machines: bus, parameter block (UB, U in kV, two
// unused, H) and active-power setting in MW, a constant of the model. A
// machine set to 0 MW is out of service and leaves its bus to its load.
struct MachineData {
    const char* name;
    const char* bus;
    int dp;
    double P;
};
const MachineData machineData[9] = {
    {"zAVUNS3.VURDELI_SM", "ZAVUNS3", 345, 68.4},  {"kUVRAS3.KUVRASC_SM", "KUVRAS3", 377, 104.33},
    {"kFN__S3.KFNSC_SM", "KFN__S3", 400, 0.001},   {"fIMRAS3.TAC_SM", "FIMRAS3", 432, 0.0},
    {"k_NAVUS3.K_NAVU_SM", "K_NAVU", 482, 4.4},    {"nOLKAS3.NOLAKSC_SM", "NOLKAS3", 514, 49.31},
    {"n_KELS3.N_KELSC_SM", "N_KELS3", 528, 89.89}, {"hESPOS3.HESPSC_SM", "HESPOS3", 542, 0.0},
    {"pELDUS3.PELDSC_SM", "PELDUS3", 556, 18.72}};

// Slack source vOKUS3.VOKUC_SM at VOKUS3: UB, U (kV), teta (degrees), R, X
// (Ohm), Ro, Xo, its impedance switch, H.
const int sourceDp = 519;
const int sourceSwitchDp = 526;
const int lineSwitchDp = 2;

double phaseVoltage(double kilovolts) { return kilovolts * 1000.0 / sqrt(3.0); }

}  // namespace

OskarilGrid buildOskarilGrid(const double* dp) {
    OskarilGrid grid;
    loadflow::Network& net = grid.network;
    const double omega = 2.0 * pi * nominalFrequency;
    for (const char* name : busNames) {
        Bus bus;
        bus.name = name;
        net.add(bus);
    }
    Bus junction;
    junction.name = "VIRP_S3";
    net.add(junction);

    for (int k = 0; k < 37; ++k) {
        const double* p = dp + 3 + 9 * k;
        const double l = p[1], R = p[2], X = p[3], C = p[4];
        const Complex Z(R * l, X * l);
        // Half the line's charging at each end; C in nF per km.
        const Complex Y = dp[lineSwitchDp] != 0.0 ? Complex(0.0, omega * C * 1e-9 * l / 2.0) : 0.0;
        int end2;
        if (lines[k].end2 != nullptr) {
            end2 = net.find(lines[k].end2);
        } else {
            Bus open;
            open.name = std::string(lines[k].name) + " open end";
            end2 = net.add(open);
        }
        net.connect(lines[k].name, net.find(lines[k].end1), end2, Z, Y, Y);
    }

    for (const LoadData& d : loadData) {
        const int bus = net.find(d.bus);
        const double P = dp[d.dp + 1] * 1e6, Q = dp[d.dp + 2] * 1e6;
        net.buses[bus].loadP += P / 3.0;
        net.buses[bus].loadQ += Q / 3.0;
        grid.loads.push_back({d.name, bus, P, Q});
    }

    for (const MachineData& d : machineData) {
        const int bus = net.find(d.bus);
        const bool inService = d.P != 0.0;
        if (inService) {
            net.buses[bus].kind = BusKind::PV;
            net.buses[bus].magnitude = phaseVoltage(dp[d.dp + 1]);
            net.buses[bus].generationP += d.P * 1e6 / 3.0;
        }
        grid.machines.push_back({d.name, bus, d.P * 1e6, inService});
    }

    // The source: an ideal voltage behind its positive-sequence impedance.
    grid.sourceBus = net.find("VOKUS3");
    const double* s = dp + sourceDp;
    const Complex Zs(s[3], s[4]);
    const bool behindImpedance = dp[sourceSwitchDp] != 0.0 && Zs != 0.0;
    const int slack = behindImpedance ? net.add(Bus()) : grid.sourceBus;
    Bus& source = net.buses[slack];
    if (behindImpedance) source.name = "vOKUS3.VOKUC_SM internal";
    source.kind = BusKind::Slack;
    source.magnitude = phaseVoltage(s[1]);
    source.angle = s[2] * pi / 180.0;
    if (behindImpedance) net.connect("vOKUS3.VOKUC_SM", slack, grid.sourceBus, Zs, 0.0, 0.0);
    return grid;
}

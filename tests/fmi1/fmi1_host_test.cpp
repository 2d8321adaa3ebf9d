// The fixture's two FMI 1.0 FMUs through our host: model exchange (the
// host's CVODE) agrees with co-simulation within the tolerance, event times
// included.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

static std::vector<std::vector<double>> runHost(const char* kind) {
    std::string output = std::string(RESULT_FOLDER) + "/fixture1_" + kind + ".csv";
    std::string command = std::string(FMUHOST) +
                          " --stop-time 8 --output-interval 0.01 --start-value u=0.2"
                          " --output-variables y,crossings,lastCrossing,gainSwitch"
                          " --output-file " +
                          output + " " + FIXTURE1_FOLDER + "/FixtureModel1_" + kind +
                          ".fmu > /dev/null";
    EXPECT_EQ(system(command.c_str()), 0) << command;
    std::vector<std::vector<double>> rows;
    FILE* file = fopen(output.c_str(), "r");
    if (file == NULL) return rows;
    char line[512];
    bool header = true;
    while (fgets(line, sizeof line, file)) {
        if (header) {
            EXPECT_STREQ(line, "time,y,crossings,lastCrossing,gainSwitch\n");
            header = false;
            continue;
        }
        std::vector<double> row;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) row.push_back(strtod(field.c_str(), NULL));
        rows.push_back(row);
    }
    fclose(file);
    return rows;
}

TEST(Fmi1Host, ModelExchangeAgreesWithCoSimulation) {
    std::vector<std::vector<double>> me = runHost("me");
    std::vector<std::vector<double>> cs = runHost("cs");
    ASSERT_EQ(me.size(), 801u);
    ASSERT_EQ(cs.size(), me.size());
    double worst = 0;
    for (size_t k = 0; k < me.size(); ++k) {
        ASSERT_EQ(me[k].size(), 5u);
        EXPECT_EQ(me[k][0], cs[k][0]);
        worst = fmax(worst, fabs(me[k][1] - cs[k][1]));
        // Event times: within the tolerance; rows right at a crossing may
        // see it on either side.
        if (me[k][2] == cs[k][2]) {
            EXPECT_NEAR(me[k][3], cs[k][3], 1e-3) << me[k][0];
        }
        // At 0.5 itself co-simulation runs the time event with the next step.
        if (me[k][0] != 0.5) {
            EXPECT_EQ(me[k][4], cs[k][4]) << me[k][0];
        }
    }
    EXPECT_LT(worst, 1e-3);
    EXPECT_EQ(me.back()[2], 4.0);
    EXPECT_EQ(cs.back()[2], 4.0);
    EXPECT_EQ(me.back()[4], 0.5);
}

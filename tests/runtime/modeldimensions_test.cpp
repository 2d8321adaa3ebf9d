// The three size reports from one record: each output in its place, with
// every size distinct so that a swapped place shows.
#include <gtest/gtest.h>

#include <vector>

#include "dsmodel.h"

namespace {

TEST(ModelDimensions, EveryReportPutsEachSizeInItsPlace) {
    // states 11, iteration variables 12, inputs 13, outputs 14, auxiliaries
    // 15, parameters 16, string parameters 17, relations 18; when states 21,
    // model counts 22 23 24, temps 25, remembered 26, systems 27, pre values
    // 28, store 29
    const ModelDimensions d = {11, 12,           13, 14, 15, 16, 17, 18,
                               21, {22, 23, 24}, 25, 26, 27, 28, 29};
    std::vector<int32_t> n(11, -1);
    reportDimensions(&d, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8]);
    EXPECT_EQ(std::vector<int32_t>(n.begin(), n.begin() + 9),
              (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 18, 0, 0}));
    n.assign(11, -1);
    reportDimensions2(&d, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9],
                      &n[10]);
    EXPECT_EQ(n, (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 17, 18, 18, 0, 0}));
    n.assign(11, -1);
    reportDimensions3(&d, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9]);
    EXPECT_EQ(std::vector<int32_t>(n.begin(), n.begin() + 10),
              (std::vector<int32_t>{18, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
}

}  // namespace

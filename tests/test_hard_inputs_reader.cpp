// SPDX-License-Identifier: MIT
// The reader of data/hard_inputs.txt takes exactly the documented lines and
// rejects anything else, so that a mistyped value cannot turn silently into
// a different test input.

#include "edge_inputs.h"
#include "hard_inputs.h"
#include "support.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace kvt_test {
namespace {

std::string write_file(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + "kvt_hard_inputs_" + name + ".txt";
    std::ofstream(path) << text;
    return path;
}

TEST(HardInputsReader, ReadsCallsAndSkipsComments)
{
    const std::string path =
        write_file("good", "# a comment\n"
                           "\n"
                           "Qinv 0x1p-53 0x1p+0 -0x0.0000000000001p-1022  # why\n"
                           "   Pinv inf nan -0   \n");
    const auto inputs = read_hard_inputs(path);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_TRUE(inputs[0].upper);
    EXPECT_PRED_FORMAT2(SameDouble, inputs[0].p, 0x1p-53);
    EXPECT_PRED_FORMAT2(SameDouble, inputs[0].a, 1.0);
    EXPECT_PRED_FORMAT2(SameDouble, inputs[0].b, -kTrueMin);
    EXPECT_EQ(inputs[0].comment, " why");
    EXPECT_EQ(inputs[0].line, 3);
    EXPECT_FALSE(inputs[1].upper);
    EXPECT_PRED_FORMAT2(SameDouble, inputs[1].p, kInf);
    EXPECT_PRED_FORMAT2(SameDouble, inputs[1].a, kNaN);
    EXPECT_PRED_FORMAT2(SameDouble, inputs[1].b, -0.0);
    EXPECT_EQ(inputs[1].line, 4);
    EXPECT_FALSE(inputs[0].distribution);
}

TEST(HardInputsReader, ReadsTheDistributionFunctions)
{
    const std::string path = write_file("cdf", "P -0x1.72p+9 0x1p+0 0x0.0000000000001p-1022\n"
                                               "Q 0x1.9p+9 1 1e300 # far tail\n");
    const auto inputs = read_hard_inputs(path);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_TRUE(inputs[0].distribution);
    EXPECT_FALSE(inputs[0].upper);
    EXPECT_PRED_FORMAT2(SameDouble, inputs[0].p, -740.0);
    EXPECT_PRED_FORMAT2(SameDouble, inputs[0].b, kTrueMin);
    EXPECT_TRUE(inputs[1].distribution);
    EXPECT_TRUE(inputs[1].upper);
    EXPECT_PRED_FORMAT2(SameDouble, inputs[1].b, 1e300);
}

TEST(HardInputsReader, RejectsMalformedLines)
{
    const char* const lines[] = {
        "Pinv 0x1.8p-1x 0x1p+0 0x1p+0", // trailing character after a number
        "Pinv 0x1.8p-1 1,5 0x1p+0",     // decimal comma
        "Qinv 0.5 1 O.5",               // letter O for a zero
        "Pinv 0.5 1 x",                 // no number at all
        "Pinv 0.5 1",                   // a field missing
        "Pinv 0.5 1 1 1",               // a field too many
        "Rinv 0.5 1 1",                 // unknown function
    };
    int i = 0;
    for (const char* line : lines) {
        const std::string path = write_file("bad" + std::to_string(i++), std::string(line) + "\n");
        EXPECT_THROW(read_hard_inputs(path), std::runtime_error) << line;
    }
}

} // namespace
} // namespace kvt_test

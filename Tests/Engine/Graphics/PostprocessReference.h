// Runs Tests/scripts/postprocess_reference.py, the numpy reference of the
// postprocess chain, the outline tiles and the shadow volumes.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Tests/Support/TestFiles.h"

namespace PostprocessReference
{
// The script's output for the command and its arguments (a failed run is a
// test failure).
inline std::string Run(const std::string& arguments)
{
    int status = 0;
    const std::string output = TestSupport::RunCommand(
        std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/postprocess_reference.py' " + arguments, &status);
    EXPECT_EQ(status, 0) << output;
    return output;
}

// The numbers of an output.
inline std::vector<double> Numbers(const std::string& text)
{
    std::istringstream in(text);
    std::vector<double> values;
    double v;
    while (in >> v)
        values.push_back(v);
    return values;
}
}  // namespace PostprocessReference

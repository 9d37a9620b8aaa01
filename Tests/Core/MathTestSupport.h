// Helpers shared by the math tests: tolerant comparisons, seeded random values
// and running the Python reference scripts.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Matrix.h"
#include "Core/Vector.h"
#include "Support/TestFiles.h"

namespace MathTest
{
// |a - b| <= tolerance * max(1, |a|, |b|).
inline bool Near(double a, double b, double tolerance)
{
    const double scale = std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= tolerance * scale;
}

inline testing::AssertionResult VectorsNear(const Vector& a, const Vector& b, double tolerance)
{
    for (int i = 0; i < 4; ++i)
    {
        if (!Near(a[i], b[i], tolerance))
            return testing::AssertionFailure() << "component " << i << ": " << a.ToString() << " vs " << b.ToString();
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult MatricesNear(const Matrix& a, const Matrix& b, double tolerance)
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            if (!Near(a.v[r][c], b.v[r][c], tolerance))
                return testing::AssertionFailure()
                       << "element [" << r << "][" << c << "]: " << a.v[r][c] << " vs " << b.v[r][c];
        }
    }
    return testing::AssertionSuccess();
}

// Seeded source of test values; every test starts from a fixed seed.
class Random
{
public:
    explicit Random(uint32_t seed) : Engine(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(Engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Engine); }
    Vector Point(float lo, float hi) { return Vector(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi), 1.0f); }
    Vector Direction(float lo, float hi) { return Vector(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi), 0.0f); }
    Vector Vector4(float lo, float hi) { return Vector(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)); }
    Matrix Matrix4(float lo, float hi)
    {
        return Matrix(Vector4(lo, hi), Vector4(lo, hi), Vector4(lo, hi), Vector4(lo, hi));
    }
    // Scale, rotation and translation with positive scales.
    Matrix Placement()
    {
        Matrix m;
        m.LoadComplexTransformation(Point(-10, 10), Point(-180, 180), Point(0.2f, 3.0f));
        return m;
    }
    std::mt19937 Engine;
};

// Runs python3 on a script of Tests/scripts; returns its standard output and
// fails the test when it does not exit cleanly.
inline std::string RunPythonScript(const std::string& script, const std::string& arguments)
{
    int status = 0;
    const std::string output = TestSupport::RunTestScript(script, arguments, &status);
    if (status == -1)
    {
        ADD_FAILURE() << "cannot run " << script << " " << arguments;
        return std::string();
    }
    EXPECT_EQ(status, 0) << script << " " << arguments;
    return output;
}

// Splits script output into lines of whitespace-separated fields.
inline std::vector<std::vector<std::string>> SplitLines(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::vector<std::string> row;
        std::string field;
        while (fields >> field)
            row.push_back(field);
        if (!row.empty())
            lines.push_back(row);
    }
    return lines;
}

inline float ParseFloat(const std::string& s) { return std::strtof(s.c_str(), nullptr); }
inline double ParseDouble(const std::string& s) { return std::strtod(s.c_str(), nullptr); }
inline unsigned long long ParseUnsigned(const std::string& s) { return std::strtoull(s.c_str(), nullptr, 10); }
}  // namespace MathTest

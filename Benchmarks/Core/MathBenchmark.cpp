// Matrix product, inverse and vector transform beside glm doing the same work
// on the same values (glm's column-vector matrices share our memory layout).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "Core/Matrix.h"

namespace
{
// Length of every array below and the number of operations in one pass, so each benchmark
// multiplies its iterations by it to report items.
constexpr size_t Count = 1024;

// Inputs and outputs for both libraries. GA, GB and GPoints are copies of A, B and Points, so each
// pair of benchmarks works on equal numbers.
struct Data
{
    std::vector<Matrix> A, B, Out;
    std::vector<Vector> Points, Transformed;
    std::vector<glm::mat4> GA, GB, GOut;
    std::vector<glm::vec4> GPoints, GTransformed;

    // All arrays get their full length here, so the timed loops write into existing elements and
    // never allocate.
    Data() : A(Count), B(Count), Out(Count), Points(Count), Transformed(Count), GA(Count), GB(Count), GOut(Count),
             GPoints(Count), GTransformed(Count)
    {
        // A fixed seed repeats the values from run to run. C++ leaves the order of argument
        // evaluation open, so another compiler may deal the draws out differently; glm still gets
        // copies of whatever was drawn.
        std::mt19937 engine(1140);
        // Scales stay between 0.5 and 2, away from zero, so the matrices in A can be inverted.
        std::uniform_real_distribution<float> angle(-180.0f, 180.0f), offset(-10.0f, 10.0f), scale(0.5f, 2.0f);
        for (size_t i = 0; i < Count; ++i)
        {
            A[i].LoadComplexTransformation(Vector(offset(engine), offset(engine), offset(engine)),
                                           Vector(angle(engine), angle(engine), angle(engine)),
                                           Vector(scale(engine), scale(engine), scale(engine)));
            B[i].LoadComplexTransformation(Vector(offset(engine), offset(engine), offset(engine)),
                                           Vector(angle(engine), angle(engine), angle(engine)),
                                           Vector(scale(engine), scale(engine), scale(engine)));
            Points[i] = Vector(offset(engine), offset(engine), offset(engine));
            // glm's first index picks a column, so our row r becomes glm's column r and the memory
            // order is unchanged. GA * p then sums row r of A times p[r]: its x is v[0][0] * x +
            // v[1][0] * y + v[2][0] * z + v[3][0] * w.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                {
                    GA[i][r][c] = A[i].v[r][c];
                    GB[i][r][c] = B[i].v[r][c];
                }
            // w is copied from the engine's point and not set to 1 here, so both sides use
            // whatever Vector's three-argument constructor gives.
            GPoints[i] = glm::vec4(Points[i].x, Points[i].y, Points[i].z, Points[i].w);
        }
    }
};

// One instance serves every benchmark. The timed loops only read the inputs and overwrite the
// outputs, so the order in which benchmarks run does not change the work.
Data& Shared()
{
    static Data data;
    return data;
}

void BM_MatrixMul(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state)
    {
        for (size_t i = 0; i < Count; ++i)
            d.Out[i].Mul(d.A[i], d.B[i]);
        // Exposing the output pointer and then clobbering memory forces the stores to happen in
        // each pass; without the pair the compiler could drop results nobody reads. The other
        // loops here do the same.
        benchmark::DoNotOptimize(d.Out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_MatrixMul);

void BM_GlmMatrixMul(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state)
    {
        for (size_t i = 0; i < Count; ++i)
            d.GOut[i] = d.GA[i] * d.GB[i];
        benchmark::DoNotOptimize(d.GOut.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_GlmMatrixMul);

// Results go to Out and A is left alone, so every pass inverts the same matrices and not the
// previous pass's results.
void BM_MatrixInverse(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state)
    {
        for (size_t i = 0; i < Count; ++i)
            d.Out[i].InverseFrom(d.A[i]);
        benchmark::DoNotOptimize(d.Out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_MatrixInverse);

void BM_GlmMatrixInverse(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state)
    {
        for (size_t i = 0; i < Count; ++i)
            d.GOut[i] = glm::inverse(d.GA[i]);
        benchmark::DoNotOptimize(d.GOut.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_GlmMatrixInverse);

// Each point has its own matrix, so a pass also streams all 1024 matrices through the cache.
void BM_VectorTransform(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state)
    {
        for (size_t i = 0; i < Count; ++i)
            d.Transformed[i].SetTransformed(d.A[i], d.Points[i]);
        benchmark::DoNotOptimize(d.Transformed.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_VectorTransform);

void BM_GlmVectorTransform(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state)
    {
        for (size_t i = 0; i < Count; ++i)
            d.GTransformed[i] = d.GA[i] * d.GPoints[i];
        benchmark::DoNotOptimize(d.GTransformed.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_GlmVectorTransform);

// Many points through one matrix: the renderer's and skinning's common case.
void BM_VectorTransformOneMatrix(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state)
    {
        // Only the points and results move through memory here, so the gap to BM_VectorTransform
        // shows what loading a new matrix per point costs.
        const Matrix& m = d.A[0];
        for (size_t i = 0; i < Count; ++i)
            d.Transformed[i].SetTransformed(m, d.Points[i]);
        benchmark::DoNotOptimize(d.Transformed.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_VectorTransformOneMatrix);

void BM_GlmVectorTransformOneMatrix(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state)
    {
        // The same matrix as in the engine's version, since GA[0] was copied from A[0].
        const glm::mat4& m = d.GA[0];
        for (size_t i = 0; i < Count; ++i)
            d.GTransformed[i] = m * d.GPoints[i];
        benchmark::DoNotOptimize(d.GTransformed.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_GlmVectorTransformOneMatrix);
}  // namespace

// Compact binary form of a reflected object with 20 mixed properties (numbers,
// flags, vector, matrix, name, GUID, colour, an array of 8 floats): objects
// written and read per second, beside memcpy of the same bytes as the ceiling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIRegistration.h"

namespace
{
// The 14 array elements in F, I, U and B are registered as separate scalar properties; with the
// six members after them that makes 20. A member added here is not serialised until
// RegisterProperties names it too.
class BenchRecord : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(BenchRecord)
public:
    float F[6] = {1, 2, 3, 4, 5, 6};
    int32_t I[4] = {-1, 2, -3, 4};
    uint32_t U[2] = {7, 8};
    bool B[2] = {true, false};
    Vector Position = Vector(1, 2, 3, 1);
    Matrix Transform = Matrix(Vector::UNITX, Vector::UNITY, Vector::UNITZ, Vector::UNITW);
    NameString Name = NameString("BenchmarkedObject");
    SimpleGUID Guid;
    HDRColor Tint = HDRColor(255, 128, 64, 255, 1.5f);
    DynArray<float> Samples;
};
}  // namespace

RTTI_IMPLEMENT_CLASS(BenchRecord, RTTIPropertiesBase, "")
void BenchRecord::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BenchRecord C;
    static const char* const names[] = {"F0", "F1", "F2", "F3", "F4", "F5", "I0", "I1", "I2", "I3", "U0", "U1", "B0", "B1"};
    for (int i = 0; i < 6; ++i)
        m->AddFloatProperty(names[i], RTTIMemberOffset(&C::F) + 4 * i, 0, nullptr, "");
    for (int i = 0; i < 4; ++i)
        m->AddIntProperty(names[6 + i], RTTIMemberOffset(&C::I) + 4 * i, 0, nullptr, "");
    // The two unsigned values are registered as enum properties.
    for (int i = 0; i < 2; ++i)
        m->AddEnumProperty(names[10 + i], RTTIMemberOffset(&C::U) + 4 * i, 0, nullptr, "");
    for (int i = 0; i < 2; ++i)
        m->AddBoolProperty(names[12 + i], RTTIMemberOffset(&C::B) + i, 0, nullptr, "");
    m->AddVectorProperty("Position", &C::Position, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyMatrix>("Transform", &C::Transform, 0, nullptr, "");
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "");
    m->AddGUIDProperty("Guid", &C::Guid, 0, nullptr, "");
    m->AddColorProperty("Tint", &C::Tint, 0, nullptr, "");
    // Registered as an array of floats; the member starts empty and Source gives it its eight
    // values.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyFloat>>("Samples", &C::Samples, 0, nullptr, "");
}

namespace
{
// Built once and shared by writing and reading. Samples gets 0, 0.5 and so on up to 3.5, and the
// GUID is generated anew for each run of the program.
BenchRecord& Source()
{
    static BenchRecord record = [] {
        BenchRecord r;
        r.Guid.Generate();
        for (int i = 0; i < 8; ++i)
            r.Samples.Add(0.5f * static_cast<float>(i));
        return r;
    }();
    return record;
}

// Serialises in two passes: with a null buffer SolidSerialize only returns the size, which sizes
// the vector, and the second call fills it. The record must not change between the two.
std::vector<char> Bytes()
{
    BenchRecord& source = Source();
    std::vector<char> bytes(source.SolidSerialize(nullptr, 0));
    source.SolidSerialize(bytes.data(), 0);
    return bytes;
}

void BM_ReflectionWriteBinary(benchmark::State& state)
{
    BenchRecord& source = Source();
    // Sized once before the loop, which holds because nothing alters the source while it is being
    // written repeatedly.
    std::vector<char> buffer(source.SolidSerialize(nullptr, 0));
    for (auto _ : state)
    {
        // The sizing pass is timed too, so each object costs one pass to measure and one to write,
        // as for a caller who does not know the size. The byte rate still counts the output once.
        const uint32_t size = source.SolidSerialize(nullptr, 0);
        benchmark::DoNotOptimize(source.SolidSerialize(buffer.data(), 0) + size);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_ReflectionWriteBinary);

void BM_ReflectionReadBinary(benchmark::State& state)
{
    const std::vector<char> bytes = Bytes();
    // One target is read into again and again, so constructing a record is not part of the figure.
    BenchRecord target;
    for (auto _ : state)
    {
        // The end pointer passed is one past the last serialised byte, so the range is exactly
        // what Bytes wrote.
        benchmark::DoNotOptimize(target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReflectionReadBinary);

// The ceiling: copying the same bytes once.
void BM_MemcpySameBytes(benchmark::State& state)
{
    // Copies the serialised form and not the object itself, so its byte count matches the two
    // benchmarks above and the rates compare directly.
    const std::vector<char> bytes = Bytes();
    std::vector<char> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes);
}  // namespace

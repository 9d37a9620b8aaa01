// Reading mesh data beside the plain cost of getting its bytes: a 1 MB
// animation file parsed by the animation resource beside fread of the file,
// and a 64k-vertex rendering-data block read by the template reader beside
// fread plus memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Meshes/MeshDataStream.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Scene/EntityTemplate.h"

namespace
{
// Writes both input files into a fresh temporary directory and mounts it, for as long as the
// object lives. Each benchmark builds its own before its timed loop, so the writing isn't
// measured.
struct Files
{
    std::string Dir;
    std::string Animation;
    std::string Level;

    Files()
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/brenil_meshbench_XXXXXX";
        Dir = mkdtemp(pattern);
        mkdir((Dir + "/Animations").c_str(), 0777);
        Animation = Dir + "/Animations/bench.bin";
        Level = Dir + "/level.bin";

        // About 1 MB: 64 curves of 2048 keys each.
        MeshDataWriter a;
        a.U32(ANIMATION_FILE_MAGIC);
        a.U32(4);
        a.U32(0);
        a.U32(0);
        a.U32(64);
        for (int c = 0; c < 64; ++c)
        {
            a.Name(NameString(("bone" + std::to_string(c)).c_str()));
            // The two counts of 1024 add up to the 2048 keys of a curve. Over 64 curves that must
            // agree with the total of 131,072 written after the curve table.
            a.U16(1024);
            a.U16(1024);
            a.U16(0);
        }
        a.U32(64 * 2048);
        // Four 16-bit values per key make 1,048,576 bytes, nearly the whole file. The cast keeps
        // the low 16 bits, so the values run through the range and wrap.
        for (int k = 0; k < 64 * 2048 * 4; ++k)
            a.U16(uint16_t(k * 7));
        // Bit 2 of i flips every four values, which gives four times -1 and then four times 1,
        // three times over.
        for (int i = 0; i < 24; ++i)
            a.F32(i & 4 ? 1.0f : -1.0f);
        a.U32(0);
        a.U32(0);
        Write(Animation, a);

        // 64k vertices of 32 bytes, 64k triangles, one draw call.
        const uint32_t vertices = 65536, stride = 32, triangles = 65536;
        MeshDataWriter m;
        m.U32(0);
        // Writes 0, 0, 0, 1 and then twelve ones.
        for (int i = 0; i < 16; ++i)
            m.F32(i % 4 == 3 || i >= 4 ? 1.0f : 0.0f);
        const uint8_t elements[3][8] = {{0, 0, 0, 0, 2, 0, 0, 0}, {0, 0, 12, 0, 2, 0, 3, 0}, {0, 0, 24, 0, 1, 0, 5, 0}};
        m.U32(3);
        m.Bytes(elements, sizeof(elements));
        m.U32(3);
        m.Bytes(elements, sizeof(elements));
        m.U32(vertices);
        m.U32(stride);
        // The byte size in this record, 65,536 * 32 = 2,097,152, must equal what the loop below
        // writes: 524,288 floats of 4 bytes.
        const uint32_t vbDesc[6] = {0, 1, 8, 1, vertices * stride, 0};
        m.Bytes(vbDesc, sizeof(vbDesc));
        for (uint32_t i = 0; i < vertices * stride / 4; ++i)
            m.F32(float(i % 97));
        m.U32(triangles);
        // Three 16-bit indices make 6 bytes a triangle, so the record announces 393,216 bytes and
        // the loop below writes 196,608 indices.
        const uint32_t ibDesc[5] = {101, 2, 8, 1, triangles * 6};
        m.Bytes(ibDesc, sizeof(ibDesc));
        // With 65,536 vertices the highest index is 65,535, the largest a 16-bit index can hold.
        // More vertices would no longer fit.
        for (uint32_t i = 0; i < triangles * 3; ++i)
            m.U16(uint16_t(i % vertices));
        m.U32(0);
        const uint32_t edgeDesc[5] = {101, 2, 8, 1, 0};
        m.Bytes(edgeDesc, sizeof(edgeDesc));
        m.U32(0);  // bones
        m.U32(0);  // shader presets
        for (int i = 0; i < 8; ++i)
            m.U8(0);
        m.U32(0);  // skinning presets
        Write(Level, m);
        // Mounted only after both files are written and closed. The first mount serves the
        // "bench/level.bin" path that BM_RenderingDataRead opens.
        FileSystem::MountDirectory("bench", Dir.c_str());
        FileSystem::MountDirectory("Animations", (Dir + "/Animations").c_str());
    }
    ~Files()
    {
        // The directory is unmounted before it is deleted, so no mount is left pointing at a
        // removed path when the next benchmark builds its own Files.
        FileSystem::UnmountAll();
        std::system(("rm -rf '" + Dir + "'").c_str());
    }

    static void Write(const std::string& path, const MeshDataWriter& writer)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(writer.Buffer.GetData(), 1, size_t(writer.Buffer.Size()), f);
        std::fclose(f);
    }
};

// Finds the size by seeking to the end, then reads the file in one call. A file that can't be
// opened or is read short gives an empty vector, which callers see as a size of 0.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> bytes;
    if (!f)
        return bytes;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        bytes.clear();
    std::fclose(f);
    return bytes;
}

void BM_AnimationFileLoad(benchmark::State& state)
{
    Files files;
    for (auto _ : state)
    {
        // A new resource each time makes every iteration load from the start. Its construction and
        // destruction are part of the measured time.
        ResourceAnimation animation("bench");
        benchmark::DoNotOptimize(animation.Load());
    }
    // The file is read here only for its size, after the loop has ended, so this read isn't timed.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ReadAll(files.Animation).size()));
}
BENCHMARK(BM_AnimationFileLoad);

void BM_AnimationFileFread(benchmark::State& state)
{
    Files files;
    size_t size = 0;
    for (auto _ : state)
    {
        // Besides the read, each pass pays for opening the file and for allocating, zero-filling
        // and freeing the vector.
        std::vector<uint8_t> bytes = ReadAll(files.Animation);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_AnimationFileFread);

void BM_RenderingDataRead(benchmark::State& state)
{
    Files files;
    for (auto _ : state)
    {
        // The file is opened again in each iteration so that the reader starts at the first byte;
        // a reader used once would already stand past the block.
        FileReader file("bench/level.bin", nullptr, nullptr, 0);
        TemplateBinaryReader reader(file, file.GetSize());
        MeshTemplateRenderingData* data = new MeshTemplateRenderingData();
        benchmark::DoNotOptimize(data->ReadBinary(reader, 61, "bench"));
        delete data;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ReadAll(files.Level).size()));
}
BENCHMARK(BM_RenderingDataRead);

void BM_RenderingDataFreadMemcpy(benchmark::State& state)
{
    Files files;
    size_t size = 0;
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes = ReadAll(files.Level);
        // The copy's buffer is allocated and zero-filled before memcpy overwrites it, and that
        // cost is in the measured time too.
        std::vector<uint8_t> copy(bytes.size());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        size = bytes.size();
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_RenderingDataFreadMemcpy);
}  // namespace

// The mesh data readers over arbitrary bytes: the first byte chooses the
// reader, the second the data version. 0: an animation file ("Animations/
// Fuzz.bin"), 1: a hierarchy block, 2: a mesh template's whole mesh block.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Core/FileSystem.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Scene/EntityTemplate.h"

namespace
{
// Stays empty until SetUpOnce has run, which is how that function tells a first call from a later
// one.
std::string gRoot;

// Runs at exit. gRoot was constructed before this handler was registered, so it is destroyed only
// afterwards and can still be read here.
void CloseAll()
{
    FileSystem::UnmountAll();
    std::system(("rm -rf '" + gRoot + "'").c_str());
}

void SetUpOnce()
{
    if (!gRoot.empty())
        return;
    char pattern[] = "/tmp/brenil_meshfuzz_XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    gRoot = mkdtemp(pattern);
    mkdir((gRoot + "/Animations").c_str(), 0777);
    FileSystem::MountDirectory("fuzz", gRoot.c_str());
    FileSystem::MountDirectory("Animations", (gRoot + "/Animations").c_str());
    std::atexit(CloseAll);
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    // Opening with "wb" truncates the file, so nothing of a longer earlier input remains behind a
    // shorter one.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        __builtin_trap();
    // A two-byte input leaves no payload; the file is then still created, but empty.
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    SetUpOnce();
    const uint8_t kind = data[0] % 3;
    // Versions run from 0 to 61; a byte of 200 gives 14.
    const uint32_t version = data[1] % 62;
    if (kind == 0)
    {
        WriteFile(gRoot + "/Animations/Fuzz.bin", data + 2, size - 2);
        ResourceAnimation animation("Fuzz");
        if (animation.Load())
        {
            // Every curve's keys lie inside the key buffer.
            const XSIFileAnimation& a = animation.GetAnimation();
            for (uint32_t c = 0; c < a.CurveCount; ++c)
            {
                const AnimationCurveRecord& curve = a.CurveBuffer[c];
                // Widening the first operand makes the whole sum 64-bit: a FirstKey of 0xFFFFFFFF
                // plus two rotation keys is 0x100000001 and fails the check, where 32 bits would
                // wrap to 1 and pass.
                if (uint64_t(curve.FirstKey) + curve.RotationKeyCount + curve.PositionKeyCount + curve.ScaleKeyCount >
                    a.KeyCount)
                    __builtin_trap();
            }
        }
        return 0;
    }
    WriteFile(gRoot + "/block.bin", data + 2, size - 2);
    FileReader file("fuzz/block.bin", nullptr, nullptr, 0);
    TemplateBinaryReader reader(file, file.GetSize());
    if (kind == 1)
    {
        MeshHierarchy hierarchy;
        if (hierarchy.Load(reader, version))
            for (uint32_t i = 0; i < hierarchy.GetNodeCount(); ++i)
                hierarchy.GetNodeModelMatrix(int32_t(i));
        return 0;
    }
    MeshTemplate t;
    if (t.ReadBinaryData(reader, version))
    {
        // Level 3 is requested whatever the block holds. If level 0 has rendering data, the
        // selection must still end with some data active.
        t.SelectLevel(3, false);
        if (!t.GetActiveRenderingData() && t.GetRenderingData(0))
            __builtin_trap();
    }
    return 0;
}

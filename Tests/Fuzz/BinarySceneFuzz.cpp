// Binary scenes over arbitrary bytes, with one template known by its GUID
// (stored bytes 11 00 .. 00 01) so that records create entities and read
// their properties. Whatever loads or is refused, nothing is read past the
// buffer and a refused scene leaves only the root.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
void Put(std::vector<char>& out, const void* p, size_t n)
{
    out.insert(out.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n);
}
void PutU32(std::vector<char>& out, uint32_t v) { Put(out, &v, 4); }

void WriteFile(const std::string& path, const std::vector<char>& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// The catalogue "Templates/TemplateInfo.Bin" with the one template "Crate".
std::string gRoot;

void TearDown()
{
    gEntityManager.Clear();
    gTemplateManager.Close();
    gResourceManager.Close();
    FileSystem::UnmountAll();
    std::system(("rm -rf '" + gRoot + "'").c_str());
}

bool Setup()
{
    char pattern[] = "/tmp/brenil_scene_fuzz_XXXXXX";
    const std::string root = gRoot = mkdtemp(pattern);
    mkdir((root + "/Templates").c_str(), 0777);
    SimpleGUID guid;
    guid.Bytes[0] = 0x11;
    guid.Bytes[15] = 0x01;
    {
        EntityTemplate t;
        std::vector<char> file;
        Put(file, guid.Bytes, 16);
        PutU32(file, ENTITY_NULL);
        PutU32(file, t.GetSerializationMagicNumber());
        const uint32_t size = t.SolidSerialize(nullptr, 0);
        PutU32(file, size);
        file.resize(file.size() + size);
        t.SolidSerialize(file.data() + file.size() - size, 0);
        WriteFile(root + "/Templates/Crate.BinaryTemplate", file);
    }
    {
        EntityTemplateStub stub;
        RTTIOwnedText::Assign(stub.FileName, "Crate");
        stub.GUID = guid;
        const RTTIPropertyManager* m = EntityTemplateStub::GetPropertyManager();
        std::vector<char> file;
        PutU32(file, 1);
        const uint32_t size = m->WriteBinary(nullptr, &stub, 0);
        PutU32(file, size);
        file.resize(file.size() + size);
        m->WriteBinary(file.data() + file.size() - size, &stub, 0);
        PutU32(file, 10);
        Put(file, "Templates", 10);
        PutU32(file, 1);
        Put(file, guid.Bytes, 16);
        PutU32(file, 0);
        WriteFile(root + "/Templates/TemplateInfo.Bin", file);
    }
    FileSystem::MountDirectory("Templates", (root + "/Templates").c_str());
    gResourceManager.Init(true);
    gTemplateManager.Init(true);
    gEntityManager.Init(BoundingBox4(Vector(-100, -25, -100, 1), Vector(100, 200, 100, 1)), 25.0f);
    // The template is loaded once here: inputs only read scenes.
    gTemplateManager.FindTemplateByGUID(guid, true);
    // Before the engine's globals go at exit.
    std::atexit(&TearDown);
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    (void)ready;
    // An exact-size copy: a read past its end is caught.
    std::vector<char> bytes(data, data + size);
    gEntityManager.LoadBinaryScene(size ? bytes.data() : nullptr, static_cast<uint32_t>(size),
                                   SCENELOADFLAG_KEEPTILEMAP | SCENELOADFLAG_SEQUENCES, 0, SCENE_ALL_VARIATIONS);
    if (!gEntityManager.GetLastLoadSucceeded() && gEntityManager.GetLiveEntityCount() != 1)
        __builtin_trap();
    return 0;
}

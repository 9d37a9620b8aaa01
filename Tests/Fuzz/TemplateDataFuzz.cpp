// The template data readers over arbitrary bytes: the first byte chooses the
// file the rest becomes: 0 the template directory "Templates/TemplateInfo.Bin",
// 1 a "BinaryTemplate" file, 2 an optimised template pack (the second byte is
// the scene variation).
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Core/FileSystem.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
// Temporary directory all test files live under. Empty means that SetUpOnce has not run yet.
std::string gRoot;

// Runs at exit. The managers close before their directories are unmounted, and the files go last.
// gRoot is still alive here, since it was constructed before the handler was registered.
void CloseAll()
{
    gTemplateManager.Close();
    gResourceManager.Close();
    FileSystem::UnmountAll();
    std::system(("rm -rf '" + gRoot + "'").c_str());
}

void SetUpOnce()
{
    if (!gRoot.empty())
        return;
    // mkdtemp replaces the X's in place, so this must be a writable array and not a literal.
    char pattern[] = "/tmp/brenil_tplfuzz_XXXXXX";
    gRoot = mkdtemp(pattern);
    mkdir((gRoot + "/Templates").c_str(), 0777);
    mkdir((gRoot + "/scenes").c_str(), 0777);
    FileSystem::MountDirectory("Templates", (gRoot + "/Templates").c_str());
    FileSystem::MountDirectory("scenes", (gRoot + "/scenes").c_str());
    gResourceManager.Init(true);
    std::atexit(CloseAll);
}

// Replaces any file left by an earlier input. With size 0 it leaves an empty file, which a
// two-byte input of kind 2 produces.
void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        __builtin_trap();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Compares neighbours only, which is enough for a sorted list; equal GUIDs pass.
void CheckIndexSorted()
{
    const DynArray<EntityTemplateStub*>& stubs = gTemplateManager.GetStubsByGUID();
    for (int i = 1; i < stubs.Size(); ++i)
        if (stubs[i - 1]->GUID.Compare(stubs[i]->GUID) > 0)
            __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kind 2 reads data[1] and passes on size - 2 bytes, so two bytes are the minimum.
    if (size < 2)
        return 0;
    SetUpOnce();
    const uint8_t kind = data[0] % 3;
    if (kind == 0)
    {
        WriteFile(gRoot + "/Templates/TemplateInfo.Bin", data + 1, size - 1);
        gTemplateManager.Init(true);
        CheckIndexSorted();
        // Lookups may find nothing, but a stub that is found must know its directory. The paths
        // include a lone backslash and mixed separators.
        if (EntityTemplateDirectory* root = gTemplateManager.GetRoot())
            for (const char* path : {"a", "a/b", "Props/Chair", "\\", "x\\y/z"})
                if (EntityTemplateStub* stub = root->FindStubByPath(path))
                    if (!stub->Directory)
                        __builtin_trap();
        gTemplateManager.Close();
    }
    else if (kind == 1)
    {
        WriteFile(gRoot + "/Templates/Fuzz.BinaryTemplate", data + 1, size - 1);
        Resource* r = gResourceManager.GetResource(RESOURCECLASS_TEMPLATE, "Templates/Fuzz", ENTITY_MESH, true, 0);
        r->EnsureLoaded(false);
        // Even arbitrary bytes must leave the resource in the loaded state.
        if (!r->__IsLoaded())
            __builtin_trap();
        r->Release();
        // The next input of this kind asks for the same name, so the resource must not linger with
        // the old contents.
        gResourceManager.EvictResources(0xFFFFFFFFu, 0, 0, 0);
        gResourceManager.Flush();
    }
    else
    {
        WriteFile(gRoot + "/scenes/Fuzz.opt", data + 2, size - 2);
        // Removes the directory file an earlier input of kind 0 may have left, so that the stubs
        // come from the pack alone.
        unlink((gRoot + "/Templates/TemplateInfo.Bin").c_str());
        gTemplateManager.Init(true);
        gTemplateManager.LoadOptimizedTemplates("Fuzz", "scenes", data[1]);
        // Has to come before the unload, which should leave no stubs to compare.
        CheckIndexSorted();
        gTemplateManager.UnloadUnusedTemplates();
        // Nothing here holds on to a template, so each one counts as unused.
        if (gTemplateManager.GetStubsByGUID().Size() != 0)
            __builtin_trap();
        gTemplateManager.Close();
    }
    return 0;
}

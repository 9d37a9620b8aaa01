/*
 * Keeps the shader families and turns a family name plus option string into a pair of loaded
 * shader resources. Init reads the families, from the binary definition file or from source, and
 * then loads the standard shaders and textures; Close must undo this before the manager is
 * destroyed. LoadShader gets the two compiled names from the family while holding Lock, then takes
 * the resources by name and passes them to LoadResource. ResolveShaderFile and ResolveShaderName
 * go the other way, from a compiled name back to its options. Methods that hold Lock call others
 * that take it again, so it must allow nested entry by one thread.
 */
#include "Engine/Graphics/ShaderManager.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Thread.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderObject.h"

ShaderManager gShaderManager;
// While true, Init counts a binary definition file that cannot be opened as success and starts
// with no families and no standard shaders. A file that opens but does not read properly still
// fails.
bool ShaderManager::MissingDefinitionFileAllowed = true;

namespace
{
const char* const DEFINITION_FILE = "Common/Shaders/Shaders.DefBin";

// A row's position is its identity: row i fills StandardShaderDefinitions[i], so rows cannot be
// moved without changing the indices that name them.
struct StandardShaderEntry
{
    const char* Family;
    // Null and "" give the same compiled names, because the family counts a null option string as
    // empty.
    const char* Options;  // null: no option string at all
};

// The numbers in gAlwaysLoadedShaders are row positions in this table: 5 is SimpleShader with
// VERTEX_COLOR and 24 is DeferredComposition. Inserting a row in the middle shifts them silently.
const StandardShaderEntry gStandardShaders[STANDARDSHADER_COUNT] = {
    {"SimpleShader", nullptr},
    {"SimpleShader", "TEXTURE"},
    {"SimpleShader", "TEXTURE CLAMP_OUTPUT"},
    {"MeshWireframe", nullptr},
    {"MeshWireframe", "SKINNING"},
    {"SimpleShader", "VERTEX_COLOR"},
    {"MeshOutlines", nullptr},
    {"MeshOutlines", "SKINNING"},
    {"PostFSEUpscale", nullptr},
    {"MobileFakeShadow", nullptr},
    {"MobileLightmapComposition", nullptr},
    {"Font", nullptr},
    {"Font", "OUTLINES"},
    {"UI", ""},
    {"UI", "NO_TEXTURE"},
    {"BlurComposition", ""},
    {"BlurComposition", "SATURATION"},
    {"BlurComposition", "COLOR_MULTIPLIER"},
    {"Video", ""},
    {"CollisionVis", nullptr},
    {"LightmapView", nullptr},
    {"LightmapView", "SKINNING"},
    {"LightmapView", "TERRAIN_LIGHTMAP"},
    {"LightmapView", "TERRAIN_LIGHTMAP SKINNING"},
    {"DeferredComposition", nullptr},
};

// Loaded whatever the settings, in this order.
const uint32_t gAlwaysLoadedShaders[] = {0, 1, 2, 5, 3, 4, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 24};

struct StandardTextureEntry
{
    const char* File;  // null: the slot stays empty
    // Passed unchanged to the resource manager as the resource flags of the texture.
    uint32_t Flags;
};

// Indexed by texture slot. Row 0 has no file, which is why the loading loop starts at slot 1.
const StandardTextureEntry gStandardTextures[STANDARDTEXTURE_COUNT] = {
    {nullptr, 0},
    {"iPhone/System/Shadow_Dynamic_$lxy.dds", 20},
    {"System/White_4x4$cxy.dds", 0},
    {"System/Gray_4x4$cxy.dds", 0},
    {"System/SteamAvatar0.dds", 0},
    {"System/SteamAvatar1.dds", 0},
};

// The device options in the order of their DeviceShaderOptionFlags bits.
const char* const gDeviceOptions[3] = {"HARDWARE_DEPTH", "HARDWARE_DEPTH_RAWZ", "FINAL_TARGET_NO_SRGB"};

// Takes the pointer by reference so that it is nulled along with the release; a second call on the
// same pointer then does nothing.
void ReleaseResource(ResourceShader*& resource)
{
    if (resource)
    {
        resource->Release();
        resource = nullptr;
    }
}

// The two shader pointers were taken from the resources by ResolveDefinition, so they are cleared
// together with the references and never outlast them here.
void ClearDefinition(ShaderDefinition& definition)
{
    ReleaseResource(definition.vsRes);
    ReleaseResource(definition.psRes);
    definition.VertexShader = nullptr;
    definition.PixelShader = nullptr;
}

// Copies the shader pointers as they are at this moment. It has to run after the resources have
// loaded, and again if they change; a slot without a resource resolves to null.
void ResolveDefinition(ShaderDefinition& definition)
{
    definition.VertexShader = definition.vsRes ? definition.vsRes->GetVertexShader() : nullptr;
    definition.PixelShader = definition.psRes ? definition.psRes->GetPixelShader() : nullptr;
}

// The resource loader thread writes no render tasks; every other caller may
// have tasks in its open chunk that a creation job would wait behind.
void HandOverPendingTasks()
{
    // The resource manager is itself the loader thread, hence the comparison with its address.
    if (Thread::GetCurrentThread() != &gResourceManager)
        gBrenilRenderer.FlushTasks(false);
}
}  // namespace

ShaderManager::ShaderManager() = default;

ShaderManager::~ShaderManager()
{
    // Close must have run by now, or Init must never have succeeded. The destructor frees only
    // families; it releases no shader or texture reference.
    BR_ASSERT(!Initialized);
    for (int i = 0; i < Families.Size(); ++i)
        delete Families[i];
    Families.Reset();
}

// The stamp comes from the header of the binary definition file. FreeFamilies sets it back to 0.
uint64_t ShaderManager::GetDefinitionStamp()
{
    ScopedCriticalSection lock(Lock);
    return DefinitionStamp;
}

int ShaderManager::GetFamilyCount()
{
    ScopedCriticalSection lock(Lock);
    return Families.Size();
}

// An index out of range gives null. The lock ends with the call, while the family lives only until
// the next FreeFamilies, so a caller that goes on using the pointer should hold Lock around both,
// as LoadShader does.
ShaderFamily* ShaderManager::GetFamily(int index)
{
    ScopedCriticalSection lock(Lock);
    return index >= 0 && index < Families.Size() ? Families[index] : nullptr;
}

// A binary search ignoring case, which finds families reliably only while the array is sorted by
// name. The result has the same lifetime as that of GetFamily.
ShaderFamily* ShaderManager::FindFamily(const char* name)
{
    ScopedCriticalSection lock(Lock);
    const int32_t index =
        FindShaderNameSorted(name, Families.Size(), [this](int i) { return Families.GetData()[i]->Name.GetTextSafe(); });
    return index >= 0 ? Families[index] : nullptr;
}

// Invalidates every family pointer handed out before, and with them the compiled names cached in
// the families.
void ShaderManager::FreeFamilies()
{
    ScopedCriticalSection lock(Lock);
    DefinitionStamp = 0;
    for (int i = 0; i < Families.Size(); ++i)
        delete Families[i];
    Families.Reset();
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

bool ShaderManager::Init(bool binaryData)
{
    GameConsole::Print(1, 2, "ShaderManager::Init");
    if (Initialized)
    {
        // Calling Init on a running manager shuts it down and returns false, so its shaders and
        // families are gone afterwards.
        Close();
        return false;
    }
    BinaryData = binaryData;
    // Starts as failed, so a source load that returns false ends in the error path below without a
    // case of its own.
    DefinitionResult result = DEFINITIONS_FAILED;
    if (binaryData)
        result = ReadDefinitionFile();
    else if (LoadDefinitionsFromSource())
        result = DEFINITIONS_LOADED;

    // Only ReadDefinitionFile reports a missing file, so this case cannot arise when loading from
    // source.
    if (result == DEFINITIONS_MISSING && MissingDefinitionFileAllowed)
    {
        GameConsole::PrintWarning(2, "No shader definition file %s: starting without shaders", DEFINITION_FILE);
        Initialized = true;
        return true;
    }
    if (result == DEFINITIONS_LOADED)
    {
        LoadStandardShaders();
        Initialized = true;
        return true;
    }
    GameConsole::PrintError(2, "Unable to load shader definition file");
    // Close copes with a half-finished start: it skips null references and drops whatever families
    // were read.
    Close();
    return false;
}

// Reads a 16-byte header (4 bytes magic, 8 bytes stamp, 4 bytes family count) followed by the
// family records. Old families are freed first, so even a missing file leaves the manager empty
// rather than with the previous set.
ShaderManager::DefinitionResult ShaderManager::ReadDefinitionFile()
{
    FreeFamilies();
    FileReader reader(DEFINITION_FILE, nullptr, nullptr, 0);
    if (!reader.IsOpen())
        return DEFINITIONS_MISSING;

    ScopedCriticalSection lock(Lock);
    uint32_t magic = 0;
    if (!reader.Read(&magic, 4))
        return DEFINITIONS_FAILED;
    if (magic != DEFINITION_FILE_MAGIC)
    {
        GameConsole::PrintError(2, "Shaders.DefBin magic mismatch");
        return DEFINITIONS_FAILED;
    }
    uint64_t stamp = 0;
    uint32_t familyCount = 0;
    if (!reader.Read(&stamp, 8) || !reader.Read(&familyCount, 4))
        return DEFINITIONS_FAILED;
    // Every family record takes at least its 4-byte size, so a count the file
    // cannot hold is refused before anything is allocated for it.
    const uint32_t fileSize = reader.GetSize();
    // The test avoids an unsigned wrap for files of 16 bytes or less. A file of 116 bytes leaves
    // 100 for records, so a count of 25 passes and 26 is refused.
    const uint32_t recordBytes = fileSize > 16 ? fileSize - 16 : 0;
    if (familyCount > recordBytes / 4)
    {
        GameConsole::PrintError(2, "Shaders.DefBin lists %u families in %u bytes", familyCount, recordBytes);
        return DEFINITIONS_FAILED;
    }

    // Set only once the header has passed its checks; the earlier failure returns leave the stamp
    // at 0.
    DefinitionStamp = stamp;
    Families.SetMaxSize(static_cast<int>(familyCount));
    DynArray<char> scratch;
    const RTTIPropertyManager* manager = ShaderFamily::BuildPropertyManager();
    for (uint32_t i = 0; i < familyCount; ++i)
    {
        ShaderFamily* family = new ShaderFamily();
        // Added before it is read, so that on a failed read FreeFamilies deletes the partly filled
        // family with the others.
        Families.Add(family);
        if (!manager->ReadBinaryFromStream(reader, scratch, family, 0))
        {
            FreeFamilies();
            return DEFINITIONS_FAILED;
        }
        // Lookups are binary searches: the file must keep families and
        // options sorted by name. Say so when it does not.
        if (i > 0 && ShaderNameCompareNoCase(Families[i - 1]->Name.GetTextSafe(), family->Name.GetTextSafe()) >= 0)
            GameConsole::PrintWarning(2, "Shaders.DefBin: family %s is not sorted after %s", family->Name.GetTextSafe(),
                                      Families[i - 1]->Name.GetTextSafe());
        // Both order checks use >= 0, so neighbours that are equal apart from case, such as FONT
        // and Font, are reported too. They only warn; the load carries on.
        for (int j = 1; j < family->OptionsByName.Size(); ++j)
            if (ShaderNameCompareNoCase(family->OptionsByName[j - 1].Name.GetTextSafe(),
                                  family->OptionsByName[j].Name.GetTextSafe()) >= 0)
                GameConsole::PrintWarning(2, "Shaders.DefBin: option %s of family %s is not sorted",
                                          family->OptionsByName[j].Name.GetTextSafe(), family->Name.GetTextSafe());
        // The index refers to the option array's storage, so it is built only after the record has
        // been read completely.
        family->IndexOptions();
    }
    return DEFINITIONS_LOADED;
}

// Works in phases: note which slots are free, request the shaders and textures, flush the loader,
// then copy the shader pointers out. Resolving earlier could find resources that are not loaded
// yet.
void ShaderManager::LoadStandardShaders()
{
    // Taken before anything is loaded. A slot that still holds a resource is reported here and
    // skipped below.
    bool empty[STANDARDSHADER_COUNT];
    for (uint32_t i = 0; i < STANDARDSHADER_COUNT; ++i)
        empty[i] = BR_CHECK(!StandardShaderDefinitions[i].vsRes && !StandardShaderDefinitions[i].psRes);

    DynArray<uint32_t> order;
    for (uint32_t index : gAlwaysLoadedShaders)
        order.Add(index);
    if (!BinaryData)
        for (uint32_t index = STANDARDSHADER_LIGHTMAP_VIEW; index <= STANDARDSHADER_LIGHTMAP_VIEW_TERRAIN_SKINNING; ++index)
            order.Add(index);
    if (gProjectConfig.Outlines)
        order.Add(STANDARDSHADER_POST_FSE_UPSCALE);
    if (gProjectConfig.FakeShadows)
    {
        order.Add(STANDARDSHADER_MOBILE_LIGHTMAP_COMPOSITION);
        order.Add(STANDARDSHADER_MOBILE_FAKE_SHADOW);
    }
    for (int k = 0; k < order.Size(); ++k)
    {
        if (!empty[order[k]])
            continue;  // never overwrite references still held
        const StandardShaderEntry& entry = gStandardShaders[order[k]];
        ShaderDefinition& definition = StandardShaderDefinitions[order[k]];
        // Queued without waiting, so with a running loader this only places a request. The result
        // is not needed: for an unknown family LoadShader leaves both outputs alone, and the free
        // slot stays null.
        LoadShader(entry.Family, entry.Options, &definition.vsRes, &definition.psRes, true, false, 0);
    }

    for (int i = 0; i < LIGHT_SHADER_GROUPS; ++i)
        for (int j = 0; j < LIGHT_SHADER_SLOTS; ++j)
            BR_ASSERT(!LightShaderDefinitions[i][j].vsRes && !LightShaderDefinitions[i][j].psRes);
    bool emptySlot[STANDARDTEXTURE_COUNT];
    for (uint32_t slot = 0; slot < STANDARDTEXTURE_COUNT; ++slot)
    {
        const StandardTextureDefinition& def = StandardTextures[slot];
        emptySlot[slot] = BR_CHECK(!def.txtRes && !def.txt);
    }

    for (uint32_t slot = 1; slot < STANDARDTEXTURE_COUNT; ++slot)
    {
        // The dynamic shadow texture is wanted only with fake shadows enabled, like the two mobile
        // shaders above.
        if ((slot == STANDARDTEXTURE_SHADOW_DYNAMIC && !gProjectConfig.FakeShadows) || !emptySlot[slot])
            continue;
        StandardTextures[slot].txtRes = gResourceManager.GetResource(RESOURCECLASS_TEXTURE, gStandardTextures[slot].File,
                                                                     0, true, gStandardTextures[slot].Flags);
    }
    const bool loaderRunning = gResourceManager.IsRunning();
    for (StandardTextureDefinition& def : StandardTextures)
        if (def.txtRes && loaderRunning)
            def.txtRes->RequestLoad();

    // Pending render tasks go out before the loader is flushed, since a creation job could
    // otherwise wait behind tasks still in this thread's open chunk.
    gBrenilRenderer.FlushTasks(false);
    if (loaderRunning)
        gResourceManager.Flush();

    for (ShaderDefinition& definition : StandardShaderDefinitions)
        ResolveDefinition(definition);
    for (auto& group : LightShaderDefinitions)
        for (ShaderDefinition& definition : group)
            ResolveDefinition(definition);

    // The device texture of a texture resource is the renderer's; the slots
    // only make sure the textures are loaded here.
    for (StandardTextureDefinition& def : StandardTextures)
        if (def.txtRes)
            def.txtRes->EnsureLoaded(true);
}

// Drops the families and references under Lock, then lets the resource manager and renderer finish
// with the shaders. It also serves Init as its clean-up after a failure.
void ShaderManager::Close()
{
    GameConsole::Print(1, 2, "ShaderManager closing...");
    {
        ScopedCriticalSection lock(Lock);
        FreeFamilies();
        for (ShaderDefinition& definition : StandardShaderDefinitions)
            ClearDefinition(definition);
        for (auto& group : LightShaderDefinitions)
            for (ShaderDefinition& definition : group)
                ClearDefinition(definition);
        for (StandardTextureDefinition& def : StandardTextures)
        {
            if (def.txtRes)
                def.txtRes->Release();
            def.txtRes = nullptr;
            def.txt = nullptr;
        }
    }

    const bool loaderRunning = gResourceManager.IsRunning();
    // Done after the references above are dropped and outside the scope of Lock, in keeping with
    // the rule in LoadShader that Lock is not held while the resource mutex is wanted.
    if (loaderRunning)
        gResourceManager.EvictResources(1u << RESOURCECLASS_SHADER, 0, 0, 0);
    if (RenderingDeviceBase* device = gBrenilRenderer.GetDevice())
        device->DetachPipelineShaders();
    gBrenilRenderer.FlushTasks(false);
    if (loaderRunning)
        gResourceManager.Flush();

    gBrenilRenderer.FlushTasks(true);
    // Cleared last; the destructor asserts on this flag.
    Initialized = false;
    GameConsole::Print(1, 2, "ShaderManager closed");
}

void ShaderManager::ReloadShaders()
{
    // Binary definitions have no source to read again, so the call does nothing for them.
    if (BinaryData)
        return;
    GameConsole::Print(1, 5, "Reloading shaders - begin");
    gBrenilRenderer.FlushTasks(true);
    {
        // One lock spans both the freeing and the loading, so another thread looking up a family
        // waits instead of meeting an empty list.
        ScopedCriticalSection lock(Lock);
        FreeFamilies();
        LoadDefinitionsFromSource();
    }
    gResourceManager.ReloadResources(1u << RESOURCECLASS_SHADER, true);
    gBrenilRenderer.ResetShaderState();
    GameConsole::Print(1, 5, "Reloading shaders - end");
}

// ---------------------------------------------------------------------------
// Shaders by family and options

bool ShaderManager::LoadShader(const char* familyName, const char* optionString, ResourceShader** vertexResource,
                               ResourceShader** pixelResource, bool queue, bool loadNow, uint32_t resourceFlags)
{
    // Declared outside the block because optionString points into it until the names are computed.
    // With flags 5 (bits 0 and 2), "SKINNING" becomes "SKINNING HARDWARE_DEPTH
    // FINAL_TARGET_NO_SRGB".
    char effective[1024];
    if (DeviceShaderOptionFlags != 0)
    {
        std::snprintf(effective, sizeof(effective), "%s", optionString ? optionString : "");
        for (uint32_t bit = 0; bit < 3; ++bit)
            if (DeviceShaderOptionFlags & (1u << bit))
            {
                // The text always ends inside the buffer, so the remaining size is at least 1 and
                // the subtraction cannot wrap.
                const size_t used = std::strlen(effective);
                std::snprintf(effective + used, sizeof(effective) - used, " %s", gDeviceOptions[bit]);
            }
        optionString = effective;
    }

    // The names are copied under the lock; the resources are taken after it,
    // so that this lock is never held while the resource mutex is wanted.
    char vertexName[128], pixelName[128];
    {
        // Held from the lookup until the names are copied, because FreeFamilies on another thread
        // would delete the family and the strings v and p point to.
        ScopedCriticalSection lock(Lock);
        ShaderFamily* family = FindFamily(familyName);
        if (!family)
        {
            GameConsole::PrintError(3, "Cannot load shader %s with options %s", familyName ? familyName : "",
                                    optionString ? optionString : "");
            // Returns before the outputs are written, so they keep the values the caller gave
            // them.
            return false;
        }
        const char* v = nullptr;
        const char* p = nullptr;
        family->GetCompiledShaderNames(optionString, &v, &p);
        std::snprintf(vertexName, sizeof(vertexName), "%s", v);
        std::snprintf(pixelName, sizeof(pixelName), "%s", p);
    }
    ResourceShader* vertex =
        static_cast<ResourceShader*>(gResourceManager.GetResource(RESOURCECLASS_SHADER, vertexName, 0, true, resourceFlags));
    ResourceShader* pixel =
        static_cast<ResourceShader*>(gResourceManager.GetResource(RESOURCECLASS_SHADER, pixelName, 0, true, resourceFlags));
    if (vertexResource)
        *vertexResource = vertex;
    else if (vertex)
        vertex->Release();
    if (pixelResource)
        *pixelResource = pixel;
    else if (pixel)
        pixel->Release();

    LoadResource(vertex, queue, loadNow);
    LoadResource(pixel, queue, loadNow);
    // True means that the family was found. The resources may still be waiting in the loader's
    // queue.
    return true;
}

// Three outcomes: queue without loadNow only requests the load and returns; queue with loadNow
// calls EnsureLoaded(true); no queue hands over this thread's pending tasks and calls
// EnsureLoaded(false). With no loader running, the last one applies whatever was asked.
void ShaderManager::LoadResource(ResourceShader* resource, bool queue, bool loadNow)
{
    if (!resource)
        return;
    // Without a loader thread every load happens here.
    if (queue && !gResourceManager.IsRunning())
        queue = false;
    if (queue && !loadNow)
    {
        resource->RequestLoad();
        return;
    }
    if (!queue)
        HandOverPendingTasks();
    resource->EnsureLoaded(queue);
}

// Splits the name at its first slash: in "UI/" followed by 32 digits, "UI" is the family and the
// rest goes to the family to decode. The list is emptied first, so a false return never leaves
// names from an earlier call.
bool ShaderManager::ResolveShaderFile(const char* compiledName, DynArray<ShaderOptionName>& optionNames,
                                      bool skipDeviceOptions)
{
    ScopedCriticalSection lock(Lock);
    optionNames.Reset();
    const char* slash = compiledName ? std::strchr(compiledName, '/') : nullptr;
    if (!slash)
        return false;
    char familyName[4096];
    const size_t length = static_cast<size_t>(slash - compiledName);
    // A length equal to the buffer size is refused as well, as the terminator needs a byte: 4095
    // characters is the longest family name taken.
    if (length >= sizeof(familyName))
        return false;
    std::memcpy(familyName, compiledName, length);
    familyName[length] = 0;
    ShaderFamily* family = FindFamily(familyName);
    if (!family)
        return false;
    return family->DecodeCompiledShaderName(slash + 1, optionNames, skipDeviceOptions);
}

// Rewrites the option digits in place so that the device option bits match the current
// DeviceShaderOptionFlags; the other bits are kept. Each early return leaves the name as it was.
void ShaderManager::ResolveShaderName(char* compiledName)
{
    ScopedCriticalSection lock(Lock);
    if (!compiledName)
        return;
    const char* dot = std::strrchr(compiledName, '.');
    if (!dot)
        return;
    // The stage comes from the text after the last dot: anything starting with "vs", in either
    // case, is a vertex shader, and everything else is treated as a pixel shader.
    const bool vertexStage = strncasecmp(dot + 1, "vs", 2) == 0;
    char* slash = std::strchr(compiledName, '/');
    if (!slash)
        return;
    char familyName[4096];
    const size_t length = static_cast<size_t>(slash - compiledName);
    if (length >= sizeof(familyName))
        return;
    std::memcpy(familyName, compiledName, length);
    familyName[length] = 0;
    uint32_t words[SHADER_OPTION_WORDS];
    if (!ShaderOptionBitsFromHex(slash + 1, words))
        return;
    ShaderFamily* family = FindFamily(familyName);
    if (!family)
        return;

    bool handled = false;
    for (uint32_t bit = 0; bit < 3; ++bit)
    {
        bool affectsVertex = false, affectsPixel = false;
        const int32_t index = family->FindOption(gDeviceOptions[bit], &affectsVertex, &affectsPixel);
        // An option the family lacks, or one that does not affect this stage, leaves its bit
        // untouched.
        if (index < 0 || index >= MAX_SHADER_OPTIONS || !(vertexStage ? affectsVertex : affectsPixel))
            continue;
        // Option 37 is bit 5 of word 1, mask 0x20. In the name that is digit 9 counted from 0,
        // with value 2, since word 1 starts at digit 8 and its lowest nibble comes first.
        if (DeviceShaderOptionFlags & (1u << bit))
            words[index / 32] |= 1u << (index % 32);
        else
            words[index / 32] &= ~(1u << (index % 32));
        handled = true;
    }
    if (!handled)
        return;
    // The 32 digits were read from this very place, so they fit back.
    char digits[SHADER_OPTION_DIGITS + 1];
    ShaderOptionBitsToHex(words, digits);
    // Copies the digits without their terminator, so the extension that follows them in the name
    // survives.
    std::memcpy(slash + 1, digits, SHADER_OPTION_DIGITS);
}

// ---------------------------------------------------------------------------
// ShaderWrapper

ShaderWrapper::~ShaderWrapper()
{
    // The wrapper does not release by itself: Release must be called before it is destroyed.
    BR_ASSERT(!VertexShaderResource);
    BR_ASSERT(!PixelShaderResource);
    BR_ASSERT(!VertexShader);
    BR_ASSERT(!PixelShader);
}

// Refuses to load over references still held, which would otherwise be lost. The load is only
// queued when a loader runs, so the shader pointers stay null until Resolve is called after it has
// finished.
bool ShaderWrapper::Load(const char* familyName, const char* optionString, uint32_t resourceFlags)
{
    if (!BR_CHECK(!VertexShaderResource) || !BR_CHECK(!PixelShaderResource))
        return false;
    return gShaderManager.LoadShader(familyName, optionString, &VertexShaderResource, &PixelShaderResource, true, false,
                                     resourceFlags);
}

// Takes the pointers the resources have now; it neither loads nor waits.
void ShaderWrapper::Resolve()
{
    VertexShader = VertexShaderResource ? VertexShaderResource->GetVertexShader() : nullptr;
    PixelShader = PixelShaderResource ? PixelShaderResource->GetPixelShader() : nullptr;
}

// Can be called repeatedly or on an empty wrapper, and leaves the wrapper ready for another Load.
void ShaderWrapper::Release()
{
    ReleaseResource(VertexShaderResource);
    ReleaseResource(PixelShaderResource);
    VertexShader = nullptr;
    PixelShader = nullptr;
}

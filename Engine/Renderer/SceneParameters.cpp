// Game-thread half of the scene-parameter store: the senders of its render
// task 40 sub-commands and the lightmap slots.
#include "Engine/Renderer/SceneParameters.h"

#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/Resource.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"

// Turns each game-thread request into a record in the renderer's task stream, led by the store's
// pointer, so the parameter sets are not touched from here. The lightmap slots work differently:
// they are written directly on this thread and read through GetLightmap, which is why
// LoadLightmaps flushes the stream before it changes them. Init comes first, since Close tears
// down only an initialized store. Activations are stamped with a replaceable clock at the moment
// of the call.
SceneParameters gSceneParameters;

namespace
{
const char* const LIGHTMAP_DIRECTORY = "scenes";
const char* const LIGHTMAP_EXTENSION = "texture";
const uint32_t LIGHTMAP_RESOURCE_FLAGS = 130;  // lightmap texture (0x80) from the scene folder
const uint32_t SUFFIX_SIZE = 32;

// Ignores the clock number: system, game and gameplay time all read the hardware timer until
// SetClockSource installs another source.
int64_t HardwareClock(uint32_t)
{
    Time now;
    now.LoadHardwareTime();
    return now.Ticks;
}

SceneParameters::ClockSource gClockSource = HardwareClock;
// Any negative value means no override; 0 is a real mode and does override the renderer's.
int32_t gResolutionModeOverride = -1;
bool gBinaryDataMode = false;

// Render task 40 with the store's pointer in front of the sub-command's data.
RenderTaskWriter BeginCommand(SceneParameters* store, uint32_t command, uint32_t dataSize)
{
    // Without a render thread the store has no render side to command: a
    // record left in the stream would be run by a later renderer against a
    // store it never created.
    if (!gBrenilRenderer.IsThreadInterfaceInitialized())
        return RenderTaskWriter(nullptr, nullptr);
    // The extra 8 bytes hold the store pointer. dataSize must equal what the caller then puts:
    // SetParams passes 24, giving a 32-byte record.
    RenderTaskWriter writer = gBrenilRenderer.BeginCall(&SceneParameters::RenderCommandHandler, command, 8 + dataSize);
    writer.PutPointer(store);
    return writer;
}

void EvictLightmapsAndWaitForLoader()
{
    if (!gResourceManager.IsRunning())
        return;
    gResourceManager.EvictResources(1, 0, RESOURCEFLAG_LIGHTMAP, RESOURCEFLAG_LIGHTMAP);
    gBrenilRenderer.FlushTasks(false);
    gResourceManager.Flush();
}
}  // namespace

SceneParameters::SceneParameters() = default;

SceneParameters::~SceneParameters()
{
    // Close must therefore have run before the global store is destroyed at program exit.
    BR_ASSERT(!Initialized && !_CurrentParams && !_UIParams);
    for (uint32_t i = 0; i < MAX_LIGHTMAPS; ++i)
        BR_ASSERT(!LightmapTexRes[i]);
}

void SceneParameters::SetClockSource(ClockSource source) { gClockSource = source ? source : HardwareClock; }
void SceneParameters::SetLightmapResolutionModeOverride(int32_t mode) { gResolutionModeOverride = mode; }
void SceneParameters::SetBinaryDataMode(bool binaryData) { gBinaryDataMode = binaryData; }

int64_t SceneParameters::ClockTime(int32_t flags)
{
    // Only bits 4 and 8 choose the clock, so flags 5 (override plus gameplay) still selects
    // gameplay time. With neither bit set, or both (12), game time is used.
    switch (flags & 0xC)
    {
    case ACTIVATESCENEPARAMSETFLAG_BYSYSTEMTIME:
        return gClockSource(SCENEPARAMCLOCK_SYSTEM);
    case ACTIVATESCENEPARAMSETFLAG_BYGAMEPLAYTIME:
        return gClockSource(SCENEPARAMCLOCK_GAMEPLAY);
    default:
        return gClockSource(SCENEPARAMCLOCK_GAME);
    }
}

void SceneParameters::Init()
{
    // A repeated Init posts nothing, so the create command is sent once until Close clears the
    // flag.
    if (!Initialized)
        PostCommand(SCENEPARAMCMD_CREATE);
    Initialized = true;
}

void SceneParameters::ReleaseLightmaps()
{
    Resource::ReleaseArray(LightmapTexRes, MAX_LIGHTMAPS);
    EvictLightmapsAndWaitForLoader();
    // Empty slots make GetLightmap return null and satisfy the destructor's assertion.
    for (Resource*& slot : LightmapTexRes)
        slot = nullptr;
}

void SceneParameters::Close()
{
    if (Initialized)
    {
        // Light probes and lightmaps go before the destroy command, while the store's render side
        // still exists.
        PostCommand(SCENEPARAMCMD_DESTROY_LIGHT_PROBES);
        ReleaseLightmaps();
        PostCommand(SCENEPARAMCMD_DESTROY);
        Initialized = false;
    }
    // Outside the condition, so even a store that was never initialized flushes the stream here.
    gBrenilRenderer.FlushTasks(true);
}

void SceneParameters::PostCommand(uint32_t command) { BeginCommand(this, command, 0); }

void SceneParameters::LoadLightmaps(const char* sceneName, uint8_t variation)
{
    // The render thread reads the slots while it gathers: it must be done
    // with everything before they change.
    gBrenilRenderer.FlushTasks(true);
    GameConsole::Print(1, 3, "Loading lightmaps for %s", sceneName ? sceneName : "(null)");
    PostCommand(SCENEPARAMCMD_DESTROY_LIGHT_PROBES);
    ReleaseLightmaps();

    if (sceneName)
    {
        char variationSuffix[SUFFIX_SIZE] = "";
        char nameSuffix[SUFFIX_SIZE] = "";
        char patchSuffix[SUFFIX_SIZE] = "";
        if (variation != 255)
        {
            // Variation 3 gives "_var03". In normal mode slot 0 of scene "a" becomes
            // "a_var03_lm0.texture"; in binary-data mode the file stays "a_lm0.texture" and the
            // resource name becomes "a_lm0.texture|03.patch".
            std::snprintf(variationSuffix, sizeof(variationSuffix), "_var%02d", variation);
            if (gBinaryDataMode)
                std::snprintf(patchSuffix, sizeof(patchSuffix), "|%02d.patch", variation);
            else
                std::snprintf(nameSuffix, sizeof(nameSuffix), "%s", variationSuffix);
        }
        const uint32_t mode = gResolutionModeOverride >= 0 ? static_cast<uint32_t>(gResolutionModeOverride)
                                                            : gBrenilRenderer.GetTextureResolutionMode();
        for (uint32_t i = 0; i < MAX_LIGHTMAPS; ++i)
        {
            char candidate[FILESYSTEM_MAX_PATH];
            bool found = false;
            // Modes 0 and 1 try the "_small" file first; if it is missing, the full-size name is
            // built below.
            if (mode <= 1)
            {
                std::snprintf(candidate, sizeof(candidate), "%s%s_lm%u_small.%s", sceneName, nameSuffix, i,
                              LIGHTMAP_EXTENSION);
                found = FileSystem::FileExists(candidate, nullptr, LIGHTMAP_DIRECTORY);
            }
            if (!found)
            {
                std::snprintf(candidate, sizeof(candidate), "%s%s_lm%u.%s", sceneName, nameSuffix, i,
                              LIGHTMAP_EXTENSION);
            }
            GameConsole::Print(1, 3, "Trying to load %s", candidate);
            // A small file already found is not looked up again. The test uses the name without
            // the patch suffix, and stopping here leaves the later slots null from
            // ReleaseLightmaps.
            if (!found && !FileSystem::FileExists(candidate, nullptr, LIGHTMAP_DIRECTORY))
                break;
            char resourceName[FILESYSTEM_MAX_PATH + SUFFIX_SIZE];
            std::snprintf(resourceName, sizeof(resourceName), "%s%s", candidate, patchSuffix);
            Resource* resource =
                gResourceManager.GetResource(RESOURCECLASS_TEXTURE, resourceName, 0, true, LIGHTMAP_RESOURCE_FLAGS);
            LightmapTexRes[i] = resource;
            if (resource && gResourceManager.IsRunning())
                resource->RequestLoad();
        }

        char probeName[4096];
        // The probe name carries the variation suffix in both modes, unlike the lightmap names.
        std::snprintf(probeName, sizeof(probeName), "%s%s", sceneName, variationSuffix);
        char* copy = nullptr;
        if (probeName[0])
        {
            // The command may run after this function has returned, so the name cannot stay in the
            // stack buffer. The heap copy is deleted here only when no record could be written.
            const size_t length = std::strlen(probeName) + 1;
            copy = new char[length];
            std::memcpy(copy, probeName, length);
        }
        RenderTaskWriter writer = BeginCommand(this, SCENEPARAMCMD_LOAD_LIGHT_PROBES, 8);
        if (writer.IsValid())
            writer.PutPointer(copy);
        else
            delete[] copy;
    }

    gBrenilRenderer.FlushTasks(false);
    if (gResourceManager.IsRunning())
        gResourceManager.Flush();
}

void SceneParameters::SetParams(SceneParametersWrapper* set, int32_t flags, float blendTime)
{
    // Stamped at the call, not when the render thread gets to the command.
    const int64_t start = ClockTime(flags);
    // The size is the sum of start time, set pointer, flags and blend time, put in that order.
    BeginCommand(this, SCENEPARAMCMD_ACTIVATE, 8 + 8 + 4 + 4).Put(start).PutPointer(set).Put(flags).Put(blendTime);
}

void SceneParameters::SetUIParams(SceneParametersWrapper* set)
{
    // Only the pointer travels in the record, not the set's contents.
    BeginCommand(this, SCENEPARAMCMD_SET_UI_PARAMS, 8).PutPointer(set);
}

void SceneParameters::SetUIParamsFromScreen() { PostCommand(SCENEPARAMCMD_UI_MODE_ON); }

void SceneParameters::ResetUIParams() { PostCommand(SCENEPARAMCMD_UI_MODE_OFF); }

void SceneParameters::SetTerrainLightmapMapping(const Vector& posBox, const Vector& uvBox, const Vector& uvMulAdd)
{
    // Three vectors of 16 bytes each make up the 48.
    BeginCommand(this, SCENEPARAMCMD_SET_TERRAIN_LIGHTMAP_MAPPING, 48).Put(posBox).Put(uvBox).Put(uvMulAdd);
}

DeviceTexture* SceneParameters::GetLightmap(uint32_t index) const
{
    // The index is checked first, so an out-of-range one never reads the array.
    if (index >= MAX_LIGHTMAPS || !LightmapTexRes[index])
        return nullptr;
    // The cast holds because LoadLightmaps fills the slots only with resources requested as
    // RESOURCECLASS_TEXTURE.
    return static_cast<const ResourceTexture*>(LightmapTexRes[index])->GetTexture();
}

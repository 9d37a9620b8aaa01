/*
 * Manages the game-thread side of a mesh's rendering data: the shaders and textures of its draw
 * calls, its CPU buffers and its place in a global list. Shaders are loaded before
 * HandOverToRenderThread, whose queued job creates the pipeline states from them. Each object
 * links itself into the list on construction and out on destruction under the list's lock, which
 * lets ReapplyAll reload the shaders of all living objects. Release functions clear the pointers
 * they drop, so the scheduled deletion and the destructor can both run them.
 */
#include "Engine/Meshes/MeshTemplateRenderingData.h"

#include <cstdio>
#include <cstring>

#include "Core/CoreInit.h"
#include "Core/CoreConfig.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Graphics/RenderingDeviceMetaliOS.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Meshes/XSIFileAnimation.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"

MeshTemplateRenderingDataList gMeshTemplateRenderingDataList;

// ---------------------------------------------------------------------------
// Draw calls (game-thread side)

MeshTemplateDrawCallDefinition::MeshTemplateDrawCallDefinition()
{
    SetStoredExponent(64.0f);
}

// Reads the first 12 bytes of StoredBytes as three floats. Copying them with memcpy avoids the
// alignment and aliasing trouble of a pointer cast.
Vector MeshTemplateDrawCallDefinition::GetVariationTarget() const
{
    float values[3];
    std::memcpy(values, StoredBytes, sizeof(values));
    return Vector(values[0], values[1], values[2], 0.0f);
}

void MeshTemplateDrawCallDefinition::ReleaseShaders()
{
    // The loop runs over the addresses of the members so that each can be cleared after its
    // release, which makes a second call harmless.
    for (ResourceShader** slot : {&VertexShaderResource, &SkinnedVertexShaderResource, &PixelShaderResource})
        if (*slot)
        {
            (*slot)->Release();
            *slot = nullptr;
        }
}

// A null device gives false, so the extra shader option is then left out.
bool MeshTemplateDrawCallDefinition::WantsDepthInAlpha(RenderingDeviceBase* device)
{
    // The Metal device keeps the scene's depth in its own target, so its
    // meshes keep their alpha.
    return device && device->SupportsDepthBasedSoftness() && !IsMetalEnabled();
}

void MeshTemplateDrawCallDefinition::LoadShaders(bool wait)
{
    // Dropping the old shaders first lets this run again as a reload. It also means that the early
    // return below leaves all three slots null.
    ReleaseShaders();
    if (!gShaderManager.IsInitialized() || ShaderFamilyName.IsEmpty())
        return;
    char family[128];
    std::snprintf(family, sizeof(family), "%s", ShaderFamilyName.GetText());
    char options[4200];
    // Option text beyond 4199 characters is cut off. The appends below pass the space left minus
    // one, because strncat writes its terminating zero in addition to that count.
    std::snprintf(options, sizeof(options), "%s", ShaderOptionsText.GetTextSafe());
    if (WantsDepthInAlpha(gBrenilRenderer.GetDevice()))
        std::strncat(options, " OSTRAK_SOFTNESS_DEPTH_IN_ALPHA", sizeof(options) - std::strlen(options) - 1);
    // Loaded at once on this thread: the reader may itself run on the loader
    // thread, and the pipeline states need the shaders when the render thread
    // sets the data up.
    (void)wait;
    gShaderManager.LoadShader(family, options, &VertexShaderResource, &PixelShaderResource, false, false, 0);
    // The skinned variant needs both the flag and a BoneIndex of 255; otherwise its slot stays
    // null.
    if ((DrawCallFlags & DRAWCALLFLAG_SKINNED_VARIANT) && BoneIndex == 255)
    {
        const size_t length = std::strlen(options);
        std::strncat(options, " SKINNING", sizeof(options) - length - 1);
        ResourceShader* skinnedPixel = nullptr;
        gShaderManager.LoadShader(family, options, &SkinnedVertexShaderResource, &skinnedPixel, false, false, 0);
        // Only the vertex shader of the skinned pair is kept. The pixel shader comes back with a
        // reference of its own, which has to be given up here.
        if (skinnedPixel)
            skinnedPixel->Release();
        options[length] = 0;
    }
}

void MeshTemplateDrawCallDefinition::LoadTextures()
{
    if (!gResourceManager.IsInitialized())
        return;
    for (MeshTemplateTextureValue& value : TextureValues)
    {
        // Values that already hold a resource are skipped, so a repeated call takes no second
        // reference. One whose lookup returned null is tried again.
        if (value.Name.IsEmpty() || value.TextureResource)
            continue;
        Resource* resource = gResourceManager.GetResource(RESOURCECLASS_TEXTURE, value.Name.GetText(), 0, true,
                                                          value.KeepFullSize ? 0u : 20u);
        value.TextureResource = static_cast<ResourceTexture*>(resource);
        if (!resource)
            continue;
        // The load is requested before the texture is asked for, and the interface may still be
        // null afterwards, hence the test before the reference job.
        resource->RequestLoad();
        BR_ASSERT(!value._TextureInterface);
        value._TextureInterface = value.TextureResource->GetTexture();
        if (value._TextureInterface)
            BrenilRendererStreamingInterface::AddRefResourceJob(value._TextureInterface, false);
    }
}

// Releases the shaders as well, despite the name, so the draw call needs LoadShaders again before
// it can be used.
void MeshTemplateDrawCallDefinition::ReleaseTextures()
{
    ReleaseShaders();
    for (MeshTemplateTextureValue& value : TextureValues)
        if (value.TextureResource)
        {
            value.TextureResource->Release();
            value.TextureResource = nullptr;
        }
}

// Reaches only textures that are present now; one loaded later does not receive these flags.
void MeshTemplateDrawCallDefinition::AddResourceFlags(uint32_t flags)
{
    for (MeshTemplateTextureValue& value : TextureValues)
        if (value.TextureResource)
            gResourceManager.AddResourceFlags(value.TextureResource, flags);
}

// ---------------------------------------------------------------------------
// Rendering data (game-thread side)

MeshTemplateRenderingData::MeshTemplateRenderingData()
{
    ScopedCriticalSection lock(gMeshTemplateRenderingDataList.Lock);
    // Appends at the tail. In an empty list Last is null, so the object becomes First as well as
    // Last.
    ListPrevious = gMeshTemplateRenderingDataList.Last;
    if (ListPrevious)
        ListPrevious->ListNext = this;
    else
        gMeshTemplateRenderingDataList.First = this;
    gMeshTemplateRenderingDataList.Last = this;
}

MeshTemplateRenderingData::~MeshTemplateRenderingData()
{
    {
        // Unlinking comes first, so ReapplyAll cannot meet an object whose draw calls are being
        // torn down. Taking B out of A, B, C joins A and C; taking out a sole entry leaves First
        // and Last null. The inner scope ends the lock before the resources are released.
        ScopedCriticalSection lock(gMeshTemplateRenderingDataList.Lock);
        if (ListPrevious)
            ListPrevious->ListNext = ListNext;
        else
            gMeshTemplateRenderingDataList.First = ListNext;
        if (ListNext)
            ListNext->ListPrevious = ListPrevious;
        else
            gMeshTemplateRenderingDataList.Last = ListPrevious;
    }
    // Resources still held when the object dies off the render thread.
    for (ShaderPresetDefinition& preset : ShaderPresetDefinitions)
        for (MeshTemplateDrawCallDefinition& call : preset.DrawCallDefinitions)
            call.ReleaseTextures();
    FreeCPUCopies();
}

void MeshTemplateRenderingData::FreeCPUCopies()
{
    MemoryFree(VertexData);
    MemoryFree(CollisionVertexData);
    MemoryFree(CollisionIndices);
    MemoryFree(EdgeIndices);
    // The destructor calls this too, so pointers left set by an earlier call would have their
    // blocks freed twice.
    VertexData = nullptr;
    CollisionVertexData = nullptr;
    CollisionIndices = nullptr;
    EdgeIndices = nullptr;
}

namespace
{
// Carries the creation of the pipeline states to the render side. The job does not own Data, which
// has to stay alive until Execute has run.
class SetupRenderingDataJob : public BrenilRendererStreamingInterface
{
public:
    explicit SetupRenderingDataJob(MeshTemplateRenderingData* data)
        : BrenilRendererStreamingInterface(false, false, true), Data(data)
    {
    }
    uint32_t GetCost() override { return 50; }
    bool Execute() override
    {
        GameConsole::Print(1, 5, "Setup mesh template rendering data for %s", Data->Name.GetTextSafe());
        Data->CreatePipelineStates();
        return true;
    }

private:
    MeshTemplateRenderingData* Data;
};
}  // namespace

void MeshTemplateRenderingData::HandOverToRenderThread()
{
    // Without a render thread the object stays with its reader, which deletes it.
    if (!gBrenilRenderer.IsRunning())
        return;
    // Ownership passes over before the job is submitted, so the job works on an object that
    // already belongs to the render thread.
    BrenilRendererObject::HandOverToRenderThread();
    SetupRenderingDataJob* job = new SetupRenderingDataJob(this);
    job->Submit(false);
}

// Gives up shaders and textures as soon as deletion is scheduled. The destructor walks the same
// draw calls later and finds their slots already empty.
void MeshTemplateRenderingData::OnScheduleDeletion()
{
    for (ShaderPresetDefinition& preset : ShaderPresetDefinitions)
        for (MeshTemplateDrawCallDefinition& call : preset.DrawCallDefinitions)
            call.ReleaseTextures();
}

void MeshTemplateRenderingData::ReapplyAll()
{
    // Held for the whole walk: another thread that creates or destroys rendering data waits until
    // the reload is done, so the links cannot change underneath.
    ScopedCriticalSection lock(gMeshTemplateRenderingDataList.Lock);
    for (MeshTemplateRenderingData* data = gMeshTemplateRenderingDataList.First; data; data = data->ListNext)
        for (ShaderPresetDefinition& preset : data->ShaderPresetDefinitions)
            for (MeshTemplateDrawCallDefinition& call : preset.DrawCallDefinitions)
                call.ReloadShaders();
}

void MeshTemplateRenderingData::AddResourceFlags(uint32_t flags)
{
    for (ShaderPresetDefinition& preset : ShaderPresetDefinitions)
        for (MeshTemplateDrawCallDefinition& call : preset.DrawCallDefinitions)
            call.AddResourceFlags(flags);
}

// Maps four packed values back into the mesh's position box, each as offset + decoded * scale.
// With an offset of 10 and a scale of 2, a decoded 0.5 gives 11, and the range -1 to 1 covers 8 to
// 12.
Vector MeshTemplateRenderingData::DecodePosition(const int16_t* values) const
{
    const Vector d = DecodeSnorm16Vector(values);
    return Vector(PositionBoxOffset.x + d.x * PositionBoxScale.x, PositionBoxOffset.y + d.y * PositionBoxScale.y,
                  PositionBoxOffset.z + d.z * PositionBoxScale.z, PositionBoxOffset.w + d.w * PositionBoxScale.w);
}

uint32_t MeshTemplateRenderingData::GetShaderPresetFlags(int32_t presetIndex) const
{
    // The unsigned cast covers both ends of the range in one test: -1 becomes 4294967295 and fails
    // it. The 0 returned then looks the same as a preset whose OutlineGroups is 0.
    if (uint32_t(presetIndex) >= uint32_t(ShaderPresetDefinitions.Size()))
        return 0;
    return ShaderPresetDefinitions[presetIndex].OutlineGroups;
}

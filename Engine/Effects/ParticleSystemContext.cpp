// The game thread's half of ParticleSystemContext: construction from a
// definition, the posted commands and the bounds read-back.
#include "Engine/Effects/ParticleSystemContext.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Core/Memory.h"
#include "Engine/Effects/ParticleSystem.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/ResourceTexture.h"

namespace
{
const float kDegreesToRadians = 0.017453292f;

// Blends toward the luminance, whose weights are meant for linear colour, hence the caller's
// ToLinearVector. The weights add up to 1, so greys do not change. Pure red with d = 0.5 becomes
// (0.6063, 0.1063, 0.1063); w passes through.
Vector Desaturated(const Vector& c, float d)
{
    const float l = 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
    return Vector(c.x * (1.0f - d) + l * d, c.y * (1.0f - d) + l * d, c.z * (1.0f - d) + l * d, c.w);
}
}  // namespace

// Writes the fields without a lock, which works because the render thread does not know the
// context until the create command at the end.
ParticleSystemContext* ParticleSystemContext::Construct(const ParticleSystem& d, const Matrix& transform,
                                                        uint32_t flags, uint8_t minimumQualityLevel)
{
    ParticleSystemContext* c = new ParticleSystemContext();
    c->EmitterSize = d.EmitterSize;
    // Stored as lowest value and full width: a mean of 1 with a half width of 0.1 becomes a
    // minimum of 0.9 and a range of 0.2.
    c->MinimumVelocity = Vector(d.InitialVelocity.x - d.InitialVelocityVar.x, d.InitialVelocity.y - d.InitialVelocityVar.y,
                                d.InitialVelocity.z - d.InitialVelocityVar.z, 0.0f);
    c->VelocityRange =
        Vector(2.0f * d.InitialVelocityVar.x, 2.0f * d.InitialVelocityVar.y, 2.0f * d.InitialVelocityVar.z, 0.0f);
    c->GlobalGravity = d.GlobalGravity;
    c->LocalGravity = d.LocalGravity;
    c->CircleYawRange = d.CircleVelocityYawRange * kDegreesToRadians;
    c->CirclePitchRange = d.CircleVelocityPitchRange * kDegreesToRadians;
    c->CircleVar = d.CircleVelocityVar;
    c->CircleConst = d.CircleVelocityConst;
    c->CircleEnabled = d.CircleVelocityEnabled;
    c->FakeTerrainCollision = d.FakeTerrainCollision;
    c->BounceStrength = d.BounceStrength;
    c->SortMode = d.SortMode;
    for (int i = 0; i < 4; ++i)
    {
        c->NodeTimes[i] = d.NodeTimes[i];
        c->NodeSizes[i] = d.NodeSizes[i];
        c->NodeColors[i] = Desaturated(d.NodeColors[i].ToLinearVector(), d.DesaturationFactor);
    }
    c->NodeTimes[0] = 0.0f;
    c->NodeTimes[3] = 1.0f;
    // Reciprocal segment lengths turn an age into segment progress by multiplication. The default
    // times give 10, 1.25 and 10, so age 0.5 lies (0.5 - 0.1) x 1.25 = 0.5 into the middle
    // segment.
    for (int i = 0; i < 3; ++i)
        c->NodeTimeFactors[i] = 1.0f / (c->NodeTimes[i + 1] - c->NodeTimes[i]);
    c->NodeTimeFactors[3] = 1.0f;
    c->Anchor[0] = d.Anchor.x;
    c->Anchor[1] = d.Anchor.y;
    c->RotationRange[0] = (d.RotationSpeed - d.RotationSpeedVar) * kDegreesToRadians;
    c->RotationRange[1] = (d.RotationSpeed + d.RotationSpeedVar) * kDegreesToRadians;
    c->ShapeRange[0] = d.Shape.x - d.Shape.z;
    c->ShapeRange[1] = d.Shape.y - d.Shape.w;
    c->ShapeRange[2] = d.Shape.x + d.Shape.z;
    c->ShapeRange[3] = d.Shape.y + d.Shape.w;
    // A zero grid counts as one frame, and a grid from stored data is held
    // to 4096 x 4096 cells, so the frame count neither divides by zero nor
    // wraps.
    c->FramesX = std::min(std::max(d.TextureFramesX, 1u), 4096u);
    c->FramesY = std::min(std::max(d.TextureFramesY, 1u), 4096u);
    c->FrameCount = c->FramesX * c->FramesY;
    c->FrameSteps[0] = 1.0f / float(c->FramesX);
    c->FrameSteps[1] = 1.0f / float(c->FramesY);
    // The largest grid has 16777216 cells, which is 2 to the 24th and still exact in a float.
    c->FrameCountFloat = float(c->FrameCount);
    c->FramesXFloat = float(c->FramesX);
    c->LocalSpace = d.LocalSpace;
    // A variation alone counts, since particles can then turn even when the mean speed is 0.
    c->Rotating = d.RandomRotationAtStart || d.RotationSpeed != 0.0f || d.RotationSpeedVar != 0.0f;
    c->RandomFrame = d.AnimationMode == PARTICLEANIMATION_RANDOM_FRAME;
    c->NoSpawnRateReduction = d.NoSpawnRateReduction;
    c->SpawnRate = d.SpawnRate;
    // The floor keeps the shortest life above zero when the variation reaches or exceeds the mean.
    c->MinimumLife = std::max(d.LifeTime - d.LifeTimeVariable, 0.0001f);
    c->LifeRange = 2.0f * d.LifeTimeVariable;
    c->VelocityDamping = d.VelocityDamping;
    c->BlendingMode = d.BlendingMode;
    c->FaceCameraMode = d.FaceCameraMode;
    c->PixelParameters[0] = d.DesaturationFactor;
    // Sign and offset encode the test as alpha x sign + offset, positive on a pass. With reference
    // 0.01, greater gives alpha - 0.01 and less gives 0.01 - alpha; no test gives a constant 1.
    if (d.AlphaTestMode == PARTICLEALPHATEST_GREATER)
    {
        c->PixelParameters[1] = 1.0f;
        c->PixelParameters[2] = -d.AlphaReferenceValue;
    }
    else if (d.AlphaTestMode == PARTICLEALPHATEST_LESS)
    {
        c->PixelParameters[1] = -1.0f;
        c->PixelParameters[2] = d.AlphaReferenceValue;
    }
    else
    {
        c->PixelParameters[1] = 0.0f;
        c->PixelParameters[2] = 1.0f;
    }
    c->RandomRotationAtStart = d.RandomRotationAtStart;
    c->ZRead = d.ZBufferRead;
    c->ZWrite = d.ZBufferWrite;
    c->Flags = flags;
    c->MinimumQualityLevel = minimumQualityLevel;
    const float largestSize = std::max(std::max(d.NodeSizes[0], d.NodeSizes[1]), std::max(d.NodeSizes[2], d.NodeSizes[3]));
    // Half the largest quad side, used on all axes because quads may face any way. The defaults
    // give 0.5 x 0.1 x 1 = 0.05. ShapeRange must be filled by now.
    const float margin = 0.5f * largestSize * std::max(c->ShapeRange[2], c->ShapeRange[3]);
    c->BoundsMargin = Vector(margin, margin, margin, 0.0f);

    // Looks at the acquired template, not the GUID, so the definition's CreatePipelineState has to
    // run first.
    c->MeshDefinition = d.GetMeshTemplateResource() != nullptr;
    if (!c->MeshDefinition)
    {
        // Own references: the definition may reload or drop its resources
        // while the context runs.
        c->VertexShaderResource = d.GetVertexShaderResource();
        c->PixelShaderResource = d.GetPixelShaderResource();
        c->TextureResource = d.GetTextureResource();
        if (c->VertexShaderResource)
            c->VertexShaderResource->AddRef();
        if (c->PixelShaderResource)
            c->PixelShaderResource->AddRef();
        if (c->TextureResource)
        {
            c->TextureResource->AddRef();
            c->Texture = c->TextureResource->GetTexture();
            // This reference on the device texture is separate from the one on its resource;
            // ReleaseResources returns just the latter.
            if (c->Texture)
                BrenilRendererStreamingInterface::AddRefResourceJob(reinterpret_cast<DeviceResource*>(c->Texture),
                                                                    false);
        }
        c->RenderFlags = 17;
    }
    c->PreviousTransform = transform;
    c->ApplyTransform(transform);
    const uint64_t noMesh = 0;
    // Must stay last: from here the render thread may use the context. Without one, the command
    // has already run when Post returns.
    c->Post(PARTICLECOMMAND_CREATE, &noMesh, sizeof(noMesh));
    return c;
}

void ParticleSystemContext::SetTransform(const Matrix& matrix) { Post(PARTICLECOMMAND_TRANSFORM, &matrix, sizeof(Matrix)); }

void ParticleSystemContext::Restart() { Post(PARTICLECOMMAND_RESTART, nullptr, 0); }

void ParticleSystemContext::ReleaseResources()
{
    if (VertexShaderResource)
        VertexShaderResource->Release();
    if (PixelShaderResource)
        PixelShaderResource->Release();
    if (TextureResource)
        TextureResource->Release();
    VertexShaderResource = PixelShaderResource = nullptr;
    TextureResource = nullptr;
}

void ParticleSystemContext::Release()
{
    // Comes before the post, because the render thread may delete the context as soon as it has
    // the destroy command.
    ReleaseResources();
    Post(PARTICLECOMMAND_DESTROY, nullptr, 0);
}

bool ParticleSystemContext::ReadBounds(BoundingBox4& out)
{
    // Equal counts mean that nothing new was published; the caller's box is then left untouched.
    if (BoundsSync.GetConsumed() >= BoundsSync.GetProduced())
        return false;
    out = PublishedBounds;
    // Counted after the copy, since this gives the slot back to the render thread, which may then
    // overwrite PublishedBounds.
    BoundsSync.Consumed();
    return true;
}

void ParticleSystemContext::Post(uint32_t command, const void* payload, uint32_t size)
{
    if (gBrenilRenderer.CanWriteTasks())
    {
        // The 12 bytes are the pointer's 8 and the size field's 4, so a create command with its
        // 8-byte payload reserves 20. The payload is copied into the stream, so callers may pass
        // locals.
        RenderTaskWriter writer = gBrenilRenderer.BeginCall(&ParticleSystemContext::ExecuteCommand, command, 12 + size);
        writer.PutPointer(this).Put<uint32_t>(size);
        if (size)
            writer.PutBytes(payload, size);
        return;
    }
    // No render thread takes tasks: this thread is the context's only user.
    ApplyCommand(this, command, static_cast<const uint8_t*>(payload), size);
}

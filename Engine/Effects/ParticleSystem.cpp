/*
 * Registers a particle definition's editable properties, gives them defaults, and loads the
 * shaders and texture, or the mesh template, that the definition needs. Construction loads
 * nothing: it sets the defaults and links the object into a global list, and the resource pointers
 * stay null until CreatePipelineState runs. That method drops what the object held, then either
 * acquires a mesh template or builds an option string, loads the shaders with it and fetches the
 * texture. RecreateAllPipelineStates repeats this for the listed definitions under the list's
 * lock. The destructor drops the resources and unlinks the object.
 */
#include "Engine/Effects/ParticleSystem.h"

#include <cstdio>
#include <cstring>

#include "Core/CriticalSection.h"
#include "Engine/Effects/LiveDefinitionList.h"
#include "Core/Memory.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
// The global definition list; the lock lives as long as the class's manager.
using DefinitionList = LiveDefinitionList<ParticleSystem>;
// Built on the first call, so a definition constructed during another file's static initialisation
// still finds a ready list.
DefinitionList& Definitions()
{
    static DefinitionList list;
    return list;
}
// Makes the call during this file's static initialisation, so the list does not wait for the first
// definition. Statics are destroyed in reverse order of construction, so the list outlives static
// definitions made after it.
[[maybe_unused]] DefinitionList& DefinitionsBeforeMain = Definitions();

// The node fields are array elements: their offsets from the array's.
uint32_t NodeSizesOffset(uint32_t node) { return RTTIMemberOffset(&ParticleSystem::NodeSizes) + node * 4u; }
// A float takes 4 bytes, so node 2 lies 8 bytes past the start of the array. The index is not
// checked; callers must stay within 0 to 3.
uint32_t NodeTimesOffset(uint32_t node) { return RTTIMemberOffset(&ParticleSystem::NodeTimes) + node * 4u; }
uint32_t NodeColorsOffset(uint32_t node)
{
    return RTTIMemberOffset(&ParticleSystem::NodeColors) + node * uint32_t(sizeof(HDRColor));
}

void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// Takes the pointer by reference so that it can null the caller's own variable, which turns a
// second release into a no-op.
template <class T>
void ReleaseResource(T*& resource)
{
    if (resource)
        resource->Release();
    resource = nullptr;
}

// Appends "NAME " while room is left.
void AppendOption(char* out, uint32_t size, uint32_t& length, const char* name)
{
    // snprintf returns the length the text needed, not what fitted, so the sum is held to size -
    // 1. With size 16 and length 11, "FOG " ends at 15 and fits; "ALPHA_TEST " would end at 22, is
    // cut, and length becomes 15. The caller must keep length below size, or the unsigned
    // difference wraps.
    const int written = std::snprintf(out + length, size - length, "%s ", name);
    if (written > 0)
        length = length + uint32_t(written) < size ? length + uint32_t(written) : size - 1;
}
}  // namespace

// An entry's position is its stored value, so the order must follow the PARTICLEFACING constants:
// "Face camera" is entry 3, PARTICLEFACING_CAMERA. The nullptr marks the end, since no count is
// passed along with the table.
const char* const ParticleSystem::FaceCameraModeNames[] = {"Local X",      "Local Y",        "Local Z", "Face camera",
                                                           "Velocity align", "Velocity normal", nullptr};
const char* const ParticleSystem::AnimationModeNames[] = {"Random frame", "Cycle", "Cycle with blend", nullptr};
const char* const ParticleSystem::BlendingModeNames[] = {"None",     "Alpha",    "Add",          "Add+Alpha", "Inv alpha",
                                                         "Subtract", "Modulate", "Modulate inv", "Min",       "Max",
                                                         nullptr};
const char* const ParticleSystem::AlphaTestModeNames[] = {"None", "Greater", "Less", nullptr};
const char* const ParticleSystem::SortModeNames[] = {"None", "Reverse", nullptr};

// Not creatable by name: templates embed it; its own create and destroy.
RTTIPropertyManager* ParticleSystem::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(ParticleSystem, (void)0, "RTTIPropertiesBase", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<ParticleSystem>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<ParticleSystem>))

void ParticleSystem::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ParticleSystem C;
    // Marks the enum properties that come with a table of value names. The texture frame counts
    // use the same call without it, being plain numbers.
    const uint32_t E = PROP_HASVALUENAMES;
    m->AddGroupProperty("Basic parameters", 0, 0, nullptr);
    m->AddBoolProperty("Local space", &C::LocalSpace, 0, nullptr, "Particles move with the system");
    m->AddFloatProperty("Life time", &C::LifeTime, 0, nullptr, "Mean particle life in seconds");
    m->AddFloatProperty("Life time variable", &C::LifeTimeVariable, 0, nullptr, "Half width of the life range");
    m->AddFloatProperty("Spawn rate", &C::SpawnRate, 0, nullptr, "Particles per second");
    m->AddBoolProperty("No spawn rate reduction", &C::NoSpawnRateReduction, 0, nullptr, "Ignores the spawn budget");
    m->AddVectorProperty("Emitter size", &C::EmitterSize, 64, nullptr, "Half extents of the emission box");
    m->AddVectorProperty("Initial velocity", &C::InitialVelocity, 64, nullptr, "Mean initial velocity");
    m->AddVectorProperty("Initial velocity var", &C::InitialVelocityVar, 64, nullptr, "Half width per axis");
    m->AddVectorProperty("Global gravity", &C::GlobalGravity, 64, nullptr, "Acceleration in world axes");
    m->AddVectorProperty("Local gravity", &C::LocalGravity, 64, nullptr, "Acceleration in the system's axes");
    m->AddFloatProperty("Velocity damping", &C::VelocityDamping, 0, nullptr, "Fraction of velocity kept per second");
    m->AddGroupProperty("Circle velocity", 0, 0, nullptr);
    m->AddBoolProperty("Circle velocity enabled", &C::CircleVelocityEnabled, 0, nullptr, "Adds a spherical velocity");
    m->AddFloatProperty("Circle velocity yaw range", &C::CircleVelocityYawRange, 0, nullptr, "Degrees around 90");
    m->AddFloatProperty("Circle velocity pitch range", &C::CircleVelocityPitchRange, 0, nullptr, "Degrees around 0");
    m->AddFloatProperty("Circle velocity const", &C::CircleVelocityConst, 0, nullptr, "Mean speed");
    m->AddFloatProperty("Circle velocity var", &C::CircleVelocityVar, 0, nullptr, "Half width of the speed");
    m->AddGroupProperty("Shape parameters", 0, 0, nullptr);
    m->AddEnumProperty("Face camera mode", &C::FaceCameraMode, E, Names(FaceCameraModeNames), "Quad orientation");
    m->AddVectorProperty("Anchor", &C::Anchor, 0, nullptr, "Pivot of the quad in quad units");
    m->AddVectorProperty("Shape", &C::Shape, 0, nullptr, "Width, height, width var, height var");
    m->AddGroupProperty("Rotation parameters", 0, 0, nullptr);
    m->AddBoolProperty("Random rotation at start", &C::RandomRotationAtStart, 0, nullptr, "Random start angle");
    m->AddFloatProperty("Rotation speed", &C::RotationSpeed, 0, nullptr, "Degrees over the whole life");
    m->AddFloatProperty("Rotation speed var", &C::RotationSpeedVar, 0, nullptr, "Half width of the turn");
    m->AddFloatProperty("Secondary rotation speed", &C::SecondaryRotationSpeed, 0, nullptr, "Kept in the data");
    m->AddFloatProperty("Secondary rotation speed var", &C::SecondaryRotationSpeedVar, 0, nullptr, "Kept in the data");
    m->AddGroupProperty("Texture parameters", 0, 0, nullptr);
    m->AddNameStringProperty("Texture file name", &C::TextureFileName, 2048, nullptr, "Textures");
    m->AddEnumProperty("Texture frames X", &C::TextureFramesX, 0, nullptr, "Columns of the frame grid");
    m->AddEnumProperty("Texture frames Y", &C::TextureFramesY, 0, nullptr, "Rows of the frame grid");
    m->AddEnumProperty("Animation mode", &C::AnimationMode, E, Names(AnimationModeNames), "How frames are chosen");
    m->AddFloatProperty("Desaturation factor", &C::DesaturationFactor, 0, nullptr, "Blend toward grey");
    m->AddGroupProperty("Mesh parameters", 0, 0, nullptr);
    m->AddGUIDProperty("Mesh template", &C::MeshTemplate, 4096, nullptr, "Mesh drawn instead of quads");
    m->AddNameStringProperty("Shader preset", &C::ShaderPreset, 0, nullptr, "Preset of the mesh template");
    m->AddGroupProperty("Color and size", 0, 0, nullptr);
    m->AddEnumProperty("Blending mode", &C::BlendingMode, E, Names(BlendingModeNames), "Blending of the quads");
    m->AddEnumProperty("Alpha test mode", &C::AlphaTestMode, E, Names(AlphaTestModeNames), "Alpha test");
    m->AddEnumProperty("Sort mode", &C::SortMode, E, Names(SortModeNames), "Oldest or newest first");
    m->AddFloatProperty("Alpha reference value", &C::AlphaReferenceValue, 0, nullptr, "Reference of the alpha test");
    m->AddBoolProperty("Z buffer read", &C::ZBufferRead, 0, nullptr, "Depth-tested drawing");
    m->AddBoolProperty("Z buffer write", &C::ZBufferWrite, 0, nullptr, "Kept in the data");
    m->AddBoolProperty("Softness", &C::Softness, 0, nullptr, "Depth-based fading");
    m->AddBoolProperty("Fog", &C::Fog, 0, nullptr, "Fogged drawing");
    m->AddSeparatorProperty("Node 0", 0, nullptr);
    // Nodes 0 and 3 get no time property because their times are fixed at 0 and 1;
    // ParticleSystemContext::Construct sets both again, whatever the definition holds.
    m->AddFloatProperty("Node 0 size", NodeSizesOffset(0), 0, nullptr, "Size at the start of life");
    m->AddColorProperty("Node 0 color", NodeColorsOffset(0), 0, nullptr, "Colour at the start of life");
    m->AddSeparatorProperty("Node 1", 0, nullptr);
    m->AddFloatProperty("Node 1 time", NodeTimesOffset(1), 0, nullptr, "Normalised age of node 1");
    m->AddFloatProperty("Node 1 size", NodeSizesOffset(1), 0, nullptr, nullptr);
    m->AddColorProperty("Node 1 color", NodeColorsOffset(1), 0, nullptr, nullptr);
    m->AddSeparatorProperty("Node 2", 0, nullptr);
    m->AddFloatProperty("Node 2 time", NodeTimesOffset(2), 0, nullptr, "Normalised age of node 2");
    m->AddFloatProperty("Node 2 size", NodeSizesOffset(2), 0, nullptr, nullptr);
    m->AddColorProperty("Node 2 color", NodeColorsOffset(2), 0, nullptr, nullptr);
    m->AddSeparatorProperty("Node 3", 0, nullptr);
    m->AddFloatProperty("Node 3 size", NodeSizesOffset(3), 0, nullptr, "Size at the end of life");
    m->AddColorProperty("Node 3 color", NodeColorsOffset(3), 0, nullptr, "Colour at the end of life");
    m->AddGroupProperty("Physics", 0, 0, nullptr);
    m->AddFloatProperty("Bounce strength", &C::BounceStrength, 0, nullptr, "Velocity factor of a ground bounce");
    m->AddBoolProperty("Fake terrain collision", &C::FakeTerrainCollision, 0, nullptr, "Bounces on y = 0");
    m->AddGroupProperty("iPhone specific", 0, 0, nullptr);
    m->AddBoolProperty("High precision mode", &C::HighPrecisionMode, 0, nullptr, "High-precision shaders");
}

// The defaults give 10 particles a second that live 1 second, so about 10 at once, with a y
// velocity between 0.9 and 1.1. Size grows from 0 to 0.1 over the first tenth of life and then
// stays, while the fourth colour value rises from 0 to 255 and falls back during the last tenth.
ParticleSystem::ParticleSystem()
    : NodeColors{HDRColor(255, 255, 255, 0, 1.0f), HDRColor(255, 255, 255, 255, 1.0f),
                 HDRColor(255, 255, 255, 255, 1.0f), HDRColor(255, 255, 255, 0, 1.0f)},
      NodeSizes{0.0f, 0.1f, 0.1f, 0.1f},
      NodeTimes{0.0f, 0.1f, 0.9f, 1.0f},
      Anchor(0.5f, 0.5f, 0.0f, 0.0f),
      Shape(1.0f, 1.0f, 0.0f, 0.0f),
      EmitterSize(0.0f, 0.0f, 0.0f, 0.0f),
      InitialVelocity(0.0f, 1.0f, 0.0f, 0.0f),
      InitialVelocityVar(0.1f, 0.1f, 0.1f, 0.0f),
      GlobalGravity(0.0f, 0.0f, 0.0f, 0.0f),
      LocalGravity(0.0f, 0.0f, 0.0f, 0.0f),
      BlendingMode(BLEND_ADDALPHA),
      AlphaTestMode(PARTICLEALPHATEST_GREATER),
      SortMode(PARTICLESORT_NONE),
      AlphaReferenceValue(0.01f),
      FaceCameraMode(PARTICLEFACING_CAMERA),
      RandomRotationAtStart(false),
      ZBufferRead(true),
      ZBufferWrite(false),
      Softness(false),
      Fog(true),
      RotationSpeed(0.0f),
      RotationSpeedVar(0.0f),
      SecondaryRotationSpeed(0.0f),
      SecondaryRotationSpeedVar(0.0f),
      LocalSpace(false),
      LifeTime(1.0f),
      LifeTimeVariable(0.0f),
      SpawnRate(10.0f),
      VelocityDamping(1.0f),
      CircleVelocityYawRange(180.0f),
      CircleVelocityPitchRange(90.0f),
      CircleVelocityConst(1.0f),
      CircleVelocityVar(0.2f),
      CircleVelocityEnabled(false),
      HighPrecisionMode(false),
      FakeTerrainCollision(false),
      NoSpawnRateReduction(false),
      BounceStrength(0.8f),
      TextureFileName("SFX/glow.dds"),
      TextureFramesX(1),
      TextureFramesY(1),
      AnimationMode(PARTICLEANIMATION_CYCLE_BLEND),
      DesaturationFactor(0.0f)
{
    // Comes after the members have their values, because from here on a RecreateAllPipelineStates
    // walk can reach this object and read them.
    Definitions().Append(this);
}

ParticleSystem::~ParticleSystem()
{
    ReleaseTextures();
    // The list is chained through the objects' own Next pointers, so this one must leave before
    // its memory goes, or the next walk would follow a dangling link.
    Definitions().Remove(this);
}

uint32_t ParticleSystem::GetLiveCount()
{
    return Definitions().GetCount();
}

// Options are appended in a fixed order, so equal settings give an equal string. A default
// definition yields "ALPHA_TEST FOG ".
void ParticleSystem::BuildShaderOptions(char* out, uint32_t size, uint32_t qualityLevel, bool softnessSupported) const
{
    if (!out || !size)
        return;
    out[0] = 0;
    uint32_t length = 0;
    // A 1 x 1 grid has no frames to step through, so the animation mode, which defaults to blended
    // cycling, adds nothing there.
    if (TextureFramesX > 1 || TextureFramesY > 1)
    {
        AppendOption(out, size, length, "TEXTURE_ANIMATION");
        if (AnimationMode == PARTICLEANIMATION_CYCLE_BLEND)
            AppendOption(out, size, length, "TEXTURE_FRAME_INTERPOLATION");
    }
    // Quality 0 drops the option for the texture alone; ParticleSystemContext::Construct still
    // blends the node colours toward grey.
    if (DesaturationFactor > 0.0f && qualityLevel >= 1)
        AppendOption(out, size, length, "TEXTURE_DESATURATION");
    if (BlendingMode == BLEND_NONE || BlendingMode == BLEND_ALPHA || BlendingMode == BLEND_INVALPHA)
        AppendOption(out, size, length, "BLEND_ALPHA");
    if (Softness && qualityLevel >= 2 && softnessSupported)
        AppendOption(out, size, length, "SOFTNESS");
    if (HighPrecisionMode)
        AppendOption(out, size, length, "HIGH_PRECISION");
    // Greater and less share one option. The direction and reference value travel in the context's
    // PixelParameters instead.
    if (AlphaTestMode != PARTICLEALPHATEST_NONE)
        AppendOption(out, size, length, "ALPHA_TEST");
    if (Fog)
        AppendOption(out, size, length, "FOG");
}

// Leaves all four pointers null, so it can run again at once: both CreatePipelineState and the
// destructor call it without checking what is held.
void ParticleSystem::ReleaseTextures()
{
    ReleaseResource(VertexShader);
    ReleaseResource(PixelShader);
    ReleaseResource(Texture);
    // The directory hands out resource references, not entity references.
    if (MeshTemplateRef)
        MeshTemplateRef->ReleaseResourceReference();
    MeshTemplateRef = nullptr;
}

void ParticleSystem::CreatePipelineState(bool async)
{
    // Returns the old references before the pointers are overwritten. It also means that the early
    // exits below leave the definition with no resources rather than stale ones.
    ReleaseTextures();
    // A mesh GUID takes precedence over the quad settings: whether or not the template is found,
    // no particle shaders or texture are loaded.
    if (!MeshTemplate.IsZero())
    {
        EntityTemplate* mesh = gTemplateManager.AcquireTemplateByGUID(MeshTemplate, false);
        if (!mesh)
            return;
        // The template was acquired before its kind could be tested, so a wrong kind has to hand
        // the reference back here. A right one keeps it in MeshTemplateRef until ReleaseTextures.
        if (!mesh->IsMeshTemplate())
        {
            mesh->ReleaseResourceReference();
            return;
        }
        MeshTemplateRef = mesh;
        return;
    }
    char options[256];
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    // All eight options together take 118 characters with their blanks, so the 256-byte buffer
    // does not cut any. Without a device, softness counts as unsupported.
    BuildShaderOptions(options, sizeof(options), gBrenilRenderer.GetComputedScreenLayout().QualityLevel,
                       device && device->SupportsDepthBasedSoftness());
    // Loaded at once on the calling thread whether or not the caller waits:
    // the template loader itself may be that thread, and the contexts made
    // next need both shaders.
    (void)async;
    // If the shader manager is not up, both pointers stay null; Construct tests each one before
    // adding a reference.
    if (gShaderManager.IsInitialized())
        gShaderManager.LoadShader("Particle", options, &VertexShader, &PixelShader, false, false, 0);
    if (gResourceManager.IsInitialized() && !TextureFileName.IsEmpty())
    {
        Texture = static_cast<ResourceTexture*>(
            gResourceManager.GetResource(RESOURCECLASS_TEXTURE, TextureFileName.GetText(), 0, true, 0));
        if (Texture)
            Texture->EnsureLoaded(false);
    }
}

void ParticleSystem::RecreateAllPipelineStates()
{
    DefinitionList& list = Definitions();
    // Held for the whole walk, loads included, so that the links do not change while they are
    // followed. A definition being constructed on another thread waits in Append until the walk
    // ends.
    list.Lock.Enter();
    // Running contexts hold their own references, so the release inside CreatePipelineState does
    // not take shaders or textures away from them.
    for (ParticleSystem* system = list.Head; system; system = system->Next)
        system->CreatePipelineState(false);
    list.Lock.Leave();
}

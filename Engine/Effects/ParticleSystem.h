// ParticleSystem: the reflected description of one particle system (birth
// rate and life, start box and velocity, the quads' shape, orientation,
// envelope of size and colour, texture and blending), embedded in a particle
// template. It owns the "Particle" shaders compiled with the options the
// description needs and its texture. Every live definition sits in one global
// list so that all of them can reload their shaders when the graphics
// settings change. Created, edited and destroyed on the game thread; running
// systems (ParticleSystemContext) copy what they need at creation.
#pragma once

#include <cstdint>

#include "Core/HDRColor.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"

class EntityTemplate;
class ResourceShader;
class ResourceTexture;

// `Face camera mode` values.
enum : uint32_t
{
    PARTICLEFACING_LOCAL_X = 0,
    PARTICLEFACING_LOCAL_Y = 1,
    PARTICLEFACING_LOCAL_Z = 2,
    PARTICLEFACING_CAMERA = 3,
    PARTICLEFACING_VELOCITY_ALIGN = 4,
    PARTICLEFACING_VELOCITY_NORMAL = 5,
    PARTICLEFACING_COUNT = 6,
};

// `Animation mode`, `Alpha test mode` and `Sort mode` values.
enum : uint32_t
{
    PARTICLEANIMATION_RANDOM_FRAME = 0,
    PARTICLEANIMATION_CYCLE = 1,
    PARTICLEANIMATION_CYCLE_BLEND = 2,
    PARTICLEALPHATEST_NONE = 0,
    PARTICLEALPHATEST_GREATER = 1,
    PARTICLEALPHATEST_LESS = 2,
    PARTICLESORT_NONE = 0,
    PARTICLESORT_REVERSE = 1,
};

class ParticleSystem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(ParticleSystem)

public:
    static const char* const FaceCameraModeNames[];
    static const char* const AnimationModeNames[];
    static const char* const BlendingModeNames[];
    static const char* const AlphaTestModeNames[];
    static const char* const SortModeNames[];

    // Defaults, then appended to the global list (under its lock).
    ParticleSystem();
    // Releases the resources and leaves the global list.
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // The option string of the "Particle" family for this definition on a
    // device of `qualityLevel` (0..4) that does (not) offer depth-based
    // softness: each option followed by one blank. At most `size` - 1
    // characters are written.
    void BuildShaderOptions(char* out, uint32_t size, uint32_t qualityLevel, bool softnessSupported) const;
    // (Re)loads the shaders and the texture, or only acquires the mesh
    // template of a mesh definition. Game thread (or the template loader).
    void CreatePipelineState(bool async);
    // Drops the shader, texture and mesh template references.
    void ReleaseTextures();
    // CreatePipelineState(false) on every live definition, head to tail.
    static void RecreateAllPipelineStates();
    // Live definitions (for tests and statistics).
    static uint32_t GetLiveCount();

    ResourceShader* GetVertexShaderResource() const { return VertexShader; }
    ResourceShader* GetPixelShaderResource() const { return PixelShader; }
    ResourceTexture* GetTextureResource() const { return Texture; }
    EntityTemplate* GetMeshTemplateResource() const { return MeshTemplateRef; }

    // The members, in their documented order.
    HDRColor NodeColors[4];
    float NodeSizes[4];
    float NodeTimes[4];  // those of nodes 0 and 3 are fixed at 0 and 1
    Vector Anchor;
    Vector Shape;
    Vector EmitterSize;
    Vector InitialVelocity;
    Vector InitialVelocityVar;
    Vector GlobalGravity;
    Vector LocalGravity;
    uint32_t BlendingMode;
    uint32_t AlphaTestMode;
    uint32_t SortMode;
    float AlphaReferenceValue;
    uint32_t FaceCameraMode;
    bool RandomRotationAtStart;
    bool ZBufferRead;
    bool ZBufferWrite;
    bool Softness;
    bool Fog;
    float RotationSpeed;
    float RotationSpeedVar;
    float SecondaryRotationSpeed;
    float SecondaryRotationSpeedVar;
    bool LocalSpace;
    float LifeTime;
    float LifeTimeVariable;
    float SpawnRate;
    float VelocityDamping;
    float CircleVelocityYawRange;
    float CircleVelocityPitchRange;
    float CircleVelocityConst;
    float CircleVelocityVar;
    bool CircleVelocityEnabled;
    bool HighPrecisionMode;
    bool FakeTerrainCollision;
    bool NoSpawnRateReduction;
    float BounceStrength;
    NameString TextureFileName;
    uint32_t TextureFramesX;
    uint32_t TextureFramesY;
    uint32_t AnimationMode;
    float DesaturationFactor;
    SimpleGUID MeshTemplate;
    NameString ShaderPreset;

private:
    ResourceShader* VertexShader = nullptr;
    ResourceShader* PixelShader = nullptr;
    ResourceTexture* Texture = nullptr;
    EntityTemplate* MeshTemplateRef = nullptr;
    ParticleSystem* Previous = nullptr;
    ParticleSystem* Next = nullptr;
    template <class>
    friend struct LiveDefinitionList;
};

// SFXElementDefinition: one element of a special effect (a textured quad, a
// particle system, a mesh, a point or spot light, a sound, physical debris or
// a nested effect), as reflected data. Every element carries envelopes over
// time for its position, rotation, scale, pivot and colour, plus what its kind
// needs. Prepare resolves what the data names (templates, textures) and
// computes the render passes the element takes part in. Definitions are
// edited and loaded on the game thread (or the template loader); running
// effects only read them.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Envelope.h"
#include "Core/HDRColor.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"

class InstancingManager;
class EntityTemplate;
class ResourceShader;
class ResourceTexture;
class SFXDefinition;
class SFXElementContext;

// `Face camera mode` values, handed to Matrix::BuildFaceCamera.
enum : uint32_t
{
    SFXFACECAMERA_NONE = 0,
    SFXFACECAMERA_SCREEN_FULL = 1,
    SFXFACECAMERA_CAMERA_FULL = 2,
    SFXFACECAMERA_FIX_X = 3,
    SFXFACECAMERA_FIX_Y = 4,
    SFXFACECAMERA_SCREEN_FIX_X = 5,
    SFXFACECAMERA_SCREEN_FIX_Y = 6,
    SFXFACECAMERA_CAMERA_OFFSET = 7,
    SFXFACECAMERA_WORLD_GROUND = 8,
};

// Render passes of an element (its pass mask).
enum : uint32_t
{
    SFXPASS_SOLID = 0x01,
    SFXPASS_LIGHT = 0x02,
    SFXPASS_SHADOW = 0x08,
    SFXPASS_TRANSPARENT = 0x10,
    SFXPASS_LAYER = 0x20,
};

// `Alpha test mode` and `Visible in tactical extended` values.
enum : uint32_t
{
    SFXALPHATEST_NONE = 0,
    SFXALPHATEST_GREATER = 1,
    SFXALPHATEST_LESS = 2,
    SFXTACTICALEXTENDED_SAME_AS_VR = 0,
    SFXTACTICALEXTENDED_TRUE = 1,
    SFXTACTICALEXTENDED_FALSE = 2,
};

// One envelope that running contexts advance: where it sits in the element
// definition and where its playback state sits in the element context.
struct SFXEnvelopeSlot
{
    uint32_t EnvelopeOffset;
    uint32_t StateOffset;
};

class SFXElementDefinition : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SFXElementDefinition)

public:
    static const char* const FaceCameraModeNames[];
    static const char* const TacticalExtendedNames[];

    SFXElementDefinition();
    ~SFXElementDefinition() override;
    SFXElementDefinition(const SFXElementDefinition&) = delete;
    SFXElementDefinition& operator=(const SFXElementDefinition&) = delete;

    virtual const char* GetTypeName() const { return "SFXElementDefinition"; }
    // Drops loaded resources and held templates.
    virtual void ReleaseResources(bool now) { (void)now; }
    // Makes what the element plays resident.
    virtual void PreloadContent() {}
    // ORs resource flags into every resource and template the element uses.
    virtual void AddResourceFlags(uint32_t flags) { (void)flags; }
    virtual bool IsMeshElement() const { return false; }
    virtual EntityTemplate* GetMeshTemplate() const { return nullptr; }
    virtual void RefreshMeshTemplate() {}
    virtual bool IsEmbeddedSfx() const { return false; }
    // A new element context for one playing effect; the base class has none.
    virtual SFXElementContext* CreateContext() const;
    // Resolves what the data names and recomputes the masks; `now` waits for
    // resource loads (false on the template loader thread).
    virtual void Prepare(bool now);
    // Render thread: draws the element's context in one gathering pass
    // (SFXPASS_*) with the matrix and linear colour its effect computed.
    virtual void Draw(const Matrix& matrix, const Vector& color, SFXElementContext& context, uint32_t pass,
                      uint32_t flags) const
    {
        (void)matrix, (void)color, (void)context, (void)pass, (void)flags;
    }
    // Render thread: the element's instance for the instancing manager.
    virtual void DrawInstanced(InstancingManager& instancing, const Matrix& matrix, const Vector& color,
                               SFXElementContext& context) const
    {
        (void)instancing, (void)matrix, (void)color, (void)context;
    }
    // Render thread: the element's shadow-depth draw.
    virtual void DrawShadow(const Matrix& matrix, SFXElementContext& context) const { (void)matrix, (void)context; }
    // Render thread: the outline groups the element draws in (bit n: group n).
    virtual uint32_t GetLayerMask(const SFXElementContext& context) const
    {
        (void)context;
        return 0;
    }
    // Render thread: the element's outline-mask draw; true when it drew.
    virtual bool DrawLayer(const Matrix& matrix, SFXElementContext& context) const
    {
        (void)matrix, (void)context;
        return false;
    }

    // Legacy static pivot conversion.
    void OnAfterDeserialize(uint32_t flags) override;
    void OnBeforePropertyChange();
    void OnPropertyChanged(const char* propertyName) override;

    SFXDefinition* GetOwner() const { return Owner; }
    void SetOwner(SFXDefinition* owner) { Owner = owner; }
    uint32_t GetPassMask() const { return PassMask; }
    uint32_t GetViewMask() const { return ViewMask; }
    bool CastsShadows() const { return CastsShadowsFlag; }
    bool UsesLightProbes() const { return LightProbeFlag; }
    const DynArray<SFXEnvelopeSlot>& GetEnvelopeTable() const { return EnvelopeTable; }
    // The envelope at a slot of the table.
    Envelope* GetEnvelope(const SFXEnvelopeSlot& slot) const;

    // Reflected, in declaration order.
    TEnvelopeVector Position;
    TEnvelopeVector Rotation;
    TEnvelopeVector Scale;
    Vector Pivot;  // legacy, XML only
    TEnvelopeVector PivotEnvelope;
    TEnvelopeHDRColor Color;
    uint32_t FaceCameraMode = SFXFACECAMERA_NONE;
    float FaceCameraOffset = 0.0f;
    char* Description = nullptr;  // owned
    bool ScaleWithParent = true;
    bool VisibleInCombatView = true;
    bool VisibleInTacticalView = true;
    uint8_t VisibleInTacticalExtended = SFXTACTICALEXTENDED_FALSE;
    bool Enabled = true;
    bool ExpandsBoundingBox = true;
    bool UseSFXColorMultiplier = true;

    // Evaluated but never drawn.
    bool SuppressDraw = false;

protected:
    // Appends an envelope member of this object to the table; its state
    // follows the states of the envelopes added before it.
    void AddEnvelope(const Envelope& envelope);
    // Looks a template up by GUID and holds it when it is of `type`; the one
    // held before is released when it changes. Prints `wrongTypeFormat` with
    // the template's name for another type. The reference held is a resource
    // reference (as the template directory hands them out).
    static void HoldTemplate(EntityTemplate*& held, const SimpleGUID& guid, uint32_t type, const char* wrongTypeFormat,
                             bool now);
    static void ReleaseTemplate(EntityTemplate*& held);

    SFXDefinition* Owner = nullptr;
    uint32_t PassMask = SFXPASS_SOLID | SFXPASS_TRANSPARENT;
    uint32_t ViewMask = 0;
    bool CastsShadowsFlag = false;
    bool LightProbeFlag = false;
    DynArray<SFXEnvelopeSlot> EnvelopeTable;
};

class SFXQuadElementDefinition : public SFXElementDefinition
{
    RTTI_DECLARE_CLASS(SFXQuadElementDefinition)

public:
    static const char* const BlendingModeNames[];
    static const char* const AlphaTestModeNames[];
    static const char* const RefractionLevelNames[];

    SFXQuadElementDefinition();
    ~SFXQuadElementDefinition() override;
    const char* GetTypeName() const override { return "SFXQuadElementDefinition"; }
    SFXElementContext* CreateContext() const override;
    void Prepare(bool now) override;
    void ReleaseResources(bool now) override;
    void AddResourceFlags(uint32_t flags) override;
    void Draw(const Matrix& matrix, const Vector& color, SFXElementContext& context, uint32_t pass,
              uint32_t flags) const override;
    // A lens flare's place on the screen: the transform of the unit quad in
    // clip space for an element at `matrix`, seen through `viewProjection`
    // on a target of width x height; returns the fade of its colour's alpha.
    float PlaceLensFlare(const Matrix& matrix, const Matrix& viewProjection, uint32_t width, uint32_t height,
                         Matrix& out) const;
    // The two uniform blocks of a draw ("SFXQuadVertexPerObject", 128
    // bytes; "SFXQuadPixelPerObject", 64 bytes).
    void FillUniformBlocks(const Matrix& modelViewProjection, const Matrix& quad, const Vector& color,
                           const SFXElementContext& context, float vertexBlock[32], float pixelBlock[16]) const;

    // Frame grid: storing either count recomputes the frame size and count.
    const uint32_t& GetTextureFramesX() const { return TextureFramesX; }
    const uint32_t& GetTextureFramesY() const { return TextureFramesY; }
    void SetTextureFramesX(uint32_t x);
    void SetTextureFramesY(uint32_t y);
    const Vector& GetFrameSize() const { return FrameSize; }
    uint32_t GetFrameCount() const { return FrameCount; }
    // The "SFXQuad" options for this quad, each followed by one blank.
    void BuildShaderOptions(char* out, uint32_t size, bool softnessSupported) const;
    // Sign and offset of the alpha test: sign * alpha + offset > 0 passes.
    float GetAlphaTestSign() const { return AlphaTestSign; }
    float GetAlphaTestOffset() const { return AlphaTestOffset; }
    ResourceTexture* GetTextureResource() const { return Texture; }
    ResourceShader* GetVertexShaderResource() const { return VertexShader; }
    ResourceShader* GetPixelShaderResource() const { return PixelShader; }

    NameString TextureFileName;
    float RandomFrameTimeout = 0.0f;
    TEnvelopeVector FrameAnimationCurve;
    uint32_t BlendingMode;
    uint32_t AlphaTestMode = SFXALPHATEST_GREATER;
    float AlphaReferenceValue = 0.01f;
    float RefractionPower = 0.0f;
    float RefractionGranularity = 1.0f;
    uint32_t RefractionLevel = 2;
    Vector UVCenter;
    bool Softness = false;
    bool TwoSided = true;
    bool DepthRead = true;
    bool RenderAsLensFlare = false;
    float FlareDistance = 0.0f;

private:
    void UpdateFrames();

    uint32_t TextureFramesX = 1;
    uint32_t TextureFramesY = 1;
    Vector FrameSize;
    uint32_t FrameCount = 1;
    float AlphaTestSign = 0.0f;
    float AlphaTestOffset = 1.0f;
    ResourceTexture* Texture = nullptr;
    ResourceShader* VertexShader = nullptr;
    ResourceShader* PixelShader = nullptr;
};

class SFXParticleElementDefinition : public SFXElementDefinition
{
    RTTI_DECLARE_CLASS(SFXParticleElementDefinition)

public:
    SFXParticleElementDefinition();
    ~SFXParticleElementDefinition() override;
    const char* GetTypeName() const override { return "SFXParticleElementDefinition"; }
    SFXElementContext* CreateContext() const override;
    void Prepare(bool now) override;
    void ReleaseResources(bool now) override;
    void AddResourceFlags(uint32_t flags) override;
    // The element's particle system, at the drawing matrix.
    void Draw(const Matrix& matrix, const Vector& color, SFXElementContext& context, uint32_t pass,
              uint32_t flags) const override;
    EntityTemplate* GetParticleTemplate() const { return HeldTemplate; }

    SimpleGUID ParticleTemplate;
    TEnvelopeVector SpawnRateMultiplier;

private:
    EntityTemplate* HeldTemplate = nullptr;
};

class SFXMeshElementDefinition : public SFXElementDefinition
{
    RTTI_DECLARE_CLASS(SFXMeshElementDefinition)

public:
    SFXMeshElementDefinition();
    ~SFXMeshElementDefinition() override;
    const char* GetTypeName() const override { return "SFXMeshElementDefinition"; }
    SFXElementContext* CreateContext() const override;
    void Prepare(bool now) override;
    void ReleaseResources(bool now) override;
    void AddResourceFlags(uint32_t flags) override;
    bool IsMeshElement() const override { return true; }
    EntityTemplate* GetMeshTemplate() const override { return HeldTemplate; }
    void RefreshMeshTemplate() override;
    // Render thread: the mesh's draw calls with the element's matrix and
    // colour, all of them in the pass that draws the effect.
    void Draw(const Matrix& matrix, const Vector& color, SFXElementContext& context, uint32_t pass,
              uint32_t flags) const override;
    void DrawInstanced(InstancingManager& instancing, const Matrix& matrix, const Vector& color,
                       SFXElementContext& context) const override;
    void DrawShadow(const Matrix& matrix, SFXElementContext& context) const override;
    uint32_t GetLayerMask(const SFXElementContext& context) const override;
    bool DrawLayer(const Matrix& matrix, SFXElementContext& context) const override;
    EntityTemplate* GetAnimationSourceTemplate() const { return AnimationSource; }
    int32_t GetShaderPresetIndex() const { return ShaderPresetIndex; }
    int32_t GetSkinningPresetIndex() const { return SkinningPresetIndex; }
    const Vector& GetBoundsMin() const { return BoundsMin; }
    const Vector& GetBoundsMax() const { return BoundsMax; }

    SimpleGUID MeshTemplate;
    NameString ShaderPreset;
    NameString SkinningPreset;
    NameString Animation;
    NameString Preset;
    TEnvelopeVector AnimationProgress;

private:
    EntityTemplate* HeldTemplate = nullptr;
    EntityTemplate* AnimationSource = nullptr;
    Vector BoundsMin;
    Vector BoundsMax;
    int32_t ShaderPresetIndex = 0;
    int32_t SkinningPresetIndex = -1;
};

class SFXPointLightElementDefinition : public SFXElementDefinition
{
    RTTI_DECLARE_CLASS(SFXPointLightElementDefinition)

public:
    SFXPointLightElementDefinition();
    ~SFXPointLightElementDefinition() override;
    const char* GetTypeName() const override { return "SFXPointLightElementDefinition"; }
    SFXElementContext* CreateContext() const override;
    void Prepare(bool now) override;
    void ReleaseResources(bool now) override;
    // In the lights pass only: the light joins the frame's light list with
    // its colour scaled by the drawing colour's alpha.
    void Draw(const Matrix& matrix, const Vector& color, SFXElementContext& context, uint32_t pass,
              uint32_t flags) const override;
    ResourceTexture* GetMaskTextureResource() const { return MaskTextureResource; }

    TEnvelopeVector Range;
    NameString MaskTexture;
    bool DrawLightWireframe = false;

protected:
    ResourceTexture* MaskTextureResource = nullptr;
};

class SFXSpotLightElementDefinition : public SFXPointLightElementDefinition
{
    RTTI_DECLARE_CLASS(SFXSpotLightElementDefinition)

public:
    SFXSpotLightElementDefinition() = default;
    const char* GetTypeName() const override { return "SFXSpotLightElementDefinition"; }
    SFXElementContext* CreateContext() const override;

    float SpotWidth = 30.0f;
    float SpotSoftness = 1.0f;
};

class SFXSoundElementDefinition : public SFXElementDefinition
{
    RTTI_DECLARE_CLASS(SFXSoundElementDefinition)

public:
    SFXSoundElementDefinition();
    const char* GetTypeName() const override { return "SFXSoundElementDefinition"; }
    SFXElementContext* CreateContext() const override;
    void Prepare(bool now) override;
    void PreloadContent() override;

    NameString SoundEntryName;
    uint32_t SoundChannel = 0;
    TEnvelopeVector SoundStartEnvelope;
    TEnvelopeVector Volume;
};

class SFXPhysicalEffectElementDefinition : public SFXElementDefinition
{
    RTTI_DECLARE_CLASS(SFXPhysicalEffectElementDefinition)

public:
    SFXPhysicalEffectElementDefinition();
    ~SFXPhysicalEffectElementDefinition() override;
    const char* GetTypeName() const override { return "SFXPhysicalEffectElementDefinition"; }
    SFXElementContext* CreateContext() const override;
    void Prepare(bool now) override;
    void ReleaseResources(bool now) override;
    void PreloadContent() override;
    void AddResourceFlags(uint32_t flags) override;
    EntityTemplate* GetPhysicalEffectTemplate() const { return HeldTemplate; }
    // The mesh template of custom-mesh pieces, and its shader preset.
    EntityTemplate* GetPieceMeshTemplate() const { return HeldMesh; }
    int32_t GetShaderPresetIndex() const { return ShaderPresetIndex; }

    SimpleGUID PhysicalEffectTemplate;
    NameString ShaderPreset;
    TEnvelopeVector SpawnRateMultiplier;

private:
    EntityTemplate* HeldTemplate = nullptr;
    EntityTemplate* HeldMesh = nullptr;
    int32_t ShaderPresetIndex = 0;
};

class SFXEmbeddedSfxElementDefinition : public SFXElementDefinition
{
    RTTI_DECLARE_CLASS(SFXEmbeddedSfxElementDefinition)

public:
    SFXEmbeddedSfxElementDefinition() = default;
    ~SFXEmbeddedSfxElementDefinition() override;
    const char* GetTypeName() const override { return "SFXEmbeddedSfxElementDefinition"; }
    SFXElementContext* CreateContext() const override;
    void Prepare(bool now) override;
    void ReleaseResources(bool now) override;
    void PreloadContent() override;
    void AddResourceFlags(uint32_t flags) override;
    bool IsEmbeddedSfx() const override { return true; }
    // The nested effect, at the world matrix its element's update gave it.
    void Draw(const Matrix& matrix, const Vector& color, SFXElementContext& context, uint32_t pass,
              uint32_t flags) const override;
    EntityTemplate* GetSFXTemplate() const { return HeldTemplate; }

    SimpleGUID SFXTemplate;
    float StartDelay = 0.0f;
    float RestartAfter = 0.0f;

private:
    EntityTemplate* HeldTemplate = nullptr;
};

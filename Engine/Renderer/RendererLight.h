// RendererLight: the render-thread form of one dynamic light. Point, spot and
// tube lights light a sphere, cone or capsule around them; directional-ambient
// lights add a key light to the ambient lighting and live in one global list
// (gDirectionalAmbientLights) whose version (gLightListVersion) tells the
// renderer when to rebuild the ambient cube.
//
// LightRenderingContext: the renderer object of a light entity, holding one
// RendererLight; the entity sends its parameters through render task 40.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/Vector.h"
#include "Engine/Graphics/GameLightProbeMap.h"
#include "Engine/Renderer/BrenilRendererObject.h"

class BrenilRenderer;
class DeviceTexture;
class RenderTaskStream;

enum RendererLightKind : int32_t
{
    RENDERERLIGHT_POINT = 0,
    RENDERERLIGHT_SPOT = 1,
    RENDERERLIGHT_TUBE = 2,
    RENDERERLIGHT_DIRECTIONAL_AMBIENT = 3,
};

// Sub-commands of render task 40 for a light.
enum RendererLightCommand : uint32_t
{
    RENDERERLIGHTCMD_TRANSFORM = 0,
    RENDERERLIGHTCMD_POINT = 1,
    RENDERERLIGHTCMD_SPOT = 2,
    RENDERERLIGHTCMD_TUBE = 3,
    RENDERERLIGHTCMD_DIRECTIONAL_AMBIENT = 4,
};

class LightRenderingContext;

class RendererLight
{
public:
    explicit RendererLight(int32_t kind);
    ~RendererLight();
    RendererLight(const RendererLight&) = delete;
    RendererLight& operator=(const RendererLight&) = delete;

    // --- Game thread: post render task 40 for the context's light ------------

    static void SendTransform(LightRenderingContext* context, const Matrix& world);
    static void SendPointLight(LightRenderingContext* context, const Vector& color, float specularMultiplier,
                               float innerRadius, float outerRadius, DeviceTexture* mask, const Vector& maskRotation,
                               const Vector& maskScale);
    static void SendSpotLight(LightRenderingContext* context, const Vector& color, float specularMultiplier,
                              float innerRadius, float outerRadius, float spotWidth, float spotSoftness,
                              DeviceTexture* mask, const Vector& maskRotation, const Vector& maskScale);
    static void SendTubeLight(LightRenderingContext* context, const Vector& color, float specularMultiplier,
                              float innerRadius, float outerRadius, float tubeLength, DeviceTexture* mask,
                              const Vector& maskRotation, const Vector& maskScale);
    static void SendDirectionalAmbientLight(LightRenderingContext* context, const Vector& color,
                                            const Vector& secondaryColor, const Vector& sideColor,
                                            float specularMultiplier, uint8_t twoSidedMode, float wrapAroundFactor,
                                            DeviceTexture* mask, const Vector& maskRotation, const Vector& maskScale,
                                            uint32_t maskBits);

    // --- Render thread ---------------------------------------------------------

    void SetTransform(const Matrix& matrix);
    void UpdatePointLight(const Vector& color, DeviceTexture* mask, const Vector& maskRotation,
                          const Vector& maskScaleReciprocal, float specularMultiplier, float innerRadius,
                          float outerRadius);
    void UpdateSpotLight(const Vector& color, DeviceTexture* mask, const Vector& maskRotation,
                         const Vector& maskScaleReciprocal, float specularMultiplier, float innerRadius,
                         float outerRadius, float spotWidth, float spotSoftness);
    void UpdateTubeLight(const Vector& color, DeviceTexture* mask, const Vector& maskRotation,
                         const Vector& maskScaleReciprocal, float specularMultiplier, float innerRadius,
                         float outerRadius, float tubeLength);
    void UpdateDirectionalAmbientLight(const Vector& color, const Vector& secondaryColor, const Vector& sideColor,
                                       float specularMultiplier, uint8_t twoSidedMode, float wrapAroundFactor,
                                       DeviceTexture* mask, const Vector& maskRotation,
                                       const Vector& maskScaleReciprocal, uint32_t maskBits);
    // Releases the mask texture and leaves the list.
    void Unlink();

    Matrix LightMatrix;
    Vector Color = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    Vector SecondaryColor = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    Vector SideColor = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    float AttenuationScale = 0.0f;
    float AttenuationOffset = 0.0f;
    float ConeScale = 0.0f;
    float ConeOffset = 0.0f;
    Vector MaskRotation = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    Vector MaskScaleReciprocal = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    float SpecularMultiplier = 1.0f;
    float InnerRadius = 0.0f;
    float OuterRadius = 0.0f;
    float SpotWidth = 0.0f;
    float SpotSoftness = 0.0f;
    float TubeLength = 0.0f;
    int32_t Kind;
    DeviceTexture* MaskTexture = nullptr;
    RendererLight* Previous = nullptr;
    RendererLight* Next = nullptr;
    float WrapAroundFactor = 0.0f;
    uint32_t MaskBits = 0;
    uint8_t TwoSidedMode = 0;
    bool Linked = false;
    bool Mirrored = false;

private:
    void RecomputeDerivedTerms();
    void ReplaceMaskTexture(DeviceTexture* mask);
    void LinkAtTail();
    void RemoveFromList();
    void SetLocalLight(int32_t kind, const Vector& color, DeviceTexture* mask, const Vector& maskRotation,
                       const Vector& maskScaleReciprocal, float specularMultiplier, float innerRadius,
                       float outerRadius);
};

// Mobile devices draw no light buffer: their lit meshes take the frame's
// point, spot and tube lights through the ambient cube of their light probe.
// Each light that reaches `point` adds its colour times its attenuation there
// (1 at the inner distance, 0 at the outer) to the cube's faces turned
// towards it, each by the direction's share on that axis.
void AddLightsToAmbientCube(RendererLight* const* lights, uint32_t count, const Vector& point, LightProbeData& probe);

// The intrusive list of directional-ambient lights and its version.
struct RendererLightList
{
    RendererLight* Head = nullptr;
    RendererLight* Tail = nullptr;
};
extern RendererLightList gDirectionalAmbientLights;
extern uint32_t gLightListVersion;

class LightRenderingContext : public BrenilRendererObject
{
    RTTI_DECLARE_CLASS(LightRenderingContext)

public:
    LightRenderingContext() : Light(RENDERERLIGHT_POINT) {}
    ~LightRenderingContext() override { Light.Unlink(); }

    // Reads one light sub-command's data and applies it (render thread).
    void ExecuteRenderCommand(uint32_t command, RenderTaskStream& stream);
    static void RenderCommandHandler(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream);

    RendererLight Light;
};

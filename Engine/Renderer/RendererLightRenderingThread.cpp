// Render-thread half of the lights: parameter updates, derived attenuation
// and cone terms, and the directional-ambient list.
#include <algorithm>
#include <cmath>

#include "Core/GameConsole.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RendererLight.h"

namespace
{
const float DEGREES_TO_RADIANS = 0.017453292f;

Vector Reciprocal(const Vector& v) { return Vector(1.0f / v.x, 1.0f / v.y, 1.0f / v.z, 1.0f / v.w); }
}  // namespace

RendererLight::RendererLight(int32_t kind) : LightMatrix(Matrix::ONE), Kind(kind) {}

RendererLight::~RendererLight() { Unlink(); }

// Reads Kind, LightMatrix, the radii and the spot fields, so callers have to store these before
// the call. Each falloff is reduced to a scale and an offset.
void RendererLight::RecomputeDerivedTerms()
{
    // The length of one matrix axis carries the light's scale into the radii: row 0 for a tube,
    // row 2 for the other kinds. An axis of length 2 turns an outer radius of 5 into 10.
    const Vector& axis = Kind == RENDERERLIGHT_TUBE ? LightMatrix.v[0] : LightMatrix.v[2];
    const float r = axis.Length();
    const float e = r * OuterRadius;
    // Equal radii would make the next line divide by zero. With both at 3, f becomes 2.99 and f*f
    // - e*e stays near -0.06.
    const float f = std::min(r * InnerRadius, e - 0.01f);
    // With d the distance, d*d*scale + offset is 1 at f and 0 at e. For f = 1 and e = 3 the scale
    // is 1/(1-9) = -0.125 and the offset 1.125, giving 1 at d = 1 and 0 at d = 3.
    AttenuationScale = 1.0f / (f * f - e * e);
    AttenuationOffset = -e * e * AttenuationScale;
    if (Kind == RENDERERLIGHT_SPOT)
    {
        const float w = SpotWidth;
        // k is the share of the cone angle that stays at full strength. The cap of 0.999 keeps the
        // two cosines below apart when softness is 0, and the negated test also turns a NaN into
        // 0.
        float k = std::min(1.0f - SpotSoftness, 0.999f);
        if (!(k > 0.0f))
            k = 0.0f;
        const float inner = w * k;
        // The same scheme on the cosine of the angle: 1 at the inner angle, 0 at SpotWidth. Width
        // 60 with softness 1 gives inner = 0, c = 1/(1 - 0.5) = 2 and an offset of -1.
        const float c = 1.0f / (std::cos(inner * DEGREES_TO_RADIANS) - std::cos(w * DEGREES_TO_RADIANS));
        ConeScale = c;
        ConeOffset = -c * std::cos(w * DEGREES_TO_RADIANS);
    }
    else
    {
        ConeScale = ConeOffset = 0.0f;
    }
}

void RendererLight::ReplaceMaskTexture(DeviceTexture* mask)
{
    // The new reference is taken before the old one is dropped. When both are the same texture,
    // the other order could destroy it in between.
    if (mask)
        mask->AddRef();
    BrenilRenderer::SafeRelease(MaskTexture);
    MaskTexture = mask;
}

// Expects a light that is not linked: a second call would overwrite its neighbours and break the
// chain. The version is left to the caller.
void RendererLight::LinkAtTail()
{
    Previous = gDirectionalAmbientLights.Tail;
    Next = nullptr;
    if (Previous)
        Previous->Next = this;
    else
        gDirectionalAmbientLights.Head = this;
    gDirectionalAmbientLights.Tail = this;
    Linked = true;
}

// Call it for a linked light only. An unlinked one has null neighbours, which reads here as being
// the sole member, and Head and Tail would both be cleared.
void RendererLight::RemoveFromList()
{
    if (Previous)
        Previous->Next = Next;
    else
        gDirectionalAmbientLights.Head = Next;
    if (Next)
        Next->Previous = Previous;
    else
        gDirectionalAmbientLights.Tail = Previous;
    Previous = Next = nullptr;
    Linked = false;
}

void RendererLight::SetTransform(const Matrix& matrix)
{
    LightMatrix = matrix;
    RecomputeDerivedTerms();
    Mirrored = (Kind == RENDERERLIGHT_SPOT || Kind == RENDERERLIGHT_TUBE) && matrix.Det() < 0.0f;
    if (Linked)
        ++gLightListVersion;
}

void RendererLight::SetLocalLight(int32_t kind, const Vector& color, DeviceTexture* mask, const Vector& maskRotation,
                                  const Vector& maskScaleReciprocal, float specularMultiplier, float innerRadius,
                                  float outerRadius)
{
    Kind = kind;
    Color = color;
    MaskRotation = maskRotation;
    MaskScaleReciprocal = maskScaleReciprocal;
    SpecularMultiplier = specularMultiplier;
    InnerRadius = innerRadius;
    OuterRadius = outerRadius;
    ReplaceMaskTexture(mask);
}

void RendererLight::UpdatePointLight(const Vector& color, DeviceTexture* mask, const Vector& maskRotation,
                                     const Vector& maskScaleReciprocal, float specularMultiplier, float innerRadius,
                                     float outerRadius)
{
    SetLocalLight(RENDERERLIGHT_POINT, color, mask, maskRotation, maskScaleReciprocal, specularMultiplier, innerRadius,
                  outerRadius);
    RecomputeDerivedTerms();
    // The light may have been directional-ambient until now. A local light must not stay in that
    // list, and the version tells the renderer that the list changed.
    if (Linked)
    {
        RemoveFromList();
        ++gLightListVersion;
    }
}

void RendererLight::UpdateSpotLight(const Vector& color, DeviceTexture* mask, const Vector& maskRotation,
                                    const Vector& maskScaleReciprocal, float specularMultiplier, float innerRadius,
                                    float outerRadius, float spotWidth, float spotSoftness)
{
    SetLocalLight(RENDERERLIGHT_SPOT, color, mask, maskRotation, maskScaleReciprocal, specularMultiplier, innerRadius,
                  outerRadius);
    SpotWidth = spotWidth;
    SpotSoftness = spotSoftness;
    RecomputeDerivedTerms();
    if (Linked)
    {
        RemoveFromList();
        ++gLightListVersion;
    }
}

void RendererLight::UpdateTubeLight(const Vector& color, DeviceTexture* mask, const Vector& maskRotation,
                                    const Vector& maskScaleReciprocal, float specularMultiplier, float innerRadius,
                                    float outerRadius, float tubeLength)
{
    SetLocalLight(RENDERERLIGHT_TUBE, color, mask, maskRotation, maskScaleReciprocal, specularMultiplier, innerRadius,
                  outerRadius);
    TubeLength = tubeLength;
    RecomputeDerivedTerms();
    if (Linked)
    {
        RemoveFromList();
        ++gLightListVersion;
    }
}

// The light joins the list on its first update and keeps its place afterwards, but the version
// rises on each call because the colours may differ. The attenuation and cone terms are not
// touched here.
void RendererLight::UpdateDirectionalAmbientLight(const Vector& color, const Vector& secondaryColor,
                                                  const Vector& sideColor, float specularMultiplier,
                                                  uint8_t twoSidedMode, float wrapAroundFactor, DeviceTexture* mask,
                                                  const Vector& maskRotation, const Vector& maskScaleReciprocal,
                                                  uint32_t maskBits)
{
    Kind = RENDERERLIGHT_DIRECTIONAL_AMBIENT;
    Color = color;
    SecondaryColor = secondaryColor;
    SideColor = sideColor;
    SpecularMultiplier = specularMultiplier;
    TwoSidedMode = twoSidedMode;
    WrapAroundFactor = wrapAroundFactor;
    MaskBits = maskBits;
    MaskRotation = maskRotation;
    MaskScaleReciprocal = maskScaleReciprocal;
    ReplaceMaskTexture(mask);
    if (!Linked)
        LinkAtTail();
    ++gLightListVersion;
}

// Runs from both destructors, so the Linked test keeps a second call from touching the list again.
// Leaving the list here keeps neighbours from pointing at a destroyed light.
void RendererLight::Unlink()
{
    BrenilRenderer::SafeRelease(MaskTexture);
    if (Linked)
    {
        RemoveFromList();
        ++gLightListVersion;
    }
}

// ---------------------------------------------------------------------------
// LightRenderingContext

void LightRenderingContext::RenderCommandHandler(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream)
{
    (void)renderer;
    // The context pointer leads the data and has to be consumed first; what follows belongs to the
    // sub-command. A failed read or a null pointer drops the command.
    LightRenderingContext* context = stream.GetPointer<LightRenderingContext>();
    if (stream.HasFailed() || !context)
        return;
    context->ExecuteRenderCommand(command, stream);
}

void LightRenderingContext::ExecuteRenderCommand(uint32_t command, RenderTaskStream& stream)
{
    switch (command)
    {
    case RENDERERLIGHTCMD_TRANSFORM:
    {
        Matrix world;
        if (stream.Read(world))
            Light.SetTransform(world);
        break;
    }
    case RENDERERLIGHTCMD_POINT:
    case RENDERERLIGHTCMD_SPOT:
    case RENDERERLIGHTCMD_TUBE:
    {
        // The order of these reads is the stream's layout. For a spot, extra0 is the width and
        // extra1 the softness; for a tube, extra0 is the length. A point light carries neither,
        // and reading one would shift the fields after it.
        const Vector color = stream.Get<Vector>();
        const float specular = stream.Get<float>();
        const float inner = stream.Get<float>();
        const float outer = stream.Get<float>();
        const float extra0 = command != RENDERERLIGHTCMD_POINT ? stream.Get<float>() : 0.0f;
        const float extra1 = command == RENDERERLIGHTCMD_SPOT ? stream.Get<float>() : 0.0f;
        DeviceTexture* mask = stream.GetPointer<DeviceTexture>();
        const Vector rotation = stream.Get<Vector>();
        const Vector scale = stream.Get<Vector>();
        // One test after the last read covers the whole sequence, so a failed read changes nothing
        // in the light.
        if (stream.HasFailed())
            break;
        const Vector reciprocal = Reciprocal(scale);
        if (command == RENDERERLIGHTCMD_POINT)
            Light.UpdatePointLight(color, mask, rotation, reciprocal, specular, inner, outer);
        else if (command == RENDERERLIGHTCMD_SPOT)
            Light.UpdateSpotLight(color, mask, rotation, reciprocal, specular, inner, outer, extra0, extra1);
        else
            Light.UpdateTubeLight(color, mask, rotation, reciprocal, specular, inner, outer, extra0);
        break;
    }
    case RENDERERLIGHTCMD_DIRECTIONAL_AMBIENT:
    {
        const Vector color = stream.Get<Vector>();
        const Vector secondary = stream.Get<Vector>();
        const Vector side = stream.Get<Vector>();
        const float specular = stream.Get<float>();
        const uint8_t twoSided = stream.Get<uint8_t>();
        const float wrap = stream.Get<float>();
        DeviceTexture* mask = stream.GetPointer<DeviceTexture>();
        const Vector rotation = stream.Get<Vector>();
        const Vector scale = stream.Get<Vector>();
        const uint32_t maskBits = stream.Get<uint32_t>();
        if (!stream.HasFailed())
            Light.UpdateDirectionalAmbientLight(color, secondary, side, specular, twoSided, wrap, mask, rotation,
                                                Reciprocal(scale), maskBits);
        break;
    }
    default:
        BR_ASSERT(false);
        break;
    }
}

// ---------------------------------------------------------------------------
// Ambient cube and light buffers (desktop devices with deferred lighting).

void BrenilRenderer::RefreshAmbientCube(uint32_t exclusionMask, bool gamma)
{
    (void)exclusionMask;
    (void)gamma;
    if (!BR_CHECK(Device && !Device->IsMobileDevice()))
        return;
    // The six faces of the ambient cube are drawn by the lighting pipelines of
    // the deferred path, which no device of this platform has.
    ++AmbientCubeRefreshCount;
}

void BrenilRenderer::CreateSunLightBuffer(bool shadowsWanted)
{
    (void)shadowsWanted;
    if (State.VisualizationMode == 1)
        return;
    if (!BR_CHECK(Device && !Device->IsMobileDevice()))
        return;
    CreateLocalLightBuffer();
}

void BrenilRenderer::CreateLocalLightBuffer()
{
    if (!BR_CHECK(Device && !Device->IsMobileDevice()))
        return;
}

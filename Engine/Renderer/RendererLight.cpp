// Game-thread senders of the light sub-commands, and the light list.
#include "Engine/Renderer/RendererLight.h"

#include "Engine/Renderer/BrenilRenderer.h"

RendererLightList gDirectionalAmbientLights;
uint32_t gLightListVersion = 0;

namespace
{
RenderTaskWriter BeginLightCommand(LightRenderingContext* context, uint32_t command, uint32_t dataSize)
{
    RenderTaskWriter writer = gBrenilRenderer.BeginCall(&LightRenderingContext::RenderCommandHandler, command,
                                                        8 + dataSize);
    writer.PutPointer(context);
    return writer;
}
}  // namespace

RTTI_IMPLEMENT_CLASS(LightRenderingContext, BrenilRendererObject, "Renderer object of a light entity")

void LightRenderingContext::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

void RendererLight::SendTransform(LightRenderingContext* context, const Matrix& world)
{
    BeginLightCommand(context, RENDERERLIGHTCMD_TRANSFORM, 64).Put(world);
}

void RendererLight::SendPointLight(LightRenderingContext* context, const Vector& color, float specularMultiplier,
                                   float innerRadius, float outerRadius, DeviceTexture* mask,
                                   const Vector& maskRotation, const Vector& maskScale)
{
    BeginLightCommand(context, RENDERERLIGHTCMD_POINT, 16 + 4 * 3 + 8 + 32)
        .Put(color)
        .Put(specularMultiplier)
        .Put(innerRadius)
        .Put(outerRadius)
        .PutPointer(mask)
        .Put(maskRotation)
        .Put(maskScale);
}

void RendererLight::SendSpotLight(LightRenderingContext* context, const Vector& color, float specularMultiplier,
                                  float innerRadius, float outerRadius, float spotWidth, float spotSoftness,
                                  DeviceTexture* mask, const Vector& maskRotation, const Vector& maskScale)
{
    BeginLightCommand(context, RENDERERLIGHTCMD_SPOT, 16 + 4 * 5 + 8 + 32)
        .Put(color)
        .Put(specularMultiplier)
        .Put(innerRadius)
        .Put(outerRadius)
        .Put(spotWidth)
        .Put(spotSoftness)
        .PutPointer(mask)
        .Put(maskRotation)
        .Put(maskScale);
}

void RendererLight::SendTubeLight(LightRenderingContext* context, const Vector& color, float specularMultiplier,
                                  float innerRadius, float outerRadius, float tubeLength, DeviceTexture* mask,
                                  const Vector& maskRotation, const Vector& maskScale)
{
    BeginLightCommand(context, RENDERERLIGHTCMD_TUBE, 16 + 4 * 4 + 8 + 32)
        .Put(color)
        .Put(specularMultiplier)
        .Put(innerRadius)
        .Put(outerRadius)
        .Put(tubeLength)
        .PutPointer(mask)
        .Put(maskRotation)
        .Put(maskScale);
}

void RendererLight::SendDirectionalAmbientLight(LightRenderingContext* context, const Vector& color,
                                                const Vector& secondaryColor, const Vector& sideColor,
                                                float specularMultiplier, uint8_t twoSidedMode,
                                                float wrapAroundFactor, DeviceTexture* mask,
                                                const Vector& maskRotation, const Vector& maskScale, uint32_t maskBits)
{
    BeginLightCommand(context, RENDERERLIGHTCMD_DIRECTIONAL_AMBIENT, 48 + 4 + 1 + 4 + 8 + 32 + 4)
        .Put(color)
        .Put(secondaryColor)
        .Put(sideColor)
        .Put(specularMultiplier)
        .Put(twoSidedMode)
        .Put(wrapAroundFactor)
        .PutPointer(mask)
        .Put(maskRotation)
        .Put(maskScale)
        .Put(maskBits);
}

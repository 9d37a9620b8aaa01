// Game-thread senders of the light sub-commands, and the light list.
#include "Engine/Renderer/RendererLight.h"

#include <algorithm>
#include <cmath>

#include "Engine/Renderer/BrenilRenderer.h"

RendererLightList gDirectionalAmbientLights;
uint32_t gLightListVersion = 0;

namespace
{
// Opens a deferred call with the sub-command as its argument and writes the context pointer first,
// which is the extra 8 bytes. dataSize must equal the sum of what the caller then puts, because
// the writer does not check bounds. If the task was refused, the chained puts do nothing.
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
    // Colour 16, three floats 12, mask pointer 8 and two vectors 32 make 68 bytes. The order of
    // the puts is the wire format, so the handler has to read the fields in the same sequence.
    // Only the mask's address is sent, and no reference is taken here.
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
    // Two more floats than the point light, 76 bytes in all; they sit before the mask and move it
    // and the rest back by 8.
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
    // One float more than the point light, the tube length, for 72 bytes.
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
    // 101 bytes in all. The single mode byte at offset 52 puts the wrap factor at 53, so the
    // fields after it are unaligned and have to be copied out bytewise rather than read in place.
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

// Adds the lights to the six faces of the probe on top of what it already holds, so the caller
// sets the starting colours. Null entries, directional ambient lights and lights with a zero
// attenuation scale are passed over.
void AddLightsToAmbientCube(RendererLight* const* lights, uint32_t count, const Vector& point, LightProbeData& probe)
{
    if (!lights)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const RendererLight* light = lights[i];
        if (!light || light->Kind == RENDERERLIGHT_DIRECTIONAL_AMBIENT || light->AttenuationScale == 0.0f)
            continue;
        Vector toLight = light->LightMatrix.v[3] - point;
        toLight.w = 0.0f;
        const float distance2 = toLight.Dot3(toLight);
        // The falloff is linear in the squared distance, so lights out of range are dropped before
        // the square root is needed. With scale -0.01 and offset 1, a light 5 units away gets 0.75
        // and one 10 units away gets 0.
        const float attenuation =
            std::min(std::max(distance2 * light->AttenuationScale + light->AttenuationOffset, 0.0f), 1.0f);
        if (attenuation <= 0.0f)
            continue;
        // A light at the point itself lights every side alike.
        const float length = std::sqrt(distance2);
        const Vector d = length > 0.0f ? toLight * (1.0f / length) : Vector(0.0f, 0.0f, 0.0f, 0.0f);
        // Faces are ordered +x, -x, +y, -y, +z, -z, and each takes the part of the direction that
        // points its way. For d = (0.6, 0, -0.8) the +x face gets 0.6, the -z face 0.8 and the
        // others nothing.
        const float shares[6] = {std::max(d.x, 0.0f), std::max(-d.x, 0.0f), std::max(d.y, 0.0f),
                                 std::max(-d.y, 0.0f), std::max(d.z, 0.0f), std::max(-d.z, 0.0f)};
        for (int face = 0; face < 6; ++face)
        {
            const float weight = length > 0.0f ? shares[face] * attenuation : attenuation;
            Vector& c = probe.Colors[face];
            // Only x, y and z accumulate; the w of the face keeps its value.
            c.x += light->Color.x * weight;
            c.y += light->Color.y * weight;
            c.z += light->Color.z * weight;
        }
    }
}

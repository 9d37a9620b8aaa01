// The render-thread draws of effect elements: the textured quad (normal and
// lens-flare placement) and the lights, which join the frame's light list.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/InstancingManager.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/ResourceTexture.h"

namespace
{
void StoreVector(float* out, const Vector& v)
{
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}
}  // namespace

// Projects the element's world position, shifts it along the line through the screen centre, and
// writes a flat screen-space matrix to out. The return value is a factor from 0 to 1 that Draw
// multiplies into the colour's alpha. The rotation is decomposed but plays no part.
float SFXQuadElementDefinition::PlaceLensFlare(const Matrix& matrix, const Matrix& viewProjection, uint32_t width,
                                               uint32_t height, Matrix& out) const
{
    Vector translation, rotation, scale;
    matrix.Decompose(translation, rotation, scale);
    Vector p = viewProjection.RowTimes(Vector(translation.x, translation.y, translation.z, 1.0f));
    // With w at 0 the division is skipped, so no infinity reaches the fade.
    if (p.w != 0.0f)
        p = Vector(p.x / p.w, p.y / p.w, p.z / p.w, 1.0f);
    // Taken before the mirroring below, so the fade follows the source's position and not the
    // flare's. It is the larger of the two axis distances: 0 at the centre, 1 at the edge.
    const float a = std::max(std::fabs(p.x), std::fabs(p.y));
    const float d = FlareDistance;
    float fade = 1.0f;
    // d scales the mirrored position: 1 puts the flare opposite the source, 0 at the centre, and a
    // negative value on the source's own side. With x = 0.5 and d = 0.4 the flare lands at -0.2. A
    // d outside this range leaves it on the source.
    if (d > -0.99f && d <= 1.0f)
    {
        // Mirrored through the screen centre, fading towards the edges and
        // near the centre.
        p.x = -p.x * d;
        p.y = -p.y * d;
        // Full strength lies between 0.4 and 0.6: a = 0.8 gives 0.5 and a = 0.2 gives 0.8. An
        // unmirrored flare fades only in the outer tenth, where a = 0.95 gives 0.5.
        if (a > 0.6f)
            fade = (1.0f - a) / 0.4f;
        else if (a < 0.4f)
            fade = a + 0.6f;
    }
    else if (a > 0.9f)
        fade = (1.0f - a) / 0.1f;
    // A source beyond the edge has a above 1 and so a negative fade; the clamp makes that an alpha
    // of 0.
    fade = std::min(std::max(fade, 0.0f), 1.0f);
    p.z = 0.0f;
    out.LoadTranslation(p.x, p.y, 0.0f);
    // The quad keeps its size in pixels: x in 1/1024 of the width, y scaled
    // by the aspect ratio in the same integer steps.
    const int32_t k = height ? int32_t((uint64_t(width) * 1024u) / height) : 1024;
    Matrix step;
    step.LoadScale3(scale.x / 1024.0f, k ? scale.y / float(k) : 0.0f, 0.0f);
    out.MulInPlace(step);
    step.LoadTranslation(-0.5f, -0.5f, -0.5f);
    out.MulInPlace(step);
    return fade;
}

// Fills the two blocks by fixed float positions, which the shaders have to share: 0 matrix, 16
// softness, 20 frame size, 24 frame offsets, 28 colour; in the pixel block 0, 12 and 13. The
// context must be a quad element's, because the cast below is unchecked.
void SFXQuadElementDefinition::FillUniformBlocks(const Matrix& modelViewProjection, const Matrix& quad,
                                                 const Vector& color, const SFXElementContext& context,
                                                 float vertexBlock[32], float pixelBlock[16]) const
{
    // Draw passes uninitialised arrays, and the frame offsets and blend are written only for
    // animated textures, so both blocks are cleared first.
    std::memset(vertexBlock, 0, 32 * sizeof(float));
    std::memset(pixelBlock, 0, 16 * sizeof(float));
    std::memcpy(vertexBlock, &modelViewProjection, 64);
    // The OpenGL ES device measures softness along the quad's second column.
    StoreVector(vertexBlock + 16, Vector(quad.v[0].y, quad.v[1].y, quad.v[2].y, quad.v[3].y));
    StoreVector(vertexBlock + 20, FrameSize);
    const auto& frames = static_cast<const SFXQuadElementContext&>(context);
    // TextureFramesX is tested too because it divides below. Frame 5 with 4 frames per row is
    // column 1, row 1; with a FrameSize of 0.25 by 0.5 its offset is (0.25, 0.5). The next frame
    // takes its size from z and w.
    if (FrameCount >= 2 && TextureFramesX)
    {
        const uint32_t x = TextureFramesX;
        StoreVector(vertexBlock + 24,
                    Vector(float(frames.CurrentFrame % x) * FrameSize.x, float(frames.CurrentFrame / x) * FrameSize.y,
                           float(frames.NextFrame % x) * FrameSize.z, float(frames.NextFrame / x) * FrameSize.w));
        pixelBlock[0] = frames.FrameBlend;
    }
    StoreVector(vertexBlock + 28, color);
    pixelBlock[12] = AlphaTestSign;
    pixelBlock[13] = AlphaTestOffset;
}

// Draws in whichever pass it is called for, as pass and flags are ignored. The two placements
// differ only in their matrices and the flare's alpha; everything from the depth bias on is
// shared.
void SFXQuadElementDefinition::Draw(const Matrix& matrix, const Vector& color, SFXElementContext& context, uint32_t,
                                    uint32_t) const
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    DeviceVertexDeclaration* declaration = gBrenilRenderer.GetScreenQuadDeclaration();
    const PredefinedShapeBuffers& quadShape = gBrenilRenderer.GetPredefinedShape(PREDEFINEDSHAPE_TEXTURED_QUAD);
    ShaderObject* vertexShader = VertexShader ? VertexShader->GetVertexShader() : nullptr;
    ShaderObject* pixelShader = PixelShader ? PixelShader->GetPixelShader() : nullptr;
    if (!device || !declaration || !quadShape.VertexBuffer || !vertexShader || !pixelShader)
        return;

    const Matrix& viewProjection = device->GetPerFrameData().ViewProjection;
    Matrix quad, modelViewProjection;
    Vector drawColor = color;
    if (RenderAsLensFlare)
    {
        const DeviceSettings& settings = device->GetDeviceSettings();
        const uint32_t width = settings.SceneWidth ? settings.SceneWidth : settings.ScreenWidth;
        const uint32_t height = settings.SceneHeight ? settings.SceneHeight : settings.ScreenHeight;
        drawColor.w *= PlaceLensFlare(matrix, viewProjection, width, height, quad);
        // The OpenGL ES device's clip space is the screen space the flare
        // was placed in.
        modelViewProjection = quad;
    }
    else
    {
        Matrix centre;
        // Brings UVCenter to the origin before the world matrix applies, so the element turns and
        // scales about that point.
        centre.LoadTranslation(-UVCenter.x, -UVCenter.y, -UVCenter.z);
        quad.Mul(matrix, centre);
        modelViewProjection.Mul(viewProjection, quad);
    }

    gBrenilRenderer.SetDepthBias(0.0f);
    gBrenilRenderer.SetNoStencilDepthStencilState(DepthRead ? DEPTHFUNC_LESSEQUAL : DEPTHFUNC_ALWAYS, 0);
    gBrenilRenderer.SetCullMode(TwoSided ? 0u : 0x405u);
    device->SetVertexBuffers(declaration, quadShape.VertexBuffer, nullptr, 0, 0);

    // The device keeps the state cached; the reference taken here is the
    // draw's own.
    PipelineStateDesc desc;
    desc.VertexShader = vertexShader;
    desc.PixelShader = pixelShader;
    // A blending mode outside the enum's range falls back to BLEND_ADDALPHA.
    desc.BlendMode = BlendingMode < BLEND_BLENDCOUNT ? BlendingMode : BLEND_ADDALPHA;
    desc.HasDepthStencil = 0;
    DevicePipelineState* state = device->GetPipelineState(desc, declaration->Desc, NameString("SFXQuad"));
    if (!state)
        return;
    gBrenilRenderer.BindTexture(0, Texture ? Texture->GetTexture() : nullptr,
                                SAMPLER_CLAMP_U | SAMPLER_CLAMP_V | SAMPLER_FILTER_LINEAR);
    device->SetPipelineState(state);
    alignas(16) float vertexBlock[32];
    alignas(16) float pixelBlock[16];
    FillUniformBlocks(modelViewProjection, quad, drawColor, context, vertexBlock, pixelBlock);
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, vertexBlock, sizeof(vertexBlock), nullptr, nullptr);
    device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, pixelBlock, sizeof(pixelBlock), nullptr, nullptr);
    // The renderer's quad is stored corner after corner round the square;
    // the quads' index buffer the vertex streams bring makes it two
    // triangles on every device (Metal has no fans).
    device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
    device->ResetVertexStreams();
    // Pairs with GetPipelineState and has to follow the draw that uses the state; a new early
    // return in between would need its own release.
    state->Release();
}

// Submits a light instead of geometry, and in the light pass alone. The matrix is ignored, and of
// the effect's colour only the alpha counts, as a brightness.
void SFXPointLightElementDefinition::Draw(const Matrix&, const Vector& color, SFXElementContext& context,
                                          uint32_t pass, uint32_t) const
{
    if (pass != SFXPASS_LIGHT)
        return;
    auto& light = static_cast<SFXLightElementContext&>(context);
    const float alpha = color.w;
    // Computed from LightColor each time and not from the last result, so repeated draws don't
    // darken the light step by step. LightColor (2, 1, 0.5) at alpha 0.5 becomes (1, 0.5, 0.25),
    // while w passes unscaled.
    light.Light.Color = Vector(light.LightColor.x * alpha, light.LightColor.y * alpha, light.LightColor.z * alpha,
                               light.LightColor.w);
    if (!gBrenilRenderer.IsGatheringActive())
        return;
    // A full list drops the further lights of the frame, silently: the
    // frame's own lights come first.
    if (gBrenilRenderer.GetVisibleLightCount() < BrenilRenderer::MAX_VISIBLE_LIGHTS)
        gBrenilRenderer.AddVisibleLightNow(&light.Light);
}

// Only the matrix is passed on: colour, pass and flags have no influence here, and an element
// without a particle system draws nothing.
void SFXParticleElementDefinition::Draw(const Matrix& matrix, const Vector&, SFXElementContext& context, uint32_t,
                                        uint32_t) const
{
    if (ParticleSystemContext* particles = static_cast<SFXParticleElementContext&>(context).Particles)
        ParticleSystemContext::Draw(particles, matrix);
}

// Colour, pass and flags go on to the nested effect, so a fade of this element reaches it. The
// matrix does not, so the nested context needs its placement from elsewhere.
void SFXEmbeddedSfxElementDefinition::Draw(const Matrix&, const Vector& color, SFXElementContext& context,
                                           uint32_t pass, uint32_t flags) const
{
    SFXContext* nested = static_cast<SFXEmbeddedSfxElementContext&>(context).Nested;
    if (nested && nested->IsActive())
        nested->DrawNested(color, pass, flags);
}

void SFXMeshElementDefinition::Draw(const Matrix& matrix, const Vector& color, SFXElementContext& context, uint32_t,
                                    uint32_t) const
{
    auto& mesh = static_cast<SFXMeshElementContext&>(context);
    MeshTemplateRenderingData* data = mesh.RenderingData.Get();
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!data || !device)
        return;
    MeshDrawParams params;
    params.World = matrix;
    params.LocalBounds = BoundingBox4(BoundsMin, BoundsMax);
    params.Colour = color;
    // A negative determinant means an odd number of mirrored axes, which reverses the triangles'
    // winding. Scale (-1, 1, 1) sets the flag; (-1, -1, 1) is just a half turn and does not.
    params.Mirrored = matrix.Det() < 0.0f ? 1 : 0;
    params.ShaderPreset = ShaderPresetIndex;
    params.SkinningPreset = SkinningPresetIndex;
    // Drawn inside the effect's own pass, every draw call of the mesh at once.
    params.Technique = GATHERTECHNIQUE_IMMEDIATE | (device->IsMobileDevice() ? GATHERTECHNIQUE_MOBILE : 0u);
    // Comes from the context and not the definition, so elements sharing one definition can differ
    // in time.
    params.TimeOffset = mesh.RandomValue;
    params.BonePalette = mesh.GetBoneMatrices();
    MeshTemplateRenderingData::GatherDrawCalls(data, params);
}

// Queues an instance under the mesh data's address taken as a number. Unlike Draw, it passes
// neither bones nor skinning preset, and the shader preset is narrowed to 16 bits.
void SFXMeshElementDefinition::DrawInstanced(InstancingManager& instancing, const Matrix& matrix, const Vector& color,
                                             SFXElementContext& context) const
{
    MeshTemplateRenderingData* data = static_cast<SFXMeshElementContext&>(context).RenderingData.Get();
    if (data)
        instancing.AddInstance(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data)), matrix, color,
                               static_cast<uint16_t>(ShaderPresetIndex), matrix.Det() < 0.0f ? 1 : 0);
}

void SFXMeshElementDefinition::DrawShadow(const Matrix& matrix, SFXElementContext& context) const
{
    auto& mesh = static_cast<SFXMeshElementContext&>(context);
    if (MeshTemplateRenderingData* data = mesh.RenderingData.Get())
        data->DrawLod(matrix, matrix.Det() < 0.0f, ShaderPresetIndex, SkinningPresetIndex, mesh.GetBoneMatrices(),
                      false);
}

// Without rendering data the mask is 0, so a caller testing for layer bits finds none.
uint32_t SFXMeshElementDefinition::GetLayerMask(const SFXElementContext& context) const
{
    const MeshTemplateRenderingData* data = static_cast<const SFXMeshElementContext&>(context).RenderingData.Get();
    return data ? data->GetShaderPresetFlags(ShaderPresetIndex) : 0;
}

// False covers both absent rendering data and a false result from DrawLodSimple; the caller can't
// tell them apart.
bool SFXMeshElementDefinition::DrawLayer(const Matrix& matrix, SFXElementContext& context) const
{
    auto& mesh = static_cast<SFXMeshElementContext&>(context);
    MeshTemplateRenderingData* data = mesh.RenderingData.Get();
    return data && data->DrawLodSimple(matrix, matrix.Det() < 0.0f, ShaderPresetIndex, SkinningPresetIndex,
                                       mesh.GetBoneMatrices());
}

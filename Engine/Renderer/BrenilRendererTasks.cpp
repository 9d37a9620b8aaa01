// Frame set-up: the camera on both threads, the matrices derived from it, the
// per-frame uniform blocks, scene begin and end, the render-state helpers that
// drawing code calls, and the frame statistics.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/CoreConfig.h"
#include "Core/CoreInit.h"
#include "Core/Memory.h"
#include "Core/Timer.h"
#include "Engine/Renderer/BrenilRenderer.h"

#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/UI/UIElement.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/RendererLight.h"
#include "Engine/Renderer/ShaderUniformRegister.h"

namespace
{
// Clip-space planes of the frustum: near, far, left, right, top, bottom.
const Vector kClipPlanes[6] = {Vector(0, 0, 1, 0),  Vector(0, 0, -1, 1), Vector(-1, 0, 0, 1),
                               Vector(1, 0, 0, 1),  Vector(0, -1, 0, 1), Vector(0, 1, 0, 1)};

// Where a per-frame uniform sits in its block; -1 when it is not registered.
int32_t FindUniform(const ShaderUniformList& list, const char* name)
{
    // A linear search by name; the first match wins.
    for (const ShaderUniformDefinition& uniform : list)
        if (uniform.Name == name)
            return uniform.Offset;
    return -1;
}

// Takes the largest end of the registered uniforms, as the list need not be ordered by offset.
// Ends of 64, 16 and 128 give 128, and an empty list gives 0.
uint32_t BlockSize(const ShaderUniformList& list)
{
    uint32_t size = 0;
    for (const ShaderUniformDefinition& uniform : list)
        if (uniform.GetEnd() > size)
            size = uniform.GetEnd();
    return size;
}

// Writes `bytes` at the uniform's offset when it is registered and fits.
void Put(uint8_t* block, uint32_t blockSize, const ShaderUniformList& list, const char* name, const void* value,
         uint32_t bytes)
{
    const int32_t offset = FindUniform(list, name);
    // Written as a subtraction after the offset is known to lie inside the block, so that offset +
    // bytes cannot overflow. With offset 100 in a block of 112 bytes, 12 are left, so a 16-byte
    // value is dropped.
    if (offset < 0 || static_cast<uint32_t>(offset) > blockSize || blockSize - static_cast<uint32_t>(offset) < bytes)
        return;
    std::memcpy(block + offset, value, bytes);
}

// Without a core configuration the build counts as not standalone.
bool IsStandaloneBuild()
{
    CoreConfig* core = GetCoreConfig();
    return core && core->IsStandaloneBuild();
}
}  // namespace

// ---------------------------------------------------------------------------
// Camera, game thread

void BrenilRenderer::SetCamera(const Matrix& view, const Matrix& projection, const Matrix& third)
{
    GameCameraState& camera = GameCamera;
    camera.View = view;
    camera.Projection = projection;
    // The view is applied first and the projection second, hence the order of the factors.
    camera.ViewProjection.Mul(projection, view);
    camera.CameraToWorld.InverseFrom(view);
    camera.CameraToWorldTransposed.TransposeFrom(camera.CameraToWorld);
    camera.InverseViewProjection.InverseFrom(camera.ViewProjection);

    Matrix transposed;
    // A plane p in clip space tests p · (VP x), which equals (VPᵀ p) · x. The transposed matrix
    // therefore carries the clip planes straight into world space, with no inverse needed.
    transposed.TransposeFrom(camera.ViewProjection);
    for (int i = 0; i < 6; ++i)
        camera.FrustumPlanes[i].TransformPlane(transposed, kClipPlanes[i]);

    // The box starts inside out, so the first corner replaces both its minimum and its maximum.
    camera.FrustumBox.Min = Vector(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX);
    camera.FrustumBox.Max = Vector(-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
    static const float kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    // Takes the eight corners of clip space, four at depth 0 and four at depth 1, back into world
    // space with the homogeneous divide. The box around them encloses the whole frustum.
    for (int z = 0; z < 2; ++z)
        for (const auto& corner : kCorners)
        {
            Vector point;
            point.SetTransformedHomogen(camera.InverseViewProjection,
                                        Vector(corner[0], corner[1], static_cast<float>(z), 1.0f));
            camera.FrustumBox.Min.Min(point);
            camera.FrustumBox.Max.Max(point);
        }

    // Only these four values go on, the same ones RENDERTASK_SET_CAMERA reads. The other matrices
    // stay in GameCamera, and the render thread derives its own set in SetCameraMatrices.
    SetCamera(view, projection, third, camera.FrustumPlanes);
}

// ---------------------------------------------------------------------------
// Camera, render thread

void BrenilRenderer::SetCameraMatrices(const Matrix& view, const Matrix& projection, const Matrix& third,
                                       bool adjustProjection)
{
    // The order below matters: the drawing projection comes first, then the matrices built from
    // it, then the biased ones handed to the device, and the uniform blocks last, as they read all
    // of these.
    RenderCameraState& camera = Camera;
    camera.View = view;
    camera.Projection = projection;
    camera.Third = third;

    // Devices whose clip depth runs from -w to w take depth 0..1 moved there:
    // z' = 2z - w.
    if (adjustProjection && Device && Device->UsesSymmetricClipDepth())
    {
        // The scale must act before the translation; the other way round would give 2(z - w). With
        // w = 1, depth 0 goes to -1 and depth 1 to 1.
        Matrix translation, scale, toSymmetric;
        translation.LoadTranslationXYZ(0.0f, 0.0f, -1.0f);
        scale.LoadScale3(1.0f, 1.0f, 2.0f);
        toSymmetric.Mul(translation, scale);
        camera.DrawingProjection.Mul(toSymmetric, projection);
    }
    else
    {
        camera.DrawingProjection = projection;
    }

    camera.CameraToWorld.InverseFrom(view);
    camera.CameraToWorldTransposed.TransposeFrom(camera.CameraToWorld);
    // Inverts the projection actually drawn with, depth change included, so that positions rebuilt
    // from clip space match what was rendered.
    camera.InverseDrawingProjection.InverseFrom(camera.DrawingProjection);
    // The inverse of a product is the product of the inverses in reverse order, so the two
    // inverses at hand are enough and no third inversion is needed.
    camera.InverseViewProjection.Mul(camera.CameraToWorld, camera.InverseDrawingProjection);
    camera.ViewProjection.Mul(camera.DrawingProjection, view);
    RebuildBiasedMatrices();

    // A negative determinant means that the transform flips handedness and with it the winding of
    // triangles. The symmetric depth step has determinant 2 and so does not change the sign.
    camera.Mirrored = camera.ViewProjection.Det() < 0.0f;
    if (!Device || Device->HasUnitDepthScale())
    {
        camera.DepthScale = 1.0f;
    }
    else
    {
        Vector farPoint;
        // The centre of the far plane, taken back into view space, gives the far distance. A view
        // z of 200 makes the scale 1 / 200 = 0.005.
        farPoint.SetTransformedHomogen(camera.InverseDrawingProjection, Vector(0.0f, 0.0f, 1.0f, 1.0f));
        camera.DepthScale = 1.0f / farPoint.z;
    }
    // Must stay last: the blocks take in the depth scale set just above and the matrices
    // RebuildBiasedMatrices gave to the device.
    UpdatePerFrameUniforms();
}

void BrenilRenderer::SetCameraMatricesForView(const Matrix& projection, bool adjustProjection)
{
    // Copied first, because SetCameraMatrices takes references and writes Camera; passing the
    // members themselves would alias the state it is rewriting. The frustum planes keep their
    // earlier values.
    const Matrix view = Camera.View;
    const Matrix third = Camera.Third;
    SetCameraMatrices(view, projection, third, adjustProjection);
}

// Needs View, Third, DrawingProjection and the camera-to-world matrices to be up to date. It
// starts again from the unbiased projection each time, so successive biases do not add up.
void BrenilRenderer::RebuildBiasedMatrices()
{
    RenderCameraState& camera = Camera;
    camera.BiasedProjection.Mul(camera.Third, camera.DrawingProjection);
    // This entry multiplies view-space z, so the change grows with distance as w does in a
    // perspective projection, and after the divide it is a constant shift in depth. A bias of 5
    // adds -0.001 to the entry.
    camera.BiasedProjection.v[2][2] += camera.DepthBias * -0.0002f;
    camera.BiasedViewProjection.Mul(camera.BiasedProjection, camera.View);
    // Without a device the matrices in Camera are still brought up to date; only the upload is
    // left out.
    if (!Device)
        return;
    PerFrameUniformData data;
    data.View = camera.View;
    data.CameraToWorld = camera.CameraToWorld;
    data.CameraToWorldT = camera.CameraToWorldTransposed;
    data.Projection = camera.BiasedProjection;
    data.InvProjection = Matrix::ONE;  // the device puts the inverse of the projection here
    data.ViewProjection = camera.BiasedViewProjection;
    Device->SetPerFrameUniformData(data);
}

// Builds both per-frame blocks anew from the renderer's current state, so whoever changes a value
// in them has to call this again. SetFogEnabled and SetDepthBias do so only on a real change.
void BrenilRenderer::UpdatePerFrameUniforms()
{
    if (!Device)
        return;
    // The matrices are read back from the device, so RebuildBiasedMatrices must have stored them
    // there before this runs.
    const PerFrameUniformData& frame = Device->GetPerFrameData();
    const RendererSceneValues& scene = SceneValues;

    // "GlobalVertexPerFrame".
    const ShaderUniformList& vertex = gShaderUniformRegister.GetGlobalVertexPerFrame();
    // The upload is capped at the size of the buffer; Put then drops any uniform that would reach
    // past that end.
    const uint32_t vertexSize = std::min<uint32_t>(BlockSize(vertex), sizeof(PerFrameVertexBlock));
    uint8_t* vb = PerFrameVertexBlock;
    // Cleared first, so that gaps and values Put leaves out are zero instead of left over from an
    // earlier upload.
    std::memset(vb, 0, sizeof(PerFrameVertexBlock));
    Put(vb, vertexSize, vertex, "ViewProjMatrix", &frame.ViewProjection, 64);
    Put(vb, vertexSize, vertex, "ViewMatrix", &frame.View, 64);
    // The three rows after the view matrix have no name of their own: the
    // transposed camera-to-world rows that rebuild world positions.
    const int32_t viewOffset = FindUniform(vertex, "ViewMatrix");
    // With the view matrix at offset 64, the rows take bytes 128 to 175, so the block must be at
    // least 176 bytes long. Otherwise they are left out whole.
    if (viewOffset >= 0 && static_cast<uint32_t>(viewOffset) + 64 + 48 <= vertexSize)
        std::memcpy(vb + viewOffset + 64, &frame.CameraToWorldT, 48);
    Put(vb, vertexSize, vertex, "WorldSpaceToShadowCascadesSpace", scene.ShadowCascadeMatrices, 4 * 64);
    const Vector frameTime(State.FrameTimeSeconds[0], State.FrameTimeSeconds[1], 0.0f, 0.0f);
    Put(vb, vertexSize, vertex, "FrameTime", &frameTime, 16);
    // The softness distance is brought to the same scale as depth, and its reciprocal is stored. A
    // depth scale of 0.005 and a distance of 2 give 0.01 and so 100; a product of 0 stores 0 and
    // avoids the division.
    const float softness = Camera.DepthScale * CurrentLayout.EffectSoftnessDistance;
    const Vector depthScaling(Camera.DepthScale, 0.0f, softness != 0.0f ? 1.0f / softness : 0.0f, 0.0f);
    Put(vb, vertexSize, vertex, "GlobalDepthScaling", &depthScaling, 16);
    Put(vb, vertexSize, vertex, "GlobalFogParams", &Camera.FogParams, 16);
    // Gathers the z part of each of the view matrix's four vectors, so that one dot product with a
    // world position gives its view-space z.
    const Vector viewZ(Camera.View.v[0].z, Camera.View.v[1].z, Camera.View.v[2].z, Camera.View.v[3].z);
    Put(vb, vertexSize, vertex, "ViewZVector", &viewZ, 16);
    // Negated to point towards the sun. The same vector goes into the vertex and the pixel block.
    const Vector inverseSun(-scene.SunDirection.x, -scene.SunDirection.y, -scene.SunDirection.z, 0.0f);
    Put(vb, vertexSize, vertex, "VSHInvSunDiffuseDirection", &inverseSun, 16);
    Put(vb, vertexSize, vertex, "VSHSunFrontColor", &scene.SunColorLinear, 16);
    AutoUniform vertexAutos[2] = {{AUTOUNIFORM_WORLD_SPACE_EYE, 0}, {AUTOUNIFORM_END, 0}};
    const int32_t eye = FindUniform(vertex, "WorldSpaceEyePosition");
    // The list ends at AUTOUNIFORM_END. If the eye position is not registered, its entry becomes
    // the end mark and the list is empty.
    if (eye >= 0)
        vertexAutos[0].Offset = static_cast<uint32_t>(eye);
    else
        vertexAutos[0].Kind = AUTOUNIFORM_END;
    Device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_FRAME, vb, vertexSize, vertexAutos, nullptr);

    // "GlobalPixelPerFrame". The sun colours are not part of this upload.
    const ShaderUniformList& pixel = gShaderUniformRegister.GetGlobalPixelPerFrame();
    const uint32_t pixelSize = std::min<uint32_t>(BlockSize(pixel), sizeof(PerFramePixelBlock));
    uint8_t* pb = PerFramePixelBlock;
    std::memset(pb, 0, sizeof(PerFramePixelBlock));
    // The fourth component is stored inverted: a FogColor.w of 0.25 arrives as 0.75.
    const Vector fogColor(scene.FogColor.x, scene.FogColor.y, scene.FogColor.z, 1.0f - scene.FogColor.w);
    Put(pb, pixelSize, pixel, "GlobalFogColor", &fogColor, 16);
    const float s = scene.FakeDiffuseNormalScale;
    // Taken as a scale s and a bias 1 - s / 2, these leave an input of 0.5 at 1 whatever s is. For
    // s = 0.4 they are 0.4 and 0.8, and 0.5 * 0.4 + 0.8 = 1.
    const Vector combo(0.0f, s, 1.0f - s / 2.0f, 0.0f);
    Put(pb, pixelSize, pixel, "ComboLightmapDiffuseBoostFakeNDotLScaleBias", &combo, 16);
    const float shadowSize = static_cast<float>(Device->GetDeviceSettings().ShadowMapSize);
    // Strength is passed as what remains of the light: 0.7 becomes 0.3. A map size of 1024 gives a
    // texel of 1 / 1024, and a size of 0 gives 0 instead of a division by zero.
    const Vector shadow(1.0f - scene.ShadowStrength, shadowSize > 0.0f ? 1.0f / shadowSize : 0.0f, shadowSize, 0.1f);
    Put(pb, pixelSize, pixel, "ShadowParams", &shadow, 16);
    Put(pb, pixelSize, pixel, "PSHInvSunDiffuseDirection", &inverseSun, 16);
    const Vector inverseSpecular(-scene.SunSpecularDirection.x, -scene.SunSpecularDirection.y,
                                 -scene.SunSpecularDirection.z, 0.0f);
    Put(pb, pixelSize, pixel, "PSHInvSunSpecularDirection", &inverseSpecular, 16);
    // Room for the three rows below and the end mark; another row needs a larger array.
    AutoUniform pixelAutos[4];
    int autoCount = 0;
    const struct
    {
        uint32_t Kind;
        const char* Name;
    } pixelAutoRows[3] = {{AUTOUNIFORM_SCREEN_TO_VIEW_SCALE, "GlobalGBufferScale"},
                          {AUTOUNIFORM_SCREEN_TO_VIEW_OFFSET, "GlobalGBufferOffset"},
                          {AUTOUNIFORM_DEPTH_DECODE, "GlobalPosDecodingParams"}};
    for (const auto& row : pixelAutoRows)
    {
        // Rows that are not registered are left out and the others move up, so that the end mark
        // directly follows the last valid entry.
        const int32_t offset = FindUniform(pixel, row.Name);
        if (offset >= 0)
            pixelAutos[autoCount++] = AutoUniform{row.Kind, static_cast<uint32_t>(offset)};
    }
    pixelAutos[autoCount] = AutoUniform{AUTOUNIFORM_END, 0};
    Device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_FRAME, pb, pixelSize, pixelAutos, nullptr);
}

// ---------------------------------------------------------------------------
// Scene begin and end

void BrenilRenderer::BeginSceneNow(DeviceRenderTargetHandle target, bool direct)
{
    // Reset at each scene begin, with or without a device, so a camera scale set by a task before
    // this one does not carry into the scene.
    State.CameraScale = 0.0f;
    if (!Device)
        return;
    // Compared by version and flags, so the refresh is done only when one of them has changed.
    // ResetRenderState and RENDERTASK_RESET_SHADER_STATE force it by storing an impossible
    // version. Mobile devices skip it altogether.
    if (!Device->IsMobileDevice() &&
        (gLightListVersion != State.AmbientLightListVersion || State.RenderFlags != AmbientRenderFlags))
    {
        // The ambient cube follows the lights and the frame's render flags.
        State.AmbientLightListVersion = gLightListVersion;
        AmbientRenderFlags = State.RenderFlags;
        RefreshAmbientCube(State.RenderFlags, false);
    }
    // A frame nobody sees is not drawn into the view or the targets it uses
    // up itself; one that refreshes the kept blur image is drawn in full.
    if (!target)
        Device->SetFrameUnseen(!gPostprocessManager.IsBlurRefreshDue() && !Device->IsFrameSeen());
    // The frame begins after SetFrameUnseen, so that the device already knows whether anybody will
    // see it.
    Device->BeginFrame(static_cast<DeviceRenderTarget*>(const_cast<void*>(target)));
    if (GetHooks().MakeContextCurrent)
        GetHooks().MakeContextCurrent();
    // Remembered for the rest of the scene: EndSceneNow closes the pass opened here only if this
    // is set, and RunPostprocessNow does nothing for a direct scene.
    Camera.DirectScene = direct;
    if (direct)
    {
        // The default colour is filled in once and kept for later direct scenes: black in a
        // standalone build, a quarter grey otherwise.
        if (!SceneClearColorChosen)
        {
            const float grey = IsStandaloneBuild() ? 0.0f : 0.25f;
            SceneClearColor[0] = SceneClearColor[1] = SceneClearColor[2] = grey;
            SceneClearColor[3] = 0.0f;
            SceneClearColorChosen = true;
        }
        Device->BeginPass(16, SceneClearColor, 0);
    }
}

void BrenilRenderer::EndSceneNow()
{
    // The gathered lists are emptied before the device check, so that they do not grow from scene
    // to scene when there is no device.
    VisibleLightCount = 0;
    OpaqueCount = TransparentCount = TransparentWriteIndex = LayerCount = 0;
    TransparentOverflow = false;
    if (!Device)
        return;
    if (Camera.DirectScene)
        Device->EndPass(16);
    // Unbinds the textures so that none of this scene's stays bound for the next one. Flags of 0
    // keep BindTexture from putting the replacement texture in place of null. The loop stops at
    // the smaller of the two limits.
    for (uint32_t stage = 0; stage < Device->SamplerCount && stage < RenderingDeviceBase::MAX_SAMPLERS; ++stage)
        BindTexture(stage, nullptr, 0);
    Device->EndFrame();
}

// ---------------------------------------------------------------------------
// Gathered scene and postprocess

void BrenilRenderer::RunPostprocessNow(uint32_t flags)
{
    if (!Device || Camera.DirectScene)
        return;
    // Without the pre-effect target the scene went straight to the view.
    if (!Device->IsMobileDevice() || !Device->IsFSEEnabled())
        return;
    if (gPostprocessManager.IsInitialized())
    {
        gPostprocessManager.Run(flags);
        return;
    }
    // Without the chain (tools and tests that load no postprocess shaders)
    // the pre-effect target, bound to stage 0 by the pass, is copied over the
    // screen viewport, upright: targets are stored bottom-up.
    static const float kClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The pass is opened and closed even when the quad or its shaders are missing; then only the
    // copy is left out.
    Device->BeginPass(4, kClear, 0);
    const ShaderDefinition& shaders = gShaderManager.StandardShaderDefinitions[STANDARDSHADER_SIMPLE_TEXTURE];
    if (FullScreenQuadVertexDeclaration && shaders.VertexShader && shaders.PixelShader)
    {
        PipelineStateDesc desc;
        desc.VertexShader = shaders.VertexShader;
        desc.PixelShader = shaders.PixelShader;
        DevicePipelineState* state =
            Device->GetPipelineState(desc, FullScreenQuadVertexDeclaration->Desc, NameString("Simple"));
        Device->SetPipelineState(state);
        SetNoStencilDepthStencilState(0, 0);
        SetCullMode(0);
        // Identity transform, the mapping of CopyImageToScreen, white.
        alignas(16) float block[24] = {};
        // The block holds 24 floats: a 4x4 matrix in 0 to 15, the texture mapping in 16 to 19 and
        // the colour in 20 to 23.
        block[0] = block[5] = block[10] = block[15] = 1.0f;
        block[16] = 1.0f;
        // A scale of -1 with an offset of 1 turns the image over: v = 0 samples at 1 and v = 1 at
        // 0. Without the flip the mapping is the identity.
        block[17] = Device->FlipsTextureY() ? -1.0f : 1.0f;
        block[19] = Device->FlipsTextureY() ? 1.0f : 0.0f;
        block[20] = block[21] = block[22] = block[23] = 1.0f;
        static const AutoUniform kAutos[1] = {{AUTOUNIFORM_END, 0}};
        Device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kAutos, nullptr);
        static const float kWhole[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
        static const float kTexCoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        DrawScreenQuad(kWhole, kTexCoords);
        // Unbound before the reference from GetPipelineState is given up, so the device is not
        // left with a state that may be gone.
        Device->SetPipelineState(nullptr);
        if (state)
            state->Release();
    }
    Device->EndPass(4);
}

// ---------------------------------------------------------------------------
// Render-state helpers

void BrenilRenderer::ResetRenderState(bool forceAmbientRefresh)
{
    // -1 equals none of the modes SetCullMode can choose, so its next call with a valid face
    // reaches the device instead of being filtered out as unchanged.
    Camera.CachedCullMode = -1;
    Camera.CachedSecondState = -1;
    Camera.StateDirty = true;
    // A bias left by the previous frame leaves the matrices too.
    SetDepthBias(0.0f);
    if (Device)
        Device->SetDepthMask(true);
    // BeginSceneNow compares this version with the current light list and refreshes the ambient
    // cube when they differ.
    if (forceAmbientRefresh)
        State.AmbientLightListVersion = 0xFFFFFFFFu;
}

void BrenilRenderer::BindTexture(uint32_t stage, DeviceTexture* texture, uint32_t flags)
{
    if (!Device)
        return;
    // Flag 0x1000 allows the scene's replacement texture to take the place of the one passed in, a
    // null one included.
    if ((flags & 0x1000u) && SceneValues.ReplacementTexture)
        texture = SceneValues.ReplacementTexture;
    // Bits 1 and 2 of the flags become the low two bits of the sampler; flags of 6 give 3.
    uint32_t sampler = (flags >> 1) & 3u;
    // Bit 3 keeps the filter. Otherwise trilinear needs both flag 0x800 and a device with sRGB
    // support, and everything else is linear. On such a device, flags of 0x802 give 1 combined
    // with the trilinear filter.
    if (flags & 8u)
        sampler |= SAMPLER_FILTER_KEEP;
    else
        sampler |= (flags & 0x800u) && Device->SupportsSRGB() ? SAMPLER_FILTER_TRILINEAR : SAMPLER_FILTER_LINEAR;
    Device->SetTexture(stage, texture, sampler);
}

// A change costs a rebuild of the biased matrices and an upload of both per-frame blocks, so an
// unchanged bias returns early. The rebuild must come first, as the uniforms read its result back
// from the device.
void BrenilRenderer::SetDepthBias(float bias)
{
    if (bias == Camera.DepthBias)
        return;
    Camera.DepthBias = bias;
    RebuildBiasedMatrices();
    UpdatePerFrameUniforms();
}

// The device takes the slope first and the depth second, the reverse of the parameters here. The
// scales are 2^16 and 2^18: a slope of 0.5 is passed as 32768, and a depth bias of 0.0001 as about
// 26.2.
void BrenilRenderer::SetPolygonOffset(float depthBias, float slopeBias)
{
    if (!Device)
        return;
    // -0 counts as zero.
    if (depthBias != 0.0f || slopeBias != 0.0f)
        Device->SetPolygonOffset(true, slopeBias * 65536.0f, depthBias * 262144.0f);
    else
        Device->SetPolygonOffset(false, 0.0f, 0.0f);
}

// Takes OpenGL face values: 0x404 is GL_FRONT, 0x405 is GL_BACK, and 0 turns culling off. Any
// other value leaves the state as it is.
void BrenilRenderer::SetCullMode(uint32_t glFace)
{
    int32_t mode;
    switch (glFace)
    {
    case 0: mode = CULLMODE_NONE; break;
    case 0x404: mode = CULLMODE_FRONT; break;
    case 0x405: mode = CULLMODE_BACK; break;
    default: return;
    }
    // Returns before the cache is written when there is no device, so the cached mode stands only
    // for modes a device was given.
    if (!Device || mode == Camera.CachedCullMode)
        return;
    Camera.CachedCullMode = mode;
    Device->SetCullMode(static_cast<uint32_t>(mode));
}

void BrenilRenderer::SetNoStencilDepthStencilState(uint32_t mode, uint32_t variant)
{
    if (Device)
        Device->SetNoStencilDepthStencilState(mode, variant);
}

// Only looks up the parameters and changes no state itself. A mode beyond the table gives entry 0,
// so the caller gets a valid reference in any case.
const Vector& BrenilRenderer::SetRefractionBlend(uint32_t blendMode)
{
#define _countof(array) (sizeof(array) / sizeof((array)[0]))
    if (!BR_CHECK(blendMode<_countof(RefractionBlendParams)))
        return RefractionBlendParams[0];
#undef _countof
    return RefractionBlendParams[blendMode];
}

void BrenilRenderer::SetFogEnabled(bool enabled)
{
    // Fog is switched off through its parameters, not through another shader: (0, 1, 0, 0)
    // replaces the scene's values in GlobalFogParams.
    const Vector params = enabled ? SceneValues.FogParams : Vector(0.0f, 1.0f, 0.0f, 0.0f);
    if (params == Camera.FogParams)
        return;
    Camera.FogParams = params;
    // The fog values travel in the per-frame block.
    UpdatePerFrameUniforms();
}

void BrenilRenderer::DrawIndexedDirect(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex,
                                       uint32_t primitiveCount)
{
    // Only the listed primitive types reach the device; anything else asserts and draws nothing.
    switch (primitiveType)
    {
    case PRIMITIVE_POINTS:
    case PRIMITIVE_LINES:
    case PRIMITIVE_LINESTRIP:
    case PRIMITIVE_TRIANGLES:
    case PRIMITIVE_TRIANGLESTRIP:
    case PRIMITIVE_TRIANGLEFAN: break;
    default: BR_ASSERT(false); return;
    }
    if (Device)
        Device->DrawIndexedPrimitive(primitiveType, vertexCount, startIndex, primitiveCount);
}

// ---------------------------------------------------------------------------
// Statistics

void BrenilRenderer::UpdateStatistics()
{
    // Before the first executed frame the reference times stay untouched and no values are
    // published.
    if (ExecutedFrameCounter.load(std::memory_order_acquire) == 0)
        return;
    // Times are differences since the last call that got this far. The ticks are subtracted as
    // integers and divided as doubles, since a float could not hold large tick counts exactly.
    const int64_t now = Now();
    const int64_t idle = GetIdleTotal().Ticks;
    const float milliseconds = static_cast<float>(static_cast<double>(now - StatisticsTime) / Timer::TicksPerMillisecond);
    const float idleMilliseconds =
        static_cast<float>(static_cast<double>(idle - StatisticsIdleTotal) / Timer::TicksPerMillisecond);
    // Both reference values move on together, so that idle time and frame time cover the same
    // interval.
    StatisticsTime = now;
    StatisticsIdleTotal = idle;
    gProfiler.SetValue(PROFILE_RENDERIDLE, PROFILERTHREAD_RENDER, idleMilliseconds);
    gProfiler.SetValue(PROFILE_FRAMETIME, PROFILERTHREAD_RENDER, milliseconds);
    gProfiler.SetValue(PROFILE_FPS, PROFILERTHREAD_RENDER, milliseconds);
    if (Device)
    {
        gProfiler.SetValue(PROFILE_DRAWCALLS, PROFILERTHREAD_RENDER, static_cast<float>(Device->FrameDrawCallCount));
        gProfiler.SetValue(PROFILE_TRIANGLES, PROFILERTHREAD_RENDER, static_cast<float>(Device->FramePrimitiveCount));
    }
    uint32_t allocations = 0, bytes = 0;
    GetLastFrameAllocationCount(allocations, bytes);
    gProfiler.SetValue(PROFILE_UIINST, PROFILERTHREAD_RENDER, static_cast<float>(UIElement::GetLiveElementCount()));
    // Kept in the renderer as well as sent to the profiler.
    StatisticsAllocations = allocations;
    gProfiler.SetValue(PROFILE_ALLOCCOUNT, PROFILERTHREAD_RENDER, static_cast<float>(allocations));
    gProfiler.SetValue(PROFILE_ALLOCSIZE, PROFILERTHREAD_RENDER, static_cast<float>(bytes));
    // The same byte count in larger units: 3145728 bytes are 3072 here and 3 in the megabyte value
    // below.
    gProfiler.SetValue(PROFILE_ALLOCSIZEKB, PROFILERTHREAD_RENDER, static_cast<float>(bytes) / 1024.0f);
    gProfiler.SetValue(PROFILE_ALLOCSIZEMB, PROFILERTHREAD_RENDER, static_cast<float>(bytes) / (1024.0f * 1024.0f));
}

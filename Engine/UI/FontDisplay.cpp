/*
 * Turns each character that has a glyph into a textured quad and adds up text widths from the same
 * glyph records. Print and MeasureTextW both walk the text through NextGlyph, so they agree on
 * what counts as one character. Print gathers quads in a shared vertex array and flushes it
 * through DrawBatch when the page changes, when the array is full and at the end. Pipeline states
 * and the vertex declaration come from a cache tied to the current device; Init fills it ahead of
 * time and Print fills gaps on demand. Nothing here locks that state, so Init, Print and Shutdown
 * belong on the render thread.
 */
#include "Engine/UI/FontDisplay.h"

#include <cstring>

#include "Core/Matrix.h"
#include "Core/Memory.h"
#include "Core/NameString.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/Font.h"

namespace
{
// Render-thread module state. The declaration and the states belong to one
// device: a new device starts over.
DeviceVertexDeclaration* gFontDeclaration = nullptr;
// Indexed by blend mode, then by shader: 0 plain, 1 outlines. A null entry has not been made yet,
// or the last attempt gave nothing.
DevicePipelineState* gFontPipelineStates[FontDisplay::BLEND_MODES][2] = {};
RenderingDeviceBase* gFontStateDevice = nullptr;
// Room for one full batch, 512 * 4 = 2048 corners. Every batch starts again at index 0, so quads
// must be drawn before they are overwritten.
FontVertex gFontVertices[FontDisplay::MAX_QUADS * 4];
uint32_t gBatchCount = 0;
// The uniform blocks: the device reads them at the draw, so they outlive
// the calls that set them.
alignas(16) float gVertexBlock[24];
alignas(16) float gPixelBlock[4];
// Texel correction of the page mapping: 0 on this GLES device, where -1
// makes the sampling drift by up to a texel across a page.
constexpr float kTexelCorrection = 0.0f;

VertexDeclarationDesc FontDeclarationDesc()
{
    // The offsets 0, 4 and 8 and the stride mirror FontVertex and must change with it. Positions
    // and texels are plain shorts, while the colour is normalised.
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_SHORT2, 0, VERTEXUSAGE_POSITION, 0};
    desc.VertexElements[1] = VertexElement{0, 4, VERTEXTYPE_SHORT2, 0, VERTEXUSAGE_TEXCOORD, 0};
    desc.VertexElements[2] = VertexElement{0, 8, VERTEXTYPE_SHORT4N, 0, VERTEXUSAGE_TEXCOORD, 1};
    desc.Strides[0] = sizeof(FontVertex);
    return desc;
}

// Every user of the cached objects asks for the device here first, so that pointers made by a
// former device are forgotten before anything can reuse them.
RenderingDeviceBase* CurrentDevice()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (device != gFontStateDevice)
    {
        gFontDeclaration = nullptr;
        std::memset(gFontPipelineStates, 0, sizeof(gFontPipelineStates));
        gFontStateDevice = device;
    }
    return device;
}

DevicePipelineState* CreateState(RenderingDeviceBase* device, uint32_t blend, bool outlines)
{
    const ShaderDefinition& shaders =
        gShaderManager.StandardShaderDefinitions[outlines ? STANDARDSHADER_FONT_OUTLINES : STANDARDSHADER_FONT];
    // Null leaves the cache entry empty, so GetState tries again at the next use, when the shaders
    // may be there.
    if (!shaders.VertexShader || !shaders.PixelShader)
        return nullptr;
    PipelineStateDesc desc;
    desc.VertexShader = shaders.VertexShader;
    desc.PixelShader = shaders.PixelShader;
    desc.BlendMode = blend;
    desc.HasDepthStencil = 1;
    desc.WritesR = desc.WritesG = desc.WritesB = desc.WritesA = 1;
    return device->GetPipelineState(desc, FontDeclarationDesc(), NameString("Font"));
}

DevicePipelineState* GetState(RenderingDeviceBase* device, uint32_t blend, bool outlines)
{
    // A reference to the slot, so that the assignment below fills the cache itself.
    DevicePipelineState*& entry = gFontPipelineStates[blend][outlines ? 1 : 0];
    if (!entry)
        entry = CreateState(device, blend, outlines);
    return entry;
}

DeviceVertexDeclaration* GetDeclaration(RenderingDeviceBase* device)
{
    if (!gFontDeclaration)
        gFontDeclaration = device->GetVertexDeclaration(FontDeclarationDesc());
    return gFontDeclaration;
}

// Draws the first `quads` quads of the vertex array, with four vertices and two triangles each: 3
// quads give 12 vertices and 6 triangles. An empty batch returns early, so the page change at the
// first glyph of a text neither draws nor counts.
void DrawBatch(RenderingDeviceBase* device, uint32_t quads)
{
    if (!quads)
        return;
    device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, quads * 4, 0, quads * 2);
    ++gBatchCount;
}

// Narrows to 16 bits, so pen positions must stay within -32768..32767 pixels.
void SetVertex(FontVertex& v, int x, int y, int u, int t, const int16_t color[4])
{
    v.X = static_cast<int16_t>(x);
    v.Y = static_cast<int16_t>(y);
    v.U = static_cast<int16_t>(u);
    v.V = static_cast<int16_t>(t);
    std::memcpy(v.Color, color, sizeof(v.Color));
}
}  // namespace

void FontDisplay::Init()
{
    RenderingDeviceBase* device = CurrentDevice();
    if (!device)
        return;
    // Print also makes the declaration on demand, so Init has to come before the first Print on a
    // device, and a second Init on the same device needs a Shutdown in between.
    BR_ASSERT(!gFontDeclaration && "!_VertexDeclaration");
    GetDeclaration(device);
    for (uint32_t blend = 0; blend < BLEND_MODES; ++blend)
    {
        GetState(device, blend, false);
        GetState(device, blend, true);
    }
    std::memset(gFontVertices, 0, sizeof(gFontVertices));
}

void FontDisplay::Shutdown()
{
    // Compares with the device directly, without CurrentDevice, which would clear the pointers on
    // a change. The objects are released only while the device that made them is still current;
    // otherwise the pointers are just dropped.
    if (gBrenilRenderer.GetDevice() == gFontStateDevice)
    {
        BrenilRenderer::SafeRelease(gFontDeclaration);
        for (auto& row : gFontPipelineStates)
            for (DevicePipelineState*& state : row)
                BrenilRenderer::SafeRelease(state);
    }
    gFontDeclaration = nullptr;
    std::memset(gFontPipelineStates, 0, sizeof(gFontPipelineStates));
}

// No UTF-8 decoding takes place. ASCII bytes keep their value, while byte 0xE9 is -23 as a signed
// char and becomes unit 0xFFE9. The terminator can land at index 2047, which is why `out` needs
// one unit more than the limit.
void FontDisplay::Widen(const char* text, char16_t* out)
{
    int n = 0;
    for (; text && text[n] && n < MAX_WIDENED_LENGTH; ++n)
        out[n] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[n])));
    out[n] = 0;
}

int16_t FontDisplay::ToShortNormalized(float value)
{
    value = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
    // The two signs scale differently so that both ends of the short range are reached: 1.0 gives
    // 32767 and -1.0 gives -32768. The cast truncates, so 0.5 gives 16383.
    return static_cast<int16_t>(value >= 0.0f ? value * 32767.0f : value * 32768.0f);
}

// Needs i < limit, since limit - i is unsigned. Callers advance by `units` even when the result is
// null, or their loops would not end.
const FontGlyph* FontDisplay::NextGlyph(const Font* font, const char16_t* text, uint32_t i, uint32_t limit,
                                        uint32_t& units)
{
    const uint32_t unit = text[i];
    units = 1;
    uint32_t key = unit;
    // The check for a zero next unit keeps a pair from swallowing the terminator, which would send
    // the caller's loop past the end of the text.
    if (unit >= 0xD800 && unit <= 0xDFFF && limit - i >= 2 && text[i + 1] != 0)
    {
        // The key keeps the low 6 bits of the first unit above the low 10 bits of the second:
        // 0xD83D followed by 0xDE00 gives 0xF400 | 0x200 = 0xF600.
        key = ((unit << 10) | (uint32_t(text[i + 1]) & 0x3FF)) & 0xFFFF;
        units = 2;
    }
    return font->FindGlyph(key);
}

void FontDisplay::Print(Font* font, const char16_t* text, const Matrix& transform, const float topColor[4],
                        const float bottomColor[4], const float outlineColor[4], int32_t letterSpacing,
                        uint32_t blendMode, float fadeStep, float fadeStart, uint8_t orientation, uint32_t maxUnits,
                        float* printedWidth)
{
    BR_ASSERT(font && font->__IsLoaded() && "__IsLoaded()");
    BR_ASSERT(blendMode < BLEND_MODES && "blend<_countof(_PipelineStates)");
    int pen = 0;
    RenderingDeviceBase* device = CurrentDevice();
    if (!font || !text || !text[0] || maxUnits == 0 || blendMode >= BLEND_MODES)
    {
        if (printedWidth)
            *printedWidth = 0.0f;
        return;
    }
    DevicePipelineState* state = device ? GetState(device, blendMode, font->IsTwoBytesPerTexel()) : nullptr;
    DeviceVertexDeclaration* declaration = device ? GetDeclaration(device) : nullptr;
    // Without a device, state or declaration the loop below still runs, so the caller gets the
    // printed width although nothing is drawn.
    const bool drawing = state && declaration;
    if (drawing)
    {
        gBrenilRenderer.SetDepthBias(0.0f);
        device->SetPipelineState(state);
        device->SetUserVertices(declaration, gFontVertices);
        // Orientation and camera mirroring cancel out: both set or both clear choose the same cull
        // mode.
        const bool sameOrientation = (orientation != 0) == gBrenilRenderer.GetCameraState().Mirrored;
        gBrenilRenderer.SetCullMode(sameOrientation ? 0x404u : 0x405u);
        std::memcpy(gPixelBlock, outlineColor, sizeof(gPixelBlock));
        device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, gPixelBlock, sizeof(gPixelBlock), nullptr, nullptr);
    }

    // Glyph pages are 8-bit, so this value matches none of them and the first glyph always binds
    // its texture and uniforms.
    uint32_t currentPage = 0xFFFFFFFFu;
    uint32_t pending = 0;
    uint32_t k = 0;
    for (uint32_t i = 0; i < maxUnits && text[i];)
    {
        uint32_t units = 1;
        const FontGlyph* glyph = NextGlyph(font, text, i, maxUnits, units);
        i += units;
        // k counts characters, not quads or units: one without a glyph still takes its step in the
        // fade, and a surrogate pair takes a single step. With fadeStart 1 and fadeStep -0.25,
        // character 2 gets 0.5.
        float f = fadeStart + static_cast<float>(k) * fadeStep;
        ++k;
        if (!glyph)
            continue;
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        int16_t top[4], bottom[4];
        for (int c = 0; c < 4; ++c)
        {
            // Only alpha fades; red, green and blue keep their values.
            top[c] = ToShortNormalized(c == 3 ? topColor[c] * f : topColor[c]);
            bottom[c] = ToShortNormalized(c == 3 ? bottomColor[c] * f : bottomColor[c]);
        }
        if (drawing)
        {
            if (glyph->Page != currentPage)
            {
                // The waiting quads belong to the old page and the device reads the uniform block
                // at the draw, so they must go out before the texture and the block change.
                DrawBatch(device, pending);
                pending = 0;
                currentPage = glyph->Page;
                device->SetTexture(0, font->GetPageTexture(currentPage), SAMPLER_CLAMP_U | SAMPLER_CLAMP_V | SAMPLER_FILTER_LINEAR);
                float* block = gVertexBlock;
                std::memset(block, 0, sizeof(gVertexBlock));
                // Elements 16 and 17 hold the reciprocal page size, which scales texels to 0..1:
                // column 512 of 1024 gives 0.5. The height differs by page, so the block is sent
                // again at each page change.
                block[16] = 1.0f / (static_cast<float>(Font::PAGE_WIDTH) + kTexelCorrection);
                const float height = static_cast<float>(font->GetPageHeight(currentPage)) + kTexelCorrection;
                block[17] = height > 0.0f ? 1.0f / height : 0.0f;
                std::memcpy(block + 20, topColor, 16);
                static const AutoUniform kAutos[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
                device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, block, sizeof(gVertexBlock), kAutos,
                                               &transform);
            }
            else if (pending == MAX_QUADS)
            {
                // A full array is flushed before the next quad is written, so `pending` stays
                // below 512 when it indexes the array. Texture and uniforms remain valid, as the
                // page is the same.
                DrawBatch(device, pending);
                pending = 0;
            }
            const int left = pen + glyph->OffsetX;
            const int right = left + (glyph->Right - glyph->Left);
            // y runs downwards from the baseline at 0. A glyph 12 rows high with OffsetY 10 spans
            // -10 to 2, so two rows hang below the baseline.
            const int topY = -glyph->OffsetY;
            const int bottomY = (glyph->Bottom - glyph->Top) - glyph->OffsetY;
            FontVertex* quad = gFontVertices + pending * 4;
            SetVertex(quad[0], left, bottomY, glyph->Left, glyph->Bottom, bottom);
            SetVertex(quad[1], right, bottomY, glyph->Right, glyph->Bottom, bottom);
            SetVertex(quad[2], right, topY, glyph->Right, glyph->Top, top);
            SetVertex(quad[3], left, topY, glyph->Left, glyph->Top, top);
            ++pending;
        }
        // Spacing is added after the last glyph too, so the printed width equals what MeasureTextW
        // gives with flag bit 0 set.
        pen += letterSpacing + glyph->Advance;
    }
    if (drawing)
        DrawBatch(device, pending);
    if (printedWidth)
        *printedWidth = static_cast<float>(pen);
}

void FontDisplay::PrintASCII(Font* font, const char* text, const Matrix& transform, const float topColor[4],
                             const float bottomColor[4], const float outlineColor[4], int32_t letterSpacing,
                             uint32_t blendMode, uint8_t orientation)
{
    char16_t wide[MAX_WIDENED_LENGTH + 1];
    // A null text widens to an empty one, for which Print returns early.
    Widen(text, wide);
    Print(font, wide, transform, topColor, bottomColor, outlineColor, letterSpacing, blendMode, 0.0f, 1.0f,
          orientation, 0xFFFFFFFFu, nullptr);
}

void FontDisplay::MeasureTextW(Font* font, const char16_t* text, FontMeasureResult& result, int32_t letterSpacing,
                               uint32_t maxUnits, uint32_t flags)
{
    // Reset first, so the early returns leave width 0; an empty text still reports the line
    // height.
    result = FontMeasureResult();
    if (!font)
        return;
    result.LineHeight = font->GetLineHeight();
    if (!text || !text[0] || maxUnits == 0)
        return;
    int32_t width = 0;
    const FontGlyph* last = nullptr;
    for (uint32_t i = 0; i < maxUnits && text[i];)
    {
        uint32_t units = 1;
        last = NextGlyph(font, text, i, maxUnits, units);
        i += units;
        if (last)
            width += letterSpacing + last->Advance;
    }
    // Swaps the last glyph's spacing and advance for its image width. Two glyphs of advance 10
    // with spacing 1 sum to 22; if the last image is 8 wide, the result is 22 + 8 - 1 - 10 = 19.
    // When the last character has no glyph, `last` is null and the sum stays as it is.
    if (last && !(flags & 1))
        width += (last->Right - last->Left) - letterSpacing - last->Advance;
    result.Width = width;
}

void FontDisplay::MeasureText(Font* font, const char* text, FontMeasureResult& result, int32_t letterSpacing,
                              uint32_t maxUnits, uint32_t flags)
{
    char16_t wide[MAX_WIDENED_LENGTH + 1];
    Widen(text, wide);
    MeasureTextW(font, wide, result, letterSpacing, maxUnits, flags);
}

uint32_t FontDisplay::GetBatchCount() { return gBatchCount; }
void FontDisplay::ResetBatchCount() { gBatchCount = 0; }

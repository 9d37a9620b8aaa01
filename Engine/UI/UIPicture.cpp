/*
 * Draws textured quads: single pictures, a rounded rectangle put together from pictures, the
 * device's blur image, video frames and free lists of vertices. Game-side setters pack their
 * values into commands, and the static Execute methods unpack them, in the same order and sizes,
 * into the underscored members that the RenderDraw methods read. A picture with a channel of 0 or
 * more adds its quad to a shared gathering channel, while a negative channel draws at once. The
 * game side holds references to texture resources and the render side holds its own to the device
 * textures, so either can let go first.
 */
#include "Engine/UI/UIPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Matrix.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Renderer/UIRenderGathering.h"
#include "Engine/UI/UIElementRecipeKinds.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Engine/Sound/VideoEngine.h"

namespace
{
Vector ReadVector(RenderTaskStream& stream)
{
    float v[4] = {0, 0, 0, 0};
    stream.Read(v, sizeof(v));
    return Vector(v[0], v[1], v[2], v[3]);
}
}  // namespace

UIPicture::UIPicture()
{
    LuaClassName = "UIPicture";
    _ShaderSelector = UIPIPELINESTATE_TEXSHADER;
}

UIPicture::~UIPicture()
{
    // The render side's own references to what it showed.
    for (DeviceTexture*& texture : _Textures)
        BrenilRenderer::SafeRelease(texture);
    // OnRemove may have let these go already; it nulls each slot, so nothing is released twice.
    for (ResourceTexture*& texture : Textures)
        if (texture)
        {
            texture->Release();
            texture = nullptr;
        }
}

// Only the game-side resources are let go and no command is posted, so the render side keeps its
// references and can go on drawing the picture. A picture added again needs SetTexture before
// SetSteamTexture has anything to fall back to.
void UIPicture::OnRemove()
{
    UIElement::OnRemove();
    for (ResourceTexture*& texture : Textures)
        if (texture)
        {
            texture->Release();
            texture = nullptr;
        }
}

// The old resource is released before the name is looked at. With a null, empty or unknown name
// the method ends there and posts nothing, so the render side keeps the texture it has. Slots
// above 1 are ignored.
void UIPicture::SetTexture(const char* name, uint32_t slot, int32_t samplerState)
{
    if (slot > 1)
        return;
    if (Textures[slot])
    {
        Textures[slot]->Release();
        Textures[slot] = nullptr;
    }
    if (!name || !*name || !gResourceManager.IsInitialized())
        return;
    ResourceTexture* texture =
        static_cast<ResourceTexture*>(gResourceManager.GetResource(RESOURCECLASS_TEXTURE, name, 0, true, 0));
    if (!texture)
        return;
    Textures[slot] = texture;
    // PostTexture takes the device texture out of the resource at the moment of posting, so the
    // loading has to come first.
    texture->EnsureLoaded(true);
    PostTexture(slot, texture, samplerState < 0 ? DEFAULT_SAMPLER : static_cast<uint32_t>(samplerState));
    // Forgets the last avatar handle, so that SetSteamTexture with that same handle is not skipped
    // as a repeat.
    AvatarId = -1;
    AvatarState = 0;
}

// The record is 4 bytes of slot, 8 of pointer and 4 of sampler, copied piece by piece because a
// struct with these members would usually be padded around the pointer. ExecutePictureCommand
// reads the three in this order.
void UIPicture::PostTexture(uint32_t slot, ResourceTexture* texture, uint32_t sampler)
{
    uint8_t record[16];
    const uint64_t device = reinterpret_cast<uintptr_t>(texture ? texture->GetTexture() : nullptr);
    std::memcpy(record, &slot, 4);
    std::memcpy(record + 4, &device, 8);
    std::memcpy(record + 12, &sampler, 4);
    PostCommand(&UICommandEntry<&UIPicture::ExecutePictureCommand>, UICOMMAND_PICTURE_TEXTURE, this, record,
                sizeof(record));
}

void UIPicture::SetSteamTexture(int32_t handle, int32_t second)
{
    if (handle == AvatarId && second == AvatarState)
        return;
    AvatarId = handle;
    // No platform avatar images here (their size is always 0): the picture
    // falls back to its own texture.
    AvatarState = 0;
    if (Textures[0])
        PostTexture(0, Textures[0], 3);
}

// Extent and origin travel in one command, so the render side takes over both together.
// SetMappingExtent and SetMappingVector change one and leave the other as it was.
void UIPicture::PostMapping(const Vector& extent, const Vector& origin)
{
    const float values[8] = {extent.x, extent.y, extent.z, extent.w, origin.x, origin.y, origin.z, origin.w};
    PostCommand(&UICommandEntry<&UIPicture::ExecutePictureCommand>, UICOMMAND_PICTURE_MAPPING, this, values,
                sizeof(values));
}

// The extent shrinks to one tile and the origin moves by whole tiles. With 4 by 4 tiles, scale 1
// and origin 0, tile (1, 2) gets an extent of 0.25 by 0.25 and an origin of (0.25, 0.5). Zero
// counts are refused before the division; x and y are not compared with the counts.
void UIPicture::SetTextureTile(uint32_t x, uint32_t y, uint32_t countX, uint32_t countY, const Vector& scale,
                               const Vector& origin)
{
    if (!BR_CHECK(countX > 0 && countY > 0))
        return;
    const float cx = static_cast<float>(countX), cy = static_cast<float>(countY);
    PostMapping(Vector(scale.x / cx, scale.y / cy, scale.z, scale.w),
                Vector(origin.x + scale.x * static_cast<float>(x) / cx, origin.y + scale.y * static_cast<float>(y) / cy,
                       origin.z, origin.w));
}

void UIPicture::SetTextureTile(uint32_t tileIndex)
{
    // Pictures and buttons are built from picture recipes.
    uint32_t columns = 0, rows = 0;
    if (const UIPictureRecipe* recipe = static_cast<const UIPictureRecipe*>(GetRecipe()))
    {
        columns = recipe->TileCountX;
        rows = recipe->TileCountY;
    }
    // Tiles are numbered row by row: with 4 columns, index 6 is column 2 of row 1. Without a
    // column count the index itself is the column and the counts below fall back to 1.
    const uint32_t column = columns ? tileIndex % columns : tileIndex;
    const uint32_t row = columns ? tileIndex / columns : 0;
    SetTextureTile(column, row, columns ? columns : 1, rows ? rows : 1);
}

void UIPicture::SetTextureTileVec(const Vector& v)
{
    // Script numbers: negative or not-a-number counts read as 0 (refused by
    // SetTextureTile), huge ones as the largest count.
    auto count = [](float f) -> uint32_t {
        // Written as a negated comparison so that not-a-number, which fails each comparison, lands
        // here too. The upper test is needed because converting a float beyond the range of
        // uint32_t is undefined; 4294967040 is the largest float below 2^32.
        if (!(f > 0.0f))
            return 0;
        return f >= 4294967040.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(f);
    };
    SetTextureTile(count(v.x), count(v.y), count(v.z), count(v.w));
}

void UIPicture::SetTextureMapping(float sx, float sy, float ox, float oy)
{
    PostMapping(Vector(sx, sy, 1, 1), Vector(ox, oy, 0, 0));
}

void UIPicture::SetMappingExtent(const Vector& extent)
{
    const float values[4] = {extent.x, extent.y, extent.z, extent.w};
    PostCommand(&UICommandEntry<&UIPicture::ExecutePictureCommand>, UICOMMAND_PICTURE_EXTENT, this, values,
                sizeof(values));
}

void UIPicture::SetMappingVector(const Vector& origin)
{
    const float values[4] = {origin.x, origin.y, origin.z, origin.w};
    PostCommand(&UICommandEntry<&UIPicture::ExecutePictureCommand>, UICOMMAND_PICTURE_ORIGIN, this, values,
                sizeof(values));
}

// The channel is not tested here but when drawing: a negative one draws at once, and one past the
// last gathering channel draws nothing.
void UIPicture::SetRenderGatheringChannel(int32_t channel)
{
    PostCommand(&UICommandEntry<&UIPicture::ExecutePictureCommand>, UICOMMAND_PICTURE_CHANNEL, this, &channel, 4);
}

void UIPicture::SetCornerColors(const Vector colors[4])
{
    float values[16];
    for (int i = 0; i < 4; ++i)
    {
        values[i * 4 + 0] = colors[i].x;
        values[i * 4 + 1] = colors[i].y;
        values[i * 4 + 2] = colors[i].z;
        values[i * 4 + 3] = colors[i].w;
    }
    PostCommand(&UICommandEntry<&UIPicture::ExecutePictureCommand>, UICOMMAND_PICTURE_CORNERCOLORS, this, values,
                sizeof(values));
}

void UIPicture::ExecutePictureCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    // Commands outside this range belong to the base class. A new picture command needs a number
    // inside it, or it will not reach the switch below.
    if (command < UICOMMAND_PICTURE_TEXTURE || command > UICOMMAND_PICTURE_CORNERCOLORS)
    {
        UIElement::ExecuteRenderCommand(element, command, stream);
        return;
    }
    UIPicture* picture = static_cast<UIPicture*>(element);
    if (!BR_CHECK(picture))
        return;
    switch (command)
    {
    case UICOMMAND_PICTURE_TEXTURE:
    {
        const uint32_t slot = stream.Get<uint32_t>();
        DeviceTexture* texture = stream.GetPointer<DeviceTexture>();
        const uint32_t sampler = stream.Get<uint32_t>();
        if (stream.HasFailed() || !BR_CHECK(slot < 2 && "index<_countof(_TextureInterfaces)"))
            break;
        // The render side holds its own reference: the picture keeps showing
        // the texture after the game side let its resource go.
        if (texture)
            texture->AddRef();
        // The new reference is taken before the old one is dropped, because both can be the same
        // texture: SetSteamTexture posts the current one again. The other order could free it in
        // between.
        BrenilRenderer::SafeRelease(picture->_Textures[slot]);
        picture->_Textures[slot] = texture;
        picture->_Samplers[slot] = sampler;
        break;
    }
    case UICOMMAND_PICTURE_MAPPING:
        picture->_Extent = ReadVector(stream);
        picture->_Origin = ReadVector(stream);
        break;
    case UICOMMAND_PICTURE_CHANNEL:
        picture->_Channel = stream.Get<int32_t>();
        break;
    case UICOMMAND_PICTURE_EXTENT:
        picture->_Extent = ReadVector(stream);
        break;
    case UICOMMAND_PICTURE_ORIGIN:
        picture->_Origin = ReadVector(stream);
        break;
    case UICOMMAND_PICTURE_CORNERCOLORS:
    {
        // Four white corners would multiply the colour by 1, so they switch the four-colour path
        // off and RenderDraw uses the plain quad. All four are read in any case; the flag only
        // skips comparisons.
        bool white = true;
        for (Vector& corner : picture->_CornerColors)
        {
            corner = ReadVector(stream);
            white = white && corner.x == 1.0f && corner.y == 1.0f && corner.z == 1.0f && corner.w == 1.0f;
        }
        picture->_CornerColorsOn = !white;
        break;
    }
    default:
        break;
    }
}

void UIPicture::RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity)
{
    const uint32_t shader = _Textures[0] ? UIPIPELINESTATE_TEXSHADER : UIPIPELINESTATE_NOTEXSHADER;
    if (_Channel < 0)
    {
        // Drawn at once: the texture with its own filtering, or a plain quad.
        if (_Textures[0])
            RenderDrawImmediate(drawMatrix, color, parity, _Textures[0], IMMEDIATE_SAMPLER, &_Extent, &_Origin);
        else
            UIElement::RenderDraw(drawMatrix, color, parity);
        return;
    }
    if (!BR_CHECK(_Channel < static_cast<int32_t>(UIRENDERGATHERING_CHANNELS) &&
                  "_RenderGatheringChannel<_countof(gUIRenderGatheringChannels)"))
        return;
    Matrix scale, quad;
    // Stretches a unit quad to the element's size before the draw matrix places it.
    scale.LoadScale3(_Size.x, _Size.y, 1.0f);
    quad.Mul(drawMatrix, scale);
    UIRenderGathering& channel = gUIRenderGatheringChannels[_Channel];
    // The state goes to the channel before the quad it applies to. A blend mode outside the known
    // range is drawn as alpha.
    channel.SetState(_BlendMode < BLEND_BLENDCOUNT ? _BlendMode : BLEND_ALPHA, shader, _Textures[0], _Samplers[0],
                     _Textures[1], _Samplers[1]);
    if (!_CornerColorsOn)
    {
        channel.AddQuad(quad, color, parity, _Extent, _Origin);
        return;
    }
    // Each corner takes the element's colour times its own, so fading still works: alpha 0.5 with
    // a corner alpha of 0.5 gives 0.25.
    Vector corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = Vector(color.x * _CornerColors[i].x, color.y * _CornerColors[i].y, color.z * _CornerColors[i].z,
                            color.w * _CornerColors[i].w);
    channel.AddQuadFourColours(quad, corners, parity, _Extent, _Origin);
}

// ---------------------------------------------------------------------------
// UIRoundedRect

UIRoundedRect::UIRoundedRect()
{
    // Nothing else knows the element yet: both words change without a command.
    Flags |= UIFLAG_TRANSPARENT | UIFLAG_HIERARCHICALANCHOR;
    _Flags |= UIFLAG_TRANSPARENT | UIFLAG_HIERARCHICALANCHOR;
    for (uint32_t i = 0; i < PART_COUNT; ++i)
    {
        UIPicture* part = new UIPicture();
        part->SetColorMode(UICOLOR_MULTIPLYBYPARENTCOLOR);
        // The parts up to the bottom band are the straight pieces. With an extent of 0 each point
        // of such a band reads the same place in the texture and it comes out in one colour, while
        // the corners after them show the whole image.
        if (i <= PART_BOTTOMBAND)
            part->SetMappingExtent(Vector(0.0f, 0.0f, 0.0f, 0.0f));
        part->SetRenderGatheringChannel(0);
        AddChild(part);
        Parts[i] = part;
    }
    LuaClassName = "UIRoundedRect";
}

void UIRoundedRect::SetCornerTexture(const char* name)
{
    for (UIPicture* part : Parts)
        if (part)
            part->SetTexture(name, 0, -1);
}

void UIRoundedRect::SetCornerRadius(float radius)
{
    PostCommand(&UICommandEntry<&UIRoundedRect::ExecuteRoundedRectCommand>, UICOMMAND_ROUNDEDRECT_RADIUS, this,
                &radius, 4);
}

void UIRoundedRect::ExecuteRoundedRectCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    if (command != UICOMMAND_ROUNDEDRECT_RADIUS)
    {
        UIElement::ExecuteRenderCommand(element, command, stream);
        return;
    }
    UIRoundedRect* rect = static_cast<UIRoundedRect*>(element);
    rect->_Radius = stream.Get<float>();
    // Lays the parts out again for the unchanged size, as the radius is used only there.
    rect->RenderSetSize(rect->_Size);
}

// Runs on the render side and places the parts there directly, without commands. For 200 by 100
// and a radius of 20, the top band is 160 by 20 at (20, 0), the middle one 200 by 60 at (0, 20),
// and the bottom right corner sits at (180, 80). One corner image serves all four: it is drawn
// unturned at the bottom right and turned about its own origin elsewhere, so the top left one is
// placed at (20, 20) and reaches back to (0, 0).
void UIRoundedRect::RenderSetSize(const Vector& size)
{
    UIElement::RenderSetSize(size);
    const float r = std::min(std::min(size.x, size.y), _Radius);
    // The rows must stay in the order of Parts, because the loop below pairs them by index.
    const struct
    {
        float X, Y, W, H, Angle;
    } layout[PART_COUNT] = {
        {r, 0.0f, size.x - 2 * r, r, 0.0f},            // top band
        {0.0f, r, size.x, size.y - 2 * r, 0.0f},       // middle band
        {r, size.y - r, size.x - 2 * r, r, 0.0f},      // bottom band
        {r, r, r, r, 180.0f},                          // top left
        {size.x - r, r, r, r, -90.0f},                 // top right
        {r, size.y - r, r, r, 90.0f},                  // bottom left
        {size.x - r, size.y - r, r, r, 0.0f},          // bottom right
    };
    for (uint32_t i = 0; i < PART_COUNT; ++i)
    {
        UIPicture* part = Parts[i];
        if (!part)
            continue;
        part->RenderSetSize(Vector(layout[i].W, layout[i].H, 0.0f, 0.0f));
        part->SetRenderRotation(Vector(0.0f, 0.0f, layout[i].Angle, 1.0f));
        part->SetRenderPosition(Vector(layout[i].X, layout[i].Y, 0.0f, 1.0f));
    }
}

// ---------------------------------------------------------------------------
// UIBlur

UIBlur::UIBlur()
{
    _BlendMode = BLEND_NONE;
    _ShaderSelector = 3;
    Flags |= UIFLAG_DRAWPENDINGUIELEMENTSBEFORE;
    _Flags |= UIFLAG_DRAWPENDINGUIELEMENTSBEFORE;
    LuaClassName = "UIBlur";
}

void UIBlur::SetBlurParams(float softness, uint32_t passCount)
{
    uint8_t record[8];
    std::memcpy(record, &softness, 4);
    std::memcpy(record + 4, &passCount, 4);
    PostCommand(&UICommandEntry<&UIBlur::ExecuteBlurCommand>, UICOMMAND_BLUR_PARAMS, this, record, sizeof(record));
}

void UIBlur::SetSaturation(float saturation)
{
    PostCommand(&UICommandEntry<&UIBlur::ExecuteBlurCommand>, UICOMMAND_BLUR_SATURATION, this, &saturation, 4);
}

bool UIBlur::PlayReaction(uint32_t reaction, bool immediate)
{
    // The blurred image is asked for before the base class starts the reaction that shows the
    // element.
    if (reaction == UIREACTION_SHOW)
        gPostprocessManager.RequestBlurredImageRefresh(2.0f);
    return UIElement::PlayReaction(reaction, immediate);
}

void UIBlur::ExecuteBlurCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    UIBlur* blur = static_cast<UIBlur*>(element);
    switch (command)
    {
    case UICOMMAND_BLUR_PARAMS:
        blur->_Softness = stream.Get<float>();
        blur->_PassCount = stream.Get<uint32_t>();
        break;
    case UICOMMAND_BLUR_SATURATION:
        blur->_Saturation = stream.Get<float>();
        // Shader 4 changes the saturation; 3 shows the blur as it is.
        blur->_ShaderSelector = std::fabs(blur->_Saturation - 1.0f) > 0.001f ? 4u : 3u;
        break;
    default:
        UIElement::ExecuteRenderCommand(element, command, stream);
        break;
    }
}

void UIBlur::RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity)
{
    // The device keeps its blur image ready; without one there is nothing to show.
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    DeviceTexture* texture = device ? device->GetBlurTexture() : nullptr;
    if (!texture)
        return;
    // The blurred image is read at the pixel's own screen position: the
    // inverse screen size turns pixel positions into texture coordinates.
    uint32_t width = 0, height = 0;
    device->GetRenderTargetSize(RENDERTARGET_SCREEN, width, height);
    // Two groups of four floats: the inverse screen size first, the saturation at the start of the
    // second. At 1920 by 1080, pixel column 960 becomes coordinate 0.5. A size of 0 gives 0 in
    // place of a division by zero.
    alignas(16) float pixel[8] = {width ? 1.0f / float(width) : 0.0f, height ? 1.0f / float(height) : 0.0f, 0.0f, 0.0f,
                                  _Saturation, 0.0f, 0.0f, 0.0f};
    RenderDrawImmediate(drawMatrix, color, parity, texture, 11, nullptr, nullptr, pixel, sizeof(pixel));
}

// ---------------------------------------------------------------------------
// UIVideo

UIVideo::UIVideo()
{
    _ShaderSelector = UIPIPELINESTATE_VIDEOSHADER;
    Flags |= UIFLAG_DRAWPENDINGUIELEMENTSBEFORE;
    _Flags |= UIFLAG_DRAWPENDINGUIELEMENTSBEFORE;
}

// Draws nothing until the video has a state and a Y texture. The picture comes in three planes: U
// and V are bound to slots 1 and 2 here, while Y goes through RenderDrawImmediate as the element's
// own texture.
void UIVideo::RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity)
{
    VideoEngine* video = gVideoEngine.GetVideoSource();
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device || !video->GetVideoState() || !video->GetTextureY())
        return;
    const float width = static_cast<float>(video->GetFrameWidth());
    // Mobile devices crop the decoder's 32-texel margin on the right.
    const Vector extent(device->IsMobileDevice() && width > 32.0f ? (width - 32.0f) / width : 1.0f, 1.0f, 1.0f, 1.0f);
    static const float kClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device->BeginPass(26, kClear, 0);
    device->SetTexture(1, video->GetTextureU(), 7);
    device->SetTexture(2, video->GetTextureV(), 7);
    RenderDrawImmediate(drawMatrix, color, parity, video->GetTextureY(), 7, &extent, nullptr);
    device->EndPass(26);
}

// ---------------------------------------------------------------------------
// UIPictureAtlas

UIPictureAtlas::UIPictureAtlas() { LuaClassName = "UIPicture"; }

UIPictureAtlas::~UIPictureAtlas()
{
    delete[] _Vertices;
    _Vertices = nullptr;
}

// The table is indexed by the type value and gives the floats of one item. An unknown type gives
// 0, which the callers take as a reason to refuse the data.
uint32_t UIPictureAtlas::GetFloatsPerItem(uint32_t type)
{
    static const uint32_t kFloats[] = {3, 2, 4};
    return type < 3 ? kFloats[type] : 0;
}

// Here count is a number of floats, not of items: 12 floats with 3 per item are 4 items. A count
// that leaves a partial item is refused. fillCount may be larger than the number of items, in
// which case they repeat.
void UIPictureAtlas::SetAtlasData(uint32_t type, int32_t offset, int32_t fillCount, const float* numbers,
                                  uint32_t count)
{
    if (!numbers || count == 0)
        return;
    const uint32_t perItem = GetFloatsPerItem(type);
    if (!BR_CHECK(perItem != 0 && (count % perItem) == 0))
        return;
    PostAtlasData(type, offset, fillCount, numbers, static_cast<int32_t>(count / perItem));
}

void UIPictureAtlas::PostAtlasData(uint32_t type, int32_t offset, int32_t fillCount, const float* data,
                                   int32_t sourceCount)
{
    BR_ASSERT(offset >=0 && fillCount > 0);
    const uint32_t perItem = GetFloatsPerItem(type);
    BR_ASSERT(perItem != 0 && "!\"unknown data type for PictureAtlas\"");
    // A negative count means one source item for each vertex to fill.
    if (sourceCount < 0)
        sourceCount = fillCount;
    // Nothing to repeat, a range the vertex array cannot hold, or more data
    // than one command carries: the render side would read past its data.
    const uint32_t bytes = perItem * 4u * static_cast<uint32_t>(sourceCount > 0 ? sourceCount : 0);
    // The sum is made in 64 bits, as an offset and a fill count near the top of int32_t would
    // overflow before the comparison with MAX_VERTICES.
    if (!data || sourceCount <= 0 || offset < 0 || fillCount <= 0 || perItem == 0 ||
        static_cast<int64_t>(offset) + fillCount > MAX_VERTICES || 16u + bytes > UICOMMAND_MAX_DATA)
        return;
    DynArray<uint8_t> record;
    record.Resize(static_cast<int>(16 + bytes));
    // This order is what ExecuteAtlasCommand reads back; the items follow directly after the 16
    // bytes.
    const int32_t header[4] = {static_cast<int32_t>(type), offset, fillCount, sourceCount};
    std::memcpy(record.GetData(), header, 16);
    std::memcpy(record.GetData() + 16, data, bytes);
    PostCommand(&UICommandEntry<&UIPictureAtlas::ExecuteAtlasCommand>, UICOMMAND_PICTUREATLAS_DATA, this,
                record.GetData(), static_cast<uint32_t>(record.Size()));
}

void UIPictureAtlas::ExecuteAtlasCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    if (command != UICOMMAND_PICTUREATLAS_DATA)
    {
        ExecutePictureCommand(element, command, stream);
        return;
    }
    UIPictureAtlas* atlas = static_cast<UIPictureAtlas*>(element);
    int32_t header[4] = {0, 0, 0, 0};
    stream.Read(header, sizeof(header));
    const uint32_t type = static_cast<uint32_t>(header[0]);
    const int32_t offset = header[1], fillCount = header[2], sourceCount = header[3];
    const uint32_t perItem = GetFloatsPerItem(type);
    if (stream.HasFailed() || perItem == 0 || sourceCount <= 0 || offset < 0 || fillCount <= 0 ||
        static_cast<int64_t>(offset) + fillCount > MAX_VERTICES)
        return;
    // A stream with fewer bytes than the header promises gives null, and the atlas stays as it
    // was.
    const uint8_t* bytes = stream.Take(perItem * 4u * static_cast<uint32_t>(sourceCount));
    if (!bytes)
        return;
    // The array grows to the highest vertex written and does not shrink. With 8 vertices, filling
    // 4 from offset 12 makes 16; the first 8 are copied over and 8 to 11 stay zero until a command
    // writes them.
    const int32_t needed = offset + fillCount;
    if (needed > atlas->_VertexCount)
    {
        if (needed > atlas->_Capacity)
        {
            // Grown vertices start zeroed.
            UIVertex* grown = new UIVertex[needed]();
            if (atlas->_VertexCount)
                std::memcpy(grown, atlas->_Vertices, sizeof(UIVertex) * static_cast<size_t>(atlas->_VertexCount));
            delete[] atlas->_Vertices;
            atlas->_Vertices = grown;
            atlas->_Capacity = needed;
        }
        atlas->_VertexCount = needed;
    }
    // The source repeats until fillCount vertices are written: one colour with a fill count of 8
    // tints two quads, and four texture coordinates with a fill count of 12 serve three. Only the
    // field of this type changes, so positions, coordinates and colours can arrive in separate
    // commands.
    for (int32_t i = 0; i < fillCount; ++i)
    {
        const uint8_t* item = bytes + static_cast<size_t>(i % sourceCount) * perItem * 4u;
        UIVertex& v = atlas->_Vertices[offset + i];
        float* field = type == PICTUREATLAS_POSITION3 ? v.Position : (type == PICTUREATLAS_MAPPING2 ? v.UV : v.Color);
        std::memcpy(field, item, perItem * 4u);
    }
}

// The vertices are used only with a valid gathering channel; otherwise the base class handles the
// element as a single picture.
void UIPictureAtlas::RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity)
{
    if (_Channel < 0 || _Channel >= static_cast<int32_t>(UIRENDERGATHERING_CHANNELS))
    {
        UIPicture::RenderDraw(drawMatrix, color, parity);
        return;
    }
    if (_VertexCount < 4)
        return;
    Matrix scale, quad;
    scale.LoadScale3(_Size.x, _Size.y, 1.0f);
    quad.Mul(drawMatrix, scale);
    const uint32_t shader = _Textures[0] ? UIPIPELINESTATE_TEXSHADER : UIPIPELINESTATE_NOTEXSHADER;
    UIRenderGathering& channel = gUIRenderGatheringChannels[_Channel];
    channel.SetState(_BlendMode < BLEND_BLENDCOUNT ? _BlendMode : BLEND_ALPHA, shader, _Textures[0], _Samplers[0],
                     _Textures[1], _Samplers[1]);
    // Four vertices make a quad, and a partial one at the end is left out: 10 vertices draw 8. The
    // batch of 256 is a multiple of 4, so no quad is split between two calls; 600 vertices go out
    // as 256, 256 and 88.
    const int32_t whole = _VertexCount - _VertexCount % 4;
    for (int32_t start = 0; start < whole; start += 256)
        channel.AddVertices(quad, _Vertices + start, static_cast<uint32_t>(std::min(256, whole - start)));
}

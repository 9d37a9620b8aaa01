// UIPicture: a textured quad of the element's size, with two texture slots,
// tiling and texture mapping, drawn through a gathering channel (or at once).
// The game side holds the texture resources; the render side the device
// textures, sampler states, mapping extent and origin, set by the picture
// commands.
#pragma once

#include <cstdint>

#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"

class DeviceTexture;
class ResourceTexture;
struct UIVertex;

enum : uint32_t
{
    UICOMMAND_PICTURE_TEXTURE = 37,
    UICOMMAND_PICTURE_MAPPING = 38,
    UICOMMAND_PICTURE_CHANNEL = 39,
    UICOMMAND_PICTURE_EXTENT = 40,
    UICOMMAND_PICTURE_ORIGIN = 41,
    UICOMMAND_PICTURE_CORNERCOLORS = 42,
};

class UIPicture : public UIElement
{
public:
    static constexpr uint32_t DEFAULT_SAMPLER = 7;     // clamped in u and v, linear
    static constexpr uint32_t IMMEDIATE_SAMPLER = 11;  // clamped, filtered between mipmaps

    UIPicture();
    ~UIPicture() override;
    // Scripts' constructor: the element belongs to the engine.
    static UIPicture* Construct() { return new UIPicture(); }
    void OnRemove() override;
    bool IsUIPicture() const override { return true; }

    // The texture resource of that name in slot 0 or 1, loaded and waited
    // for; sampler state -1 is the default. A null or unknown name only
    // empties the slot: nothing is posted, so the picture keeps showing what
    // it showed. Other slots are ignored.
    void SetTexture(const char* name, uint32_t slot = 0, int32_t samplerState = -1);
    // A platform avatar image for the handle; this platform has none, so the
    // picture shows its slot-0 texture again (sampler state 3).
    void SetSteamTexture(int32_t handle, int32_t second);
    int32_t GetAvatarId() const { return AvatarId; }
    int32_t GetAvatarState() const { return AvatarState; }
    // Tile (x, y) of a countX x countY grid, within scale and origin.
    void SetTextureTile(uint32_t x, uint32_t y, uint32_t countX, uint32_t countY,
                        const Vector& scale = Vector(1, 1, 1, 1), const Vector& origin = Vector(0, 0, 0, 0));
    // Tile `tileIndex` of the recipe's grid: column index mod the recipe's
    // tile columns, row index div them; column index and row 0 when the
    // element has no recipe or the recipe no columns.
    void SetTextureTile(uint32_t tileIndex);
    // SetTextureTile with (x, y, countX, countY) taken from v's four components.
    void SetTextureTileVec(const Vector& v);
    void SetTextureMapping(float sx = 1.0f, float sy = 1.0f, float ox = 0.0f, float oy = 0.0f);
    // The texture-coordinate extent alone, or the origin alone.
    void SetMappingExtent(const Vector& extent);
    void SetMappingVector(const Vector& origin);
    // 0 to 3, or -1 for an immediate draw.
    void SetRenderGatheringChannel(int32_t channel);
    // Four linear colours multiplied into the quad's corners, in the order
    // of the quad's corners (white: the element's colour alone).
    void SetCornerColors(const Vector colors[4]);
    ResourceTexture* GetTextureResource(uint32_t slot) const { return slot < 2 ? Textures[slot] : nullptr; }

    // Render side.
    static void ExecutePictureCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    void RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity) override;
    const Vector& GetRenderMappingExtent() const { return _Extent; }
    const Vector& GetRenderMappingOrigin() const { return _Origin; }
    DeviceTexture* GetRenderTexture(uint32_t slot) const { return slot < 2 ? _Textures[slot] : nullptr; }
    const Vector& GetRenderCornerColor(uint32_t corner) const { return _CornerColors[corner & 3]; }

private:
    void PostMapping(const Vector& extent, const Vector& origin);
    void PostTexture(uint32_t slot, ResourceTexture* texture, uint32_t sampler);

protected:
    ResourceTexture* Textures[2] = {nullptr, nullptr};
    int32_t AvatarId = -1;
    int32_t AvatarState = 0;
    DeviceTexture* _Textures[2] = {nullptr, nullptr};
    uint32_t _Samplers[2] = {0, 0};
    Vector _Extent = Vector(1, 1, 1, 1);
    Vector _Origin = Vector(0, 0, 0, 0);
    int32_t _Channel = -1;  // -1: drawn at once, not gathered
    Vector _CornerColors[4] = {Vector(1, 1, 1, 1), Vector(1, 1, 1, 1), Vector(1, 1, 1, 1), Vector(1, 1, 1, 1)};
    bool _CornerColorsOn = false;
};

enum : uint32_t
{
    UICOMMAND_PICTUREATLAS_DATA = 43,
    PICTUREATLAS_POSITION3 = 0,
    PICTUREATLAS_MAPPING2 = 1,
    PICTUREATLAS_COLOR4 = 2,
};

// A picture that draws many sub-rectangles of its texture: a render-side
// array of vertices (colour, position, texture coordinates) filled piece by
// piece and drawn as whole quads in the element's space (unit square = size).
class UIPictureAtlas : public UIPicture
{
public:
    static constexpr int32_t MAX_VERTICES = 65536;

    UIPictureAtlas();
    ~UIPictureAtlas() override;
    static UIPictureAtlas* Construct() { return new UIPictureAtlas(); }

    // Floats per item of a data type (position 3, mapping 2, colour 4); 0 for others.
    static uint32_t GetFloatsPerItem(uint32_t type);
    // `numbers` holds whole items of the type; nothing for none.
    void SetAtlasData(uint32_t type, int32_t offset, int32_t fillCount, const float* numbers, uint32_t count);
    // Fills vertices offset .. offset + fillCount - 1 with the items, repeated
    // (a negative source count means the fill count). Refused (nothing
    // posted) without items, past MAX_VERTICES or beyond one command.
    void PostAtlasData(uint32_t type, int32_t offset, int32_t fillCount, const float* data, int32_t sourceCount);

    // Render side.
    static void ExecuteAtlasCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    void RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity) override;
    int32_t GetRenderVertexCount() const { return _VertexCount; }
    const UIVertex* GetRenderVertices() const { return _Vertices; }

private:
    UIVertex* _Vertices = nullptr;  // owned, _Capacity entries
    int32_t _VertexCount = 0;
    int32_t _Capacity = 0;
};

enum : uint32_t
{
    UICOMMAND_ROUNDEDRECT_RADIUS = 72,
    UICOMMAND_BLUR_PARAMS = 73,
    UICOMMAND_BLUR_SATURATION = 74,
};

// A rectangle with rounded corners: three bands (top, middle, bottom) and
// four corner pictures showing one corner texture, laid out by the render
// side whenever the size or the radius changes.
class UIRoundedRect : public UIElement
{
public:
    enum : uint32_t
    {
        PART_TOPBAND = 0,
        PART_MIDDLEBAND = 1,
        PART_BOTTOMBAND = 2,
        PART_TOPLEFT = 3,
        PART_TOPRIGHT = 4,
        PART_BOTTOMLEFT = 5,
        PART_BOTTOMRIGHT = 6,
        PART_COUNT = 7,
    };

    UIRoundedRect();
    static UIRoundedRect* Construct() { return new UIRoundedRect(); }

    // The texture of every part (the bands show it with a zero extent).
    void SetCornerTexture(const char* name);
    void SetCornerRadius(float radius);
    UIPicture* GetPart(uint32_t part) const { return part < PART_COUNT ? Parts[part] : nullptr; }

    // Render side.
    static void ExecuteRoundedRectCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    void RenderSetSize(const Vector& size) override;
    float GetRenderCornerRadius() const { return _Radius; }

private:
    UIPicture* Parts[PART_COUNT] = {};  // children, made by the constructor
    float _Radius = 0.0f;
};

// A rectangle showing the blurred picture behind the UI, optionally with
// its saturation changed.
class UIBlur : public UIElement
{
public:
    UIBlur();
    static UIBlur* Construct() { return new UIBlur(); }

    void SetBlurParams(float softness, uint32_t passCount);
    void SetSaturation(float saturation);
    // Showing the pane first asks the postprocess chain for a fresh blurred
    // picture of the screen.
    bool PlayReaction(uint32_t reaction, bool immediate) override;

    // Render side.
    static void ExecuteBlurCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    void RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity) override;
    float GetRenderSoftness() const { return _Softness; }
    uint32_t GetRenderPassCount() const { return _PassCount; }
    float GetRenderSaturation() const { return _Saturation; }

private:
    float _Softness = 4.0f;
    uint32_t _PassCount = 1;
    float _Saturation = 1.0f;
};

// A rectangle showing the frame of the video that plays (VideoEngine),
// drawn at once from its three plane textures; nothing while no frame is
// ready.
class UIVideo : public UIElement
{
public:
    UIVideo();
    static UIVideo* Construct() { return new UIVideo(); }

    // Render side.
    void RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity) override;
};

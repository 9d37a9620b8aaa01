// The OpenGL device's frame and resources: buffers, textures and samplers,
// render targets, shaders, the program cache and depth-stencil states. The
// drawing half is in RenderingDeviceOpenGLBaseDraw.cpp.
#include "Engine/Graphics/RenderingDeviceOpenGLBase.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Graphics/OpenGLCalls.h"
#include "Engine/Graphics/ShaderManager.h"

// Works on true arrays only; for a pointer it would divide the pointer's size by the element's.
// For the three entries of stencilOpMap it gives 12 / 4 = 3.
#define _countof(array) (sizeof(array) / sizeof((array)[0]))

// Set by the constructor and cleared by the destructor, so it is null while no device exists.
RenderingDeviceOpenGLBase* RenderingDeviceOpenGLBase::Instance = nullptr;
// Static, yet it describes the context: Init switches the attribute arrays off and zeroes this
// together, and the two have to stay in step.
uint16_t RenderingDeviceOpenGLBase::EnabledVertexAttributes = 0;
// Indexed by blend mode. The constructor fills it, so its rows are all zero until a device has
// been made.
RenderingDeviceOpenGLBase::BlendTableEntry RenderingDeviceOpenGLBase::BlendTable[BLEND_BLENDCOUNT];

namespace
{
// Depth and stencil comparison codes, and stencil operations.
const uint32_t testFuncMap[] = {GL_ALWAYS, GL_EQUAL, GL_LEQUAL, GL_GEQUAL, GL_NOTEQUAL};
// The position in the table is the code used in DepthStencilStateDesc, so entries cannot be
// reordered: code 2 becomes GL_REPLACE. Entry 0 is also the fallback for a code out of range.
const uint32_t stencilOpMap[] = {GL_KEEP, GL_ZERO, GL_REPLACE};

// Attribute names bound to locations 0 to 14 before every link.
const char* const kAttributeNames[] = {"Position", "BlendWeight", "BlendIndices", "Normal", "Color",
                                       "Tangent",  "Binormal",    "UV0",          "UV1",    "UV2",
                                       "UV3",      "UV4",         "UV5",          "UV6",    "UV7"};
// LinkProgram uses the index in the table as the attribute location, so a missing or extra name
// would leave the two sides disagreeing. The 15 names cover locations 0 to 14.
static_assert(_countof(kAttributeNames) == VERTEXATTRIB_UVMAX + 1, "one name per location");

// Each prelude is exactly one line long. CreateShader passes that count to LogCompileErrors, which
// subtracts it from reported line numbers, so adding a line here means changing the count there.
const char kVertexPrelude[] = "#define MOBILE_VERTEX_SHADER \n";
const char kPixelPrelude[] = "#define MOBILE_PIXEL_SHADER \n";

// Drops errors left by earlier calls, so that the next check sees only its own.
void ClearGLErrors()
{
    // GetError returns one recorded error at a time, hence the loop. The limit of 16 keeps it from
    // spinning forever if the driver reports an error on every call.
    for (int i = 0; i < 16 && GL::GetError() != GL_NO_ERROR; ++i)
    {
    }
}

uint32_t TextureTarget(const GLTexture* texture) { return texture->IsCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }

// Indexed by the SAMPLERPARAMETER slots, in the same order as GLTexture::SamplerParameters; the
// two orders must match.
const uint32_t kSamplerParameterNames[4] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MAG_FILTER,
                                            GL_TEXTURE_MIN_FILTER};
}  // namespace

// Makes no GL calls; everything that needs a context waits for Init.
RenderingDeviceOpenGLBase::RenderingDeviceOpenGLBase()
{
    // A row holds the blend equation, the source factor, the destination factor and a flag that is
    // false only for BLEND_NONE. With BLEND_ALPHA, a source of 0.8 at alpha 0.25 over 0.4 gives
    // 0.8 * 0.25 + 0.4 * 0.75 = 0.5.
    BlendTable[BLEND_NONE] = {GL_FUNC_ADD, GL_ONE, GL_ZERO, false};
    BlendTable[BLEND_ALPHA] = {GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true};
    BlendTable[BLEND_ADD] = {GL_FUNC_ADD, GL_ONE, GL_ONE, true};
    BlendTable[BLEND_ADDALPHA] = {GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE, true};
    BlendTable[BLEND_INVALPHA] = {GL_FUNC_ADD, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, true};
    BlendTable[BLEND_SUBTRACT] = {GL_FUNC_SUBTRACT, GL_ONE, GL_ONE, true};
    // The source is scaled by the destination colour and the destination term drops out: 0.5 over
    // 0.6 gives 0.3. The inverse form below keeps the destination times one minus the source.
    BlendTable[BLEND_MULTIPLY] = {GL_FUNC_ADD, GL_DST_COLOR, GL_ZERO, true};
    BlendTable[BLEND_INVMULTIPLY] = {GL_FUNC_ADD, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, true};
    // GL ignores the factors for the minimum and maximum equations; GL_ONE only fills the columns.
    BlendTable[BLEND_MIN] = {GL_MIN_EXT, GL_ONE, GL_ONE, true};
    BlendTable[BLEND_MAX] = {GL_MAX_EXT, GL_ONE, GL_ONE, true};
    BR_ASSERT(!Instance && "One OpenGL device at a time");
    Instance = this;
}

RenderingDeviceOpenGLBase::~RenderingDeviceOpenGLBase()
{
    Programs.Reset();
    // The constructor overwrites Instance, so a device that is no longer the registered one must
    // not clear the pointer to its successor.
    if (Instance == this)
        Instance = nullptr;
}

// ---------------------------------------------------------------------------
// Device

bool RenderingDeviceOpenGLBase::Init()
{
    // GetString returns null when no context is current, and passing null to %s is undefined,
    // hence the empty string in the print.
    const char* renderer = GetRendererName();
    GameConsole::Print(1, 5, "GL renderer: %s", renderer ? renderer : "");
    if (const GLubyte* extensions = GL::GetString(GL_EXTENSIONS))
        GameConsole::Print(1, 5, "GL extensions %s", reinterpret_cast<const char*>(extensions));
    // A failed query writes nothing, so the zeros remain as the answer.
    GLint maxTextureSize = 0, maxVertexAttributes = 0, maxSamplers = 0;
    GL::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    GL::GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxVertexAttributes);
    GL::GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxSamplers);
    GameConsole::Print(1, 5, "Maximum texture size: %d", maxTextureSize);
    GameConsole::Print(1, 5, "Maximum vertex attributes: %d", maxVertexAttributes);
    GameConsole::Print(1, 5, "Maximum pixel shader samplers: %d", maxSamplers);
    // Brought into the range 0 to MAX_SAMPLERS: a negative answer becomes 0 and a larger one is
    // cut off. SetTexture ignores stages at or above this count.
    SamplerCount = maxSamplers < 0 ? 0 : (maxSamplers > static_cast<GLint>(MAX_SAMPLERS) ? MAX_SAMPLERS : maxSamplers);

    // Texture files hold tightly packed rows of any width.
    GL::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL's active unit and ActiveTextureStage must agree from the start, because
    // BindStageTextureName picks its cache entry by the latter while GL binds to the former.
    GL::ActiveTexture(GL_TEXTURE0);
    ActiveTextureStage = 0;
    // The context may have served another device or other code before: the
    // attribute arrays start off, and nothing of its state is taken as known.
    const uint32_t attributes = maxVertexAttributes < 0 ? 0u
                                : (static_cast<uint32_t>(maxVertexAttributes) < VERTEXATTRIB_COUNT
                                       ? static_cast<uint32_t>(maxVertexAttributes)
                                       : VERTEXATTRIB_COUNT);
    // Stops at the driver's own limit, since a location beyond it would raise a GL error. A driver
    // with 8 attributes gets locations 0 to 7 switched off.
    for (uint32_t location = 0; location < attributes; ++location)
        GL::DisableVertexAttribArray(location);
    EnabledVertexAttributes = 0;
    ForgetContextState();
    return true;
}

// ---------------------------------------------------------------------------
// The context's state

void RenderingDeviceOpenGLBase::ForgetContextState()
{
    // NaN differs from every number, itself included, so no requested clear value can match it by
    // accident.
    const float unknown = std::numeric_limits<float>::quiet_NaN();
    // The cached state starts over from its defaults; the floats and the per-stage array are then
    // marked unknown by hand. It has to be run whenever something else may have changed the
    // context, or the setters below would skip calls that are needed.
    Context = ContextState();
    for (float& value : Context.ClearColor)
        value = unknown;
    Context.ClearDepth = unknown;
    // Each stage has two entries, because GL keeps a separate binding per target: 0 for 2D and 1
    // for cube maps.
    for (auto& stage : Context.StageTextures)
        stage[0] = stage[1] = UNKNOWN_STATE;
    // -1 is no index of BlendTable, so it cannot be mistaken for a mode already set.
    CurrentBlendMode = -1;
    CurrentCullMode = -1;
}

void RenderingDeviceOpenGLBase::BindFrameBufferName(uint32_t name)
{
    // The cache is only right while binds go through this method. A direct GL bind elsewhere would
    // leave it stale, and a later bind could then be skipped by mistake.
    if (Context.FrameBuffer == name)
        return;
    GL::BindFramebuffer(GL_FRAMEBUFFER, name);
    Context.FrameBuffer = name;
}

void RenderingDeviceOpenGLBase::ForgetFrameBufferName(uint32_t name)
{
    // GL can hand a deleted name out again. If the old number stayed in the cache, binding the new
    // frame buffer of that number would be skipped. Name 0 is the default frame buffer, which is
    // never deleted.
    if (name && Context.FrameBuffer == name)
        Context.FrameBuffer = UNKNOWN_STATE;
}

void RenderingDeviceOpenGLBase::BindArrayBufferName(uint32_t name)
{
    if (Context.ArrayBuffer == name)
        return;
    GL::BindBuffer(GL_ARRAY_BUFFER, name);
    Context.ArrayBuffer = name;
}

void RenderingDeviceOpenGLBase::UseProgramName(uint32_t name)
{
    // Name 0 means no program, and is cached like the others.
    if (Context.Program == name)
        return;
    GL::UseProgram(name);
    Context.Program = name;
}

void RenderingDeviceOpenGLBase::BindStageTextureName(uint32_t target, uint32_t name)
{
    // Acts on the active unit, so the caller selects the stage first. If the recorded stage is out
    // of range there is no cache entry: the bind is then made every time and recorded nowhere.
    uint32_t* bound = nullptr;
    if (ActiveTextureStage < MAX_SAMPLERS)
        bound = &Context.StageTextures[ActiveTextureStage][target == GL_TEXTURE_CUBE_MAP ? 1 : 0];
    if (bound && *bound == name)
        return;
    GL::BindTexture(target, name);
    if (bound)
        *bound = name;
}

void RenderingDeviceOpenGLBase::SetSamplerParameter(GLTexture* texture, uint32_t target, uint32_t slot, uint32_t value)
{
    // GL stores these values with the texture object, so the cache lives in the texture and
    // survives rebinding to other stages. The texture must be bound to the target on the active
    // unit, since TexParameteri changes whatever is bound there.
    if (slot >= 4 || texture->SamplerParameters[slot] == value)
        return;
    GL::TexParameteri(target, kSamplerParameterNames[slot], static_cast<GLint>(value));
    texture->SamplerParameters[slot] = value;
}

void RenderingDeviceOpenGLBase::SetLinearClamp(GLTexture* texture, uint32_t target)
{
    // A new GL name: whatever the object held before is not on it.
    for (uint32_t& value : texture->SamplerParameters)
        value = 0;
    // The zeros above match none of the values sent here, so all four calls are made. The
    // minifying filter matters most: GL's default one expects mipmaps, and a texture with a single
    // level would count as incomplete. The texture has to be bound already.
    SetSamplerParameter(texture, target, SAMPLERPARAMETER_MAG_FILTER, GL_LINEAR);
    SetSamplerParameter(texture, target, SAMPLERPARAMETER_MIN_FILTER, GL_LINEAR);
    SetSamplerParameter(texture, target, SAMPLERPARAMETER_WRAP_S, GL_CLAMP_TO_EDGE);
    SetSamplerParameter(texture, target, SAMPLERPARAMETER_WRAP_T, GL_CLAMP_TO_EDGE);
}

void RenderingDeviceOpenGLBase::SetColorMask(bool r, bool g, bool b, bool a)
{
    // One bit per channel makes the four flags a single value to compare: red, green and blue
    // without alpha is 1 + 2 + 4 = 7.
    const uint32_t mask = (r ? 1u : 0u) | (g ? 2u : 0u) | (b ? 4u : 0u) | (a ? 8u : 0u);
    if (Context.ColorMask == mask)
        return;
    GL::ColorMask(r ? GL_TRUE : GL_FALSE, g ? GL_TRUE : GL_FALSE, b ? GL_TRUE : GL_FALSE, a ? GL_TRUE : GL_FALSE);
    Context.ColorMask = mask;
}

void RenderingDeviceOpenGLBase::SetDepthWriteMask(bool enable)
{
    // The cached value has three states, 0, 1 and UNKNOWN_STATE; the last equals neither request,
    // so the call goes out. The depth and stencil test switches below work the same way.
    if (Context.DepthMask == (enable ? 1u : 0u))
        return;
    GL::DepthMask(enable ? GL_TRUE : GL_FALSE);
    Context.DepthMask = enable ? 1u : 0u;
}

void RenderingDeviceOpenGLBase::SetStencilWriteMask(uint32_t mask)
{
    // Any 32-bit value is a legal mask, all ones included, so no value is left to mean unknown and
    // a separate flag says so.
    if (Context.StencilMaskKnown && Context.StencilMask == mask)
        return;
    GL::StencilMask(mask);
    Context.StencilMask = mask;
    Context.StencilMaskKnown = true;
}

void RenderingDeviceOpenGLBase::SetDepthTest(bool enable)
{
    if (Context.DepthTest == (enable ? 1u : 0u))
        return;
    if (enable)
        GL::Enable(GL_DEPTH_TEST);
    else
        GL::Disable(GL_DEPTH_TEST);
    Context.DepthTest = enable ? 1u : 0u;
}

void RenderingDeviceOpenGLBase::SetStencilTest(bool enable)
{
    if (Context.StencilTest == (enable ? 1u : 0u))
        return;
    if (enable)
        GL::Enable(GL_STENCIL_TEST);
    else
        GL::Disable(GL_STENCIL_TEST);
    Context.StencilTest = enable ? 1u : 0u;
}

// Only stores the values that a later Clear will use; nothing is cleared here.
void RenderingDeviceOpenGLBase::SetClearValues(const float color[4], float depth, int32_t stencil)
{
    // NaN (unknown) never compares equal, so the first call always sets.
    if (!(Context.ClearColor[0] == color[0] && Context.ClearColor[1] == color[1] && Context.ClearColor[2] == color[2] &&
          Context.ClearColor[3] == color[3]))
    {
        // The four components are one GL call, so a change in one of them sends them all.
        GL::ClearColor(color[0], color[1], color[2], color[3]);
        std::memcpy(Context.ClearColor, color, sizeof(Context.ClearColor));
    }
    if (!(Context.ClearDepth == depth))
    {
        GL::ClearDepthf(depth);
        Context.ClearDepth = depth;
    }
    // Like the stencil mask, the value needs its own known flag because every integer is legal.
    if (!Context.ClearStencilKnown || Context.ClearStencil != stencil)
    {
        GL::ClearStencil(stencil);
        Context.ClearStencil = stencil;
        Context.ClearStencilKnown = true;
    }
}

void RenderingDeviceOpenGLBase::Close()
{
    // Drops the device's hold on the current pipeline state before the base class closes down.
    SetPipelineState(nullptr);
    RenderingDeviceBase::Close();
    // Programs still listed at this point were never released by their owners and collected; they
    // are reported by count before the assertion, so the message is out first.
    if (Programs.Size())
    {
        GameConsole::PrintError(5, "Leaking %u shader programs", static_cast<unsigned>(Programs.Size()));
        BR_ASSERT(false);
    }
}

void RenderingDeviceOpenGLBase::ReleaseUnusedResources()
{
    RenderingDeviceBase::ReleaseUnusedResources();
    // The program list is walked and compacted under the shader manager's lock, which is held to
    // the end of the method.
    ScopedCriticalSection lock(gShaderManager.GetLock());
    // Compacts in place: kept never passes i, so no unread entry is overwritten. Reference counts
    // of 1, 0, 2 delete the middle program and leave two entries. The survivors keep their order,
    // which the binary search in GetProgram depends on.
    int kept = 0;
    GLProgram** programs = Programs.GetData();
    for (int i = 0; i < Programs.Size(); ++i)
    {
        if (programs[i]->ReferenceCount == 0)
            delete programs[i];
        else
            programs[kept++] = programs[i];
    }
    Programs.Resize(kept);
}

const char* RenderingDeviceOpenGLBase::GetRendererName()
{
    // The string belongs to GL and must not be freed; it is null without a current context.
    return reinterpret_cast<const char*>(GL::GetString(GL_RENDERER));
}

void RenderingDeviceOpenGLBase::BeginFrame(DeviceRenderTarget* target)
{
    SetPipelineState(nullptr);
    // Name 0 is the default frame buffer, so the clear below lands on the screen and not on the
    // last render target used.
    BindFrameBufferName(0);
    uint32_t width = 0, height = 0;
    GetRenderTargetSize(RENDERTARGET_SCREEN, width, height);
    SetFullViewport(width, height);
    // The depth test goes off beside the depth-stencil state: the next state
    // set must be applied again.
    SetDepthStencilState(nullptr);
    SetDepthTest(false);
    // Clear obeys the write masks, so a mask left over from the last draw of the previous frame
    // would keep channels from being cleared. The stencil and depth masks are opened for the same
    // reason, for clears later in the frame.
    SetColorMask(true, true, true, true);
    SetStencilWriteMask(0xFFFFFFFFu);
    SetDepthWriteMask(true);
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Depth 1 is the far end of the range. Depth and stencil values are set here, but only colour
    // is cleared by the call that follows.
    SetClearValues(kBlack, 1.0f, 0);
    GL::Clear(GL_COLOR_BUFFER_BIT);
    RenderingDeviceBase::BeginFrame(target);
}

void RenderingDeviceOpenGLBase::SetPolygonOffset(bool enable, float factor, float units)
{
    if (enable)
    {
        // The offset added to depth is factor times the polygon's depth slope plus units times the
        // smallest resolvable depth step. It is not cached and stays on until a call with enable
        // false, which ignores the two numbers.
        GL::Enable(GL_POLYGON_OFFSET_FILL);
        GL::PolygonOffset(factor, units);
    }
    else
    {
        GL::Disable(GL_POLYGON_OFFSET_FILL);
    }
}

void RenderingDeviceOpenGLBase::SetDepthMask(bool enable)
{
    // A reset of the render state: set whatever the cache believes.
    Context.DepthMask = UNKNOWN_STATE;
    SetDepthWriteMask(enable);
}

// Blocks until GL has completed every command issued so far, so it is costly within a frame.
void RenderingDeviceOpenGLBase::Finish() { GL::Finish(); }

// ---------------------------------------------------------------------------
// Buffers

DeviceVertexBuffer* RenderingDeviceOpenGLBase::CreateVertexBuffer(const void* data, uint32_t size, bool dynamic)
{
    GLVertexBuffer* buffer = new GLVertexBuffer();
    buffer->Size = size;
    buffer->Dynamic = dynamic;
    GL::GenBuffers(1, &buffer->ResourceId);
    BindArrayBufferName(buffer->ResourceId);
    // With null data GL reserves the storage and leaves its contents undefined. The dynamic flag
    // only picks the usage hint; the buffer can be refilled either way.
    GL::BufferData(GL_ARRAY_BUFFER, size, data, dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    // Unbinds again, so that a later array buffer call cannot hit this buffer by accident.
    BindArrayBufferName(0);
    return buffer;
}

DeviceIndexBuffer* RenderingDeviceOpenGLBase::CreateIndexBuffer(const void* data, uint32_t size, bool dynamic)
{
    GLIndexBuffer* buffer = new GLIndexBuffer();
    buffer->Size = size;
    buffer->Dynamic = dynamic;
    GL::GenBuffers(1, &buffer->ResourceId);
    // Borrows the binding that indexed draws read from and leaves CurrentIndexBufferName alone, so
    // the binding has to be restored after the upload. Without that, the next draw could take its
    // indices from the new buffer.
    GL::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->ResourceId);
    GL::BufferData(GL_ELEMENT_ARRAY_BUFFER, size, data, dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    RestoreIndexBufferBinding();
    return buffer;
}

void* RenderingDeviceOpenGLBase::LockVertexBuffer(DeviceVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    (void)buffer, (void)offset, (void)size, (void)flags;
    // This class offers no mapped access to its buffers: a lock asserts and the caller gets
    // nullptr. The matching unlock has nothing to do.
    BR_ASSERT(false);
    return nullptr;
}

void RenderingDeviceOpenGLBase::UnlockVertexBuffer(DeviceVertexBuffer* buffer) { (void)buffer; }

void* RenderingDeviceOpenGLBase::LockIndexBuffer(DeviceIndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    (void)buffer, (void)offset, (void)size, (void)flags;
    BR_ASSERT(false);
    return nullptr;
}

void RenderingDeviceOpenGLBase::UnlockIndexBuffer(DeviceIndexBuffer* buffer) { (void)buffer; }

void RenderingDeviceOpenGLBase::BindIndexBufferName(uint32_t name)
{
    // Always binds, without comparing first, and records the name that ForgetBufferName checks.
    GL::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    CurrentIndexBufferName = name;
}

void RenderingDeviceOpenGLBase::ForgetBufferName(uint32_t name)
{
    // GL may reuse a deleted name. If buffer 7 were deleted while cached and a new buffer received
    // the name 7, binding it would be skipped and its upload would go to no buffer.
    if (name && CurrentIndexBufferName == name)
        CurrentIndexBufferName = 0;
    // Deleting the bound array buffer binds 0.
    if (name && Context.ArrayBuffer == name)
        Context.ArrayBuffer = 0;
}

// ---------------------------------------------------------------------------
// Textures

bool RenderingDeviceOpenGLBase::GetTextureFormat(uint32_t format, uint32_t flags, GLTextureFormat& out)
{
    const bool sRGB = (flags & TEXTUREFORMATFLAG_SRGB) != 0;
    // Starting from the defaults leaves nothing from an earlier use of the structure. The
    // compressed cases fill in only the internal format and the Compressed flag, so callers must
    // test that flag before using PixelFormat, Type or BytesPerPixel.
    out = GLTextureFormat();
    switch (format)
    {
    case TEXTUREFORMAT_R8G8B8:
        // Unsized formats must agree in OpenGL ES: plain RGB without sRGB.
        out.InternalFormat = out.PixelFormat = sRGB ? GL_SRGB_EXT : GL_RGB;
        out.Type = GL_UNSIGNED_BYTE;
        out.BytesPerPixel = 3;
        return true;
    case TEXTUREFORMAT_A8R8G8B8:
    case TEXTUREFORMAT_A8B8G8R8:
        out.InternalFormat = sRGB ? GL_SRGB_ALPHA_EXT : GL_RGBA;
        out.PixelFormat = sRGB ? GL_SRGB_ALPHA_EXT : GL_BGRA_EXT;
        out.Type = GL_UNSIGNED_BYTE;
        out.BytesPerPixel = 4;
        return true;
    case TEXTUREFORMAT_R5G6B5:
        // 5-6-5 exists only as RGB, and never as sRGB.
        out.InternalFormat = out.PixelFormat = GL_RGB;
        out.Type = GL_UNSIGNED_SHORT_5_6_5;
        out.BytesPerPixel = 2;
        return true;
    case TEXTUREFORMAT_A4R4G4B4:
        // No sRGB form of the 16-bit types either.
        out.InternalFormat = out.PixelFormat = GL_RGBA;
        out.Type = GL_UNSIGNED_SHORT_4_4_4_4;
        out.BytesPerPixel = 2;
        return true;
    case TEXTUREFORMAT_A8:
        out.InternalFormat = out.PixelFormat = GL_ALPHA;
        out.Type = GL_UNSIGNED_BYTE;
        out.BytesPerPixel = 1;
        return true;
    case TEXTUREFORMAT_L8:
        out.InternalFormat = out.PixelFormat = GL_LUMINANCE;
        out.Type = GL_UNSIGNED_BYTE;
        out.BytesPerPixel = 1;
        return true;
    case TEXTUREFORMAT_A8L8:
        out.InternalFormat = out.PixelFormat = GL_LUMINANCE_ALPHA;
        out.Type = GL_UNSIGNED_BYTE;
        out.BytesPerPixel = 2;
        return true;
    case TEXTUREFORMAT_D24S8:
        // Depth has no sRGB form: the flag is ignored.
        out.InternalFormat = out.PixelFormat = GL_DEPTH_STENCIL_OES;
        out.Type = GL_UNSIGNED_INT_24_8_OES;
        out.BytesPerPixel = 4;
        return true;
    case TEXTUREFORMAT_D16:
        // Depth textures take unsigned integers in OpenGL ES.
        out.InternalFormat = out.PixelFormat = GL_DEPTH_COMPONENT;
        out.Type = GL_UNSIGNED_SHORT;
        out.BytesPerPixel = 2;
        return true;
    case TEXTUREFORMAT_PVRTC2:
        // At 2 bits per pixel there is no whole number of bytes per pixel, so none is given and
        // SetTextureData cannot work out the expected size.
        out.InternalFormat = sRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
        out.Compressed = true;
        return true;
    case TEXTUREFORMAT_PVRTC4:
    // With or without alpha, the 4-bit formats share one GL format, which has an alpha channel.
    case TEXTUREFORMAT_PVRTC4_ALPHA:
        out.InternalFormat = sRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
        out.Compressed = true;
        return true;
    default:
        // An unknown format leaves out at its defaults, and callers answer by marking their
        // texture as rejected.
        BR_ASSERT(false);
        return false;
    }
}

void RenderingDeviceOpenGLBase::RestoreStageBinding()
{
    // Uploads borrow the active stage to bind the texture they work on. This puts back what
    // CurrentTextures says belongs there, so an upload between SetTexture and a draw does not
    // change what the draw samples.
    const GLTexture* texture =
        ActiveTextureStage < MAX_SAMPLERS ? static_cast<const GLTexture*>(CurrentTextures[ActiveTextureStage].Texture) : nullptr;
    const uint32_t name = texture ? texture->ResourceId : 0;
    // At most one of the two targets gets the name and the other gets 0, the same arrangement that
    // SetTexture makes.
    BindStageTextureName(GL_TEXTURE_2D, texture && !texture->IsCube() ? name : 0);
    BindStageTextureName(GL_TEXTURE_CUBE_MAP, texture && texture->IsCube() ? name : 0);
}

void RenderingDeviceOpenGLBase::ForgetTexture(const GLTexture* texture)
{
    // Clears the texture from every stage, since one texture may be bound to several. It has to
    // run while ResourceId still holds the name, because the GL cache below is searched by that
    // number.
    for (BoundTexture& bound : CurrentTextures)
        if (bound.Texture == texture)
            bound = BoundTexture{nullptr, 0};
    // Deleting a name unbinds it from every stage.
    if (const uint32_t name = texture ? texture->ResourceId : 0)
        for (auto& stage : Context.StageTextures)
            for (uint32_t& bound : stage)
                if (bound == name)
                    bound = 0;
}

void RenderingDeviceOpenGLBase::CreateTexture(DeviceTexture*& texture, uint32_t width, uint32_t height,
                                              uint32_t mipmapCount, uint32_t format, bool sRGB)
{
    (void)width;
    // An existing object is reused: its GL name is replaced while the pointer stays the same, so
    // others who hold the texture see the new contents. A null reference receives a new object.
    GLTexture* own = static_cast<GLTexture*>(texture);
    if (own)
        own->DeleteName();
    else
        texture = own = new GLTexture();
    own->Format = format;
    own->SRGB = sRGB;
    // A height of all ones is the marker for a cube map, not a size.
    own->Cube = height == 0xFFFFFFFFu;
    own->HasMipmaps = mipmapCount > 1;
    own->DataRejected = false;
    GL::GenTextures(1, &own->ResourceId);

    GLTextureFormat glFormat;
    if (!GetTextureFormat(format, sRGB ? TEXTUREFORMATFLAG_SRGB : 0u, glFormat))
    {
        // The object keeps its name but gets no binding and no parameters; DataRejected tells that
        // it has no usable image.
        own->DataRejected = true;
        return;
    }
    const uint32_t target = TextureTarget(own);
    // The first bind fixes for good whether a name is a 2D texture or a cube map, so the target
    // has to be right here. No storage is made yet; SetTextureData supplies it level by level.
    BindStageTextureName(target, own->ResourceId);
    SetLinearClamp(own, target);
    RestoreStageBinding();
}

void RenderingDeviceOpenGLBase::SetTextureData(DeviceTexture* texture, uint32_t level, uint32_t face, uint32_t width,
                                               uint32_t height, uint32_t rowPitch, const void* data, uint32_t size)
{
    (void)rowPitch;
    GLTexture* own = static_cast<GLTexture*>(texture);
    // A texture without a GL name is refused, as the upload would otherwise go to name 0.
    if (!BR_CHECK(own && own->ResourceId))
        return;
    GLTextureFormat glFormat;
    if (!GetTextureFormat(own->Format, own->SRGB ? TEXTUREFORMATFLAG_SRGB : 0u, glFormat))
    {
        BR_ASSERT(false);
        own->DataRejected = true;
        return;
    }
    // The driver reads a whole level from the data: a shorter block is refused.
    const uint64_t needed = static_cast<uint64_t>(width) * height * glFormat.BytesPerPixel;
    // The row pitch is ignored, so rows must be tightly packed. A 64x64 level in 5-6-5 needs 64 *
    // 64 * 2 = 8192 bytes, and 8191 are refused. The product is 64 bits wide because 65536 * 65536
    // * 4 would wrap to 0 in 32. Compressed data is only checked for being non-empty, and the size
    // limits exist because GL takes signed dimensions.
    if (!data || (!glFormat.Compressed && size < needed) || (glFormat.Compressed && size == 0) ||
        (own->IsCube() && face >= 6) || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
    {
        GameConsole::PrintError(5, "Texture data refused: level %u face %u (%ux%u) has %u bytes", level, face, width,
                                height, size);
        own->DataRejected = true;
        return;
    }
    const uint32_t bindTarget = TextureTarget(own);
    // The six face targets have consecutive values, so the face number is simply added: face 3 is
    // the negative Y side.
    const uint32_t imageTarget = own->IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    ClearGLErrors();
    BindStageTextureName(bindTarget, own->ResourceId);
    if (glFormat.Compressed)
        GL::CompressedTexImage2D(imageTarget, level, glFormat.InternalFormat, width, height, 0, size, data);
    else
        GL::TexImage2D(imageTarget, level, glFormat.InternalFormat, width, height, 0, glFormat.PixelFormat, glFormat.Type,
                       data);
    // Read before the stage binding is restored, so that the result belongs to the upload alone.
    const GLenum error = GL::GetError();
    RestoreStageBinding();
    if (error != GL_NO_ERROR)
    {
        GameConsole::PrintError(5, "Texture upload refused by the driver: format %u level %u face %u (%ux%u), error 0x%x",
                                own->Format, level, face, width, height, static_cast<unsigned>(error));
        // The mark stays even if later levels upload well, because one missing level already
        // spoils the texture; CreateTexture resets it.
        own->DataRejected = true;
    }
}

DeviceTexture* RenderingDeviceOpenGLBase::CreateLookupTexture(uint32_t width, uint32_t format, bool sRGB)
{
    // Makes a table one row high. Its storage is reserved without contents, so it should not be
    // sampled before UpdateLookupTexture has filled it.
    GLTexture* texture = new GLTexture();
    texture->Format = format;
    // A context without sRGB textures refuses their formats: the table is
    // then kept as it is.
    texture->SRGB = sRGB && SupportsSRGB();
    sRGB = texture->SRGB;
    GL::GenTextures(1, &texture->ResourceId);
    GLTextureFormat glFormat;
    if (!GetTextureFormat(format, sRGB ? TEXTUREFORMATFLAG_SRGB : 0u, glFormat))
    {
        texture->DataRejected = true;
        return texture;
    }
    BindStageTextureName(GL_TEXTURE_2D, texture->ResourceId);
    SetLinearClamp(texture, GL_TEXTURE_2D);
    // A compressed format gets a name and parameters but no storage, and UpdateLookupTexture
    // ignores such a texture as well.
    if (!glFormat.Compressed)
        GL::TexImage2D(GL_TEXTURE_2D, 0, glFormat.InternalFormat, width, 1, 0, glFormat.PixelFormat, glFormat.Type, nullptr);
    RestoreStageBinding();
    return texture;
}

void RenderingDeviceOpenGLBase::UpdateLookupTexture(DeviceTexture* texture, uint32_t width, const void* data)
{
    GLTexture* own = static_cast<GLTexture*>(texture);
    GLTextureFormat glFormat;
    // Unusable input is ignored silently. The format is worked out again from the texture, so it
    // matches the one used at creation.
    if (!own || !own->ResourceId || !data || !GetTextureFormat(own->Format, own->SRGB ? TEXTUREFORMATFLAG_SRGB : 0u, glFormat) ||
        glFormat.Compressed)
        return;
    BindStageTextureName(GL_TEXTURE_2D, own->ResourceId);
    // Replaces the whole row, so the width may differ from the one at creation. The data must hold
    // a full row: 256 entries of a 4-byte format are 1024 bytes.
    GL::TexImage2D(GL_TEXTURE_2D, 0, glFormat.InternalFormat, width, 1, 0, glFormat.PixelFormat, glFormat.Type, data);
    RestoreStageBinding();
}

void RenderingDeviceOpenGLBase::SetTexture(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags)
{
    if (stage >= SamplerCount || stage >= MAX_SAMPLERS)
        return;
    // CurrentTextures holds what the engine asked for and Context holds what GL has; this method
    // brings the second in line with the first.
    BoundTexture& bound = CurrentTextures[stage];
    const GLTexture* own = static_cast<const GLTexture*>(texture);
    const bool empty = !own || !own->ResourceId;
    const GLTexture* previous = static_cast<const GLTexture*>(bound.Texture);
    // A texture object without a GL name counts as empty too, the same as a null pointer.
    const bool wasEmpty = !previous || !previous->ResourceId;
    // An empty stage samples nothing: its sampler flags need no GL call.
    if (bound.Texture == texture && (bound.SamplerFlags == samplerFlags || empty))
    {
        bound.SamplerFlags = samplerFlags;
        return;
    }
    // Recorded before the early return below, so a change from null to a nameless texture is
    // remembered though GL needs no call.
    bound.Texture = texture;
    bound.SamplerFlags = samplerFlags;
    if (empty && wasEmpty)
        return;
    // Texture binds and parameters act on the active unit, so it has to be switched before either.
    // The unit stays selected afterwards, and RestoreStageBinding relies on ActiveTextureStage to
    // know which one it is.
    if (ActiveTextureStage != stage)
    {
        GL::ActiveTexture(GL_TEXTURE0 + stage);
        ActiveTextureStage = stage;
    }

    if (empty)
    {
        BindStageTextureName(GL_TEXTURE_2D, 0);
        BindStageTextureName(GL_TEXTURE_CUBE_MAP, 0);
        return;
    }
    // The sampler parameters belong to the texture in GL: each is set only
    // when the texture does not have its value yet.
    GLTexture* sampled = const_cast<GLTexture*>(own);
    uint32_t target;
    if (own->IsCube())
    {
        target = GL_TEXTURE_CUBE_MAP;
        // The other target is emptied, so a stage never keeps a 2D texture and a cube map at once.
        // A cube map also skips the wrap flags and keeps the edge clamping it got at creation.
        BindStageTextureName(GL_TEXTURE_2D, 0);
        BindStageTextureName(GL_TEXTURE_CUBE_MAP, own->ResourceId);
    }
    else
    {
        target = GL_TEXTURE_2D;
        BindStageTextureName(GL_TEXTURE_CUBE_MAP, 0);
        BindStageTextureName(GL_TEXTURE_2D, own->ResourceId);
        SetSamplerParameter(sampled, target, SAMPLERPARAMETER_WRAP_S,
                            (samplerFlags & SAMPLER_CLAMP_U) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        SetSamplerParameter(sampled, target, SAMPLERPARAMETER_WRAP_T,
                            (samplerFlags & SAMPLER_CLAMP_V) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    }
    // A filter that reads mipmaps makes a texture without them incomplete in GL, so such textures
    // get the plain filter in each case below.
    const bool mipmaps = own->HasMipmaps != 0;
    switch (samplerFlags & SAMPLER_FILTER_MASK)
    {
    case SAMPLER_FILTER_TRILINEAR:
        SetSamplerParameter(sampled, target, SAMPLERPARAMETER_MAG_FILTER, GL_LINEAR);
        // Trilinear blends between two mipmap levels, while the linear case below takes the
        // nearest level and filters only within it.
        SetSamplerParameter(sampled, target, SAMPLERPARAMETER_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        break;
    case SAMPLER_FILTER_LINEAR:
        SetSamplerParameter(sampled, target, SAMPLERPARAMETER_MAG_FILTER, GL_LINEAR);
        SetSamplerParameter(sampled, target, SAMPLERPARAMETER_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        break;
    case SAMPLER_FILTER_POINT:
        SetSamplerParameter(sampled, target, SAMPLERPARAMETER_MAG_FILTER, GL_NEAREST);
        SetSamplerParameter(sampled, target, SAMPLERPARAMETER_MIN_FILTER, mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        break;
    default:  // SAMPLER_FILTER_KEEP
        break;
    }
}

// ---------------------------------------------------------------------------
// Render targets

GLTexture* RenderingDeviceOpenGLBase::CreateRenderTargetTexture(uint32_t format, bool sRGB, uint32_t width, uint32_t height)
{
    GLTexture* texture = new GLTexture();
    texture->Format = format;
    texture->SRGB = sRGB;
    GL::GenTextures(1, &texture->ResourceId);
    GLTextureFormat glFormat;
    // Compressed formats cannot be rendered to, so they are rejected together with unknown ones.
    if (!GetTextureFormat(format, sRGB ? TEXTUREFORMATFLAG_SRGB : 0u, glFormat) || glFormat.Compressed)
    {
        texture->DataRejected = true;
        return texture;
    }
    ClearGLErrors();
    BindStageTextureName(GL_TEXTURE_2D, texture->ResourceId);
    SetLinearClamp(texture, GL_TEXTURE_2D);
    // Null data reserves the storage only; the contents are undefined until something is drawn or
    // cleared.
    GL::TexImage2D(GL_TEXTURE_2D, 0, glFormat.InternalFormat, width, height, 0, glFormat.PixelFormat, glFormat.Type,
                   nullptr);
    // An oversized or unsupported target shows up here. The texture is still returned, marked as
    // rejected, so callers do not get null.
    if (GL::GetError() != GL_NO_ERROR)
        texture->DataRejected = true;
    RestoreStageBinding();
    return texture;
}

uint32_t RenderingDeviceOpenGLBase::CreateFrameBufferForTexture(GLTexture* texture0)
{
    if (!BR_CHECK(texture0))
        return 0;
    BR_ASSERT(!texture0->IsCube());
    uint32_t frameBuffer = 0;
    GL::GenFramebuffers(1, &frameBuffer);
    // The attachment below goes to the bound frame buffer, so the new one must be bound first. It
    // is still bound on return, and the cache knows it.
    BindFrameBufferName(frameBuffer);
    if (!texture0->IsCube())
        GL::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture0->ResourceId, 0);
    return frameBuffer;
}

bool RenderingDeviceOpenGLBase::ValidateFrameBuffer(uint32_t frameBuffer)
{
    // Only the bound frame buffer can be checked, so this changes the binding as a side effect and
    // does not restore it.
    BindFrameBufferName(frameBuffer);
    return GL::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

DeviceRenderTarget* RenderingDeviceOpenGLBase::CreateRenderTarget(uint32_t format, bool sRGB, uint32_t kind)
{
    GLRenderTarget* target = new GLRenderTarget();
    uint32_t width = 0, height = 0;
    GetRenderTargetSize(kind, width, height);
    // A target without a size comes back as an empty object with no texture, not as null.
    if (!width || !height)
        return target;
    GLTexture* texture = CreateRenderTargetTexture(format, sRGB, width, height);
    if (target->ResourceId)
    {
        ForgetFrameBufferName(target->ResourceId);
        GL::DeleteFramebuffers(1, &target->ResourceId);
        target->ResourceId = 0;
    }
    if (target->Texture)
        target->Texture->Release();
    target->Texture = texture;
    // The target takes a reference of its own, and the release at the end drops the one held here
    // since creation. The target is then the only owner.
    texture->AddRef();
    target->Width = width;
    target->Height = height;
    target->ResourceId = CreateFrameBufferForTexture(texture);
    // The completeness check asks the driver and may be slow, so it runs only while assertions are
    // on.
    if (gAssertionsEnabled)
    {
        const uint32_t FrameBuffer = target->ResourceId;
        BR_ASSERT(RenderingDeviceOpenGLBase::ValidateFrameBuffer(FrameBuffer));
    }
    texture->Release();
    return target;
}

// ---------------------------------------------------------------------------
// Shaders and programs

DeviceShader* RenderingDeviceOpenGLBase::CreateVertexShader(const char* name, const char* source, uint32_t sourceLength)
{
    return CreateShader(GL_VERTEX_SHADER, name, source, sourceLength);
}

DeviceShader* RenderingDeviceOpenGLBase::CreatePixelShader(const char* name, const char* source, uint32_t sourceLength)
{
    return CreateShader(GL_FRAGMENT_SHADER, name, source, sourceLength);
}

// Returns an object even when compilation fails; the errors are logged here and the link that uses
// the shader will fail. Callers cannot take a non-null result as success.
DeviceShader* RenderingDeviceOpenGLBase::CreateShader(uint32_t type, const char* name, const char* source,
                                                      uint32_t sourceLength)
{
    if (!name)
        name = "";
    if (!source)
        sourceLength = 0;
    // GL takes the length as a signed 32-bit number, where a larger value would turn negative and
    // mean a terminated string.
    if (sourceLength > 0x7FFFFFFFu)
        sourceLength = 0x7FFFFFFFu;
    GLShader* shader = new GLShader();
    shader->ResourceId = GL::CreateShader(type);

    char prelude[1024];
    std::snprintf(prelude, sizeof(prelude), "%s", type == GL_VERTEX_SHADER ? kVertexPrelude : kPixelPrelude);
    const GLchar* strings[2] = {prelude, source ? source : ""};
    // -1 tells GL that the prelude ends with a zero. The source has an explicit length, so it need
    // not be terminated.
    const GLint lengths[2] = {-1, static_cast<GLint>(sourceLength)};
    GL::ShaderSource(shader->ResourceId, 2, strings, lengths);
    GL::CompileShader(shader->ResourceId);
    GLint compiled = GL_FALSE;
    GL::GetShaderiv(shader->ResourceId, GL_COMPILE_STATUS, &compiled);
    if (compiled)
    {
        GameConsole::Print(1, 5, "Shader %s successfully compiled. Shader id: %u", name, shader->ResourceId);
        return shader;
    }

    GameConsole::PrintError(5, "Shader %s compilation error!", name);
    // A terminated copy of the source for the log.
    char* text = static_cast<char*>(CountedMalloc(sourceLength + 1u));
    if (sourceLength)
        std::memcpy(text, source, sourceLength);
    text[sourceLength] = 0;
    GLint logLength = 0;
    GL::GetShaderiv(shader->ResourceId, GL_INFO_LOG_LENGTH, &logLength);
    // The length includes the terminating zero, so 1 means an empty log.
    if (logLength > 1)
    {
        char* infoLog = static_cast<char*>(CountedMalloc(static_cast<size_t>(logLength) + 1u));
        GLsizei written = 0;
        GL::GetShaderInfoLog(shader->ResourceId, logLength, &written, infoLog);
        // Terminates the log whatever count the driver reports: 500 written of 500 puts the zero
        // at index 499, and a negative count puts it at 0.
        infoLog[written < 0 ? 0 : (written < logLength ? written : logLength - 1)] = 0;
        LogCompileErrors(infoLog, text, sourceLength, 1);
        MemoryFree(infoLog);
    }
    GameConsole::PrintError(5, "Code [%u]:", sourceLength);
    GameConsole::PrintText(4, 5, text);
    MemoryFree(text);
    return shader;
}

void RenderingDeviceOpenGLBase::LogCompileErrors(const char* infoLog, const char* source, uint32_t sourceLength,
                                                 uint32_t preludeLines)
{
    // Where each line of the source starts.
    DynArray<uint32_t> lineStarts;
    // For "ab\ncd\n" the starts are 0 and 3. The last newline opens no further line, because
    // nothing follows it.
    lineStarts.Add(0);
    for (uint32_t i = 0; i < sourceLength; ++i)
        if (source[i] == '\n' && i + 1 < sourceLength)
            lineStarts.Add(i + 1);

    GameConsole::PrintError(5, "Errors:");
    for (const char* entryLine = infoLog; *entryLine;)
    {
        const char* lineEnd = std::strchr(entryLine, '\n');
        const size_t length = lineEnd ? static_cast<size_t>(lineEnd - entryLine) : std::strlen(entryLine);
        char entry[2048];
        // Entries longer than 2047 characters are cut for parsing and printing. The step to the
        // next entry uses the full length, so the cut does not break up the rest of the log.
        const size_t copied = length < sizeof(entry) - 1 ? length : sizeof(entry) - 1;
        std::memcpy(entry, entryLine, copied);
        entry[copied] = 0;
        entryLine = lineEnd ? lineEnd + 1 : entryLine + length;

        // "ERROR: <string>:<line>: ...", or "<string>:<line>(<column>): error: ...".
        unsigned stringIndex = 0, line = 0, column = 0;
        const char* marked = std::strstr(entry, "ERROR:");
        bool parsed = false;
        if (marked)
        {
            // sscanf returns how many numbers it read, so anything but 2 means that the entry has
            // another form and is skipped.
            parsed = std::sscanf(marked, "ERROR: %u:%u", &stringIndex, &line) == 2;
            // Drops the text in front of the marker. Source and destination overlap, so memcpy
            // would not do; the extra byte moves the terminating zero.
            if (parsed)
                std::memmove(entry, marked, std::strlen(marked) + 1);
        }
        else
        {
            char after = 0;
            // The colon after the bracket is read as a fourth item to make sure that the whole
            // position matched. Requiring the word error leaves out warnings written in the same
            // form.
            parsed = std::sscanf(entry, "%u:%u(%u)%c", &stringIndex, &line, &column, &after) == 4 && after == ':' &&
                     std::strstr(entry, "error") != nullptr;
        }
        if (!parsed)
            continue;
        GameConsole::PrintError(5, "%s", entry);
        BR_ASSERT(line>0);
        if (line <= preludeLines)
            continue;  // a line of the prelude, not of the source
        const uint32_t sourceLine = line - preludeLines;  // 1-based
        if (sourceLine > static_cast<uint32_t>(lineStarts.Size()))
        {
            BR_ASSERT(false);
            continue;
        }
        const uint32_t start = lineStarts[sourceLine - 1];
        // A line runs to the start of the next, or to the end of the source for the last one. The
        // loop below trims the line break, including the carriage return of Windows files.
        uint32_t end = sourceLine < static_cast<uint32_t>(lineStarts.Size()) ? lineStarts[sourceLine] : sourceLength;
        while (end > start && (source[end - 1] == '\n' || source[end - 1] == '\r'))
            --end;
        // The source need not be terminated, so the precision of %.*s bounds the read; it has to
        // be an int.
        const int shown = static_cast<int>(end - start < 2047 ? end - start : 2047);
        GameConsole::PrintError(5, "[%.*s]", shown, source + start);
    }
    // The raw log follows in full, so entries that matched neither form are still visible.
    GameConsole::PrintText(4, 5, infoLog);
}

GLProgram* RenderingDeviceOpenGLBase::GetProgram(GLShader* vertexShader, GLShader* pixelShader)
{
    if (!vertexShader || !pixelShader)
        return nullptr;
    // Programs is kept sorted by vertex shader address and then by pixel shader address. The
    // addresses are compared as integers because the order of unrelated pointers is not defined by
    // the language.
    const uintptr_t keyVertex = reinterpret_cast<uintptr_t>(vertexShader);
    const uintptr_t keyPixel = reinterpret_cast<uintptr_t>(pixelShader);
    auto compare = [&](const GLProgram* element) {
        const uintptr_t vertex = reinterpret_cast<uintptr_t>(element->VertexShader);
        const uintptr_t pixel = reinterpret_cast<uintptr_t>(element->PixelShader);
        if (keyVertex != vertex)
            return keyVertex < vertex ? -1 : 1;
        return keyPixel < pixel ? -1 : (keyPixel > pixel ? 1 : 0);
    };
    // Finds the first entry greater than the key, so a match sits just before it. With (1,1),
    // (1,3), (2,1) in the list, looking for (1,3) ends at 2 and entry 1 matches; (1,2) ends at 1,
    // where inserting it keeps the order.
    int low = 0, high = Programs.Size();
    while (low < high)
    {
        const int mid = (low + high) / 2;
        if (compare(Programs[mid]) >= 0)
            low = mid + 1;
        else
            high = mid;
    }
    if (low > 0 && compare(Programs[low - 1]) == 0)
    {
        // The caller receives a reference of its own and has to release it. Programs whose count
        // falls to zero stay listed until ReleaseUnusedResources deletes them.
        Programs[low - 1]->AddRef();
        return Programs[low - 1];
    }
    GLProgram* program = new GLProgram(vertexShader, pixelShader);
    // A program that failed to link is cached as well, so the same pair is not linked and logged
    // again at every request.
    LinkProgram(program);
    Programs.Insert(low, program);
    GameConsole::Print(0, 5, "Creating shader program. Total no: %u", static_cast<unsigned>(Programs.Size()));
    return program;
}

void RenderingDeviceOpenGLBase::LinkProgram(GLProgram* program)
{
    const uint32_t id = GL::CreateProgram();
    program->ResourceId = id;
    GL::AttachShader(id, program->VertexShader->ResourceId);
    GL::AttachShader(id, program->PixelShader->ResourceId);
    // Bindings take effect only at the next link, so this has to come before LinkProgram. Fixed
    // locations let every program share one attribute layout, and names that a shader does not use
    // do no harm.
    for (uint32_t location = 0; location < _countof(kAttributeNames); ++location)
        GL::BindAttribLocation(id, location, kAttributeNames[location]);
    GL::LinkProgram(id);
    GLint linked = GL_FALSE;
    GL::GetProgramiv(id, GL_LINK_STATUS, &linked);
    program->Linked = linked ? 1 : 0;
    if (program->Linked)
    {
        // Uniform1i writes to the program in use, so the new one has to be made current for the
        // loop.
        UseProgramName(id);
        // Ties each sampler to the unit of the same number, so Texture3 reads what SetTexture
        // bound to stage 3. A location of -1 means that the shader has no such sampler.
        for (uint32_t unit = 0; unit < MAX_SAMPLERS; ++unit)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "Texture%u", unit);
            const GLint location = GL::GetUniformLocation(id, name);
            if (location >= 0)
                GL::Uniform1i(location, static_cast<GLint>(unit));
        }
        // Give the draw state its program back.
        UseProgramName(CurrentProgram ? CurrentProgram->ResourceId : 0);
    }
    else
    {
        GameConsole::PrintError(5, "Shader link error");
        const GLsizei capacity = 12048;
        char* infoLog = static_cast<char*>(CountedMalloc(capacity));
        GLsizei length = 0;
        GL::GetProgramInfoLog(id, capacity, &length, infoLog);
        // Keeps the index of the terminating zero inside the block, whatever length the driver
        // reports.
        if (length < 0 || length >= capacity)
            length = length < 0 ? 0 : capacity - 1;
        infoLog[length] = 0;
        GameConsole::PrintError(5, "%u %s", static_cast<unsigned>(length), infoLog);
        MemoryFree(infoLog);
    }

    // Validation judges the program against the GL state of this moment. Its log is only printed,
    // and Linked stays as the link left it.
    GL::ValidateProgram(id);
    GLint logLength = 0;
    GL::GetProgramiv(id, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 1)
    {
        char* infoLog = static_cast<char*>(CountedMalloc(static_cast<size_t>(logLength) + 1u));
        GLsizei written = 0;
        GL::GetProgramInfoLog(id, logLength, &written, infoLog);
        infoLog[written < 0 ? 0 : (written < logLength ? written : logLength - 1)] = 0;
        if (infoLog[0])
            GameConsole::PrintText(4, 5, infoLog);
        MemoryFree(infoLog);
    }
    // A newly linked program has none of the engine's uniform values yet, so no version counts as
    // uploaded.
    for (uint32_t& version : program->UniformVersions)
        version = 0;
}

// ---------------------------------------------------------------------------
// Depth and stencil

DeviceDepthStencilState* RenderingDeviceOpenGLBase::CreateDepthStencilState(const DepthStencilStateDesc& desc)
{
    GLDepthStencilState* state = new GLDepthStencilState(desc);
    // A code outside its table falls back to entry 0, which is GL_ALWAYS for comparisons and
    // GL_KEEP for operations. A DepthFunc of 7 fails the check against the 5 entries and so
    // becomes GL_ALWAYS.
    const bool depthOk = BR_CHECK(desc.DepthFunc<_countof(testFuncMap));
    const bool stencilOk = BR_CHECK(desc.StencilFunc<_countof(testFuncMap));
    const bool failOk = BR_CHECK(desc.StencilFailOp<_countof(stencilOpMap));
    const bool depthFailOk = BR_CHECK(desc.DepthFailOp<_countof(stencilOpMap));
    const bool passOk = BR_CHECK(desc.PassOp<_countof(stencilOpMap));
    state->GLDepthFunc = testFuncMap[depthOk ? desc.DepthFunc : 0];
    state->GLStencilFunc = testFuncMap[stencilOk ? desc.StencilFunc : 0];
    state->GLStencilFailOp = stencilOpMap[failOk ? desc.StencilFailOp : 0];
    state->GLDepthFailOp = stencilOpMap[depthFailOk ? desc.DepthFailOp : 0];
    state->GLPassOp = stencilOpMap[passOk ? desc.PassOp : 0];
    // GL writes no depth while the depth test is off. A state that only writes, with DepthFunc 0,
    // therefore needs the test on with GL_ALWAYS.
    state->DepthTestEnabled = desc.DepthFunc != 0 || desc.DepthWrite;
    // A comparison that always passes, with all three operations keeping the value, has no effect,
    // so the test can stay off.
    state->StencilTestEnabled = desc.StencilFailOp != 0 || desc.DepthFailOp != 0 || desc.PassOp != 0 || desc.StencilFunc != 0;
    return state;
}

void RenderingDeviceOpenGLBase::ApplyDepthStencilState()
{
    const GLDepthStencilState* state = static_cast<const GLDepthStencilState*>(CurrentDepthStencilState);
    // Without a state nothing is touched, so GL keeps the settings of the last one applied.
    if (!state)
        return;
    if (state->DepthTestEnabled)
    {
        SetDepthTest(true);
        GL::DepthFunc(state->GLDepthFunc);
        SetDepthWriteMask(state->Desc.DepthWrite != 0);
    }
    else
    {
        SetDepthTest(false);
        SetDepthWriteMask(false);
    }
    if (state->StencilTestEnabled)
    {
        SetStencilTest(true);
        // The reference value is not part of the state object: it comes from SetStencilReference
        // and is combined with the state here.
        GL::StencilFunc(state->GLStencilFunc, static_cast<GLint>(CurrentStencilReference), state->Desc.StencilReadMask);
        GL::StencilOp(state->GLStencilFailOp, state->GLDepthFailOp, state->GLPassOp);
        SetStencilWriteMask(state->Desc.StencilWriteMask);
    }
    else
    {
        // The function, operations and write mask keep their old values, which draws ignore while
        // the test is off. Clears still obey the mask, and BeginFrame opens it again.
        SetStencilTest(false);
    }
}

void RenderingDeviceOpenGLBase::SetStencilReference(uint32_t value)
{
    if (value == CurrentStencilReference)
        return;
    CurrentStencilReference = value;
    const GLDepthStencilState* state = static_cast<const GLDepthStencilState*>(CurrentDepthStencilState);
    // GL takes function, reference and mask in one call, so the other two are sent again from the
    // current state. With no stencil state active the value is only stored, and
    // ApplyDepthStencilState sends it later.
    if (state && state->StencilTestEnabled)
        GL::StencilFunc(state->GLStencilFunc, static_cast<GLint>(value), state->Desc.StencilReadMask);
}

void RenderingDeviceOpenGLBase::ResetStencil()
{
    // Sets only the value that stencil clears will write, and skips the call when it is known to
    // be 0 already; the stencil buffer itself is untouched.
    if (Context.ClearStencilKnown && Context.ClearStencil == 0)
        return;
    GL::ClearStencil(0);
    Context.ClearStencil = 0;
    Context.ClearStencilKnown = true;
}

/*
 * Drives rendering through OpenGL ES: it detects optional extensions, maps vertex and index
 * buffers, owns the off-screen targets and sets up the numbered passes that draw into them. Init
 * records the extension flags that later decide the sRGB setting, the depth-stencil layout and
 * whether discards are issued. CreateRenderTargets builds textures, framebuffers and depth storage
 * from Settings, while ReleaseRenderTargets parks what can be reused as spares for the next
 * creation. BeginPass selects a framebuffer and binds textures that earlier passes filled. The
 * noise functions at the end stand apart from the device and build on one another.
 */
#include "Engine/Graphics/RenderingDeviceOpenGLES.h"

#include <cstddef>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RandomSeed.h"
#include "Engine/Graphics/OpenGLCalls.h"
#include "Engine/Graphics/TextureFormat.h"

// Works on real arrays only; for a pointer the division would give a meaningless count.
#define _countof(array) (sizeof(array) / sizeof((array)[0]))

RenderingDeviceOpenGLES::RenderingDeviceOpenGLES() { SupportedPostprocessPaths = 2; }

// Walks the space-separated list and compares whole tokens, so a name that is merely the prefix of
// a longer extension does not count as found. A null list or an empty name gives false.
bool RenderingDeviceOpenGLES::HasExtension(const char* extensions, const char* name)
{
    if (!extensions || !name || !*name)
        return false;
    const size_t length = std::strlen(name);
    for (const char* token = extensions; *token;)
    {
        const char* end = std::strchr(token, ' ');
        const size_t tokenLength = end ? static_cast<size_t>(end - token) : std::strlen(token);
        // The length test comes first: "GL_EXT_sRGB" has 11 characters and so cannot match
        // "GL_EXT_sRGB_write_control", which a plain substring search would accept.
        if (tokenLength == length && std::memcmp(token, name, length) == 0)
            return true;
        if (!end)
            break;
        // Two spaces in a row produce a token of length 0, which never equals the non-empty name.
        // A trailing space leaves token on the terminator and ends the loop.
        token = end + 1;
    }
    return false;
}

// Returns true whatever the probes find: a missing extension clears its flag, and the methods that
// read the flag take another path. SetDeviceSettings, AttachDepthBuffer and DiscardBuffers read
// these flags, so this has to run before them.
bool RenderingDeviceOpenGLES::Init()
{
    RenderingDeviceOpenGLBase::Init();
    const char* extensions = reinterpret_cast<const char*>(GL::GetString(GL_EXTENSIONS));
    // The flag is passed by reference and stored before printing, so one call both sets the member
    // and logs it. If GetString returned null, HasExtension yields false and the flags end up
    // cleared.
    auto probe = [extensions](const char* name, const char* line, bool& flag, const char* found, const char* missing) {
        flag = HasExtension(extensions, name);
        GameConsole::Print(1, 5, line, flag ? found : missing);
    };
    probe("GL_EXT_discard_framebuffer", "Discard extension %s", HasDiscardExtension, "found", "not found");
    probe("GL_EXT_sRGB", "SRGB extension %s", HasSRGBExtension, "found", "not found");
    probe("GL_OES_packed_depth_stencil", "Packed depth stencil extension %s", HasPackedDepthStencilExtension, "found",
          "not found");
    probe("GL_EXT_blend_minmax", "MinMax blend extension %s", HasMinMaxBlendExtension, "found", "not found");
    probe("GL_EXT_shader_framebuffer_fetch", "Depth based softness %s", HasFramebufferFetchExtension, "supported",
          "not supported");

    // Starting from zero means a query that writes nothing is logged as 0 instead of as stack
    // garbage.
    GLint binaryFormats = 0, vertexUniforms = 0;
    GL::GetIntegerv(GL_NUM_SHADER_BINARY_FORMATS, &binaryFormats);
    GL::GetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vertexUniforms);
    GameConsole::Print(1, 5, "Number of binary shader formats: %d", binaryFormats);
    GameConsole::Print(1, 5, "Number of vertex shader uniforms: %d", vertexUniforms);
    struct Precision
    {
        uint32_t Type;
        const char* VertexLine;
        const char* PixelLine;
    };
    static const Precision kPrecisions[] = {
        {GL_LOW_FLOAT, "VSH lowp float range: [%d,%d]", "PSH lowp float range: [%d,%d]"},
        {GL_MEDIUM_FLOAT, "VSH mediump float range: [%d,%d]", "PSH mediump float range: [%d,%d]"},
        {GL_HIGH_FLOAT, "VSH highp float range: [%d,%d]", "PSH highp float range: [%d,%d]"},
    };
    // The two range values are base-2 logarithms of the smallest and largest representable
    // magnitudes, so an IEEE single-precision float shows up as [127,127].
    for (const Precision& precision : kPrecisions)
    {
        GLint range[2] = {0, 0}, bits = 0;
        GL::GetShaderPrecisionFormat(GL_VERTEX_SHADER, precision.Type, range, &bits);
        GameConsole::Print(1, 5, precision.VertexLine, range[0], range[1]);
        // Cleared between the two queries so that the fragment line cannot show the vertex
        // shader's numbers if the second query writes nothing.
        range[0] = range[1] = 0;
        GL::GetShaderPrecisionFormat(GL_FRAGMENT_SHADER, precision.Type, range, &bits);
        GameConsole::Print(1, 5, precision.PixelLine, range[0], range[1]);
    }
    return true;
}

// Stores a copy of the request, lowered to what this device offers. The rest of the class reads
// Settings, so the values here may differ from the ones the caller passed in.
void RenderingDeviceOpenGLES::SetDeviceSettings(const DeviceSettings& settings)
{
    Settings = settings;
    // sRGB stays on only when it was requested and Init found the extension; CreateRenderTargets
    // uses the result to pick the texture format of the scene, screen and outline targets.
    Settings.SRGB = settings.SRGB && HasSRGBExtension;
    Settings.QualityAbove2 = 0;
    Settings.QualityAbove1 = 0;
    Settings.ShadowMapSize = 0;
}

// Binds through the helpers of the device instead of calling GL directly. Any target other than
// GL_ARRAY_BUFFER is treated as the index buffer.
void RenderingDeviceOpenGLES::BindBufferForMapping(uint32_t target, uint32_t name)
{
    if (target == GL_ARRAY_BUFFER)
        BindArrayBufferName(name);
    else
        BindIndexBufferName(name);
}

// Maps size bytes starting at offset and returns the pointer, or null when the request is invalid
// or GL refuses it. In flags, bit 1 asks for reading instead of writing and bit 2 skips
// synchronization with the GPU. The buffer stays bound on return.
void* RenderingDeviceOpenGLES::MapBuffer(uint32_t target, uint32_t name, uint32_t bufferSize, uint32_t offset, uint32_t size,
                                         uint32_t flags)
{
    // The order of the tests matters: once offset > bufferSize is ruled out, the unsigned
    // subtraction cannot wrap. With bufferSize 100, offset 80 and size 30, the remaining 20 is
    // less than 30 and the request fails, whereas offset + size could overflow for large values.
    // Refusing size 0 also lets the lock methods use a non-zero MapSize as their mapped marker.
    if (!name || size == 0 || offset > bufferSize || bufferSize - offset < size)
        return nullptr;
    BindBufferForMapping(target, name);
    // Explicit flushing means written bytes reach the buffer only through the flush call in
    // UnmapBuffer.
    GLbitfield access = (flags & 1) ? GL_MAP_READ_BIT_EXT : (GL_MAP_WRITE_BIT_EXT | GL_MAP_FLUSH_EXPLICIT_BIT_EXT);
    // Unsynchronized access leaves it to the caller not to overwrite data the GPU is still
    // reading. Combine it with writes only, since the extension refuses unsynchronized reads.
    if (flags & 2)
        access |= GL_MAP_UNSYNCHRONIZED_BIT_EXT;
    return GL::MapBufferRangeEXT(target, offset, size, access);
}

// Takes the size and flags stored at lock time. The buffer is bound again because other buffers
// may have been bound since it was mapped.
void RenderingDeviceOpenGLES::UnmapBuffer(uint32_t target, uint32_t name, uint32_t mapSize, uint32_t mapFlags)
{
    BindBufferForMapping(target, name);
    // The flush offset counts from the start of the mapped range, not of the buffer, so 0 with
    // mapSize covers the whole mapping even when it began at a non-zero offset. Flushing is valid
    // only for a mapping made with the explicit flush bit, which read mappings lack.
    if (!(mapFlags & 1))
        GL::FlushMappedBufferRangeEXT(target, 0, mapSize);
    GL::UnmapBufferOES(target);
}

// Allows one mapping per buffer at a time, tracked by MapSize: zero means unmapped. A second lock
// before the unlock is refused with null.
void* RenderingDeviceOpenGLES::LockVertexBuffer(DeviceVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    GLVertexBuffer* own = static_cast<GLVertexBuffer*>(buffer);
    if (!BR_CHECK(own) || !BR_CHECK(!own->MapSize && "Buffer mapped twice"))
        return nullptr;
    void* pointer = MapBuffer(GL_ARRAY_BUFFER, own->ResourceId, own->Size, offset, size, flags);
    // The map fields are recorded only on success. A failed map leaves MapSize at zero, so the
    // buffer can be locked again and must not be unlocked.
    if (pointer)
    {
        own->MapOffset = offset;
        own->MapSize = size;
        own->MapFlags = flags;
    }
    return pointer;
}

void RenderingDeviceOpenGLES::UnlockVertexBuffer(DeviceVertexBuffer* buffer)
{
    GLVertexBuffer* own = static_cast<GLVertexBuffer*>(buffer);
    if (!BR_CHECK(own) || !BR_CHECK(own->MapSize && "Unlock of a buffer that is not mapped"))
        return;
    UnmapBuffer(GL_ARRAY_BUFFER, own->ResourceId, own->MapSize, own->MapFlags);
    own->MapOffset = 0;
    // Clearing MapSize is what makes the buffer lockable again.
    own->MapSize = 0;
}

// Follows the same mapping rules as LockVertexBuffer, but has to put the index binding back
// afterwards.
void* RenderingDeviceOpenGLES::LockIndexBuffer(DeviceIndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    GLIndexBuffer* own = static_cast<GLIndexBuffer*>(buffer);
    if (!BR_CHECK(own) || !BR_CHECK(!own->MapSize && "Buffer mapped twice"))
        return nullptr;
    void* pointer = MapBuffer(GL_ELEMENT_ARRAY_BUFFER, own->ResourceId, own->Size, offset, size, flags);
    if (pointer)
    {
        own->MapOffset = offset;
        own->MapSize = size;
        own->MapFlags = flags;
    }
    // Mapping may have replaced the index buffer that drawing relies on, so the binding is
    // restored on success and failure alike. The mapping survives this because it belongs to the
    // buffer object and not to the binding point.
    RestoreIndexBufferBinding();
    return pointer;
}

void RenderingDeviceOpenGLES::UnlockIndexBuffer(DeviceIndexBuffer* buffer)
{
    GLIndexBuffer* own = static_cast<GLIndexBuffer*>(buffer);
    if (!BR_CHECK(own) || !BR_CHECK(own->MapSize && "Unlock of a buffer that is not mapped"))
        return;
    UnmapBuffer(GL_ELEMENT_ARRAY_BUFFER, own->ResourceId, own->MapSize, own->MapFlags);
    own->MapOffset = 0;
    own->MapSize = 0;
    // UnmapBuffer bound this buffer as the index buffer, so the drawing binding is restored here
    // too.
    RestoreIndexBufferBinding();
}

// ---------------------------------------------------------------------------
// Render targets

void RenderingDeviceOpenGLES::AttachDepthBuffer(uint32_t width, uint32_t height, uint32_t numSamples)
{
    BR_ASSERT(numSamples==1);
    // A spare is adopted only on an exact size match, and its stencil partner moves with it.
    // Zeroing the spare names transfers ownership, so DropSpareTargets cannot delete storage that
    // is in use again.
    if (!DepthRenderBuffer && SpareDepthRenderBuffer && SpareDepthWidth == width && SpareDepthHeight == height)
    {
        DepthRenderBuffer = SpareDepthRenderBuffer;
        StencilRenderBuffer = SpareStencilRenderBuffer;
        SpareDepthRenderBuffer = SpareStencilRenderBuffer = 0;
        DepthWidth = width, DepthHeight = height;
    }
    // Storage is allocated only by the first attach after a release. Later calls reuse it whatever
    // size they pass, so callers sharing it must agree on the size, as the scene and outline
    // targets do.
    if (!DepthRenderBuffer)
    {
        DepthWidth = width, DepthHeight = height;
        GL::GenRenderbuffers(1, &DepthRenderBuffer);
        GL::BindRenderbuffer(GL_RENDERBUFFER, DepthRenderBuffer);
        // With the packed extension one renderbuffer holds 24 bits of depth and 8 of stencil.
        // Without it, depth drops to 16 bits and the stencil gets a renderbuffer of its own below.
        GL::RenderbufferStorage(GL_RENDERBUFFER, HasPackedDepthStencilExtension ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16,
                                static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    }
    else
    {
        GL::BindRenderbuffer(GL_RENDERBUFFER, DepthRenderBuffer);
    }
    GL::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, DepthRenderBuffer);
    if (HasPackedDepthStencilExtension)
    {
        // The same renderbuffer serves both attachment points, and StencilRenderBuffer stays 0 on
        // this path.
        GL::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, DepthRenderBuffer);
        return;
    }
    if (!StencilRenderBuffer)
    {
        GL::GenRenderbuffers(1, &StencilRenderBuffer);
        GL::BindRenderbuffer(GL_RENDERBUFFER, StencilRenderBuffer);
        GL::RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    }
    else
    {
        GL::BindRenderbuffer(GL_RENDERBUFFER, StencilRenderBuffer);
    }
    GL::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, StencilRenderBuffer);
}

// Expects the previous targets to have been released: the assertions require each member to be
// empty before it is filled. Textures come from TakeTargetTexture, so a recreation with unchanged
// sizes and formats reuses the parked ones.
void RenderingDeviceOpenGLES::CreateRenderTargets()
{
    RenderingDeviceBase::CreateRenderTargets();

    const bool sRGB = Settings.SRGB != 0;
    uint32_t sceneWidth = 0, sceneHeight = 0, screenWidth = 0, screenHeight = 0, effectWidth = 0, effectHeight = 0;
    GetRenderTargetSize(RENDERTARGET_SCENE, sceneWidth, sceneHeight);
    GetRenderTargetSize(RENDERTARGET_SCREEN, screenWidth, screenHeight);
    GetRenderTargetSize(RENDERTARGET_EFFECT, effectWidth, effectHeight);
    bool multisampling = false;
    uint32_t numSamples = 1;
    // Multisampling is considered only when the scene and screen sizes differ, for example a
    // 960x540 scene shown on a 1920x1080 screen.
    if (sceneWidth != screenWidth || sceneHeight != screenHeight)
    {
        multisampling = UsesMultisampling();
        numSamples = multisampling ? 4 : 1;
    }
    FSEActive = Settings.EnableFSE && !multisampling;
    GameConsole::Print(1, 5, "EnableFSE:%d", static_cast<int>(Settings.EnableFSE));

    if (Settings.EnableFSE)
    {
        BR_ASSERT(!PreFSETexture);
        PreFSETexture = TakeTargetTexture(TEXTUREFORMAT_A8R8G8B8, sRGB, sceneWidth, sceneHeight);
        BR_ASSERT(!PreFSEFrameBuffer);
        PreFSEFrameBuffer = CreateFrameBufferForTexture(PreFSETexture);
        AttachDepthBuffer(sceneWidth, sceneHeight, numSamples);
        // These checks run only with assertions enabled, as their result does not change the
        // setup. The fake shadow target is validated unconditionally because its result selects a
        // path.
        if (gAssertionsEnabled)
            BR_ASSERT(ValidateFrameBuffer(PreFSEFrameBuffer));
    }

    BR_ASSERT(!PostFSETexture);
    PostFSETexture = TakeTargetTexture(TEXTUREFORMAT_A8R8G8B8, sRGB, screenWidth, screenHeight);
    BR_ASSERT(!PostFSEFrameBuffer);
    PostFSEFrameBuffer = CreateFrameBufferForTexture(PostFSETexture);
    // Without the FSE target the depth storage goes to this framebuffer at screen size; otherwise
    // it was already allocated at scene size above.
    if (!Settings.EnableFSE)
        AttachDepthBuffer(screenWidth, screenHeight, 1);
    if (gAssertionsEnabled)
        BR_ASSERT(ValidateFrameBuffer(PostFSEFrameBuffer));

    if (Settings.EnableFSE || Settings.EnableOutlines)
    {
        BR_ASSERT(!OutlineTexture);
        OutlineTexture = TakeTargetTexture(TEXTUREFORMAT_A8R8G8B8, sRGB, sceneWidth, sceneHeight);
        BR_ASSERT(!OutlineFrameBuffer);
        OutlineFrameBuffer = CreateFrameBufferForTexture(OutlineTexture);
        // The outline framebuffer shares the scene's depth and stencil storage here, so clearing
        // depth in an outline pass also clears the scene's depth.
        if (FSEActive)
            AttachDepthBuffer(sceneWidth, sceneHeight, numSamples);
        if (gAssertionsEnabled)
            BR_ASSERT(ValidateFrameBuffer(OutlineFrameBuffer));
    }

    // Glow and blur textures are created without sRGB whatever the settings say, and all at the
    // effect size, which makes their spares interchangeable.
    for (uint32_t i = 0; i < _countof(GlowTextures); ++i)
    {
        BR_ASSERT(!GlowTextures[i]);
        GlowTextures[i] = TakeTargetTexture(TEXTUREFORMAT_A8R8G8B8, false, effectWidth, effectHeight);
        BR_ASSERT(!GlowFrameBuffers[i]);
        GlowFrameBuffers[i] = CreateFrameBufferForTexture(GlowTextures[i]);
        if (gAssertionsEnabled)
            BR_ASSERT(ValidateFrameBuffer(GlowFrameBuffers[i]));
    }
    for (uint32_t i = 0; i < _countof(BlurTextures); ++i)
    {
        BR_ASSERT(!BlurTextures[i]);
        BlurTextures[i] = TakeTargetTexture(TEXTUREFORMAT_A8R8G8B8, false, effectWidth, effectHeight);
        BR_ASSERT(!BlurFrameBuffers[i]);
        BlurFrameBuffers[i] = CreateFrameBufferForTexture(BlurTextures[i]);
        if (gAssertionsEnabled)
            BR_ASSERT(ValidateFrameBuffer(BlurFrameBuffers[i]));
    }

    if (Settings.EnableFakeShadows)
    {
        BR_ASSERT(!FakeShadowsTexture);
        FakeShadowsTexture = TakeTargetTexture(TEXTUREFORMAT_L8, false, effectWidth, effectHeight);
        BR_ASSERT(!FakeShadowsFrameBuffer);
        FakeShadowsFrameBuffer = CreateFrameBufferForTexture(FakeShadowsTexture);
        // Rendering to an 8-bit single-channel texture is not supported everywhere. On failure the
        // framebuffer and texture are both undone and left at 0 and null, and creation carries on
        // without them.
        if (ValidateFrameBuffer(FakeShadowsFrameBuffer))
        {
            GameConsole::Print(1, 5, "8-bit framebuffer supported. Shadow rendering performance will improve.");
        }
        else
        {
            ForgetFrameBufferName(FakeShadowsFrameBuffer);
            GL::DeleteFramebuffers(1, &FakeShadowsFrameBuffer);
            FakeShadowsFrameBuffer = 0;
            FakeShadowsTexture->Release();
            FakeShadowsTexture = nullptr;
        }
    }
    // Whatever was not claimed above has the wrong size or format for these settings, so it is
    // freed now instead of holding memory.
    DropSpareTargets();
    BindFrameBufferName(GetDefaultFramebuffer());
}

namespace
{
// Accepts empty members and resets both references, so calling it twice on the same target does
// nothing the second time.
void DeleteTarget(uint32_t& frameBuffer, GLTexture*& texture)
{
    if (frameBuffer)
    {
        // GL may hand a deleted name out again. The device must forget it first, or it could take
        // a new framebuffer with the same name for one that is already bound.
        if (RenderingDeviceOpenGLBase* device = RenderingDeviceOpenGLBase::GetInstance())
            device->ForgetFrameBufferName(frameBuffer);
        GL::DeleteFramebuffers(1, &frameBuffer);
    }
    frameBuffer = 0;
    if (texture)
        texture->Release();
    texture = nullptr;
}
}  // namespace

void RenderingDeviceOpenGLES::ReleaseRenderTargets()
{
    RenderingDeviceOpenGLBase::ReleaseRenderTargets();
    // The targets' sizes are those of the settings they were made with,
    // which are still the device's.
    auto release = [this](uint32_t& frameBuffer, GLTexture*& texture, uint32_t kind) {
        // Only a texture held by nobody but the device may be parked, as any other holder would
        // see its contents replaced by a later target. Its reference moves to SpareTargets without
        // a Release, and nulling the member makes DeleteTarget remove just the framebuffer.
        if (texture && texture->GetReferenceCount() == 1 && !texture->DataRejected)
        {
            SpareTarget spare{texture, 0, 0};
            GetRenderTargetSize(kind, spare.Width, spare.Height);
            SpareTargets.push_back(spare);
            texture = nullptr;
        }
        DeleteTarget(frameBuffer, texture);
    };
    release(PreFSEFrameBuffer, PreFSETexture, RENDERTARGET_SCENE);
    if (DepthRenderBuffer)
    {
        // One release's spares at a time.
        if (SpareDepthRenderBuffer)
            GL::DeleteRenderbuffers(1, &SpareDepthRenderBuffer);
        if (SpareStencilRenderBuffer)
            GL::DeleteRenderbuffers(1, &SpareStencilRenderBuffer);
        SpareDepthRenderBuffer = DepthRenderBuffer;
        SpareStencilRenderBuffer = StencilRenderBuffer;
        SpareDepthWidth = DepthWidth, SpareDepthHeight = DepthHeight;
    }
    else if (StencilRenderBuffer)
    {
        GL::DeleteRenderbuffers(1, &StencilRenderBuffer);
    }
    // The names now belong to the spare fields or are already deleted, so they are only zeroed
    // here.
    DepthRenderBuffer = StencilRenderBuffer = 0;
    DepthWidth = DepthHeight = 0;
    release(PostFSEFrameBuffer, PostFSETexture, RENDERTARGET_SCREEN);
    release(OutlineFrameBuffer, OutlineTexture, RENDERTARGET_SCENE);
    for (uint32_t i = 0; i < _countof(GlowTextures); ++i)
        release(GlowFrameBuffers[i], GlowTextures[i], RENDERTARGET_EFFECT);
    for (uint32_t i = 0; i < _countof(BlurTextures); ++i)
        release(BlurFrameBuffers[i], BlurTextures[i], RENDERTARGET_EFFECT);
    release(FakeShadowsFrameBuffer, FakeShadowsTexture, RENDERTARGET_EFFECT);
    FSEActive = false;
}

// Hands over the reference held by the spare list, or creates a new texture when nothing matches
// in format, sRGB, width and height. A match leaves the list, so the same texture is never given
// to two targets.
GLTexture* RenderingDeviceOpenGLES::TakeTargetTexture(uint32_t format, bool sRGB, uint32_t width, uint32_t height)
{
    for (size_t i = 0; i < SpareTargets.size(); ++i)
    {
        const SpareTarget& spare = SpareTargets[i];
        if (spare.Texture->Format == format && (spare.Texture->SRGB != 0) == sRGB && spare.Width == width &&
            spare.Height == height)
        {
            // Copied out before the erase, which invalidates the spare reference.
            GLTexture* texture = spare.Texture;
            SpareTargets.erase(SpareTargets.begin() + static_cast<std::ptrdiff_t>(i));
            return texture;
        }
    }
    return CreateRenderTargetTexture(format, sRGB, width, height);
}

// Gives up the parked references and renderbuffers. Calling it with nothing parked is harmless.
void RenderingDeviceOpenGLES::DropSpareTargets()
{
    for (const SpareTarget& spare : SpareTargets)
        spare.Texture->Release();
    SpareTargets.clear();
    if (SpareDepthRenderBuffer)
        GL::DeleteRenderbuffers(1, &SpareDepthRenderBuffer);
    if (SpareStencilRenderBuffer)
        GL::DeleteRenderbuffers(1, &SpareStencilRenderBuffer);
    SpareDepthRenderBuffer = SpareStencilRenderBuffer = 0;
    SpareDepthWidth = SpareDepthHeight = 0;
}

// Spares are dropped ahead of the base class call, as in ReleaseUnusedResources and Close, because
// freeing them issues GL calls that need a live context.
void RenderingDeviceOpenGLES::Finish()
{
    DropSpareTargets();
    RenderingDeviceOpenGLBase::Finish();
}

void RenderingDeviceOpenGLES::ReleaseUnusedResources()
{
    DropSpareTargets();
    RenderingDeviceOpenGLBase::ReleaseUnusedResources();
}

void RenderingDeviceOpenGLES::Close()
{
    DropSpareTargets();
    RenderingDeviceOpenGLBase::Close();
}

// ---------------------------------------------------------------------------
// Passes

void RenderingDeviceOpenGLES::DiscardBuffers(bool color, bool depth, bool stencil)
{
    if (!HasDiscardExtension)
        return;
    // The cached binding can be unknown, in which case GL is asked once and the answer is kept for
    // later calls.
    if (Context.FrameBuffer == UNKNOWN_STATE)
    {
        GLint name = 0;
        GL::GetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
        Context.FrameBuffer = static_cast<uint32_t>(name);
    }
    const uint32_t bound = Context.FrameBuffer;
    GLenum attachments[3];
    GLsizei count = 0;
    // The extension names attachments differently for framebuffer 0, which takes GL_COLOR_EXT and
    // its siblings, than for framebuffer objects, which take the attachment enums. A default
    // framebuffer with a non-zero name therefore falls in the second group.
    if (color)
        attachments[count++] = bound ? GL_COLOR_ATTACHMENT0 : GL_COLOR_EXT;
    if (depth)
        attachments[count++] = bound ? GL_DEPTH_ATTACHMENT : GL_DEPTH_EXT;
    if (stencil)
        attachments[count++] = bound ? GL_STENCIL_ATTACHMENT : GL_STENCIL_EXT;
    if (count)
        GL::DiscardFramebufferEXT(GL_FRAMEBUFFER, count, attachments);
}

void RenderingDeviceOpenGLES::DiscardDepthStencil() { DiscardBuffers(false, true, true); }

bool RenderingDeviceOpenGLES::IsFrameOwnFramebuffer(uint32_t name)
{
    // The default framebuffer is tested first because its name may itself be 0. After that 0 is
    // rejected, since targets that were not created also hold 0 and would match. Blur and fake
    // shadow framebuffers are not among those compared.
    if (name == GetDefaultFramebuffer())
        return true;
    if (!name)
        return false;
    for (uint32_t frameBuffer : {PreFSEFrameBuffer, PostFSEFrameBuffer, OutlineFrameBuffer, GlowFrameBuffers[0],
                                 GlowFrameBuffers[1]})
        if (frameBuffer == name)
            return true;
    return false;
}

// Clears the chosen buffers to clearColor, depth 1 and stencil 0. GL applies the write masks to
// clears, so a mask left over from drawing would keep old contents; that is why all writes are
// enabled first.
void RenderingDeviceOpenGLES::ClearBuffers(const float clearColor[4], bool color, bool depth, bool stencil)
{
    SetDepthTest(false);
    SetColorMask(true, true, true, true);
    SetStencilWriteMask(0xFFFFFFFFu);
    SetDepthWriteMask(true);
    SetClearValues(clearColor, 1.0f, 0);
    if (!SkipsDrawing())
        GL::Clear((color ? GL_COLOR_BUFFER_BIT : 0u) | (depth ? GL_DEPTH_BUFFER_BIT : 0u) |
                  (stencil ? GL_STENCIL_BUFFER_BIT : 0u));
    // The clear turned every write on: the current states get their own
    // depth, stencil and colour writes back.
    ApplyDepthStencilState();
    // Without a current pipeline state the colour mask stays fully enabled.
    if (const DevicePipelineState* state = CurrentPipelineState)
        SetColorMask(state->WritesR != 0, state->WritesG != 0, state->WritesB != 0, state->WritesA != 0);
}

// Prepares the target, viewport and input textures for one pass; a null clearColor means
// transparent black. Numbers with no case still lose their textures and depth-stencil state but
// keep the framebuffer already bound.
void RenderingDeviceOpenGLES::BeginPass(uint32_t pass, const float clearColor[4], uint32_t index)
{
    (void)index;
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!clearColor)
        clearColor = kZero;
    // Textures are reset before the target changes because one pass's input can be the next one's
    // output: pass 9 samples GlowTextures[0] and pass 10 draws into it.
    ResetTextures();
    // A pass starts without a depth-stencil state: its drawing sets its own.
    SetDepthStencilState(nullptr);

    // Each full pass: bind, size, discard and clear colour, depth and stencil.
    auto fullPass = [&](uint32_t frameBuffer, uint32_t kind) {
        BindFrameBufferName(frameBuffer);
        SetViewportForRenderTarget(kind);
        DiscardBuffers(true, true, true);
        ClearBuffers(clearColor, true, true, true);
    };
    const uint32_t kFlags = SAMPLER_CLAMP_U | SAMPLER_CLAMP_V | SAMPLER_FILTER_LINEAR;
    switch (pass)
    {
    case 0:
    case 1:
        BR_ASSERT(false);
        break;
    case 2:
        // With no FSE target the scene goes straight to the default framebuffer at screen size.
        if (PreFSEFrameBuffer)
            fullPass(PreFSEFrameBuffer, RENDERTARGET_SCENE);
        else
            fullPass(GetDefaultFramebuffer(), RENDERTARGET_SCREEN);
        break;
    case 3:
        BindFrameBufferName(OutlineFrameBuffer);
        SetViewportForRenderTarget(RENDERTARGET_SCENE);
        DiscardBuffers(true, true, true);
        // Has to precede ClearBuffers, which finishes by applying the depth-stencil state current
        // at that moment.
        SetNoStencilDepthStencilState(0, 1);
        ClearBuffers(clearColor, true, true, true);
        break;
    case 4:
    // Both passes combine scene, glow and outline; they differ in that 4 writes to the default
    // framebuffer while 6 writes to PostFSETexture, which passes 7 and 11 read.
    case 6:
        fullPass(pass == 4 ? GetDefaultFramebuffer() : PostFSEFrameBuffer, RENDERTARGET_SCREEN);
        SetTexture(0, PreFSETexture, kFlags);
        SetTexture(1, GlowTextures[0], kFlags);
        SetTexture(2, OutlineTexture, kFlags);
        break;
    case 7:
        fullPass(GetDefaultFramebuffer(), RENDERTARGET_SCREEN);
        SetTexture(0, PostFSETexture, kFlags);
        break;
    // Passes 8, 9 and 10 form a chain through two glow targets: scene to glow 0, glow 0 to glow 1,
    // and glow 1 back to glow 0, where passes 4 and 6 pick it up.
    case 8:
        fullPass(GlowFrameBuffers[0], RENDERTARGET_EFFECT);
        SetTexture(0, PreFSETexture, kFlags);
        break;
    case 9:
        fullPass(GlowFrameBuffers[1], RENDERTARGET_EFFECT);
        SetTexture(0, GlowTextures[0], kFlags);
        break;
    case 10:
        fullPass(GlowFrameBuffers[0], RENDERTARGET_EFFECT);
        SetTexture(0, GlowTextures[1], kFlags);
        break;
    case 11:
        fullPass(BlurFrameBuffers[0], RENDERTARGET_EFFECT);
        SetTexture(0, PostFSETexture, kFlags);
        break;
    case 12:
        fullPass(BlurFrameBuffers[1], RENDERTARGET_EFFECT);
        SetTexture(0, BlurTextures[0], kFlags);
        break;
    case 14:
        BindFrameBufferName(OutlineFrameBuffer);
        SetViewportForRenderTarget(RENDERTARGET_SCENE);
        // Stencil is neither discarded nor cleared, so values already in the outline framebuffer's
        // stencil remain available to this pass.
        DiscardBuffers(true, true, false);
        ClearBuffers(clearColor, true, true, false);
        break;
    case 16:
        BindFrameBufferName(GetDefaultFramebuffer());
        // Nothing is discarded or cleared, so this pass draws over the existing picture.
        SetViewportForRenderTarget(RENDERTARGET_SCREEN);
        break;
    case 25:
        BindFrameBufferName(GetDefaultFramebuffer());
        SetViewportForRenderTarget(RENDERTARGET_SCREEN);
        // Uses black with zero alpha even if the caller supplied another clear colour.
        ClearBuffers(kZero, true, true, false);
        break;
    case 26:
        // A full-screen video is the frame's only drawing: the bars beside it
        // take the clear colour instead of what the back buffer last held.
        BindFrameBufferName(GetDefaultFramebuffer());
        SetViewportForRenderTarget(RENDERTARGET_SCREEN);
        ClearBuffers(clearColor, true, true, false);
        break;
    default:
        break;
    }
}

void RenderingDeviceOpenGLES::EndPass(uint32_t pass)
{
    if (pass == 1)
        BR_ASSERT(false);
}

// ---------------------------------------------------------------------------
// The noise of the game's rendering hook

IntegerNoiseGenerator gIntegerNoise;

IntegerNoiseGenerator::IntegerNoiseGenerator() : Seed(gRandomSeed.MultiplyCarryRandom()) {}

// Hashes an integer to a repeatable value from -1 to 1. For x = 0, n is 0 and h is 1376312589,
// giving 1 - 1.2818, or about -0.2818.
float IntegerNoise1(const IntegerNoiseGenerator& noise, int32_t x)
{
    (void)noise;
    // Wrapping 32-bit arithmetic, low 31 bits kept.
    const uint32_t n = static_cast<uint32_t>(x) ^ (static_cast<uint32_t>(x) << 13);
    // Unsigned overflow is well defined and part of the hash. The mask keeps h below 2 to the
    // 31st, so dividing by 2 to the 30th gives 0 to 2.
    const uint32_t h = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return 1.0f - static_cast<float>(h) / 1073741824.0f;
}

float IntegerNoise2(const IntegerNoiseGenerator& noise, float x)
{
    // For x = 2.25, i is 2 and f is 0.25, so the result is 0.75 of the smoothed value at 2 plus
    // 0.25 of the one at 3.
    const int32_t i = static_cast<int32_t>(x);
    const float f = x - static_cast<float>(i);
    auto smoothed = [&noise](int32_t k) {
        // The weights 1/2, 1/4 and 1/4 add up to 1, so smoothing keeps the hash's range.
        return IntegerNoise1(noise, k) / 2.0f + IntegerNoise1(noise, k - 1) / 4.0f + IntegerNoise1(noise, k + 1) / 4.0f;
    };
    return smoothed(i) * (1.0f - f) + smoothed(i + 1) * f;
}

// Sums octaves of IntegerNoise2, doubling the frequency and scaling the amplitude by Persistence
// each time. With Amplitude 1, Persistence 0.5 and three octaves the weights are 1, 0.5 and 0.25,
// so the sum can reach 1.75 in magnitude and is not normalized. An OctaveCount of 0 returns 0.
float IntegerNoise3(const IntegerNoiseGenerator& noise, float x)
{
    float sum = 0.0f;
    float frequency = noise.Frequency;
    float amplitude = noise.Amplitude;
    for (uint32_t octave = 0; octave < noise.OctaveCount; ++octave)
    {
        sum += amplitude * IntegerNoise2(noise, x * frequency * noise.Scale);
        frequency *= 2.0f;
        amplitude *= noise.Persistence;
    }
    return sum;
}

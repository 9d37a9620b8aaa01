/*
 * Supplies the parts of the OpenGL device that are specific to OpenGL ES: finding out what the
 * driver offers, cutting the requested settings down to it, and mapping buffers through extension
 * calls. Init must run first with a current context, because SetDeviceSettings relies on the
 * extension flags it fills. The Lock and Unlock methods share MapBuffer and UnmapBuffer and keep
 * the open mapping in the buffer object, where a MapSize other than zero means "mapped".
 */
#include "Engine/RenderingDeviceOpenGLES.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/OpenGLCalls.h"

RenderingDeviceOpenGLES::RenderingDeviceOpenGLES() { SupportedPostprocessPaths = 2; }

bool RenderingDeviceOpenGLES::HasExtension(const char* extensions, const char* name)
{
    // An empty name is refused because it would match the empty token between two neighbouring
    // spaces. A null list, which GL gives when the query fails, counts as no extensions.
    if (!extensions || !name || !*name)
        return false;
    const size_t length = std::strlen(name);
    for (const char* token = extensions; *token;)
    {
        const char* end = std::strchr(token, ' ');
        const size_t tokenLength = end ? static_cast<size_t>(end - token) : std::strlen(token);
        // Whole names are compared, not beginnings: "GL_EXT_sRGB" (11 characters) is not found in
        // "GL_EXT_sRGB_write_control" (25), where a plain substring search would report it.
        if (tokenLength == length && std::memcmp(token, name, length) == 0)
            return true;
        if (!end)
            break;
        token = end + 1;
    }
    return false;
}

bool RenderingDeviceOpenGLES::Init()
{
    RenderingDeviceOpenGLBase::Init();
    const char* extensions = reinterpret_cast<const char*>(GL::GetString(GL_EXTENSIONS));
    // The flag is taken by reference, so each call sets a member of the device as well as printing
    // its line.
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

    // The start values are what gets printed if a query writes nothing.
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
    // These figures are only logged. GL reports the range as base-2 logarithms, so [15,15] stands
    // for values up to about 32768 in either direction.
    for (const Precision& precision : kPrecisions)
    {
        GLint range[2] = {0, 0}, bits = 0;
        GL::GetShaderPrecisionFormat(GL_VERTEX_SHADER, precision.Type, range, &bits);
        GameConsole::Print(1, 5, precision.VertexLine, range[0], range[1]);
        // Cleared so that a failed fragment query does not repeat the vertex figures.
        range[0] = range[1] = 0;
        GL::GetShaderPrecisionFormat(GL_FRAGMENT_SHADER, precision.Type, range, &bits);
        GameConsole::Print(1, 5, precision.PixelLine, range[0], range[1]);
    }
    return true;
}

void RenderingDeviceOpenGLES::SetDeviceSettings(const DeviceSettings& settings)
{
    Settings = settings;
    // sRGB stays on only when it was requested and Init found the extension. The three values
    // below become zero whatever was requested: a shadow map size of 1024 is stored as 0.
    Settings.SRGB = settings.SRGB && HasSRGBExtension;
    Settings.QualityAbove2 = 0;
    Settings.QualityAbove1 = 0;
    Settings.ShadowMapSize = 0;
}

void* RenderingDeviceOpenGLES::MapBuffer(uint32_t target, uint32_t name, uint32_t bufferSize, uint32_t offset, uint32_t size,
                                         uint32_t flags)
{
    // The bounds test subtracts instead of adding, because offset + size can wrap: 0xFFFFFFF0 +
    // 0x20 gives 0x10 and would pass. Testing the offset first keeps the subtraction from going
    // below zero.
    if (!name || size == 0 || offset > bufferSize || bufferSize - offset < size)
        return nullptr;
    GL::BindBuffer(target, name);
    // Bit 0 of the flags asks for reading; without it the range is mapped for writing with
    // explicit flushes, which obliges UnmapBuffer to announce the written bytes.
    GLbitfield access = (flags & 1) ? GL_MAP_READ_BIT_EXT : (GL_MAP_WRITE_BIT_EXT | GL_MAP_FLUSH_EXPLICIT_BIT_EXT);
    // Bit 1 tells GL not to wait for draws still using the buffer, so the caller must keep away
    // from bytes they read.
    if (flags & 2)
        access |= GL_MAP_UNSYNCHRONIZED_BIT_EXT;
    return GL::MapBufferRangeEXT(target, offset, size, access);
}

void RenderingDeviceOpenGLES::UnmapBuffer(uint32_t target, uint32_t name, uint32_t mapSize, uint32_t mapFlags)
{
    GL::BindBuffer(target, name);
    // Must come before the unmap. The offset counts from the start of the mapping, not of the
    // buffer: for 64 bytes mapped at 256, 0 and 64 cover bytes 256 to 319.
    if (!(mapFlags & 1))
        GL::FlushMappedBufferRangeEXT(target, 0, mapSize);
    GL::UnmapBufferOES(target);
}

void* RenderingDeviceOpenGLES::LockVertexBuffer(DeviceVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    GLVertexBuffer* own = static_cast<GLVertexBuffer*>(buffer);
    if (!BR_CHECK(own) || !BR_CHECK(!own->MapSize && "Buffer mapped twice"))
        return nullptr;
    void* pointer = MapBuffer(GL_ARRAY_BUFFER, own->ResourceId, own->Size, offset, size, flags);
    // Recorded only on success, so a failed lock leaves the buffer unmapped and free for another
    // try. MapBuffer refuses a size of zero, so a live mapping cannot look like none.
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
    // The size and flags are those of the lock, so the flush covers the whole mapped range and is
    // left out for a read.
    UnmapBuffer(GL_ARRAY_BUFFER, own->ResourceId, own->MapSize, own->MapFlags);
    own->MapOffset = 0;
    // Clearing the size allows the next lock, which sets the flags anew.
    own->MapSize = 0;
}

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
    // MapBuffer may have bound this buffer as the index buffer, even if the mapping then failed,
    // so the binding is restored on both outcomes. Indexed draws take their indices from it.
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
    // Unmapping binds the buffer again, so the restore is needed here as well.
    RestoreIndexBufferBinding();
}

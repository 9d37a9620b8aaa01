/*
 * Draws recorded render passes with OpenGL ES and reads the results back. ExecutePass walks a
 * pass's commands in order, gathers what they bind in a local EncoderState, and pushes textures,
 * uniforms and vertex attributes to GL just before a draw. Programs are built when a pipeline
 * first needs them and then kept, while a texture's images are uploaded again when its generation
 * has moved on. The functions that call GL need the context current on the calling thread. The
 * destructor of TextureStorage makes no GL call: it queues its GL names under a lock until
 * DeleteOrphans runs.
 */
#include "Standin/Metal_StandinReplay.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Renderer/ShaderUniformRegister.h"

namespace MetalStandinReplay
{
namespace
{
// GL names of textures that are gone, deleted on the GPU thread.
std::mutex gOrphanLock;
std::vector<GLuint> gOrphanTextures;
std::vector<GLuint> gOrphanRenderbuffers;

// Vertex attribute names of the game's shaders at the Metal library's fixed
// attribute indices.
const char* const kAttributeNames[10] = {"Position", "Normal", "Binormal", nullptr, "UV0",
                                         "UV1",      "UV2",    "Color",    "BlendWeight", "BlendIndices"};

// A frequency's uniforms of one stage: the block bound at buffer index
// frequency + 2 of that stage.
struct UniformRecord
{
    // Location comes from the linked program, so a record is valid for that program alone. With
    // Frequency 1 the values are read from buffer index 3 of the stage.
    GLint Location;
    uint32_t Frequency;
    bool Vertex;
    // Offset is in bytes from the start of the bound block. Count is in matrices when Matrix is
    // set, otherwise in four-float vectors.
    uint32_t Offset;
    GLsizei Count;
    bool Matrix;
};

// One cached pipeline program. An entry whose Linked is still false marks a build that failed, and
// GetProgram answers null for it.
struct Program
{
    GLuint Id = 0;
    bool Linked = false;
    std::vector<UniformRecord> Uniforms;
    // Location of the bone array, -1 when the shader has none. BoneVectors is its length in
    // four-float vectors and caps the upload in UploadUniforms.
    GLint BoneMatrices = -1;
    GLint BoneVectors = 0;
};

// GPU thread only: programs by vertex function, fragment function and label.
std::map<std::string, std::unique_ptr<Program>> gPrograms;
// Keys already reported; a failure that turns up again with the same key stays silent.
std::set<std::string> gReportedFunctions;

void ReportOnce(const std::string& key, const char* message)
{
    // insert tells whether the key is new, so testing and marking are one step.
    if (gReportedFunctions.insert(key).second)
        GameConsole::PrintError(5, "Metal stand-in replay: %s %s", message, key.c_str());
}

// The compiled shader name a library function was looked up by: the stage
// prefix gives the type, the last '_' separates the family from the option
// digits (families may hold '_' themselves; option digits never do).
bool ShaderSourceOfFunction(const std::string& function, std::string& source)
{
    // An override wins before the name is looked at, so an overridden function needs no stage
    // prefix and no shader resource.
    if (GetFunctionSourceOverride(function, source))
        return true;
    const bool vertex = function.compare(0, 7, "vertex_") == 0;
    const bool fragment = function.compare(0, 9, "fragment_") == 0;
    if (!vertex && !fragment)
        return false;
    std::string rest = function.substr(vertex ? 7 : 9);
    // Searching from the end keeps underscores inside the family. For "vertex_Foo_Bar_012" the
    // rest is "Foo_Bar_012", the split is at 7 and the name becomes "Foo_Bar/012.vsh".
    const size_t split = rest.rfind('_');
    if (split == std::string::npos)
        return false;
    std::string name = rest.substr(0, split) + "/" + rest.substr(split + 1) + (vertex ? ".vsh" : ".psh");
    char* text = nullptr;
    uint32_t length = 0;
    if (!ResourceShader::BuildSource(name.c_str(),
                                     vertex ? ResourceShader::SHADERTYPE_VERTEX : ResourceShader::SHADERTYPE_PIXEL,
                                     text, length))
        return false;
    // The text is copied by its length, so no terminator is relied on. The built buffer belongs to
    // this function after success and is freed once copied.
    source.assign(text, length);
    MemoryFree(text);
    return true;
}

// Returns the shader's GL name, or 0 after logging the compiler's message. On failure the shader
// object is already deleted, so the caller has nothing to release.
GLuint Compile(GLenum type, const std::string& text, const std::string& function)
{
    GLuint shader = glCreateShader(type);
    const GLchar* strings[1] = {text.c_str()};
    const GLint lengths[1] = {GLint(text.size())};
    glShaderSource(shader, 1, strings, lengths);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        GameConsole::PrintError(5, "Metal stand-in replay: %s does not compile: %s", function.c_str(), log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Resolves a list of uniform definitions to locations in the linked program and appends a record
// for each one found. The list's offsets are relative to the block of the given frequency and
// stage.
void AddUniforms(Program& program, const ShaderUniformList& list, uint32_t frequency, bool vertex)
{
    for (const ShaderUniformDefinition& definition : list)
    {
        const GLint location = glGetUniformLocation(program.Id, definition.Name.GetTextSafe());
        // A location of -1 means the linked program has no active uniform of that name, which is
        // normal when a shader ignores part of its block. A negative offset has no place in the
        // block either.
        if (location < 0 || definition.Offset < 0)
            continue;
        const bool matrix = definition.Kind == SHADERUNIFORM_MATRIX;
        // A ROWS2 element takes two vectors, so a count of 3 is uploaded as 6 vectors, 96 bytes.
        const GLsizei count = definition.Kind == SHADERUNIFORM_ROWS2 ? definition.Count * 2 : definition.Count;
        program.Uniforms.push_back({location, frequency, vertex, uint32_t(definition.Offset), count, matrix});
    }
}

// Finds or builds the program of a pipeline; null when it cannot be drawn with. The vertex
// shader's own main is renamed by the preprocessor, so that an added main can call it and then
// convert the depth. Building makes the new program current, so the caller must select its program
// afterwards.
Program* GetProgram(const MetalAPI::RenderPipelineDescriptor& d)
{
    if (!d.VertexFunction || !d.FragmentFunction)
        return nullptr;
    // The label is part of the key because it selects the uniform group: the same two functions
    // under another label can need other uniform records.
    const std::string key = d.VertexFunction->GetName() + "|" + d.FragmentFunction->GetName() + "|" + d.Label;
    std::unique_ptr<Program>& slot = gPrograms[key];
    // An entry exists from the first attempt on, whether it succeeded or not. A failed pipeline
    // therefore returns null at once instead of compiling and logging again for every pass that
    // sets it.
    if (slot)
        return slot->Linked ? slot.get() : nullptr;
    slot = std::make_unique<Program>();
    Program& program = *slot;
    std::string vertexSource, fragmentSource;
    if (!ShaderSourceOfFunction(d.VertexFunction->GetName(), vertexSource) ||
        !ShaderSourceOfFunction(d.FragmentFunction->GetName(), fragmentSource))
    {
        ReportOnce(key, "has no shader source for");
        return nullptr;
    }
    // Metal's clip depth 0..w becomes OpenGL's -w..w.
    const std::string vertexText = "#define MOBILE_VERTEX_SHADER \n#define main MetalReplayMain\n" + vertexSource +
                                   "\n#undef main\nvoid main()\n{\n"
                                   "    MetalReplayMain();\n"
                                   "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n}\n";
    const std::string fragmentText = "#define MOBILE_PIXEL_SHADER \n" + fragmentSource;
    // Both stages are compiled before either result is tested, so one run logs the errors of both.
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexText, d.VertexFunction->GetName());
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentText, d.FragmentFunction->GetName());
    if (!vs || !fs)
    {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return nullptr;
    }
    program.Id = glCreateProgram();
    glAttachShader(program.Id, vs);
    glAttachShader(program.Id, fs);
    // Attribute locations take effect at the next link, so they must be bound before
    // glLinkProgram. Index 3 has no name and is skipped.
    for (GLuint index = 0; index < 10; ++index)
        if (kAttributeNames[index])
            glBindAttribLocation(program.Id, index, kAttributeNames[index]);
    glLinkProgram(program.Id);
    // GL only marks an attached shader for deletion, so the program keeps both until it goes
    // itself.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(program.Id, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        char log[2048] = {};
        glGetProgramInfoLog(program.Id, sizeof(log) - 1, nullptr, log);
        GameConsole::PrintError(5, "Metal stand-in replay: %s does not link: %s", key.c_str(), log);
        return nullptr;
    }
    program.Linked = true;
    // glUniform1i writes to the current program, so the program must be in use first. The sampler
    // units are kept in the program and need setting just once: "Texture5" reads unit 5, which
    // BindTextures fills from texture index 5.
    glUseProgram(program.Id);
    for (GLint unit = 0; unit < 16; ++unit)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Texture%d", unit);
        const GLint location = glGetUniformLocation(program.Id, name);
        if (location >= 0)
            glUniform1i(location, unit);
    }
    // Frequency 0 holds the global uniforms, 1 those of an object and 2 those of a draw call. They
    // are read from buffer indices 2, 3 and 4 of their stage.
    AddUniforms(program, gShaderUniformRegister.GetGlobalVertexPerFrame(), 0, true);
    AddUniforms(program, gShaderUniformRegister.GetGlobalPixelPerFrame(), 0, false);
    // The label names the uniform group. Without a label, or when no group is found for it, the
    // program gets the global uniforms alone.
    if (!d.Label.empty())
        if (const ShaderUniformGroupDefinition* group = gShaderUniformRegister.GetGroupDefinition(d.Label.c_str(), false))
        {
            AddUniforms(program, group->VertexPerObject, 1, true);
            AddUniforms(program, group->PixelPerObject, 1, false);
            AddUniforms(program, group->VertexPerDrawCall, 2, true);
            AddUniforms(program, group->PixelPerDrawCall, 2, false);
        }
    program.BoneMatrices = glGetUniformLocation(program.Id, "BoneMatrices");
    if (program.BoneMatrices >= 0)
    {
        GLint count = 0;
        glGetProgramiv(program.Id, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i)
        {
            char name[256];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program.Id, GLuint(i), sizeof(name), nullptr, &size, &type, name);
            // GL lists an array under its name with "[0]" appended, so only the first 12
            // characters are compared. The size reported is the number of active array elements.
            if (std::strncmp(name, "BoneMatrices", 12) == 0)
                program.BoneVectors = size;
        }
    }
    return &program;
}

// The GL texture of a Metal pixel format: its internal format, and the
// format and type its texel bytes are read with.
struct GLTextureFormat
{
    GLenum Internal;
    GLenum Format;
    GLenum Type;
};

// Returns false for a format the replay cannot draw, and then leaves out unset. sRGB formats share
// the case of their linear twins, so no conversion takes place.
bool GLFormatOf(MetalAPI::PixelFormat format, GLTextureFormat& out)
{
    switch (format)
    {
    case MetalAPI::PixelFormatRGBA8Unorm:
    case MetalAPI::PixelFormatRGBA8Unorm_sRGB:
        out = {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
        return true;
    case MetalAPI::PixelFormatBGRA8Unorm:
    case MetalAPI::PixelFormatBGRA8Unorm_sRGB:
        // Blue first in memory, as Metal lays these texels out.
        out = {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE};
        return true;
    case MetalAPI::PixelFormatA8Unorm:
        out = {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE};
        return true;
    case MetalAPI::PixelFormatR8Unorm:
    case MetalAPI::PixelFormatR8Unorm_sRGB:
        out = {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE};
        return true;
    case MetalAPI::PixelFormatRG8Unorm:
    case MetalAPI::PixelFormatRG8Unorm_sRGB:
        out = {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
        return true;
    case MetalAPI::PixelFormatB5G6R5Unorm:
        out = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        return true;
    case MetalAPI::PixelFormatABGR4Unorm:
        out = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
        return true;
    default:
        return false;
    }
}

// Size of a mip level along one axis, never below 1. A 256x64 texture at level 7 gives 256 >> 7 =
// 2 and 64 >> 7 = 0, raised to 1.
uint32_t LevelSize(uint32_t size, uint32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test.
    const uint32_t s = level < 32 ? size >> level : 0;
    return s ? s : 1;
}

// The texture's GL name with its images uploaded; 0 for formats the replay
// does not draw (depth, stencil, compressed, 10-bit).
GLuint PrepareTexture(TextureStorage& storage)
{
    GLTextureFormat format;
    if (!GLFormatOf(storage.Desc.Format, format))
        return 0;
    const GLenum target = storage.Desc.Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const uint32_t slices = storage.Desc.Cube ? 6 : 1;
    // Held through the whole upload, so that the images and the generation they are matched with
    // are read together.
    std::lock_guard<std::mutex> lock(storage.Lock);
    // This early return does not bind the texture. Callers must bind or attach the returned name
    // themselves.
    if (storage.Texture && storage.UploadedGeneration == storage.Generation)
        return storage.Texture;
    const bool first = !storage.Texture;
    if (first)
        glGenTextures(1, &storage.Texture);
    glBindTexture(target, storage.Texture);
    // Image rows are tightly packed. With GL's default alignment of 4, a one-byte format 5 texels
    // wide would be read as if each row took 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t level = 0; level < storage.Levels; ++level)
        for (uint32_t slice = 0; slice < slices; ++slice)
        {
            // Images are ordered by level, then by face: level 2, face 3 of a cube map is image 2
            // * 6 + 3 = 15. On a later upload an empty image is passed over, which keeps what
            // passes have drawn into that level.
            const std::vector<uint8_t>& image = storage.Images[size_t(level) * slices + slice];
            // A new texture gets every level allocated, written or not.
            if (image.empty() && !first)
                continue;
            const GLenum face = storage.Desc.Cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice) : GL_TEXTURE_2D;
            glTexImage2D(face, GLint(level), GLint(format.Internal), GLsizei(LevelSize(storage.Desc.Width, level)),
                         GLsizei(LevelSize(storage.Desc.Height, level)), 0, format.Format, format.Type,
                         image.empty() ? nullptr : image.data());
        }
    storage.UploadedGeneration = storage.Generation;
    return storage.Texture;
}

// Casts sideways from the texture interface to the holder of its storage. The result is null for a
// null texture or one that holds no storage, so callers must test it.
TextureStorage* StorageOf(MetalAPI::Texture* texture)
{
    StorageHolder* holder = dynamic_cast<StorageHolder*>(texture);
    return holder ? &holder->GetStorage() : nullptr;
}

// Creates the renderbuffer on first use and keeps it with the storage, so a pass that does not
// clear finds the depth and stencil left by an earlier one.
GLuint DepthStencilRenderbuffer(TextureStorage& storage)
{
    if (!storage.DepthStencil)
    {
        glGenRenderbuffers(1, &storage.DepthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, storage.DepthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, GLsizei(storage.Desc.Width),
                              GLsizei(storage.Desc.Height));
    }
    return storage.DepthStencil;
}

GLenum CompareOf(MetalAPI::CompareFunction f)
{
    // Indexed by the enum's value, so the entries must stay in the order of Metal's compare
    // functions, 0 for never up to 7 for always.
    static const GLenum kTable[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < 8 ? kTable[f] : GL_ALWAYS;
}

GLenum StencilOpOf(MetalAPI::StencilOperation op)
{
    // Zero and replace are translated; any other operation acts as keep.
    return op == MetalAPI::StencilOperationZero ? GL_ZERO : op == MetalAPI::StencilOperationReplace ? GL_REPLACE : GL_KEEP;
}

GLenum BlendFactorOf(MetalAPI::BlendFactor f)
{
    switch (f)
    {
    case MetalAPI::BlendFactorZero: return GL_ZERO;
    case MetalAPI::BlendFactorOne: return GL_ONE;
    case MetalAPI::BlendFactorSourceColor: return GL_SRC_COLOR;
    case MetalAPI::BlendFactorOneMinusSourceColor: return GL_ONE_MINUS_SRC_COLOR;
    case MetalAPI::BlendFactorSourceAlpha: return GL_SRC_ALPHA;
    case MetalAPI::BlendFactorOneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case MetalAPI::BlendFactorDestinationColor: return GL_DST_COLOR;
    }
    // Reached by a factor without a case above, which then blends as one.
    return GL_ONE;
}

GLenum BlendEquationOf(MetalAPI::BlendOperation op)
{
    switch (op)
    {
    case MetalAPI::BlendOperationSubtract: return GL_FUNC_SUBTRACT;
    case MetalAPI::BlendOperationMin: return GL_MIN_EXT;
    case MetalAPI::BlendOperationMax: return GL_MAX_EXT;
    // Covers addition as well as any operation not listed.
    default: return GL_FUNC_ADD;
    }
}

struct VertexFormatInfo
{
    GLint Size;
    GLenum Type;
    GLboolean Normalized;
};

// Translates a vertex format to the arguments of glVertexAttribPointer. Normalized decides the
// scale the shader sees: a byte of 255 arrives as 1.0 in UChar4Normalized and as 255.0 in UChar4.
// False means the attribute is left disabled.
bool VertexFormatOf(MetalAPI::VertexFormat f, VertexFormatInfo& out)
{
    switch (f)
    {
    case MetalAPI::VertexFormatFloat: out = {1, GL_FLOAT, GL_FALSE}; return true;
    case MetalAPI::VertexFormatFloat2: out = {2, GL_FLOAT, GL_FALSE}; return true;
    case MetalAPI::VertexFormatFloat3: out = {3, GL_FLOAT, GL_FALSE}; return true;
    case MetalAPI::VertexFormatFloat4: out = {4, GL_FLOAT, GL_FALSE}; return true;
    case MetalAPI::VertexFormatUChar4: out = {4, GL_UNSIGNED_BYTE, GL_FALSE}; return true;
    case MetalAPI::VertexFormatUChar4Normalized: out = {4, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
    case MetalAPI::VertexFormatChar4Normalized: out = {4, GL_BYTE, GL_TRUE}; return true;
    case MetalAPI::VertexFormatShort2: out = {2, GL_SHORT, GL_FALSE}; return true;
    case MetalAPI::VertexFormatShort4: out = {4, GL_SHORT, GL_FALSE}; return true;
    case MetalAPI::VertexFormatShort2Normalized: out = {2, GL_SHORT, GL_TRUE}; return true;
    case MetalAPI::VertexFormatShort4Normalized: out = {4, GL_SHORT, GL_TRUE}; return true;
    case MetalAPI::VertexFormatUShort2Normalized: out = {2, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
    case MetalAPI::VertexFormatUShort4Normalized: out = {4, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
    default: return false;
    }
}

GLenum PrimitiveOf(uint32_t type)
{
    switch (type)
    {
    case MetalAPI::PrimitiveTypePoint: return GL_POINTS;
    case MetalAPI::PrimitiveTypeLine: return GL_LINES;
    case MetalAPI::PrimitiveTypeLineStrip: return GL_LINE_STRIP;
    case MetalAPI::PrimitiveTypeTriangleStrip: return GL_TRIANGLE_STRIP;
    // Triangle lists, and any type without a case, end here.
    default: return GL_TRIANGLES;
    }
}

// A buffer bound at an index, with the byte offset its data starts at. The pointer does not own
// the buffer: the recorded command keeps it alive while the pass is walked.
struct Binding
{
    MetalAPI::Buffer* Buffer = nullptr;
    uint64_t Offset = 0;
};

// What the encoder has set, as the pass's commands are walked.
struct EncoderState
{
    // This and the other pointers lead into objects held by the pass's commands, so the state must
    // not outlive the pass.
    const MetalAPI::RenderPipelineDescriptor* Pipeline = nullptr;
    Program* CurrentProgram = nullptr;
    const MetalAPI::DepthStencilDescriptor* DepthStencil = nullptr;
    uint32_t StencilReference = 0;
    Binding Vertex[32];
    Binding Fragment[32];
    // 32 slots are recorded, but BindTextures hands just the first 16 to GL, as many as GetProgram
    // gives sampler names to.
    MetalAPI::Texture* Textures[32] = {};
    MetalAPI::SamplerState* Samplers[32] = {};
    bool HasDepth = false;
    bool HasStencil = false;
    GLsizei TargetHeight = 0;
};

// Sets the whole depth and stencil state from the encoder state, and runs again after each change
// to any part of it.
void ApplyDepthStencil(const EncoderState& e)
{
    MetalAPI::DepthStencilDescriptor d;  // Metal's default: always passes, writes nothing
    if (e.DepthStencil)
        d = *e.DepthStencil;
    // GL writes depth only while the depth test is enabled. A state that always passes but writes
    // must therefore keep the test on.
    if (e.HasDepth && (d.DepthCompare != MetalAPI::CompareFunctionAlways || d.DepthWrite))
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareOf(d.DepthCompare));
        glDepthMask(d.DepthWrite ? GL_TRUE : GL_FALSE);
    }
    else
        glDisable(GL_DEPTH_TEST);
    // The packed renderbuffer has stencil bits even when the pass has only a depth attachment, so
    // HasStencil has to keep the test off then.
    const bool stencil = e.HasStencil && (d.StencilCompare != MetalAPI::CompareFunctionAlways ||
                                          d.StencilFail != MetalAPI::StencilOperationKeep ||
                                          d.DepthFail != MetalAPI::StencilOperationKeep ||
                                          d.Pass != MetalAPI::StencilOperationKeep);
    if (!stencil)
    {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // GL takes the reference together with the compare function and read mask, which is why a new
    // reference value reapplies all of this.
    glStencilFunc(CompareOf(d.StencilCompare), GLint(e.StencilReference), d.ReadMask);
    glStencilOp(StencilOpOf(d.StencilFail), StencilOpOf(d.DepthFail), StencilOpOf(d.Pass));
    glStencilMask(d.WriteMask);
}

void ApplyPipeline(EncoderState& e)
{
    const MetalAPI::RenderPipelineDescriptor& d = *e.Pipeline;
    e.CurrentProgram = GetProgram(d);
    // Program 0 is selected when none could be built. PrepareDraw sees the null program and skips
    // the draws until another pipeline is set.
    glUseProgram(e.CurrentProgram ? e.CurrentProgram->Id : 0);
    if (d.BlendingEnabled)
    {
        glEnable(GL_BLEND);
        glBlendEquation(BlendEquationOf(d.BlendOp));
        glBlendFunc(BlendFactorOf(d.SourceFactor), BlendFactorOf(d.DestinationFactor));
    }
    else
        glDisable(GL_BLEND);
    glColorMask((d.WriteMask & MetalAPI::ColorWriteMaskRed) != 0, (d.WriteMask & MetalAPI::ColorWriteMaskGreen) != 0,
                (d.WriteMask & MetalAPI::ColorWriteMaskBlue) != 0, (d.WriteMask & MetalAPI::ColorWriteMaskAlpha) != 0);
}

// Binds the textures of all 16 units and sets their sampling. OpenGL ES 2 keeps filter and wrap
// modes in the texture, not in a separate sampler, so they are set again for each draw in case the
// texture was last used with another sampler.
void BindTextures(const EncoderState& e)
{
    for (GLuint unit = 0; unit < 16; ++unit)
    {
        // The unit must be selected before PrepareTexture, because an upload binds the texture to
        // whichever unit is active and would displace the binding of another.
        glActiveTexture(GL_TEXTURE0 + unit);
        TextureStorage* storage = e.Textures[unit] ? StorageOf(e.Textures[unit]) : nullptr;
        GLuint name = storage ? PrepareTexture(*storage) : 0;
        const GLenum target = storage && storage->Desc.Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glBindTexture(target, name);
        // A slot with no texture, or one of a format the replay does not draw, has name 0 bound
        // and no parameters to set.
        if (!name)
            continue;
        MetalAPI::SamplerDescriptor s;
        if (e.Samplers[unit])
            s = e.Samplers[unit]->GetDescriptor();
        const bool linear = s.MinFilter == MetalAPI::SamplerMinMagFilterLinear;
        GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
        // Mip filters are used only with more than one level. With a single level, a mip filter
        // would leave a larger texture incomplete, and it would sample as black.
        if (storage->Levels > 1 && s.MipFilter == MetalAPI::SamplerMipFilterNearest)
            minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (storage->Levels > 1 && s.MipFilter == MetalAPI::SamplerMipFilterLinear)
            minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER,
                        s.MagFilter == MetalAPI::SamplerMinMagFilterLinear ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_WRAP_S,
                        s.AddressU == MetalAPI::SamplerAddressModeRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T,
                        s.AddressV == MetalAPI::SamplerAddressModeRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    }
}

// Copies the bound blocks into the current program's uniforms. Needs a current program, which
// PrepareDraw has checked.
void UploadUniforms(const EncoderState& e)
{
    const Program& program = *e.CurrentProgram;
    for (const UniformRecord& u : program.Uniforms)
    {
        const Binding& b = u.Vertex ? e.Vertex[u.Frequency + 2] : e.Fragment[u.Frequency + 2];
        // A skipped uniform keeps the value last uploaded to this program, since GL stores
        // uniforms in the program.
        if (!b.Buffer)
            continue;
        const uint64_t bytes = uint64_t(u.Count) * (u.Matrix ? 64u : 16u);
        // The value must end inside the buffer. Two matrices take 128 bytes, so with a binding
        // offset of 256 and a uniform offset of 64 the buffer must hold at least 448.
        if (b.Offset + u.Offset + bytes > b.Buffer->Length())
            continue;
        const GLfloat* values =
            reinterpret_cast<const GLfloat*>(static_cast<const uint8_t*>(b.Buffer->Contents()) + b.Offset + u.Offset);
        if (u.Matrix)
            glUniformMatrix4fv(u.Location, u.Count, GL_FALSE, values);
        else
            glUniform4fv(u.Location, u.Count, values);
    }
    const Binding& bones = e.Vertex[1];
    // Bones come as plain vectors from vertex buffer 1, from the bound offset to the buffer's end.
    // The offset is tested first because the unsigned subtraction below would wrap if it lay past
    // the end.
    if (program.BoneMatrices >= 0 && bones.Buffer && bones.Offset < bones.Buffer->Length())
    {
        // A buffer of 1024 bytes bound at 64 holds 960 / 16 = 60 vectors. If the shader's array
        // has 48, then 48 are uploaded.
        uint64_t vectors = (bones.Buffer->Length() - bones.Offset) / 16;
        if (vectors > uint64_t(program.BoneVectors))
            vectors = uint64_t(program.BoneVectors);
        glUniform4fv(program.BoneMatrices, GLsizei(vectors),
                     reinterpret_cast<const GLfloat*>(static_cast<const uint8_t*>(bones.Buffer->Contents()) + bones.Offset));
    }
}

// Points the attributes at the bound buffers' memory; false when an
// attribute's buffer is not bound.
bool BindAttributes(const EncoderState& e)
{
    const MetalAPI::RenderPipelineDescriptor& d = *e.Pipeline;
    for (GLuint index = 0; index < 10; ++index)
    {
        const MetalAPI::VertexAttribute& a = d.Attributes[index];
        VertexFormatInfo info;
        if (a.Format == MetalAPI::VertexFormatInvalid || !VertexFormatOf(a.Format, info) ||
            a.BufferIndex >= MetalAPI::MaxVertexLayouts)
        {
            // The array is switched off explicitly, as an earlier draw may have left it enabled
            // with a pointer into another buffer.
            glDisableVertexAttribArray(index);
            continue;
        }
        const Binding& b = e.Vertex[a.BufferIndex];
        if (!b.Buffer)
            return false;
        glEnableVertexAttribArray(index);
        // No GL buffer object is used, so the last argument is a real memory address. GL reads it
        // during the draw call, and VerticesInside must have approved the range before that.
        glVertexAttribPointer(index, info.Size, info.Type, info.Normalized, GLsizei(d.LayoutStrides[a.BufferIndex]),
                              static_cast<const uint8_t*>(b.Buffer->Contents()) + b.Offset + a.Offset);
    }
    return true;
}

// Brings GL in line with the encoder state before a draw; false when the draw must be skipped. A
// true result also guarantees a pipeline, which VerticesInside dereferences without a test.
bool PrepareDraw(EncoderState& e)
{
    if (!e.Pipeline || !e.CurrentProgram)
        return false;
    BindTextures(e);
    UploadUniforms(e);
    return BindAttributes(e);
}

// Bytes one attribute takes in a vertex: 12 for Float3, 8 for Short4, 4 for UChar4.
uint32_t AttributeBytes(const VertexFormatInfo& info)
{
    const uint32_t component = info.Type == GL_FLOAT ? 4 : info.Type == GL_SHORT || info.Type == GL_UNSIGNED_SHORT ? 2 : 1;
    return uint32_t(info.Size) * component;
}

// The highest vertex a draw reads lies inside the vertex buffers: OpenGL
// reads client memory without bounds.
bool VerticesInside(const EncoderState& e, uint32_t highestVertex)
{
    const MetalAPI::RenderPipelineDescriptor& d = *e.Pipeline;
    for (uint32_t index = 0; index < 10; ++index)
    {
        const MetalAPI::VertexAttribute& a = d.Attributes[index];
        VertexFormatInfo info;
        if (a.Format == MetalAPI::VertexFormatInvalid || !VertexFormatOf(a.Format, info) ||
            a.BufferIndex >= MetalAPI::MaxVertexLayouts)
            continue;
        const Binding& b = e.Vertex[a.BufferIndex];
        // With a stride of 24, a Float3 at offset 12 and highest vertex 9, the end is 12 + 216 +
        // 12 = 240 bytes past the binding offset. Padding after the last attribute of the last
        // vertex need not be there.
        const uint64_t end = b.Offset + a.Offset + uint64_t(highestVertex) * d.LayoutStrides[a.BufferIndex] +
                             AttributeBytes(info);
        if (!b.Buffer || end > b.Buffer->Length())
            return false;
    }
    return true;
}
}  // namespace

// Makes one image slot per level and face, all empty until texels are written: a cube map of 9
// levels has 54. No GL object is made here, so a texture can be created without a context.
TextureStorage::TextureStorage(const MetalAPI::TextureDescriptor& desc, uint32_t levels)
    : Desc(desc), Levels(levels), Images(size_t(levels) * (desc.Cube ? 6 : 1))
{
}

// The last reference may go on a thread where no GL context is current, so the names are handed
// over instead of being deleted here.
TextureStorage::~TextureStorage()
{
    if (!Texture && !DepthStencil)
        return;
    std::lock_guard<std::mutex> lock(gOrphanLock);
    if (Texture)
        gOrphanTextures.push_back(Texture);
    if (DepthStencil)
        gOrphanRenderbuffers.push_back(DepthStencil);
}

// Size of a texel in bytes, 0 for a format not stored as plain texels here. RGB10A2 has a size
// although GLFormatOf refuses it, so its data can be measured but is not drawn.
uint32_t BytesPerTexel(MetalAPI::PixelFormat format)
{
    switch (format)
    {
    case MetalAPI::PixelFormatA8Unorm:
    case MetalAPI::PixelFormatR8Unorm:
    case MetalAPI::PixelFormatR8Unorm_sRGB:
        return 1;
    case MetalAPI::PixelFormatRG8Unorm:
    case MetalAPI::PixelFormatRG8Unorm_sRGB:
    case MetalAPI::PixelFormatB5G6R5Unorm:
    case MetalAPI::PixelFormatABGR4Unorm:
        return 2;
    case MetalAPI::PixelFormatRGBA8Unorm:
    case MetalAPI::PixelFormatRGBA8Unorm_sRGB:
    case MetalAPI::PixelFormatBGRA8Unorm:
    case MetalAPI::PixelFormatBGRA8Unorm_sRGB:
    case MetalAPI::PixelFormatRGB10A2Unorm:
        return 4;
    default:
        return 0;
    }
}

// Must run with the GL context current. Names queued after the swap wait for the next call.
void DeleteOrphans()
{
    // The lists are swapped out under the lock and deleted after it is released, so a thread
    // destroying a texture never waits for GL.
    std::vector<GLuint> textures, renderbuffers;
    {
        std::lock_guard<std::mutex> lock(gOrphanLock);
        textures.swap(gOrphanTextures);
        renderbuffers.swap(gOrphanRenderbuffers);
    }
    if (!textures.empty())
        glDeleteTextures(GLsizei(textures.size()), textures.data());
    if (!renderbuffers.empty())
        glDeleteRenderbuffers(GLsizei(renderbuffers.size()), renderbuffers.data());
}

// Replays one pass from its load actions to its last draw. A pass without a colour target the
// replay can draw to is skipped whole, its depth and stencil clears included.
void ExecutePass(const MetalStandin::RecordedPass& pass)
{
    TextureStorage* color = pass.Color ? StorageOf(pass.Color.get()) : nullptr;
    if (!color)
        return;
    // Allocates the target on first use and uploads texels written since, before anything is drawn
    // over them.
    GLuint colorName = PrepareTexture(*color);
    if (!colorName)
        return;
    TextureStorage* depth = pass.Depth ? StorageOf(pass.Depth.get()) : nullptr;
    TextureStorage* stencil = pass.Stencil ? StorageOf(pass.Stencil.get()) : nullptr;
    // One packed depth-stencil buffer stands for both attachments, kept with
    // the depth texture (or the stencil texture without one).
    TextureStorage* depthStencil = depth ? depth : stencil;

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorName, 0);
    if (depthStencil)
    {
        GLuint renderbuffer = DepthStencilRenderbuffer(*depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    }
    // On this path the framebuffer is unbound and deleted as at the normal end, so a failed pass
    // leaves no GL object behind.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        GameConsole::PrintError(5, "Metal stand-in replay: a pass's attachments make no complete framebuffer");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return;
    }

    const GLsizei width = GLsizei(color->Desc.Width), height = GLsizei(color->Desc.Height);
    // GL state outlives a pass, so viewport, depth range, scissor, blending and culling go back to
    // an encoder's starting values.
    glViewport(0, 0, width, height);
    // With the range 0..1 the depth conversion in the vertex shader cancels out: a Metal depth of
    // 0.25 becomes -0.5 in GL's clip space and is stored as 0.25 again.
    glDepthRangef(0.0f, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Every target, the drawables too, is stored bottom row first, as the
    // OpenGL ES device draws: the library's shaders, written for OpenGL,
    // sample drawn textures in that order, and a drawable drawn the same way
    // rasterises the same pixels (an edge on a pixel centre falls on the same
    // side). Metal's front faces are clockwise on screen.
    glFrontFace(GL_CW);
    GLbitfield clear = 0;
    if (pass.ColorLoad == MetalAPI::LoadActionClear)
    {
        // glClear obeys the write masks. The last pipeline of an earlier pass may have masked
        // channels off, which would leave them uncleared; the depth and stencil masks below are
        // reset for the same reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(pass.ClearColor[0], pass.ClearColor[1], pass.ClearColor[2], pass.ClearColor[3]);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    // The packed buffer may belong to the stencil texture alone, so a depth clear also asks for a
    // real depth attachment.
    if (depthStencil && depth && pass.DepthLoad == MetalAPI::LoadActionClear)
    {
        glDepthMask(GL_TRUE);
        glClearDepthf(float(pass.ClearDepth));
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    if (depthStencil && stencil && pass.StencilLoad == MetalAPI::LoadActionClear)
    {
        glStencilMask(0xFF);
        glClearStencil(GLint(pass.ClearStencil));
        clear |= GL_STENCIL_BUFFER_BIT;
    }
    if (clear)
        glClear(clear);

    // Starts empty for each pass, so bindings do not carry over from one pass to the next.
    EncoderState e;
    e.TargetHeight = height;
    e.HasDepth = depth != nullptr;
    e.HasStencil = stencil != nullptr;
    // Applied before the first command, so a draw that comes before any depth-stencil command uses
    // the default state and not what the previous pass left in GL.
    ApplyDepthStencil(e);
    for (const MetalStandin::Command& c : pass.Commands)
    {
        switch (c.Kind)
        {
        case MetalStandin::CommandSetPipelineState:
            // Recorded objects are held as void pointers, so each cast must name the very type the
            // pointer had when it was recorded. A pointer to a derived class could have a
            // different address.
            e.Pipeline = &static_cast<MetalAPI::RenderPipelineState*>(c.Object.get())->GetDescriptor();
            ApplyPipeline(e);
            break;
        case MetalStandin::CommandSetDepthStencilState:
            // A null object puts the default state back.
            e.DepthStencil =
                c.Object ? &static_cast<MetalAPI::DepthStencilState*>(c.Object.get())->GetDescriptor() : nullptr;
            ApplyDepthStencil(e);
            break;
        case MetalStandin::CommandSetStencilReference:
            e.StencilReference = c.Count;
            ApplyDepthStencil(e);
            break;
        case MetalStandin::CommandSetCullMode:
            if (c.Count == MetalAPI::CullModeNone)
                glDisable(GL_CULL_FACE);
            else
            {
                glEnable(GL_CULL_FACE);
                glCullFace(c.Count == MetalAPI::CullModeFront ? GL_FRONT : GL_BACK);
            }
            break;
        case MetalStandin::CommandSetViewport:
            if (const MetalAPI::Viewport* v = static_cast<const MetalAPI::Viewport*>(c.Object.get()))
            {
                // Metal's viewport origin is the top left corner.
                const GLint y = GLint(e.TargetHeight - GLsizei(v->Y + v->Height));
                // On a target 720 high, a viewport at Y 0 with height 360 gets y = 720 - 360 =
                // 360, the upper half when counted from the bottom.
                glViewport(GLint(v->X), y, GLsizei(v->Width), GLsizei(v->Height));
                glDepthRangef(float(v->ZNear), float(v->ZFar));
            }
            break;
        case MetalStandin::CommandSetVertexBuffer:
            if (c.Index < 32)
                e.Vertex[c.Index] = {static_cast<MetalAPI::Buffer*>(c.Object.get()), c.Offset};
            break;
        case MetalStandin::CommandSetFragmentBuffer:
            if (c.Index < 32)
                e.Fragment[c.Index] = {static_cast<MetalAPI::Buffer*>(c.Object.get()), c.Offset};
            break;
        case MetalStandin::CommandSetFragmentTexture:
            if (c.Index < 32)
                e.Textures[c.Index] = static_cast<MetalAPI::Texture*>(c.Object.get());
            break;
        case MetalStandin::CommandSetFragmentSampler:
            if (c.Index < 32)
                e.Samplers[c.Index] = static_cast<MetalAPI::SamplerState*>(c.Object.get());
            break;
        case MetalStandin::CommandDrawPrimitives:
            // The count is tested first because Start + Count - 1 would wrap for an empty draw at
            // vertex 0. Start 4 with Count 6 reads up to vertex 9. PrepareDraw has to come before
            // VerticesInside, which needs the pipeline.
            if (c.Count && PrepareDraw(e) && VerticesInside(e, c.Start + c.Count - 1))
                glDrawArrays(PrimitiveOf(c.Index), GLint(c.Start), GLsizei(c.Count));
            break;
        case MetalStandin::CommandDrawIndexedPrimitives:
        {
            MetalAPI::Buffer* indices = static_cast<MetalAPI::Buffer*>(c.Object.get());
            if (!indices || !PrepareDraw(e))
                break;
            // Indices are read as 16 bits wide, and the offset is in bytes, so it is added before
            // the cast.
            const uint16_t* first = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indices->Contents()) + c.Offset);
            uint32_t highest = 0;
            // The command carries no highest vertex, so it is found by scanning the indices.
            // Indices 0, 7, 3 give 7, and vertices 0 to 7 must then lie inside the buffers.
            for (uint32_t i = 0; i < c.Count; ++i)
                highest = first[i] > highest ? first[i] : highest;
            if (VerticesInside(e, highest))
                glDrawElements(PrimitiveOf(c.Index), GLsizei(c.Count), GL_UNSIGNED_SHORT, first);
            break;
        }
        }
    }
    // The attribute pointers lead into buffers that may be freed once the pass is done, so no
    // array is left enabled.
    for (GLuint index = 0; index < 10; ++index)
        glDisableVertexAttribArray(index);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

// Reads level 0 of a texture through a temporary framebuffer. On false the output arguments are
// untouched. It needs the GL context current, and uploads pending texels first.
bool ReadPixels(MetalAPI::Texture* texture, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height)
{
    TextureStorage* storage = texture ? StorageOf(texture) : nullptr;
    GLTextureFormat format;
    // Only 2D textures of four 8-bit channels pass, in RGBA or BGRA order; both come back as RGBA.
    // The 4-bit format shares the internal format and is ruled out by its type.
    if (!storage || storage->Desc.Cube || !GLFormatOf(storage->Desc.Format, format) || format.Internal != GL_RGBA ||
        format.Type != GL_UNSIGNED_BYTE)
        return false;
    GLuint name = PrepareTexture(*storage);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    width = storage->Desc.Width;
    height = storage->Desc.Height;
    rgba.resize(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Targets are stored bottom row first: turned, top row first.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    {
        const size_t row = size_t(width) * 4;
        std::vector<uint8_t> line(row);
        // Rows are swapped in pairs up to the middle. With a height of 5, rows 0 and 4 and rows 1
        // and 3 change places, and row 2 stays.
        for (uint32_t y = 0; y < height / 2; ++y)
        {
            uint8_t* a = rgba.data() + row * y;
            uint8_t* b = rgba.data() + row * (height - 1 - y);
            std::memcpy(line.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, line.data(), row);
        }
    }
    return true;
}
}  // namespace MetalStandinReplay

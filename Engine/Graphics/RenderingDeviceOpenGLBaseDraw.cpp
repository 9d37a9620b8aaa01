// The OpenGL device's drawing half: pipeline states and their uniform
// records, vertex declarations and streams, draws, and the upload of uniform
// blocks, which happens lazily at the draw and only for blocks whose version
// the drawing program has not seen yet.
#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Graphics/OpenGLCalls.h"
#include "Engine/Graphics/RenderingDeviceOpenGLBase.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Engine/Renderer/ShaderUniformRegister.h"

// Works only on a true array; given a pointer it would divide the pointer's size by the size of
// one element.
#define _countof(array) (sizeof(array) / sizeof((array)[0]))

// The frequencies by name: per frame, per object, per draw call.
extern const char* const gShaderFrequencyNameSuffix[3];
// A const object at namespace scope is private to its source file unless it was declared extern
// first, so the declaration above is what lets other files link to this array.
const char* const gShaderFrequencyNameSuffix[3] = {"PerFrame", "PerObject", "PerDrawCall"};

namespace
{
// The values are the second index of UniformRanges, which is why the range functions turn away a
// stage above 1.
enum : uint32_t
{
    STAGE_VERTEX = 0,
    STAGE_PIXEL = 1,
};
}  // namespace

// ---------------------------------------------------------------------------
// Pipeline states

void GLPipelineState::BuildUniformRange(uint32_t freq, uint32_t stage, const ShaderUniformList& definitions)
{
    // Appends a record for each definition that the program really uses and stores where this
    // call's records begin and end. The ranges of successive calls lie one behind the other in
    // Uniforms: with 3 records present, five definitions of which two have a location give the
    // range 3 to 5, the end not included.
    if (!BR_CHECK(freq<_countof(UniformRanges)) || !BR_CHECK(freq<_countof(gShaderFrequencyNameSuffix)) || stage > 1)
        return;
    const int first = Uniforms.Size();
    for (const ShaderUniformDefinition& definition : definitions)
    {
        char name[1024];
        std::snprintf(name, sizeof(name), "%s", definition.Name.GetTextSafe());
        // GL answers -1 for a name that is not an active uniform, for instance one the shader
        // declares but never uses. That is an ordinary case, so the definition is passed over
        // without a report.
        const GLint location = GL::GetUniformLocation(ProgramId, name);
        if (location < 0)
            continue;
        // Two rows are two four-float vectors per element.
        const int32_t vectors = definition.Kind == SHADERUNIFORM_ROWS2 ? definition.Count * 2 : definition.Count;
        // The limits are those of the record's fields: 16 bits for the offset, 8 bits for the
        // count. A two-row array of 127 elements makes 254 vectors and fits; one of 128 makes 256
        // and is refused, as the cast would turn it into 0. For matrices the number counts whole
        // matrices.
        if (!BR_CHECK(definition.Offset >= 0 && definition.Offset <= 0xFFFF && vectors > 0 && vectors <= 0xFF))
            continue;
        GLUniformRecord record;
        record.location = location;
        record.offset = static_cast<uint16_t>(definition.Offset);
        record.uniformSize = static_cast<uint8_t>(vectors);
        record.isMatrix = definition.Kind == SHADERUNIFORM_MATRIX;
        Uniforms.Add(record);
    }
    // When no definition had a location, both ends are equal and the upload loop does nothing for
    // this block.
    UniformRanges[freq][stage][0] = static_cast<uint16_t>(first);
    UniformRanges[freq][stage][1] = static_cast<uint16_t>(Uniforms.Size());
}

DevicePipelineState* RenderingDeviceOpenGLBase::CreatePipelineState(const PipelineStateDesc& desc,
                                                                    DeviceVertexDeclaration* declaration,
                                                                    const NameString& uniformStructureId)
{
    if (desc.VertexShader && desc.PixelShader)
        BR_ASSERT(desc.VertexShader->GetShader() && desc.PixelShader->GetShader());
    GLShader* vertexShader = desc.VertexShader ? static_cast<GLShader*>(desc.VertexShader->GetShader()) : nullptr;
    GLShader* pixelShader = desc.PixelShader ? static_cast<GLShader*>(desc.PixelShader->GetShader()) : nullptr;
    GLProgram* program = GetProgram(vertexShader, pixelShader);

    GLPipelineState* state = new GLPipelineState(desc, declaration, program);
    // Uniform locations exist only after a successful link; asking an unlinked program is a GL
    // error. A state whose program failed to link is still created, but gets no uniform records.
    if (program && program->Linked)
    {
        state->BuildUniformRange(UNIFORMFREQUENCY_PER_FRAME, STAGE_VERTEX, gShaderUniformRegister.GetGlobalVertexPerFrame());
        state->BuildUniformRange(UNIFORMFREQUENCY_PER_FRAME, STAGE_PIXEL, gShaderUniformRegister.GetGlobalPixelPerFrame());
        // The per-frame definitions are global and alike for all states, whereas the per-object
        // and per-draw-call ones come from the group the caller names. Without such a group the
        // state gets per-frame records alone.
        if (const ShaderUniformGroupDefinition* group =
                gShaderUniformRegister.GetGroupDefinition(uniformStructureId.GetText(), false))
        {
            state->BuildUniformRange(UNIFORMFREQUENCY_PER_OBJECT, STAGE_VERTEX, group->VertexPerObject);
            state->BuildUniformRange(UNIFORMFREQUENCY_PER_OBJECT, STAGE_PIXEL, group->PixelPerObject);
            state->BuildUniformRange(UNIFORMFREQUENCY_PER_DRAW_CALL, STAGE_VERTEX, group->VertexPerDrawCall);
            state->BuildUniformRange(UNIFORMFREQUENCY_PER_DRAW_CALL, STAGE_PIXEL, group->PixelPerDrawCall);
        }
        // Looked up by name, since these two are not part of the registered blocks. A program
        // without them yields -1, and the draw code tests for that before it sets either.
        state->BoneMatricesLocation = GL::GetUniformLocation(program->ResourceId, "BoneMatrices");
        state->PointSizeLocation = GL::GetUniformLocation(program->ResourceId, "PointSize");
    }
    if (program)
        program->Release();  // the state holds its own
    return state;
}

void RenderingDeviceOpenGLBase::DetachPipelineShaders()
{
    // The cast relies on CreatePipelineState, which makes GLPipelineState objects.
    for (int i = 0; i < GetPipelineStateCount(); ++i)
        static_cast<GLPipelineState*>(GetCachedPipelineState(i))->DetachShaders();
}

// The device holds one reference on the current state and another on its program. Only the program
// binding, blend mode and colour mask are applied here; uniform blocks wait for the next draw.
// Per-draw-call uniforms go straight to the current program, so they have to be set after this
// call.
void RenderingDeviceOpenGLBase::SetPipelineState(DevicePipelineState* state)
{
    if (state == CurrentPipelineState)
        return;
    if (CurrentPipelineState)
        CurrentPipelineState->Release();
    CurrentPipelineState = state;
    // If the old and the new state share a program, the new state's own reference keeps it alive
    // between this release and the AddRef below.
    if (CurrentProgram)
        CurrentProgram->Release();
    CurrentProgram = nullptr;
    if (!state)
    {
        // Clearing the state also unbinds the program. Later draws then find neither state nor
        // program and upload no uniforms.
        UseProgramName(0);
        return;
    }
    state->AddRef();
    GLPipelineState* own = static_cast<GLPipelineState*>(state);
    CurrentProgram = own->Program;
    if (CurrentProgram)
        CurrentProgram->AddRef();
    UseProgramName(own->ProgramId);
    SetBlendMode(own->BlendMode);
    SetColorMask(own->WritesR != 0, own->WritesG != 0, own->WritesB != 0, own->WritesA != 0);
}

void RenderingDeviceOpenGLBase::SetBlendMode(uint32_t mode)
{
    // CurrentBlendMode starts at -1, which matches no mode, so the first call gets through even
    // for mode 0.
    if (static_cast<int32_t>(mode) == CurrentBlendMode)
        return;
    // Tested before the mode is remembered: a refused value neither indexes past the table nor
    // counts as the current mode.
    if (!BR_CHECK(mode < BLEND_BLENDCOUNT))
        return;
    CurrentBlendMode = static_cast<int32_t>(mode);
    const BlendTableEntry& entry = BlendTable[mode];
    // Disabling leaves equation and factors as they were in the context. That does no harm,
    // because each switch to an enabled mode sets both again.
    if (!entry.Enabled)
    {
        GL::Disable(GL_BLEND);
        return;
    }
    GL::Enable(GL_BLEND);
    GL::BlendEquation(entry.Equation);
    GL::BlendFunc(entry.Source, entry.Destination);
}

void RenderingDeviceOpenGLBase::SetCullMode(uint32_t cullMode)
{
    if (static_cast<int32_t>(cullMode) == CurrentCullMode)
        return;
    switch (cullMode)
    {
    case CULLMODE_NONE: GL::Disable(GL_CULL_FACE); break;
    case CULLMODE_BACK:
        GL::Enable(GL_CULL_FACE);
        GL::CullFace(GL_BACK);
        break;
    case CULLMODE_FRONT:
        GL::Enable(GL_CULL_FACE);
        GL::CullFace(GL_FRONT);
        break;
    // Returns before the mode is stored, so an unknown value leaves both the context and the
    // remembered mode unchanged.
    default: BR_ASSERT(false); return;
    }
    CurrentCullMode = static_cast<int32_t>(cullMode);
}

void RenderingDeviceOpenGLBase::EnableScissor(bool enable)
{
    // Not cached, unlike the cull and blend modes: each call reaches GL.
    if (enable)
        GL::Enable(GL_SCISSOR_TEST);
    else
        GL::Disable(GL_SCISSOR_TEST);
}

void RenderingDeviceOpenGLBase::SetScissorRect(const DeviceRect& rect)
{
    // The rectangle counts rows from the top, GL from the bottom, so its lower edge becomes the GL
    // origin. On a screen 720 high, Top 100 and Bottom 300 give y = 420 and a height of 200, which
    // ends at 620, that is 720 - 100.
    uint32_t width = 0, height = 0;
    GetRenderTargetSize(RENDERTARGET_SCREEN, width, height);
    GL::Scissor(rect.Left, static_cast<GLint>(height) - rect.Bottom, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

void RenderingDeviceOpenGLBase::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float zMin, float zMax)
{
    // No depth range is ever passed on to GL here, so the full range is the one the callers must
    // ask for.
    BR_ASSERT(zMin==0.0f && zMax==1.0f);
    uint32_t* viewport = Context.Viewport;
    // After ForgetContextState the entries hold UNKNOWN_STATE, which no real viewport matches, so
    // the next call sets it again. Unlike the scissor rectangle, x and y are handed over without a
    // flip.
    if (viewport[0] == x && viewport[1] == y && viewport[2] == width && viewport[3] == height)
        return;
    GL::Viewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
}

// ---------------------------------------------------------------------------
// Vertex declarations and streams

DeviceVertexDeclaration* RenderingDeviceOpenGLBase::CreateVertexDeclaration(const VertexDeclarationDesc& desc)
{
    // Translates the elements once into a table by stream and attribute location, so that binding
    // a stream needs no further look at usages and types. An element that cannot be translated is
    // left out and the others are kept.
    GLVertexDeclaration* declaration = new GLVertexDeclaration(desc);
    const VertexDeclarationDesc& sig = declaration->Desc;
    // The list ends at the END_STREAM marker or, when all slots are filled and there is no room
    // for one, at MAX_ELEMENTS.
    for (uint32_t i = 0; i < VertexDeclarationDesc::MAX_ELEMENTS && sig.VertexElements[i].Stream != VertexDeclarationDesc::END_STREAM;
         ++i)
    {
        const VertexElement& element = sig.VertexElements[i];
        uint32_t location;
        switch (element.Usage)
        {
        case VERTEXUSAGE_POSITION: location = VERTEXATTRIB_POSITION; break;
        case VERTEXUSAGE_BLENDWEIGHT: location = VERTEXATTRIB_BLENDWEIGHT; break;
        case VERTEXUSAGE_BLENDINDICES: location = VERTEXATTRIB_BLENDINDICES; break;
        case VERTEXUSAGE_NORMAL: location = VERTEXATTRIB_NORMAL; break;
        case VERTEXUSAGE_COLOR: location = VERTEXATTRIB_COLOR; break;
        case VERTEXUSAGE_TANGENT: location = VERTEXATTRIB_TANGENT; break;
        case VERTEXUSAGE_BINORMAL: location = VERTEXATTRIB_BINORMAL; break;
        case VERTEXUSAGE_TEXCOORD:
            // Usage index 2 lands on VERTEXATTRIB_UV0 + 2; an index past the last texture
            // coordinate would run into locations beyond that group. The continue belongs to the
            // loop, not the switch, and goes on with the next element.
            if (!BR_CHECK(sig.VertexElements[i].UsageIndex<=VERTEXATTRIB_UVMAX-VERTEXATTRIB_UV0))
                continue;
            location = VERTEXATTRIB_UV0 + element.UsageIndex;
            break;
        default: BR_ASSERT(false); continue;
        }
        // Draws bind two streams at most, 0 and 1, and the table is indexed by stream, so elements
        // of higher streams are dropped.
        if (element.Stream > 1)
            continue;

        GLVertexAttribute attribute;
        switch (element.Type)
        {
        case VERTEXTYPE_FLOAT1:
        case VERTEXTYPE_FLOAT2:
        case VERTEXTYPE_FLOAT3:
        case VERTEXTYPE_FLOAT4:
            attribute.Type = GL_FLOAT;
            // Depends on the four float codes being consecutive: FLOAT3 is two above FLOAT1, which
            // gives 3 components.
            attribute.Components = static_cast<uint8_t>(element.Type - VERTEXTYPE_FLOAT1 + 1);
            break;
        case VERTEXTYPE_COLOR:
            attribute.Type = GL_UNSIGNED_BYTE;
            attribute.Components = 4;
            // Normalized bytes reach the shader as 0 to 1, so 255 becomes 1.0.
            attribute.Normalized = 1;
            break;
        // Not normalized: a byte of 37 arrives in the shader as 37.0, as values used for indexing
        // need.
        case VERTEXTYPE_UBYTE4:
            attribute.Type = GL_UNSIGNED_BYTE;
            attribute.Components = 4;
            break;
        case VERTEXTYPE_SHORT2:
        case VERTEXTYPE_SHORT4:
            attribute.Type = GL_SHORT;
            attribute.Components = element.Type == VERTEXTYPE_SHORT2 ? 2 : 4;
            break;
        case VERTEXTYPE_UBYTE4N:
            // Normals are stored signed.
            attribute.Type = location == VERTEXATTRIB_NORMAL ? GL_BYTE : GL_UNSIGNED_BYTE;
            attribute.Components = 4;
            attribute.Normalized = 1;
            break;
        case VERTEXTYPE_SHORT2N:
        case VERTEXTYPE_SHORT4N:
            attribute.Type = GL_SHORT;
            attribute.Components = element.Type == VERTEXTYPE_SHORT2N ? 2 : 4;
            attribute.Normalized = 1;
            break;
        case VERTEXTYPE_USHORT2N:
        case VERTEXTYPE_USHORT4N:
            attribute.Type = GL_UNSIGNED_SHORT;
            attribute.Components = element.Type == VERTEXTYPE_USHORT2N ? 2 : 4;
            attribute.Normalized = 1;
            break;
        default: BR_ASSERT(false); continue;
        }
        attribute.Offset = element.Offset;
        // A non-zero Type marks the location as fed by this stream. If two elements of one stream
        // map to the same location, the later one wins.
        declaration->Attributes[element.Stream][location] = attribute;
    }
    return declaration;
}

namespace
{
// Points every location the stream feeds at base + offset, enabling those not
// enabled yet; returns the locations fed.
uint16_t FeedStream(const GLVertexDeclaration* declaration, uint32_t stream, uintptr_t base, uint16_t enabled)
{
    uint16_t fed = 0;
    const uint32_t stride = declaration->Desc.Strides[stream];
    for (uint32_t location = 0; location < VERTEXATTRIB_COUNT; ++location)
    {
        const GLVertexAttribute& attribute = declaration->Attributes[stream][location];
        if (!attribute.Type)
            continue;
        // GL ties the attribute to the array buffer bound at this moment, so the caller binds it
        // first. With a buffer bound the sum is a byte offset, for example 256 + 12 = 268; with
        // buffer 0 it is an address in memory.
        GL::VertexAttribPointer(location, attribute.Components, attribute.Type, attribute.Normalized ? GL_TRUE : GL_FALSE,
                                static_cast<GLsizei>(stride), reinterpret_cast<const void*>(base + attribute.Offset));
        // One bit per location in a 16-bit mask, so locations from 16 up could not be tracked.
        const uint16_t bit = static_cast<uint16_t>(1u << location);
        if (!(enabled & bit))
            GL::EnableVertexAttribArray(location);
        fed |= bit;
    }
    return fed;
}
}  // namespace

void RenderingDeviceOpenGLBase::BindVertexStreams(const GLVertexDeclaration* declaration, bool hasStream0, uint32_t buffer0,
                                                  uintptr_t base0, bool hasStream1, uint32_t buffer1, uintptr_t base1)
{
    // The mask from the previous binding, kept unchanged until the end so that it can be compared
    // with what is fed now.
    const uint16_t enabled = EnabledVertexAttributes;
    uint16_t fed = 0;
    if (hasStream0)
    {
        BindArrayBufferName(buffer0);
        fed |= FeedStream(declaration, 0, base0, enabled | fed);
    }
    if (hasStream1)
    {
        BindArrayBufferName(buffer1);
        // Passing the locations of stream 0 as enabled too spares a second enable where both
        // streams feed the same one; stream 1 then supplies the data, as its pointer is set last.
        fed |= FeedStream(declaration, 1, base1, enabled | fed);
    }
    // With enabled 0111 and fed 1001 in binary, 0110 remains and locations 1 and 2 are switched
    // off. Left on, they would make the next draw read through pointers of an earlier stream,
    // whose memory may be gone.
    const uint16_t unfed = enabled & static_cast<uint16_t>(~fed);
    for (uint32_t location = 0; location < VERTEXATTRIB_COUNT; ++location)
        if (unfed & (1u << location))
            GL::DisableVertexAttribArray(location);
    EnabledVertexAttributes = fed;
}

void RenderingDeviceOpenGLBase::SetUserVertices(DeviceVertexDeclaration* declaration, const void* vertices)
{
    if (!BR_CHECK(declaration && vertices))
        return;
    // Nothing is copied: GL reads the vertices from this address during the draw, so the memory
    // must stay valid and unchanged until then.
    BindVertexStreams(static_cast<const GLVertexDeclaration*>(declaration), true, 0, reinterpret_cast<uintptr_t>(vertices),
                      false, 0, 0);
    // The shared quad indices are bound along with the vertices, so an indexed draw may follow
    // without an index buffer from the caller. If that buffer does not exist, 0 is bound and
    // DrawIndexedPrimitive refuses to draw.
    const GLIndexBuffer* quads = static_cast<const GLIndexBuffer*>(MultipleQuadsIndexBuffer);
    BindIndexBufferName(quads ? quads->ResourceId : 0);
    // Zero here means the start of the bound index buffer, not a null address.
    CurrentIndexData = 0;
}

void RenderingDeviceOpenGLBase::SetVertexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0,
                                                 DeviceVertexBuffer* stream1, uint32_t offset0, uint32_t offset1)
{
    if (!BR_CHECK(declaration))
        return;
    const GLVertexBuffer* buffer0 = static_cast<const GLVertexBuffer*>(stream0);
    const GLVertexBuffer* buffer1 = static_cast<const GLVertexBuffer*>(stream1);
    // The offsets are bytes from the start of each buffer. A null stream is skipped, and locations
    // only it would have fed are switched off.
    BindVertexStreams(static_cast<const GLVertexDeclaration*>(declaration), buffer0 != nullptr,
                      buffer0 ? buffer0->ResourceId : 0, offset0, buffer1 != nullptr, buffer1 ? buffer1->ResourceId : 0,
                      offset1);
    const GLIndexBuffer* quads = static_cast<const GLIndexBuffer*>(MultipleQuadsIndexBuffer);
    BindIndexBufferName(quads ? quads->ResourceId : 0);
    CurrentIndexData = 0;
}

void RenderingDeviceOpenGLBase::SetUserVerticesAndIndices(DeviceVertexDeclaration* declaration, const void* vertices,
                                                          const uint16_t* indices)
{
    if (!BR_CHECK(declaration && vertices && indices))
        return;
    BindVertexStreams(static_cast<const GLVertexDeclaration*>(declaration), true, 0, reinterpret_cast<uintptr_t>(vertices),
                      false, 0, 0);
    // Buffer 0 must be bound, or GL would take the address below for an offset into the buffer.
    // The indices are read at the draw, so they have to live as long as the vertices.
    BindIndexBufferName(0);
    CurrentIndexData = reinterpret_cast<uintptr_t>(indices);
}

void RenderingDeviceOpenGLBase::SetVertexAndIndexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0,
                                                         DeviceVertexBuffer* stream1, DeviceIndexBuffer* indices)
{
    if (!BR_CHECK(declaration))
        return;
    const GLVertexBuffer* buffer0 = static_cast<const GLVertexBuffer*>(stream0);
    const GLVertexBuffer* buffer1 = static_cast<const GLVertexBuffer*>(stream1);
    BindVertexStreams(static_cast<const GLVertexDeclaration*>(declaration), buffer0 != nullptr,
                      buffer0 ? buffer0->ResourceId : 0, 0, buffer1 != nullptr, buffer1 ? buffer1->ResourceId : 0, 0);
    const GLIndexBuffer* indexBuffer = static_cast<const GLIndexBuffer*>(indices);
    // Null indices are accepted and suit unindexed draws; an indexed draw is then refused.
    BindIndexBufferName(indexBuffer ? indexBuffer->ResourceId : 0);
    CurrentIndexData = 0;
}

void RenderingDeviceOpenGLBase::ResetVertexStreams()
{
    for (uint32_t location = 0; location < VERTEXATTRIB_COUNT; ++location)
        if (EnabledVertexAttributes & (1u << location))
            GL::DisableVertexAttribArray(location);
    // Has to match the context, since the next BindVertexStreams enables only locations whose bit
    // is clear.
    EnabledVertexAttributes = 0;
    BindArrayBufferName(0);
    BindIndexBufferName(0);
}

// ---------------------------------------------------------------------------
// Draws

void RenderingDeviceOpenGLBase::DrawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount)
{
    // Counted before the test for skipped drawing, so the statistics include draws that never
    // reach GL.
    FramePrimitiveCount += primitiveCount;
    ++FrameDrawCallCount;
    // Runs even if the draw is skipped, which keeps the program's versions in step with the blocks
    // set so far.
    UploadChangedUniforms();
    // OpenGL ES has no fixed point size: the vertex program writes
    // gl_PointSize from the size set last.
    if (primitiveType == PRIMITIVE_POINTS)
        if (const auto* state = static_cast<const GLPipelineState*>(CurrentPipelineState))
            if (state->PointSizeLocation >= 0)
                GL::Uniform1f(state->PointSizeLocation, PointSize);
    const uint32_t count = GetPrimitiveVertexCount(primitiveType, primitiveCount);
    // A count of 0 is normal for 0 primitives. Asking again for one primitive tells this apart
    // from a type that has no vertex count at all.
    if (count == 0 && GetPrimitiveVertexCount(primitiveType, 1) == 0)
        BR_ASSERT(false);
    if (count && !SkipsDrawing())
        GL::DrawArrays(primitiveType, static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
}

void RenderingDeviceOpenGLBase::DrawIndexedPrimitive(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex,
                                                     uint32_t primitiveCount)
{
    (void)vertexCount;
    FramePrimitiveCount += primitiveCount;
    ++FrameDrawCallCount;
    UploadChangedUniforms();
    const uint32_t count = GetPrimitiveVertexCount(primitiveType, primitiveCount);
    if (count == 0 && GetPrimitiveVertexCount(primitiveType, 1) == 0)
        BR_ASSERT(false);
    // Without an index buffer the indices are an address: never read from none.
    if (!count || !BR_CHECK((CurrentIndexBufferName || CurrentIndexData) && "Indexed draw without indices") ||
        SkipsDrawing())
        return;
    // Indices are 16 bits wide, so startIndex 300 lies 600 bytes in, counted from the bound
    // buffer's start or from the caller's address. Widening before the multiplication keeps a
    // large start index from overflowing 32 bits where pointers are wider.
    GL::DrawElements(primitiveType, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>(CurrentIndexData + 2u * static_cast<uintptr_t>(startIndex)));
}

// ---------------------------------------------------------------------------
// Uniform blocks

void RenderingDeviceOpenGLBase::UploadUniformRange(uint32_t frequency, uint32_t stage, const void* data, uint32_t dataSize)
{
    // GL writes uniforms to the program in use, and the records hold locations of that same
    // program, so the current state must be the bound one.
    const GLPipelineState* state = static_cast<const GLPipelineState*>(CurrentPipelineState);
    if (!state || frequency >= 3 || stage > 1)
        return;
    // A missing block counts as empty, so the size test below turns away its records before a null
    // pointer is read.
    if (!data)
        dataSize = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint16_t* range = state->UniformRanges[frequency][stage];
    for (int i = range[0]; i < range[1]; ++i)
    {
        const GLUniformRecord& def = state->Uniforms[i];
        // The record must end within the block: two 64-byte matrices at offset 64 need 192 bytes.
        // One that does not fit is skipped by itself, and the rest of the range is still uploaded.
        if (!BR_CHECK(def.offset+def.uniformSize*(def.isMatrix?sizeof(Matrix):sizeof(Vector))<=dataSize))
            continue;
        const GLfloat* values = reinterpret_cast<const GLfloat*>(bytes + def.offset);
        if (def.isMatrix)
            GL::UniformMatrix4fv(def.location, def.uniformSize, GL_FALSE, values);
        else
            GL::Uniform4fv(def.location, def.uniformSize, values);
    }
}

void RenderingDeviceOpenGLBase::UploadChangedUniforms()
{
    const GLPipelineState* state = static_cast<const GLPipelineState*>(CurrentPipelineState);
    GLProgram* program = CurrentProgram;
    if (!state || !program)
        return;
    struct Block
    {
        uint32_t Version, Frequency, Stage;
        const void* Data;
        uint32_t Size;
    };
    // The per-draw-call blocks are absent because SetShaderUniforms uploads them at once.
    const Block blocks[4] = {
        {UNIFORMVERSION_FRAME_VSH, UNIFORMFREQUENCY_PER_FRAME, STAGE_VERTEX, PerFrameVSHUniforms, PerFrameVSHUniformsSize},
        {UNIFORMVERSION_FRAME_PSH, UNIFORMFREQUENCY_PER_FRAME, STAGE_PIXEL, PerFramePSHUniforms, PerFramePSHUniformsSize},
        {UNIFORMVERSION_OBJECT_VSH, UNIFORMFREQUENCY_PER_OBJECT, STAGE_VERTEX, PerObjectVSHUniforms, PerObjectVSHUniformsSize},
        {UNIFORMVERSION_OBJECT_PSH, UNIFORMFREQUENCY_PER_OBJECT, STAGE_PIXEL, PerObjectPSHUniforms, PerObjectPSHUniformsSize},
    };
    for (const Block& block : blocks)
    {
        // GL keeps uniform values in the program object, so a program that has seen a version
        // still holds its data. If the block is at version 7 and programs A and B last saw 7 and
        // 5, a draw with B uploads it and a return to A does not. Testing for inequality also
        // survives a counter that wraps around.
        if (program->UniformVersions[block.Version] == UniformVersions[block.Version])
            continue;
        program->UniformVersions[block.Version] = UniformVersions[block.Version];
        UploadUniformRange(block.Frequency, block.Stage, block.Data, block.Size);
    }
    if (program->UniformVersions[UNIFORMVERSION_BONES] != UniformVersions[UNIFORMVERSION_BONES])
    {
        // Noted even if the program has no bone uniform or no bones are set, so later draws do not
        // test the same version again.
        program->UniformVersions[UNIFORMVERSION_BONES] = UniformVersions[UNIFORMVERSION_BONES];
        // Each bone takes three four-float vectors: 20 bones are uploaded as 60.
        if (state->BoneMatricesLocation >= 0 && BoneMatrices && BoneCount)
            GL::Uniform4fv(state->BoneMatricesLocation, static_cast<GLsizei>(BoneCount * 3),
                           static_cast<const GLfloat*>(BoneMatrices));
    }
}

void RenderingDeviceOpenGLBase::SetShaderUniforms(uint32_t stage, uint32_t frequency, void* data, uint32_t dataSize)
{
    switch (frequency)
    {
    case UNIFORMFREQUENCY_PER_DRAW_CALL: UploadUniformRange(UNIFORMFREQUENCY_PER_DRAW_CALL, stage, data, dataSize); break;
    case UNIFORMFREQUENCY_PER_OBJECT:
        if (stage == STAGE_VERTEX)
        {
            // Only the pointer is stored, and the data is read at the draw. The version rises even
            // if the pointer is the same, so a caller that changes the block in place must call
            // again to have it uploaded.
            PerObjectVSHUniforms = data;
            PerObjectVSHUniformsSize = dataSize;
            ++UniformVersions[UNIFORMVERSION_OBJECT_VSH];
        }
        else
        {
            PerObjectPSHUniforms = data;
            PerObjectPSHUniformsSize = dataSize;
            ++UniformVersions[UNIFORMVERSION_OBJECT_PSH];
        }
        break;
    case UNIFORMFREQUENCY_PER_FRAME:
        // An empty block may come with a null pointer; it simply sets the stored size to 0.
        if (dataSize && !BR_CHECK(data))
            return;
        if (stage == STAGE_VERTEX)
        {
            // An oversized block is refused before anything changes, so the previous data, size
            // and version stay in force together.
            if (!BR_CHECK(dataSize<=sizeof(PerFrameVSHUniforms)))
                return;
            if (dataSize)
                std::memcpy(PerFrameVSHUniforms, data, dataSize);
            PerFrameVSHUniformsSize = dataSize;
            // The copy belongs to the device, so the caller may reuse its memory at once. Each
            // program picks up the new version at its own next draw.
            ++UniformVersions[UNIFORMVERSION_FRAME_VSH];
        }
        else
        {
            if (!BR_CHECK(dataSize<=sizeof(PerFramePSHUniforms)))
                return;
            if (dataSize)
                std::memcpy(PerFramePSHUniforms, data, dataSize);
            PerFramePSHUniformsSize = dataSize;
            ++UniformVersions[UNIFORMVERSION_FRAME_PSH];
        }
        break;
    default: BR_ASSERT(false); break;
    }
}

void RenderingDeviceOpenGLBase::SetVertexShaderUniforms(uint32_t frequency, void* data, uint32_t size,
                                                        const AutoUniform* autoUniforms, const Matrix* objectMatrix)
{
    // The auto uniforms and the object matrix go to the base alone, which sees the block before it
    // is copied, kept or uploaded here.
    RenderingDeviceBase::SetVertexShaderUniforms(frequency, data, size, autoUniforms, objectMatrix);
    SetShaderUniforms(STAGE_VERTEX, frequency, data, size);
}

void RenderingDeviceOpenGLBase::SetPixelShaderUniforms(uint32_t frequency, void* data, uint32_t size,
                                                       const AutoUniform* autoUniforms, const Matrix* objectMatrix)
{
    RenderingDeviceBase::SetPixelShaderUniforms(frequency, data, size, autoUniforms, objectMatrix);
    SetShaderUniforms(STAGE_PIXEL, frequency, data, size);
}

void RenderingDeviceOpenGLBase::SetBoneMatrices(const void* data, uint32_t boneCount)
{
    // Kept by address, like the per-object blocks. A null pointer or a count of 0 uploads nothing,
    // and programs keep the bones they had.
    BoneMatrices = data;
    BoneCount = boneCount;
    ++UniformVersions[UNIFORMVERSION_BONES];
}

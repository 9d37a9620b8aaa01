/*
 * Translates the engine's numeric codes for depth-stencil, blend, vertex layout and primitive
 * state into Metal values, using tables and switches that hold no changing state. Codes outside
 * the tables raise an assertion, after which a fallback applies or the vertex element is left out.
 * ApplyMetalBlendMode and BuildMetalVertexDescriptor fill different fields of a pipeline
 * descriptor, so they can run in either order on the same one.
 */
#include "Engine/Graphics/MetalResources.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"

namespace
{
// The position is the engine's code, so the order must not change: 0 is Always, 2 less-or-equal.
// Entry 0 doubles as the fallback for codes past the end.
const MetalAPI::CompareFunction compMap[] = {
    MetalAPI::CompareFunctionAlways,       MetalAPI::CompareFunctionEqual,    MetalAPI::CompareFunctionLessEqual,
    MetalAPI::CompareFunctionGreaterEqual, MetalAPI::CompareFunctionNotEqual,
};
const MetalAPI::StencilOperation opMap[] = {
    MetalAPI::StencilOperationKeep,
    MetalAPI::StencilOperationZero,
    MetalAPI::StencilOperationReplace,
};

// The assertion texts name the tables' sizes this way.
template <class T, size_t N> constexpr size_t _countof(const T (&)[N])
{
    return N;
}

// A code past the end gives the first entry: 5 in compMap gives Always, 3 in opMap gives Keep. The
// bound comes from the array type, so it follows a table that grows.
template <class T, size_t N> T Lookup(const T (&table)[N], uint8_t code)
{
    return code < N ? table[code] : table[0];
}

// Metal ignores the factors for the Min and Max operations, so the One entries in those rows have
// no effect.
struct BlendRow
{
    MetalAPI::BlendOperation Operation;
    MetalAPI::BlendFactor Source;
    MetalAPI::BlendFactor Destination;
};
// Indexed by blend mode from BLEND_ALPHA on; the same factors as the OpenGL ES device.
const BlendRow kBlendRows[] = {
    {MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorSourceAlpha, MetalAPI::BlendFactorOneMinusSourceAlpha},
    {MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorOne, MetalAPI::BlendFactorOne},
    {MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorSourceAlpha, MetalAPI::BlendFactorOne},
    {MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorOneMinusSourceAlpha, MetalAPI::BlendFactorSourceAlpha},
    {MetalAPI::BlendOperationSubtract, MetalAPI::BlendFactorOne, MetalAPI::BlendFactorOne},
    {MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorDestinationColor, MetalAPI::BlendFactorZero},
    {MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorZero, MetalAPI::BlendFactorOneMinusSourceColor},
    {MetalAPI::BlendOperationMin, MetalAPI::BlendFactorOne, MetalAPI::BlendFactorOne},
    {MetalAPI::BlendOperationMax, MetalAPI::BlendFactorOne, MetalAPI::BlendFactorOne},
};

// Attribute index and logged name of a vertex usage; -1 skipped silently, -2 unknown.
int AttributeIndex(const VertexElement& e, const char*& name)
{
    // The name is set only together with an index of 0 or more, so the caller must test the result
    // before using it.
    switch (e.Usage)
    {
    case VERTEXUSAGE_POSITION:
        name = "POSITION";
        return 0;
    case VERTEXUSAGE_NORMAL:
        name = "NORMAL";
        return 1;
    case VERTEXUSAGE_BINORMAL:
        name = "BINORMAL";
        return 2;
    case VERTEXUSAGE_TEXCOORD:
    {
        static const char* const uvNames[] = {"UV0", "UV1", "UV2"};
        // A usage index of 3 would give 7, which belongs to COLOR, so texture coordinate sets
        // above 2 are skipped.
        if (e.UsageIndex > 2)
            return -1;
        name = uvNames[e.UsageIndex];
        return 4 + e.UsageIndex;
    }
    case VERTEXUSAGE_COLOR:
        name = "COLOR";
        return 7;
    case VERTEXUSAGE_BLENDWEIGHT:
        name = "BLENDWEIGHTS";
        return 8;
    case VERTEXUSAGE_BLENDINDICES:
        name = "BLENDINDICES";
        return 9;
    case VERTEXUSAGE_TANGENT:
        return -1;
    default:
        return -2;
    }
}

MetalAPI::VertexFormat VertexFormatOf(const VertexElement& e)
{
    switch (e.Type)
    {
    case 0:
        return MetalAPI::VertexFormatFloat;
    case 1:
        return MetalAPI::VertexFormatFloat2;
    case 2:
        return MetalAPI::VertexFormatFloat3;
    case 3:
        return MetalAPI::VertexFormatFloat4;
    case 4:
        return MetalAPI::VertexFormatUChar4Normalized;
    case 5:
        return MetalAPI::VertexFormatUChar4;
    case 6:
        return MetalAPI::VertexFormatShort2;
    case 7:
        return MetalAPI::VertexFormatShort4;
    case 8:
        // Signed bytes let normals span -1 to 1; with other usages the same type is read as 0 to
        // 1, like type 4.
        return e.Usage == VERTEXUSAGE_NORMAL ? MetalAPI::VertexFormatChar4Normalized
                                             : MetalAPI::VertexFormatUChar4Normalized;
    case 9:
        return MetalAPI::VertexFormatShort2Normalized;
    case 10:
        return MetalAPI::VertexFormatShort4Normalized;
    case 11:
        return MetalAPI::VertexFormatUShort2Normalized;
    case 12:
        return MetalAPI::VertexFormatUShort4Normalized;
    case 15:
        return MetalAPI::VertexFormatHalf2;
    case 16:
        return MetalAPI::VertexFormatHalf4;
    default:
        return MetalAPI::VertexFormatInvalid;
    }
}
}  // namespace

MetalAPI::DepthStencilDescriptor BuildMetalDepthStencilDescriptor(const DepthStencilStateDesc& desc)
{
    // clang-format off
    BR_ASSERT(desc.DepthFunc<_countof(compMap));
    BR_ASSERT(desc.StencilFunc<_countof(compMap));
    BR_ASSERT(desc.StencilFailOp<_countof(opMap));
    BR_ASSERT(desc.DepthFailOp<_countof(opMap));
    BR_ASSERT(desc.PassOp<_countof(opMap));
    // clang-format on
    MetalAPI::DepthStencilDescriptor d;
    d.DepthCompare = Lookup(compMap, desc.DepthFunc);
    d.DepthWrite = desc.DepthWrite != 0;
    d.StencilCompare = Lookup(compMap, desc.StencilFunc);
    d.StencilFail = Lookup(opMap, desc.StencilFailOp);
    d.DepthFail = Lookup(opMap, desc.DepthFailOp);
    d.Pass = Lookup(opMap, desc.PassOp);
    d.ReadMask = desc.StencilReadMask;
    d.WriteMask = desc.StencilWriteMask;
    return d;
}

void ApplyMetalBlendMode(uint32_t blendMode, MetalAPI::RenderPipelineDescriptor& descriptor)
{
    // Cleared first so that both early returns leave blending off, even on a descriptor that had
    // it on. The factors then keep their earlier values.
    descriptor.BlendingEnabled = false;
    if (blendMode == BLEND_NONE)
        return;
    if (blendMode > BLEND_MAX)
    {
        BR_ASSERT(false);
        return;
    }
    // Mode 1 takes row 0 and mode 9 the last row, 8. A new mode needs its row before BLEND_MAX is
    // raised, or this reads past the table.
    const BlendRow& row = kBlendRows[blendMode - 1];
    descriptor.BlendingEnabled = true;
    descriptor.BlendOp = row.Operation;
    descriptor.SourceFactor = row.Source;
    descriptor.DestinationFactor = row.Destination;
}

void BuildMetalVertexDescriptor(const VertexDeclarationDesc& desc, MetalAPI::RenderPipelineDescriptor& descriptor)
{
    GameConsole::Print(0, 5, "Begin composing vertex declaration...");
    for (uint32_t i = 0; i < VertexDeclarationDesc::MAX_ELEMENTS; ++i)
    {
        const VertexElement& e = desc.VertexElements[i];
        // The first unused element ends the list, so elements after a gap are not read. A full
        // declaration ends at MAX_ELEMENTS without a marker.
        if (e.Type == VERTEXTYPE_UNUSED)
            break;
        const char* name = nullptr;
        int index = AttributeIndex(e, name);
        if (index == -1)
            continue;
        if (index == -2)
        {
            BR_ASSERT(false);
            continue;
        }
        // Logged before the format check, so an element dropped for its format still shows up in
        // the log.
        GameConsole::Print(0, 5, "[%u] METAL_VERTEX_ATTRIBUTE_%s", i, name);
        MetalAPI::VertexFormat format = VertexFormatOf(e);
        if (format == MetalAPI::VertexFormatInvalid)
        {
            BR_ASSERT(false);
            continue;
        }
        MetalAPI::VertexAttribute& attribute = descriptor.Attributes[index];
        attribute.Format = format;
        attribute.Offset = e.Offset;
        // The stream number is used directly as the buffer index, so a stream's vertex buffer must
        // be bound at that same index. Two elements with the same attribute index share one entry,
        // and the later one wins.
        attribute.BufferIndex = e.Stream;
    }
    descriptor.LayoutStrides[0] = desc.Strides[0];
    descriptor.LayoutStrides[1] = desc.Strides[1];
}

// Lists need full sets of vertices, strips share them: 10 triangles take 30 elements as a list (4)
// and 12 as a strip (5), 10 lines take 20 (1) or 11 (3). A strip of 0 primitives still yields 1 or
// 2 elements, too few to form one.
MetalAPI::PrimitiveType ConvertMetalPrimitive(uint32_t primitiveType, uint32_t primitiveCount, uint32_t& elementCount)
{
    switch (primitiveType)
    {
    case 0:
        elementCount = primitiveCount;
        return MetalAPI::PrimitiveTypePoint;
    case 1:
        elementCount = 2 * primitiveCount;
        return MetalAPI::PrimitiveTypeLine;
    case 3:
        elementCount = primitiveCount + 1;
        return MetalAPI::PrimitiveTypeLineStrip;
    case 4:
        elementCount = 3 * primitiveCount;
        return MetalAPI::PrimitiveTypeTriangle;
    case 5:
        elementCount = primitiveCount + 2;
        return MetalAPI::PrimitiveTypeTriangleStrip;
    default:
        BR_ASSERT(false);
        elementCount = 0;
        return MetalAPI::PrimitiveTypeTriangle;
    }
}

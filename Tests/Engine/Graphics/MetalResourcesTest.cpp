/*
 * Checks the conversion of engine render-state codes into Metal descriptors and draw counts by
 * calling the converters directly, with no device or command queue. Known codes are compared with
 * expected values written out in the test, so a changed mapping must be changed in both places.
 * Codes outside the tables run inside Stderr, whose returned text is searched for the assertion
 * message. Tests that provoke an assertion first declare an ExpectedAssertions object naming it,
 * and that object lives until the test ends.
 */
#include "Engine/Graphics/MetalResources.h"

#include "Tests/Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using TestSupport::Stderr;

TEST(MetalResourcesTest, CompareCodesMeanWhatTheyMeanOnEveryDevice)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"desc.DepthFunc<_countof(compMap)"};
    // Position in this array is the engine's compare code, so the order matters: code 2 must give
    // LessEqual.
    const MetalAPI::CompareFunction expected[] = {
        MetalAPI::CompareFunctionAlways,       MetalAPI::CompareFunctionEqual,    MetalAPI::CompareFunctionLessEqual,
        MetalAPI::CompareFunctionGreaterEqual, MetalAPI::CompareFunctionNotEqual,
    };
    for (uint8_t code = 0; code < 5; ++code)
    {
        DepthStencilStateDesc desc;
        desc.DepthFunc = code;
        // Runs the stencil code backwards against the depth code, so mixing up the two fields
        // shows: code 1 expects Equal for depth and GreaterEqual (code 3) for stencil. Only code 2
        // gives both the same function.
        desc.StencilFunc = uint8_t(4 - code);
        desc.PassOp = STENCILOP_REPLACE;
        desc.DepthFailOp = STENCILOP_ZERO;
        // The two masks share no bits, so a swapped read and write mask fails the checks below.
        desc.StencilReadMask = 0x0F;
        desc.StencilWriteMask = 0xF0;
        desc.DepthWrite = 1;
        MetalAPI::DepthStencilDescriptor d = BuildMetalDepthStencilDescriptor(desc);
        EXPECT_EQ(d.DepthCompare, expected[code]) << int(code);
        EXPECT_EQ(d.StencilCompare, expected[4 - code]) << int(code);
        EXPECT_EQ(d.Pass, MetalAPI::StencilOperationReplace);
        EXPECT_EQ(d.DepthFail, MetalAPI::StencilOperationZero);
        // StencilFailOp is left unset in the description, so this pins the result of the default:
        // Keep.
        EXPECT_EQ(d.StencilFail, MetalAPI::StencilOperationKeep);
        EXPECT_EQ(d.ReadMask, 0x0Fu);
        EXPECT_EQ(d.WriteMask, 0xF0u);
        EXPECT_TRUE(d.DepthWrite);
    }
    DepthStencilStateDesc bad;
    // The first code past the five known ones, 0 to 4.
    bad.DepthFunc = 5;
    std::string err = Stderr([&] { BuildMetalDepthStencilDescriptor(bad); });
    EXPECT_NE(err.find("desc.DepthFunc<_countof(compMap)"), std::string::npos) << err;
}

TEST(MetalResourcesTest, BlendModesUseTheSameFactorsAsTheOpenGLDevice)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ MetalResources.cpp"};
    struct Row
    {
        uint32_t Mode;
        MetalAPI::BlendOperation Operation;
        MetalAPI::BlendFactor Source, Destination;
    };
    // Source and destination factors are easy to swap. With Multiply, source 0.5 over destination
    // 0.4 gives 0.5 * 0.4 + 0.4 * 0 = 0.2; with InvMultiply, source 0.25 over 0.8 gives 0 + 0.8 *
    // (1 - 0.25) = 0.6. Metal ignores the factors for Min and Max, yet they are still expected to
    // be One.
    const Row rows[] = {
        {BLEND_ALPHA, MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorSourceAlpha,
         MetalAPI::BlendFactorOneMinusSourceAlpha},
        {BLEND_ADD, MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorOne, MetalAPI::BlendFactorOne},
        {BLEND_ADDALPHA, MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorSourceAlpha, MetalAPI::BlendFactorOne},
        {BLEND_INVALPHA, MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorOneMinusSourceAlpha,
         MetalAPI::BlendFactorSourceAlpha},
        {BLEND_SUBTRACT, MetalAPI::BlendOperationSubtract, MetalAPI::BlendFactorOne, MetalAPI::BlendFactorOne},
        {BLEND_MULTIPLY, MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorDestinationColor, MetalAPI::BlendFactorZero},
        {BLEND_INVMULTIPLY, MetalAPI::BlendOperationAdd, MetalAPI::BlendFactorZero,
         MetalAPI::BlendFactorOneMinusSourceColor},
        {BLEND_MIN, MetalAPI::BlendOperationMin, MetalAPI::BlendFactorOne, MetalAPI::BlendFactorOne},
        {BLEND_MAX, MetalAPI::BlendOperationMax, MetalAPI::BlendFactorOne, MetalAPI::BlendFactorOne},
    };
    for (const Row& row : rows)
    {
        // A fresh descriptor for every row, so no factor left by the previous mode can satisfy a
        // check.
        MetalAPI::RenderPipelineDescriptor d;
        ApplyMetalBlendMode(row.Mode, d);
        EXPECT_TRUE(d.BlendingEnabled) << row.Mode;
        EXPECT_EQ(d.BlendOp, row.Operation) << row.Mode;
        EXPECT_EQ(d.SourceFactor, row.Source) << row.Mode;
        EXPECT_EQ(d.DestinationFactor, row.Destination) << row.Mode;
    }
    MetalAPI::RenderPipelineDescriptor none;
    // Starts enabled so that the false below can only come from the call writing it.
    none.BlendingEnabled = true;
    ApplyMetalBlendMode(BLEND_NONE, none);
    EXPECT_FALSE(none.BlendingEnabled);
    std::string err = Stderr([&] { ApplyMetalBlendMode(BLEND_BLENDCOUNT, none); });
    EXPECT_FALSE(none.BlendingEnabled);
    EXPECT_NE(err.find("Assertion failed! (false)"), std::string::npos);
}

TEST(MetalResourcesTest, VertexDescriptorLogsEachAttributeAndSkipsTangentsAndExtraUVsSilently)
{
    VertexDeclarationDesc desc;
    const VertexElement elements[] = {
        {0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0},  {0, 12, VERTEXTYPE_UBYTE4N, 0, VERTEXUSAGE_NORMAL, 0},
        {0, 16, VERTEXTYPE_UBYTE4N, 0, VERTEXUSAGE_TANGENT, 0}, {0, 20, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 0},
        {1, 0, VERTEXTYPE_SHORT2N, 0, VERTEXUSAGE_TEXCOORD, 1}, {0, 28, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 3},
        {0, 36, VERTEXTYPE_COLOR, 0, VERTEXUSAGE_COLOR, 0},
    };
    for (size_t i = 0; i < sizeof(elements) / sizeof(elements[0]); ++i)
        desc.VertexElements[i] = elements[i];
    // Stream 0 ends with the four-byte colour at offset 36, hence 40; stream 1 holds a single pair
    // of 16-bit values, hence 4.
    desc.Strides[0] = 40;
    desc.Strides[1] = 4;
    MetalAPI::RenderPipelineDescriptor d;
    std::string log = Stderr([&] { BuildMetalVertexDescriptor(desc, d); });
    // The whole log is compared, so an extra line for the tangent or for UV set 3 would fail. From
    // UV0 on, the number in brackets is not the index into Attributes: UV0 logs 3 but fills slot
    // 4, UV1 logs 4 and fills 5, and the colour logs 6 and fills 7.
    EXPECT_EQ(log, "Begin composing vertex declaration...\n"
                   "[0] METAL_VERTEX_ATTRIBUTE_POSITION\n"
                   "[1] METAL_VERTEX_ATTRIBUTE_NORMAL\n"
                   "[3] METAL_VERTEX_ATTRIBUTE_UV0\n"
                   "[4] METAL_VERTEX_ATTRIBUTE_UV1\n"
                   "[6] METAL_VERTEX_ATTRIBUTE_COLOR\n");
    EXPECT_EQ(d.Attributes[0].Format, MetalAPI::VertexFormatFloat3);
    // A normal in unsigned bytes is expected as a signed format, read as -1 to 1, while the colour
    // in slot 7 stays unsigned, 0 to 1.
    EXPECT_EQ(d.Attributes[1].Format, MetalAPI::VertexFormatChar4Normalized);
    EXPECT_EQ(d.Attributes[1].Offset, 12u);
    EXPECT_EQ(d.Attributes[4].Format, MetalAPI::VertexFormatFloat2);
    EXPECT_EQ(d.Attributes[5].Format, MetalAPI::VertexFormatShort2Normalized);
    EXPECT_EQ(d.Attributes[5].BufferIndex, 1u);
    EXPECT_EQ(d.Attributes[6].Format, MetalAPI::VertexFormatInvalid);
    EXPECT_EQ(d.Attributes[7].Format, MetalAPI::VertexFormatUChar4Normalized);
    EXPECT_EQ(d.Attributes[3].Format, MetalAPI::VertexFormatInvalid);
    EXPECT_EQ(d.LayoutStrides[0], 40u);
    EXPECT_EQ(d.LayoutStrides[1], 4u);
}

TEST(MetalResourcesTest, PrimitiveTypesBecomeElementCounts)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ MetalResources.cpp"};
    struct Case
    {
        uint32_t Type, Count;
        MetalAPI::PrimitiveType Primitive;
        uint32_t Elements;
    };
    // Five primitives need 5 points, 5 * 2 line ends, 5 + 1 strip points, 5 * 3 triangle corners
    // or 5 + 2 triangle strip vertices.
    const Case cases[] = {
        {0, 5, MetalAPI::PrimitiveTypePoint, 5},         {1, 5, MetalAPI::PrimitiveTypeLine, 10},
        {3, 5, MetalAPI::PrimitiveTypeLineStrip, 6},     {4, 5, MetalAPI::PrimitiveTypeTriangle, 15},
        {5, 5, MetalAPI::PrimitiveTypeTriangleStrip, 7},
    };
    for (const Case& c : cases)
    {
        // 99 matches no expected count, so an output the call left unwritten is noticed.
        uint32_t elements = 99;
        EXPECT_EQ(ConvertMetalPrimitive(c.Type, c.Count, elements), c.Primitive) << c.Type;
        EXPECT_EQ(elements, c.Elements) << c.Type;
    }
    // Type 2 is the gap between the accepted codes, 6 the first past them and 40 far outside.
    for (uint32_t type : {2u, 6u, 40u})
    {
        uint32_t elements = 99;
        std::string err =
            Stderr([&] { EXPECT_EQ(ConvertMetalPrimitive(type, 5, elements), MetalAPI::PrimitiveTypeTriangle); });
        // An unknown type still returns Triangle, so the zero count is what tells the caller there
        // is nothing to draw.
        EXPECT_EQ(elements, 0u) << type;
        EXPECT_NE(err.find("Assertion failed! (false)"), std::string::npos) << type;
    }
}
}  // namespace

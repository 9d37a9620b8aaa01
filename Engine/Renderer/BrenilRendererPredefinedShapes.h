// The contents of the renderer's predefined shapes, built on the CPU before
// they go into device buffers: vertices, line and triangle indices and the
// vertex declaration of each shape.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

struct PredefinedShapeData
{
    DynArray<uint8_t> Vertices;
    uint32_t VertexStride = 0;
    uint32_t VertexCount = 0;
    DynArray<uint16_t> WireIndices;   // line list
    DynArray<uint16_t> SolidIndices;  // triangle list
    bool HasDeclaration = false;      // the ramp and the quads have none of their own
    VertexDeclarationDesc Declaration;

    // The three floats of the position of vertex `index`.
    const float* GetPosition(uint32_t index) const
    {
        return reinterpret_cast<const float*>(Vertices.GetData() + index * VertexStride);
    }
};

// Fills `data` with one shape (a PredefinedShape value); an unknown shape
// leaves it empty.
void BuildPredefinedShapeData(uint32_t shape, PredefinedShapeData& data);

// The vertex declaration of the two screen quads: position and one texture
// coordinate pair, stride 20.
VertexDeclarationDesc GetScreenQuadDeclarationDesc();

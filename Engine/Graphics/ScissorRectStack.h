// ScissorRectStack: the nested clip areas of UI drawing on the render thread.
// Axis-aligned areas are a stack of clip-space rectangles applied with the
// device's scissor test (a push intersects with the top); areas of any shape
// are a stack of transformed quads marked in the stencil buffer, one bit per
// depth, each nested inside the one beneath. One global instance; render
// thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/Vector.h"

class DeviceDepthStencilState;

struct ScissorRect
{
    float Left, Top, Right, Bottom;  // clip space, y up (Top >= Bottom)
};

class ScissorRectStack
{
public:
    static const uint32_t MAX_STENCIL_DEPTH = 32;

    ScissorRectStack();

    // The element's rectangle (0, 0)-(size) under the matrix and the current
    // view-projection, intersected with the top, pushed and applied.
    void PushClipRect(const Matrix& matrix, const Vector& size);
    // Applies the rectangle beneath; the scissor test ends with the last one.
    void PopClipRect();
    // False, copying nothing, when the stack is empty.
    bool CopyRect(ScissorRect& out) const;
    bool IsEmpty() const { return Rects.IsEmpty(); }
    int GetRectCount() const { return Rects.Size(); }

    // A stencil clip: the unit square scaled by the size, then the matrix,
    // nested inside the clip beneath.
    void Push(const Matrix& matrix, const Vector& size);
    void Pop();
    int GetStencilDepth() const { return Stack.Size(); }

    void CreateDeviceStates();
    void Reset();

private:
    void Apply(const ScissorRect& rect);
    void DrawStencilQuad(const Matrix& record);

    DynArray<ScissorRect> Rects;
    DynArray<Matrix> Stack;
    DeviceDepthStencilState* MarkStates[MAX_STENCIL_DEPTH] = {};
    DeviceDepthStencilState* TestStates[MAX_STENCIL_DEPTH] = {};
    DeviceDepthStencilState* ClearStates[MAX_STENCIL_DEPTH] = {};
};

extern ScissorRectStack gScissorRectStack;

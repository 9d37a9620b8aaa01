#include "Engine/UI/UILayout.h"

#include <algorithm>

#include "Core/Memory.h"
#include "Engine/UI/UITextBase.h"

namespace
{
const float ALIGNMENT_FACTORS[10][2] = {
    {0.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.0f},
    {0.5f, 1.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f},
};
}  // namespace

UILayout::UILayout() { LuaClassName = "UILayout"; }

void UILayout::OnBuiltFromRecipe(uint32_t buildMode)
{
    UIElement::OnBuiltFromRecipe(buildMode);
    if (buildMode & 3)
        RequestLayout();
}

void UILayout::SetSpacing(float left, float right, float top, float bottom)
{
    LayoutSettings.Left = left;
    LayoutSettings.Right = right;
    LayoutSettings.Top = top;
    LayoutSettings.Bottom = bottom;
}

void UILayout::SetAlignment(uint32_t alignment, uint32_t cellAlignment)
{
    LayoutSettings.Alignment = alignment;
    LayoutSettings.CellAlignment = cellAlignment;
}

void UILayout::RequestLayout()
{
    PostCommand(&UICommandEntry<&UILayout::RenderCommandHandler>, UICOMMAND_LAYOUT_COMPUTE, this, &LayoutSettings,
                sizeof(LayoutSettings));
}

float UILayout::AlignmentX(uint32_t alignment)
{
    if (!BR_CHECK(alignment <= UIALIGN_RIGHTBOTTOM))
        return 0.0f;
    return ALIGNMENT_FACTORS[alignment][0];
}

float UILayout::AlignmentY(uint32_t alignment)
{
    if (!BR_CHECK(alignment <= UIALIGN_RIGHTBOTTOM))
        return 0.0f;
    return ALIGNMENT_FACTORS[alignment][1];
}

void UILayout::RenderCommandHandler(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    if (command != UICOMMAND_LAYOUT_COMPUTE)
        return;
    Settings settings;
    stream.Read(&settings, sizeof(settings));
    if (stream.HasFailed())
        return;
    static_cast<UILayout*>(element)->RenderComputeLayout(settings);
}

void UILayout::Measure(const DynArray<UIElement*>& children, DynArray<Vector>& measures)
{
    BR_ASSERT(measures.Size() == 0);
    for (UIElement* child : children)
    {
        if (child->IsUITextBase())
        {
            // Texts and text boxes grow to their text.
            const Vector extent = static_cast<UITextBase*>(child)->GetTextExtent();
            const Vector& size = child->GetRenderSize();
            const Vector grown(std::max(size.x, extent.x), std::max(size.y, extent.y), size.z, size.w);
            if (grown.x != size.x || grown.y != size.y)
                child->RenderSetSize(grown);
            measures.Add(Vector(grown.x, grown.y, 0, 0));
        }
        else
        {
            const Vector& size = child->GetRenderSize();
            const Vector& scale = child->GetRenderScale();
            measures.Add(Vector(size.x * scale.x, size.y * scale.y, 0, 0));
        }
    }
}

void UILayout::RenderComputeLayout(const Settings& s)
{
    DynArray<UIElement*> children;
    for (UIElement* child = _FirstChild; child; child = child->GetRenderNextSibling())
    {
        if (child->GetRenderState() & UIRENDERSTATE_MARKEDFORDELETION)
            continue;
        if (s.IgnoreHiddenChildren && (child->GetRenderFlags() & UIFLAG_HIDDEN))
            continue;
        children.Add(child);
    }
    DynArray<Vector> measures;
    Measure(children, measures);
    const int count = children.Size();
    DynArray<Vector> points;
    for (int i = 0; i < count; ++i)
        points.Add(Vector(0, 0, 0, 1));

    const bool vertical = s.Orientation == UILAYOUT_VERTICAL;
    float contentW = 0.0f, contentH = 0.0f;
    if (s.LayoutType == UILAYOUT_TYPE_FLOW)
    {
        // Along the flow: a = the axis children follow each other on, b = the
        // axis new columns (rows) open on.
        const float leadA = vertical ? s.Top : s.Left, leadB = vertical ? s.Left : s.Top;
        const float gapA = vertical ? s.Bottom : s.Right, gapB = vertical ? s.Right : s.Bottom;
        const float extentA = vertical ? _Size.y : _Size.x;
        float a = leadA, b = leadB, line = 0.0f, contentA = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            const float sizeA = vertical ? measures[i].y : measures[i].x;
            const float sizeB = vertical ? measures[i].x : measures[i].y;
            if (s.Wrap && !s.UseContentSize && i > 0 && extentA <= a + sizeA + gapA)
            {
                b += line + gapB;
                a = leadA;
                line = 0.0f;
            }
            points[i] = vertical ? Vector(b, a, 0, 1) : Vector(a, b, 0, 1);
            line = std::max(line, sizeB);
            a += sizeA + gapA;
            contentA = std::max(contentA, a);
        }
        const float contentB = b + line + gapB;
        contentW = vertical ? contentB : contentA;
        contentH = vertical ? contentA : contentB;
    }
    _ContentWidth = contentW;
    _ContentHeight = contentH;

    // The layout takes the content's size, or grows to it; it never shrinks.
    if (s.UseContentSize)
        RenderSetSize(Vector(contentW, contentH, _Size.z, _Size.w));
    else if (contentW > _Size.x || contentH > _Size.y)
        RenderSetSize(Vector(std::max(_Size.x, contentW), std::max(_Size.y, contentH), _Size.z, _Size.w));

    const uint32_t cell = s.CellAlignment ? s.CellAlignment : s.Alignment;
    if (s.LayoutType == UILAYOUT_TYPE_FLOW && count > 0)
    {
        if (vertical)
        {
            for (int start = 0; start < count;)
            {
                int end = start;
                float widest = 0.0f;
                while (end < count && points[end].x == points[start].x)
                    widest = std::max(widest, measures[end++].x);
                const float h = points[end - 1].y + measures[end - 1].y - s.Top;
                for (int i = start; i < end; ++i)
                {
                    points[i].x += AlignmentX(cell) * (widest - measures[i].x);
                    points[i].y += AlignmentY(s.Alignment) * (_Size.y - s.Top - s.Bottom - h);
                }
                start = end;
            }
            for (int i = 0; i < count; ++i)
                points[i].x += AlignmentX(s.Alignment) * (_Size.x - contentW);
        }
        else
        {
            for (int start = 0; start < count;)
            {
                int end = start;
                float tallest = 0.0f;
                while (end < count && points[end].y == points[start].y)
                    tallest = std::max(tallest, measures[end++].y);
                const float w = points[end - 1].x + measures[end - 1].x - s.Left;
                for (int i = start; i < end; ++i)
                {
                    points[i].x += AlignmentX(s.Alignment) * (_Size.x - s.Left - s.Right - w);
                    points[i].y += AlignmentY(cell) * (tallest - measures[i].y);
                }
                start = end;
            }
            for (int i = 0; i < count; ++i)
                points[i].y += AlignmentY(s.Alignment) * (_Size.y - contentH);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        const Vector& anchor = children[i]->GetRenderAnchor();
        children[i]->SetRenderPosition(Vector(points[i].x - anchor.x, points[i].y - anchor.y, 0.0f, 1.0f));
    }
}

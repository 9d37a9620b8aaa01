#include "Engine/UI/UIScreen.h"

#include <mutex>

#include "Core/DynArray.h"

namespace
{
struct TouchPoint
{
    uint64_t TouchId;
    Vector Point;
};
std::mutex TouchPointLock;
DynArray<TouchPoint>& TouchPoints()
{
    static DynArray<TouchPoint> points;
    return points;
}
}  // namespace

void UIScreen::SetTouchPoint(uint64_t touchId, float x, float y)
{
    std::lock_guard<std::mutex> lock(TouchPointLock);
    DynArray<TouchPoint>& points = TouchPoints();
    for (TouchPoint& p : points)
        if (p.TouchId == touchId)
        {
            p.Point = Vector(x, y, 0.0f, 1.0f);
            return;
        }
    points.Add(TouchPoint{touchId, Vector(x, y, 0.0f, 1.0f)});
}

void UIScreen::RemoveTouchPoint(uint64_t touchId)
{
    std::lock_guard<std::mutex> lock(TouchPointLock);
    DynArray<TouchPoint>& points = TouchPoints();
    for (int i = points.Size() - 1; i >= 0; --i)
        if (points[i].TouchId == touchId)
            points.RemoveFast(i);
}

int UIScreen::GetTouchPoints(uint64_t* touchIds, Vector* points, int capacity)
{
    std::lock_guard<std::mutex> lock(TouchPointLock);
    const DynArray<TouchPoint>& list = TouchPoints();
    for (int i = 0; i < list.Size() && i < capacity; ++i)
    {
        if (touchIds)
            touchIds[i] = list[i].TouchId;
        if (points)
            points[i] = list[i].Point;
    }
    return list.Size();
}

bool UIScreen::OnTouchBegin(const Vector& point, uint32_t tapId, uint64_t touchId)
{
    (void)point;
    (void)tapId;
    (void)touchId;
    return false;
}

bool UIScreen::OnTouchEnd(const Vector& point, uint32_t tapId, uint64_t touchId)
{
    (void)point;
    (void)tapId;
    (void)touchId;
    return false;
}

bool UIScreen::OnTouchMove(const Vector& point, uint32_t tapId, uint64_t touchId)
{
    (void)point;
    (void)tapId;
    (void)touchId;
    return false;
}

int UIScreen::FindSelectionCandidate(int32_t elementId) const
{
    (void)elementId;
    return -1;
}

bool UIScreen::IsPointInSelectionCandidate(int index, const Vector& point) const
{
    (void)index;
    (void)point;
    return false;
}

void UIScreen::UIPointToScreenPoint(const Vector& point, float viewWidth, float viewHeight, Vector& out) const
{
    out.Set(point.x / viewWidth, point.y / viewHeight, point.z, point.w);
}

void UIScreen::ScreenPointToUIPoint(const Vector& point, float viewWidth, float viewHeight, Vector& out) const
{
    out.Set(point.x * viewWidth, point.y * viewHeight, point.z, point.w);
}

bool UIScreen::WorldPositionToUIPoint(const Vector& position, float viewWidth, float viewHeight, const Matrix& view,
                                      const Matrix& projection, Vector& out) const
{
    Vector unit;
    if (!ProjectToUnitSquare(position, view, projection, unit))
        return false;
    out.Set(unit.x * viewWidth, unit.y * viewHeight, 0.0f, 1.0f);
    return true;
}

bool UIScreen::ProjectToUnitSquare(const Vector& position, const Matrix& view, const Matrix& projection, Vector& out)
{
    Matrix viewProjection;
    viewProjection.Mul(projection, view);  // view first
    Vector p(position.x, position.y, position.z, 1.0f);
    p.Transform(viewProjection);
    if (!(p.w > 0.0f))
        return false;
    out.Set(0.5f * p.x / p.w + 0.5f, -0.5f * p.y / p.w + 0.5f, 0.0f, 1.0f);
    return true;
}

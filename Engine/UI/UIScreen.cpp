#include "Engine/UI/UIScreen.h"

#include <cstring>
#include <mutex>

#include "Core/DynArray.h"
#include "Engine/Framework/GameTimer.h"

UIFrameState gUIFrameState;

UIScreen::UIScreen() { LuaClassName = "UIScreen"; }

void UIScreen::Render(uint32_t width, uint32_t height, const GameTimer& smoothGameTimer,
                      const GameTimer& smoothGameplayTimer)
{
    PostFrame(smoothGameTimer.GetGameTime(), smoothGameplayTimer.GetGameTime(), static_cast<float>(width),
              static_cast<float>(height));
}

void UIScreen::PostFrame(const Time& uiTime, const Time& gameplayTime, float width, float height)
{
    uint8_t data[UICOMMAND_SCREEN_SETUPFRAME_SIZE] = {};
    Matrix orthographic;
    orthographic.LoadOrthoOffCenterLH(0.0f, width, height, 0.0f, 0.0f, 1.0f);
    std::memcpy(data, &Matrix::ONE, 64);
    std::memcpy(data + 64, &orthographic, 64);
    std::memcpy(data + 128, &uiTime.Ticks, 8);
    std::memcpy(data + 136, &gameplayTime.Ticks, 8);
    const float sizes[4] = {width, height, 1.0f, 1.0f};
    std::memcpy(data + 144, sizes, 16);
    // Pointer (unit square) left at zero: the pointer arrives with the screen's input.
    RenderTaskCallHandler entry = &UICommandEntry<&UIScreen::ExecuteRenderCommand>;
    PostCommand(entry, UICOMMAND_SCREEN_SETUPFRAME, this, data, sizeof(data));
    PostCommand(entry, UICOMMAND_SCREEN_RENDERPASS, this, nullptr, 0);
}

void UIScreen::ExecuteRenderCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    switch (command)
    {
    case UICOMMAND_SCREEN_SETUPFRAME:
    {
        UIFrameState& state = gUIFrameState;
        stream.Read(&state.Perspective, 64);
        stream.Read(&state.Orthographic, 64);
        state.UITime = Time(stream.Get<int64_t>());
        state.GameplayTime = Time(stream.Get<int64_t>());
        state.Width = stream.Get<float>();
        state.Height = stream.Get<float>();
        state.AspectX = stream.Get<float>();
        state.AspectY = stream.Get<float>();
        float pointer[4] = {};
        stream.Read(pointer, 16);
        state.Pointer = Vector(pointer[0] * state.Width, pointer[1] * state.Height, pointer[2], pointer[3]);
        state.SystemTime.LoadHardwareTime();
        gUIActionClocks.UITime = state.UITime;
        gUIActionClocks.GameplayTime = state.GameplayTime;
        gUIActionClocks.SystemTime = state.SystemTime;
        break;
    }
    case UICOMMAND_SCREEN_RENDERPASS:
        // The element visits of the UI pass: each plays its actions; placing
        // and drawing follow with the render-side update.
        if (element)
            element->PlayRenderActionsRecursive();
        break;
    default:
        BR_CHECK(false);
        break;
    }
}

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

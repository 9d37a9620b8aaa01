/*
 * Runs one screen's frame on the game thread and answers which element lies at or near a point.
 * RenderWithTimes posts the frame setup, then the tracking updates, then the UI pass. The render
 * side fills CandidatesA between RenderBeginCandidates and RenderEndCandidates;
 * SyncSelectionCandidates copies that batch to CandidatesB, which the hit tests read, and the two
 * counters of CandidateSync decide which side may touch CandidatesA. Query points lie in a unit
 * square with y down, while candidate corners are in clip space with y up, so the queries convert
 * first.
 */
#include "Engine/UI/UIScreen.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/GameTimer.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/UI/ActiveTouchTable.h"
#include "Engine/UI/UITextBase.h"
#include "iPhone/PlatformEnvironment.h"

namespace
{
Vector gPhysicalScreenResolution(1.0f, 1.0f, 0.0f, 0.0f);

bool IsFixedAlignmentDevice()
{
    const int type = GetDeviceHardwareType();
    return type == 26 || type == 27;
}

// Möller-Trumbore against the ray from (x, y, 0) along +z; a triangle facing
// away (determinant below 1e-6) is missed.
bool RayHitsTriangle(float ox, float oy, const Vector& a, const Vector& b, const Vector& c, float& t)
{
    const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const float e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
    // p = dir x e2 with dir = (0, 0, 1)
    const float px = -e2y, py = e2x;
    // For a (0, 0), b (0, 1), c (1, 0) this gives 1, so corners that run clockwise with y up can
    // be hit; swapping b and c gives -1 and a miss. The limit below also refuses degenerate
    // triangles before the division.
    const float det = e1x * px + e1y * py;
    if (det < 1e-6f)
        return false;
    const float inv = 1.0f / det;
    const float sx = ox - a.x, sy = oy - a.y, sz = -a.z;
    const float u = (sx * px + sy * py) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    // q = s x e1
    const float qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
    const float v = qz * inv;  // dir . q
    if (v < 0.0f || u + v > 1.0f)
        return false;
    // As the ray starts at z 0 with a direction of length 1, t is the z of the hit. Its sign is
    // not tested.
    t = (e2x * qx + e2y * qy + e2z * qz) * inv;
    return true;
}

bool CandidatePasses(const SelectionCandidate& candidate, uint32_t mask, uint32_t value)
{
    // The bits chosen by mask must equal those of value. With mask 6 and value 2, flags 3 pass and
    // flags 7 fail; a mask of 0 lets everything through.
    return ((candidate.Flags ^ value) & mask) == 0;
}

void CandidateCentre(const SelectionCandidate& candidate, float& cx, float& cy)
{
    cx = (candidate.Corners[0].x + candidate.Corners[1].x + candidate.Corners[2].x + candidate.Corners[3].x) * 0.25f;
    cy = (candidate.Corners[0].y + candidate.Corners[1].y + candidate.Corners[2].y + candidate.Corners[3].y) * 0.25f;
}
}  // namespace

UIScreen::UIScreen()
{
    LuaClassName = "UIScreen";
    // A root draws nothing of its own; both words change without a command
    // because nothing else knows the element yet.
    Flags |= UIFLAG_TRANSPARENT;
    _Flags |= UIFLAG_TRANSPARENT;
}

UIScreen::~UIScreen() = default;

void UIScreen::OnRemove()
{
    // Clearing the records does not release the tracked elements, unlike the end of tracking in
    // UpdateEntityTracking.
    TrackingRecords.Clear();
    RegisteredElements.Clear();
    UIElement::OnRemove();
}

// ---------------------------------------------------------------------------
// Render commands

void UIScreen::ExecuteRenderCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    switch (command)
    {
    case UICOMMAND_SCREEN_SETUPFRAME:
    {
        Matrix perspective, orthographic;
        // The reads must follow the byte layout that RenderWithTimes packs: two matrices of 64
        // bytes, two 8-byte times, four size floats and four pointer floats, 176 bytes in total.
        // Change both places together.
        stream.Read(&perspective, 64);
        stream.Read(&orthographic, 64);
        const Time uiTime(stream.Get<int64_t>());
        const Time gameplayTime(stream.Get<int64_t>());
        float sizes[4] = {};
        stream.Read(sizes, 16);
        float pointer[4] = {};
        stream.Read(pointer, 16);
        // Nothing is stored until the reads are done, so a failed stream leaves the previous frame
        // state in place.
        if (stream.HasFailed())
            break;
        UIRendering::SetupUIFrame(perspective, orthographic, uiTime, gameplayTime, sizes[0], sizes[1], sizes[2],
                                  sizes[3], Vector(pointer[0], pointer[1], pointer[2], pointer[3]));
        break;
    }
    case UICOMMAND_SCREEN_RENDERPASS:
        if (element && element->IsUIScreen())
            UIRendering::RenderUIPass(static_cast<UIScreen*>(element));
        break;
    default:
        BR_CHECK(false);
        break;
    }
}

// ---------------------------------------------------------------------------
// Projection and frame

void UIScreen::ComputeProjection(float viewWidth, float viewHeight, Projection& out) const
{
    float width, height;
    if (UsesOwnResolution)
    {
        width = viewWidth;
        height = viewHeight;
        if (IsFixedAlignmentDevice())
        {
            width -= 40.0f;
            height -= 40.0f;
        }
    }
    else
    {
        width = GetScreenWidth();
        height = GetScreenHeight();
    }
    width *= ScreenScaleX;
    height *= ScreenScaleY;
    out.Width = width;
    out.Height = height;
    out.Near = width * gProjectConfig.UIScreenZNearMult;
    out.Far = width * gProjectConfig.UIScreenZFarMult;
    // Half the height is passed as bottom and its negative as top, which makes UI y run downward.
    // View shifts by half the size and puts z 0 on the near plane, so before the aspect scale a
    // 1280 by 720 screen maps UI (0, 0) to clip (-1, 1) and (1280, 720) to (1, -1).
    out.Perspective.LoadPerspectiveOffCenterLH(-width * 0.5f, width * 0.5f, height * 0.5f, -height * 0.5f, out.Near,
                                               out.Far);
    out.Orthographic.LoadOrthoOffCenterLH(-width * 0.5f, width * 0.5f, height * 0.5f, -height * 0.5f, out.Near,
                                          out.Far);
    out.AspectX = out.AspectY = 1.0f;
    if (KeepsAspectRatio && viewWidth > 0.0f && viewHeight > 0.0f && GetScreenHeight() > 0.0f)
    {
        // r is the UI's aspect ratio divided by the view's. A 1280 by 720 UI in a 1024 by 768 view
        // gives 1.333, so AspectY becomes 0.75 and the UI fills the width but three quarters of
        // the height. In a 2560 by 1080 view r is 0.75 and the width shrinks instead.
        const float r = (GetScreenWidth() * viewHeight) / (GetScreenHeight() * viewWidth);
        if (r > 1.0f)
            out.AspectY = 1.0f / r;
        else
            out.AspectX = r;
        Matrix scale;
        scale.LoadScale3(out.AspectX, out.AspectY, 1.0f);
        // The scale is the left operand, so it acts after the projection, on clip coordinates.
        out.Perspective.Mul(scale, out.Perspective);
        out.Orthographic.Mul(scale, out.Orthographic);
    }
    out.View.LoadTranslationXYZ(-width * 0.5f, -height * 0.5f, out.Near);
}

void UIScreen::Render(uint32_t viewWidth, uint32_t viewHeight, const GameTimer& uiTimer,
                      const GameTimer& gameplayTimer, const Vector& pointer)
{
    RenderWithTimes(static_cast<float>(viewWidth), static_cast<float>(viewHeight), uiTimer.GetGameTime(),
                    gameplayTimer.GetGameTime(), pointer);
}

void UIScreen::RenderWithTimes(float viewWidth, float viewHeight, const Time& uiTime, const Time& gameplayTime,
                               const Vector& pointer)
{
    Projection p;
    ComputeProjection(viewWidth, viewHeight, p);
    OnBeforeRender(viewWidth, viewHeight, p.View, p.Perspective, Matrix::ONE, p.Width, p.Height, p.AspectX, p.AspectY);
    // The game thread keeps the scene's camera: entity tracking projects with
    // it, and so do world picks after the UI.
    const GameCameraState sceneCamera = gBrenilRenderer.GetGameCamera();
    gBrenilRenderer.SetCamera(p.View, p.Perspective, Matrix::ONE);
    gBrenilRenderer.RestoreGameCamera(sceneCamera);
    // Without a render thread the commands run at once: so does the camera.
    if (!gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.SetCameraMatrices(p.View, p.Perspective, Matrix::ONE, true);
    gSceneParameters.SetUIParamsFromScreen();

    uint8_t data[UICOMMAND_SCREEN_SETUPFRAME_SIZE];
    std::memcpy(data, &p.Perspective, 64);
    std::memcpy(data + 64, &p.Orthographic, 64);
    std::memcpy(data + 128, &uiTime.Ticks, 8);
    std::memcpy(data + 136, &gameplayTime.Ticks, 8);
    // The pointer is stretched about the centre to undo the aspect scale. With AspectY 0.75, a
    // pointer y of 0.875 becomes 1.0, the lower edge of the UI; beyond that it leaves the 0 to 1
    // range.
    const float values[8] = {p.Width,
                             p.Height,
                             p.AspectX,
                             p.AspectY,
                             (pointer.x - 0.5f) / p.AspectX + 0.5f,
                             (pointer.y - 0.5f) / p.AspectY + 0.5f,
                             pointer.z,
                             pointer.w};
    std::memcpy(data + 144, values, 32);
    RenderTaskCallHandler entry = &UICommandEntry<&UIScreen::ExecuteRenderCommand>;
    PostCommand(entry, UICOMMAND_SCREEN_SETUPFRAME, this, data, sizeof(data));
    // This has to sit between the two commands, so that the pass draws tracked elements at the
    // positions worked out for this frame.
    UpdateEntityTracking();
    PostCommand(entry, UICOMMAND_SCREEN_RENDERPASS, this, nullptr, 0);
    gSceneParameters.ResetUIParams();
}

// ---------------------------------------------------------------------------
// Candidate exchange

void UIScreen::RenderBeginCandidates()
{
    BlockFocusDepth = 0;
    // Equal counters mean the last batch was taken and CandidatesA is free to refill. With 5
    // produced and 5 consumed a frame collects and ends at 6; until the game thread also reaches
    // 6, later frames skip collecting and leave the array alone.
    if (CandidateSync.GetProduced() == CandidateSync.GetConsumed())
    {
        Collecting = true;
        CandidateCountA = 0;
    }
}

void UIScreen::RenderEndCandidates()
{
    if (!Collecting)
        return;
    // Raised after the last candidate is written, because from here on the game thread may copy
    // the array.
    CandidateSync.Produced();
    Collecting = false;
}

void UIScreen::RenderResetCandidates()
{
    // Drops what was gathered so far, but the batch stays open for more.
    if (Collecting)
        CandidateCountA = 0;
}

void UIScreen::RenderAddCandidate(const Vector quad[4], int32_t elementId, uint32_t flags)
{
    if (!Collecting)
        return;
    // Quads beyond the limit are dropped in order of arrival. As GetElementAt prefers later
    // candidates, the ones lost are those that would have won a shared point.
    if (CandidateCountA >= MAX_SELECTION_CANDIDATES)
    {
        GameConsole::PrintError(2, "Too many UI selection candidates. Certain clicks might be ignored!");
        return;
    }
    SelectionCandidate& candidate = CandidatesA[CandidateCountA++];
    for (int i = 0; i < 4; ++i)
        candidate.Corners[i] = quad[i];
    candidate.ElementId = elementId;
    candidate.Flags = flags;
}

void UIScreen::SyncSelectionCandidates(const Vector& pointer)
{
    // The counters only grow (and may wrap): a difference means a batch.
    if (CandidateSync.GetConsumed() != CandidateSync.GetProduced())
    {
        const uint32_t count = CandidateCountA < MAX_SELECTION_CANDIDATES ? CandidateCountA : MAX_SELECTION_CANDIDATES;
        // The copy must finish before Consumed(), which lets the render side overwrite
        // CandidatesA.
        std::memcpy(CandidatesB, CandidatesA, count * sizeof(SelectionCandidate));
        SelectionCandidateCount = count;
        CandidateSync.Consumed();
    }
    // Tested again even without a new batch, since the pointer may have moved over the old quads.
    PointedElementId = GetElementAt(pointer);
}

void UIScreen::SetSelectionCandidates(const SelectionCandidate* candidates, uint32_t count)
{
    if (count > MAX_SELECTION_CANDIDATES)
        count = MAX_SELECTION_CANDIDATES;
    // With a count of 0 the source is not read, so it may be null.
    if (count)
        std::memcpy(CandidatesB, candidates, count * sizeof(SelectionCandidate));
    SelectionCandidateCount = count;
}

// ---------------------------------------------------------------------------
// Hit tests

int32_t UIScreen::GetElementAt(const Vector& point, bool* persistentTap, float* distance) const
{
    // Unit square to clip space: (0, 0) becomes (-1, 1) and (1, 1) becomes (1, -1).
    const float ox = 2.0f * point.x - 1.0f, oy = 1.0f - 2.0f * point.y;
    int32_t id = 0;
    bool persistent = false;
    float best = FLT_MAX;
    for (uint32_t i = 0; i < SelectionCandidateCount; ++i)
    {
        const SelectionCandidate& c = CandidatesB[i];
        float t = 0.0f;
        // The quad is split along the diagonal from corner 0 to corner 2, so the corners must go
        // round its edge in order.
        if (RayHitsTriangle(ox, oy, c.Corners[0], c.Corners[1], c.Corners[2], t) ||
            RayHitsTriangle(ox, oy, c.Corners[0], c.Corners[2], c.Corners[3], t))
        {
            // There is no early exit and no comparison of t: the last candidate hit wins, not the
            // nearest. The reported distance belongs to that candidate, and stays FLT_MAX with id
            // 0 when nothing is hit.
            id = c.ElementId;
            persistent = (c.Flags & UIFLAG_PERSISTENTTAP) != 0;
            best = t;
        }
    }
    if (persistentTap)
        *persistentTap = persistent;
    if (distance)
        *distance = best;
    return id;
}

bool UIScreen::IsPointInSelectionCandidate(int index, const Vector& point) const
{
    if (!BR_CHECK(index >= 0 && static_cast<uint32_t>(index) < SelectionCandidateCount &&
                  "index<SelectionCandidateCount"))
        return false;
    const SelectionCandidate& c = CandidatesB[index];
    const float ox = 2.0f * point.x - 1.0f, oy = 1.0f - 2.0f * point.y;
    float t = 0.0f;
    return RayHitsTriangle(ox, oy, c.Corners[0], c.Corners[1], c.Corners[2], t) ||
           RayHitsTriangle(ox, oy, c.Corners[0], c.Corners[2], c.Corners[3], t);
}

int UIScreen::FindSelectionCandidate(int32_t elementId) const
{
    // The first match is returned when an element has several quads.
    for (uint32_t i = 0; i < SelectionCandidateCount; ++i)
        if (CandidatesB[i].ElementId == elementId)
            return static_cast<int>(i);
    return -1;
}

bool UIScreen::GetSelectionCandidateCenter(int32_t elementId, Vector& out) const
{
    const int index = FindSelectionCandidate(elementId);
    if (index < 0)
    {
        out = Vector(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    float cx, cy;
    CandidateCentre(CandidatesB[index], cx, cy);
    // Back from clip space to the unit square: a centre at clip (0, 1) gives (0.5, 0), the middle
    // of the upper edge.
    out = Vector(cx * 0.5f + 0.5f, -cy * 0.5f + 0.5f, 0.0f, 1.0f);
    return true;
}

int32_t UIScreen::FindCandidateNearPoint(const Vector& point, uint32_t mask, uint32_t value, float* distance) const
{
    const float px = 2.0f * point.x - 1.0f, py = 1.0f - 2.0f * point.y;
    int32_t id = 0;
    float best = FLT_MAX;
    bool found = false;
    for (uint32_t i = 0; i < SelectionCandidateCount; ++i)
    {
        const SelectionCandidate& c = CandidatesB[i];
        if (!CandidatePasses(c, mask, value))
            continue;
        float cx, cy;
        CandidateCentre(c, cx, cy);
        // Squared distances are enough for the comparison; the root is taken once, after the loop.
        const float d = (cx - px) * (cx - px) + (cy - py) * (cy - py);
        if (d < best)
        {
            best = d;
            id = c.ElementId;
            found = true;
        }
    }
    // Clip space is 2 wide where the unit square is 1, hence the half: an offset of (0.6, 0.8) in
    // clip space reports 0.5. Without a match the caller's distance is left untouched.
    if (found && distance)
        *distance = 0.5f * std::sqrt(best);
    return id;
}

UIElement* UIScreen::GetElementNearPoint(const Vector& point, float* distance, uint32_t mask, uint32_t value) const
{
    float d = 0.0f;
    const int32_t id = FindCandidateNearPoint(point, mask, value, &d);
    // Candidates come from an earlier pass, so the element behind an id may no longer be found;
    // distance is then not written either.
    UIElement* element = id ? UIElement::FindFocusableElement(id) : nullptr;
    if (element && distance)
        *distance = d;
    return element;
}

UIElement* UIScreen::FindCandidateInDirection(const Vector& point, const Vector& direction, bool checkFocusable,
                                              uint32_t mask, uint32_t value, float minCosine) const
{
    const float sx = 2.0f * point.x - 1.0f, sy = 1.0f - 2.0f * point.y;
    UIElement* best = nullptr;
    float bestDistance = FLT_MAX;
    for (uint32_t i = 0; i < SelectionCandidateCount; ++i)
    {
        const SelectionCandidate& c = CandidatesB[i];
        if (!CandidatePasses(c, mask, value))
            continue;
        float cx, cy;
        CandidateCentre(c, cx, cy);
        const float vx = cx - sx, vy = cy - sy;
        const float d = std::sqrt(vx * vx + vy * vy);
        // A candidate centred on the start point is skipped, which keeps a search that starts at
        // an element's own centre from finding that element, and avoids dividing by zero.
        if (d <= 0.001f || d >= bestDistance)
            continue;
        // This is a true cosine only if direction has length 1, as it is not normalised here. Its
        // y points up, as in clip space. A minCosine of 0.5 then accepts candidates less than 60
        // degrees off the direction.
        const float cosine = (vx * direction.x + vy * direction.y) / d;
        if (!(cosine > minCosine))
            continue;
        UIElement* element = UIElement::FindFocusableElement(c.ElementId);
        if (checkFocusable && (!element || !element->IsEnabled()))
            continue;
        best = element;
        bestDistance = d;
    }
    return best;
}

UIElement* UIScreen::GetElementAtScreenPosition(const Vector& point) const
{
    const int32_t id = GetElementAt(point);
    return id ? UIElement::FindFocusableElement(id) : nullptr;
}

// ---------------------------------------------------------------------------
// Registered elements and entity tracking

void UIScreen::RegisterUpdatedElement(UIElement* element)
{
    if (element)
        RegisteredElements.Add(SafePointer<UIElement>(element));
}

void UIScreen::UpdateRegisteredElements()
{
    // Walking down keeps the indices still to be visited valid after a removal.
    for (int i = RegisteredElements.Size() - 1; i >= 0; --i)
        if (!RegisteredElements[i].Get())
            RegisteredElements.Remove(i);
    // The size and the pointer are read anew at each step, since OnFrameUpdate may register or
    // release elements.
    for (int i = 0; i < RegisteredElements.Size(); ++i)
        if (UIElement* element = RegisteredElements[i].Get())
            element->OnFrameUpdate();
}

void UIScreen::EnableEntityTracking(UIElement* element, Entity* entity, uint32_t flags, const Vector& offset,
                                    int32_t extra, float scale)
{
    if (!element)
        return;
    // Retires an earlier record first, so the element is not moved by two of them.
    DisableEntityTracking(element);
    TrackingRecord record;
    record.Element = element;
    record.TrackedEntity = entity;
    record.Offset = offset;
    record.LastPosition = entity ? entity->GetGlobalPosition() : Vector(0.0f, 0.0f, 0.0f, 1.0f);
    record.Flags = flags;
    record.Extra = extra;
    record.HiddenByEntity = false;
    record.Scale = scale;
    TrackingRecords.Add(record);
}

void UIScreen::DisableEntityTracking(UIElement* element)
{
    // The record is only emptied here. The next UpdateEntityTracking removes it and does not
    // release the element, so the caller keeps its element when it ends tracking itself.
    for (TrackingRecord& record : TrackingRecords)
        if (record.Element.Get() == element)
            record.Element = nullptr;
}

void UIScreen::GetTrackingOffset(UIElement* element, Vector& out) const
{
    // For an untracked element out keeps the caller's value.
    for (const TrackingRecord& record : TrackingRecords)
        if (record.Element.Get() == element)
            out = record.Offset;
}

void UIScreen::UpdateEntityTracking()
{
    if (TrackingRecords.IsEmpty())
        return;
    // RenderWithTimes has put the scene's camera back by now, so world positions are projected
    // with it and not with the UI projection.
    const GameCameraState& camera = gBrenilRenderer.GetGameCamera();
    const Matrix& viewProjection = camera.ViewProjection;
    const Vector row(viewProjection.v[0].x, viewProjection.v[0].y, viewProjection.v[0].z, 0.0f);
    // Camera rotation does not change the length of this row, so s is the projection's horizontal
    // scale: a row of (0.9, 0, 1.2) gives 1.5. It sizes the tracked elements below.
    const float s = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
    for (int i = 0; i < TrackingRecords.Size();)
    {
        TrackingRecord& record = TrackingRecords[i];
        UIElement* element = record.Element.Get();
        if (!element)
        {
            TrackingRecords.Remove(i);
            continue;
        }
        Entity* entity = record.TrackedEntity.Get();
        bool finished = false;
        Vector world;
        // In this mode the anchor is the top of the entity's local box, turned and scaled with the
        // entity, while the offset is added along the world axes. LastPosition is not kept up to
        // date, so losing the entity ends the tracking whatever the survive flag says.
        if (record.Flags & UIENTITYTRACKING_HEALTHBARMODE)
        {
            if (entity)
            {
                const float top = entity->GetLocalBoundingBox().Max.y;
                world.SetTransformed(entity->GetGlobalLocationMatrix(), Vector(0.0f, top, 0.0f, 1.0f));
                world = Vector(world.x + record.Offset.x, world.y + record.Offset.y, world.z + record.Offset.z, 1.0f);
            }
            else
                finished = true;
        }
        else
        {
            // The position is remembered while the entity lives, so that with the survive flag the
            // element stays at the last known place after its death.
            if (entity)
                record.LastPosition = entity->GetGlobalPosition();
            else if (!(record.Flags & UIENTITYTRACKING_SURVIVEENTITYDEATH))
                finished = true;
            world = Vector(record.LastPosition.x + record.Offset.x, record.LastPosition.y + record.Offset.y,
                           record.LastPosition.z + record.Offset.z, 1.0f);
        }
        if (!finished)
        {
            if ((record.Flags & UIENTITYTRACKING_HIDEWITHENTITY) && entity)
            {
                // HiddenByEntity records that the element was hidden here, so showing the entity
                // does not reveal an element that was hidden for another reason. It also limits
                // SetVisible to the moments of change.
                if (entity->IsHidden() && !record.HiddenByEntity)
                {
                    record.HiddenByEntity = true;
                    element->SetVisible(false, true, true);
                }
                else if (!entity->IsHidden() && record.HiddenByEntity)
                {
                    record.HiddenByEntity = false;
                    element->SetVisible(true, true, true);
                }
            }
            Vector clip;
            clip.SetTransformed(viewProjection, world);
            // The position is passed before the division by w.
            element->PostTrackingUpdate(clip, record.Flags, s * record.Scale);
            ++i;
            continue;
        }
        // The index stays put because the next record moves into this place. After the removal the
        // record reference must not be used, so the release goes through the local pointer;
        // tracking that ends by itself therefore also gives up the element.
        TrackingRecords.Remove(i);
        element->Release();
    }
}

// ---------------------------------------------------------------------------
// Resolution and conversions

void UIScreen::SetScreenResolution(float width, float height, bool refreshTexts, bool notifyTexts)
{
    // No text kind reacts to the size itself yet.
    (void)notifyTexts;
    if (refreshTexts)
        RefreshAllTexts();
    gPhysicalScreenResolution = Vector(width, height, 0.0f, 0.0f);
}

void UIScreen::RefreshAllTexts()
{
    UITextBase::RefreshAllTexts();
    // Queued render tasks may still draw with the old fonts, so they are run before the eviction.
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.FlushTasks(true);
    if (gResourceManager.IsRunning())
    {
        // Fonts (class 3) that no text holds after the refresh.
        gResourceManager.EvictResources(1u << RESOURCECLASS_FONT, 0, 0, 0);
        gResourceManager.Flush();
    }
}

const Vector& UIScreen::GetPhysicalScreenResolution() { return gPhysicalScreenResolution; }

void UIScreen::SetTouchPoint(uint64_t touch, float x, float y) { ActiveTouchTable::SetTouchPosition(touch, x, y); }
void UIScreen::RemoveTouchPoint(uint64_t touch) { ActiveTouchTable::RemoveTouch(touch); }
float UIScreen::GetScreenWidth() { return gProjectConfig.UIScreenWidth; }
float UIScreen::GetScreenHeight() { return gProjectConfig.UIScreenHeight; }

namespace
{
// The UI area (U, V) that a view of aspect G shows of the W x H UI.
void UIArea(float viewWidth, float viewHeight, float& u, float& v)
{
    const float w = UIScreen::GetScreenWidth(), h = UIScreen::GetScreenHeight();
    // f is the UI's aspect ratio and g the view's; a zero height makes them fall back to 1 and f.
    // For a 1280 by 720 UI in a 1024 by 768 view the area is 1280 by 960, which matches the
    // AspectY of 0.75 in ComputeProjection.
    const float f = h > 0.0f ? w / h : 1.0f;
    const float g = viewHeight > 0.0f ? viewWidth / viewHeight : f;
    u = w * (f >= g ? 1.0f : g / f);
    v = h * (f >= g ? f / g : 1.0f);
}
}  // namespace

void UIScreen::UIPointToScreenPoint(const Vector& point, float viewWidth, float viewHeight, Vector& out) const
{
    const float w = GetScreenWidth(), h = GetScreenHeight();
    if (!KeepsAspectRatio)
    {
        out.Set(point.x / w, point.y / h, point.z, point.w);
        return;
    }
    float u, v;
    UIArea(viewWidth, viewHeight, u, v);
    // The UI sits centred in the area. With v 960 and h 720 there are 120 units above it, so UI y
    // 0 lands at 120 / 960 = 0.125 of the view.
    out.Set((point.x - (w - u) * 0.5f) / u, (point.y - (h - v) * 0.5f) / v, point.z, point.w);
}

void UIScreen::ScreenPointToUIPoint(const Vector& point, float viewWidth, float viewHeight, Vector& out) const
{
    const float w = GetScreenWidth(), h = GetScreenHeight();
    if (!KeepsAspectRatio)
    {
        out.Set(point.x * w, point.y * h, point.z, point.w);
        return;
    }
    float u, v;
    UIArea(viewWidth, viewHeight, u, v);
    // The inverse of UIPointToScreenPoint. Points in the bands beside the UI give values outside
    // it: with the same sizes, y 0 becomes -120.
    out.Set(point.x * u + (w - u) * 0.5f, point.y * v + (h - v) * 0.5f, point.z, point.w);
}

bool UIScreen::WorldPositionToUIPoint(const Vector& position, float viewWidth, float viewHeight, const Matrix& view,
                                      const Matrix& projection, Vector& out) const
{
    Vector unit;
    // Fails for a position behind the camera and leaves out unchanged.
    if (!ProjectToUnitSquare(position, view, projection, unit))
        return false;
    const float w = GetScreenWidth(), h = GetScreenHeight();
    if (!KeepsAspectRatio)
    {
        out.Set(unit.x * w, unit.y * h, 0.0f, 1.0f);
        return true;
    }
    float u, v;
    UIArea(viewWidth, viewHeight, u, v);
    out.Set((w - u) * 0.5f + unit.x * u, (h - v) * 0.5f + unit.y * v, 0.0f, 1.0f);
    return true;
}

bool UIScreen::ProjectToUnitSquare(const Vector& position, const Matrix& view, const Matrix& projection, Vector& out)
{
    Matrix viewProjection;
    viewProjection.Mul(projection, view);  // view first
    Vector p(position.x, position.y, position.z, 1.0f);
    p.Transform(viewProjection);
    if (p.w < 0.0f)
        return false;
    // A point in the camera plane has w 0; the lower limit avoids dividing by it and sends the
    // point far off the screen instead.
    const float w = std::max(p.w, 0.0001f);
    const float x = std::max(p.x, -FLT_MAX), y = std::max(p.y, -FLT_MAX);
    out.Set(0.5f * x / w + 0.5f, -0.5f * y / w + 0.5f, 0.0f, 1.0f);
    return true;
}

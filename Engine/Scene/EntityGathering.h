// Visible-entity gathering: once per rendered frame the EntityManager walks
// the grid cells that the camera's view covers, keeps the entities of visible
// layers whose boxes meet the view frustum and that the current view and
// quality level allow, and hands them to the renderer; two later passes draw
// the entities flagged for after the main scene. The same grid answers the
// scripts' nearest-flag query. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class Entity;

// Render flags handed to entities and to the renderer; the renderer gives
// them their drawing meaning.
enum : uint32_t
{
    RENDERFLAG_NOGATHERING = 0x1,            // no gathering opened or submitted
    RENDERFLAG_SELECTED = 0x2,
    RENDERFLAG_MIRRORED = 0x4,
    RENDERFLAG_EDITORHELPERS = 0x8,
    RENDERFLAG_SPECIALPASS = 0x10,           // frozen layers and flagged entities stay out
    RENDERFLAG_BOUNDSFROMCONTEXT = 0x100,
    RENDERFLAG_NOSETMARKERS = 0x800,
    RENDERFLAG_TACTICALVIEW = 0x1000,
    RENDERFLAG_TACTICALVIEWEXTENDED = 0x2000,
    RENDERFLAG_TACTICALVIEWSET = 0x8000,
    RENDERFLAG_POSTPASS = 0x38000,           // added to every post pass
    RENDERFLAG_AMBIENTOCCLUSION = 0x80000,   // the Game's ambient-occlusion bit
    RENDERFLAG_NOGATHERINGA = 0x100000,
    RENDERFLAG_NOGATHERINGB = 0x200000,
};

// Line of sight (the script class "LOSResult" and its constants).
enum : uint32_t
{
    LOSRESULT_NONE = 0,
    LOSRESULT_ENTITY = 1,
};

enum : uint32_t
{
    LOSFLAG_BINARY = 1,
    LOSFLAG_FORCETWOSIDED = 2,
    LOSFLAG_EXACT = 4,
    LOSFLAG_QUERYWALKMAP = 8,
    LOSFLAG_ALLOWCOLLISIONDISABLE = 16,
    LOSFLAG_BBOX = 32,
};

struct LOSResult
{
    uint32_t Result = LOSRESULT_NONE;
    Entity* Ent = nullptr;
    Vector Point;
    Vector Normal;

    // The entity hit, read through a weak reference kept beside the pointer:
    // null once that entity is gone (scripts read results long after a test).
    Entity* GetEntity() const;
    void SetEntity(Entity* entity);

private:
    SafePointer<Entity> EntityReference;
};

// The view the gathering works on: the world-space x-z extent of the
// camera's view, its six frustum planes (near, far, right, left, top,
// bottom; inside where plane.p >= 0), the quality level entities are drawn
// at and the renderer's frame counter.
struct GatheringView
{
    float MinX = 0.0f, MinZ = 0.0f, MaxX = 0.0f, MaxZ = 0.0f;
    Vector Planes[6];
    uint8_t QualityLevel = 0;
    uint32_t FrameCounter = 0;

    // Planes of view*projection and the box around the eight frustum corners.
    void SetFromCamera(const Matrix& view, const Matrix& projection);

    // Where GatherVisibleEntities takes the current view from; by default the
    // camera the camera controller last handed to the renderer, with the
    // renderer's quality level.
    typedef void (*Source)(GatheringView& out);
    // Null restores the default.
    static void SetSource(Source source);
    // The view of the last gathering (the frame counter Entity::Render stores).
    static const GatheringView& GetLast();
};

// The entities' click handler, called by EntityManager::HandleMouseClicks for
// a clickable visible entity under a first mouse press (none on touch-only
// devices). Installed by the entity system; null calls nothing.
typedef void (*EntityClickHandler)(Entity* entity);
void SetEntityClickHandler(EntityClickHandler handler);

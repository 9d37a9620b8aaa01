/*
 * Keeps an intrusive doubly linked list of blenders with work pending. Blend and
 * SetColorMultiplier link the blender, and the colour reaches the rendering context only when
 * UpdateColorAnimators calls Update. A false result from Update takes the blender off the list
 * until something links it again.
 */
#include "Engine/Scene/EntityBlender.h"

#include "Core/HDRColor.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Framework/Game.h"

namespace
{
// The active list: linked at the head.
EntityBlender* ActiveHead = nullptr;
EntityBlender* ActiveTail = nullptr;
}  // namespace

EntityBlender::EntityBlender(Entity* entity) : Target(entity) {}

// The list fields keep their defaults instead of being copied; a copied InActiveList would make
// Link return early, leaving the copy unreachable from the head.
EntityBlender::EntityBlender(const EntityBlender& other)
    : ColorMultiplier(other.ColorMultiplier), Target(other.Target), Transition(other.Transition)
{
    if (other.InActiveList)
        Link();
}

EntityBlender& EntityBlender::operator=(const EntityBlender& other)
{
    if (this == &other)
        return *this;
    ColorMultiplier = other.ColorMultiplier;
    Target = other.Target;
    Transition = other.Transition;
    // Assignment never unlinks: a blender already in the list keeps its place, even when the
    // source is idle.
    if (other.InActiveList)
        Link();
    return *this;
}

EntityBlender::~EntityBlender() { Unlink(); }

EntityBlender* EntityBlender::GetFirstActive() { return ActiveHead; }

void EntityBlender::Link()
{
    if (InActiveList)
        return;
    // Linking A, then B, into an empty list gives head B, B->Next A and tail A.
    Previous = nullptr;
    Next = ActiveHead;
    if (ActiveHead)
        ActiveHead->Previous = this;
    else
        ActiveTail = this;
    ActiveHead = this;
    InActiveList = true;
}

void EntityBlender::Unlink()
{
    if (!InActiveList)
        return;
    if (Previous)
        Previous->Next = Next;
    else
        ActiveHead = Next;
    if (Next)
        Next->Previous = Previous;
    else
        ActiveTail = Previous;
    Previous = Next = nullptr;
    InActiveList = false;
}

void EntityBlender::Blend(uint32_t curve, float target, float duration)
{
    Transition.Start(gGame.SmoothGameTimer.GetGameTime(), target, curve, duration);
    Link();
}

void EntityBlender::SetColorMultiplier(const Vector& color)
{
    ColorMultiplier = color;
    // With no transition running, the blender stays linked for just one Update.
    Link();
}

bool EntityBlender::Update()
{
    Entity* entity = Target.Get();
    if (!entity)
        return false;
    Transition.Update(gGame.SmoothGameTimer.GetGameTime());
    if (EntityRenderingContext* context = entity->GetRenderingContext())
    {
        Vector color = entity->GetLocalColor().ToLinearVector();
        color.Mul(ColorMultiplier);
        color.Mul(Transition.Current);
        context->SetColor(color.x, color.y, color.z, color.w);
    }
    // Checked after the colour is set, so the frame that ends the transition still applies its
    // last value.
    return Transition.Active;
}

void UpdateColorAnimators()
{
    EntityBlender* blender = EntityBlender::GetFirstActive();
    while (blender)
    {
        // Saved first because Unlink clears Next.
        EntityBlender* next = blender->GetNextActive();
        if (!blender->Update() && blender->IsInActiveList())
            blender->Unlink();
        blender = next;
    }
}

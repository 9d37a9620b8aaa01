// Resolution of a compound template's element templates and the template's
// bounds: at load (LoadBinary) and after an edit (OnPropertyChanged).

#include <strings.h>

#include "Core/GameConsole.h"
#include "Engine/Scene/CompoundEntity.h"
#include "Engine/Scene/CompoundTemplate.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
// Compound templates whose load runs on this thread, innermost last. An
// element naming one of them (a cyclic definition) takes its reference
// without waiting for a load that waits for this one.
const int MAX_NESTED_LOADS = 64;
thread_local const EntityTemplate* gLoading[MAX_NESTED_LOADS];
thread_local int gLoadingCount = 0;

bool LoadingHere(const EntityTemplate* entityTemplate)
{
    for (int i = 0; i < gLoadingCount; ++i)
        if (gLoading[i] == entityTemplate)
            return true;
    return false;
}

// The template of a path with one resource reference for the caller, loaded
// unless its own load is running further up this thread; null when unknown.
EntityTemplate* AcquireElementTemplate(const char* path)
{
    EntityTemplate* existing = nullptr;
    {
        ScopedCriticalSection lock(gTemplateManager.GetMutex());
        EntityTemplateStub* stub = gTemplateManager.GetRoot() ? gTemplateManager.GetRoot()->FindStubByPath(path)
                                                              : nullptr;
        existing = stub ? stub->Template : nullptr;
        if (existing && LoadingHere(existing))
        {
            existing->AddResourceReference();
            return existing;
        }
    }
    return gTemplateManager.AcquireTemplate(path, true);
}

struct LoadingGuard
{
    explicit LoadingGuard(const EntityTemplate* entityTemplate)
        : Tracked(gLoadingCount < MAX_NESTED_LOADS)
    {
        if (Tracked)
            gLoading[gLoadingCount++] = entityTemplate;
    }
    ~LoadingGuard()
    {
        if (Tracked)
            --gLoadingCount;
    }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;
    bool Tracked;
};

const BoundingBox4 EmptyBox(Vector(3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f),
                            Vector(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
}  // namespace

void CompoundTemplate::RecomputeStaticBounds(const DynArray<CompoundTemplateElement*>& elements)
{
    BoundingBox4 box = EmptyBox;
    bool any = false;
    for (const CompoundTemplateElement* element : elements)
        if (const EntityTemplate* t = element->GetTemplate())
        {
            // The element's own matrix, not its product with its parents'.
            box.Expand3D(t->StaticBoundingBox, element->LocationMatrix);
            any = true;
        }
    if (any)
        StaticBoundingBox = box;
}

bool CompoundTemplate::LoadBinary()
{
    LoadingGuard guard(this);
    const bool result = EntityTemplate::LoadBinary();
    if (!result)
        return result;
    DynArray<CompoundTemplateElement*> elements;
    CollectElements(elements);
    for (CompoundTemplateElement* element : elements)
    {
        if (!BR_CHECK(!element->GetTemplate()))
            continue;
        if (!element->TemplateName.IsEmpty())
            element->AdoptTemplate(AcquireElementTemplate(element->TemplateName.GetText()));
    }
    RecomputeStaticBounds(elements);
    return result;
}

void CompoundTemplate::ResolveElementTemplates()
{
    LoadingGuard guard(this);
    DynArray<CompoundTemplateElement*> elements;
    CollectElements(elements);
    for (CompoundTemplateElement* element : elements)
    {
        EntityTemplate* found = nullptr;
        if (!element->TemplateName.IsEmpty())
            found = AcquireElementTemplate(element->TemplateName.GetText());
        element->AdoptTemplate(found);
    }
    RecomputeStaticBounds(elements);
}

void CompoundTemplate::OnPropertyChanged(const char* propertyName)
{
    EntityTemplate::OnPropertyChanged(propertyName);
    if (propertyName && strcasecmp(propertyName, "Template name") == 0 && Elements.Size() > 0)
        // The editor appends the element it edits.
        Elements.Last().LocationMatrix = Matrix::ONE;
    if (propertyName && strcasecmp(propertyName, "Definition") == 0)
    {
        // The definition text is an editor facility: it is not parsed here,
        // and changing it leaves the template without elements.
        Elements.Reset();
        BR_ASSERT(false);
    }
    ResolveElementTemplates();

    // Live compounds of this template rebuild their children.
    DynArray<CompoundEntity*> live;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (e->GetTemplate() == this && e->IsCompound())
            if (CompoundEntity* compound = dynamic_cast<CompoundEntity*>(e))
                live.Add(compound);
    for (CompoundEntity* compound : live)
    {
        compound->DestroyCompoundChildren();
        compound->CreateCompoundChildren(0);
        compound->RestartEffects();
    }
}

/*
 * Ties components to their host and carries events between them. AddComponent lets a component
 * register its event ids, and Deliver then walks the listener list of an id, collects answers if
 * asked and goes on to the child hosts. Handlers may add or remove listeners while a delivery
 * runs, even send the same event again, so removal during delivery only empties a slot and the
 * outermost delivery closes the gaps. Removal from the host undoes the registrations before the
 * component is destroyed.
 */
#include "Ostrak/Entities/OstrakComponentBase.h"

#include <cstring>

#include "Core/Memory.h"
#include "Engine/Framework/LuaWrapper.h"

// ---------------------------------------------------------------------------
// OstrakComponentConfig

RTTI_IMPLEMENT_CLASS(OstrakComponentConfig, RTTIPropertiesBase, "Configuration of a game entity component")

void OstrakComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("LuaClassName", &OstrakComponentConfig::LuaClassName, 0, nullptr,
                             "Lua class implementing the script side; empty: the component's class name");
}

void OstrakComponentConfig::OnAfterDeserialize(uint32_t) {}
void OstrakComponentConfig::PrefetchSpawnedTemplates(Entity*) {}
void OstrakComponentConfig::PrefetchDependencies() {}

// ---------------------------------------------------------------------------
// OstrakComponent

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakComponent, RTTIPropertiesBase, "Run-time part of a game entity")

void OstrakComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakComponent::OstrakComponent(OstrakComponentConfig* config) : Config(config)
{
    EventList.SetMaxSize(2);
}

// OnRemoveFromHost has to run first, as it clears MyHost and takes this pointer out of the
// listener lists; an override must therefore call the base.
OstrakComponent::~OstrakComponent() { BR_ASSERT(!MyHost && "a hosted component is deleted"); }

void OstrakComponent::Destroy()
{
    // Must come before the delete, while the pointer still names a live object.
    gLua.ReleaseObject(this);
    delete this;
}

const char* OstrakComponent::GetLuaClassName() const
{
    if (Config && !Config->LuaClassName.IsEmpty())
        return Config->LuaClassName.GetText();
    return GetDefaultLuaClassName();
}

void OstrakComponent::OnAddToHost(OstrakComponentHost* host)
{
    if (!BR_CHECK(host))
        return;
    for (uint32_t id : EventList)
        host->AddListener(this, id);
    // Set before the script hook runs, so the hook already finds the host and the component
    // already receives events.
    MyHost = host;
    if (HasLuaHooks())
        gLua.CallClassMethod(0, 0, this, GetLuaClassName(), "OnAddToHost");
}

void OstrakComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    if (!BR_CHECK(host))
        return;
    // The hook runs first, while the component is still registered and still knows its host.
    if (HasLuaHooks())
        gLua.CallClassMethod(0, 0, this, GetLuaClassName(), "OnRemoveFromHost");
    // Each pass takes away one registration, so an id listed twice is added twice and removed
    // twice. This balances only if the event list has not changed since OnAddToHost.
    for (uint32_t id : EventList)
        host->RemoveListener(this, id);
    BR_ASSERT(MyHost == host);
    MyHost = nullptr;
}

void OstrakComponent::HandleEvent(OstrakComponentHost*, uint32_t, void*, void*) {}

void OstrakComponent::AddRef()
{
    // The count is already 1 when OnFirstReference runs, and likewise already 0 when OnLastRelease
    // runs, so either may call AddRef or Release itself.
    if (ReferenceCount++ == 0)
        OnFirstReference();
}

void OstrakComponent::Release()
{
    if (!BR_CHECK(ReferenceCount > 0))
        return;
    if (ReferenceCount-- == 1)
        OnLastRelease();
}

// ---------------------------------------------------------------------------
// OstrakComponentHost

OstrakComponentHost::~OstrakComponentHost() { RemoveAllComponents(); }

void OstrakComponentHost::AddComponent(OstrakComponent* component)
{
    if (!component)
        return;
    if (!BR_CHECK(!component->GetMyHost() && "a component is added to one host only"))
        return;
    // During this call the component is not yet in Components, so FindComponentByClassName cannot
    // find it from its own OnAddToHost.
    component->OnAddToHost(this);
    Components.Add(component);
}

void OstrakComponentHost::RemoveAllComponents()
{
    // The list is read afresh on each turn because OnRemoveFromHost can run overrides and scripts
    // that change it. Taking the pointer out before Destroy keeps a deleted component from being
    // found.
    while (!Components.IsEmpty())
    {
        OstrakComponent* component = Components[0];
        component->OnRemoveFromHost(this);
        Components.RemoveValue(component);
        component->Destroy();
    }
}

OstrakComponent* OstrakComponentHost::FindComponentByClassName(const NameString& name, bool searchChildren) const
{
    const char* text = name.GetText();
    if (!text)
        return nullptr;
    for (OstrakComponent* component : Components)
    {
        const char* className = component->GetClassName();
        if (className && std::strcmp(className, text) == 0)
            return component;
    }
    if (searchChildren && !ChildHosts.IsEmpty())
        return ChildHosts[0]->FindComponentByClassName(name, true);
    return nullptr;
}

OstrakComponent* OstrakComponentHost::GetComponent(int index) const
{
    if (!BR_CHECK(index < Components.Size() && index >= 0))
        return nullptr;
    return Components.GetData()[index];
}

void OstrakComponentHost::AddListener(OstrakComponent* component, uint32_t eventId)
{
    if (!BR_CHECK(eventId < OSTRAK_EVENT_MAX))
        return;
    Listeners[eventId].Add(component);
}

void OstrakComponentHost::RemoveListener(OstrakComponent* component, uint32_t eventId)
{
    if (!BR_CHECK(eventId < OSTRAK_EVENT_MAX))
        return;
    DynArray<OstrakComponent*>& list = Listeners[eventId];
    // Null is turned away here because it would otherwise match a slot emptied during a delivery.
    const int index = component ? list.Find(component) : -1;
    if (index < 0)
        return;
    if (DeliveryDepth[eventId] > 0)
    {
        // Closing the gap at once would shift later listeners: with A, B, C, if A removes itself
        // at index 0, B slides to 0 and the loop goes on to index 1, passing B over.
        list.GetData()[index] = nullptr;
        HasRemovedDuringDelivery[eventId] = true;
    }
    else
        list.Remove(index);
}

template <class Slot>
int OstrakComponentHost::Deliver(uint32_t eventId, void* data, DynArray<Slot>* results, bool recurse,
                                 const Slot& start)
{
    if (!BR_CHECK(eventId < OSTRAK_EVENT_MAX))
        return 0;
    DynArray<OstrakComponent*>& list = Listeners[eventId];
    // Listeners added by a handler land beyond this count and wait for the next event. Slots
    // emptied by an outer delivery of the same id are still counted and keep their start answer.
    int count = list.Size();
    if (count > 0)
    {
        int base = 0;
        if (results)
        {
            // Answers go after those already there. With 2 answers present and 3 listeners, base
            // is 2, the size becomes 5 and the listener at index 1 writes slot 3.
            base = results->Size();
            if (results->GetMaxSize() < base + count)
                results->SetMaxSize(base + count);
            results->Resize(base + count);
            for (int i = 0; i < count; ++i)
                results->GetData()[base + i] = start;
        }
        ++DeliveryDepth[eventId];
        for (int i = 0; i < count; ++i)
        {
            OstrakComponent* listener = list.GetData()[i];
            if (!listener)
                continue;  // removed during this delivery
            // Read the slot's address at each call: a listener may grow the array.
            Slot* slot = results ? results->GetData() + base + i : nullptr;
            listener->HandleEvent(this, eventId, data, slot);
        }
        // Only the outermost delivery closes the gaps. If a handler sends the same event again,
        // depth falls from 2 to 1 at the inner end and the nulls stay, since the outer loop still
        // relies on its indices.
        if (--DeliveryDepth[eventId] == 0 && HasRemovedDuringDelivery[eventId])
        {
            HasRemovedDuringDelivery[eventId] = false;
            list.RemoveValue(nullptr);
        }
    }
    if (recurse)
        for (int i = 0; i < ChildHosts.Size(); ++i)
            count += ChildHosts.GetData()[i]->Deliver(eventId, data, results, true, start);
    return count;
}

int OstrakComponentHost::SendEvent(uint32_t eventId, void* data, bool recurse)
{
    // The slot type merely selects an instance of Deliver here; without results the start value is
    // unused.
    return Deliver<int32_t>(eventId, data, nullptr, recurse, 0);
}

int OstrakComponentHost::SendEventWithResults(uint32_t eventId, void* data, DynArray<int32_t>* results, bool recurse)
{
    return Deliver<int32_t>(eventId, data, results, recurse, 0);
}

int OstrakComponentHost::SendEventWithFloatResults(uint32_t eventId, void* data, DynArray<float>* results,
                                                   bool recurse)
{
    return Deliver<float>(eventId, data, results, recurse, 0.0f);
}

int OstrakComponentHost::SendEventWithRecordResults(uint32_t eventId, void* data,
                                                    DynArray<IsDuringMovementAnswer>* results, bool recurse)
{
    return Deliver<IsDuringMovementAnswer>(eventId, data, results, recurse, IsDuringMovementAnswer());
}

bool OstrakComponentHost::HasListener(uint32_t eventId, bool searchChildren) const
{
    if (!BR_CHECK(eventId < OSTRAK_EVENT_MAX))
        return false;
    const DynArray<OstrakComponent*>& list = Listeners[eventId];
    // Slots emptied during a running delivery do not count as listeners, so a non-empty list can
    // still give false.
    for (const OstrakComponent* listener : list)
        if (listener)
            return true;
    if (searchChildren)
        for (const OstrakComponentHost* child : ChildHosts)
            if (child->HasListener(eventId, true))
                return true;
    return false;
}

void OstrakComponentHost::CallHandleEvent(OstrakComponent* component, uint32_t eventId, void* data)
{
    if (component)
        component->HandleEvent(this, eventId, data, nullptr);
}

void OstrakComponentHost::AddChildHost(OstrakComponentHost* child)
{
    // A child listed twice would receive each recursive event twice, and a host listed under
    // itself would recurse without end. Longer cycles are not detected, so callers must keep the
    // hosts a tree.
    if (!BR_CHECK(child && child != this) || ChildHosts.Contains(child))
        return;
    ChildHosts.Add(child);
}

void OstrakComponentHost::RemoveChildHost(OstrakComponentHost* child) { ChildHosts.RemoveValue(child); }

const DynArray<OstrakComponent*>& OstrakComponentHost::GetListeners(uint32_t eventId) const
{
    // Gives an out-of-range id something to refer to that outlives the call. For a valid id the
    // caller gets the live list, which can hold nulls while a delivery runs.
    static const DynArray<OstrakComponent*> none;
    if (!BR_CHECK(eventId < OSTRAK_EVENT_MAX))
        return none;
    return Listeners[eventId];
}

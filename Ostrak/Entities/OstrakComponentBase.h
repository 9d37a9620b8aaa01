// The component framework of game entities.
//
// A game entity is made of components. A component is described in data by a
// reflected record derived from OstrakComponentConfig, which creates the
// run-time OstrakComponent; the entity's OstrakComponentHost owns its
// components and keeps one listener list per game event (Ostrak/Entities/
// OstrakEvents.h). Components talk to each other only through those events.
//
// Game thread only; no locks.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Entities/OstrakEvents.h"

class Entity;
class OstrakComponent;
class OstrakComponentHost;

// The answer slot of the record variant of sending (OSTRAK_EVENT_ISDURINGMOVEMENT):
// what a character's movement is doing. The send operation starts each slot
// as IsDuringMovementAnswer() gives it: not moving, mode 0, NotSpecialMovement
// set and everything else clear.
struct IsDuringMovementAnswer
{
    uint8_t Moving = 0;
    int32_t MoveMode = 0;  // 0 walking, 1 running, 2 moving slowly, further modes up to 8
    uint8_t NotSpecialMovement = 1;
    uint8_t ClimbingUp = 0;
    uint8_t OnStairs = 0;
    uint8_t WaitingForLink = 0;
    float DistanceMoved = 0.0f;
    uint8_t MovedByGamepad = 0;
    // The running go-to was issued as a forced destination.
    uint8_t IsForcedMove = 0;
};

// The data side of a component. Owned by whoever holds it (a template's
// component list, an entity's additional components, an archetype) and shared
// by every component made from it. Concrete configs register with the class
// factory with the base name "OstrakComponentConfig", so lists of configs
// load by class name.
class OstrakComponentConfig : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakComponentConfig)
public:
    OstrakComponentConfig() = default;
    ~OstrakComponentConfig() override = default;

    void OnAfterDeserialize(uint32_t flags) override;

    virtual const char* GetClassName() const { return "OstrakComponentConfig"; }
    // A new component configured by this record (the caller adds it to a
    // host), or null: the base and disabled configs make nothing.
    virtual OstrakComponent* CreateComponent() { return nullptr; }
    // Asks the template directory to prefetch the templates the component
    // will spawn for the owner. Nothing in the base.
    virtual void PrefetchSpawnedTemplates(Entity* owner);
    // Prefetches what the config itself needs when its template's
    // dependencies are prepared. Nothing in the base.
    virtual void PrefetchDependencies();

    // Lua class implementing the script side of the component; empty: the
    // component's own class name.
    NameString LuaClassName;
};

// The run-time side of a component: the events it listens to, the config it
// was made from (not owned) and the host that holds it. Made only by
// OstrakComponentConfig::CreateComponent; owned by its host.
class OstrakComponent : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakComponent)
public:
    explicit OstrakComponent(OstrakComponentConfig* config = nullptr);
    ~OstrakComponent() override;

    OstrakComponent(const OstrakComponent&) = delete;
    OstrakComponent& operator=(const OstrakComponent&) = delete;

    // Forgets the component's Lua userdata, then deletes it. The host's way
    // of disposing of a component.
    virtual void Destroy();
    // The config's LuaClassName when set, else GetDefaultLuaClassName().
    virtual const char* GetLuaClassName() const;
    // Non-zero for components whose reflected properties are stored with
    // their entity's state (and so go into saved games).
    virtual uint32_t HasSaveState() const { return 0; }
    // Registers every id of the event list with the host (once per
    // occurrence), remembers the host, then calls the Lua class's
    // "OnAddToHost" when HasLuaHooks(). Overrides call the base first.
    virtual void OnAddToHost(OstrakComponentHost* host);
    // Calls the Lua class's "OnRemoveFromHost" when HasLuaHooks(), removes
    // one registration per id of the event list, then forgets the host.
    virtual void OnRemoveFromHost(OstrakComponentHost* host);
    // One delivered event: the delivering host (own or a child's), the id,
    // the event's argument record (null for none) and this listener's own
    // answer slot (null when the sender collects no answers). Nothing in the base.
    virtual void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result);
    virtual const char* GetDefaultLuaClassName() const { return GetClassName(); }
    virtual const char* GetClassName() const { return "OstrakComponent"; }
    // Called when the reference count goes from 0 to 1, and from 1 to 0.
    virtual void OnFirstReference() {}
    virtual void OnLastRelease() {}
    // Whether OnAddToHost and OnRemoveFromHost also call the Lua class.
    virtual bool HasLuaHooks() const { return false; }

    // Counted holds by other objects; neither deletes (the host owns).
    void AddRef();
    void Release();
    int32_t GetReferenceCount() const { return ReferenceCount; }

    OstrakComponentConfig* GetConfig() const { return Config; }
    OstrakComponentHost* GetMyHost() const { return MyHost; }
    const DynArray<uint32_t>& GetEventList() const { return EventList; }

protected:
    // Concrete components fill it in their constructor and never change it.
    DynArray<uint32_t> EventList;
    OstrakComponentConfig* Config = nullptr;

private:
    OstrakComponentHost* MyHost = nullptr;
    int32_t ReferenceCount = 0;
};

// The components of one game entity and their listener lists. Embedded in
// the game entity; owns its components, not its child hosts.
class OstrakComponentHost
{
public:
    OstrakComponentHost() = default;
    // Removes and destroys every component still held.
    virtual ~OstrakComponentHost();

    OstrakComponentHost(const OstrakComponentHost&) = delete;
    OstrakComponentHost& operator=(const OstrakComponentHost&) = delete;

    // Registers the component (OnAddToHost), then appends it; the host takes
    // ownership. Null adds nothing.
    void AddComponent(OstrakComponent* component);
    // Until none is left: the first component's OnRemoveFromHost, its removal
    // from the list, its Destroy. So components leave in the order they came.
    void RemoveAllComponents();
    // The first component whose class name is exactly the name; when none
    // and searchChildren is set, the answer of the first child host (searched
    // the same way); otherwise null. Hosts have no parent link.
    OstrakComponent* FindComponentByClassName(const NameString& name, bool searchChildren) const;
    // The component at a position of the component list; null (after the
    // index report) when out of range.
    OstrakComponent* GetComponent(int index) const;
    int GetComponentCount() const { return Components.Size(); }

    // Appends the component to the id's listener list / removes its first
    // occurrence keeping the order of the others. An id at or above
    // OSTRAK_EVENT_MAX is reported and changes nothing.
    void AddListener(OstrakComponent* component, uint32_t eventId);
    void RemoveListener(OstrakComponent* component, uint32_t eventId);

    // Delivers the event to this host's listeners of the id, in registration
    // order, then (recurse) to each child host in turn, recursively. Returns
    // the number of listeners reached. Each variant appends one answer slot
    // per listener to `results` (when given), zeroed (records: their start
    // values), in delivery order. The listener count of a list is read once
    // when its delivery starts; a listener removed meanwhile is not called.
    // An id at or above OSTRAK_EVENT_MAX is reported and delivers nothing (0).
    int SendEvent(uint32_t eventId, void* data, bool recurse);
    int SendEventWithResults(uint32_t eventId, void* data, DynArray<int32_t>* results, bool recurse);
    int SendEventWithFloatResults(uint32_t eventId, void* data, DynArray<float>* results, bool recurse);
    int SendEventWithRecordResults(uint32_t eventId, void* data, DynArray<IsDuringMovementAnswer>* results,
                                   bool recurse);
    // Whether a component of this host listens to the id, or (searchChildren)
    // one of any child host, recursively. False for an id out of range.
    bool HasListener(uint32_t eventId, bool searchChildren) const;
    // That one component's HandleEvent with this host and no answer slot,
    // outside the listener lists.
    void CallHandleEvent(OstrakComponent* component, uint32_t eventId, void* data);

    // The hosts of the entity's children that are game entities (kept by the
    // entity; not owned). Adding a host twice or the host itself is refused.
    void AddChildHost(OstrakComponentHost* child);
    void RemoveChildHost(OstrakComponentHost* child);
    const DynArray<OstrakComponentHost*>& GetChildHosts() const { return ChildHosts; }

    // The entity that contains this host (set by the game entity; null for
    // hosts of their own).
    Entity* GetOwnerEntity() const { return OwnerEntity; }
    void SetOwnerEntity(Entity* owner) { OwnerEntity = owner; }

    const DynArray<OstrakComponent*>& GetListeners(uint32_t eventId) const;
    const DynArray<OstrakComponent*>& GetComponents() const { return Components; }

private:
    template <class Slot>
    int Deliver(uint32_t eventId, void* data, DynArray<Slot>* results, bool recurse, const Slot& start);

    DynArray<OstrakComponent*> Listeners[OSTRAK_EVENT_MAX];
    DynArray<OstrakComponent*> Components;
    DynArray<OstrakComponentHost*> ChildHosts;
    Entity* OwnerEntity = nullptr;
    // Per id: deliveries of it under way. While one runs, a removed
    // listener leaves a null in its slot, so the running loop neither calls
    // it nor skips the one after it; the nulls go when the last delivery ends.
    uint16_t DeliveryDepth[OSTRAK_EVENT_MAX] = {};
    bool HasRemovedDuringDelivery[OSTRAK_EVENT_MAX] = {};
};

// Children and the adults who look after them.
//
// OstrakChildComponent sits on a child (a dweller tagged "Kid"). Every
// interaction of an adult with the child earns the adult points; the first
// adult whose points reach the threshold becomes the child's protector. When
// the protector dies or leaves, the child mourns; after the emotion
// configuration's DaysToNewProtector days the candidate with the most points
// takes over. The component also counts lonely nights, days without play and
// crafted items for the diary and the achievements, and answers the psyche's
// questions about the protector and the points.
//
// OstrakChildProtectorComponent sits on an adult: its points multiplier and
// the child it protects.
//
// OstrakChildPlayComponent sits on a play object and configures the object's
// "ChildPlay" item action through the action's Lua class.
//
// Game thread only, within event dispatch.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakGameEntity;
struct OstrakChildProtectorInfo;
struct OstrakItemElementConfig;

// One adult that earned points with the child.
struct OstrakChildProtectorCandidateEntry
{
    SimpleGUID DwellerGUID;
    float Points = 0.0f;

    RTTI_DECLARE_RECORD(OstrakChildProtectorCandidateEntry)
};

class OstrakChildComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakChildComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakChildComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    float ProtectorInteractionPointsThreshold = 0.0f;
    // Full template name (directory path and name) of the dweller who
    // protects the child from the start; empty: nobody.
    NameString InitialProtectorTemplateName;
    int32_t NightsAloneToRaiseDiaryEvent = 3;
    int32_t CraftingPerDaysToHardWork = 3;
    int32_t DaysWithoutChildPlayToDiaryEvent = 2;
};

class OstrakChildComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakChildComponent)
public:
    explicit OstrakChildComponent(OstrakChildComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakChildComponent"; }
    uint32_t HasSaveState() const override { return 1; }
    void OnAddToHost(OstrakComponentHost* host) override;
    void OnAfterDeserialize(uint32_t flags) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // The operations behind the events (public for the tests).
    void AddInteractionPoints(Entity* adult, const NameString& interactionName);
    void FindInitialProtector();
    // The best candidate at or above the threshold becomes the protector;
    // false when there is none.
    bool ChooseNewProtector();
    void CheckProtectorLost();
    void OnDayBegin();
    void OnNewScenePlay();
    void AnswerProtectorQuery(OstrakChildProtectorInfo& info) const;
    void TeachCrafting(const NameString& itemName);
    void OnCraftingComplete(const OstrakItemElementConfig* item);
    void OnEndDayOrNight();
    void OnUpdate();

    const OstrakChildComponentConfig* GetChildConfig() const { return ChildConfig; }
    bool IsMourning() const { return DaysSinceParentDeath >= 0; }

    // ---- Saved properties.
    DynArray<OstrakChildProtectorCandidateEntry> Candidates;
    SimpleGUID CurrentProtector;
    // -1: not mourning; 0 and up: day begins since the protector was lost.
    int32_t DaysSinceParentDeath = -1;
    bool InitialParentFound = false;
    DynArray<SimpleGUID> ProtectorsHistory;  // oldest first
    DynArray<NameString> ItemsCanCraft;
    bool InMourning = false;
    int32_t NightsAloneInShelter = 0;
    int32_t DaysWithoutPlay = 0;
    int32_t CraftingsCount = 0;
    bool PlayedPreviousDay = false;
    int32_t TotalCraftedItems = 0;
    bool GoodMorale = true;
    int32_t GoodMoraleDays = 0;

private:
    OstrakGameEntity* GetChild() const;
    SimpleGUID GetChildGuid() const;
    // The child's "Morale" level; 0 for a child without the parameter.
    int32_t GetMoraleLevel() const;
    // The int "DaysSinceParentDeath" of the child's AI blackboard.
    void WriteBlackboard();
    // Makes the dweller of that GUID the protector: the GUID, the log line,
    // the history, the protector's own record and the diary's link.
    void BecomeProtected(const SimpleGUID& guid, Entity* adult);

    OstrakChildComponentConfig* ChildConfig = nullptr;
};

class OstrakChildProtectorComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakChildProtectorComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakChildProtectorComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // The factor of every point this adult earns with a child.
    float ChildInteractionPointsMultiplier = 1.0f;
};

class OstrakChildProtectorComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakChildProtectorComponent)
public:
    explicit OstrakChildProtectorComponent(OstrakChildProtectorComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakChildProtectorComponent"; }
    uint32_t HasSaveState() const override { return 1; }
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // Set when this adult becomes a protector; never cleared.
    SimpleGUID CurrentChildGUID;

private:
    OstrakChildProtectorComponentConfig* ProtectorConfig = nullptr;
};

class OstrakChildPlayComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakChildPlayComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakChildPlayComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    NameString ChildAnimationTag;
    NameString ItemAnimationName;
    NameString IdleItemAnimationName;
    float Duration = 10.0f;
    bool VisibleIcon = false;
    bool OnlyOncePerDay = false;
    bool EnableAfterNightWithChild = false;
};

class OstrakChildPlayComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakChildPlayComponent)
public:
    explicit OstrakChildPlayComponent(OstrakChildPlayComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakChildPlayComponent"; }
    bool HasLuaHooks() const override { return true; }
    // Configures the host's first "ChildPlay" action, when it has one.
    void OnAddToHost(OstrakComponentHost* host) override;

private:
    OstrakChildPlayComponentConfig* PlayConfig = nullptr;
};

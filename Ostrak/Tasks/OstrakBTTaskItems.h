// Items and their actions: carrying an item, waiting for cooldowns, the item
// search, checking the state of items and actions, and taking cover behind
// an item. Carrying and the cooldown waits, and the property tables, in
// OstrakBTTaskItems.cpp. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"
#include "Engine/Scene/Entity.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class OstrakGameEntity;

// Holds ItemName in hand (or the item of Slot) while its branch runs.
class BTTaskOstrakEntityCarryItemDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCarryItemDecorator)

public:
    enum : uint32_t
    {
        SLOT_NONE = 0,
        SLOT_GUN = 1,
        SLOT_MELEE = 2,
        SLOT_TORSO = 3,
        SLOT_HEAD = 4,
        SLOT_BAG = 5,
    };
    static const char* const SlotNames[];

    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    NameString ItemName;
    bool FailureWhenNoItem = true;
    uint32_t Slot = SLOT_GUN;
    bool CarryOnEnter = true;
    bool UnCarryOnExit = true;

private:
    struct OwnData
    {
        // This run took the item in hand: only then is it put away.
        uint8_t Carried;
    };
};

// Takes ItemName in hand (equipped or not), or with no name puts away what
// is held. Never runs.
class BTTaskOstrakEntityCarryItem : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCarryItem)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString ItemName;
};

// Runs until the carried weapon may be used again; always succeeds.
class BTTaskOstrakEntityWaitForCarriedItemCooldown : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitForCarriedItemCooldown)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};

// Runs while the character is in its combat cooldown; always succeeds.
class BTTaskOstrakEntityWaitForCombatCooldown : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitForCombatCooldown)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};

// Searches the scene for items and passes the chosen one on as the position
// ("GoToDestination", with the action tagged ActionTag) or the target; all
// found go to "FoundItems". Class version 2: IgnoreMyProtector came with it.
class BTTaskOstrakFindItem : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakFindItem)

public:
    // One found item: the squared distance to it, or its path length when
    // the list is ordered by path.
    struct SearchResult
    {
        Entity* Item;  // plain: valid during the search
        float Value;
    };

    // Runs the search and stages the choice; FAILURE when nothing was found.
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    // Publishes the staged choice; FAILURE when none was made since the reset.
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    void OnContextRelease(BehaviourTreeContext* context, int offset) override { ResetOwnData(context, offset); }
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }
    // The tree debugger's column "Target": the current attack target.
    bool HasDebugInfo() const override { return true; }
    const char* GetDebugInfoName() const override { return "Target"; }
    const char* GetDebugInfoLabel() const override { return "*Target*"; }
    void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const override;

    // The ordered candidates that pass every test, for the owner.
    void Search(BehaviourTreeContext* context, OstrakGameEntity* owner, DynArray<SearchResult>& results) const;

    float Range = -1.0f;
    float MinRange = -1.0f;
    bool GetClosest = true;
    NameString ActionTag;
    bool NotRunningAction = false;
    bool NotReservedAction = false;
    NameString ItemTag;
    DynArray<NameString> ExcludeItemTags;
    bool NotRunningItem = false;
    bool NotReservedItem = false;
    bool CheckPath = false;
    uint32_t IgnoreMask = 0;
    float MaskCostMultiplier = -1.0f;
    DynArray<NameString> IgnoreWalkingNodeEntityTags;
    bool SaveAsTarget = false;
    bool IgnoreMyself = false;
    float MaxPathDistance = -1.0f;
    bool GetClosestByPath = false;
    DynArray<NameString> ItemNames;
    bool SameGroupAsMine = false;
    bool IgnoreMyProtector = false;

protected:
    // Shared with the smart-item search, which derives from this class. The
    // block starts zeroed (an empty reference); Chosen is let go on reset
    // and on the context's release.
    struct OwnData
    {
        SafePointer<Entity> Chosen;
        SimpleGUID ChosenGUID;
        uint64_t SmartItemState[4];
        AIFoundItems Found;
    };
    // The destination of the chosen item: its tagged action's stop point for
    // the owner, else its position.
    void PointAtChosen(BehaviourTreeContext* context, OstrakGameEntity* owner, Entity* chosen,
                       AIDestination& destination) const;

private:
    struct Settings;
    bool Passes(const Settings& s, OstrakGameEntity* owner, const DynArray<NameString>& ownerGroups,
                Entity* candidate, float& pathLength) const;
};

// Runs its branch while the destination's item and action stay as asked.
class BTTaskOstrakEntityCheckDestinationItemStateDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckDestinationItemStateDecorator)

public:
    // The test on "ConditionGoToDestination".
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    // The test on "GoToDestination", every tick: a failure breaks the branch.
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool NotRunningAction = false;
    bool NotReservedAction = false;
    bool NotRunningItem = false;
    bool NotReservedItem = false;
    DynArray<NameString> ExcludeItemTags;

private:
    bool Passes(BehaviourTreeContext* context, const char* destinationName) const;
};

// Waits until the character's item action ended (with WaitForFinalActionEnd,
// also its leaving animation), at most MaxWaitTime seconds of gameplay;
// always succeeds.
class BTTaskOstrakWaitForActionCompletion : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakWaitForActionCompletion)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(float)); }

    float MaxWaitTime = 10.0f;
    bool WaitForFinalActionEnd = false;
};

// Admits its branch while the character (or its target) performs an item
// action. Class version 2: BreakOnConditionChange came with it.
class BTTaskOstrakEntityIsRunningItemActionDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsRunningItemActionDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    void OnContextRelease(BehaviourTreeContext* context, int offset) override { ResetOwnData(context, offset); }
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    NameString ActionTag;
    NameString ItemTag;
    bool CheckTargetInsteadOfMe = false;
    bool InvertCondition = false;
    bool BreakOnConditionChange = false;
    DynArray<NameString> ExcludeItemTags;

private:
    struct OwnData
    {
        // The target seen at start, kept for the whole run. The block starts
        // zeroed (an empty reference) and the reference is let go on reset
        // and on the context's release.
        SafePointer<Entity> Subject;
    };
    // The (possibly inverted) running test for the subject.
    bool Holds(BehaviourTreeContext* context, Entity* subject) const;
};

// Chooses, among the found covers ("FoundItems"), one that shields the
// character from the target while keeping it in sight.
class BTTaskOstrakEntityTakeCoverAgainstAttacker : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityTakeCoverAgainstAttacker)

public:
    // The choice over "ConditionAttackTarget" and "ConditionFoundItems",
    // staged in "ConditionGoToDestination".
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    // The choice again over the working values, published.
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    float OverrideRange = -1.0f;

private:
    // The first found item whose cover action on the side away from the
    // target keeps the target in sight; writes it into `destination`.
    bool Choose(OstrakGameEntity* owner, const char* targetName, const char* foundName,
                AIDestination& destination) const;
};

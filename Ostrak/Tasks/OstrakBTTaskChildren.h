// Children, protectors and parameters: the child's protector and interactions,
// finding a dweller by its parameter levels, psyche checks and parameter
// changes. Logic and property tables in OstrakBTTaskChildren.cpp. Game thread
// only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SimpleGUID.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Sets the child's protector as the target and the position and succeeds; a
// child without a protector fails. Writes the target and the position.
class BTTaskOstrakEntityChildGetProtector : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityChildGetProtector)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
};

// Sets the child's protector as the target and the position and runs its
// subtree; a child without a protector fails. Writes the target and the
// position.
class BTTaskOstrakEntityChildGetProtectorDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityChildGetProtectorDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    // The staging kept for a rejected branch; the adults by GUID, as they
    // may go away between the check and the start.
    struct OwnData
    {
        SimpleGUID SavedTarget;  // null: nothing staged over a target
        AIDestination SavedDestination;
        SimpleGUID Chosen;
    };

public:
    NameString Tag;
    DynArray<NameString> ExcludeTags;
    bool GetDwellerWithMostPoints = false;
};

// Takes the target as the adult with whom the child interacts, adds
// interaction points to it and succeeds; without a target fails. Reads the
// target.
class BTTaskOstrakEntityChildAddInteractionPoints : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityChildAddInteractionPoints)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

public:
    NameString InteractionName;
};

// Checks whether the target is this entity's protector; without a target the
// node fails. Reads the target.
class BTTaskOstrakEntityIsTargetMyProtectorDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsTargetMyProtectorDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

public:
    bool InvertCondition = false;
};

// Checks whether the entity is somebody's protector.
class BTTaskOstrakEntityIsProtectorDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsProtectorDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

public:
    bool InvertCondition = false;
};

// Checks whether this entity's protector is outside the shelter, for instance
// late from scavenging or on a visit.
class BTTaskOstrakEntityIsProtectorOutsideDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsProtectorOutsideDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

public:
    bool LateFromScavenge = true;
    bool OnVisit = true;
};

// Shows the given text in brackets next to the given parameter, for this
// entity and for the target. Reads the target.
class BTTaskOstrakEntityRecoveryInfoDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityRecoveryInfoDecorator)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(SimpleGUID)); }

public:
    NameString ParameterName;
    NameString StringName;
};

// One required parameter range of BTTaskOstrakEntityFindDwellerByParameter: a
// plain 16-byte record stored inside its Parameters array, described by its
// own manager but never created by name (no factory entry).
struct OstrakFindDwellerByParameterEntry
{
    OSTRAK_DECLARE_RECORD(OstrakFindDwellerByParameterEntry)

    NameString ParameterName;
    int32_t MinParameterLevel = 0;
    int32_t MaxParameterLevel = 0;
};

// Searches the shelter for a dweller whose parameters lie within the given
// ranges; when it finds one, sets it as the target and succeeds; otherwise
// fails. Writes the target.
class BTTaskOstrakEntityFindDwellerByParameter : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityFindDwellerByParameter)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(SimpleGUID)); }

public:
    DynArray<OstrakFindDwellerByParameterEntry> Parameters;
    bool ExcludeProtector = false;
};

// Checks whether the entity has the given psyche tags. Reads the target
// (optional).
class BTTaskOstrakEntityCheckPsycheDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckPsycheDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

public:
    NameString PsycheTag;
    NameString PsycheSubTag;
    bool CheckTargetInsteadOfMe = false;
};

// Forces the entity's parameters to be worked out again; always succeeds.
class BTTaskOstrakEntitySolveParameterDependencyShelter : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySolveParameterDependencyShelter)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
};

// Changes the entity's parameters by the given scheme and succeeds. Reads the
// target (optional).
class BTTaskOstrakEntityChangeParameter : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityChangeParameter)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

public:
    bool ChangeInTargetInsteadOfMe = false;
    NameString ParameterChangeSchemeName;
};

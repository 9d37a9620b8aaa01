// AIBlackboard: the named memory of a character's behaviour (and one more,
// shared, on the scene). A variable is a boolean, an integer or an owned
// object of some type; every typed access checks that the variable is used
// with the type it was created with.
//
// One array of variables kept sorted by name (byte-wise text order, the empty
// name first); lookups are binary searches, and the array grows by exactly one
// slot per new variable, so it is sized to what a character uses. Variables
// are only added; clearing empties the whole table. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"

struct AICarriedItem;
struct AIChaseTarget;
struct AICloseCombatAwareness;
struct AIConversationRequest;
struct AIDestination;
struct AIForcedTarget;
struct AIFoundItems;
struct AIHeardTarget;
struct AIHPReducer;
struct AIItemTree;
struct AILevelData;
struct AINPCRequestResult;
struct AINPCRequestState;
struct AIPatrolNode;
struct AIPatrolPathName;
struct AIRememberedEnemy;
struct AISavedDistance;
struct AIShooter;
struct AISightTarget;
struct AISoundInstanceId;
struct AIStopper;
struct AISynchroAnimationRequest;
struct AITarget;
struct DwellerTargetingRecord;
struct MovementRequest;

class AIBlackboard
{
public:
    enum VariableKind : int32_t
    {
        KIND_UNTYPED = 0,  // created by a lookup, not yet typed
        KIND_BOOL = 3,
        KIND_OBJECT = 4,
        KIND_INT = 5,
    };
    // Frees an object variable's storage; one per object type, so it also
    // tells the types apart.
    typedef void (*Deleter)(void* object);

    struct Variable
    {
        NameString Name;
        int32_t Kind = KIND_UNTYPED;
        // KIND_BOOL: nonzero is true; KIND_INT: the 32-bit integer;
        // KIND_OBJECT: the object's storage, owned.
        union
        {
            uint64_t Bits;
            void* Object;
        } Value = {0};
        Deleter Delete = nullptr;
    };

    AIBlackboard() = default;
    ~AIBlackboard() { Clear(); }
    AIBlackboard(const AIBlackboard&) = delete;
    AIBlackboard& operator=(const AIBlackboard&) = delete;

    // The number of variables whose names sort at or before the name.
    int LowerBound(const NameString& name) const;
    // The variable of that name. When it is missing and `create` is set, a
    // new untyped variable is inserted in order (capacity: one more slot) and
    // `create` stays set; when it exists `create` is cleared; when it is
    // missing and `create` is clear, null.
    Variable* FindOrAddVariable(const NameString& name, bool& create);
    const Variable* FindVariable(const NameString& name) const;

    // Frees an object variable's object (once) and releases the name.
    static void DestroyEntry(Variable& variable);
    // Destroys every variable, last first, and frees the storage.
    void Clear();

    int GetCount() const { return Variables.Size(); }
    int GetCapacity() const { return Variables.GetMaxSize(); }
    const Variable& GetVariable(int index) const { return Variables[index]; }

    // Typed access. A variable of another type is reported ("AI blackboard
    // type inconsistency for variable %s", an error on the game channel 4)
    // and left as it is: sets change
    // nothing, gets give the default (objects: null). An untyped variable
    // reads as 0 / false.
    void SetBool(const NameString& name, bool value);
    void SetInt(const NameString& name, int32_t value);
    bool GetBool(const NameString& name, bool defaultValue) const;
    int32_t GetInt(const NameString& name, int32_t defaultValue) const;
    // The object of type T under the name, created (default T) when missing.
    template <class T>
    T* GetObject(const NameString& name)
    {
        return static_cast<T*>(GetObjectOfType(name, &DeleteObject<T>, &NewObject<T>));
    }

    // The records the game's behaviour and its components share
    // (OstrakAIBlackboardRecords.h), each got or created under the name as
    // GetObject does; null after a type clash.
    AIPatrolPathName* GetPatrolPath(const NameString& name);
    AIPatrolNode* GetPatrolNode(const NameString& name);
    AIDestination* GetDestination(const NameString& name);
    AITarget* GetTarget(const NameString& name);
    MovementRequest* GetMovementRequest(const NameString& name);
    AIChaseTarget* GetChaseTarget(const NameString& name);
    AICarriedItem* GetCarriedItem(const NameString& name);
    AIForcedTarget* GetForcedTarget(const NameString& name);
    DynArray<AIHeardTarget>* GetHearingTargets(const NameString& name);
    DynArray<AISightTarget>* GetSightTargets(const NameString& name);
    DynArray<AIRememberedEnemy>* GetRememberedEnemies(const NameString& name);
    AIFoundItems* GetFoundItems(const NameString& name);
    AILevelData* GetLevelData(const NameString& name);
    NameString* GetNameString(const NameString& name);
    DynArray<AIHPReducer>* GetHPReducers(const NameString& name);
    DynArray<AIShooter>* GetShooters(const NameString& name);
    AICloseCombatAwareness* GetCloseCombatAwereness(const NameString& name);
    AIItemTree* GetItemTree(const NameString& name);
    AIConversationRequest* GetConversationRequest(const NameString& name);
    AIStopper* GetStopper(const NameString& name);
    DynArray<DwellerTargetingRecord>* GetShootTargets(const NameString& name);
    AINPCRequestState* GetNPCRequestState(const NameString& name);
    AINPCRequestResult* GetNPCRequestResult(const NameString& name);
    AISavedDistance* GetSavedDistance(const NameString& name);
    AISoundInstanceId* GetSoundInstanceId(const NameString& name);
    AISynchroAnimationRequest* GetAnimationRequest(const NameString& name);

    template <class T>
    static void DeleteObject(void* object)
    {
        delete static_cast<T*>(object);
    }

private:
    template <class T>
    static void* NewObject()
    {
        return new T();
    }
    void* GetObjectOfType(const NameString& name, Deleter deleter, void* (*create)());
    void SetTyped(const NameString& name, int32_t kind, uint64_t bits);
    bool GetTyped(const NameString& name, int32_t kind, uint64_t& bits) const;
    static void ReportInconsistency(const NameString& name);

    DynArray<Variable> Variables;
};

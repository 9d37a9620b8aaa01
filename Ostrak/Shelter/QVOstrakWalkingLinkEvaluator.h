// QVOstrakWalkingLinkEvaluator: a script-implemented guard on links of the
// shelter's walking graph. Level scripts decide, per character and moment,
// whether a character may use a link and whether a pending action should
// still be carried out when it is closed. Every decision is a method of the
// evaluator's Lua class ("Init", "Evaluate", "ShouldPerformPendingAction");
// a class or method that does not exist answers false. The graph's edge
// records hold weak references (one evaluator may guard several links) and
// the graph deletes the evaluators still alive when it is destroyed. Game
// thread only.
#pragma once

#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class Entity;

class QVOstrakWalkingLinkEvaluator : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(QVOstrakWalkingLinkEvaluator)
public:
    QVOstrakWalkingLinkEvaluator() = default;
    // Stores the class name and calls the class's "Init".
    explicit QVOstrakWalkingLinkEvaluator(const char* className);
    ~QVOstrakWalkingLinkEvaluator() override;
    QVOstrakWalkingLinkEvaluator(const QVOstrakWalkingLinkEvaluator&) = delete;
    QVOstrakWalkingLinkEvaluator& operator=(const QVOstrakWalkingLinkEvaluator&) = delete;

    // Deletes the evaluator together with its script object (Lua "Release").
    virtual void Release();
    // ClassName, or "QVOstrakWalkingLinkEvaluator" when it is empty.
    virtual const char* GetLuaClassName() const;

    // "Evaluate"(entity or nil, planning): true when the link may be used.
    bool Evaluate(Entity* entity, bool planning);
    // Lua form: planning false.
    bool Evaluate(Entity* entity) { return Evaluate(entity, false); }
    // "ShouldPerformPendingAction"(entity): the pending action's object.
    bool ShouldPerformPendingAction(Entity* entity);

    const NameString& GetClassName() const { return ClassName; }

private:
    NameString ClassName;
};

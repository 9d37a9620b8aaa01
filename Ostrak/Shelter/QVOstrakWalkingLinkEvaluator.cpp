/*
 * Forwards questions about a walking link to methods of a Lua class and hands back their boolean
 * answers. The class name is fixed at construction and used for each call, from "Init" to the
 * final release of the script object. With Lua closed or a call that fails, both questions are
 * answered with false.
 */
#include "Ostrak/Shelter/QVOstrakWalkingLinkEvaluator.h"

#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/Entity.h"

// Made by the shelter graph, not by name.
RTTI_IMPLEMENT_BUILDER(QVOstrakWalkingLinkEvaluator, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "A script guard on links of the shelter's walking graph",
                       (manager->CreateFunction = &RTTIRegistration::Create<QVOstrakWalkingLinkEvaluator>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<QVOstrakWalkingLinkEvaluator>))
RTTIPropertyManager* QVOstrakWalkingLinkEvaluator::GetPropertyManager() const { return BuildPropertyManager(); }

void QVOstrakWalkingLinkEvaluator::RegisterProperties(RTTIPropertyManager*) {}

QVOstrakWalkingLinkEvaluator::QVOstrakWalkingLinkEvaluator(const char* className)
{
    // Set before "Init" is called, because GetLuaClassName reads it. A null or empty name leaves
    // the default class in use.
    if (className && *className)
        ClassName = NameString(className);
    if (gLua.IsOpen())
        gLua.CallClassMethod(0, 0, this, GetLuaClassName(), "Init");
}

QVOstrakWalkingLinkEvaluator::~QVOstrakWalkingLinkEvaluator()
{
    // Scripts still holding the object read it as null from now on.
    if (gLua.IsOpen())
        gLua.ReleaseObject(this, GetLuaClassName());
}

// The object must have been made with new, and the caller must not touch it afterwards.
void QVOstrakWalkingLinkEvaluator::Release() { delete this; }

const char* QVOstrakWalkingLinkEvaluator::GetLuaClassName() const
{
    return ClassName.IsEmpty() ? "QVOstrakWalkingLinkEvaluator" : ClassName.GetText();
}

bool QVOstrakWalkingLinkEvaluator::Evaluate(Entity* entity, bool planning)
{
    if (!gLua.IsOpen())
        return false;
    gLua.PushEntity(entity);
    gLua.PushBool(planning);
    // Two arguments, one result. A failed call returns without a Pop; after a successful one the
    // result is read first and then popped, which keeps the Lua stack level.
    if (!gLua.CallClassMethod(2, 1, this, GetLuaClassName(), "Evaluate"))
        return false;
    const bool answer = gLua.GetBool(-1);
    gLua.Pop(1);
    return answer;
}

bool QVOstrakWalkingLinkEvaluator::ShouldPerformPendingAction(Entity* entity)
{
    if (!gLua.IsOpen())
        return false;
    gLua.PushEntity(entity);
    if (!gLua.CallClassMethod(1, 1, this, GetLuaClassName(), "ShouldPerformPendingAction"))
        return false;
    const bool answer = gLua.GetBool(-1);
    gLua.Pop(1);
    return answer;
}

/*
 * Turns parameter events into calls of Lua methods and adds the shelter's own duties on top.
 * HandleEvent pushes a method's arguments onto the shared Lua stack, then CallLua or AskLua makes
 * the call with their count, so the pushes and the count must agree. The shelter controller takes
 * the reset and update events itself, reacts to changed heat, and leaves the rest to the base
 * class. Scripts run in the middle of these steps and may change the entity, which is why some
 * values are read late and the shelter is watched through a safe pointer.
 */
#include "Ostrak/Components/OstrakParamComponent.h"

extern "C" {
#include <lua.h>
}

#include <cstdio>

#include "Core/MathUtil.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakHudScreen.h"

RTTI_IMPLEMENT_CLASS(OstrakParamComponentConfig, OstrakComponentConfig,
                     "Parameter rules of an item entity, written in its Lua class")

void OstrakParamComponentConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakComponent* OstrakParamComponentConfig::CreateComponent() { return new OstrakParamComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakParamComponent, OstrakComponent, "Runs an entity's parameter rules")

void OstrakParamComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakParamComponent::OstrakParamComponent(OstrakComponentConfig* config) : OstrakComponent(config)
{
    // The casts give the braced list the single element type that the loop needs. Each id has its
    // own case in HandleEvent.
    for (uint32_t id :
         {uint32_t(OSTRAK_EVENT_REDUCEPARAMLEVEL), uint32_t(OSTRAK_EVENT_INCREASEPARAMETERLEVEL),
          uint32_t(OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY), uint32_t(OSTRAK_EVENT_TICKPARAMETERS),
          uint32_t(OSTRAK_EVENT_ONAFTERINIT), uint32_t(OSTRAK_EVENT_REWRITESHELTERPARAMS),
          uint32_t(OSTRAK_EVENT_GET_MAX_LEVEL), uint32_t(OSTRAK_EVENT_GET_PARAM_STEP),
          uint32_t(OSTRAK_EVENT_CHECKDEATHFROMPARAMS), uint32_t(OSTRAK_EVENT_BLOCKDEATHFROMPARAMS)})
        EventList.Add(id);
}

// The static cast at the end is valid only because the template register has confirmed the owner's
// type first. Callers have to expect null, which stands for no host, no owner or an owner of
// another type.
OstrakItemEntity* OstrakParamComponent::GetItemEntity() const
{
    Entity* owner = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    if (!owner || !TemplateRegister::GetInstance().IsA(owner->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(owner);
}

// The caller has already pushed exactly argCount values, first argument first. With Lua closed no
// call is made, and the caller is not told.
void OstrakParamComponent::CallLua(const char* method, int argCount)
{
    if (gLua.IsOpen())
        gLua.CallClassMethod(argCount, 0, this, GetLuaClassName(), method);
}

// Asks for one result and reads it from the top of the stack. When the call fails the function
// returns before reading or popping, so out keeps the value the asker put there.
void OstrakParamComponent::AskLua(const char* method, const NameString& name, int32_t* out)
{
    if (!gLua.IsOpen() || !out)
        return;
    gLua.PushString(name.GetText());
    if (!gLua.CallClassMethod(1, 1, this, GetLuaClassName(), method))
        return;
    // Lua numbers convert toward zero (2.9 gives 2, -2.9 gives -2), clamped
    // to the integer range; anything but a number leaves the asker's value.
    if (lua_type(gLua.GetState(), -1) == LUA_TNUMBER)
        *out = FloatToInt32Saturated(gLua.GetNumber(-1));
    // The result is taken off whatever its type was, otherwise each query would leave a value
    // behind on the Lua stack.
    gLua.Pop(1);
}

void OstrakParamComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
    case OSTRAK_EVENT_REDUCEPARAMLEVEL:
        if (const OstrakReduceParameterLevel* reduce = static_cast<OstrakReduceParameterLevel*>(data))
        {
            gLua.PushString(reduce->Name.GetText());
            gLua.PushInt(reduce->Amount);
            CallLua("ReduceParamLevelWithoutKill", 2);
        }
        break;
    case OSTRAK_EVENT_INCREASEPARAMETERLEVEL:
        if (const OstrakIncreaseParameterLevel* increase = static_cast<OstrakIncreaseParameterLevel*>(data))
        {
            gLua.PushString(increase->Name.GetText());
            // This amount is a float, unlike the one for reducing, and loses its fraction here:
            // 2.9 reaches the script as 2.
            gLua.PushInt(FloatToInt32Saturated(increase->Amount));
            gLua.PushUnsigned(increase->Behaviour);
            CallLua("IncreaseParamLevel", 3);
        }
        break;
    case OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY:
    {
        // Read once up front, so the two calls around the solving either both happen or both stay
        // out, even if a script alters the record meanwhile. StoreLevelParams has to run before
        // the solving can move a level, and PerformLevelChangeReactions after it. Without data
        // only the solving runs.
        const bool store = data && static_cast<OstrakSolveParameterDependency*>(data)->StoreLevels;
        if (store)
            CallLua("StoreLevelParams", 0);
        CallLua("SolveParameterDependency", 0);
        if (store)
            CallLua("PerformLevelChangeReactions", 0);
        // The entity is looked up after the Lua calls, so IsAllowedToRun is asked about the solved
        // parameters. An item that may no longer run is then asked to sleep.
        OstrakItemEntity* item = GetItemEntity();
        if (item && !item->IsAllowedToRun() && GetMyHost())
            GetMyHost()->SendEvent(OSTRAK_EVENT_REQUEST_SLEEP, nullptr, true);
        break;
    }
    case OSTRAK_EVENT_TICKPARAMETERS:
    {
        const OstrakTickParameters* tick = static_cast<OstrakTickParameters*>(data);
        if (!gLua.IsOpen())
            break;
        // Missing data or a missing list still gives a tick: the script then receives false and an
        // empty table, so its argument count stays two.
        const DynArray<NameString>* locked = tick ? tick->LockedStates : nullptr;
        const int count = locked ? locked->Size() : 0;
        gLua.PushBool(tick && tick->Flag);
        gLua.NewTable(count, 0);
        for (int i = 0; i < count; ++i)
        {
            // The pushed string lies on top and the table just below it, hence index -2; storing
            // the string also removes it. Lua arrays start at 1, so two locked states land at keys
            // 1 and 2.
            gLua.PushString((*locked)[i].GetTextSafe());
            gLua.RawSetI(-2, i + 1);
        }
        CallLua("TickParameters", 2);
        break;
    }
    case OSTRAK_EVENT_ONAFTERINIT:
        // The script's initialisation comes before the sync event, so that whatever it sets is
        // already in place when the owner state's parameters are synchronised.
        CallLua("OnAfterInit", 0);
        if (GetMyHost())
            GetMyHost()->SendEvent(OSTRAK_EVENT_SYNCTOOWNERSTATEPARAMS, nullptr, true);
        break;
    case OSTRAK_EVENT_REWRITESHELTERPARAMS:
    {
        Entity* source = data ? static_cast<OstrakRewriteShelterParams*>(data)->Source : nullptr;
        if (!gLua.IsOpen())
            break;
        // An absent source is passed as nil, which keeps the count of one argument true.
        if (source)
            gLua.PushEntity(source);
        else
            lua_pushnil(gLua.GetState());
        CallLua("RewriteShelterParams", 1);
        break;
    }
    case OSTRAK_EVENT_GET_MAX_LEVEL:
    case OSTRAK_EVENT_GET_PARAM_STEP:
        // Both queries share one record type and differ only in the method asked. Result is
        // written only if the script returns a number.
        if (OstrakParameterQuery* query = static_cast<OstrakParameterQuery*>(data))
            AskLua(eventId == OSTRAK_EVENT_GET_MAX_LEVEL ? "GetMaxLevel" : "GetParamStep", query->Name, &query->Result);
        break;
    case OSTRAK_EVENT_CHECKDEATHFROMPARAMS:
        CallLua("CheckDeath", 0);
        break;
    case OSTRAK_EVENT_BLOCKDEATHFROMPARAMS:
        if (gLua.IsOpen())
        {
            gLua.PushBool(data && static_cast<OstrakBlockDeathFromParams*>(data)->Block);
            CallLua("BlockDeath", 1);
        }
        break;
    default:
        // Only ids without a case above reach the base class; the handled ones end here.
        OstrakComponent::HandleEvent(host, eventId, data, result);
        break;
    }
}

// ---- Shelter controller.

RTTI_IMPLEMENT_CLASS(OstrakShelterControllerComponentConfig, OstrakParamComponentConfig,
                     "The shelter's own parameter rules, on its home entity")

void OstrakShelterControllerComponentConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakComponent* OstrakShelterControllerComponentConfig::CreateComponent()
{
    return new OstrakShelterControllerComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakShelterControllerComponent, OstrakParamComponent,
                              "Runs the shelter's parameter rules")

void OstrakShelterControllerComponent::RegisterProperties(RTTIPropertyManager*) {}

namespace
{
// Night job states as the dwellers answer them, and the night job names
// they select.
const char* const NIGHT_JOB_NAMES[] = {"Sleep", "SleepInBed", "Guard", "WeaponGuard", "Scavenge", "None"};
// Both numbers are indexes into NIGHT_JOB_NAMES, 2 for "Guard" and 3 for "WeaponGuard". Reordering
// the table without changing them would pick the wrong job.
constexpr int32_t NIGHT_JOB_GUARD = 2;
constexpr int32_t NIGHT_JOB_WEAPON_GUARD = 3;
constexpr int DEBUG_TEXT_UNITS = 1024;
}  // namespace

OstrakShelterControllerComponent::OstrakShelterControllerComponent(OstrakComponentConfig* config)
    : OstrakParamComponent(config)
{
    // The base constructor has already listed its own events, so these three follow them.
    EventList.Add(OSTRAK_EVENT_UPDATE);
    EventList.Add(OSTRAK_EVENT_PARAMETERVALUECHANGED);
    EventList.Add(OSTRAK_EVENT_RESET_SHELTER_STATES_PARAMS);
}

// Does nothing if the debug setting is off, there is no HUD yet or the HUD lacks the element.
void OstrakShelterControllerComponent::ShowDebugElement(bool visible)
{
    if (!gOstrakMainParams.DebugPrintShelterParams)
        return;
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        if (UIElement* element = hud->FindElementByName("DebugShelter"))
            element->SetVisible(visible, true, true);
}

void OstrakShelterControllerComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakParamComponent::OnAddToHost(host);
    ShowDebugElement(true);
}

void OstrakShelterControllerComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    OstrakParamComponent::OnRemoveFromHost(host);
    // Safe to call after the removal because the function is static and uses nothing of the
    // component or its host.
    ShowDebugElement(false);
}

void OstrakShelterControllerComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                                   void* result)
{
    switch (eventId)
    {
    case OSTRAK_EVENT_RESET_SHELTER_STATES_PARAMS:
        ResetNightJobInfluences();
        break;
    case OSTRAK_EVENT_PARAMETERVALUECHANGED:
    {
        static const NameString heat("Heat");
        const OstrakParameterValueChanged* changed = static_cast<OstrakParameterValueChanged*>(data);
        // Only heat touches the HUD, but the event goes on to the base class whichever parameter
        // changed.
        if (changed && changed->Name == heat)
            if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
                hud->UpdateTemperature();
        OstrakParamComponent::HandleEvent(host, eventId, data, result);
        break;
    }
    // Updates stop here and are not handed to the base class.
    case OSTRAK_EVENT_UPDATE:
        if (gOstrakMainParams.DebugPrintShelterParams)
            ShowDebugParams();
        break;
    default:
        OstrakParamComponent::HandleEvent(host, eventId, data, result);
        break;
    }
}

void OstrakShelterControllerComponent::ShowDebugParams()
{
    static const NameString hygiene("Hygiene"), heat("Heat"), defense("Defense");
    OstrakItemEntity* shelter = GetItemEntity();
    char16_t text[DEBUG_TEXT_UNITS];
    int used = 0;
    if (shelter)
        for (const OstrakItemParameterEntry& parameter : shelter->Parameters)
        {
            if (!(parameter.Name == hygiene || parameter.Name == heat || parameter.Name == defense))
                continue;
            char line[1024];
            // A heat of 12.5 at level 2 gives "Heat: 12.50 [2]". An overlong name is cut at the
            // buffer's size, and the line still ends with a zero.
            std::snprintf(line, sizeof(line), "%s: %.2f [%d]", parameter.Name.GetTextSafe(),
                          static_cast<double>(parameter.Value), parameter.Level);
            // Room is kept for the terminating zero; what does not fit is cut.
            for (const char* c = line; *c && used < DEBUG_TEXT_UNITS - 1; ++c)
                text[used++] = static_cast<unsigned char>(*c);
            if (used < DEBUG_TEXT_UNITS - 1)
                text[used++] = u'\n';
        }
    // At most 1023 units have been used, so the terminating zero fits. Without a shelter the text
    // is empty, which also wipes what was shown before.
    text[used] = 0;
    gUIProperties.SetWideText(NameString("Debug_ShelterParams"), text);
}

// Goes through the dwellers and undoes a guard's two kinds of influence one at a time, solving the
// dependencies after each so that the next one starts from settled parameters.
void OstrakShelterControllerComponent::ResetNightJobInfluences()
{
    OstrakItemEntity* shelter = GetItemEntity();
    if (!shelter || !gOstrakScene)
        return;
    // Changing or solving parameters can run scripts that remove the shelter. The pointer is
    // therefore tested after each change and again after each solving, and the raw pointer is used
    // only while that test holds.
    SafePointer<OstrakItemEntity> alive(shelter);
    for (int d = 0; d < gOstrakScene->GetDwellerCount(); ++d)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(d);
        if (!dweller)
            continue;
        // A dweller that gives no answer keeps -1 and is skipped by the test below, which also
        // guarantees that the later table index is 2 or 3.
        int32_t state = -1;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_DWELLER_STATE_INFO, &state, true);
        // Only the guards' work on the shelter is taken back.
        if (state != NIGHT_JOB_GUARD && state != NIGHT_JOB_WEAPON_GUARD)
            continue;
        const NameString jobName(NIGHT_JOB_NAMES[state]);
        const OstrakNightJobEntry* found = nullptr;
        for (const OstrakNightJobEntry& entry : gOstrakMainParams.NightJobs)
            if (entry.NightJobName == jobName)
            {
                found = &entry;
                break;
            }
        // A job name missing from the main parameters skips this dweller only; the others are
        // still handled.
        if (!found)
            continue;
        // The Lua rules may change the main parameters: work on a copy.
        const OstrakNightJobEntry job = *found;
        // Stays 1 when nothing answers, so the influences then count at their plain value.
        float multiplier = 1.0f;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_GUARD_MULTIPLIER, &multiplier, true);
        for (const OstrakDwellerStateElementConfigParameterInfluence& influence : job.Influences)
        {
            // The same change with its sign turned: an influence of 2 is applied as -2 under the
            // same behaviour. The guard multiplier plays no part in this loop.
            shelter->IncreaseParameterLevel(influence.Name, influence.LevelChangeBehaviour, -influence.Value);
            if (alive.Get())
                shelter->SolveParameterDependency(false);
            if (!alive.Get())
                return;
        }
        for (const OstrakDwellerStateElementConfigParameterInfluence& influence : job.LevelInfluences)
        {
            // A parameter the shelter does not have is left alone rather than set by the
            // subtraction below.
            if (!shelter->IsParameterSet(influence.Name))
                continue;
            // With a value of 50, an influence of 10 and a multiplier of 1.5 the new value is 35.
            // The current value is read afresh each time, so several influences on one parameter
            // add up.
            const float value = shelter->GetParameterValue(influence.Name) - influence.Value * multiplier;
            shelter->SetParameterValue(influence.Name, OstrakItemEntity::KEEP_LEVEL, value);
            if (alive.Get())
                shelter->SolveParameterDependency(false);
            if (!alive.Get())
                return;
        }
    }
}

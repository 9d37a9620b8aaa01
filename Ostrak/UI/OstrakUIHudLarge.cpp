/*
 * Wires the large HUD's clock parts and character selection to the elements of its recipe, then
 * feeds them from the game's date, time and shelter heat. The constructor looks the parts up once
 * by name; later calls go through SafePointers and skip whatever is missing.
 * SetTimeWarningFraction sets how much of the day's end counts as warning time, and UpdateClock
 * compares the progress with it on each call. Two separate triggers follow from that: a pulse that
 * repeats with the game minutes, and a single alert when the threshold is crossed.
 */
#include "Ostrak/UI/OstrakUIHudLarge.h"

#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/UI/OstrakUICharacterSelect.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// Gives null both for a missing element and for one that is no text, so a lookup result can be
// passed in unchecked.
UITextBase* AsText(UIElement* element)
{
    return element && element->IsUITextBase() ? static_cast<UITextBase*>(element) : nullptr;
}
}  // namespace

namespace
{
// The weapon buttons (220 x 64 units, placed by their centres) line up
// along the screen's bottom from under the information box (which ends at
// 640), 232 units apart: stacked under the weapon menu's button they ran off
// the screen's left edge and under the box, and a row beside it would cover
// the speech bubbles over the play area.
const Vector kFirstWeapon(134.0f, 684.0f, 0.0f, 1.0f);
}  // namespace

OstrakUIHudLarge::OstrakUIHudLarge(OstrakHudScreen* owner)
    : OstrakHudLayoutCommon(owner, "UI/HudUI", "UI/CharacterInfoBox", Vector(232, 0, 0, 0), false, &kFirstWeapon),
      Clock(new OstrakHudTimerLarge())
{
    // Without a selection root Select stays null, which is why each later use tests it.
    if (UIElement* select = SelectRoot.Get())
        Select = new OstrakUICharacterSelect(select, owner);
    UIElement* root = ROOT.Get();
    UIElement* timer = root ? root->FindElementByName("TIMER") : nullptr;
    // Clock already exists at this point, so a layout lacking the timer still has valid progress
    // and warning state; only its element pointers stay empty.
    if (!timer)
        return;
    Clock->TIMER = timer;
    Clock->TIMER_PARENT = timer->FindElementByName("TIMER_PARENT");
    Clock->VALUE = AsText(timer->FindElementByName("VALUE"));
    Clock->AM_PM = AsText(timer->FindElementByName("AM_PM"));
    Clock->PROGRESS = timer->FindElementByName("PROGRESS");
    Clock->WARNING_AREA = timer->FindElementByName("WARNING_AREA");
    Clock->HAND = timer->FindElementByName("HAND");
    // A starting text only; UpdateClock sets the mark from the hour at each call.
    if (UITextBase* mark = Clock->AM_PM.Get())
        mark->SetLocalizedText("UI/AM");
}

OstrakUIHudLarge::~OstrakUIHudLarge()
{
    delete Clock;
    delete Select;
}

void OstrakUIHudLarge::Update(float frameTime)
{
    OstrakHudLayoutCommon::Update(frameTime);
    // The selection is not updated while its root is hidden.
    if (Select && IsShown(SelectRoot.Get()))
        Select->Update();
}

void OstrakUIHudLarge::RebuildCharacterSelect()
{
    if (Select)
        Select->Rebuild();
}

void OstrakUIHudLarge::InvalidateCharacterSelect()
{
    if (Select)
        Select->Invalidate();
}

void OstrakUIHudLarge::EnterDayMode()
{
    ApplyModePreset("DAY", false, false);
    ShowVisitorText(false, 1.0f);
    ShowNewBioText(false, 1.0f);
}

void OstrakUIHudLarge::EnterNightMode()
{
    ApplyModePreset("NIGHT", false, false);
    ShowVisitorText(false, 1.0f);
    ShowNewRadioMessageText(false, 1.0f);
    ShowNewBioText(false, 1.0f);
}

void OstrakUIHudLarge::SetTimeWarningFraction(float fraction)
{
    // Kept even if the elements are missing, because UpdateClock derives its threshold from it.
    Clock->WarningFraction = fraction;
    if (UIElement* area = Clock->WARNING_AREA.Get())
        area->SetLinearColorRGBA(1.0f, 1.0f, 1.0f, fraction);
    if (UIElement* parent = Clock->TIMER_PARENT.Get())
        parent->ApplyRecipePreset(nullptr, true, UIACTIONFLAG_RESETIFNOPRESET, 0, false, false, 0.0f);
}

const char* OstrakUIHudLarge::TemperatureIconPreset(float heat)
{
    // Both limits are exclusive: 15.5 gives Heat, 15 gives Cold, and 0 or less gives VeryCold.
    if (heat > 15.0f)
        return "Heat";
    return heat > 0.0f ? "Cold" : "VeryCold";
}

void OstrakUIHudLarge::UpdateTemperatureIcon()
{
    UIElement* icon = GetElement("TEMP_ICON");
    UIElement* temp = GetElement("TEMP");
    if (!gOstrakScene || !icon || !temp)
        return;
    OstrakGameEntity* home = gOstrakScene->GetHomeEntity();
    // GetParameterValue belongs to the item entity, so the type is confirmed before the cast; a
    // home of another type leaves the icon as it was.
    if (!home || !TemplateRegister::GetInstance().IsA(home->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return;
    const char* preset = TemperatureIconPreset(static_cast<OstrakItemEntity*>(home)->GetParameterValue(
        NameString("Heat")));
    icon->ApplyRecipePreset(preset, true, 0, 0, false, false, 0.0f);
    temp->ApplyRecipePreset(preset, true, 0, 0, false, false, 0.0f);
}

bool OstrakUIHudLarge::UpdateClock()
{
    const OstrakTime& now = gOstrakCurrentDateTime.Time;
    if (UITextBase* value = Clock->VALUE.Get())
    {
        // Room for five characters and the terminating zero.
        char text[6];
        OstrakTime::Format(now, text);
        value->SetText(text);
    }
    // Hour 0 shows AM and hour 12 shows PM.
    if (UITextBase* mark = Clock->AM_PM.Get())
        mark->SetLocalizedText(now.Hours < 12 ? "UI/AM" : "UI/PM");
    // Arms the pulse at most once per game minute, however many frames that minute lasts.
    // LastMinute starts at 100, which no clock minute equals, so the first call arms it too.
    if (now.Minutes != Clock->LastMinute)
    {
        Clock->LastMinute = now.Minutes;
        Clock->Armed = 1;
    }
    const float p = gOstrakCurrentDateTime.Progress;
    if (UIElement* progress = Clock->PROGRESS.Get())
        progress->SetLinearColorRGBA(1.0f, 1.0f, 1.0f, p);
    // Progress maps to one full turn: 0.25 turns the hand to 90 degrees.
    if (UIElement* hand = Clock->HAND.Get())
        hand->SetRotationZ(p * 360.0f);
    // A warning fraction of 0.2 puts the threshold at 0.8 of the day.
    const float threshold = 1.0f - Clock->WarningFraction;
    if (Clock->Armed && p > threshold)
    {
        // Disarmed even if the parent element is missing; the next pulse waits for another minute
        // change.
        Clock->Armed = 0;
        if (UIElement* parent = Clock->TIMER_PARENT.Get())
        {
            parent->ApplyRecipePreset("WARNING", false, UIACTIONFLAG_INVHALFSINE, 0, false, false, 0.3f);
            parent->ApplyRecipePreset(nullptr, false, UIACTIONFLAG_HALFSINE | UIACTIONFLAG_RESETIFNOPRESET, 0, false,
                                      false, 0.3f);
        }
    }
    // True only on the call that passes the threshold: with 0.8, going from 0.79 to 0.81 alerts
    // and 0.81 to 0.82 does not. LastProgress starts at 1.1, above any threshold a non-negative
    // fraction gives, so the first call stays silent.
    const bool crossed = Clock->LastProgress < threshold && p > threshold;
    if (crossed)
    {
        PlayWarningSound();
        Clock->WarningSound = WarningSound;
    }
    // Written after the comparison, which needs the previous call's value. When the progress falls
    // back for a new day, the alert can fire again.
    Clock->LastProgress = p;
    return crossed;
}

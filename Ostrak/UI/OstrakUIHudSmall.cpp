/*
 * Drives the phone HUD: two discs show the day's progress, and the character selection is
 * refreshed while it is visible. The constructor finds the discs below the timer element, and
 * UpdateClock turns them and reports the one call in which progress enters the warning part set by
 * SetTimeWarningFraction. Missing elements are skipped, but the threshold is tracked regardless.
 */
#include "Ostrak/UI/OstrakUIHudSmall.h"

#include <cmath>

#include "Engine/UI/UIElement.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/UI/OstrakUICharacterSelectSmall.h"

OstrakUIHudSmall::OstrakUIHudSmall(OstrakHudScreen* owner)
    : OstrakHudLayoutCommon(owner, "UI/Phones/HudUI", "UI/Phones/CharacterInfoBox", Vector(150, 0, 0, 0), true),
      Clock(new OstrakHudTimerSmall())
{
    if (UIElement* select = SelectRoot.Get())
        Select = new OstrakUICharacterSelectSmall(select, owner);
    if (UIElement* root = ROOT.Get())
        if (UIElement* timer = root->FindElementByName("TIMER_PHONE"))
        {
            Clock->TIMER_PHONE = timer;
            Clock->ROTATE180 = timer->FindElementByName("ROTATE180");
            Clock->ROTATE360 = timer->FindElementByName("ROTATE360");
        }
}

OstrakUIHudSmall::~OstrakUIHudSmall()
{
    delete Clock;
    delete Select;
}

void OstrakUIHudSmall::Update(float frameTime)
{
    OstrakHudLayoutCommon::Update(frameTime);
    if (Select && IsShown(SelectRoot.Get()))
        Select->Update();
}

void OstrakUIHudSmall::RebuildCharacterSelect()
{
    if (Select)
        Select->Rebuild();
}

void OstrakUIHudSmall::InvalidateCharacterSelect()
{
    if (Select)
        Select->Invalidate();
}

void OstrakUIHudSmall::EnterDayMode()
{
    ApplyModePreset("DAY", true, true);
    ShowVisitorText(false, 1.0f);
    ShowNewBioText(false, 1.0f);
    // The mode switch also invalidates the character selection, which the large layout does not
    // do.
    InvalidateCharacterSelect();
}

void OstrakUIHudSmall::EnterNightMode()
{
    ApplyModePreset("NIGHT", true, true);
    ShowVisitorText(false, 1.0f);
    ShowNewRadioMessageText(false, 1.0f);
    ShowNewBioText(false, 1.0f);
    InvalidateCharacterSelect();
}

void OstrakUIHudSmall::SetTimeWarningFraction(float fraction) { Clock->WarningFraction = fraction; }

bool OstrakUIHudSmall::UpdateClock()
{
    // Keeps the fraction of the day only, so a progress of 1.25 counts as 0.25.
    const float x = std::fmod(gOstrakCurrentDateTime.Progress, 1.0f);
    UIElement* first = Clock->ROTATE180.Get();
    UIElement* second = Clock->ROTATE360.Get();
    // The discs make one picture between them, so neither is turned unless both exist.
    if (first && second)
    {
        const bool half = x >= 0.5f;
        second->SetVisible(half);
        // The first disc covers the first half day and then rests at 180 degrees while the second
        // takes over. At 0.25 they stand at 90 and 0 with the second hidden; at 0.75 they stand at
        // 180 and 90.
        first->SetRotationZ(half ? 180.0f : x * 360.0f);
        second->SetRotationZ(half ? x * 360.0f - 180.0f : 0.0f);
    }
    const float threshold = 1.0f - Clock->WarningFraction;
    // Since x stays below 1, a warning fraction of 0 puts the threshold at 1 and no alert is ever
    // raised.
    const bool crossed = x > threshold && Clock->LastProgress < threshold;
    if (crossed)
    {
        PlayWarningSound();
        Clock->WarningSound = WarningSound;
    }
    // Must follow the comparison, or no crossing would be seen.
    Clock->LastProgress = x;
    return crossed;
}

/*
 * Shows the scenario's opening text with a portrait for each character, over a blurred background
 * that is refreshed for a short time. Open switches the refreshing on and notes the time; Update
 * switches it off after BLUR_REFRESH_SECONDS, or BeginClose does if the panel closes sooner. The
 * portraits are rebuilt on each Open from the dwellers then in the scene.
 */
#include "Ostrak/UI/OstrakUIPanelIntro.h"

#include <cstdio>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakUICharacterSelect.h"

namespace
{
// The language slots whose texts sit lower in the small layout.
constexpr uint32_t LANGUAGE_JAPANESE = 6;
constexpr uint32_t LANGUAGE_KOREAN = 10;
}  // namespace

void OstrakUIPanelIntro::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (root)
        if (UIElement* ok = root->BindButtonHandler("BUTTON_OK", this, &OnOkButton, UIEVENT_CLICK, 0, true))
            for (uint32_t action : {0u, 1u, 23u, 22u})
                BindGamepadButton(action, ok);
    SetOpenSound("UI_LogStory");
}

void OstrakUIPanelIntro::OnOkButton(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelIntro*>(panel)->BeginClose(nullptr);
}

const char* OstrakUIPanelIntro::GetIntroKey()
{
    const NameString& key = gOstrakGlobalState.GameSetup.GetDwellerSet().IntroLocalizedText;
    // Scenarios made in the scenario editor have no text of their own.
    return key.IsEmpty() ? "DailyLog/IntroMessageScenarioEditor" : key.GetText();
}

void OstrakUIPanelIntro::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    // Set before the root check, so Update and BeginClose end the refreshing even for a panel
    // without a root.
    BlurRefreshing = true;
    OpenTime = gGame.GameTimer.GetGameTime();
    gPostprocessManager.EnableBlurredImageRefreshing(true);
    UIElement* root = Root.Get();
    if (!root)
        return;
    UIElement* text = root->FindElementByName("INTRO_TEXT");
    if (text && text->IsUITextBase())
    {
        static_cast<UITextBase*>(text)->SetLocalizedText(GetIntroKey());
        const uint32_t language = gConfigHelper.GetLanguage();
        if (gOstrakGameDelegate.IsPhoneLayout() && (language == LANGUAGE_JAPANESE || language == LANGUAGE_KOREAN))
            text->SetPositionXYZ(28.0f, 120.0f, 0.0f);
    }
    BuildPortraits();
}

void OstrakUIPanelIntro::BuildPortraits()
{
    UIElement* header = Root.Get() ? Root.Get()->FindElementByName("HEADER") : nullptr;
    if (!header)
        return;
    // Removes the portraits of an earlier opening, which would otherwise stay beside the new ones.
    header->DeleteChildren();
    DynArray<OstrakGameEntity*> characters;
    if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
            if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
                characters.Add(dweller);
    // A dead child in care is not taken from the scene's dweller list but added last, so it gets
    // the highest frame number.
    if (OstrakGameEntity* child = OstrakUICharacterSelect::FindDeadChildInCare())
        characters.Add(child);
    char name[32];
    // The number of characters picks the layout: three dwellers and a dead child give PORTRAITS_4,
    // with frames PORTRAIT_1 to PORTRAIT_4. If the header has no sub-recipe for that number, it
    // stays empty.
    std::snprintf(name, sizeof(name), "PORTRAITS_%u", uint32_t(characters.Size()));
    UIElement* portraits = header->CreateElementFromSubRecipe(name);
    if (!portraits)
        return;
    header->AddChild(portraits);
    for (int i = 0; i < characters.Size(); ++i)
    {
        std::snprintf(name, sizeof(name), "PORTRAIT_%u", uint32_t(i + 1));
        UIElement* frame = portraits->FindElementByName(name);
        UIElement* picture = frame ? frame->FindElementByName("PICTURE") : nullptr;
        if (!picture || !picture->IsUIPicture())
            continue;
        // A new info for each character keeps one portrait's values from carrying over to the next
        // when a field is not filled in.
        OstrakPersonalInfo info;
        characters[i]->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
        UIPicture* p = static_cast<UIPicture*>(picture);
        p->SetTexture(info.PortraitTextureName.IsEmpty() ? nullptr : info.PortraitTextureName.GetText());
        const Vector& tile = info.PortraitTextureTileData;
        // The floats are cut to whole numbers, so a z or w of 0.5 would become 0; below 1 no tile
        // is set.
        if (tile.z >= 1.0f && tile.w >= 1.0f)
            p->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
    }
}

void OstrakUIPanelIntro::Update()
{
    // The flag makes this run once per opening instead of on each update after the time has
    // passed.
    if (BlurRefreshing && gGame.GameTimer.GetElapsedGameTime(OpenTime) > BLUR_REFRESH_SECONDS)
    {
        gPostprocessManager.EnableBlurredImageRefreshing(false);
        BlurRefreshing = false;
    }
    OstrakUIPanel::Update();
}

void OstrakUIPanelIntro::BeginClose(void* argument)
{
    OstrakUIPanel::BeginClose(argument);
    // Done whatever the flag says, so a close before the time is up does not leave the refreshing
    // on.
    gPostprocessManager.EnableBlurredImageRefreshing(false);
    BlurRefreshing = false;
}

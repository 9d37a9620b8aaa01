#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"

#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"

namespace
{
void OnClose(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelCharacterDetails*>(panel)->BeginClose(nullptr);
}

void OnLeft(SafePointerRoot* panel, const UIEvent&)
{
    static_cast<OstrakUIPanelCharacterDetails*>(panel)->ShowNextCharacter();
}

void OnRight(SafePointerRoot* panel, const UIEvent&)
{
    static_cast<OstrakUIPanelCharacterDetails*>(panel)->ShowPreviousCharacter();
}

bool Alive(const SafePointer<OstrakGameEntity>& entry) { return entry.Get() != nullptr; }
}  // namespace

OstrakUIPanelCharacterDetails::OstrakUIPanelCharacterDetails() { SetOpenSound("UI_CharBioPopup"); }

void OstrakUIPanelCharacterDetails::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (!root)
        return;
    if (UIElement* close = root->BindButtonHandler("CLOSE_BTN", this, &OnClose, UIEVENT_ACTION, 0, true))
        for (uint32_t action : {1u, 0u, 23u})
            BindGamepadButton(action, close);
    LeftButton = SafePointer<UIElement>(root->BindButtonHandler("LEFT_BTN", this, &OnLeft, UIEVENT_ACTION, 0, true));
    RightButton =
        SafePointer<UIElement>(root->BindButtonHandler("RIGHT_BTN", this, &OnRight, UIEVENT_ACTION, 0, true));
    if (UIElement* pane = root->FindElementByName("SCROLL_PANE"))
        if (pane->IsUIScrollPane())
            AddWheelElement(pane);
    UIElement* portrait = root->FindElementByName("PORTRAIT");
    Portrait = SafePointer<UIElement>(portrait && portrait->IsUIPicture() ? portrait : nullptr);
    UIElement* bio = root->FindElementByName("BIO");
    Bio = SafePointer<UIElement>(bio && bio->IsUITextBase() ? bio : nullptr);
    if (bio && bio->IsUITextBase())
    {
        BioFontName = static_cast<UITextBase*>(bio)->GetFontName();
        BioRecipeFontSize = static_cast<UITextBase*>(bio)->GetFontSize();
    }
}

void OstrakUIPanelCharacterDetails::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    auto* details = dynamic_cast<OstrakUIPanelCharacterDetailsParams*>(params);
    Current = details ? details->Entity : nullptr;
    Characters = details ? details->Characters : nullptr;
    if (LeftButton.Get() && RightButton.Get())
    {
        const bool arrows = Characters && Alive(Characters[2]);
        LeftButton.Get()->SetVisible(arrows, true, true);
        RightButton.Get()->SetVisible(arrows, true, true);
    }
    if (details)
        ShowCharacter(Current.Get());
}

void OstrakUIPanelCharacterDetails::BeginClose(void* argument)
{
    Characters = nullptr;
    OstrakUIPanel::BeginClose(argument);
}

uint64_t OstrakUIPanelCharacterDetails::GetResult() { return reinterpret_cast<uint64_t>(Current.Get()); }

int OstrakUIPanelCharacterDetails::StepInList(SafePointer<OstrakGameEntity>* list, const OstrakGameEntity* current,
                                              bool next)
{
    if (!list)
        return -1;
    int found = -1;
    for (int i = 1; i < LIST_SIZE; ++i)
        if (current && list[i].Get() == current)
        {
            found = i;
            break;
        }
    if (next)
    {
        const int target = found < 0 ? 0 : (found == LIST_SIZE - 1 ? 1 : found + 1);
        return Alive(list[target]) ? target : 1;
    }
    const int start = found < 0 ? 0 : (found == 1 ? LIST_SIZE - 1 : found - 1);
    for (int i = start; i >= 0; --i)
        if (Alive(list[i]))
            return i;
    return -1;
}

void OstrakUIPanelCharacterDetails::ShowNextCharacter()
{
    const int index = StepInList(Characters, Current.Get(), true);
    if (index < 0)
        return;
    Current = Characters[index].Get();
    ShowCharacter(Current.Get());
}

void OstrakUIPanelCharacterDetails::ShowPreviousCharacter()
{
    const int index = StepInList(Characters, Current.Get(), false);
    if (!Characters)
        return;
    if (index >= 0)
        Current = Characters[index].Get();
    ShowCharacter(Current.Get());
}

uint32_t OstrakUIPanelCharacterDetails::BioFontSize(uint32_t recipeSize, uint32_t language)
{
    if (language == 0 || language == 1 || language == 15 || recipeSize <= 1)
        return recipeSize;
    return recipeSize - 1;
}

void OstrakUIPanelCharacterDetails::ShowCharacter(OstrakGameEntity* character)
{
    if (character)
    {
        OstrakPersonalInfo info;
        character->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
        NameString bioKey = info.Bio;
        if (character->HasTag("DeadChildCare"))
            bioKey = NameString("CharacterBios/Brisel/Bio");
        if (UIElement* bio = Bio.Get())
        {
            UITextBase* text = static_cast<UITextBase*>(bio);
            if (BioRecipeFontSize > 0)
                text->SetFont(BioFontName.GetText(), BioFontSize(BioRecipeFontSize, gConfigHelper.GetLanguage()));
            if (bioKey.IsEmpty() || text->SetLocalizedText(bioKey.GetText()) == 0)
                text->SetText(bioKey.GetTextSafe());
        }
        DynArray<char16_t> name;
        info.GetDisplayName(name);
        gUIProperties.SetWideText(NameString("SelectedEntity_Name"), name.GetData());
        gUIProperties.SetLocalizedText(NameString("SelectedEntity_Bio"), bioKey);
        gUIProperties.SetLocalizedText(NameString("SelectedEntity_Skills"), info.SkillsTxt);
        if (UIElement* portrait = Portrait.Get())
        {
            UIPicture* picture = static_cast<UIPicture*>(portrait);
            picture->SetTexture(info.PortraitTextureName.GetTextSafe());
            const Vector& tile = info.PortraitTextureTileData;
            if (tile.z >= 1.0f && tile.w >= 1.0f)
                picture->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
        }
        // The page is read: the character's unread-biography mark goes.
        OstrakBioLogIndicator read;
        read.Set = true;
        read.Value = false;
        character->GetHost().SendEvent(OSTRAK_EVENT_UPDATEBIOLOGINDICATOR, &read, true);
    }
    if (UIElement* root = GetRoot())
        if (UIElement* pane = root->FindElementByName("SCROLL_PANE"))
            if (pane->IsUIScrollPane())
            {
                static_cast<UIScrollPane*>(pane)->RequestStopScroll();
                static_cast<UIScrollPane*>(pane)->UpdateTotalSize();
            }
}

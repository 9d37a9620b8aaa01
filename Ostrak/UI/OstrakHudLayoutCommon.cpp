/*
 * Builds the HUD layout's element tree from recipes and keeps its weapon menu, character box,
 * thermometer and notices up to date. The constructor creates the root, attaches the box and the
 * character select, and registers the click handlers with the layout as their agent.
 * SetSelectedEntity asks the character for its weapons and rebuilds the buttons; a click carries
 * the button's index back to OnWeaponButton, which looks the weapon up in WeaponNames. Combat and
 * weapon changes go out as events to the selected entity, not as direct calls. Recipe elements may
 * be missing, so lookups are tested before use.
 */
#include "Ostrak/UI/OstrakHudLayoutCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIElementRecipeKinds.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakUICharacterInfoBox.h"

namespace
{
const char* const WEAPON_CONDITION = "(int)eventInfo->UserData < WeaponNames.Size()";

// Melee weapons have no ammunition to count.
bool IsMeleeWithoutAmmo(const NameString& name)
{
    static const char* const melee[] = {"Fists", "Knife", "Shovel", "Crowbar", "Hatchet"};
    for (const char* m : melee)
        if (name == NameString(m))
            return true;
    return false;
}

// Never returns null: without a string manager or a text for the key it gives an empty string, so
// a label just lacks that part.
const char16_t* Localized(const char* key)
{
    const char16_t* text = gStringManager ? gStringManager->GetString(key, LANGUAGE_CURRENT, nullptr, true, true)
                                          : nullptr;
    return text ? text : u"";
}

void Append(DynArray<char16_t>& out, const char16_t* text)
{
    for (; text && *text; ++text)
        out.Add(*text);
}

void AppendAscii(DynArray<char16_t>& out, const char* text)
{
    // The step through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9
    // becomes 0x00E9 and not 0xFFE9 where char is signed.
    for (; text && *text; ++text)
        out.Add(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

// The localised name of an item definition, or of the bare hands.
void AppendItemName(DynArray<char16_t>& out, const OstrakItemElementConfig* item, bool fistsWhenMissing)
{
    if (item)
        Append(out, Localized(item->StringName.GetText()));
    else if (fistsWhenMissing)
        Append(out, Localized("Items/Melee/Fists"));
}

// Gives null for a null entity and for one that is not an item. The type test makes the
// static_cast valid.
OstrakItemEntity* AsItem(OstrakGameEntity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

// The handlers cast their agent back to OstrakHudLayoutCommon, so the listener has to be
// registered with the layout itself. A missing element is skipped.
void AddClick(UIElement* element, OstrakHudLayoutCommon* layout, UIEventHandler handler, uint64_t userValue)
{
    if (element)
        element->AddEventListener(layout, handler, UIEVENT_CLICK, userValue, UIEVENTFLAG_ONENABLE);
}
}  // namespace

OstrakHudLayoutCommon::OstrakHudLayoutCommon(OstrakHudScreen* owner, const char* hudTemplate,
                                             const char* boxTemplate, const Vector& weaponStep, bool ammoCounters,
                                             const Vector* firstWeapon)
    : HudTemplate(hudTemplate), WeaponStep(weaponStep), AmmoCounters(ammoCounters)
{
    if (firstWeapon)
    {
        // The place is copied, so the caller's vector need not outlive the constructor.
        FirstWeaponGiven = true;
        FirstWeapon = *firstWeapon;
    }
    UIElement* root = UIElement::CreateFromRecipe(hudTemplate, "ROOT", &gUIProperties);
    ROOT = root;
    Owner = owner;
    // Without a root the constructor stops here, and no box, select or click handler is set up.
    if (!AssertionCheck(root != nullptr, "Root", __FILE__, __LINE__))
        return;
    STATS = root->FindElementByName("STATS");
    if (UIElement* select = UIElement::CreateFromRecipe(boxTemplate, "CHARACTER_SELECT", &gUIProperties))
    {
        root->AddChild(select);
        SelectRoot = select;
    }
    if (UIElement* box = UIElement::CreateFromRecipe(boxTemplate, "BOX", &gUIProperties))
    {
        root->AddChild(box);
        BoxRoot = box;
        // The info box exists only together with its "BOX" element. The layout owns it and deletes
        // it in the destructor, so other methods test it for null.
        InfoBox = new OstrakUICharacterInfoBox(box, owner);
    }
    Weapon_Menu = root->FindElementByName("Weapon_Menu");
    HiddenIconsText = root->FindElementByName("HiddenIconsText");
    Main_Button = root->FindElementByName("Main_Button");
    if (UIElement* menu = Weapon_Menu.Get())
        menu->Show();
    AddClick(Main_Button.Get(), this, &OnMainButton, 0);
    // A second copy of the main button goes into the weapon menu with its own handler, and starts
    // hidden.
    if (UIElement* second = UIElement::CreateFromRecipe(hudTemplate, "Main_Button", &gUIProperties))
    {
        WeaponMenuMainButton = second;
        if (UIElement* menu = Weapon_Menu.Get())
            menu->AddChild(second);
        AddClick(second, this, &OnWeaponMenuMainButton, 0);
        second->ApplyRecipePreset("HIDE", true, 0, 0, false, false, 0.0f);
        second->Hide();
        if (!second->GetParent())
            second->Release();  // no menu to hold it
    }
    TEMP_BUTTON = root->FindElementByName("TEMP_BUTTON");
    AddClick(TEMP_BUTTON.Get(), this, &OnTempButton, 0);
    VisitorText = root->FindElementByName("VisitorText");
    NewBioText = root->FindElementByName("NewBioText");
    NewRadioMessageText = root->FindElementByName("NewRadioMessageText");
    ItemBrokenText = root->FindElementByName("ItemBrokenText");
    // A blend-out over zero time: the notice starts hidden until FlashItemBrokenText shows it.
    if (UIElement* broken = ItemBrokenText.Get())
        broken->BlendOutAndHide(UIACTIONFLAG_LINEAR, 0, true, 0.0f);
    WeaponMenuLocked = 0;
}

OstrakHudLayoutCommon::~OstrakHudLayoutCommon()
{
    // The property sets and the info box are owned through plain pointers, so they are freed here.
    // This runs before the base destructor deals with the root.
    DestroyWeaponProperties();
    delete InfoBox;
}

void OstrakHudLayoutCommon::DestroyWeaponProperties()
{
    for (UIProperties* set : WeaponProperties)
        delete set;
    WeaponProperties.Reset();
}

OstrakGameEntity* OstrakHudLayoutCommon::GetSelectedEntity() const { return SelectedEntity.Get(); }

UIElement* OstrakHudLayoutCommon::GetWeaponButton(int index) const
{
    // Any index outside the list, -1 included, gives null.
    return index >= 0 && index < WeaponButtons.Size() ? WeaponButtons[index].Get() : nullptr;
}

UIProperties* OstrakHudLayoutCommon::GetWeaponProperties(int index) const
{
    return index >= 0 && index < WeaponProperties.Size() ? WeaponProperties[index] : nullptr;
}

UIElement* OstrakHudLayoutCommon::GetElement(const char* name) const
{
    UIElement* root = ROOT.Get();
    return root ? root->FindElementByName(name) : nullptr;
}

void OstrakHudLayoutCommon::Update(float frameTime)
{
    (void)frameTime;
    // The box is refreshed only while it and its ancestors are visible, which spares the work when
    // nobody sees it.
    if (InfoBox && IsShown(BoxRoot.Get()))
        InfoBox->RefreshParameters();
}

void OstrakHudLayoutCommon::ShowDebugParams(bool show)
{
    (void)show;  // the box reads the HUD screen's switch itself
    if (InfoBox)
        InfoBox->ShowDebugParams();
}

// Replaces the weapon menu's buttons with one per weapon of the character. WeaponButtons,
// WeaponProperties and WeaponNames grow together, one entry per button built, because a click's
// index has to fit all of them.
void OstrakHudLayoutCommon::SetSelectedEntity(OstrakGameEntity* entity)
{
    // Returning here leaves the previous character's menu and SelectedEntity as they are.
    if (!entity || WeaponMenuLocked)
        return;
    SelectedEntity = entity;
    OstrakDwellerWeapons weapons;
    // Set before the question, so a character that does not answer counts as having no weapon
    // selected.
    weapons.Selected = -1;
    entity->GetHost().SendEvent(OSTRAK_EVENT_GETDWELLERWEAPONS, &weapons, true);

    for (SafePointer<UIElement>& old : WeaponButtons)
        if (UIElement* button = old.Get())
        {
            // Old buttons are not destroyed on the spot: they blend out over 0.01 s, and their
            // deletion is added as an action.
            button->BlendOutAndHide(UIACTIONFLAG_LINEAR, 0, true, 0.01f);
            button->Delete(UIACTIONFLAG_LINEAR, 0);
        }
    DestroyWeaponProperties();
    WeaponButtons.Reset();
    WeaponNames.Reset();

    UIElement* mainButton = Main_Button.Get();
    // The main button gives the row its starting place. Without it the menu stays empty, as the
    // old entries are already gone.
    if (!mainButton)
        return;
    const bool armed = weapons.Selected >= 0;
    // The main button only leads out of combat, so it is enabled only when a weapon is selected.
    mainButton->SetEnable(armed);
    if (UIElement* hidden = HiddenIconsText.Get())
        hidden->SetVisible(armed);
    // Buttons are laid out from the main button's recipe position, so by default the first weapon
    // sits one step beyond it.
    Vector position = mainButton->GetRecipe() ? mainButton->GetRecipe()->Position : Vector(0, 0, 0, 1);
    // The loop steps to each button's place: a given first place is one
    // step back.
    if (FirstWeaponGiven)
    {
        // With a first place at x 100 and a step of 20, the start is 80, and the loop puts the
        // buttons at 100, 120 and so on. Only x and y are replaced.
        position.x = FirstWeapon.x - WeaponStep.x;
        position.y = FirstWeapon.y - WeaponStep.y;
    }

    const NameString weaponNameProperty("WeaponName");
    for (int j = 0; j < weapons.Weapons.Size(); ++j)
    {
        const OstrakDwellerWeaponEntry& weapon = weapons.Weapons[j];
        // The place advances before the button is created, so a weapon whose button fails leaves a
        // gap and the later ones keep their places.
        position.x += WeaponStep.x;
        position.y += WeaponStep.y;
        // Each button has its own property set because all of them use the property "WeaponName";
        // with a shared set they would all show the same label.
        UIProperties* set = new UIProperties();
        UIElement* button = UIElement::CreateFromRecipe(HudTemplate, "Weapon_Button", set);
        UIElement* menu = Weapon_Menu.Get();
        if (!button || !menu)
        {
            // Neither the button nor the set has been handed on yet, so both are given up here.
            if (button)
                button->Release();
            delete set;
            continue;
        }
        menu->AddChild(button);
        // The index is the count of buttons built so far, not j. If the second of three weapons
        // fails, the third gets index 1, which is also where its name lands in WeaponNames.
        AddClick(button, this, &OnWeaponButton, static_cast<uint64_t>(WeaponButtons.Size()));
        WeaponButtons.Add(SafePointer<UIElement>(button));
        WeaponProperties.Add(set);
        UIElement* ammo = button->FindElementByName("AMMO");
        // The counter reads a property of the global set and not of the button's own, so every
        // counter bound here shows the same value.
        if (AmmoCounters && ammo)
            gUIProperties.BindElement(NameString("SelectedEntity_AmmoCount"), ammo);

        WeaponNames.Add(weapon.Name);
        const bool fists = weapon.Name == NameString("Fists");
        // Bare hands have no item definition to look up. For other weapons the result may be null,
        // so the icon test checks it before item is used.
        const OstrakItemElementConfig* item = fists ? nullptr : gOstrakItemConfig.GetEntryByName(weapon.Name);

        UIElement* icon = button->FindElementByName("ITEMICON");
        if (icon && icon->IsUIPicture() && (fists || item))
        {
            uint32_t columns = 0, rows = 0;
            if (icon->GetRecipe())
            {
                // The cast rests on the IsUIPicture test above.
                const UIPictureRecipe* recipe = static_cast<const UIPictureRecipe*>(icon->GetRecipe());
                columns = recipe->TileCountX;
                rows = recipe->TileCountY;
            }
            uint32_t index = 0;
            if (!fists)
            {
                index = item->WeaponImageIndex;
                // A weapon paired with a close-combat weapon shows a combined picture, found by
                // adding the second one's offset to its own tile index.
                if (!weapon.CloseCombatName.IsEmpty())
                    index += static_cast<uint32_t>(weapon.CloseCombatImageIndex);
            }
            // Tiles are numbered row by row: with 4 columns, index 6 is column 2 of row 1. The
            // test for zero columns avoids a division by zero when the recipe gives no tiling.
            const uint32_t column = columns ? index % columns : index;
            const uint32_t row = columns ? index / columns : 0;
            static_cast<UIPicture*>(icon)->SetTextureTile(column, row, columns, rows);
        }

        DynArray<char16_t> label;
        // Weapons before the selected one get the up prompt and those after it the down prompt;
        // the selected one gets none. With nothing selected, Selected is -1 and every weapon gets
        // the down prompt.
        if (j < weapons.Selected)
            AppendAscii(label, "|XPadUp| ");
        else if (j > weapons.Selected)
            AppendAscii(label, "|XPadDown| ");
        if (!weapon.CloseCombatName.IsEmpty())
        {
            AppendItemName(label, item, false);
            AppendAscii(label, " + ");
            // A close-combat weapon without an item definition is shown as bare hands, while a
            // missing main weapon leaves its part of the label empty.
            AppendItemName(label, gOstrakItemConfig.GetEntryByName(weapon.CloseCombatName), true);
        }
        else
            AppendItemName(label, item, fists);
        // The array does not end itself, and SetWideText gets a bare pointer, so the terminator
        // has to be added.
        label.Add(u'\0');
        set->SetWideText(weaponNameProperty, label.GetData());

        button->ApplyRecipePreset(j == weapons.Selected ? "ACTIVE" : "INACTIVE", true, 0, 0, false, false, 0.0f);
        button->SetPosition(position);
        button->Show();
        if (AmmoCounters && ammo && IsMeleeWithoutAmmo(weapon.Name))
            ammo->Hide();
    }
}

void OstrakHudLayoutCommon::ShowCharacterInfo(bool show, OstrakGameEntity* entity)
{
    if (show)
    {
        if (UIElement* box = BoxRoot.Get())
        {
            // The character is set before the box is shown, so the box does not appear with the
            // previous one.
            if (InfoBox)
                InfoBox->SetEntity(entity);
            box->Show();
        }
        if (UIElement* select = SelectRoot.Get())
            select->Show();
    }
    else
    {
        // Hiding affects the box only; the character select keeps its state. The null entity
        // detaches the box from the character.
        if (UIElement* box = BoxRoot.Get())
            box->Hide();
        if (InfoBox)
            InfoBox->SetEntity(nullptr);
    }
    InvalidateCharacterSelect();
}

// Drops the fraction, limits the value to cap while still in Celsius, and only then converts. A
// heat of 21.7 shows 21, or 69 in Fahrenheit (21 * 1.8 + 32 = 69.8). With a cap of 30, a heat of
// 45 shows 30, or 86.
int32_t OstrakHudLayoutCommon::ComputeShownTemperature(float heat, int32_t cap, bool fahrenheit)
{
    // The heat comes from data: a value that is no number shows as 0, and
    // one beyond what the thermometer can print stops at its ends (the
    // degrees Fahrenheit of the end included).
    constexpr double lowest = -1.0e6;
    constexpr double highest = 1.0e6;
    double value = std::isnan(heat) ? 0.0 : std::trunc(static_cast<double>(heat));
    if (value > cap)
        value = cap;
    // Has to come before the cast: converting a double outside the range of int32_t is undefined
    // in C++. The upper end in Fahrenheit, 1800032, still fits.
    value = std::min(std::max(value, lowest), highest);
    if (fahrenheit)
        value = std::trunc(value * 1.8 + 32.0);
    return static_cast<int32_t>(value);
}

void OstrakHudLayoutCommon::UpdateTemperature()
{
    if (!gOstrakScene)
        return;
    OstrakItemEntity* home = AsItem(gOstrakScene->GetHomeEntity());
    // Without a scene or a home item the thermometer keeps its last text.
    if (!home)
        return;
    const uint32_t scale = LUAConfigHelper::GetCustomParam(1);
    const float heat = home->GetParameterValue(NameString("Heat"));
    if (!std::isfinite(heat) && !HeatReported)
    {
        // The flag stays set, so a heat that remains not finite is reported once and not at each
        // update.
        HeatReported = true;
        GameConsole::PrintWarning(9,
                                  "HUD: the shelter's heat is %f, not a finite number (look at the day length and "
                                  "the heat values of the main configuration); the thermometer shows it cut to its "
                                  "range",
                                  heat);
    }
    const int32_t value = ComputeShownTemperature(heat,
                                                  gOstrakMainParams.ShelterHeatUICap, scale == 1);
    char text[64];
    // Positive values get an explicit plus; zero has no sign, and %d writes the minus itself.
    std::snprintf(text, sizeof(text), "%s%d", value > 0 ? "+" : "", value);
    UIElement* temp = GetElement("TEMP");
    if (temp && temp->IsUITextBase())
        static_cast<UITextBase*>(temp)->SetText(text);
    if (UIElement* button = TEMP_BUTTON.Get())
        button->ApplyRecipePreset(scale ? "FAHRENHEIT" : "CELSIUS", true, 0, 0, false, false, 0.0f);
}

void OstrakHudLayoutCommon::StopTimeWarningSound() { gSoundEngine.StopSound(WarningSound, 0, 0.0f); }

void OstrakHudLayoutCommon::PlayWarningSound()
{
    // The handle is kept because StopTimeWarningSound needs it to stop this very sound.
    WarningSound = gSoundEntriesContainer.PlaySoundEntry("UI_TimeWarningAlert", nullptr, 0, nullptr, 0, nullptr,
                                                         0.0f, 1.0f);
}

void OstrakHudLayoutCommon::FlashItemBrokenText()
{
    UIElement* text = ItemBrokenText.Get();
    if (!text)
        return;
    text->ShowAndBlendIn(UIACTIONFLAG_LINEAR, 0, 0.5f);
    text->Wait(UIACTIONFLAG_LINEAR, 0, 5.0f);
    text->BlendOutAndHide(UIACTIONFLAG_LINEAR, 0, true, 0.5f);
}

void OstrakHudLayoutCommon::ShowNotice(UIElement* element, bool show, float time)
{
    if (!element)
        return;
    if (show)
    {
        element->ShowAndBlendIn(UIACTIONFLAG_LINEAR, 0, time);
        return;
    }
    // A notice that is hidden already (or on its way out) stays so: a
    // blend-out would draw it at its recipe colour for the blend's time.
    if (element->IsVisibleFlag())
        element->BlendOutAndHide(UIACTIONFLAG_LINEAR, 0, true, time);
}

// IsVisible takes the ancestors into account, unlike the IsVisibleFlag used in ShowNotice, which
// tells of the element's own flag. A null element counts as not shown.
bool OstrakHudLayoutCommon::IsShown(UIElement* element) { return element && element->IsVisible(); }

void OstrakHudLayoutCommon::ApplyModePreset(const char* preset, bool rootChildren, bool withTempButton)
{
    UIElement* root = ROOT.Get();
    if (!root)
        return;
    root->ApplyRecipePreset(preset, rootChildren, 0, 0, false, false, 0.0f);
    static const char* const buttons[] = {"InventoryButton", "EndDayButton", "TEMP_BUTTON"};
    // "TEMP_BUTTON" has to stay last in the table, since a count of 2 is what leaves it out.
    for (int i = 0; i < (withTempButton ? 3 : 2); ++i)
        if (UIElement* button = root->FindElementByName(buttons[i]))
            button->ApplyRecipePreset(preset, true, 0, 0, false, false, 0.0f);
}

void OstrakHudLayoutCommon::SendCombatMode(bool enable)
{
    OstrakGameEntity* entity = SelectedEntity.Get();
    // A character that has died or gone since the menu was built gets no event, although its
    // buttons can still be clicked.
    if (!entity || entity->IsDead())
        return;
    OstrakCombatModeRequest request;
    request.Mode = enable;
    request.Flag = true;
    entity->GetHost().SendEvent(OSTRAK_EVENT_SETCOMBATMODE, &request, true);
}

void OstrakHudLayoutCommon::OnMainButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    OstrakHudLayoutCommon* layout = static_cast<OstrakHudLayoutCommon*>(agent);
    OstrakGameEntity* entity = layout->SelectedEntity.Get();
    if (!entity || entity->IsDead())
        return;
    bool combat = false;
    entity->GetHost().SendEvent(OSTRAK_EVENT_ISINCOMBATMODE, &combat, true);
    // This button can only end combat. Out of combat a click does nothing.
    if (combat)
        layout->SendCombatMode(false);
}

void OstrakHudLayoutCommon::OnWeaponMenuMainButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakHudLayoutCommon*>(agent)->SendCombatMode(false);
}

void OstrakHudLayoutCommon::OnTempButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    // Switches between 0 and 1; any other stored value goes to 0. The choice is saved first, then
    // the text and the button's preset are redrawn in the new scale.
    LUAConfigHelper::SetCustomParam(1, LUAConfigHelper::GetCustomParam(1) ? 0u : 1u);
    gConfigHelper.SaveConfig();
    static_cast<OstrakHudLayoutCommon*>(agent)->UpdateTemperature();
}

void OstrakHudLayoutCommon::OnWeaponButton(SafePointerRoot* agent, const UIEvent& event)
{
    OstrakHudLayoutCommon* layout = static_cast<OstrakHudLayoutCommon*>(agent);
    const uint64_t index = event.UserValue;
    // Compared as unsigned 64-bit before the index is narrowed to int, so a large value cannot
    // wrap into the valid range.
    if (!AssertionCheck(index < static_cast<uint64_t>(layout->WeaponNames.Size()), WEAPON_CONDITION, __FILE__,
                        __LINE__))
        return;
    OstrakGameEntity* entity = layout->SelectedEntity.Get();
    if (!entity || entity->IsDead())
        return;
    bool combat = false;
    entity->GetHost().SendEvent(OSTRAK_EVENT_ISINCOMBATMODE, &combat, true);
    // Combat mode is entered before the weapon is requested, so the character is already asked to
    // fight when the take-weapon event arrives.
    if (!combat)
        layout->SendCombatMode(true);
    // The event gets the address of a local copy, so the name stays valid even if WeaponNames is
    // rebuilt while the event runs.
    NameString weapon = layout->WeaponNames[static_cast<int>(index)];
    entity->GetHost().SendEvent(OSTRAK_EVENT_DWELLERTAKEWEAPON, &weapon, true);
}

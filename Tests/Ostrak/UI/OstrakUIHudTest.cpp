// The HUD layouts on the sample data's recipes ("UI/Phones/HudUI" and
// "UI/HudUI", with the information boxes of "UI/Phones/CharacterInfoBox" and
// "UI/CharacterInfoBox"): the temperature against an independent model, the
// two clocks with their warning, the weapon menu built from a character's
// weapons and its clicks, and a recipe without "ROOT".
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakUICharacterSelect.h"
#include "Ostrak/UI/OstrakUICharacterSelectSmall.h"
#include "Ostrak/UI/OstrakUIHudLarge.h"
#include "Ostrak/UI/OstrakUIHudSmall.h"
#include "Support/ExpectedAssertions.h"
#include "Support/TestFiles.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Ostrak/UI/EntityWorldSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// A character's weapons and combat mode, and what the HUD asks of them.
class WeaponProbe : public OstrakComponent
{
public:
    // The host is expected to pass on the listed events only, so a new case in HandleEvent also
    // needs its id here.
    WeaponProbe()
    {
        EventList.Add(OSTRAK_EVENT_GETDWELLERWEAPONS);
        EventList.Add(OSTRAK_EVENT_ISINCOMBATMODE);
        EventList.Add(OSTRAK_EVENT_SETCOMBATMODE);
        EventList.Add(OSTRAK_EVENT_DWELLERTAKEWEAPON);
    }
    const char* GetClassName() const override { return "WeaponProbe"; }
    // The type behind data depends on the event id, so each case casts to its own payload. The
    // first two cases write an answer into it, the other two read a request from it.
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        switch (eventId)
        {
        case OSTRAK_EVENT_GETDWELLERWEAPONS:
        {
            OstrakDwellerWeapons& out = *static_cast<OstrakDwellerWeapons*>(data);
            for (const char* name : Weapons)
            {
                OstrakDwellerWeaponEntry entry;
                entry.Name = NameString(name);
                // The size before the Add is the index of the entry being built. With PairedIndex
                // 1 and the weapons "Fists" and "Pistol", the size is 1 when Pistol's turn comes,
                // so Pistol gets the pair. The default of -1 matches no entry. This relies on the
                // caller handing in an empty list.
                if (out.Weapons.Size() == PairedIndex)
                {
                    entry.CloseCombatName = NameString(PairedName);
                    entry.CloseCombatImageIndex = PairedIcon;
                }
                out.Weapons.Add(entry);
            }
            out.Selected = Selected;
            break;
        }
        case OSTRAK_EVENT_ISINCOMBATMODE:
            *static_cast<bool*>(data) = Combat;
            break;
        case OSTRAK_EVENT_SETCOMBATMODE:
            // The request is logged and also stored in Combat, so the next question about the mode
            // gets the new answer. That is why a second weapon click in a test logs no further
            // "combat on".
            Heard.push_back(static_cast<OstrakCombatModeRequest*>(data)->Mode ? "combat on" : "combat off");
            Combat = static_cast<OstrakCombatModeRequest*>(data)->Mode;
            break;
        case OSTRAK_EVENT_DWELLERTAKEWEAPON:
            Heard.push_back(std::string("take ") + static_cast<NameString*>(data)->GetTextSafe());
            break;
        }
    }
    // Only the pointers are kept, so the names must outlive the probe; the tests use string
    // literals.
    std::vector<const char*> Weapons;
    // An index into Weapons; -1 means that the character holds none of them.
    int32_t Selected = -1;
    // The entry at PairedIndex carries a close-combat weapon.
    int PairedIndex = -1;
    const char* PairedName = "";
    int32_t PairedIcon = 0;
    bool Combat = false;
    // Requests in the order they arrived. Tests compare the whole list, so an extra request fails
    // as surely as a missing one, and they clear it between steps.
    std::vector<std::string> Heard;
};

// Reads the text from the property set behind the button and not from a text element. A missing
// set, a missing entry and an empty text all give an empty string, so an empty result does not
// tell which of them applied.
std::u16string WeaponLabel(const OstrakHudLayoutCommon& layout, int index)
{
    const UIProperties* set = layout.GetWeaponProperties(index);
    const UIProperties::Entry* entry = set ? set->GetEntry(set->FindIndex("WeaponName")) : nullptr;
    if (!entry || entry->Text.IsEmpty())
        return u"";
    return std::u16string(entry->Text.GetData());
}

// The colour an element's recipe preset gives it (the sample recipes own
// their looks; the tests check that the HUD applies them).
Vector PresetColor(UIElement* element, const char* preset)
{
    // A null element yields this transparent black and no crash, so a missing element shows up as
    // a failed colour comparison.
    Vector color(0.0f, 0.0f, 0.0f, 0.0f);
    if (element)
        element->LoadRecipeLinearColorProperty(&color, "Color", preset);
    return color;
}

std::string Text(UIElement* element)
{
    // A missing element or one that holds no text gives a marker that no expected value equals, so
    // the test fails with a readable message.
    if (!element || !element->IsUITextBase())
        return "<none>";
    std::string out;
    // Each UTF-16 unit is cut down to one char, which is lossless only for ASCII such as "+20" or
    // "11:05". Localized text needs another route.
    for (const char16_t* c = static_cast<UITextBase*>(element)->GetText(); *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

// Opens an entity world with the sample templates and a scene, and swaps several globals for its
// own. Each test builds a layout with Build, makes characters with Make and drives the HUD
// directly. TearDown puts the globals back so that later tests in the process see none of it.
class OstrakUIHudTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PanelTest::OpenEntityWorld();
        // The layouts take their recipes from these templates, so nothing after this makes sense
        // without them. A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(Templates.Mount(std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/templates"));
        testing::internal::CaptureStderr();
        OstrakScene::Create(NameString(), NameString());
        testing::internal::GetCapturedStderr();
        // The previous configuration is fetched before the fixture's own replaces it; the other
        // way round TearDown would restore the wrong one.
        PreviousConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        SavedDateTime = gOstrakCurrentDateTime;
        SavedCap = gOstrakMainParams.ShelterHeatUICap;
        SavedProperties = gUIProperties;
        // The probe records plays in place of a real sound engine, which lets AlertPlays count
        // them.
        gSoundEntriesContainer.SetSoundEngine(&Sounds);
        SoundEntryParams alert;
        alert.AddSound("Alert.wav");
        alert.Attenuate = true;
        // The entry is registered before any layout is built, so the clock's warning finds a sound
        // under this name. AlertPlays recognises it by the file name "Alert.wav".
        gSoundEntriesContainer.AddSoundEntry("UI_TimeWarningAlert", &alert);
        Template.SetName("Chars/Dweller");
    }
    void TearDown() override
    {
        // The layout goes first, while the scene, the templates and the entity world it was built
        // on are still there.
        DropLayout();
        gSoundEntriesContainer.RemoveAllSoundEntries();
        // Sounds is a member of the fixture and dies with it, so the global container must let go
        // of it here. The same holds for Config, which is replaced a few lines below.
        gSoundEntriesContainer.SetSoundEngine(nullptr);
        gOstrakCurrentDateTime = SavedDateTime;
        gOstrakMainParams.ShelterHeatUICap = SavedCap;
        gUIProperties.Clear();
        gUIProperties = SavedProperties;
        SetCoreConfig(PreviousConfig);
        testing::internal::CaptureStderr();
        OstrakScene::Destroy();
        testing::internal::GetCapturedStderr();
        Templates.Unmount();
        PanelTest::CloseEntityWorld();
    }
    // Builds one layout and records it in Layout, so TearDown deletes it even when an ASSERT ends
    // the test early. Layout holds a single pointer: call DropLayout before building another one,
    // or the first is lost.
    template <typename T>
    T* Build()
    {
        testing::internal::CaptureStderr();
        T* layout = new T(nullptr);
        testing::internal::GetCapturedStderr();
        Layout = layout;
        return layout;
    }
    void DropLayout()
    {
        if (!Layout)
            return;
        // The layouts here have no HUD screen: their roots never reach a
        // parent, and each goes with its layout.
        delete Layout;
        // Clearing the pointer makes a second call harmless, which matters because TearDown calls
        // this again after tests that dropped their layout themselves.
        Layout = nullptr;
        // Elements are queued on release and not deleted at once; this empties the queue before
        // the next layout is built.
        UIElement::ReleasePendingDeletion();
    }
    // Creates an entity from the shared template at the identity transform. With a probe pointer
    // given, the entity also gets a WeaponProbe, which the caller must fill before
    // SetSelectedEntity, because the HUD asks for the weapons then.
    OstrakItemEntity* Make(const char* name, WeaponProbe** probe = nullptr)
    {
        auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        e->SetName(name);
        if (probe)
        {
            *probe = new WeaponProbe();
            e->GetHost().AddComponent(*probe);
        }
        return e;
    }
    // Reads the recorded plays until none is left, so each call reports only what was played since
    // the one before. A call whose result is ignored simply discards earlier plays.
    int AlertPlays()
    {
        int plays = 0;
        SoundParamWrapper params;
        std::string name;
        while (Sounds.NextPlay(params, name))
            plays += name == "Alert.wav";
        return plays;
    }

    PanelTest::MountedTemplates Templates;
    EngineConfig Config;
    CoreConfig* PreviousConfig = nullptr;
    OstrakCurrentDateTime SavedDateTime;
    int32_t SavedCap = 0;
    UIProperties SavedProperties;
    SoundTest::PlayProbe Sounds;
    OstrakItemEntityTemplate Template;
    OstrakHudLayoutCommon* Layout = nullptr;
};
}  // namespace

// The expected texts come from a script and not from the HUD's own arithmetic. Each table row
// holds a heat, a cap and the text for either scale, and each row is checked in both scales.
TEST_F(OstrakUIHudTest, TemperatureFollowsTheIndependentModelWithCTruncation)
{
    // Starting at -1 keeps a script that never ran from passing for a successful one.
    int status = -1;
    std::istringstream table(TestSupport::RunTestScript("hud_temperature_table.py", "", &status));
    ASSERT_EQ(status, 0);
    OstrakUIHudSmall* hud = Build<OstrakUIHudSmall>();
    OstrakItemEntity* home = Make("Home");
    UIElement* temp = hud->GetElement("TEMP");
    ASSERT_NE(temp, nullptr);
    int cases = 0;
    float heat = 0.0f;
    int32_t cap = 0;
    std::string heatText, celsius, fahrenheit;
    // strtof reads the table's "inf" and "nan" that a stream does not.
    while (table >> heatText >> cap >> celsius >> fahrenheit)
    {
        heat = std::strtof(heatText.c_str(), nullptr);
        ++cases;
        gOstrakMainParams.ShelterHeatUICap = cap;
        // The entity is never handed to the HUD. The heat sits in the "Heat" parameter of the
        // entity named "Home", and the HUD has to find it by itself.
        home->SetParameterValue(NameString("Heat"), 0, heat);
        // Custom parameter 1 holds the scale: 0 is Celsius and 1 is Fahrenheit.
        LUAConfigHelper::SetCustomParam(1, 0);
        hud->UpdateTemperature();
        EXPECT_EQ(Text(temp), celsius) << heat << " cap " << cap;
        EXPECT_EQ(hud->GetTempButton()->GetRenderColor(), PresetColor(hud->GetTempButton(), "CELSIUS"));
        LUAConfigHelper::SetCustomParam(1, 1);
        hud->UpdateTemperature();
        EXPECT_EQ(Text(temp), fahrenheit) << heat << " cap " << cap;
        EXPECT_EQ(hud->GetTempButton()->GetRenderColor(), PresetColor(hud->GetTempButton(), "FAHRENHEIT"));
    }
    // Without a minimum, an empty or unreadable table would skip the loop and the test would pass
    // without checking anything.
    EXPECT_GE(cases, 3);

    // The scale button flips the scale and shows the new one.
    gOstrakMainParams.ShelterHeatUICap = 20;
    // The heat lies above the cap, so 20 is shown and not 23. The loop left the scale at 1, so the
    // first click goes to Celsius with "+20" and the second back to Fahrenheit with 20 * 9 / 5 +
    // 32 = 68.
    home->SetParameterValue(NameString("Heat"), 0, 23.7f);
    UIEvent click;
    click.Target = hud->GetTempButton();
    hud->GetTempButton()->NotifyListeners(click, UIEVENT_CLICK);
    EXPECT_EQ(LUAConfigHelper::GetCustomParam(1), 0u);
    EXPECT_EQ(Text(temp), "+20");
    hud->GetTempButton()->NotifyListeners(click, UIEVENT_CLICK);
    EXPECT_EQ(LUAConfigHelper::GetCustomParam(1), 1u);
    EXPECT_EQ(Text(temp), "+68");
}

// Checks the choice of the preset through the static function and then its effect on the screen,
// where the icon and the temperature text must take the same colour.
TEST_F(OstrakUIHudTest, LargeTemperatureIconTakesThePresetOfTheHeat)
{
    OstrakUIHudLarge* hud = Build<OstrakUIHudLarge>();
    OstrakItemEntity* home = Make("Home");
    UIElement* icon = hud->GetElement("TEMP_ICON");
    ASSERT_NE(icon, nullptr);
    // The limits belong to the colder side: exactly 15 is still "Cold" while 15.5 is "Heat", and
    // exactly 0 is already "VeryCold". A change from <= to < in the choice would fail on the first
    // two rows.
    const struct
    {
        float Heat;
        const char* Preset;
        Vector Color;
    } cases[] = {{15.0f, "Cold", Vector(0, 1, 1, 1)},
                 {0.0f, "VeryCold", Vector(0, 0, 1, 1)},
                 {15.5f, "Heat", Vector(1, 0, 0, 1)},
                 {-4.0f, "VeryCold", Vector(0, 0, 1, 1)}};
    for (const auto& c : cases)
    {
        EXPECT_STREQ(OstrakUIHudLarge::TemperatureIconPreset(c.Heat), c.Preset);
        home->SetParameterValue(NameString("Heat"), 0, c.Heat);
        hud->UpdateTemperatureIcon();
        EXPECT_EQ(icon->GetRenderColor(), c.Color) << c.Heat;
        EXPECT_EQ(hud->GetElement("TEMP")->GetRenderColor(), c.Color) << c.Heat;
    }
}

TEST_F(OstrakUIHudTest, SmallClockTurnsItsHalfDiscsAndWarnsOncePerCrossing)
{
    OstrakUIHudSmall* hud = Build<OstrakUIHudSmall>();
    UIElement* first = hud->GetClock().ROTATE180.Get();
    UIElement* second = hud->GetClock().ROTATE360.Get();
    ASSERT_TRUE(first && second);
    // One turn is 360 degrees shared by two half discs. At 0.25 the first stands at 90 and the
    // second is hidden. At 0.75, which is 270 degrees, the first stops at 180 and the second shows
    // the remaining 90. At 1.25 the whole turn is dropped, so it looks like 0.25.
    const struct
    {
        float Progress, First, Second;
        bool SecondShown;
    } cases[] = {{0.25f, 90.0f, 0.0f, false}, {0.75f, 180.0f, 90.0f, true}, {1.25f, 90.0f, 0.0f, false}};
    for (const auto& c : cases)
    {
        gOstrakCurrentDateTime.Progress = c.Progress;
        hud->UpdateClock();
        EXPECT_FLOAT_EQ(first->GetRenderRotation().z, c.First) << c.Progress;
        EXPECT_FLOAT_EQ(second->GetRenderRotation().z, c.Second) << c.Progress;
        EXPECT_EQ(second->IsVisibleFlag(), c.SecondShown) << c.Progress;
    }

    // A fresh clock does not warn at its first update, however late.
    DropLayout();
    // The clock remembers its last progress, so the warning part needs a new layout and not the
    // one the cases above have already moved.
    hud = Build<OstrakUIHudSmall>();
    // The warning covers the last tenth of the day, so it begins at a progress of 0.9.
    hud->SetTimeWarningFraction(0.1f);
    // Discards any play recorded so far, so that the counts below start at zero.
    AlertPlays();
    const float steps[] = {0.95f, 0.2f, 0.85f, 0.91f, 0.95f, 0.99f};
    // The opening 0.95 is late but has no earlier value to cross from. 0.2 and 0.85 lie below 0.9,
    // 0.91 crosses it and warns, and 0.95 and 0.99 are already past it.
    const bool crossings[] = {false, false, false, true, false, false};
    for (int i = 0; i < 6; ++i)
    {
        gOstrakCurrentDateTime.Progress = steps[i];
        EXPECT_EQ(hud->UpdateClock(), crossings[i]) << steps[i];
        EXPECT_EQ(AlertPlays(), crossings[i] ? 1 : 0) << steps[i];
    }
    // The handle is filled once the warning has played, so zero here would mean that the sound was
    // never started or never kept.
    EXPECT_NE(hud->GetClock().WarningSound, 0u);
}

// The large clock has two separate reactions: the alert comes once when the warning begins, while
// the pulse repeats whenever the game minute changes inside the warning.
TEST_F(OstrakUIHudTest, LargeClockShowsTimeProgressAndPulsesEachGameMinuteOfTheWarning)
{
    OstrakUIHudLarge* hud = Build<OstrakUIHudLarge>();
    const OstrakHudTimerLarge& clock = hud->GetClock();
    // The parts are dereferenced without further checks below, so a recipe lacking one of them has
    // to stop the test here.
    ASSERT_TRUE(clock.WARNING_AREA.Get() && clock.TIMER_PARENT.Get() && clock.HAND.Get() && clock.VALUE.Get() &&
                clock.AM_PM.Get() && clock.PROGRESS.Get());
    // The mark is set by the layout's construction, before any clock update has run.
    EXPECT_EQ(clock.AM_PM->GetLocalizationKey(), NameString("UI/AM"));
    hud->SetTimeWarningFraction(0.25f);
    // The warning area takes the fraction as the alpha of its colour.
    EXPECT_FLOAT_EQ(clock.WARNING_AREA->GetRenderColor().w, 0.25f);

    // From here on the warning starts at a progress of 0.8.
    hud->SetTimeWarningFraction(0.2f);
    AlertPlays();
    UIElement* parent = clock.TIMER_PARENT.Get();
    // 0.79 lies before the warning. 0.81 enters it, which gives both alert and pulse. 0.82 keeps
    // minute 7, so nothing happens, and 0.83 brings minute 8, which pulses without a second alert.
    // Hour 13 must read "01" with the PM mark.
    const struct
    {
        float Progress;
        uint32_t Hours, Minutes;
        bool Pulse, Alert;
        const char* Value;
        const char* Mark;
    } steps[] = {
        {0.5f, 11, 5, false, false, "11:05", "UI/AM"},
        {0.79f, 13, 6, false, false, "01:06", "UI/PM"},
        {0.81f, 13, 7, true, true, "01:07", "UI/PM"},
        {0.82f, 13, 7, false, false, "01:07", "UI/PM"},  // the same minute
        {0.83f, 13, 8, true, false, "01:08", "UI/PM"},
    };
    for (const auto& s : steps)
    {
        // Progress and time of day are set independently and need not agree: the hand and the
        // warning follow Progress, the digits and the mark follow Time.
        gOstrakCurrentDateTime.Progress = s.Progress;
        gOstrakCurrentDateTime.Time.Hours = s.Hours;
        gOstrakCurrentDateTime.Time.Minutes = s.Minutes;
        // Actions from earlier pulses may still be queued on the parent, so a pulse is recognised
        // by a rise in the count and not by its absolute value.
        const int before = parent->CountRenderActions(0);
        EXPECT_EQ(hud->UpdateClock(), s.Alert) << s.Progress;
        EXPECT_EQ(parent->CountRenderActions(0) > before, s.Pulse) << s.Progress;
        EXPECT_EQ(AlertPlays(), s.Alert ? 1 : 0) << s.Progress;
        EXPECT_EQ(Text(clock.VALUE.Get()), s.Value);
        EXPECT_EQ(clock.AM_PM->GetLocalizationKey(), NameString(s.Mark));
        EXPECT_FLOAT_EQ(clock.PROGRESS->GetRenderColor().w, s.Progress);
        // The hand makes one full turn per day, so a progress of 0.5 stands at 180 degrees.
        EXPECT_FLOAT_EQ(clock.HAND->GetRenderRotation().z, s.Progress * 360.0f);
    }
}

// Follows one menu through its life: built for an armed character, clicked, rebuilt for an unarmed
// one, held by the lock and released again.
TEST_F(OstrakUIHudTest, SmallWeaponMenuBuildsARowOfButtonsAroundTheCurrentWeapon)
{
    OstrakUIHudSmall* hud = Build<OstrakUIHudSmall>();
    WeaponProbe* probe = nullptr;
    OstrakItemEntity* dweller = Make("Ann", &probe);
    probe->Weapons = {"Fists", "Pistol", "Knife"};
    probe->Selected = 1;
    hud->SetSelectedEntity(dweller);
    ASSERT_EQ(hud->GetWeaponButtonCount(), 3);
    // The row starts from the main button's recipe position, not from where it is drawn now.
    // Buttons stand 150 apart and the first is one step away, so they lie at 150, 300 and 450 from
    // the origin.
    const Vector origin = hud->GetMainButton()->GetRecipe()->Position;
    // The prefix depends on the place relative to the weapon in hand: entries before it get the up
    // key, the weapon itself none, and entries after it the down key.
    const char16_t* prefixes[] = {u"|XPadUp| ", u"", u"|XPadDown| "};
    for (int i = 0; i < 3; ++i)
    {
        UIElement* button = hud->GetWeaponButton(i);
        // rfind with position 0 tests for "starts with". An empty prefix matches any label, so the
        // middle button gets its own check after the loop.
        EXPECT_EQ(WeaponLabel(*hud, i).rfind(prefixes[i], 0), 0u) << i;
        EXPECT_EQ(button->GetRenderColor(), i == 1 ? Vector(0, 1, 0, 1) : Vector(1, 0, 0, 1)) << i;
        EXPECT_FLOAT_EQ(button->GetRenderPosition().x, origin.x + 150.0f * (i + 1));
        EXPECT_FLOAT_EQ(button->GetRenderPosition().y, origin.y);
        EXPECT_TRUE(button->IsVisibleFlag());
        EXPECT_EQ(button->GetParent(), hud->GetWeaponMenu());
    }
    EXPECT_EQ(WeaponLabel(*hud, 1), u"");  // no item definition: an empty body
    EXPECT_TRUE(hud->GetMainButton()->IsEnabledFlag());
    EXPECT_TRUE(hud->GetElement("HiddenIconsText")->IsVisibleFlag());

    // Ammunition: bound to the selected character's count, hidden for melee.
    const UIProperties::Entry* ammo = gUIProperties.GetEntry(gUIProperties.FindIndex("SelectedEntity_AmmoCount"));
    ASSERT_NE(ammo, nullptr);
    // Adds up the matches over all three buttons, so 3 is expected when each button's counter is
    // bound once. A counter bound twice would raise the sum.
    int bound = 0;
    for (int i = 0; i < 3; ++i)
        for (const SafePointer<UIElement>& e : ammo->Elements)
            bound += e.Get() == hud->GetWeaponButton(i)->FindElementByName("AMMO");
    EXPECT_EQ(bound, 3);
    EXPECT_FALSE(hud->GetWeaponButton(0)->FindElementByName("AMMO")->IsVisibleFlag());  // Fists
    EXPECT_TRUE(hud->GetWeaponButton(1)->FindElementByName("AMMO")->IsVisibleFlag());   // Pistol
    EXPECT_FALSE(hud->GetWeaponButton(2)->FindElementByName("AMMO")->IsVisibleFlag());  // Knife

    // A click takes the weapon, entering combat first.
    UIEvent click;
    // The test puts no index into the event, so the weapon taken depends on the button that was
    // notified. The same event object gives Knife on button 2 and Fists on button 0.
    hud->GetWeaponButton(2)->NotifyListeners(click, UIEVENT_CLICK);
    EXPECT_EQ(probe->Heard, (std::vector<std::string>{"combat on", "take Knife"}));
    probe->Heard.clear();
    hud->GetWeaponButton(0)->NotifyListeners(click, UIEVENT_CLICK);
    // The probe is already in combat mode after the first click, so the HUD asks for the weapon
    // alone.
    EXPECT_EQ(probe->Heard, (std::vector<std::string>{"take Fists"}));
    probe->Heard.clear();
    hud->GetMainButton()->NotifyListeners(click, UIEVENT_CLICK);
    // In combat the main button works as the way out: it ends the mode and takes no weapon.
    EXPECT_EQ(probe->Heard, (std::vector<std::string>{"combat off"}));
    // A user value beyond the weapons is an assertion and touches nothing.
    probe->Heard.clear();
    UIEvent stray;
    // With three weapons the valid indices are 0 to 2, so 3 is the first value outside the range
    // and catches an off-by-one in the check.
    stray.UserValue = 3;
    std::string log;
    {
        const TestSupport::ExpectedAssertions assertionsExpected{"(int)eventInfo->UserData < WeaponNames.Size()"};
        testing::internal::CaptureStderr();
        // The handler is called directly because no button in the menu carries such a value.
        OstrakHudLayoutCommon::OnWeaponButton(hud, stray);
        // Console output may still be buffered; it has to reach stderr before the capture ends, or
        // the search below finds nothing.
        GameConsole::Flush();
        log = testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(log.find("(int)eventInfo->UserData < WeaponNames.Size()"), std::string::npos) << log;
    EXPECT_TRUE(probe->Heard.empty());

    // Unarmed: Main_Button disabled, the icons' hint hidden, every entry below.
    WeaponProbe* other = nullptr;
    // The second probe keeps Selected at -1. With no weapon in hand no entry lies before it, so
    // each one gets the down key and none the colour of the current weapon.
    OstrakItemEntity* unarmed = Make("Bob", &other);
    other->Weapons = {"Fists", "Pistol"};
    hud->SetSelectedEntity(unarmed);
    ASSERT_EQ(hud->GetWeaponButtonCount(), 2);
    EXPECT_FALSE(hud->GetMainButton()->IsEnabledFlag());
    EXPECT_FALSE(hud->GetElement("HiddenIconsText")->IsVisibleFlag());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(WeaponLabel(*hud, i).rfind(u"|XPadDown| ", 0), 0u);
        EXPECT_EQ(hud->GetWeaponButton(i)->GetRenderColor(), Vector(1, 0, 0, 1));
    }

    // Locked: another character leaves the buttons as they are.
    UIElement* kept = hud->GetWeaponButton(0);
    // While the lock is set SetSelectedEntity changes nothing at all: the selected entity, the
    // button objects and their number stay as they were.
    hud->WeaponMenuLocked = 1;
    hud->SetSelectedEntity(dweller);
    EXPECT_EQ(hud->GetSelectedEntity(), unarmed);
    EXPECT_EQ(hud->GetWeaponButton(0), kept);
    EXPECT_EQ(hud->GetWeaponButtonCount(), 2);
    hud->WeaponMenuLocked = 0;
    // The character refused under the lock is selected once more after it opens, and the menu goes
    // from two buttons to her three.
    hud->SetSelectedEntity(dweller);
    EXPECT_EQ(hud->GetWeaponButtonCount(), 3);
}

// The large layout places its buttons at fixed coordinates and not relative to the main button: x
// is 134 and then 366, with y constant at 684. Its buttons have no "AMMO" element at all, where
// the small ones merely hide it.
TEST_F(OstrakUIHudTest, LargeWeaponMenuLinesItsButtonsUpAlongTheBottomWithoutAmmunition)
{
    OstrakUIHudLarge* hud = Build<OstrakUIHudLarge>();
    WeaponProbe* probe = nullptr;
    OstrakItemEntity* dweller = Make("Ann", &probe);
    probe->Weapons = {"Pistol", "Knife"};
    probe->Selected = 0;
    hud->SetSelectedEntity(dweller);
    ASSERT_EQ(hud->GetWeaponButtonCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        UIElement* button = hud->GetWeaponButton(i);
        EXPECT_FLOAT_EQ(button->GetRenderPosition().x, 134.0f + 232.0f * i);
        EXPECT_FLOAT_EQ(button->GetRenderPosition().y, 684.0f);
        EXPECT_EQ(button->FindElementByName("AMMO"), nullptr);
    }
    // The weapon in hand is entry 0, so entry 1 lies after it and gets the down key.
    EXPECT_EQ(WeaponLabel(*hud, 1).rfind(u"|XPadDown| ", 0), 0u);
}

TEST_F(OstrakUIHudTest, WeaponIconsComeFromTheItemDefinitionsOnTheIconGrid)
{
    // The item list is a global that the fixture does not save, so this test keeps its own copy
    // and assigns it back at the end.
    const DynArray<OstrakItemElementConfig> savedItems(gOstrakItemConfig.Entries);
    for (const auto& def : {std::make_pair("Pistol", 5u), std::make_pair("Knife", 2u)})
    {
        OstrakItemElementConfig item;
        item.Name = NameString(def.first);
        item.WeaponImageIndex = def.second;
        // The definitions must be in the list before the character is selected, since labels and
        // icons are looked up while the buttons are built.
        gOstrakItemConfig.Entries.Add(item);
    }
    OstrakUIHudSmall* hud = Build<OstrakUIHudSmall>();
    WeaponProbe* probe = nullptr;
    OstrakItemEntity* dweller = Make("Ann", &probe);
    probe->Weapons = {"Fists", "Pistol", "Knife", "Rifle"};
    // Pistol, at index 1, carries the knife as its close-combat weapon. Its tile is the sum of
    // both icon indices, 5 + 2 = 7.
    probe->PairedIndex = 1;
    probe->PairedName = "Knife";
    probe->PairedIcon = 2;
    probe->Selected = 0;
    testing::internal::CaptureStderr();  // "Rifle" has no definition
    hud->SetSelectedEntity(dweller);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(hud->GetWeaponButtonCount(), 4);
    // The recipe's grid is 4 x 4: Fists tile 0, Pistol with its knife 5 + 2,
    // the knife alone 2; Rifle keeps the recipe's tile.
    const struct
    {
        // Origins are fractions of the picture, a quarter per tile. Tile 7 is column 3 of row 1,
        // so x is 0.75 and y is 0.25; tile 2 is column 2 of row 0, so x is 0.5 and y is 0.
        float X, Y;
    } origins[] = {{0.0f, 0.0f}, {0.75f, 0.25f}, {0.5f, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i)
    {
        auto* icon = static_cast<UIPicture*>(hud->GetWeaponButton(i)->FindElementByName("ITEMICON"));
        // The cast above is unchecked, so the type is confirmed here before any picture method is
        // called.
        ASSERT_TRUE(icon && icon->IsUIPicture());
        EXPECT_FLOAT_EQ(icon->GetRenderMappingOrigin().x, origins[i].X) << i;
        EXPECT_FLOAT_EQ(icon->GetRenderMappingOrigin().y, origins[i].Y) << i;
    }
    // A paired entry names both weapons, joined by " + ".
    EXPECT_NE(WeaponLabel(*hud, 1).find(u" + "), std::u16string::npos);
    EXPECT_EQ(WeaponLabel(*hud, 3), u"|XPadDown| ");  // no definition: an empty body
    gOstrakItemConfig.Entries = savedItems;
}

// Runs the same steps on both layouts. The two flags of a row mark where they differ: only the
// small layout gives its temperature button the day and night presets.
TEST_F(OstrakUIHudTest, DayAndNightModesAndNoticeTexts)
{
    const struct
    {
        bool Small;
        bool TempButtonTakesMode;
    } layouts[] = {{true, true}, {false, false}};
    for (const auto& l : layouts)
    {
        // Both branches of the conditional need one common type, hence the cast to the shared
        // base.
        OstrakHudLayoutCommon* hud = l.Small ? static_cast<OstrakHudLayoutCommon*>(Build<OstrakUIHudSmall>())
                                             : Build<OstrakUIHudLarge>();
        // Channels of 0 and 1 read the same in gamma and linear space.
        auto selectDirty = [&]() {
            // The character strip is reached through the concrete class, so the flag picks the
            // matching cast. It must stay in step with the type built above.
            return l.Small ? static_cast<OstrakUIHudSmall*>(hud)->GetCharacterSelect()->IsDirty()
                           : static_cast<OstrakUIHudLarge*>(hud)->GetCharacterSelect()->IsDirty();
        };
        // The information box is the box template's "BOX" on the layout's root,
        // shown with the character.
        UIElement* box = hud->GetInfoBoxRoot();
        ASSERT_NE(box, nullptr) << l.Small;
        EXPECT_EQ(box->GetParent(), hud->GetRoot());
        ASSERT_NE(hud->GetInfoBox(), nullptr);
        for (const char* part : {"PORTRAIT_PARENT", "PHOTO_FILTER", "BUTTON_DETAILS", "NAME", "STATES"})
            EXPECT_NE(box->FindElementByName(part), nullptr) << part;
        // The box is shown even without an entity, and showing it marks the strip for a rebuild.
        hud->ShowCharacterInfo(true, nullptr);
        EXPECT_TRUE(box->IsVisibleFlag());
        EXPECT_TRUE(selectDirty());
        hud->Update(0.1f);  // the visible strip is rebuilt
        EXPECT_FALSE(selectDirty());
        // The recipe's hidden notices stay hidden through the day's presets:
        // no blend-out draws them for its time.
        hud->EnterDayMode();
        hud->EnterNightMode();
        for (const char* notice : {"VisitorText", "NewRadioMessageText", "NewBioText"})
            EXPECT_EQ(hud->GetElement(notice)->CountRenderActions(0), 0) << notice << l.Small;
        // The notice is made visible first; otherwise finding it hidden after the mode change
        // would prove nothing.
        hud->ShowVisitorText(true, 0.0f);
        EXPECT_TRUE(hud->IsVisitorTextVisible());
        hud->EnterDayMode();
        EXPECT_FALSE(hud->IsVisitorTextVisible());
        EXPECT_EQ(hud->GetElement("InventoryButton")->GetRenderColor(), PresetColor(hud->GetElement("InventoryButton"), "DAY"));
        // The comparison runs in both directions: on the large layout the button must not have the
        // preset's colour, so taking the mode by mistake fails as well.
        EXPECT_EQ(hud->GetTempButton()->GetRenderColor() == PresetColor(hud->GetTempButton(), "DAY"), l.TempButtonTakesMode)
            << l.Small;
        hud->ShowNewRadioMessageText(true, 0.0f);
        EXPECT_TRUE(hud->IsNewRadioMessageTextVisible());
        hud->EnterNightMode();
        EXPECT_FALSE(hud->IsNewRadioMessageTextVisible());
        EXPECT_EQ(hud->GetElement("EndDayButton")->GetRenderColor(), PresetColor(hud->GetElement("EndDayButton"), "NIGHT"));
        EXPECT_EQ(hud->GetTempButton()->GetRenderColor() == PresetColor(hud->GetTempButton(), "NIGHT"), l.TempButtonTakesMode)
            << l.Small;
        EXPECT_EQ(selectDirty(), l.Small);  // only the small strip follows the day and night
        EXPECT_FALSE(hud->GetElement("ItemBrokenText")->IsVisibleFlag());
        hud->FlashItemBrokenText();
        EXPECT_FALSE(hud->GetElement("ItemBrokenText")->IsVisibleFlag());  // cleared when the blend-out is queued
        // The flag is already off, so a queued render action is the evidence that the text still
        // gets drawn while it fades.
        EXPECT_GE(hud->GetElement("ItemBrokenText")->CountRenderActions(0), 1);
        hud->ShowCharacterInfo(false, nullptr);
        EXPECT_FALSE(box->IsVisibleFlag());
        // Build overwrites the Layout pointer, so the first layout has to go before the next pass.
        DropLayout();
    }
}

TEST_F(OstrakUIHudTest, ARecipeWithoutRootIsAnAssertionAndLaterOperationsSkipTheTree)
{
    // Without the templates the recipes cannot be found, which leaves both layouts without a root.
    // TearDown unmounts a second time, so Unmount has to tolerate that.
    Templates.Unmount();
    testing::internal::CaptureStderr();
    {
        const TestSupport::ExpectedAssertions assertionsExpected{"Root"};
        // These layouts live on the stack and not in Layout, so TearDown does not delete them.
        // They are destroyed at the closing brace, while stderr is still captured and the
        // assertion still expected.
        OstrakUIHudSmall small(nullptr);
        OstrakUIHudLarge large(nullptr);
        OstrakHudLayoutCommon* layouts[] = {&small, &large};
        // Made without a probe, so nobody answers the question about weapons.
        OstrakItemEntity* dweller = Make("Ann");
        for (OstrakHudLayoutCommon* hud : layouts)
        {
            // Confirms that the root really is missing; with a tree present the calls below would
            // test nothing special.
            EXPECT_EQ(hud->GetRoot(), nullptr);
            // The calls from here on need only return without touching the absent tree. The two
            // checks at the end show that the queries then give plain defaults: no notice visible
            // and no buttons.
            hud->SetSelectedEntity(dweller);
            hud->EnterDayMode();
            hud->EnterNightMode();
            hud->UpdateTemperature();
            hud->UpdateTemperatureIcon();
            hud->SetTimeWarningFraction(0.5f);
            hud->UpdateClock();
            hud->FlashItemBrokenText();
            hud->ShowCharacterInfo(true, dweller);
            hud->HideLayout(0.5f);
            hud->ShowLayout(0.5f);
            hud->ShowWeaponMenu();
            EXPECT_FALSE(hud->IsVisitorTextVisible());
            EXPECT_EQ(hud->GetWeaponButtonCount(), 0);
        }
    }
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    // One occurrence in the log is enough, so this does not show which of the two layouts raised
    // it.
    EXPECT_NE(log.find("Assertion failed! (Root)"), std::string::npos) << log;
}

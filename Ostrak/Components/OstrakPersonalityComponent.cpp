/*
 * Builds a character's personal record from its configuration and its entity, and hands it out on
 * request. Joining a host enters the character in the diary, using the same filling code that
 * answers the two record queries. The friendship query fetches the other character's record by
 * event and compares group tags. The end game choice runs in two steps: an event opens a message
 * box, and its answer comes back later through a callback that finds the component again.
 */
#include "Ostrak/Components/OstrakPersonalityComponent.h"

#include <cstdio>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/Resource.h"
#include "Engine/Scene/ResourceManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// The position is the stored value, so "Male" must stay first: FillPersonalInfo takes Sex 0 as
// male. The null marks the end of the list.
const char* const SexNames[] = {"Male", "Female", nullptr};

// "%s/%s" of the localised-name directory and a name, cut at 255 characters.
NameString LocalizedId(const NameString& name)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%s/%s", gOstrakMainParams.CharacterLocalizedNamesDirectory.GetTextSafe(),
                  name.GetTextSafe());
    return NameString(text);
}

// Gives null without a host, without an owner, or when the owner is not a game entity.
OstrakGameEntity* HostEntity(const OstrakComponent& component)
{
    return component.GetMyHost() ? dynamic_cast<OstrakGameEntity*>(component.GetMyHost()->GetOwnerEntity())
                                 : nullptr;
}

// The message box answers with the pressed button as its result.
void OnDecisionAnswered(SafePointerRoot* target, const UIEvent& event)
{
    // The cast gives null for a missing target or one of another class, and the answer is then
    // dropped.
    if (auto* component = dynamic_cast<OstrakPersonalityComponent*>(target))
        component->OnEndGameDecision(static_cast<int>(event.UserValue));
}
}  // namespace

// ---- Registration

RTTIPropertyManager* OstrakPersonalityComponentConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// The class version is 2, the same number that marks the protector's name and the two protector
// portrait properties below. A property added later needs a higher number in both places.
RTTI_IMPLEMENT_BUILDER(OstrakPersonalityComponentConfig, OstrakComponentConfig::BuildPropertyManager(),
                       "OstrakComponentConfig", "A character's personal record",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakComponentConfig",
                            &RTTIRegistration::CreateForFactory<OstrakPersonalityComponentConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakPersonalityComponentConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakPersonalityComponentConfig>,
                        manager->SetClassVersion(2)))

void OstrakPersonalityComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakPersonalityComponentConfig C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "The character's personal name");
    m->AddNameStringProperty("ProtectorName", &C::ProtectorName, 0, nullptr, "Name as a child's protector");
    // Applies to the property added just before it, so the two lines must stay together.
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsignedShort>>("CustomName", &C::CustomName, 0, nullptr,
                                                                          "Custom name of the character");
    // The property takes its name table as an untyped, non-const pointer, hence the two casts.
    m->AddEnumProperty("Sex", &C::Sex, 0, const_cast<void*>(static_cast<const void*>(SexNames)),
                       "The character's sex");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Group tags", &C::GroupTags, 0, nullptr,
                                                                       "Groups the character belongs to");
    m->AddNameStringProperty("SkillsTxt", &C::SkillsTxt, 0, nullptr, "Skills text");
    m->AddNameStringProperty("DeathNote", &C::DeathNote, 0, nullptr, "Death note text");
    m->AddNameStringProperty("Bio", &C::Bio, 0, nullptr, "Biography text");
    m->AddNameStringProperty("BioLogID", &C::BioLogID, 0, nullptr, "Biography log settings id");
    m->AddNameStringProperty("PortraitTextureName", &C::PortraitTextureName, 0, nullptr, "Portrait texture");
    m->AddNameStringProperty("PortraitEyesClosedTextureName", &C::PortraitEyesClosedTextureName, 0, nullptr,
                             "Portrait with closed eyes");
    m->AddVectorProperty("PortraitTextureTileData", &C::PortraitTextureTileData, 0, nullptr,
                         "Tile of the portrait in the texture");
    m->AddNameStringProperty("PortraitWithProtectorTextureName", &C::PortraitWithProtectorTextureName, 0, nullptr,
                             "Portrait together with the protector");
    m->SetLastPropertyVersion(2);
    m->AddVectorProperty("PortraitWithProtectorTextureTileData", &C::PortraitWithProtectorTextureTileData, 0,
                         nullptr, "Tile of that portrait");
    m->SetLastPropertyVersion(2);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakPersonalityComponent, OstrakComponent, "A character's personal record")

void OstrakPersonalityComponent::RegisterProperties(RTTIPropertyManager*) {}

// ---- Configuration

OstrakPersonalityComponentConfig::OstrakPersonalityComponentConfig()
    : Name("UNNAMED"),
      PortraitTextureName("UI/Characters/Characters_02.dds"),
      PortraitEyesClosedTextureName("UI/Characters/Characters_02_Closed.dds"),
      PortraitTextureTileData(1.0f, 2.0f, 4.0f, 4.0f),
      PortraitWithProtectorTextureTileData(0.0f, 0.0f, 0.0f, 0.0f)
{
}

OstrakComponent* OstrakPersonalityComponentConfig::CreateComponent() { return new OstrakPersonalityComponent(this); }

// Loads the portraits ahead of use, but only when the game is set to preload textures. A portrait
// that cannot be found is skipped and the others are still loaded.
void OstrakPersonalityComponentConfig::PreloadPortraits()
{
    if (!gOstrakGameDelegate.PreloadTextures)
        return;
    for (const NameString* name : {&PortraitTextureName, &PortraitWithProtectorTextureName,
                                   &PortraitEyesClosedTextureName})
    {
        Resource* texture = gResourceManager.GetResource(RESOURCECLASS_TEXTURE, name->GetText(), 0, true, 0);
        if (!texture)
            continue;
        texture->EnsureLoaded(true);
        // Gives back the reference that GetResource handed out; without it each preload would hold
        // the texture for good.
        texture->Release();
    }
}

// ---- Component

OstrakPersonalityComponent::OstrakPersonalityComponent(OstrakPersonalityComponentConfig* config)
    : OstrakComponent(config)
{
    for (uint32_t id : {uint32_t(OSTRAK_EVENT_GETPERSONALINFO), uint32_t(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE),
                        uint32_t(OSTRAK_EVENT_AREWEFRIENDS), uint32_t(OSTRAK_EVENT_KV1_END_GAME_CHOOSE)})
        EventList.Add(id);
}

// Does not return null: a component without a configuration reads one shared default object, built
// at the first such need, and so appears as "UNNAMED" with the default portraits.
const OstrakPersonalityComponentConfig* OstrakPersonalityComponent::GetPersonalityConfig() const
{
    static const OstrakPersonalityComponentConfig defaults;
    const auto* config = static_cast<const OstrakPersonalityComponentConfig*>(GetConfig());
    return config ? config : &defaults;
}

// Copies the configuration into the record and adds what only the entity knows. In the simple form
// the group tags are not touched, so the record keeps those it came with.
void OstrakPersonalityComponent::FillPersonalInfo(OstrakPersonalInfo& record, bool simple) const
{
    const OstrakPersonalityComponentConfig* config = GetPersonalityConfig();
    record.Name = config->Name;
    for (uint16_t unit : config->CustomName)
        record.CustomName.Add(unit);
    // Holds the id of the text, the directory and the name joined by a slash, not the translated
    // name itself.
    record.LocalizedName = LocalizedId(config->Name);
    if (!config->ProtectorName.IsEmpty())
    {
        record.LocalizedProtectorName = LocalizedId(config->ProtectorName);
        // A missing translation is only reported; the record still carries the id. The report also
        // appears when there is no string manager to ask.
        if (!gStringManager || !gStringManager->GetString(record.LocalizedProtectorName.GetText(), LANGUAGE_CURRENT,
                                                          nullptr, true, false))
            GameConsole::PrintError(0,
                                    "ERROR: NO LOCALIZED PROTECTOR NAME FOR CHARACTER [%s] WITH PROTECTOR NAME [%s]",
                                    config->Name.GetTextSafe(), config->ProtectorName.GetTextSafe());
    }
    else
        record.LocalizedProtectorName = NameString::Null;
    record.SkillsTxt = config->SkillsTxt;
    record.DeathNote = config->DeathNote;
    record.Bio = config->Bio;
    record.BioLogID = config->BioLogID;
    record.PortraitTextureName = config->PortraitTextureName;
    record.PortraitEyesClosedTextureName = config->PortraitEyesClosedTextureName;
    record.PortraitTextureTileData = config->PortraitTextureTileData;
    // The component can be asked without a game entity behind it. The record then gets a default
    // GUID, a MoraleEntity of 0 and no kid mark.
    OstrakGameEntity* entity = HostEntity(*this);
    record.CharacterGUID = entity ? entity->GetGUID() : SimpleGUID();
    record.IsMale = config->Sex == 0;
    const OstrakGameEntityTemplate* gameTemplate = entity ? entity->GetGameTemplate() : nullptr;
    record.MoraleEntity = gameTemplate ? gameTemplate->MoraleEntity : 0;
    record.IsKid = entity && entity->HasTag("Kid");
    if (!simple)
    {
        // Emptied first, so filling the same record twice does not double the tags.
        record.GroupTags.Clear();
        for (const NameString& tag : config->GroupTags)
            record.GroupTags.Add(tag);
    }
}

void OstrakPersonalityComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    // The host is tested after the base class has run, and without one the diary is left alone.
    if (!GetMyHost())
        return;
    OstrakPersonalInfo record;
    FillPersonalInfo(record, false);
    // The name is the key: adding the component again, or adding a second character of the same
    // name, leaves the existing diary entry as it is.
    if (!gOstrakDiary.FindCharacterByName(record.Name))
        gOstrakDiary.AddCharacter(record);
}

void OstrakPersonalityComponent::HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*)
{
    switch (eventId)
    {
    case OSTRAK_EVENT_GETPERSONALINFO:
    case OSTRAK_EVENT_GETPERSONALINFO_SIMPLE:
        if (data)
            FillPersonalInfo(*static_cast<OstrakPersonalInfo*>(data), eventId == OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
        break;
    case OSTRAK_EVENT_AREWEFRIENDS:
    {
        auto* query = static_cast<OstrakAreWeFriendsInfo*>(data);
        if (!query)
            break;
        // If the other side is no game entity, or does not answer, this record keeps its defaults.
        // With no tags in it, no friendship is found.
        OstrakPersonalInfo other;
        if (auto* entity = dynamic_cast<OstrakGameEntity*>(query->Other))
            entity->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &other, true);
        // Written before the search, because a match returns at once.
        query->OtherIsMale = other.IsMale;
        // One shared tag is enough, and case does not matter, so "Family" matches "family".
        // Without a match Friends is not written and keeps the asker's value, so the asker has to
        // set it beforehand.
        for (const NameString& mine : GetPersonalityConfig()->GroupTags)
            for (const NameString& theirs : other.GroupTags)
                if (mine.EqualsNoCase(theirs))
                {
                    query->Friends = true;
                    return;
                }
        break;
    }
    case OSTRAK_EVENT_KV1_END_GAME_CHOOSE:
        OpenEndGameDecision();
        break;
    default:
        break;
    }
}

void OstrakPersonalityComponent::OpenEndGameDecision()
{
    // One decision at a time: the panel keeps the record while it is open.
    static OstrakMessageBoxParams params;
    // The record is static and outlives the call, so it is reset to keep settings of an earlier
    // decision from leaking into this one.
    params = OstrakMessageBoxParams();
    params.Kind = OstrakMessageBoxParams::KIND_YES_NO;
    params.Message = NameString("LocationsTexts/Karvessa/Story1/003_cementary/Ending_decision_desc");
    // The box answers later, when this component may be gone; a safe pointer is stored instead of
    // a plain one for that reason.
    params.CallbackTarget = SafePointer<SafePointerRoot>(this);
    params.Callback = &OnDecisionAnswered;
    gOstrakGameDelegate.OpenUIPanel("MessageBox", &params, false);
}

void OstrakPersonalityComponent::OnEndGameDecision(int button)
{
    OstrakGameEntity* entity = HostEntity(*this);
    // Time has passed since the question was asked, so the host and the entity are checked again
    // before anything is changed.
    if (!GetMyHost() || !entity)
        return;
    // Only button 1 takes this path; every other value falls through to the second outcome below.
    // Exactly one of the two tags is added per answer.
    if (button == 1)
    {
        entity->AddTag(NameString("KV1_ENDGAME_CHOOSE_2"));
        gOstrakTraumaSystem.CommitSuicideOnScavenge(entity);
        gOstrakGlobalState.KV1_AlternateVictory = true;
        return;
    }
    // The other outcome: the character is tagged and the diary logs the quest event, while
    // KV1_AlternateVictory is left as it was.
    entity->AddTag(NameString("KV1_ENDGAME_CHOOSE_1"));
    gOstrakDiary.LogQuestEvent(NameString("KV_Story1_AfterAlmostSuicide"), NameString("default"), true, 0);
}

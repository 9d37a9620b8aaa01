/*
 * The tuning data of the dwellers' psyche is registered, owned and looked up here, in one global
 * configuration object. The property system fills its lists, and most lookups then scan a list
 * from the front and take the first match. Event and trauma records are held by pointer and
 * deleted by the configuration, so a pointer handed out by a lookup must not be kept across Clear.
 * The script operations at the end wrap the typed lookups and turn a missing record into an empty
 * string or zero.
 */
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"

#include <cmath>

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

// ---------------------------------------------------------------------------
// Records

RTTI_IMPLEMENT_RECORD(OstrakHelpDwellerConfig, "Speech and animations of helping with an item")

void OstrakHelpDwellerConfig::RegisterProperties(RTTIPropertyManager* m)
{
    // The ItemName is the key of FindHelpDwellerConfig. If two records name the same item, only
    // the first is ever found there.
    typedef OstrakHelpDwellerConfig C;
    m->AddNameStringProperty("ItemName", &C::ItemName, 0, nullptr, "The item used");
    m->AddNameStringProperty("SpeakPath", &C::SpeakPath, 0, nullptr, "What the helping dweller says");
    m->AddNameStringProperty("ActionAnimationName", &C::ActionAnimationName, 0, nullptr,
                             "The helping dweller's animation");
    m->AddNameStringProperty("VictimAnimationName", &C::VictimAnimationName, 0, nullptr,
                             "The helped character's animation");
}

RTTI_IMPLEMENT_RECORD(OstrakGuitarTrackConfig, "A guitar track and its tags")

void OstrakGuitarTrackConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGuitarTrackConfig C;
    m->AddNameStringProperty("SoundTableEntryName", &C::SoundTableEntryName, 0, nullptr, "The sound entry played");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("GuitarTags", &C::GuitarTags, 0, nullptr,
                                                                       "Tags matched with the player's");
}

RTTI_IMPLEMENT_RECORD(OstrakShelterLeaveProbability, "Leave chances of a psyche type")

void OstrakShelterLeaveProbability::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterLeaveProbability C;
    m->AddNameStringProperty("Psyche", &C::Psyche, 0, nullptr, "Psyche type");
    // The rising order is a rule for the data and is not enforced here. GetLeaveProbability walks
    // the list from its end and takes the first threshold reached, so an unsorted list would give
    // a wrong chance.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakPsycheLeaveProbability>>(
        "Probabilities", &C::Probabilities, 0x100000, nullptr, "Thresholds in rising order of angry points");
}

RTTI_IMPLEMENT_RECORD(OstrakPsycheLeaveProbability, "A leave chance from a number of angry points on")

void OstrakPsycheLeaveProbability::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakPsycheLeaveProbability C;
    m->AddEnumProperty("Angry points", &C::AngryPoints, 0, nullptr, "Threshold of angry points");
    m->AddFloatProperty("Probability", &C::Probability, 0, nullptr, "Chance of leaving");
}

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakCheerAnimationSet, 2, "The animations of a cheer-up")

void OstrakCheerAnimationSet::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCheerAnimationSet C;
    m->AddNameStringProperty("CheerDwellerActionAnimationName", &C::CheerDwellerActionAnimationName, 0, nullptr,
                             "The cheering character's animation");
    m->AddNameStringProperty("CheerDwellerVictimAnimationName", &C::CheerDwellerVictimAnimationName, 0, nullptr,
                             "The cheered character's animation");
    m->AddNameStringProperty("CheerDwellerActionAnimationNamePhaseTwo", &C::CheerDwellerActionAnimationNamePhaseTwo,
                             0, nullptr, "The cheering character's second animation");
    m->AddNameStringProperty("CheerDwellerVictimAnimationNamePhaseTwo", &C::CheerDwellerVictimAnimationNamePhaseTwo,
                             0, nullptr, "The cheered character's second animation");
    // GetRandomCheerAnimationSetIndex compares this flag with whether a kid takes part, so sets
    // for adults are preferred only when neither character is a kid.
    m->AddBoolProperty("KidRelation", &C::KidRelation, 0, nullptr, "The set is for a cheer-up involving a child");
    // Refers to the property registered directly above. A property inserted between the two lines
    // would take over the version meant for KidRelation.
    m->SetLastPropertyVersion(2);
    m->AddFloatProperty("AnimationDistance", &C::AnimationDistance, 0, nullptr, "Distance between the two");
    m->SetLastPropertyVersion(2);
}

RTTI_IMPLEMENT_RECORD(OstrakCheerDepressionChange, "Cheer-up change by the cheerer's psyche")

void OstrakCheerDepressionChange::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCheerDepressionChange C;
    m->AddNameStringProperty("PsycheTag", &C::PsycheTag, 0, nullptr, "The cheerer's psyche type");
    // Negative values cheer up, as with the other depression modifiers. When a kid's protector
    // does the cheering, the value is multiplied afterwards.
    m->AddFloatProperty("DepressionChangeOnCheer", &C::DepressionChangeOnCheer, 0, nullptr,
                        "Change of the cheered character's depression");
}

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakRobberyData, 0, "What a robbing dweller may take")

void OstrakRobberyData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRobberyData C;
    m->AddIntProperty("MaxLoad", &C::MaxLoad, 0, nullptr, "Most items taken; negative: no limit");
    m->AddFloatProperty("MaxValue", &C::MaxValue, 0, nullptr, "Most value taken; negative: no limit");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ExcludedItems", &C::ExcludedItems, 0,
                                                                       nullptr, "Items never taken");
}

// Both limits go back to -1, which stands for no limit. Zero would instead be a limit that allows
// nothing.
void OstrakRobberyData::Reset()
{
    MaxLoad = -1;
    MaxValue = -1.0f;
    ExcludedItems.Reset();
}

RTTI_IMPLEMENT_RECORD(OstrakChildInteractionData, "Points of a kind of child interaction")

void OstrakChildInteractionData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakChildInteractionData C;
    m->AddNameStringProperty("InteractionName", &C::InteractionName, 0, nullptr, "Kind of interaction");
    m->AddFloatProperty("InteractionPoints", &C::InteractionPoints, 0, nullptr, "Points it gives");
}

RTTI_IMPLEMENT_RECORD(OstrakParametersChangeSchemeData, "A named set of parameter changes")

void OstrakParametersChangeSchemeData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakParametersChangeSchemeData C;
    m->AddNameStringProperty("SchemeName", &C::SchemeName, 0, nullptr, "Name of the scheme");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakParameterChangeData>>(
        "Parameters", &C::Parameters, 0x100000, nullptr, "The changes");
}

RTTI_IMPLEMENT_RECORD(OstrakParameterChangeData, "A change of one parameter")

void OstrakParameterChangeData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakParameterChangeData C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "The parameter");
    m->AddFloatProperty("ChangeValue", &C::ChangeValue, 0, nullptr, "Added to the parameter's value");
}

// ---------------------------------------------------------------------------
// The configuration

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakEmotionalInfluenceConfig, 2, "The tuning of the dwellers' psyche")

void OstrakEmotionalInfluenceConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEmotionalInfluenceConfig C;
    m->AddGroupProperty("Trauma", 0, 0, "");
    m->AddFloatProperty("LinearScaleFactor", &C::LinearScaleFactor, 0, nullptr, "Factor of the trauma chance curve");
    m->AddFloatProperty("ParabolicFactor", &C::ParabolicFactor, 0, nullptr, "Exponent of the trauma chance curve");
    // The list holds pointers so that records of derived classes can be stored. The configuration
    // owns them and frees them with DeleteAll.
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakTraumaEffectData>>(
        "Trauma Effects", &C::TraumaEffects, 0x500000, nullptr, "Every trauma effect");
    m->AddGroupProperty("Events Emotional Influence", 0, 0, "");
    m->AddFloatProperty("ChildSpectatorProtectorHeroEmoInfluenceMultiplier",
                        &C::ChildSpectatorProtectorHeroEmoInfluenceMultiplier, 0, nullptr,
                        "Factor for a child watching an event whose hero has a child");
    m->SetLastPropertyVersion(2);
    // GetImpactLevel returns the index of the first bound above the change, so the bounds must
    // rise. A lower bound placed after a higher one could never be chosen.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyFloat>>(
        "ImpactLevelMaxDepressionValues", &C::ImpactLevelMaxDepressionValues, 0, nullptr,
        "Rising upper bounds of the impact levels");
    // Holds plain event records and shelter attack records side by side. Their order matters for
    // attacks, because the first record that covers the loss and has a fitting text is the one
    // spoken.
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakEmotionalEventData>>(
        "Events data", &C::EventsData, 0x500000, nullptr, "Emotional weight of every event kind");
    m->AddGroupProperty("Bio Log", 0, 0, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakBioLogSettingsEntry>>(
        "BioLog Settings", &C::BioLogSettings, 0x100000, nullptr, "Biography settings per character");
    m->AddFloatProperty("BioLogAbsDepressionValue", &C::BioLogAbsDepressionValue, 0, nullptr,
                        "Least absolute change of an event written into a biography");
    m->AddNameStringProperty("BioLogAbstinentText", &C::BioLogAbstinentText, 0, nullptr, "Text of an abstainer");
    m->AddNameStringProperty("BioLogSmokerText", &C::BioLogSmokerText, 0, nullptr, "Text of a smoker");
    m->AddNameStringProperty("BioLogCoffeeDrinkerText", &C::BioLogCoffeeDrinkerText, 0, nullptr,
                             "Text of a coffee drinker");
    m->AddGroupProperty("Anger", 0, 0, "");
    m->AddEnumProperty("Fade angry point after", &C::FadeAngryPointAfter, 0, nullptr,
                       "Day begins after which angry points fade");
    m->AddEnumProperty("Angry point limit", &C::AngryPointLimit, 0, nullptr, "Angry points that make a dweller angry");
    m->AddNameStringProperty("Food tag", &C::FoodTag, 0, nullptr, "Kept with the data");
    m->AddNameStringProperty("Medicine tag", &C::MedicineTag, 0, nullptr, "Kept with the data");
    m->AddNameStringProperty("Bandages tag", &C::BandagesTag, 0, nullptr, "Kept with the data");
    // Only the first record of a psyche type is used, so all thresholds of one type belong in a
    // single record.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakShelterLeaveProbability>>(
        "ShelterLeaveProbabilities", &C::ShelterLeaveProbabilities, 0x100000, nullptr,
        "Leave chances of angry dwellers per psyche type");
    m->AddGroupProperty("Other", 0, 0, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakHelpDwellerConfig>>(
        "Help Dweller Settings", &C::HelpDwellerSettings, 0x100000, nullptr, "Helping with items");
    m->AddNameStringProperty("CheerDwellerConversationID", &C::CheerDwellerConversationID, 0, nullptr,
                             "Conversation of a cheer-up");
    m->AddNameStringProperty("CheerKidConversationID", &C::CheerKidConversationID, 0, nullptr,
                             "Conversation of a cheer-up of a kid");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("CheerDwellerGiverRole", &C::CheerDwellerGiverRole, 0, nullptr,
                             "Conversation role of the cheering character");
    m->AddNameStringProperty("CheerDwellerTakerRole", &C::CheerDwellerTakerRole, 0, nullptr,
                             "Conversation role of the cheered character");
    // The position in this list is the set index that the script operations take. Reordering the
    // sets changes what a stored index means.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCheerAnimationSet>>(
        "CheerDwellerAnimationSets", &C::CheerDwellerAnimationSets, 0x100000, nullptr, "Cheer-up animation sets");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCheerDepressionChange>>(
        "DepressionChangeOnCheer", &C::DepressionChangeOnCheer, 0x100000, nullptr,
        "Cheer-up change by the cheerer's psyche");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakGuitarTrackConfig>>(
        "Guitar Tracks", &C::GuitarTracks, 0x100000, nullptr, "Tracks a guitar player can play");
    m->AddFloatProperty("AvgDepressionChangeForCheerfulMusic", &C::AvgDepressionChangeForCheerfulMusic, 0, nullptr,
                        "Average day's change below which cheerful music plays");
    m->AddFloatProperty("FadeOutAmbient", &C::FadeOutAmbient, 0, nullptr, "Ambient volume under cheerful music");
    m->AddNameStringProperty("CheerDwellerCardText", &C::CheerDwellerCardText, 0, nullptr, "Kept with the data");
    // Used by GetDepressionChangeOnCheer, and only when the cheerer is the protector of the
    // cheered kid. Clear sets it to 2.
    m->AddFloatProperty("CheerKidByProtectorMultiplier", &C::CheerKidByProtectorMultiplier, 0, nullptr,
                        "Factor when a kid's protector cheers it up");
    m->SetLastPropertyVersion(2);
    m->AddGroupProperty("ParameterChangeSchemes", 0, 0, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakParametersChangeSchemeData>>(
        "Schemes", &C::Schemes, 0x100000, nullptr, "Named sets of parameter changes");
    m->SetLastPropertyVersion(2);
    m->AddGroupProperty("Robbery settings", 0, 0, "");
    // Embedded by value, unlike the pointer lists, so there is nothing to delete; Clear calls its
    // Reset instead.
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakRobberyData>>(
        "LeftAndRobbedTraumaData", &C::LeftAndRobbedTraumaData, 0x500000, nullptr,
        "What a dweller who leaves and robs may take");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakRobberyData>>("AngryRobberyData", &C::AngryRobberyData,
                                                                        0x500000, nullptr, "Kept with the data");
    m->AddGroupProperty("Children", 0, 0, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakChildInteractionData>>(
        "Interactions", &C::Interactions, 0x100000, nullptr, "Points of each kind of child interaction");
    m->SetLastPropertyVersion(2);
    m->AddIntProperty("DaysToNewProtector", &C::DaysToNewProtector, 0, nullptr,
                      "Days a child waits before a new protector is sought");
    m->SetLastPropertyVersion(2);
}

// The one instance that the psyche code reads. The records it owns are freed when it is destroyed
// at program exit.
OstrakEmotionalInfluenceConfig gOstrakEmotionalInfluenceConfig;

namespace
{
// Records of derived classes are deleted through T, so T needs a virtual destructor. Null entries
// do no harm to delete. The list is emptied afterwards, so no freed pointer stays behind and a
// second call does nothing.
template <class T>
void DeleteAll(DynArray<T*>& objects)
{
    for (T* object : objects)
        delete object;
    objects.Reset();
}

// The name is built on the first call, not during the start-up of global objects, so it does not
// depend on the order in which those are constructed.
const NameString& KidTag()
{
    static const NameString kid("Kid");
    return kid;
}
}  // namespace

// Only the pointer lists need work here; the members held by value clean up after themselves.
OstrakEmotionalInfluenceConfig::~OstrakEmotionalInfluenceConfig()
{
    DeleteAll(EventsData);
    DeleteAll(TraumaEffects);
}

// Deletes the owned records, so pointers obtained earlier from FindEventData,
// CollectEventDataOfGroup or FindTraumaEffect are invalid afterwards. Pointers and references into
// the emptied value lists, such as those from FindHelpDwellerConfig, go stale too.
void OstrakEmotionalInfluenceConfig::Clear()
{
    DeleteAll(EventsData);
    DeleteAll(TraumaEffects);
    BioLogSettings.Reset();
    HelpDwellerSettings.Reset();
    GuitarTracks.Reset();
    CheerDwellerAnimationSets.Reset();
    DepressionChangeOnCheer.Reset();
    Interactions.Reset();
    Schemes.Reset();
    CheerDwellerConversationID = NameString::Null;
    CheerDwellerGiverRole = NameString::Null;
    CheerDwellerTakerRole = NameString::Null;
    BioLogAbstinentText = NameString::Null;
    BioLogSmokerText = NameString::Null;
    BioLogCoffeeDrinkerText = NameString::Null;
    FoodTag = NameString::Null;
    MedicineTag = NameString::Null;
    BandagesTag = NameString::Null;
    CheerDwellerCardText = NameString::Null;
    LeftAndRobbedTraumaData.Reset();
    AngryRobberyData.Reset();
    DaysToNewProtector = 0;
    // The two multipliers go back to working factors and not to zero, because a factor of zero
    // would wipe out every change it is applied to.
    ChildSpectatorProtectorHeroEmoInfluenceMultiplier = 1.2f;
    CheerKidByProtectorMultiplier = 2.0f;
}

// ---------------------------------------------------------------------------
// Lookups

float OstrakEmotionalInfluenceConfig::GetLeaveProbability(const NameString& psycheTag, uint32_t angryPoints) const
{
    // The psyche type is compared without regard to case, and the first record of that type
    // settles the answer.
    for (const OstrakShelterLeaveProbability& record : ShelterLeaveProbabilities)
    {
        if (!record.Psyche.EqualsNoCase(psycheTag))
            continue;
        // Searching from the highest threshold down finds the last one already reached. With a
        // chance of 0.1 from 1 point and 0.5 from 3 points, 2 points give 0.1 and 4 points give
        // 0.5.
        for (int i = record.Probabilities.Size() - 1; i >= 0; --i)
            if (record.Probabilities[i].AngryPoints <= angryPoints)
                return record.Probabilities[i].Probability;
        // Reached when the points lie below the lowest threshold, or when the record has none.
        // Returning here keeps a second record of the same type from being tried.
        return 0.0f;
    }
    return 0.0f;
}

OstrakEmotionalEventData* OstrakEmotionalInfluenceConfig::FindEventData(const NameString& groupId,
                                                                       const NameString& eventId) const
{
    // Group and event must both match, and the first such record wins. The result still belongs to
    // the configuration; callers must not delete it.
    for (OstrakEmotionalEventData* data : EventsData)
        if (data && data->GroupID == groupId && data->EventID == eventId)
            return data;
    return nullptr;
}

// Shelter attacks are looked up this way, because several records share their group and are told
// apart by loss. Matches are added in list order behind whatever out already holds, so callers
// should pass an empty list.
void OstrakEmotionalInfluenceConfig::CollectEventDataOfGroup(const NameString& groupId,
                                                             DynArray<OstrakEmotionalEventData*>& out) const
{
    for (OstrakEmotionalEventData* data : EventsData)
        if (data && data->GroupID == groupId)
            out.Add(data);
}

OstrakTraumaEffectData* OstrakEmotionalInfluenceConfig::FindTraumaEffect(int32_t effectId) const
{
    // Widening both sides to 64 bits keeps the sign, so -1 can never match an id of 4294967295, as
    // it could after a conversion to unsigned.
    for (OstrakTraumaEffectData* effect : TraumaEffects)
        if (effect && int64_t(effect->EffectId) == int64_t(effectId))
            return effect;
    return nullptr;
}

// Passes count from zero, so the number of passes is the largest one plus one. Effects in passes 0
// and 2 give 3, with pass 1 counted although it is empty. Without effects the result is 1, so a
// loop over the passes still runs once.
int32_t OstrakEmotionalInfluenceConfig::GetTraumaPassCount() const
{
    uint32_t largest = 0;
    for (const OstrakTraumaEffectData* effect : TraumaEffects)
        if (effect && effect->ProcessingPass > largest)
            largest = effect->ProcessingPass;
    return int32_t(largest) + 1;
}

int32_t OstrakEmotionalInfluenceConfig::GetImpactLevel(float depressionChange) const
{
    // The comparison is strict, so a change equal to a bound belongs to the next level. With
    // bounds 5, 10 and 20, a change of 4 gives level 0 and a change of 5 gives level 1. Negative
    // changes are not made absolute and land in level 0 here.
    for (int i = 0; i < ImpactLevelMaxDepressionValues.Size(); ++i)
        if (ImpactLevelMaxDepressionValues[i] > depressionChange)
            return i;
    // A change at or above the last bound gets a level of its own, so the result can equal the
    // number of bounds and must not be used to index them unchecked. Without bounds it is 0.
    return ImpactLevelMaxDepressionValues.Size();
}

float OstrakEmotionalInfluenceConfig::GetDepressionChangeOnCheer(OstrakGameEntity* cheerer,
                                                                 OstrakGameEntity* cheered) const
{
    // The cheerer is required, since the change depends on its psyche. A null cheered character is
    // allowed and only skips the protector's factor.
    if (!cheerer)
        return 0.0f;
    OstrakPsycheInfo psyche;
    // The handlers fill the payload during the send, and the search below relies on that. If no
    // record has the returned tag, the change stays 0.
    cheerer->GetHost().SendEvent(OSTRAK_EVENT_GETPSYCHEINFO, &psyche, false);
    float change = 0.0f;
    for (const OstrakCheerDepressionChange& record : DepressionChangeOnCheer)
        if (record.PsycheTag == psyche.PsycheTag)
        {
            change = record.DepressionChangeOnCheer;
            break;
        }
    if (cheered && cheered->HasTag(KidTag()))
    {
        OstrakChildProtectorInfo protector;
        cheered->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDPROTECTOR, &protector, false);
        // The cheerer is not null at this point, so a kid without a protector cannot match by
        // accident. With a change of -4 and a factor of 2 the protector achieves -8.
        if (protector.Protector == cheerer)
            change *= CheerKidByProtectorMultiplier;
    }
    return change;
}

int32_t OstrakEmotionalInfluenceConfig::GetRandomCheerAnimationSetIndex(OstrakGameEntity* first,
                                                                        OstrakGameEntity* second) const
{
    const int count = CheerDwellerAnimationSets.Size();
    // Returns before a random number is drawn, so an empty list does not advance the generator.
    // GetCheerAnimationSet turns the -1 into a null set.
    if (count == 0)
        return -1;
    bool kidTakesPart = false;
    // One kid is enough, on either side; a null character counts as no kid.
    if (first && first->HasTag(KidTag()))
        kidTakesPart = true;
    else if (second && second->HasTag(KidTag()))
        kidTakesPart = true;
    // Collects positions in the full list and not the sets themselves, because the result must be
    // an index that GetCheerAnimationSet accepts.
    DynArray<int32_t> fitting;
    for (int i = 0; i < count; ++i)
        if (CheerDwellerAnimationSets[i].KidRelation == kidTakesPart)
            fitting.Add(i);
    const uint32_t r = gRandomSeed.MultiplyCarryRandom();
    // The number drawn picks among the fitting sets: 7 with the fitting indices 1 and 4 gives 7 %
    // 2 = 1, hence set 4. The remainder is taken unsigned, so it cannot become negative.
    if (fitting.Size() > 0)
        return fitting[int(r % uint32_t(fitting.Size()))];
    // If no set fits, any set is better than none. The list is not empty here, so the division is
    // valid.
    return int32_t(r % uint32_t(count));
}

// The pointer leads into the list itself and goes stale when HelpDwellerSettings changes. Null
// means that no record names the item.
const OstrakHelpDwellerConfig* OstrakEmotionalInfluenceConfig::FindHelpDwellerConfig(const NameString& itemName) const
{
    for (const OstrakHelpDwellerConfig& record : HelpDwellerSettings)
        if (record.ItemName == itemName)
            return &record;
    return nullptr;
}

// A missing record gives the shared empty name, so the caller always gets a valid reference. It
// refers to the record's own member and must not outlive that record.
const NameString& OstrakEmotionalInfluenceConfig::GetHelpDwellerSpeak(const NameString& itemName) const
{
    const OstrakHelpDwellerConfig* record = FindHelpDwellerConfig(itemName);
    return record ? record->SpeakPath : NameString::Null;
}

const NameString& OstrakEmotionalInfluenceConfig::GetHelpDwellerAnimationName(const NameString& itemName) const
{
    const OstrakHelpDwellerConfig* record = FindHelpDwellerConfig(itemName);
    return record ? record->ActionAnimationName : NameString::Null;
}

const NameString& OstrakEmotionalInfluenceConfig::GetHelpDwellerVictimAnimationName(const NameString& itemName) const
{
    const OstrakHelpDwellerConfig* record = FindHelpDwellerConfig(itemName);
    return record ? record->VictimAnimationName : NameString::Null;
}

// ---------------------------------------------------------------------------
// Script operations

const OstrakCheerAnimationSet* OstrakEmotionalInfluenceConfig::GetCheerAnimationSet(int32_t setIndex) const
{
    // Both ends are checked because the index may come from a script, or be the -1 of an empty
    // list. The operations below rely on this check and do none of their own.
    if (setIndex < 0 || setIndex >= CheerDwellerAnimationSets.Size())
        return nullptr;
    return &CheerDwellerAnimationSets[setIndex];
}

const char* OstrakEmotionalInfluenceConfig::GetHelpDwellerSpeakScript(const char* itemName) const
{
    // The temporary name serves only as the search key. The text returned belongs to the record
    // found or to the shared empty name, so it outlives this call, but not a change of the record.
    return GetHelpDwellerSpeak(NameString(itemName)).GetTextSafe();
}

const char* OstrakEmotionalInfluenceConfig::GetHelpDwellerAnimationNameScript(const char* itemName) const
{
    return GetHelpDwellerAnimationName(NameString(itemName)).GetTextSafe();
}

const char* OstrakEmotionalInfluenceConfig::GetHelpDwellerVictimAnimationNameScript(const char* itemName) const
{
    return GetHelpDwellerVictimAnimationName(NameString(itemName)).GetTextSafe();
}

const char* OstrakEmotionalInfluenceConfig::GetCheerDwellerAnimationNameScript(int32_t setIndex) const
{
    const OstrakCheerAnimationSet* set = GetCheerAnimationSet(setIndex);
    // A bad index gives an empty string instead of null, so a script can use the result without a
    // test.
    return set ? set->CheerDwellerActionAnimationName.GetTextSafe() : "";
}

const char* OstrakEmotionalInfluenceConfig::GetCheerDwellerVictimAnimationNameScript(int32_t setIndex) const
{
    const OstrakCheerAnimationSet* set = GetCheerAnimationSet(setIndex);
    return set ? set->CheerDwellerVictimAnimationName.GetTextSafe() : "";
}

const char* OstrakEmotionalInfluenceConfig::GetCheerDwellerAnimationNamePhaseTwoScript(int32_t setIndex) const
{
    const OstrakCheerAnimationSet* set = GetCheerAnimationSet(setIndex);
    return set ? set->CheerDwellerActionAnimationNamePhaseTwo.GetTextSafe() : "";
}

const char* OstrakEmotionalInfluenceConfig::GetCheerDwellerVictimAnimationNamePhaseTwoScript(int32_t setIndex) const
{
    const OstrakCheerAnimationSet* set = GetCheerAnimationSet(setIndex);
    return set ? set->CheerDwellerVictimAnimationNamePhaseTwo.GetTextSafe() : "";
}

float OstrakEmotionalInfluenceConfig::GetCheerDwellerAnimationDistanceScript(int32_t setIndex) const
{
    const OstrakCheerAnimationSet* set = GetCheerAnimationSet(setIndex);
    // Zero can mean a bad index as well as a set whose distance is zero; a script cannot tell the
    // two apart.
    return set ? set->AnimationDistance : 0.0f;
}

float OstrakEmotionalInfluenceConfig::GetDepressionChangeOnCheerScript(OstrakGameEntity* cheerer,
                                                                       OstrakGameEntity* cheered) const
{
    // Cuts the fraction towards zero, though the type stays float: -2.7 becomes -2 and 0.9 becomes
    // 0. The cut comes after the protector's factor, so -1.5 doubled gives -3 and not -2.
    return std::trunc(GetDepressionChangeOnCheer(cheerer, cheered));
}

/*
 * Turns the begin and finish events of guitar actions into a sounding track, a tag on the owner
 * and an answer for listeners. Starting picks a random fitting track and registers its sound with
 * the music director; stopping undoes both through StopTrack. TrackSoundId is the link between
 * these steps, with 0 meaning that no sound is held. Playing is kept apart from it, because a
 * character can play without any track having been found.
 */
#include "Ostrak/Components/OstrakGuitarPlayerComponent.h"

#include <cstdlib>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Core/SafePointer.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"

namespace
{
const NameString& PlayerTag()
{
    static const NameString tag("GuitarPlayer");
    return tag;
}
}  // namespace

RTTI_IMPLEMENT_CLASS(OstrakGuitarPlayerComponentConfig, OstrakComponentConfig, "A character who plays the guitar")

void OstrakGuitarPlayerComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGuitarPlayerComponentConfig C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("PlayerTags", &C::PlayerTags, 0, nullptr,
                                                                       "Tags of this player");
    m->AddFloatProperty("ProbabilityOfGoodPlay", &C::ProbabilityOfGoodPlay, 0, nullptr,
                        "Chance that a listener finds the play good");
}

OstrakComponent* OstrakGuitarPlayerComponentConfig::CreateComponent() { return new OstrakGuitarPlayerComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakGuitarPlayerComponent, OstrakComponent, "Plays the guitar in guitar actions")

void OstrakGuitarPlayerComponent::RegisterProperties(RTTIPropertyManager*) {}

Entity* OstrakGuitarPlayerComponent::Owner() const { return GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr; }

OstrakGuitarPlayerComponent::OstrakGuitarPlayerComponent(OstrakGuitarPlayerComponentConfig* config)
    : OstrakComponent(config), GuitarConfig(config)
{
    EventList.Add(OSTRAK_EVENT_FINISHITEMACTION);
    EventList.Add(OSTRAK_EVENT_BEGINITEMACTION);
    EventList.Add(OSTRAK_EVENT_CANLISTENTOGUITARPLAY);
}

// Only the sound and the music pause are released here; the owner and its tag are not touched
// during destruction.
OstrakGuitarPlayerComponent::~OstrakGuitarPlayerComponent() { StopTrack(); }

bool OstrakGuitarPlayerComponent::IsGuitarAction(const QVOstrakItemAction* action)
{
    return action && action->HasTag("GuitarAction");
}

// Picks evenly among the tracks that share at least one tag with the player. With no config or no
// fitting track nothing sounds, yet Playing and the tag are still set, so listeners can still be
// accepted.
void OstrakGuitarPlayerComponent::StartPlaying()
{
    DynArray<int> candidates;
    const DynArray<OstrakGuitarTrackConfig>& tracks = gOstrakEmotionalInfluenceConfig.GuitarTracks;
    for (int i = 0; i < tracks.Size(); ++i)
    {
        bool fits = false;
        if (GuitarConfig)
            for (const NameString& tag : GuitarConfig->PlayerTags)
                fits = fits || tracks[i].GuitarTags.Contains(tag);
        if (fits)
            candidates.Add(i);
    }
    if (candidates.Size() > 0)
    {
        // The old track must end before TrackSoundId is overwritten, or its sound could no longer
        // be stopped nor its music pause lifted.
        StopTrack();
        const int k = std::rand() % candidates.Size();
        const OstrakGuitarTrackConfig& track = tracks[candidates[k]];
        TrackSoundId = static_cast<int32_t>(gSoundEntriesContainer.PlaySoundEntry(
            track.SoundTableEntryName.GetTextSafe(), Owner(), 3, nullptr, 0, nullptr, 1.0f, 1.0f));
        // An id of 0 is not registered, which matches StopTrack, where 0 returns before anything
        // is removed.
        if (TrackSoundId != 0)
            gOstrakMusicDirector.AddMusicPausingVoice(TrackSoundId);
        GameConsole::Print(1, 0, "%s plays %s on the guitar (sound %d, channel 3)",
                           Owner() ? Owner()->GetNameText() : "?", track.SoundTableEntryName.GetTextSafe(),
                           TrackSoundId);
    }
    Playing = true;
    if (auto* owner = dynamic_cast<OstrakGameEntity*>(Owner()))
        owner->AddTag(PlayerTag());
}

// Can be called repeatedly: the id is cleared last, after both the sound engine and the music
// director have used it, and a second call then returns at once.
void OstrakGuitarPlayerComponent::StopTrack()
{
    if (TrackSoundId == 0)
        return;
    gSoundEngine.StopSound(static_cast<uint32_t>(TrackSoundId), 0, 1.0f);
    gOstrakMusicDirector.RemoveMusicPausingVoice(TrackSoundId);
    TrackSoundId = 0;
}

void OstrakGuitarPlayerComponent::StopPlaying()
{
    StopTrack();
    Playing = false;
    if (auto* owner = dynamic_cast<OstrakGameEntity*>(Owner()))
        owner->RemoveTag(PlayerTag());
}

// Each call while playing makes a new draw, so the same listener can get a different answer next
// time. With a probability of 0.5, a draw of 0.3 accepts and 0.7 refuses. Without a config 0.5 is
// used.
bool OstrakGuitarPlayerComponent::CanListen() const
{
    if (!Playing)
        return false;
    const float u = gRandomSeed.CongruentialRandom();
    return (GuitarConfig ? GuitarConfig->ProbabilityOfGoodPlay : 0.5f) >= u;
}

void OstrakGuitarPlayerComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
        case OSTRAK_EVENT_FINISHITEMACTION:
            // The two action events carry different payloads: a finish record here, a bare safe
            // pointer for the beginning. The end of some other action leaves the guitar playing,
            // and an action that no longer exists counts as no guitar action.
            if (data && IsGuitarAction(static_cast<OstrakItemActionFinishRecord*>(data)->Action.Get()))
                StopPlaying();
            break;
        case OSTRAK_EVENT_BEGINITEMACTION:
            if (data && IsGuitarAction(static_cast<SafePointer<QVOstrakItemAction>*>(data)->Get()))
                StartPlaying();
            break;
        case OSTRAK_EVENT_CANLISTENTOGUITARPLAY:
            // One byte, as the listening decorator reads it.
            if (data)
                *static_cast<uint8_t*>(data) = CanListen() ? 1 : 0;
            break;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

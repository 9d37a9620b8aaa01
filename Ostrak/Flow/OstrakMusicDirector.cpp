/*
 * Keeps lists of ambience entries and crossfades them so that the one with the highest priority is
 * heard. Callers mostly change lists, tags and flags; the effect comes in Tick, which picks the
 * winner among the main entries, fades and sweeps them, and then treats the secondary ones by the
 * same curves. CurrentGroup links the two: its x curve drives fades in and its y curve fades out.
 * Ambience voices and channel volumes go through a replaceable output, while entities' ambient
 * sounds are started in the sound container directly.
 */
#include "Ostrak/Flow/OstrakMusicDirector.h"

#include <cstring>

#include "Core/Timer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Flow/OstrakSoundGroupsParams.h"

namespace
{
// Entities' ambient sounds play on this mixer channel.
constexpr uint32_t AMBIENT_SOUND_CHANNEL = 1;
// Given to the entity's StopSound as its fade, so that an ambient sound does not break off.
constexpr float AMBIENT_SOUND_FADE = 0.5f;
// Main and secondary ambience play on this one.
constexpr uint32_t AMBIENCE_CHANNEL = 2;

// Taken by every added or refreshed ambience entry, for the whole process:
// among equal priorities the latest taken wins.
uint32_t gAmbienceSequence = 0;

// Ticks divided by ticks per second: 25 million ticks at 10 million per second read 2.5. Needs a
// TicksPerSecond above 0, which Now checks first.
double RealClock()
{
    Time now;
    now.LoadHardwareTime();
    return double(now.Ticks) / Timer::TicksPerSecond;
}

// Tells the engine whose voice is meant. An entity that is null or has no audio stub gives 0, the
// same as no owner.
uint64_t OwnerOf(Entity* entity)
{
    return entity && entity->HasAudioStub() ? SoundEngine::OwnerWord(entity->GetAudioStub()) : 0;
}

// AddTag's binary search and insertion rely on this order, so both have to compare through it.
int CompareTags(const NameString& a, const NameString& b) { return std::strcmp(a.GetTextSafe(), b.GetTextSafe()); }

// Walks backwards, so that a removal does not shift an element still to be looked at.
void RemoveAll(DynArray<NameString>& list, const NameString& tag)
{
    for (int i = list.Size() - 1; i >= 0; --i)
        if (list[i] == tag)
            list.Remove(i);
}

// An index of -1 means that no variant fits the active tags. Such an entry stays in the list,
// since a later change of tags may find one.
bool IsCandidate(const OstrakMusicDirector::AmbienceEntry& entry)
{
    return entry.VariantIndex != -1 && !(entry.State & (OSTRAK_AMBIENCE_SUSPENDED | OSTRAK_AMBIENCE_DISCARD));
}

// The fade state shares one word with the suspended and discard flags, so it has to be masked out
// before comparing.
uint32_t FadeState(const OstrakMusicDirector::AmbienceEntry& entry) { return entry.State & OSTRAK_AMBIENCE_FADE_MASK; }
}  // namespace

// ---------------------------------------------------------------------------
// The sound engine behind the director

uint32_t OstrakMusicDirectorOutput::PlayEntry(const NameString& entry, Entity* entity, uint32_t channel,
                                              const DynArray<NameString>* tags)
{
    return gSoundEntriesContainer.PlaySoundEntry(entry.GetText(), entity, channel, tags, 0, nullptr, 0.0f, 1.0f);
}

void OstrakMusicDirectorOutput::PauseVoice(uint32_t voice, Entity* owner, float fade)
{
    gSoundEntriesContainer.GetSoundEngine().PauseSound(voice, fade, OwnerOf(owner));
}

void OstrakMusicDirectorOutput::ResumeVoice(uint32_t voice, Entity* owner, float fade)
{
    gSoundEntriesContainer.GetSoundEngine().ResumeSound(voice, fade, OwnerOf(owner));
}

void OstrakMusicDirectorOutput::SetVoiceVolume(uint32_t voice, Entity* owner, float volume, float fade)
{
    gSoundEntriesContainer.GetSoundEngine().SetVolume(voice, volume, fade, 0, OwnerOf(owner));
}

void OstrakMusicDirectorOutput::StopVoice(uint32_t voice, Entity* owner, float fade)
{
    gSoundEntriesContainer.GetSoundEngine().StopSound(voice, OwnerOf(owner), fade);
}

void OstrakMusicDirectorOutput::SetChannelVolume(uint32_t channel, float volume, float fade)
{
    gSoundEngine.SetChannelVolume(channel, volume, fade, 0);
}

uint32_t OstrakMusicDirectorOutput::PlayFile(const char* file, const SoundParamWrapper& params)
{
    return gSoundEngine.PlaySound(file, &params, nullptr);
}

namespace
{
// Has to stand before the global director at the end, since objects in one file are constructed in
// order and Output falls back to this one.
OstrakMusicDirectorOutput gDefaultOutput;
}

// ---------------------------------------------------------------------------
// Set-up

OstrakMusicDirector::OstrakMusicDirector()
{
    // One reading for all starts, so that every fade begins from the same moment.
    const double now = Now();
    MainFadeStart = SecondaryFadeStart = RadioFadeStart = now;
    for (ChannelFade& channel : Channels)
        channel.Start = now;
}

void OstrakMusicDirector::SetClock(ClockFunction clock) { Clock = clock; }
void OstrakMusicDirector::SetSoundGroups(const OstrakSoundGroupsParams* groups) { SoundGroups = groups; }
void OstrakMusicDirector::SetOutput(OstrakMusicDirectorOutput* output) { CustomOutput = output; }

// All fade times come from here, so a clock set by SetClock governs them all. Changing clocks
// during a fade would mix times from two sources.
double OstrakMusicDirector::Now() const
{
    if (Clock)
        return Clock();
    // Before the timer is set up (static construction) the clock reads 0.
    return Timer::TicksPerSecond > 0.0 ? RealClock() : 0.0;
}

const OstrakSoundGroupsParams& OstrakMusicDirector::Groups() const
{
    return SoundGroups ? *SoundGroups : gOstrakSoundGroupsParams;
}

OstrakMusicDirectorOutput& OstrakMusicDirector::Output() const { return CustomOutput ? *CustomOutput : gDefaultOutput; }

// Main ambience goes first because it may change CurrentGroup, which the secondary step reads for
// its curves and for whether secondary sounds are accepted.
void OstrakMusicDirector::Tick()
{
    ++Steps;
    TickAmbience();
    TickSecondaryAmbience();
    TickRadio();
}

// ---------------------------------------------------------------------------
// Tags

int32_t OstrakMusicDirector::GetTagCount(const NameString& tag) const
{
    for (const TagCount& entry : TagCounts)
        if (entry.Tag == tag)
            return entry.Count;
    return 0;
}

// Counts holders of a tag. Only the first one puts it into the active lists and marks a change;
// further calls just raise the count and need as many RemoveTag calls.
void OstrakMusicDirector::AddTag(const NameString& tag)
{
    int low = 0, high = TagCounts.Size();
    while (low < high)
    {
        const int middle = (low + high) / 2;
        const int order = CompareTags(TagCounts[middle].Tag, tag);
        if (order == 0)
        {
            ++TagCounts[middle].Count;
            return;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    TagCount entry;
    entry.Tag = tag;
    entry.Count = 1;
    // The search ends at the first place whose tag is not smaller, so inserting there keeps the
    // list sorted: "b" into "a", "c" ends with low at 1, between them.
    TagCounts.Insert(low, entry);
    ActiveTags.Add(tag);
    ActiveSoundTags.Add(tag);
    TagsChanged = true;
}

void OstrakMusicDirector::RemoveTag(const NameString& tag)
{
    for (int i = 0; i < TagCounts.Size(); ++i)
    {
        if (!(TagCounts[i].Tag == tag))
            continue;
        // The tag stays active while others hold it: after two adds, the first removal leaves a
        // count of 1 and changes nothing else.
        if (--TagCounts[i].Count > 0)
            return;
        RemoveAll(ActiveTags, tag);
        RemoveAll(ActiveSoundTags, tag);
        TagCounts.Remove(i);
        TagsChanged = true;
        return;
    }
}

void OstrakMusicDirector::ClearTags()
{
    if (!TagCounts.IsEmpty())
        TagsChanged = true;
    // ActiveSoundTags loses only the counted tags, so this has to come before the counts are
    // reset.
    for (const TagCount& entry : TagCounts)
        RemoveAll(ActiveSoundTags, entry.Tag);
    TagCounts.Reset();
    ActiveTags.Reset();
}

// ---------------------------------------------------------------------------
// Ambience

void OstrakMusicDirector::SelectVariant(const NameString& soundEntry, const NameString& tag, bool removeAll,
                                        NameString& variant, int32_t& index)
{
    // The entry's own tag joins the active ones just for this lookup. With removeAll false only
    // the copy appended here goes, so an equal tag from AddTag stays; with true every copy of it
    // goes.
    ActiveTags.Add(tag);
    int listIndex = -1;
    variant = gSoundEntriesContainer.GetGroupByTags(soundEntry.GetTextSafe(), ActiveTags, listIndex);
    index = listIndex;
    if (removeAll)
        RemoveAll(ActiveTags, tag);
    else
        ActiveTags.Remove(ActiveTags.Size() - 1);
}

void OstrakMusicDirector::SetFadeState(AmbienceEntry& entry, uint32_t state) const
{
    entry.State = (entry.State & ~uint32_t(OSTRAK_AMBIENCE_FADE_MASK)) | state;
}

// An entry is known by its sound and the variant the present tags select, so the same sound can be
// listed twice with different variants. Nothing is heard until the next Tick has chosen.
void OstrakMusicDirector::AddAmbience(const NameString& soundEntry, const NameString& tag)
{
    if (soundEntry.IsEmpty())
        return;
    NameString variant;
    int32_t index = -1;
    SelectVariant(soundEntry, tag, true, variant, index);
    for (AmbienceEntry& entry : MainEntries)
    {
        if (entry.SoundEntry == soundEntry && entry.VariantIndex == index)
        {
            // Asking again for an entry makes it the latest among equal priorities and rescues it
            // if it was about to be discarded.
            entry.Sequence = gAmbienceSequence++;
            entry.State &= ~uint32_t(OSTRAK_AMBIENCE_SUSPENDED | OSTRAK_AMBIENCE_DISCARD);
            if (index != -1)
                Reevaluate = true;
            return;
        }
    }
    AmbienceEntry entry;
    entry.SoundEntry = soundEntry;
    entry.Variant = variant;
    entry.Tag = tag;
    entry.VariantIndex = index;
    entry.Sequence = gAmbienceSequence++;
    entry.EntryVolume = gSoundEntriesContainer.GetEntryVolume(soundEntry.GetTextSafe());
    MainEntries.Add(entry);
    if (index != -1)
        Reevaluate = true;
}

// Fades out and discards every entry of the sound, whichever variant it has. The entries stay
// listed until Sweep finds the fade finished.
void OstrakMusicDirector::FadeOutAmbience(const NameString& soundEntry)
{
    for (AmbienceEntry& entry : MainEntries)
    {
        if (!(entry.SoundEntry == soundEntry))
            continue;
        const uint32_t fade = FadeState(entry);
        // Only an entry still in the running leaves a gap to be filled. Choosing again also
        // records the present levels, from which the fade-out starts.
        if ((fade == OSTRAK_AMBIENCE_FADING_IN || fade == OSTRAK_AMBIENCE_FULL) &&
            !(entry.State & (OSTRAK_AMBIENCE_SUSPENDED | OSTRAK_AMBIENCE_DISCARD)))
            Reevaluate = true;
        SetFadeState(entry, OSTRAK_AMBIENCE_FADING_OUT);
        entry.State |= OSTRAK_AMBIENCE_DISCARD;
    }
}

void OstrakMusicDirector::StopAmbience()
{
    // The fade-outs now follow this group's curves, and an ambience of any other group chosen
    // later counts as a change of group.
    CurrentGroup = NameString("RADIO");
    for (AmbienceEntry& entry : MainEntries)
    {
        const uint32_t fade = FadeState(entry);
        if ((fade == OSTRAK_AMBIENCE_FADING_IN || fade == OSTRAK_AMBIENCE_FULL) &&
            !(entry.State & (OSTRAK_AMBIENCE_SUSPENDED | OSTRAK_AMBIENCE_DISCARD)))
            Reevaluate = true;
        SetFadeState(entry, OSTRAK_AMBIENCE_FADING_OUT);
        entry.State |= OSTRAK_AMBIENCE_DISCARD;
    }
    // Entries already being discarded are left alone, as setting the fade state again would send a
    // finished one through another fade-out.
    for (AmbienceEntry& entry : SecondaryEntries)
        if (!(entry.State & OSTRAK_AMBIENCE_DISCARD))
        {
            SetFadeState(entry, OSTRAK_AMBIENCE_FADING_OUT);
            entry.State |= OSTRAK_AMBIENCE_DISCARD;
        }
    // A closed radio's wait for the end of its broadcast ends with the rest.
    CloseDelay = 0.0f;
}

// An entry that is only fading out before its removal no longer counts.
bool OstrakMusicDirector::HasAmbience(const NameString& soundEntry) const
{
    for (const AmbienceEntry& entry : MainEntries)
        if (entry.SoundEntry == soundEntry && !(entry.State & OSTRAK_AMBIENCE_DISCARD))
            return true;
    return false;
}

// The tag is added for the call only, so that playing chooses among the variants with the same
// tags as the selection did.
void OstrakMusicDirector::StartVoice(AmbienceEntry& entry)
{
    ActiveTags.Add(entry.Tag);
    entry.Voice = int32_t(Output().PlayEntry(entry.SoundEntry, nullptr, AMBIENCE_CHANNEL, &ActiveTags));
    RemoveAll(ActiveTags, entry.Tag);
}

// Fades are computed from a start level and the time since the start, so both must change
// together. Moving only the clock would make levels jump.
void OstrakMusicDirector::RestartFades()
{
    MainFadeStart = SecondaryFadeStart = Now();
    for (AmbienceEntry& entry : MainEntries)
        entry.LevelAtFadeStart = entry.Level;
    for (AmbienceEntry& entry : SecondaryEntries)
        entry.LevelAtFadeStart = entry.Level;
}

// Picks the one entry to be heard, starts or revives it, and sends the other audible candidates
// into a fade-out. Suspended and discarded entries keep their state.
void OstrakMusicDirector::Choose()
{
    AmbienceEntry* best = nullptr;
    uint32_t bestPriority = 0;
    for (AmbienceEntry& entry : MainEntries)
    {
        if (!IsCandidate(entry))
            continue;
        const OstrakSoundGroupsParamsEntry* group = Groups().FindGroup(entry.Variant);
        if (!group)
            continue;
        // Priority decides first, then the sequence: of priorities 2 and 5 the 5 wins, and of two
        // entries at 5 with sequences 7 and 9 the 9 wins. A variant without a group cannot win.
        if (!best || group->Priority > bestPriority ||
            (group->Priority == bestPriority && entry.Sequence > best->Sequence))
        {
            best = &entry;
            bestPriority = group->Priority;
        }
    }
    // A winner already fading in or at full level needs no new start, so its state and the group
    // stay as they are.
    if (best && (FadeState(*best) == OSTRAK_AMBIENCE_SILENT || FadeState(*best) == OSTRAK_AMBIENCE_FADING_OUT))
    {
        SetFadeState(*best, OSTRAK_AMBIENCE_FADING_IN);
        if (!(best->Variant == CurrentGroup))
        {
            CurrentGroup = best->Variant;
            const OstrakSoundGroupsParamsEntry* group = Groups().FindGroup(CurrentGroup);
            const bool accepts = group && group->AcceptSecondaryAmbients;
            for (AmbienceEntry& secondary : SecondaryEntries)
            {
                // Secondary entries are gone through only when the group changes. Where the new
                // group does not accept them, those still in play are suspended and fade out.
                if (accepts)
                    secondary.State &= ~uint32_t(OSTRAK_AMBIENCE_SUSPENDED);
                else if (!(secondary.State & (OSTRAK_AMBIENCE_SUSPENDED | OSTRAK_AMBIENCE_DISCARD)))
                {
                    secondary.State |= OSTRAK_AMBIENCE_SUSPENDED;
                    SetFadeState(secondary, OSTRAK_AMBIENCE_FADING_OUT);
                }
            }
        }
        // An entry chosen before still has its voice, paused once it fell silent, and Fade resumes
        // that one instead of starting a second.
        if (best->Voice == -1)
            StartVoice(*best);
    }
    // Applies to entries in mid-fade too: one at level 0.7 goes on from 0.7 while the curves start
    // again at time 0.
    RestartFades();
    for (AmbienceEntry& entry : MainEntries)
    {
        if (&entry == best || !IsCandidate(entry))
            continue;
        const uint32_t fade = FadeState(entry);
        if (fade == OSTRAK_AMBIENCE_FADING_IN || fade == OSTRAK_AMBIENCE_FULL)
            SetFadeState(entry, OSTRAK_AMBIENCE_FADING_OUT);
    }
    Reevaluate = false;
}

// Returns false and leaves x and y untouched for an unknown group.
bool OstrakMusicDirector::EvaluateCurves(const NameString& group, double since, float& x, float& y)
{
    const OstrakSoundGroupsParamsEntry* entry = Groups().FindGroup(group);
    if (!entry)
        return false;
    // The curve state is shared between calls, so it is reset and advanced over the whole time.
    // The result then depends on the time alone, not on who asked before.
    entry->FadeCurves.ResetState(CurveState);
    entry->FadeCurves.Advance(CurveState, float(since));
    Vector value;
    entry->FadeCurves.Evaluate(CurveState, value);
    x = value.x;
    y = value.y;
    return true;
}

// Moves one entry a step along its fade. Entries at full level or silent return early, so their
// volume is not sent again.
void OstrakMusicDirector::Fade(AmbienceEntry& entry, float x, float y)
{
    Entity* owner = entry.Owner.Get();
    const uint32_t fade = FadeState(entry);
    if (fade == OSTRAK_AMBIENCE_FADING_IN)
    {
        // At level 0 the voice may still be paused from its last fade-out, so it has to resume
        // before the volume rises.
        if (entry.Level <= 0.0f && entry.Voice != -1)
            Output().ResumeVoice(uint32_t(entry.Voice), owner, 0.0f);
        // Covers the rest of the way to 1: from 0.4 with x at 0.5 the level is 0.4 + 0.6 * 0.5 =
        // 0.7. Fading out from 0.4 with y at 0.5 gives 0.2.
        entry.Level = entry.LevelAtFadeStart + (1.0f - entry.LevelAtFadeStart) * x;
        if (entry.Level >= 1.0f)
        {
            SetFadeState(entry, OSTRAK_AMBIENCE_FULL);
            entry.LevelAtFadeStart = 1.0f;
        }
    }
    else if (fade == OSTRAK_AMBIENCE_FADING_OUT)
    {
        entry.Level = entry.LevelAtFadeStart * y;
        if (entry.Level <= 0.0f)
        {
            // Paused rather than stopped, so that an entry chosen again can go on with the same
            // voice.
            SetFadeState(entry, OSTRAK_AMBIENCE_SILENT);
            entry.LevelAtFadeStart = 0.0f;
            if (entry.Voice != -1)
                Output().PauseVoice(uint32_t(entry.Voice), owner, 0.0f);
        }
    }
    else
        return;
    // The level is only the fade; the volume set for the sound entry itself is multiplied in here.
    if (entry.Voice != -1)
        Output().SetVoiceVolume(uint32_t(entry.Voice), owner, entry.Level * entry.EntryVolume, 0.0f);
}

// Runs after the fades, since a discarded entry may go only when its fade-out has ended; earlier
// its sound would break off.
void OstrakMusicDirector::Sweep(DynArray<AmbienceEntry>& entries)
{
    for (int i = 0; i < entries.Size();)
    {
        AmbienceEntry& entry = entries[i];
        const bool fadingOut = FadeState(entry) == OSTRAK_AMBIENCE_FADING_OUT;
        if ((entry.State & OSTRAK_AMBIENCE_DISCARD) && !fadingOut)
        {
            if (entry.Voice != -1)
                Output().StopVoice(uint32_t(entry.Voice), entry.Owner.Get(), 0.0f);
            // The index stays where it is, because the next entry has moved into this place.
            entries.Remove(i);
            continue;
        }
        if ((entry.State & OSTRAK_AMBIENCE_SUSPENDED) && !fadingOut && entry.Voice != -1)
            Output().PauseVoice(uint32_t(entry.Voice), entry.Owner.Get(), 0.0f);
        ++i;
    }
}

// Takes up changed tags, chooses if asked to, then fades and sweeps. With no entries it returns
// before looking at TagsChanged, so the mark waits for the first step that has some.
void OstrakMusicDirector::TickAmbience()
{
    if (MainEntries.IsEmpty())
        return;
    if (TagsChanged)
    {
        // Taken before the loop, so that the replacements appended below are not looked at again
        // in the same pass.
        const int count = MainEntries.Size();
        for (int i = 0; i < count; ++i)
        {
            if (MainEntries[i].State & OSTRAK_AMBIENCE_DISCARD)
                continue;
            NameString variant;
            int32_t index = -1;
            SelectVariant(MainEntries[i].SoundEntry, MainEntries[i].Tag, false, variant, index);
            if (index == MainEntries[i].VariantIndex)
                continue;
            if (FadeState(MainEntries[i]) == OSTRAK_AMBIENCE_FULL)
                Reevaluate = true;
            SetFadeState(MainEntries[i], OSTRAK_AMBIENCE_FADING_OUT);
            MainEntries[i].State |= OSTRAK_AMBIENCE_DISCARD;
            AmbienceEntry next;
            next.SoundEntry = MainEntries[i].SoundEntry;
            next.Tag = MainEntries[i].Tag;
            // The replacement takes over the old sequence number, so a change of tags alone does
            // not move it ahead of entries with equal priority.
            next.Sequence = MainEntries[i].Sequence;
            next.Variant = variant;
            next.VariantIndex = index;
            next.EntryVolume = gSoundEntriesContainer.GetEntryVolume(next.SoundEntry.GetTextSafe());
            MainEntries.Add(next);  // may move the array: index again above
            if (index != -1)
                Reevaluate = true;
        }
        TagsChanged = false;
    }
    if (Reevaluate)
        Choose();
    // Before any entry has played there is no curve to follow and nothing
    // that fades: no lookup, so no error line every step.
    if (CurrentGroup.IsEmpty())
        return;
    float x = 0.0f, y = 0.0f;
    // Without curves there is also no sweep: entries wait until a group with curves is current.
    if (!EvaluateCurves(CurrentGroup, Now() - MainFadeStart, x, y))
        return;
    for (AmbienceEntry& entry : MainEntries)
        Fade(entry, x, y);
    Sweep(MainEntries);
}

// Starts playing at once, but at volume 0, and leaves the rise to the tick. The voice returned is
// the handle for RemoveSecondaryAmbience; an empty name gives -1.
int32_t OstrakMusicDirector::AddSecondaryAmbience(const NameString& soundEntry, Entity* entity)
{
    if (soundEntry.IsEmpty())
        return -1;
    NameString variant;
    int32_t index = -1;
    SelectVariant(soundEntry, NameString(), true, variant, index);
    const OstrakSoundGroupsParamsEntry* group = Groups().FindGroup(CurrentGroup);
    // If the current group turns secondary sounds away, the entry starts silent; with no known
    // group it fades in.
    const uint32_t state = !group || group->AcceptSecondaryAmbients ? OSTRAK_AMBIENCE_FADING_IN : OSTRAK_AMBIENCE_SILENT;
    const int32_t voice = int32_t(Output().PlayEntry(soundEntry, entity, AMBIENCE_CHANNEL, nullptr));
    Output().SetVoiceVolume(uint32_t(voice), entity, 0.0f, 0.0f);
    AmbienceEntry entry;
    entry.SoundEntry = soundEntry;
    entry.Variant = variant;
    entry.Voice = voice;
    entry.VariantIndex = index;
    entry.State = state;
    entry.EntryVolume = gSoundEntriesContainer.GetEntryVolume(soundEntry.GetTextSafe());
    entry.Owner = entity;
    SecondaryEntries.Add(entry);
    // All secondary entries share this start time, so the others must take their present level as
    // the new start or they would jump.
    SecondaryFadeStart = Now();
    for (AmbienceEntry& e : SecondaryEntries)
        e.LevelAtFadeStart = e.Level;
    return voice;
}

// Stops the voice at once without a fade and drops the entry. An unknown voice is ignored.
void OstrakMusicDirector::RemoveSecondaryAmbience(int32_t voice)
{
    for (int i = 0; i < SecondaryEntries.Size(); ++i)
        if (SecondaryEntries[i].Voice == voice)
        {
            Output().StopVoice(uint32_t(voice), SecondaryEntries[i].Owner.Get(), 0.0f);
            SecondaryEntries.Remove(i);
            return;
        }
}

void OstrakMusicDirector::TickSecondaryAmbience()
{
    if (CurrentGroup.IsEmpty())
        return;
    const OstrakSoundGroupsParamsEntry* group = Groups().FindGroup(CurrentGroup);
    if (!group)
        return;
    float x = 0.0f, y = 0.0f;
    EvaluateCurves(CurrentGroup, Now() - SecondaryFadeStart, x, y);
    // Entities' ambient sounds follow the group as well: their channel is scaled by the fade-in
    // curve if the group accepts secondary sounds, otherwise by the fade-out curve.
    Channels[AMBIENT_SOUND_CHANNEL].Scale = group->AcceptSecondaryAmbients ? x : y;
    ApplyChannelFade(AMBIENT_SOUND_CHANNEL);
    for (AmbienceEntry& entry : SecondaryEntries)
        Fade(entry, x, y);
    Sweep(SecondaryEntries);
}

// Ends voices at once, without fades. They are stopped before the lists are emptied, because the
// entries hold the only voice numbers to stop them by.
void OstrakMusicDirector::StopAll()
{
    for (const AmbienceEntry& entry : MainEntries)
        if (entry.Voice != -1)
            Output().StopVoice(uint32_t(entry.Voice), nullptr, 0.0f);
    for (const AmbienceEntry& entry : SecondaryEntries)
        if (entry.Voice != -1)
            Output().StopVoice(uint32_t(entry.Voice), entry.Owner.Get(), 0.0f);
    MainEntries.Reset();
    SecondaryEntries.Reset();
    SetRadioMode();
    if (MusicVoice > 0)
        Output().StopVoice(uint32_t(MusicVoice), nullptr, 0.0f);
    for (DynArray<RadioStation>* stations : {&AmStations, &FmStations})
    {
        for (const RadioStation& station : *stations)
            if (station.Voice != -1)
                Output().StopVoice(uint32_t(station.Voice), nullptr, 0.0f);
        stations->Reset();
    }
    RadioDay = -1;
    CloseDelay = 0.0f;
}

// Empties the lists without stopping the voices in them, apart from the ambient sounds. Voices
// still playing need StopAll first, as their numbers are gone afterwards.
void OstrakMusicDirector::Reset()
{
    Steps = 0;
    TagCounts.Reset();
    ActiveTags.Reset();
    MainEntries.Reset();
    SecondaryEntries.Reset();
    AmStations.Reset();
    FmStations.Reset();
    ShelterMusicHistory.Reset();
    ScavengeMusicHistory.Reset();
    MusicPausingVoices.Reset();
    CurrentGroup = NameString();
    TagsChanged = Reevaluate = false;
    StopAllAmbientSounds();
}

// ---------------------------------------------------------------------------
// Entities' ambient sounds

int32_t OstrakMusicDirector::PlayAmbientSound(const NameString& entryName, Entity* entity)
{
    if (entryName.IsEmpty())
        return -1;
    const uint32_t id = gSoundEntriesContainer.PlaySoundEntry(entryName.GetText(), entity, AMBIENT_SOUND_CHANNEL,
                                                              &ActiveTags, 0, nullptr, 0.0f, 1.0f);
    if (id == 0)
        return 0;
    AmbientSound sound;
    sound.Id = static_cast<int32_t>(id);
    sound.Owner = entity;
    AmbientSounds.Add(sound);
    return sound.Id;
}

void OstrakMusicDirector::StopAmbientSound(int32_t id)
{
    for (int i = 0; i < AmbientSounds.Size(); ++i)
        if (AmbientSounds[i].Id == id)
        {
            // A destroyed entity took its sounds with its audio stub.
            if (Entity* owner = AmbientSounds[i].Owner.Get())
                owner->StopSound(static_cast<uint32_t>(id), AMBIENT_SOUND_FADE);
            AmbientSounds.Remove(i);
            return;
        }
}

void OstrakMusicDirector::StopAllAmbientSounds()
{
    // Each call removes the entry it finds for the number, even when the owner is gone, so the
    // list shrinks by one per round.
    while (!AmbientSounds.IsEmpty())
        StopAmbientSound(AmbientSounds[AmbientSounds.Size() - 1].Id);
}

// ---------------------------------------------------------------------------
// Mixer channels and music

void OstrakMusicDirector::SetChannelFade(uint32_t channel, float target, float duration)
{
    if (channel >= CHANNEL_COUNT)
        return;
    ChannelFade& fade = Channels[channel];
    fade.From = fade.To;
    fade.To = target;
    fade.Duration = duration;
    fade.Start = Now();
    ApplyChannelFade(channel);
}

// Also called from the secondary tick when only Scale has changed, so it must give the right
// volume at any point of a fade.
void OstrakMusicDirector::ApplyChannelFade(uint32_t channel)
{
    if (channel >= CHANNEL_COUNT)
        return;
    const ChannelFade& fade = Channels[channel];
    float t = 1.0f;
    if (fade.Duration > 0.0f)
    {
        t = float((Now() - fade.Start) / fade.Duration);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    // Sets where the fade stands now. From 1 to 0 over 2 seconds with 0.5 passed and a scale of 1,
    // t is 0.25: the volume becomes 0.75 and then goes to 0 within the remaining 1.5 seconds.
    Output().SetChannelVolume(channel, fade.Scale * ((1.0f - t) * fade.From + t * fade.To), 0.0f);
    // The sound engine carries the rest of the fade through by itself.
    if (t < 1.0f)
        Output().SetChannelVolume(channel, fade.Scale * fade.To, (1.0f - t) * fade.Duration);
}

OstrakMusicDirector gOstrakMusicDirector;

// The radio's channel progress kept in the global state.
#include <algorithm>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// Room for any channel name a configuration gives; a longer stored name
// reads cut short and so simply matches no channel.
constexpr uint32_t NAME_BUFFER = 256;

// The stored name exists as text packed in the entry's Events, so it is unpacked before the
// comparison. An entry with no records unpacks to an empty string and matches no named channel.
bool StoredNameIs(const OstrakRadioChannelData& stored, const NameString& name)
{
    char text[NAME_BUFFER];
    stored.GetNameText(text, sizeof(text));
    return std::strcmp(text, name.GetTextSafe()) == 0;
}

// True both for an entry with no records and for one packed from an empty name, so
// ResyncRadioChannels treats the two alike.
bool StoredNameIsEmpty(const OstrakRadioChannelData& stored)
{
    char text[NAME_BUFFER];
    stored.GetNameText(text, sizeof(text));
    return text[0] == '\0';
}

// Resizes the events, keeping those present and zeroing new ones.
void SizeEvents(OstrakRadioChannelData& channel, int count)
{
    const int before = channel.Events.Size();
    channel.Events.Resize(count);
    // Growing from 3 to 5 zeroes entries 3 and 4. Shrinking from 5 to 2 never enters the loop and
    // drops the tail.
    for (int i = before; i < count; ++i)
        channel.Events[i] = OstrakRadioEventData();
}

void SizeChannels(DynArray<OstrakRadioChannelData>& channels, int count)
{
    const int before = channels.Size();
    channels.Resize(count);
    // A new name entry thus reads as unnamed, and a new progress entry has no events until
    // SizeEvents gives it some.
    for (int i = before; i < count; ++i)
        channels[i].Events.Reset();
}

// A null event list counts as zero events, which makes ResyncRadioChannels empty that channel's
// progress.
int ChannelEventCount(OstrakGameSetup& setup, const NameString& channelName)
{
    const DynArray<OstrakRadioEvent>* events = setup.GetRadioChannelEvents(channelName);
    return events ? events->Size() : 0;
}
}  // namespace

// Builds two parallel arrays in configuration order: FmChannels[i] holds what was heard on channel
// i, and AmChannels[i] holds that channel's name. The index is the sole link between them, so they
// must be sized and reordered together.
void OstrakGlobalState::InitRadioChannels()
{
    const DynArray<OstrakRadioChannel>& channels = gOstrakRadioConfig.FmChannels;
    const int n = channels.Size();
    // Names of an earlier game must not match this game's channels.
    FmChannels.Reset();
    AmChannels.Reset();
    SizeChannels(FmChannels, n);
    SizeChannels(AmChannels, n);
    for (int i = 0; i < n; ++i)
    {
        // A channel with a null list keeps an empty name, so GetChannelProgress does not find it
        // and MarkRadioEventHeard returns false for it.
        const DynArray<OstrakRadioEvent>* events = GameSetup.GetRadioChannelEvents(channels[i].Name);
        if (!events)
            continue;
        SizeEvents(FmChannels[i], events->Size());
        AmChannels[i].SetNameText(channels[i].Name.GetTextSafe());
    }
}

// Fits stored progress to the present configuration by matching names, not positions. On return
// both arrays have one entry per configured channel, in configuration order, which CollectRadioLog
// relies on when it pairs them by index.
void OstrakGlobalState::ResyncRadioChannels()
{
    gOstrakMusicDirector.StopAll();
    const DynArray<OstrakRadioChannel>& channels = gOstrakRadioConfig.FmChannels;
    const int n = channels.Size();
    // Saves from before the names were kept have at most one name entry.
    if (AmChannels.Size() <= 1)
        SizeChannels(AmChannels, FmChannels.Size());
    if (FmChannels.Size() < n)
        SizeChannels(FmChannels, n);
    // Broken data may carry fewer names than progress entries: the missing
    // names read as empty.
    if (AmChannels.Size() < FmChannels.Size())
        SizeChannels(AmChannels, FmChannels.Size());
    const int stored = std::min(FmChannels.Size(), n);
    for (int i = 0; i < stored; ++i)
    {
        const NameString& name = channels[i].Name;
        if (!StoredNameIs(AmChannels[i], name))
        {
            // The channel's own entry comes here from wherever it is stored.
            // Failing that, another channel's entry found here moves aside
            // to a free one; an unnamed entry here (a save from before the
            // names were kept) stays, as it was laid out in this order.
            int from = -1;
            // The search starts after i because the earlier entries are already settled, and it
            // covers entries beyond n, which may hold a channel that has moved forward.
            for (int j = i + 1; j < FmChannels.Size() && from < 0; ++j)
                if (StoredNameIs(AmChannels[j], name))
                    from = j;
            // Example: the configuration lists New, Old and the save holds only Old. The arrays
            // have grown to Old and an unnamed entry, so index 0 swaps with index 1. New starts
            // with nothing heard, and Old keeps its progress at index 1.
            if (from < 0 && !StoredNameIsEmpty(AmChannels[i]))
                for (int j = i + 1; j < FmChannels.Size() && from < 0; ++j)
                    if (StoredNameIsEmpty(AmChannels[j]))
                        from = j;
            if (from >= 0)
            {
                // Name and progress must move together, or the heard marks would pass to another
                // channel.
                std::swap(AmChannels[i], AmChannels[from]);
                std::swap(FmChannels[i], FmChannels[from]);
            }
        }
        // Written even when the name already matched, and this is where unnamed entries get their
        // names.
        AmChannels[i].SetNameText(name.GetTextSafe());
        // Heard marks are kept by event position. Events added at the end start unheard, and marks
        // past the present count are dropped.
        SizeEvents(FmChannels[i], ChannelEventCount(GameSetup, name));
    }
    // Cutting has to wait until the loop is done. With channels A, B and stored names A, C, B,
    // channel B first fetches its entry from index 2. C lands there and is cut here.
    SizeChannels(FmChannels, n);
    SizeChannels(AmChannels, n);
    // What a loaded game has heard shows in the log, channel by channel.
    for (int i = 0; i < n; ++i)
    {
        int heard = 0;
        for (const OstrakRadioEventData& event : FmChannels[i].Events)
            heard += event.Log > 0 ? 1 : 0;
        GameConsole::Print(0, 0, "Radio: channel %s, %d of %d broadcast(s) heard", channels[i].Name.GetTextSafe(),
                           heard, FmChannels[i].Events.Size());
    }
}

// Returns 2 for full reception, 1 in a fading band and 0 for silence. A channel in range with no
// event for the current day does not end the search, so a later channel overlapping it can still
// answer.
int OstrakGlobalState::GetRadioSignal(float frequency)
{
    for (const OstrakRadioChannel& channel : gOstrakRadioConfig.FmChannels)
    {
        int strength = 0;
        // Tested first so that the shared band edges count as full strength. With fade-in 88 to 89
        // and fade-out 90 to 91, 88.5 gives 1, 89 gives 2 and 91.5 skips the channel.
        if (channel.FadeInEndFrequency <= frequency && frequency <= channel.FadeOutBeginFrequency)
            strength = 2;
        else if ((channel.FadeInBeginFrequency <= frequency && frequency <= channel.FadeInEndFrequency) ||
                 (channel.FadeOutBeginFrequency <= frequency && frequency <= channel.FadeOutEndFrequency))
            strength = 1;
        else
            continue;
        // Tuning in marks nothing: only hearing does.
        if (GameSetup.GetRadioEventForDay(channel.Name, int32_t(CurrentDay), nullptr, false, nullptr))
            return strength;
    }
    return 0;
}

// Records the current day's broadcast as heard and applies its consequences once. Returns false
// when there is no event, no stored progress or no valid index, and true for a broadcast already
// heard.
bool OstrakGlobalState::MarkRadioEventHeard(const NameString& channelName)
{
    int32_t eventIndex = -1;
    OstrakRadioEvent* event =
        GameSetup.GetRadioEventForDay(channelName, int32_t(CurrentDay), &eventIndex, true, nullptr);
    OstrakRadioChannelData* channel = GetChannelProgress(channelName);
    if (!event || !channel)
        return false;
    // The index comes from the setup's event list while the array was sized earlier, so both
    // bounds are checked before the entry is touched.
    if (!BR_CHECK(eventIndex >= 0) || !BR_CHECK(eventIndex < channel->Events.Size()))
        return false;
    OstrakRadioEventData& heard = channel->Events[eventIndex];
    // Hearing a broadcast again keeps its first day and order, and neither unlocks the location
    // nor writes the diary a second time.
    if (heard.Day != 0)
        return true;
    heard.Day = int32_t(CurrentDay);
    // Incremented before use, so a counter at 0 gives the first broadcast 1. Zero stays free to
    // mean unheard, as the Log > 0 tests expect.
    ++LogCounter;
    heard.Log = LogCounter;
    if (event->LocationToUnlock.GetText())
        UnlockLocation(event->LocationToUnlock, 1);
    // An event named without a group is reported and left out of the diary, but the broadcast
    // still counts as heard.
    if (event->EventAfterListen.GetText())
    {
        if (!event->EventGroupAfterListen.GetText())
            GameConsole::PrintError(0, "[ERROR] NULL GROUP FOR EVENT %s", event->EventAfterListen.GetTextSafe());
        else
            gOstrakDiary.LogQuestEvent(event->EventGroupAfterListen, event->EventAfterListen, true);
    }
    return true;
}

// Only looks the event up, leaving the heard marks alone. A null name comes back when the channel
// has nothing for the current day.
NameString OstrakGlobalState::GetCurrentRadioEventText(const NameString& channelName)
{
    const OstrakRadioEvent* event =
        GameSetup.GetRadioEventForDay(channelName, int32_t(CurrentDay), nullptr, false, nullptr);
    return event ? event->LocalizedText : NameString();
}

// The pointer leads into FmChannels itself, so it must not be kept across a resize or
// ResyncRadioChannels. The smaller of the two sizes bounds the search, and the first matching name
// wins.
OstrakRadioChannelData* OstrakGlobalState::GetChannelProgress(const NameString& channelName)
{
    const int count = std::min(AmChannels.Size(), FmChannels.Size());
    for (int i = 0; i < count; ++i)
        if (StoredNameIs(AmChannels[i], channelName))
            return &FmChannels[i];
    return nullptr;
}

// Replaces the content of out with the heard broadcasts, newest first. Text and title come from
// the present configuration, while only day and order come from the stored progress.
void OstrakGlobalState::CollectRadioLog(DynArray<OstrakRadioLogEntry>& out)
{
    out.Reset();
    const DynArray<OstrakRadioChannel>& channels = gOstrakRadioConfig.FmChannels;
    const int count = std::min(FmChannels.Size(), channels.Size());
    for (int i = 0; i < count; ++i)
    {
        const OstrakRadioChannel& channel = channels[i];
        if (!channel.SaveEventsToLog)
            continue;
        const DynArray<OstrakRadioEvent>* events = GameSetup.GetRadioChannelEvents(channel.Name);
        if (!events)
            continue;
        const DynArray<OstrakRadioEventData>& stored = FmChannels[i].Events;
        // Stored marks and configured events pair by position, so the loop stops at the shorter of
        // the two lists.
        for (int j = 0; j < stored.Size() && j < events->Size(); ++j)
        {
            if (stored[j].Log <= 0)
                continue;
            OstrakRadioLogEntry entry;
            entry.Text = (*events)[j].LocalizedText;
            entry.Title = channel.NameLocalized;
            entry.Day = stored[j].Day;
            entry.Log = stored[j].Log;
            out.Add(entry);
        }
    }
    // Orders 3, 7, 5 come out as 7, 5, 3. Entries with equal order stay in channel order.
    std::stable_sort(out.begin(), out.end(),
                     [](const OstrakRadioLogEntry& a, const OstrakRadioLogEntry& b) { return a.Log > b.Log; });
}

// OstrakMusicDirector: the music and ambience of the shelter and the
// locations. This form counts its steps and whether its tracks play; the
// choice of music and ambience joins it with the sound groups.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"

class OstrakMusicDirector
{
public:
    // One logic step.
    void Tick() { ++Steps; }
    // Stops the tracks that play.
    void StopTracks() { Playing = false; }
    // Back to a fresh director.
    void Reset()
    {
        Steps = 0;
        Ambience.Reset();
        Playing = false;
        Tags.Reset();
    }
    // Tags that select the music ("winter"); each is held once.
    void AddTag(const NameString& tag)
    {
        if (!HasTag(tag))
            Tags.Add(tag);
    }
    void RemoveTag(const NameString& tag)
    {
        for (int i = Tags.Size() - 1; i >= 0; --i)
            if (Tags[i] == tag)
                Tags.Remove(i);
    }
    bool HasTag(const NameString& tag) const
    {
        for (const NameString& t : Tags)
            if (t == tag)
                return true;
        return false;
    }
    uint32_t GetStepCount() const { return Steps; }
    bool IsPlaying() const { return Playing; }

    // ---- The night's music and ambience.
    void ClearTags() { Tags.Reset(); }
    // Stops the voice (negative: the music voice) with the fade.
    void StopMusic(int32_t voice, float fade)
    {
        (void)voice;
        (void)fade;
        Playing = false;
    }
    // The ambience entry joins the ambience that plays.
    void AddAmbience(const NameString& entry)
    {
        if (!HasAmbience(entry))
            Ambience.Add(entry);
    }
    // Every ambience entry fades out and goes.
    void StopAmbience() { Ambience.Reset(); }
    bool HasAmbience(const NameString& entry) const
    {
        for (const NameString& e : Ambience)
            if (e == entry)
                return true;
        return false;
    }
    // The night's scavenging music starts; the voice, -1 when none started.
    int32_t PickScavengeMusic() { return -1; }

private:
    DynArray<NameString> Ambience;
    uint32_t Steps = 0;
    bool Playing = false;
    DynArray<NameString> Tags;
};

extern OstrakMusicDirector gOstrakMusicDirector;

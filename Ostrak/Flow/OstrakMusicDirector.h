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

private:
    uint32_t Steps = 0;
    bool Playing = false;
    DynArray<NameString> Tags;
};

extern OstrakMusicDirector gOstrakMusicDirector;

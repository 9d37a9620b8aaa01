// OstrakGuitarPlayerComponent: makes a character play the guitar. While the
// character runs an item action tagged "GuitarAction" it plays one track of
// the emotion configuration's guitar tracks that fits its player tags,
// holds the music director's music paused and carries the tag
// "GuitarPlayer". Listeners ask it whether the play is good enough to stay
// for. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class Entity;
class QVOstrakItemAction;

class OstrakGuitarPlayerComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakGuitarPlayerComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakGuitarPlayerComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // A track fits the player when its tags hold one of these.
    DynArray<NameString> PlayerTags;
    float ProbabilityOfGoodPlay = 0.5f;
};

class OstrakGuitarPlayerComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakGuitarPlayerComponent)
public:
    explicit OstrakGuitarPlayerComponent(OstrakGuitarPlayerComponentConfig* config = nullptr);
    // A track still sounding stops and gives the music back.
    ~OstrakGuitarPlayerComponent() override;

    const char* GetClassName() const override { return "OstrakGuitarPlayerComponent"; }
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    void StartPlaying();
    void StopPlaying();
    // False unless playing; then a draw of the shared generator against the
    // probability of a good play.
    bool CanListen() const;

    int32_t TrackSoundId = 0;
    bool Playing = false;

private:
    static bool IsGuitarAction(const QVOstrakItemAction* action);
    Entity* Owner() const;
    void StopTrack();

    const OstrakGuitarPlayerComponentConfig* GuitarConfig = nullptr;
};

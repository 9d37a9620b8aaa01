// Flow state 2, the morning. On entry it brings the game up to the new day:
// the timeline's memory holes (days a story skips) and the layers they show
// or hide, the dweller cap, the home's entities and the profile's day, the
// day clock, the night's diary summary, raids and visits, the scavenger who
// comes back, the story counters, the timeline's day events (or, on the
// first day, the game's dwellers and their initial parameters), the day's
// music and ambience and the radio. Its tick then plays eight timed steps:
// the day number, the fades, a camera glide from the entrance when a
// scavenger returns and the first day's intro camera, and goes on to the
// shelter day (state 3). The player may skip the later steps.
#pragma once

#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Ostrak/Flow/OstrakFlowState.h"

class OstrakGameEntity;
struct OstrakTimelineMemoryHoleDef;

class OstrakFlowStateDayBegin : public OstrakFlowState
{
public:
    // How long the morning waits before the day intro, how long the intro
    // shows and how long its frame stays (a skip ends the last two early).
    static constexpr float MORNING_SECONDS = 1.0f;
    static constexpr float DAY_INTRO_SECONDS = 2.5f;
    static constexpr float DAY_FRAME_SECONDS = 1.5f;
    // The markers' points are raised to the camera's eye line.
    static constexpr float MARKER_RAISE = 0.6f;
    // How long past the glide the morning waits for a returning scavenger
    // to come in before it goes on without.
    static constexpr float HOMECOMING_SLACK_SECONDS = 4.0f;

    OstrakFlowStateDayBegin() = default;
    ~OstrakFlowStateDayBegin() override = default;

    void Enter() override;
    void Tick() override;
    // The scene stands still while the day number and the fades show.
    bool RunsScene() const override { return Step > 3; }
    bool BlocksGameInput() const override { return true; }
    bool IsDuringIntro() const override { return Step < 8; }

    OstrakGameEntity* GetReturningScavenger() const { return ReturningScavenger.Get(); }
    bool IsBackFromScavenge() const { return BackFromScavenge; }
    const OstrakTimelineMemoryHoleDef* GetCurrentMemoryHole() const { return CurrentMemoryHole; }
    float GetGlideDuration() const { return GlideDuration; }
    float GetGlideTime() const { return GlideTime; }
    const Vector& GetEntrancePoint() const { return EntrancePoint; }
    const Vector& GetCameraMarkerPoint() const { return CameraMarkerPoint; }
    bool GetSkipRequested() const { return SkipRequested; }
    bool IsLookOnly() const { return LookOnly; }
    float GetMusicVolume() const { return MusicVolume; }

    // The HUD's day count toward a memory hole's last day; true once it is
    // done (at once without a HUD). Tests put their own in.
    static bool (*ShowDayNumber)(int32_t day, float elapsed);
    static bool DefaultShowDayNumber(int32_t day, float elapsed);
    // The side the next morning's step aside goes to (flipped before each
    // use, so the first is to the left); it carries over from morning to
    // morning so the dwellers do not all drift one way.
    static float StepAsideSign;

    // Starts (hidden false) or stops every live ambient sound entity that
    // lies on one of the own layers of the named layer group.
    static void SetLayerGroupAmbientSounds(const char* groupName, bool hidden);

    // The camera glide of a returning scavenger: from the entrance toward
    // the camera marker along x, zooming in, over GlideDuration.
    void BeginScavengerCameraGlide();
    // One step of the glide by the elapsed game time.
    void UpdateScavengerCameraGlide(float elapsed);
    // The glide's end; skipped: the camera and the scavenger jump to the
    // marker.
    void EndScavengerCameraGlide(bool skipped);

private:
    // Whether the morning's dark has been logged as begun: at the first
    // tick that moves the morning's time (an intro clip before it holds
    // the flow still).
    bool MorningDarkLogged = false;
    // Who comes back this morning: the scavenge return table's due record;
    // else a dweller named "Tumrel" (placed at the "Entrance"); else, with
    // nobody alive at home, the earliest record, the clock and the scene
    // moved on to its return. With nobody back and nobody out, every
    // dweller hears that the scavenging is over; with no adult left and
    // nobody out or visiting, the children leave the shelter.
    void SetupReturningScavenger();
    void ApplyMemoryHoles(float& progress);
    void ApplyLayerVisibility();
    void ApplyDwellerCap();
    void LogDayEvents();
    void ApplyFirstDay();
    void ApplyVariousOptions();
    void SendDwellersAside();
    // Whether the dwellers' mood has sunk far enough for the glide's music.
    static bool IsMoodLowForMusic();
    static void FadeEffectChannels(float target, float time);

    SafePointer<OstrakGameEntity> ReturningScavenger;
    bool BackFromScavenge = false;
    float GlideDuration = 6.0f;
    float GlideTime = 0.0f;
    Vector EntrancePoint = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    Vector CameraMarkerPoint = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    bool SkipRequested = false;
    float MusicVolume = 1.0f;
    // Points into the game's timeline, which outlives the state.
    const OstrakTimelineMemoryHoleDef* CurrentMemoryHole = nullptr;
    // Whether step 1 has logged the memory hole's event this morning.
    bool MemoryHoleEventLogged = false;
    // No game runs: the steps are not played (see Enter).
    bool LookOnly = false;
};

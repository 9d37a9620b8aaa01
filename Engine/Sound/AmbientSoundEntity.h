// AmbientSoundTemplate and AmbientSoundEntity: a scene object that plays one
// sound entry at its own position, either as a loop or again and again after
// random pauses (entity type ENTITY_AMBIENTSOUND, a compound). It starts by
// itself when the scene initialises it unless "ActiveAtStart" is cleared;
// scripts and the day flow start and stop it. Game thread only.
#pragma once

#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Scene/CompoundEntity.h"
#include "Engine/Scene/CompoundTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"

class AmbientSoundTemplate : public CompoundTemplate
{
    RTTI_DECLARE_CLASS(AmbientSoundTemplate)
public:
    // Entity type ENTITY_AMBIENTSOUND.
    AmbientSoundTemplate();

    const char* GetClassName() const override { return "AmbientSoundTemplate"; }
    const char* GetEntityClassName() const override { return "AmbientSoundEntity"; }
    Entity* CreateEntity() override;
    // Preloads the entry's sounds (a streamed entry loads nothing), then the
    // compound's dependencies.
    void LoadDependencies() override;

    NameString SoundEntry;
};

class AmbientSoundEntity : public CompoundEntity
{
    RTTI_DECLARE_CLASS(AmbientSoundEntity)
public:
    // The scheduled callback that plays the entry again.
    static constexpr int CALLBACK_REPEAT = 6;
    // Seconds a stopped entity's sounds fade out.
    static constexpr float STOP_FADE = 0.3f;

    AmbientSoundEntity() { SetTypeId(ENTITY_AMBIENTSOUND); }
    ~AmbientSoundEntity() override;

    // The compound's initialisation, then a start without playing when
    // "ActiveAtStart" is set.
    void OnInit() override;
    // Callback CALLBACK_REPEAT plays the entry again; others are the
    // entity's own.
    void OnScheduledCallback(int callbackId) override;

    // Nothing when started already. Otherwise plays now (when asked; a
    // looped entry then plays until stopped) and schedules the next play
    // after a random pause on the game clock.
    void Start(bool playNow = true);
    // Nothing when not started. Otherwise no further play is scheduled and
    // the entity's sounds fade out over STOP_FADE seconds.
    void Stop();
    bool IsPlaying() const { return Started; }

    // The pause before the next play: "Random delay" + "Random delay var" x
    // u, u drawn from the engine's congruential generator; false (and no
    // draw) when the entry does not exist.
    static bool DrawPause(const char* entryName, float& pause);

    // The entity as an ambient sound entity; null for any other kind.
    static AmbientSoundEntity* From(Entity* entity)
    {
        return entity && entity->GetTypeId() == ENTITY_AMBIENTSOUND ? static_cast<AmbientSoundEntity*>(entity)
                                                                     : nullptr;
    }

    bool ActiveAtStart = true;

private:
    const char* GetEntryName() const;
    void PlayEntry();
    // Plays nothing more after a looped entry; otherwise schedules the next
    // play when the entry exists.
    void ScheduleNext(bool afterPlay);

    bool Started = false;
};

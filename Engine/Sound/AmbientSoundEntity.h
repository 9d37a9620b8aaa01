// AmbientSoundEntity: a scene object that plays one ambient sound entry at
// its own position (entity type ENTITY_AMBIENTSOUND). Scripts and the game's
// flow start and stop it; this form keeps whether it plays, for the flow
// that switches the ambient sounds of a layer. Game thread only.
#pragma once

#include "Engine/Scene/CompoundEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"

class AmbientSoundEntity : public CompoundEntity
{
public:
    AmbientSoundEntity() { SetTypeId(ENTITY_AMBIENTSOUND); }
    ~AmbientSoundEntity() override;

    // The entity's sound plays (again, when it was stopped).
    void Start();
    // The entity's sound stops.
    void Stop();
    bool IsPlaying() const { return Playing; }

    // The entity as an ambient sound entity; null for any other kind.
    static AmbientSoundEntity* From(Entity* entity)
    {
        return entity && entity->GetTypeId() == ENTITY_AMBIENTSOUND ? static_cast<AmbientSoundEntity*>(entity)
                                                                     : nullptr;
    }

private:
    bool Playing = false;
};

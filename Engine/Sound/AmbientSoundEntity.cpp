#include "Engine/Sound/AmbientSoundEntity.h"

AmbientSoundEntity::~AmbientSoundEntity() = default;

void AmbientSoundEntity::Start() { Playing = true; }

void AmbientSoundEntity::Stop() { Playing = false; }

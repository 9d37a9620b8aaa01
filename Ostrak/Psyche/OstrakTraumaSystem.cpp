#include "Ostrak/Psyche/OstrakTraumaSystem.h"

#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Psyche/OstrakTraumaEffectData.h"
#include "Ostrak/Visits/OstrakDiary.h"

OstrakTraumaSystem gOstrakTraumaSystem;

RTTIPropertyManager* OstrakTraumaSystem::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakTraumaSystem, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "The dwellers' daily trauma check",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakTraumaSystem>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakTraumaSystem>))

void OstrakTraumaSystem::RegisterProperties(RTTIPropertyManager*) {}

void OstrakTraumaSystem::CommitSuicideOnScavenge(OstrakGameEntity* dweller)
{
    AssertionCheck(gOstrakGameDelegate.IsScavenge(), "gOstrakGameDelegate.IsScavenge()", __FILE__, __LINE__);
    gOstrakDiary.LogTraumaEffect(dweller, OSTRAK_TRAUMA_SUICIDE, OSTRAK_DIARY_GRAVE_EVENT, NameString::Null);
    gOstrakDiary.Locked = true;
    gOstrakScavengeReturnSystem.RemoveScavenger(dweller);
    gOstrakDiary.Locked = false;
    gOstrakGameDelegate.OnExitLocation();
}

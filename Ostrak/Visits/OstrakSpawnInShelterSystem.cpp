#include "Ostrak/Visits/OstrakSpawnInShelterSystem.h"

OstrakSpawnInShelterSystem gOstrakSpawnInShelterSystem;

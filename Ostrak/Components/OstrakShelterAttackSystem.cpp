#include "Ostrak/Components/OstrakShelterAttackSystem.h"

OstrakShelterAttackSystem gOstrakShelterAttackSystem;

#include "Ostrak/Visits/OstrakVisitsSystem.h"

OstrakVisitsSystem gOstrakVisitsSystem;

#include "Ostrak/Shelter/OstrakFieldOfVision.h"

OstrakFieldOfVision gOstrakFieldOfVision;

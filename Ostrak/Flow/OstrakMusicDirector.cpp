#include "Ostrak/Flow/OstrakMusicDirector.h"

OstrakMusicDirector gOstrakMusicDirector;

#include "Core/CoreConfig.h"

// The settings' registration with the reflection system sits beside the class
// once that system is in place.

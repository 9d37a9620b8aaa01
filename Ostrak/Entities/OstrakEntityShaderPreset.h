// Shader presets over an entity tree: the look of an entity and of every
// mesh entity below it (a ghost, a disabled look, back to normal). Game
// thread only.
#pragma once

class Entity;

// The entity and every descendant that is a mesh entity keep the preset as
// their custom temporary preset and select it. A null entity does nothing.
void SetShaderPresetRecursive(Entity* entity, const char* name);

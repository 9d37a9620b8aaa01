// Resource preload lists: a "ResList" file in "scenes", named after its
// scene, lists the textures, shaders, templates, fonts, sounds, streamable
// sounds, animations, voices and videos the scene uses. During a scene
// switch the loader thread reads it (ResourceManager::PreloadResourceList)
// and loads shaders, textures, animations, sounds and templates in that
// order, opening each next file ahead while the current one is parsed.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class FileReader;

// One listed resource: its name (templates: "templates/" and the path), the
// creation parameter and the flags ORed into the resource.
struct ResourceEntry
{
    RTTI_DECLARE_RECORD(ResourceEntry)

    NameString Name;
    uint32_t Parameter = 0;
    uint32_t Flags = 0;
};

class ResourceArray : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(ResourceArray)
public:
    DynArray<ResourceEntry> Resources;
};

class ResourceList : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(ResourceList)
public:
    ResourceArray Textures;
    ResourceArray Shaders;
    ResourceArray Templates;
    ResourceArray Fonts;
    ResourceArray Sounds;
    ResourceArray StreamableSounds;
    ResourceArray Animations;
    ResourceArray Voices;
    ResourceArray Videos;

    // Loads the listed shaders, textures, animations, sounds and templates
    // (in that order) on the calling thread, the loader thread in the game.
    void PreloadResources();
    // The loader thread's handler of an open list file: reads the list
    // (reported and skipped when it does not read) and preloads it.
    static void PreloadFromReader(FileReader& reader);
    // Makes the resource manager hand list files to PreloadFromReader.
    static void InstallPreloader();
};

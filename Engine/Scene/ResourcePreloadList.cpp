/*
 * Reads a scene's preload list and loads what it names, on the thread that calls it. A constant
 * initialised at start-up installs PreloadFromReader with the resource manager; that function
 * deserializes a list from the open reader and, if this succeeds, runs PreloadResources. From
 * there one pass per resource class takes a reference to each entry's resource, loads it and drops
 * the reference again. The RTTI registrations in the first half describe the list types to the
 * serializer.
 */
#include "Engine/Scene/ResourcePreloadList.h"

#include <chrono>
#include <cstdio>
#include <strings.h>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Sound/StreamingFileReader.h"
#include "Engine/Scene/TemplateManager.h"

// ResourceEntry is a record without the RTTIPropertiesBase base class, so its property manager is
// given the create and destroy functions here.
RTTI_IMPLEMENT_BUILDER(ResourceEntry, (void)0, "RTTIPropertiesBase", "One resource of a preload list",
                       (manager->CreateFunction = &RTTIRegistration::Create<ResourceEntry>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<ResourceEntry>,
                        manager->Inline = true))

void ResourceEntry::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Name", &ResourceEntry::Name, 0, nullptr, "Resource name");
    m->AddMemberProperty<RTTIPropertyUnsigned>("Parameter", &ResourceEntry::Parameter, 0, nullptr,
                                               "Creation parameter");
    m->AddMemberProperty<RTTIPropertyUnsigned>("Flags", &ResourceEntry::Flags, 0, nullptr,
                                               "Flags given to the resource");
}

RTTI_IMPLEMENT_CLASS(ResourceArray, RTTIPropertiesBase, "Resources of one class")

void ResourceArray::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ResourceEntry>>("Resources", &ResourceArray::Resources,
                                                                               0, nullptr, "Listed resources");
}

RTTI_IMPLEMENT_CLASS(ResourceList, RTTIPropertiesBase, "Resources a scene preloads")

void ResourceList::RegisterProperties(RTTIPropertyManager* m)
{
    // All nine arrays are registered so that the whole list can be read, but PreloadResources
    // walks only five: Fonts, StreamableSounds, Voices and Videos are not loaded from here.
    typedef ResourceList C;
    typedef RTTIPropertyEmbeddedObject<ResourceArray> Array;
    m->AddMemberProperty<Array>("Textures", &C::Textures, 0, nullptr, "");
    m->AddMemberProperty<Array>("Shaders", &C::Shaders, 0, nullptr, "");
    m->AddMemberProperty<Array>("Templates", &C::Templates, 0, nullptr, "");
    m->AddMemberProperty<Array>("Fonts", &C::Fonts, 0, nullptr, "");
    m->AddMemberProperty<Array>("Sounds", &C::Sounds, 0, nullptr, "");
    m->AddMemberProperty<Array>("StreamableSounds", &C::StreamableSounds, 0, nullptr, "");
    m->AddMemberProperty<Array>("Animations", &C::Animations, 0, nullptr, "");
    m->AddMemberProperty<Array>("Voices", &C::Voices, 0, nullptr, "");
    m->AddMemberProperty<Array>("Videos", &C::Videos, 0, nullptr, "");
}

namespace
{
const char TemplatePrefix[] = "templates/";
// The terminating zero is not counted: sizeof gives 11, the prefix has 10 characters.
const size_t TemplatePrefixLength = sizeof(TemplatePrefix) - 1;

// Each resource loads here; the next one's file is opened while it does.
void PreloadArray(const ResourceArray& array, uint32_t resourceClass)
{
    const DynArray<ResourceEntry>& entries = array.Resources;
    for (int k = 0; k < entries.Size(); ++k)
    {
        const ResourceEntry& entry = entries[k];
        // Null, for instance for an empty name, skips the entry without ending the pass.
        Resource* r = gResourceManager.GetResource(resourceClass, entry.Name.GetText(), entry.Parameter, true,
                                                   entry.Flags);
        // With entries A, B, C the first turn loads A with B pending, the second loads B with C
        // pending, and the last has no successor to announce.
        if (r && k + 1 < entries.Size())
        {
            const ResourceEntry& next = entries[k + 1];
            if (Resource* n = gResourceManager.GetResource(resourceClass, next.Name.GetText(), next.Parameter, true,
                                                           next.Flags))
            {
                // This has to come before EnsureLoaded: ResourceTexture::Load asks for the pending
                // preheat as soon as its own file is open.
                gResourceManager.SetNextResourceToPreheat(n);
                // The next turn asks for the same entry again and gets its own reference; ORing
                // the same flags in twice changes nothing.
                n->Release();
            }
        }
        if (r)
        {
            r->EnsureLoaded(false);
            r->Release();
        }
        StreamingFileReader::RefillAll(false);
    }
}

void PreloadShaders(const ResourceArray& array)
{
    for (const ResourceEntry& entry : array.Resources)
    {
        // The listed name with this device's shader options.
        char name[4096];
        // The name is copied because it is resolved in place, and the listed entry must stay as it
        // was read.
        std::snprintf(name, sizeof(name), "%s", entry.Name.GetTextSafe());
        gShaderManager.ResolveShaderName(name);
        if (Resource* r = gResourceManager.GetResource(1, name, entry.Parameter, true, entry.Flags))
        {
            r->EnsureLoaded(false);
            r->Release();
        }
        StreamingFileReader::RefillAll(false);
    }
}

void PreloadTemplates(const ResourceArray& array)
{
    for (const ResourceEntry& entry : array.Resources)
    {
        const char* name = entry.Name.GetText();
        // The prefix is matched without regard to case and cut off: "Templates/units/tank" asks
        // the manager for "units/tank". Entries without it are passed over.
        if (name && strncasecmp(name, TemplatePrefix, TemplatePrefixLength) == 0)
            if (EntityTemplate* t = gTemplateManager.AcquireTemplate(name + TemplatePrefixLength, false))
                // Loaded now and kept by its directory stub.
                t->ReleaseResourceReference();
        StreamingFileReader::RefillAll(false);
    }
}

// Installing is a side effect of initialising this constant, so no start-up code has to call it;
// the comma expression supplies the value.
const bool gPreloaderInstalled = (ResourceList::InstallPreloader(), true);
}  // namespace

void ResourceList::PreloadResources()
{
    GameConsole::Print(0, 3, "PreloadResources begin");
    // A steady clock keeps the measured time right even if the system time is changed during the
    // load.
    const auto start = std::chrono::steady_clock::now();
    PreloadShaders(Shaders);
    // The numbers are resource class indices and must agree with the manager's class tables.
    // Templates, class 4, go through the template manager instead.
    PreloadArray(Textures, 0);
    PreloadArray(Animations, 2);
    PreloadArray(Sounds, 5);
    PreloadTemplates(Templates);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    GameConsole::Print(0, 3, "PreloadResources end. Time: %f", seconds);
}

void ResourceList::PreloadFromReader(FileReader& reader)
{
    (void)gPreloaderInstalled;
    // The list lives only for this call; it holds names and numbers, not the loaded resources.
    ResourceList list;
    if (list.SolidDeserializeFromFileReader(reader, SERIALIZATIONFLAG_LOADINGTHREAD))
        list.PreloadResources();
}

void ResourceList::InstallPreloader()
{
    ResourceManager::SetResourceListPreloader(&ResourceList::PreloadFromReader);
}

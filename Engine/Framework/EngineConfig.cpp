/*
 * Describes the engine's settings to the property system and implements the operations that have
 * rules of their own. A load that fails is rolled back, volumes outside their range fall back to
 * the project's defaults, key binds stay sorted by key code, and each input mode has a control
 * list that grows on demand. The control methods reach their list through ControlList, which
 * checks the mode. A change of graphics quality leaves through a handler that some other system
 * installs.
 */
#include "Engine/Framework/EngineConfig.h"

#include <cstring>

#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Framework/MobileDeviceEntry.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/StringManager.h"

// Element count of a fixed array, spelled as the assertion reports it.
#ifndef _countof
#define _countof(array) (sizeof(array) / sizeof((array)[0]))
#endif

namespace
{
// Null until a handler is installed; quality changes made before then are stored but trigger
// nothing.
RendererConfigContainer::ApplySettingsHandler ApplySettings = nullptr;

// The casts only satisfy the parameter type of the property calls. The name tables remain constant
// and must not be written through the result.
char** ValueNames(const char* const* names) { return const_cast<char**>(names); }

// Both ends count as valid, so a muted 0 is a real choice. The unset value -1 fails the test, and
// so does NaN, because every comparison with it is false.
bool IsVolume(float value) { return value >= 0.0f && value <= 1.0f; }
}  // namespace

// Null when there is no core configuration or when it is of another class, so callers have to test
// the result, as CloudKeyValueStore::IsAvailable does.
EngineConfig* GetEngineConfig() { return dynamic_cast<EngineConfig*>(GetCoreConfig()); }

// ---------------------------------------------------------------------------
// RendererConfigContainer

RTTI_IMPLEMENT_CLASS(RendererConfigContainer, RTTIPropertiesBase, "Graphics settings")

void RendererConfigContainer::RegisterProperties(RTTIPropertyManager* m)
{
    typedef RendererConfigContainer R;
    // OnPropertyChanged compares against this exact text; renaming the property here alone would
    // stop quality changes from reaching the handler.
    m->AddEnumProperty("GFX quality level", &R::GFXQualityLevel, 0, ValueNames(gQualityLevelNames),
                       "Graphics quality; the device table overrides it at start-up");
    m->AddFloatProperty("Semi resolution screen scale", &R::SemiResolutionScreenScale, 0, nullptr,
                        "Render resolution factor");
    m->AddFloatProperty("Brightness", &R::Brightness, 0, nullptr, "Brightness, 0 to 1");
    // The number passed with a group is how many of the properties registered after it belong to
    // it: eight here, from "GPU Sync" to "Enable outlines". Adding, removing or moving a property
    // means adjusting the count of its group.
    m->AddGroupProperty("Rendering options", 8, 0, "Rendering options");
    m->AddBoolProperty("GPU Sync", &R::GPUSync, 0, nullptr, "Wait for the GPU each frame");
    m->AddBoolProperty("VSync", &R::VSync, 0, nullptr, "Vertical sync");
    m->AddBoolProperty("Enable shadow map", &R::EnableShadowMap, 0, nullptr, "Shadow map");
    m->AddBoolProperty("Enable shadow map filtering", &R::EnableShadowMapFiltering, 0, nullptr,
                       "Filtered shadow map");
    m->AddEnumProperty("Shadow map size", &R::ShadowMapSize, 0, nullptr, "Shadow map side in texels");
    m->AddBoolProperty("Enable full screen effects", &R::EnableFullScreenEffects, 0, nullptr, "Postprocess");
    m->AddBoolProperty("Enable refraction", &R::EnableRefraction, 0, nullptr, "Refraction");
    m->AddBoolProperty("Enable outlines", &R::EnableOutlines, 0, nullptr, "Outline pass");
    m->AddGroupProperty("Rendering debug options", 3, 0, "Rendering debug options");
    m->AddBoolProperty("Display shadow debug info", &R::DisplayShadowDebugInfo, 0, nullptr, "Shadow map view");
    m->AddBoolProperty("Display shadow cascades debug", &R::DisplayShadowCascadesDebug, 0, nullptr,
                       "Shadow cascades view");
    m->AddBoolProperty("Display entity names", &R::DisplayEntityNames, 0, nullptr, "Entity names");
}

void RendererConfigContainer::OnPropertyChanged(const char* propertyName)
{
    // A null name is treated as "anything may have changed" and applies the settings too. A change
    // to any other named property, such as "Brightness", does not call the handler.
    if ((!propertyName || std::strcmp(propertyName, "GFX quality level") == 0) && ApplySettings)
        ApplySettings();
}

void RendererConfigContainer::SetApplySettingsHandler(ApplySettingsHandler handler) { ApplySettings = handler; }

RendererConfigContainer::ApplySettingsHandler RendererConfigContainer::GetApplySettingsHandler() { return ApplySettings; }

// ---------------------------------------------------------------------------
// KeyBindDef, ControlEntry

RTTI_IMPLEMENT_RECORD(KeyBindDef, "A console command bound to a key")

void KeyBindDef::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty("Key code", &KeyBindDef::KeyCode, 0, nullptr, "Key code");
    m->AddMemberProperty<RTTIPropertyString>("Command string", &KeyBindDef::CommandString, 0, nullptr,
                                             "Console command");
}

KeyBindDef::KeyBindDef(const KeyBindDef& other) : KeyCode(other.KeyCode)
{
    // Each record owns its text and frees it in the destructor, so a copy needs its own; a shared
    // pointer would be freed twice. KeyBinds relies on this when BindKey inserts a local record.
    RTTIOwnedText::Assign(CommandString, other.CommandString);
}

KeyBindDef& KeyBindDef::operator=(const KeyBindDef& other)
{
    // Keeps the text from being assigned from itself.
    if (this != &other)
    {
        KeyCode = other.KeyCode;
        RTTIOwnedText::Assign(CommandString, other.CommandString);
    }
    return *this;
}

KeyBindDef::~KeyBindDef() { RTTIOwnedText::Free(CommandString); }

RTTI_IMPLEMENT_RECORD(ControlEntry, "Key or button codes of one control")

void ControlEntry::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty("Primary", &ControlEntry::Primary, 0, nullptr, "Primary key or button code");
    m->AddEnumProperty("Secondary", &ControlEntry::Secondary, 0, nullptr, "Secondary key or button code");
}

// ---------------------------------------------------------------------------
// EngineConfig

RTTI_IMPLEMENT_BUILDER(EngineConfig, CoreConfig::BuildPropertyManager(), "CoreConfig", "Engine settings",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "CoreConfig", &RTTIRegistration::CreateForFactory<EngineConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<EngineConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<EngineConfig>,
                        manager->SetClassVersion(2)))

RTTIPropertyManager* EngineConfig::GetPropertyManager() const { return BuildPropertyManager(); }

void EngineConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef EngineConfig E;
    m->AddMemberProperty<RTTIPropertyString>("Repository path", &E::RepositoryPath, 34, nullptr,
                                             "Root directory of the data; the bundle when unset");
    m->AddGroupProperty("Input", 5, 0, "Input");
    m->AddFloatProperty("Mouse sensitivity", &E::MouseSensitivity, 0, nullptr, "Mouse sensitivity");
    m->AddBoolProperty("Invert mouse", &E::InvertMouse, 0, nullptr, "Invert the mouse");
    m->AddEnumProperty("Input mode", &E::InputMode, 0, nullptr, "Active input mode");
    m->AddBoolProperty("XController vibrations", &E::XControllerVibrations, 0, nullptr,
                       "The user allows gamepad vibration");
    m->AddBoolProperty("Steam controller in editor", &E::SteamControllerInEditor, 0, nullptr,
                       "Steam controller in the editor");
    m->AddGroupProperty("Renderer", 2, 0, "Renderer");
    m->AddBoolProperty("Full screen mode", &E::FullScreenMode, 0, nullptr, "Full screen");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<RendererConfigContainer>>(
        "Renderer config", &E::RendererConfig, 0, nullptr, "Graphics settings");
    m->AddGroupProperty("Sound", 3, 0, "Sound");
    m->AddFloatProperty("Music volume", &E::MusicVolume, 0, nullptr, "0 to 1; -1 not chosen yet");
    m->AddFloatProperty("SFX volume", &E::SFXVolume, 0, nullptr, "0 to 1; -1 not chosen yet");
    m->AddFloatProperty("Voice volume", &E::VoiceVolume, 0, nullptr, "0 to 1; -1 not chosen yet");
    m->AddGroupProperty("Network", 2, 0, "Network");
    m->AddEnumProperty("Port", &E::Port, 0, nullptr, "Network port");
    m->AddBoolProperty("EnableCloud", &E::EnableCloud, 0, nullptr, "The user allows cloud storage");
    m->AddGroupProperty("Language", 3, 0, "Language");
    m->AddEnumProperty("Text language", &E::TextLanguage, 0, ValueNames(gLanguageNames), "Language of the texts");
    m->AddEnumProperty("Voice language", &E::VoiceLanguage, 0, ValueNames(gLanguageNames),
                       "Language of the voices");
    m->AddMemberProperty<RTTIPropertyUnsignedChar>("Subtitle mode", &E::SubtitleMode, 2, nullptr,
                                                   "0 default, 1 on, 2 off");
    m->AddGroupProperty("Debug", 8, 0, "Debug");
    m->AddBoolProperty("Render triggers", &E::RenderTriggers, 0, nullptr, "Draw triggers");
    m->AddBoolProperty("Render pathfinder debug", &E::RenderPathfinderDebug, 0, nullptr, "Draw paths");
    m->AddMemberProperty<RTTIPropertyString>("Active configuration profiles", &E::ActiveConfigurationProfiles, 0,
                                             nullptr, "Free text for the scripts");
    m->AddBoolProperty("Try to load templates and textures from Mobile subdir", &E::TryToLoadFromMobileSubdir, 0,
                       nullptr, "Mobile data subdirectory");
    // Goes through the getter and setter instead of a member offset, so reads and writes by the
    // property system run the same code as other callers.
    m->AddAccessorProperty<RTTIPropertyGUID, E>("UserGUID", &E::GetUserGUID, &E::SetUserGUID, 0, nullptr,
                                                 "Identifier of the user");
    m->AddBoolProperty("UserGUID established", &E::UserGUIDEstablished, 0, nullptr, "UserGUID was chosen");
    m->AddMemberProperty<RTTIPropertyString>("PhysX debugger IP", &E::PhysXDebuggerIP, 0, nullptr,
                                             "Physics debugger address");
    m->AddBoolProperty("Rich BT debug output", &E::RichBTDebugOutput, 0, nullptr, "Behaviour tree debug output");
    // Applies to the property added last, "Rich BT debug output", so nothing may be registered
    // between the two. The value matches the class version set in the builder above.
    m->SetLastPropertyVersion(2);
    m->AddGroupProperty("Controls", 5, 0, "Controls");
    static const char* const controlNames[4] = {"GamePad Control", "Mouse Control", "Keyboard Control",
                                                "DIPad Control"};
    // The position of a name in controlNames is the mode number used everywhere else: 0 gamepad, 1
    // mouse, 2 keyboard, 3 DIPad. Reordering the names would attach lists to the wrong mode.
    for (uint32_t mode = 0; mode < 4; ++mode)
    {
        auto* list = new RTTIPropertyDynarrayOfEmbeddedObjects<ControlEntry>(controlNames[mode], 0, nullptr,
                                                                            "Control list of the input mode");
        // The lists are elements of one array and have no member pointers of their own, so the
        // offset is worked out by hand. For mode 2 it is the start of ControlDefinition plus two
        // DynArray sizes.
        list->SetOffset(RTTIMemberOffset(&E::ControlDefinition) +
                        static_cast<uint32_t>(sizeof(DynArray<ControlEntry>) * mode));
        m->AddProperty(list);
    }
    m->AddEnumProperty("Control established", &E::ControlEstablished, 0, nullptr,
                       "Marks the layout of the control lists");
    m->AddGroupProperty("Misc", 5, 0, "Misc");
    m->AddBoolProperty("Console show commands", &E::ConsoleShowCommands, 0, nullptr, "Echo console commands");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<KeyBindDef>>("Key binds", &E::KeyBinds, 0, nullptr,
                                                                           "Commands bound to keys");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<StringHistoryContainer>>("Console history", &E::ConsoleHistory,
                                                                            0, nullptr, "Console command history");
    m->AddMemberProperty<RTTIPropertyStaticBitVector>("In game profilers", &E::InGameProfilers, 0, nullptr,
                                                      "Profiler counters enabled in binary-data mode", 3u);
    m->AddMemberProperty<RTTIPropertyStaticBitVector>("Editor profilers", &E::EditorProfilers, 0, nullptr,
                                                      "Profiler counters enabled otherwise", 3u);
    m->AddGroupProperty("Custom", 4, 0, "Custom");
    static const char* const customNames[4] = {"CustomParam0", "CustomParam1", "CustomParam2", "CustomParam3"};
    // Each element takes four bytes, so CustomParam3 lies 12 bytes after the start of the array.
    // The element type must stay four bytes wide for this to hold.
    for (uint32_t i = 0; i < 4; ++i)
        m->AddEnumProperty(customNames[i], RTTIMemberOffset(&E::CustomParam) + static_cast<uint32_t>(4 * i), 2,
                           nullptr, "Free number for the scripts");
    m->AddGroupProperty("iPhone", 1, 0, "iPhone");
    m->AddEnumProperty("Push notifications", &E::PushNotifications, 0, nullptr, "Kept and saved");
}

EngineConfig::EngineConfig() {}

EngineConfig::~EngineConfig()
{
    // Only the directly held texts need freeing here; the commands in KeyBinds are released by the
    // destructor of each record.
    RTTIOwnedText::Free(RepositoryPath);
    RTTIOwnedText::Free(ActiveConfigurationProfiles);
    RTTIOwnedText::Free(PhysXDebuggerIP);
}

bool EngineConfig::LoadFromSolidFile(const char* path, const char* extension, const char* directory, uint32_t flags)
{
    // A read that fails half-way must not leave half a configuration: keep a
    // copy of the settings and put it back.
    DynArray<char> snapshot;
    // Serializing runs twice: without a buffer it only reports the size needed, then it fills the
    // buffer. The settings must not change between the two calls, or the size would no longer fit.
    snapshot.Resize(static_cast<int>(SolidSerialize(nullptr, 0)));
    SolidSerialize(snapshot.GetData(), 0);
    if (CoreConfig::LoadFromSolidFile(path, extension, directory, flags))
        return true;
    // Overwrites whatever the failed read had already changed. The result is still false, so the
    // caller learns that the file was not used although the object is intact.
    SolidDeserialize(snapshot.GetData(), snapshot.GetData() + snapshot.Size(), 0);
    return false;
}

void EngineConfig::RepairVolumes(const ProjectConfig& project)
{
    // Each volume is judged alone: with SFX at -1 and music at 0.4, only SFX takes the project's
    // default. The project settings should therefore be loaded before this is called.
    if (!IsVolume(SFXVolume))
        SFXVolume = project.DefaultSoundVolume;
    if (!IsVolume(MusicVolume))
        MusicVolume = project.DefaultMusicVolume;
    if (!IsVolume(VoiceVolume))
        VoiceVolume = project.DefaultSpeechVolume;
}

// Adds, replaces or, with a null command, removes the bind of a key. The binary search needs
// KeyBinds in ascending key code order, which inserting at the found position preserves.
void EngineConfig::BindKey(uint32_t keyCode, const char* command)
{
    // The first entry with a greater key code; the one before it is the candidate.
    int low = 0;
    int high = KeyBinds.Size();
    while (low < high)
    {
        const int middle = (low + high) / 2;
        // Equal codes move low past the match, so a match ends up at low - 1. With codes 5, 9, 14
        // and key 9, low goes from 0 to 2 and entry 1 is the match; key 10 also ends at 2, finds 9
        // before it, and is inserted between 9 and 14.
        if (KeyBinds[middle].KeyCode <= keyCode)
            low = middle + 1;
        else
            high = middle;
    }
    if (low > 0 && KeyBinds[low - 1].KeyCode == keyCode)
    {
        if (command)
            RTTIOwnedText::Assign(KeyBinds[low - 1].CommandString, command);
        else
            KeyBinds.Remove(low - 1);
        return;
    }
    // Removing a bind that does not exist is a quiet no-op.
    if (!command)
        return;
    KeyBindDef bind;
    bind.KeyCode = keyCode;
    RTTIOwnedText::Assign(bind.CommandString, command);
    // The list keeps its own copy of the record; the local one frees its text on return.
    KeyBinds.Insert(low, bind);
}

void EngineConfig::RemoveAllKeyBinds() { KeyBinds.Reset(); }

DynArray<ControlEntry>* EngineConfig::ControlList(uint32_t mode)
{
    // The mode is unsigned, so this one comparison covers the whole range. Callers get null for a
    // bad mode and must handle it.
    if (!BR_CHECK(mode<_countof(ControlDefinition)))
        return nullptr;
    return &ControlDefinition[mode];
}

const DynArray<ControlEntry>& EngineConfig::GetControlList(uint32_t mode) const
{
    // A bad mode yields this shared empty list, so callers can always use the reference. It is
    // static because the reference has to outlive the call.
    static const DynArray<ControlEntry> none;
    // The cast only lets the const getter reuse the mode check; ControlList itself changes
    // nothing.
    DynArray<ControlEntry>* list = const_cast<EngineConfig*>(this)->ControlList(mode);
    return list ? *list : none;
}

void EngineConfig::RemoveAllControls(uint32_t mode)
{
    if (DynArray<ControlEntry>* list = ControlList(mode))
        list->Reset();
}

void EngineConfig::GetControl(uint32_t mode, int index, uint32_t& primary, uint32_t& secondary) const
{
    // Cleared first, so a bad mode or an index outside the list reads as code 0 for both.
    primary = secondary = 0;
    const DynArray<ControlEntry>& list = GetControlList(mode);
    if (index >= 0 && index < list.Size())
    {
        primary = list[index].Primary;
        secondary = list[index].Secondary;
    }
}

namespace
{
// Returns the entry at the index, lengthening the list when needed, or null for a missing list or
// a negative index. The pointer goes into the list's storage, so use it before the list changes
// size again.
ControlEntry* GrowToIndex(DynArray<ControlEntry>* list, int index)
{
    if (!list || !BR_CHECK(index >= 0))
        return nullptr;
    if (index >= list->Size())
    {
        const int old = list->Size();
        list->Resize(index + 1);
        // Gives every new entry its default codes, including those skipped over. With 2 entries
        // and index 5, the list grows to 6 and entries 2 to 5 are reset, while 0 and 1 keep their
        // codes.
        for (int i = old; i <= index; ++i)
            (*list)[i] = ControlEntry();
    }
    return &(*list)[index];
}
}  // namespace

void EngineConfig::SetPrimaryControl(uint32_t mode, int index, uint32_t code)
{
    // Only the primary code is written; an existing entry keeps its secondary one. The two setters
    // can thus be called in either order for the same index.
    if (ControlEntry* entry = GrowToIndex(ControlList(mode), index))
        entry->Primary = code;
}

void EngineConfig::SetSecondaryControl(uint32_t mode, int index, uint32_t code)
{
    if (ControlEntry* entry = GrowToIndex(ControlList(mode), index))
        entry->Secondary = code;
}

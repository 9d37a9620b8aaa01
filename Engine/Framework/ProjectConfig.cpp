/*
 * Describes each project setting to the property system by name, type and member, and keeps the
 * one settings object consistent while it is loaded, changed and released. Loading goes through a
 * snapshot, so a failed read can be undone before the caller hears of it. A change arrives by
 * property name: the string manager or the renderer's sync point reacts first, then the registered
 * listeners. The font and sound pool lookups at the end read the loaded values without changing
 * them. Shader names and owned texts need care in order, since releasing the data empties them and
 * a reset puts just the shader names back.
 */
#include "Engine/Framework/ProjectConfig.h"

#include <strings.h>

#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/StringManager.h"
#include "iPhone/PlatformEnvironment.h"

namespace
{
// Null until a handler is installed, so the call in NotifyPropertyChanged tests it first. It is
// shared by the whole file and not a member, because the setter is static.
ProjectConfig::SyncPointHandler RendererSyncPoint = nullptr;

// In these three tables a name's index is the value it stands for: "MOBILE" is at 1, as
// VISUALIZATION_MOBILE is 1. Reordering a table changes what stored numbers mean. The closing null
// marks the end, as the tables are handed over without a count.
const char* const VisualizationModeNames[] = {"PC_CONSOLE", "MOBILE", nullptr};
const char* const SubtitleModeNames[] = {"Default", "On", "Off", nullptr};
const char* const TextureScaleNames[] = {"1:1", "1:2", "1:4", "1:8", "1:16", nullptr};

// The cast exists just to fit the parameter type of AddEnumProperty. The names are string
// literals, so nothing may write through the result.
char** ValueNames(const char* const* names) { return const_cast<char**>(names); }
}  // namespace

// ---------------------------------------------------------------------------
// FontReplacement

RTTI_IMPLEMENT_BUILDER(FontReplacement, (void)0, "RTTIPropertiesBase", "A font used instead of another",
                       (manager->CreateFunction = &RTTIRegistration::Create<FontReplacement>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<FontReplacement>,
                        manager->Inline = true))

void FontReplacement::RegisterProperties(RTTIPropertyManager* m)
{
    typedef FontReplacement F;
    // The record holds a slot number but shows a language name; the two accessors convert between
    // them, so the number itself is never exposed as a property.
    m->AddAccessorProperty<RTTIPropertyString, F>("Language", &F::GetLanguageText, &F::SetLanguageText, 0, nullptr,
                                                  "Language name");
    // This goes through SetOriginal so that the name is folded to lower case on the way in.
    // "Replacement" below is bound straight to its member and keeps its spelling.
    m->AddAccessorProperty<RTTIPropertyNameString, F>("Original", &F::GetOriginal, &F::SetOriginal, 0, nullptr,
                                                      "Font to replace");
    m->AddNameStringProperty("Replacement", &F::Replacement, 0, nullptr, "Font used instead");
    m->AddFloatProperty("Scale", &F::Scale, 0, nullptr, "Overall size factor");
    m->AddFloatProperty("ScaleX", &F::ScaleX, 0, nullptr, "Horizontal size factor");
    m->AddFloatProperty("ScaleY", &F::ScaleY, 0, nullptr, "Vertical size factor");
    m->AddFloatProperty("OffsetX", &F::OffsetX, 0, nullptr, "Glyph offset");
    m->AddFloatProperty("OffsetY", &F::OffsetY, 0, nullptr, "Glyph offset");
    // With a null name table the enum property serves for a plain unsigned number, here and for
    // the budgets and limits of ProjectConfig.
    m->AddEnumProperty("Granularity", &F::Granularity, 0, nullptr, "Size step of the replacement");
    m->AddEnumProperty("MaxSize", &F::MaxSize, 0, nullptr, "Largest size, 0 = no limit");
    m->AddFloatProperty("LineSpacingScale", &F::LineSpacingScale, 0, nullptr, "Line spacing factor");
}

// Hands out the address of an entry in the shared name table, not a copy, so the caller must not
// change or free the text. The range test matters because SetLanguageText stores LANGUAGE_COUNT
// for an unknown name, and that value must not be used as an index here.
char* const* FontReplacement::GetLanguageText() const
{
    return const_cast<char* const*>(&gLanguageNames[Language < LANGUAGE_COUNT ? Language : LANGUAGE_CURRENT]);
}

void FontReplacement::SetLanguageText(char* const* text)
{
    // The no-match value is stored before the search, so a null or unknown text does not leave the
    // previous language in place. The pointer "text" itself must be valid; just the string it
    // points to may be null.
    Language = LANGUAGE_COUNT;
    for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
        if (*text && strcasecmp(*text, gLanguageNames[slot]) == 0)
        {
            // The slot is the index in the name table, and the first match ends the search.
            Language = slot;
            return;
        }
}

void FontReplacement::SetOriginal(const NameString* name)
{
    // Just the ASCII letters A to Z are folded, whatever the locale: "Arial" becomes "arial",
    // while bytes of accented characters pass unchanged. GetFontReplacement does no folding of its
    // own, so a name stored in mixed case could miss a lower-case request.
    DynArray<char> lower;
    for (const char* p = name->GetTextSafe(); *p; ++p)
        lower.Add((*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p + ('a' - 'A')) : *p);
    // The loop stops before the terminator, so it is added here; NameString reads the buffer as a
    // C string. An empty name gives a buffer holding just this zero.
    lower.Add(0);
    Original = NameString(lower.GetData());
}

// ---------------------------------------------------------------------------
// ProjectConfig

RTTI_IMPLEMENT_CLASS(ProjectConfig, RTTIPropertiesBase, "Project settings")

// Built after the descriptions above, with the defaults.
ProjectConfig gProjectConfig;

// NotifyPropertyChanged compares against the exact strings "Default language" and "Use cascaded
// shadow maps", so renaming either one here means changing it there too. The listeners and the
// three aspect ratio members are not registered: they are run-time state, not settings.
void ProjectConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ProjectConfig P;
    m->AddMemberProperty<RTTIPropertyString>("Default scene", &P::DefaultScene, 2, nullptr,
                                             "Scene requested after start-up");
    m->AddFloatProperty("Default asset import scale", &P::DefaultAssetImportScale, 0, nullptr, "Import scale");
    m->AddMemberProperty<RTTIPropertyString>("Executable file name", &P::ExecutableFileName, 0, nullptr,
                                             "Executable name");
    // A bit mask, not one choice, hence no name table. The default clears bits 0, 1 and 3, which
    // gives 0xFFFFFFF4.
    m->AddEnumProperty("Language mask", &P::LanguageMask, 0, nullptr, "Bit n: language slot n is available");
    m->AddEnumProperty("Default language", &P::DefaultLanguage, 0, ValueNames(gLanguageNames),
                       "Language when the system's is not available");
    // The order of the records counts: GetFontReplacement takes the first one that fits, so a
    // later record for the same language and font has no effect.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<FontReplacement>>(
        "Font replacement", &P::FontReplacements, 0, nullptr, "Per-language font substitutions");
    m->AddMemberProperty<RTTIPropertyString>("Default delegate tag", &P::DefaultDelegateTag, 0, nullptr,
                                             "Delegate tag");
    m->AddEnumProperty("Visualization mode", &P::VisualizationMode, 0, ValueNames(VisualizationModeNames),
                       "PC or mobile");
    m->AddMemberProperty<RTTIPropertyString>("Distribution tag", &P::DistributionTag, 0, nullptr,
                                             "Tag of this distribution");
    m->AddNameStringProperty("Distribution Server Starting Adress", &P::DistributionServerStartingAddress, 0,
                             nullptr, "Distribution server");
    m->AddNameStringProperty("Distribution Server Subnet Mask", &P::DistributionServerSubnetMask, 0, nullptr,
                             "Distribution server");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Scene variations", &P::SceneVariations, 0,
                                                                       nullptr, "Names of the scene variations");

    // The number after a group's name equals the count of properties registered for it below,
    // three here. The other groups keep the same rule, so adding or removing a property means
    // adjusting its group's number.
    m->AddGroupProperty("EngineConfigCustomization", 3, 0, "Defaults of the user settings");
    m->AddEnumProperty("Text language", &P::TextLanguage, 0, ValueNames(gLanguageNames), "Initial text language");
    m->AddEnumProperty("Voice language", &P::VoiceLanguage, 0, ValueNames(gLanguageNames), "Initial voice language");
    m->AddEnumProperty("Subtitle mode", &P::SubtitleMode, 0, ValueNames(SubtitleModeNames), "Initial subtitle mode");

    m->AddGroupProperty("Input", 3, 0, "Input");
    m->AddBoolProperty("Enable controller", &P::EnableController, 0, nullptr, "Game controllers are used");
    m->AddBoolProperty("Enable controller vibrations", &P::EnableControllerVibrations, 0, nullptr,
                       "Vibration allowed");
    m->AddFloatProperty("XBox controller dead zone", &P::XBoxControllerDeadZone, 0, nullptr, "Dead zone");

    m->AddGroupProperty("Editor", 8, 0, "Editor");
    m->AddFloatProperty("Editor FOV", &P::EditorFOV, 0, nullptr, "Editor field of view in degrees");
    m->AddFloatProperty("Editor near plane", &P::EditorNearPlane, 0, nullptr, "Editor near plane");
    m->AddFloatProperty("Editor far plane", &P::EditorFarPlane, 0, nullptr, "Editor far plane");
    m->AddFloatProperty("Editor helper scale", &P::EditorHelperScale, 0, nullptr, "Size of entity-set markers");
    m->AddFloatProperty("Editor zoom speed scale", &P::EditorZoomSpeedScale, 0, nullptr, "Zoom speed");
    m->AddFloatProperty("Editor camera speed scale", &P::EditorCameraSpeedScale, 0, nullptr, "Camera speed");
    m->AddEnumProperty("First ID of project specific templates", &P::FirstProjectTemplateID, 0, nullptr,
                       "Template ids");
    m->AddEnumProperty("Last ID of project specific templates", &P::LastProjectTemplateID, 0, nullptr,
                       "Template ids");

    // The seven are five plain values and the two outline records; an embedded record counts as
    // one property however many fields it has.
    m->AddGroupProperty("Shadows", 7, 0, "Shadows");
    m->AddFloatProperty("Filter kernel size", &P::FilterKernelSize, 0, nullptr, "Shadow filter kernel");
    m->AddFloatProperty("Depth bias", &P::DepthBias, 0, nullptr, "Depth bias");
    m->AddFloatProperty("Slope depth bias", &P::SlopeDepthBias, 0, nullptr, "Slope depth bias");
    m->AddBoolProperty("Use cascaded shadow maps", &P::UseCascadedShadowMaps, 0, nullptr, "Cascaded shadow maps");
    m->AddFloatProperty("Cascaded shadow maps alpha (0-1)", &P::CascadedShadowMapsAlpha, 0, nullptr,
                        "Blend of the cascades");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OutlineParams>>("Outline", &P::Outline, 0x400000, nullptr,
                                                                    "Outline colours of the game view");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OutlineParams>>("UI outline", &P::UIOutline, 0x400000, nullptr,
                                                                    "Outline colours of the UI");

    m->AddGroupProperty("Various effects", 1, 0, "Various effects");
    m->AddFloatProperty("Effect softness distance", &P::EffectSoftnessDistance, 0, nullptr, "Effect softness");

    // Seven properties before the loop, four from the loop and three after it make the fourteen.
    m->AddGroupProperty("Rendering features", 14, 0, "Rendering features");
    m->AddBoolProperty("Fake shadows", &P::FakeShadows, 0, nullptr, "Fake shadows");
    m->AddBoolProperty("Outlines", &P::Outlines, 0, nullptr, "Outline pass available");
    m->AddBoolProperty("Post upscale depth/stencil", &P::PostUpscaleDepthStencil, 0, nullptr, "Display setting");
    m->AddFloatProperty("Lightmap texel density", &P::LightmapTexelDensity, 0, nullptr, "Lightmap density");
    m->AddNameStringProperty("Postprocess shader", &P::PostprocessShader, 0, nullptr, "Postprocess chain");
    m->AddNameStringProperty("Glow source shader", &P::GlowSourceShader, 0, nullptr, "Postprocess chain");
    m->AddNameStringProperty("Glow source shader options", &P::GlowSourceShaderOptions, 0, nullptr,
                             "Postprocess chain");
    static const char* const paramNames[4] = {"Postprocess param 1", "Postprocess param 2", "Postprocess param 3",
                                              "Postprocess param 4"};
    // A member pointer cannot name a single array element, so each vector is registered by byte
    // offset: the array's own offset plus i times the size of a Vector. The loop bound must agree
    // with both paramNames and the length of PostprocessParams.
    for (uint32_t i = 0; i < 4; ++i)
        m->AddVectorProperty(paramNames[i],
                             RTTIMemberOffset(&P::PostprocessParams) + static_cast<uint32_t>(sizeof(Vector) * i), 0,
                             nullptr, "Default postprocess parameter");
    m->AddNameStringProperty("Mobile Outline shader", &P::MobileOutlineShader, 0, nullptr,
                             "Outline composition shader");
    m->AddFloatProperty("Mobile Outline margin offset", &P::MobileOutlineMarginOffset, 0, nullptr,
                        "Outline postprocess");
    m->AddBoolProperty("Glow clamping", &P::GlowClamping, 0, nullptr, "Postprocess chain");

    m->AddGroupProperty("Default volumes", 4, 0, "Default volumes");
    m->AddFloatProperty("Default sound volume", &P::DefaultSoundVolume, 0, nullptr, "Default SFX volume");
    m->AddFloatProperty("Default music volume", &P::DefaultMusicVolume, 0, nullptr, "Default music volume");
    m->AddFloatProperty("Default speech volume", &P::DefaultSpeechVolume, 0, nullptr, "Default voice volume");
    m->AddBoolProperty("Scale sounds position by screen aspect ratio", &P::ScaleSoundsPositionByAspectRatio, 0,
                       nullptr, "Sound positions follow the aspect ratio");

    m->AddGroupProperty("UI", 9, 0, "UI");
    m->AddBoolProperty("Use Phone UI", &P::UsePhoneUI, 0, nullptr, "Phone UI");
    m->AddBoolProperty("Old UI Behaviour", &P::OldUIBehaviour, 0, nullptr, "Old UI behaviour");
    m->AddFloatProperty("UI screen width", &P::UIScreenWidth, 0, nullptr, "Reference UI width");
    m->AddFloatProperty("UI screen height", &P::UIScreenHeight, 0, nullptr, "Reference UI height");
    m->AddFloatProperty("UI screen Z Near Mult", &P::UIScreenZNearMult, 0, nullptr, "UI projection");
    m->AddFloatProperty("UI screen Z Far Mult", &P::UIScreenZFarMult, 0, nullptr, "UI projection");
    m->AddGUIDProperty("UI scene param template", &P::UISceneParamTemplate, 4096, nullptr,
                       "Scene-parameter template of the UI");
    m->AddMemberProperty<RTTIPropertyString>("UI prefab path prefix", &P::UIPrefabPathPrefix, 0, nullptr,
                                             "Prefix of UI prefab paths");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("UI property names", &P::UIPropertyNames, 0,
                                                                       nullptr, "UI property bindings");

    m->AddGroupProperty("Mobile memory", 14, 0, "Mobile memory");
    // The stored value is the index in the table, and each step doubles the divisor: 0 is "1:1"
    // and 3 is "1:8", that is 1 << 3.
    m->AddEnumProperty("Mobile texture default scale factor", &P::MobileTextureDefaultScaleFactor, 0,
                       ValueNames(TextureScaleNames), "Texture scale");
    m->AddEnumProperty("Mesh optimziation vertex limit", &P::MeshOptimizationVertexLimit, 0, nullptr,
                       "Vertex limit");
    // This value is not final: GetSoundPoolMB replaces it with 64 for many hardware types, so a
    // change here shows just on the remaining ones.
    m->AddEnumProperty("Sound pool MB", &P::SoundPoolMB, 0, nullptr, "Sound data pool");
    m->AddEnumProperty("Sound decoders", &P::SoundDecoders, 0, nullptr, "Sound decoders");
    m->AddEnumProperty("Animation buffer KB", &P::AnimationBufferKB, 0, nullptr, "Animation buffer");
    m->AddFloatProperty("World range", &P::WorldRange, 0, nullptr, "Half extent of the world box");
    m->AddFloatProperty("World cell", &P::WorldCell, 0, nullptr, "Cell of the entity grid");
    m->AddEnumProperty("Max particles", &P::MaxParticles, 0, nullptr, "Particle budget");
    m->AddEnumProperty("Max rendered particles", &P::MaxRenderedParticles, 0, nullptr, "Particle budget");
    m->AddEnumProperty("Particles per system", &P::ParticlesPerSystem, 0, nullptr, "Particle budget");
    m->AddFloatProperty("Particle spawn rate multiplier", &P::ParticleSpawnRateMultiplier, 0, nullptr,
                        "Particle spawn rate");
    m->AddBoolProperty("Particle pausing", &P::ParticlePausing, 0, nullptr, "Particle pausing");
    m->AddBoolProperty("Collision vertices", &P::CollisionVertices, 0, nullptr, "Keep collision vertices");
    m->AddBoolProperty("PC uses mobile settings", &P::PCUsesMobileSettings, 0, nullptr, "Mobile settings on PC");

    m->AddGroupProperty("Android", 2, 0, "Per-device tables");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<MobileDeviceEntry>>(
        "Android device config", &P::AndroidDeviceConfig, 0, nullptr, "Quality and screen scale per device");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<MobileTextureQualityEntry>>(
        "Mobile texture config", &P::MobileTextureConfig, 0, nullptr, "Texture resolution mode");

    m->AddGroupProperty("Physics", 3, 0, "Physics");
    m->AddBoolProperty("PhysX enabled", &P::PhysXEnabled, 0, nullptr, "Physics");
    m->AddFloatProperty("PhysX simulation speed multiplier", &P::PhysXSimulationSpeedMultiplier, 0, nullptr,
                        "Physics");
    m->AddFloatProperty("PhysX earthquake force", &P::PhysXEarthquakeForce, 0, nullptr, "Physics");
}

// Sets just what the member initialisers in the header leave empty. The shader names here must
// stay in step with ResetShaderNames, which repeats them.
ProjectConfig::ProjectConfig()
{
    // The member owns its text and ReleaseData frees it, so it must be given a copy through
    // RTTIOwnedText and not be pointed at the literal.
    RTTIOwnedText::Assign(ExecutableFileName, "Default");
    PostprocessShader = "Postprocess";
    GlowSourceShader = "GlowSource";
    MobileOutlineShader = "OutlineComposition";
}

// Listeners are held as plain pointers and are not owned, so each one has to remove itself before
// the settings object goes away.
ProjectConfig::~ProjectConfig()
{
    BR_ASSERT(Listeners.Size() == 0);
    ReleaseData();
}

// Unlike the constructor, this also clears the glow options and asks the device for its aspect
// ratio, which is 16:9 until then. It can restore the shader names after ReleaseData, but the
// postprocess parameters and other settings keep their values.
void ProjectConfig::ResetShaderNames()
{
    PostprocessShader = "Postprocess";
    GlowSourceShader = "GlowSource";
    GlowSourceShaderOptions = NameString::Null;
    MobileOutlineShader = "OutlineComposition";
    DeviceAspectRatio = GetDeviceScreenAspectRatio();
}

// Has to come after a load, since the loaded mask can set the bit again. With the default mask,
// 0xFFFFFFF4 becomes 0xFFFFF7F4. Calling it twice does no harm.
void ProjectConfig::FinishLoading() { LanguageMask &= ~(1u << LANGUAGE_ANCIENT); }

bool ProjectConfig::LoadFromSolidFile(const char* path, const char* extension, const char* directory, uint32_t flags)
{
    // Keep a copy of the settings and put it back when the read fails half-way.
    DynArray<char> snapshot;
    // The first call has no buffer and just yields the size; the second fills the buffer. No
    // setting may change between the two, or the size would no longer fit.
    snapshot.Resize(static_cast<int>(SolidSerialize(nullptr, 0)));
    SolidSerialize(snapshot.GetData(), 0);
    // The call is qualified because this method overrides the base one; without the qualifier it
    // would call itself without end.
    if (RTTIPropertiesBase::LoadFromSolidFile(path, extension, directory, flags))
        return true;
    // By now the failed read may have replaced some of the settings, so the whole snapshot is read
    // back over them. The caller still gets false and can tell the failure from a load.
    SolidDeserialize(snapshot.GetData(), snapshot.GetData() + snapshot.Size(), 0);
    return false;
}

bool ProjectConfig::LoadProjectSettingsFile()
{
    // A missing file is not treated as an error: it returns false without a message and the
    // current settings stay. A file that exists but does not read also gives false, but is
    // reported on the console.
    if (!FileSystem::FileExists(FILE_NAME, nullptr, FILE_DIRECTORY))
        return false;
    // Calls this class's override, so the snapshot protects the settings here as well.
    if (LoadFromSolidFile(FILE_NAME, nullptr, FILE_DIRECTORY, 0))
        return true;
    GameConsole::PrintError(2, "Project settings could not be read from %s/%s", FILE_DIRECTORY, FILE_NAME);
    return false;
}

void ProjectConfig::CopyLanguageSettings(EngineConfig& config) const
{
    config.TextLanguage = TextLanguage;
    config.VoiceLanguage = VoiceLanguage;
    // The user's setting is a single byte, so just the low eight bits are kept. The named modes 0
    // to 2 fit; a stored 0x102 would arrive as 2.
    config.SubtitleMode = static_cast<uint8_t>(SubtitleMode & 0xFF);
}

// Gives up owned texts, arrays and names, but numbers and flags keep their values, so the object
// does not return to its defaults. Afterwards GetFontReplacement finds no record and hands back
// the requested font.
void ProjectConfig::ReleaseData()
{
    RTTIOwnedText::Free(DefaultScene);
    RTTIOwnedText::Free(ExecutableFileName);
    RTTIOwnedText::Free(DefaultDelegateTag);
    RTTIOwnedText::Free(DistributionTag);
    RTTIOwnedText::Free(UIPrefabPathPrefix);
    FontReplacements.Reset();
    AndroidDeviceConfig.Reset();
    MobileTextureConfig.Reset();
    UIPropertyNames.Reset();
    PostprocessShader = NameString::Null;
    GlowSourceShader = NameString::Null;
    GlowSourceShaderOptions = NameString::Null;
    MobileOutlineShader = NameString::Null;
    DistributionServerStartingAddress = NameString::Null;
    DistributionServerSubnetMask = NameString::Null;
}

// There is one handler at a time: a new one replaces the last, and null removes it.
void ProjectConfig::SetRendererSyncPointHandler(SyncPointHandler handler) { RendererSyncPoint = handler; }

void ProjectConfig::NotifyPropertyChanged(const char* propertyName)
{
    // The null test must come first, as strcmp cannot take a null name. A null name means every
    // setting and takes this branch, so it does not reach the sync point test below. Both
    // reactions come before the listeners, which therefore run after the language has been
    // detected again.
    if (!propertyName || std::strcmp(propertyName, "Default language") == 0)
    {
        // Settings can change while there is no string manager, in which case there is nothing to
        // update.
        if (gStringManager)
            gStringManager->DetectLanguage();
    }
    else if (std::strcmp(propertyName, "Use cascaded shadow maps") == 0 && RendererSyncPoint)
        RendererSyncPoint();
    // A listener may remove itself while it is told.
    for (int i = 0; i < Listeners.Size(); ++i)
    {
        // The pointer is kept because the array may shift during the call. Afterwards it is just
        // compared, never followed, so a listener may even have deleted itself.
        ProjectConfigListener* listener = Listeners[i];
        listener->OnProjectConfigChanged(this, propertyName);
        // If another listener now sits in this slot, the index steps back so that the loop visits
        // the slot again. With A, B, C and i = 1, B removes itself and C moves to 1; i drops to 0,
        // the loop raises it to 1, and C is told. If the last listener leaves, the size test
        // prevents a read past the end and the loop ends.
        if (i < Listeners.Size() && Listeners[i] != listener)
            --i;
    }
}

void ProjectConfig::OnPropertyChanged(const char* propertyName) { NotifyPropertyChanged(propertyName); }

FontReplacementResult ProjectConfig::GetFontReplacement(uint32_t language, const NameString& font) const
{
    FontReplacementResult result;
    // Set before the search, so with no match the caller gets its own font back with Found false,
    // size factors of 1 and no offset, and can use the result without a special case.
    result.Font = font;
    // The test against LANGUAGE_COUNT looks redundant but is not: records with an unknown language
    // hold exactly that value, and a request for it would otherwise match them.
    for (const FontReplacement& record : FontReplacements)
        if (record.Language == language && record.Language < LANGUAGE_COUNT && record.Original == font)
        {
            result.Found = true;
            result.Font = record.Replacement;
            // The overall factor multiplies each axis: Scale 0.5 with ScaleX 1.2 and ScaleY 1.0
            // gives SizeX 0.6 and SizeY 0.5. The offsets below are copied without scaling.
            result.SizeX = record.ScaleX * record.Scale;
            result.SizeY = record.ScaleY * record.Scale;
            result.OffsetX = record.OffsetX;
            result.OffsetY = record.OffsetY;
            result.Granularity = record.Granularity;
            result.MaxSize = record.MaxSize;
            result.LineSpacing = record.LineSpacingScale;
            break;
        }
    return result;
}

uint32_t ProjectConfig::GetSoundPoolMB(int t) const
{
    // Types below 13 and the gaps 56 to 65, 73 to 75 and 83 to 86 use the project's value: type 60
    // gets the default 14, type 70 gets 64. The last range is open, so higher numbers get 64 too.
    // The 64 replaces the setting and is not a minimum: a project value of 128 still gives 64 on
    // type 70.
    if ((t >= 13 && t <= 55) || (t >= 66 && t <= 72) || (t >= 76 && t <= 82) || t >= 87)
        return 64;
    return SoundPoolMB;
}

// Asks for the hardware type on each call and stores nothing, so a changed project value takes
// effect at the next call.
uint32_t ProjectConfig::GetSoundPoolMB() const { return GetSoundPoolMB(GetDeviceHardwareType()); }

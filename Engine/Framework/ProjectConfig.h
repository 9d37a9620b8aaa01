// The product's settings: default scene, available languages, font
// substitutions, shadows, outlines and postprocess, default volumes, the UI's
// reference screen, memory and particle budgets and the per-device quality
// tables. One global object, filled once from "Project.ConfigBin" in "common"
// and read-only afterwards. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"
#include "Engine/Framework/MobileDeviceEntry.h"
#include "Engine/Framework/OutlineParams.h"

class EngineConfig;
class ProjectConfig;

// A font used instead of another for one language.
struct FontReplacement
{
    RTTI_DECLARE_RECORD(FontReplacement)

    // "Language" as text: one of the fourteen language names (any case);
    // anything else gives slot 14, which no request matches. Slots 14 and up
    // are written as the empty text.
    char* const* GetLanguageText() const;
    void SetLanguageText(char* const* text);
    // "Original": lower-cased before it is interned, so it matches the
    // lower-case font names.
    const NameString* GetOriginal() const { return &Original; }
    void SetOriginal(const NameString* name);

    uint32_t Language = 0;
    NameString Original;
    NameString Replacement;
    float Scale = 1.0f;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    uint32_t Granularity = 1;
    uint32_t MaxSize = 0;
    float LineSpacingScale = 1.0f;
};

// Told when a project setting changes.
class ProjectConfigListener
{
public:
    virtual ~ProjectConfigListener() {}
    // The name of the changed setting, or null for all of them.
    virtual void OnProjectConfigChanged(ProjectConfig* config, const char* propertyName) = 0;
};

// The result of a font lookup: the replacement's name and metrics, or the
// requested font unchanged.
struct FontReplacementResult
{
    bool Found = false;
    NameString Font;
    float SizeX = 1.0f;
    float SizeY = 1.0f;
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    uint32_t Granularity = 1;
    uint32_t MaxSize = 0;
    float LineSpacing = 1.0f;
};

class ProjectConfig : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(ProjectConfig)

public:
    static constexpr const char* FILE_NAME = "Project.ConfigBin";
    static constexpr const char* FILE_DIRECTORY = "common";

    enum : uint32_t
    {
        VISUALIZATION_PC_CONSOLE = 0,
        VISUALIZATION_MOBILE = 1,
    };

    ProjectConfig();
    // Asserts that every listener is gone.
    ~ProjectConfig() override;
    ProjectConfig(const ProjectConfig&) = delete;
    ProjectConfig& operator=(const ProjectConfig&) = delete;

    // The shader names to their built-in values and the device's aspect ratio.
    void ResetShaderNames();
    // Ancient texts are never offered: clears bit 11 of "Language mask".
    void FinishLoading();
    // Reads "Project.ConfigBin" from "common" (a solid file without
    // signature); a file that does not read leaves every setting as it was.
    // False when the file is missing or does not read.
    bool LoadProjectSettingsFile();
    // A file that does not read leaves every setting as it was.
    bool LoadFromSolidFile(const char* path, const char* extension, const char* directory, uint32_t flags) override;

    // The user's "Text language", "Voice language" and "Subtitle mode" take the
    // project's values (when the platform settings did not load).
    void CopyLanguageSettings(EngineConfig& config) const;
    // Frees the texts, the font replacements, the device tables and the UI
    // property names, and empties the shader names and distribution addresses.
    void ReleaseData();

    // "Default language" (or everything) re-detects the language; "Use
    // cascaded shadow maps" inserts a renderer sync point; then every listener
    // hears about it.
    void NotifyPropertyChanged(const char* propertyName);
    void OnPropertyChanged(const char* propertyName) override;
    void OnAfterDeserialize(uint32_t) override {}

    void AddListener(ProjectConfigListener* listener) { Listeners.Add(listener); }
    void RemoveListener(ProjectConfigListener* listener) { Listeners.RemoveValue(listener); }
    // The renderer's sync point, installed by the renderer; none by default.
    typedef void (*SyncPointHandler)();
    static void SetRendererSyncPointHandler(SyncPointHandler handler);

    // The first record for this language and (interned) font name.
    FontReplacementResult GetFontReplacement(uint32_t language, const NameString& font) const;

    uint32_t GetSoundDecoders() const { return SoundDecoders; }
    uint32_t GetAnimationBufferKB() const { return AnimationBufferKB; }
    float GetWorldRange() const { return WorldRange; }
    float GetWorldCell() const { return WorldCell; }
    uint32_t GetMaxParticles() const { return MaxParticles; }
    uint32_t GetMaxRenderedParticles() const { return MaxRenderedParticles; }
    uint32_t GetParticlesPerSystem() const { return ParticlesPerSystem; }
    float GetParticleSpawnRateMultiplier() const { return ParticleSpawnRateMultiplier; }
    bool GetParticlePausing() const { return ParticlePausing; }
    bool GetCollisionVertices() const { return CollisionVertices; }
    // Newer devices get a 64 MiB sound pool whatever the project says.
    uint32_t GetSoundPoolMB() const;
    uint32_t GetSoundPoolMB(int hardwareType) const;

    DynArray<ProjectConfigListener*> Listeners;
    float ReferenceAspectWidth = 16.0f;
    float ReferenceAspectHeight = 9.0f;
    float DeviceAspectRatio = 16.0f / 9.0f;

    char* DefaultScene = nullptr;  // owned
    float DefaultAssetImportScale = 1.0f;
    char* ExecutableFileName = nullptr;  // owned, "Default"
    uint32_t LanguageMask = ~((1u << 0) | (1u << 1) | (1u << 3));
    uint32_t DefaultLanguage = 15;
    DynArray<FontReplacement> FontReplacements;
    char* DefaultDelegateTag = nullptr;
    uint32_t VisualizationMode = VISUALIZATION_PC_CONSOLE;
    char* DistributionTag = nullptr;
    NameString DistributionServerStartingAddress;
    NameString DistributionServerSubnetMask;
    DynArray<NameString> SceneVariations;

    uint32_t TextLanguage = 15;
    uint32_t VoiceLanguage = 1;
    uint32_t SubtitleMode = 0;

    bool EnableController = false;
    bool EnableControllerVibrations = true;
    float XBoxControllerDeadZone = 0.25f;

    float EditorFOV = 60.0f;
    float EditorNearPlane = 0.01f;
    float EditorFarPlane = 1000.0f;
    float EditorHelperScale = 1.0f;
    float EditorZoomSpeedScale = 1.0f;
    float EditorCameraSpeedScale = 1.0f;
    uint32_t FirstProjectTemplateID = 0;
    uint32_t LastProjectTemplateID = 0;

    float FilterKernelSize = 3.0f;
    float DepthBias = 0.01f;
    float SlopeDepthBias = 0.02f;
    bool UseCascadedShadowMaps = false;
    float CascadedShadowMapsAlpha = 0.8f;
    OutlineParams Outline;
    OutlineParams UIOutline;

    float EffectSoftnessDistance = 2.5f;

    bool FakeShadows = false;
    bool Outlines = false;
    bool PostUpscaleDepthStencil = false;
    float LightmapTexelDensity = 1.0f;
    NameString PostprocessShader;
    NameString GlowSourceShader;
    NameString GlowSourceShaderOptions;
    Vector PostprocessParams[4];
    NameString MobileOutlineShader;
    float MobileOutlineMarginOffset = 0.0f;
    bool GlowClamping = true;

    float DefaultSoundVolume = 1.0f;
    float DefaultMusicVolume = 1.0f;
    float DefaultSpeechVolume = 1.0f;
    bool ScaleSoundsPositionByAspectRatio = false;

    bool UsePhoneUI = false;
    bool OldUIBehaviour = false;
    float UIScreenWidth = 1280.0f;
    float UIScreenHeight = 720.0f;
    float UIScreenZNearMult = 1.0f;
    float UIScreenZFarMult = 3.0f;
    SimpleGUID UISceneParamTemplate;
    char* UIPrefabPathPrefix = nullptr;
    DynArray<NameString> UIPropertyNames;

    uint32_t MobileTextureDefaultScaleFactor = 0;
    uint32_t MeshOptimizationVertexLimit = 200;
    uint32_t SoundPoolMB = 14;
    uint32_t SoundDecoders = 32;
    uint32_t AnimationBufferKB = 512;
    float WorldRange = 2400.0f;
    float WorldCell = 40.0f;
    uint32_t MaxParticles = 32768;
    uint32_t MaxRenderedParticles = 32768;
    uint32_t ParticlesPerSystem = 4096;
    float ParticleSpawnRateMultiplier = 1.0f;
    bool ParticlePausing = true;
    bool CollisionVertices = true;
    bool PCUsesMobileSettings = false;

    DynArray<MobileDeviceEntry> AndroidDeviceConfig;
    DynArray<MobileTextureQualityEntry> MobileTextureConfig;

    bool PhysXEnabled = false;
    float PhysXSimulationSpeedMultiplier = 1.0f;
    float PhysXEarthquakeForce = 18000.0f;
};

// The project's settings, built before main with the defaults.
extern ProjectConfig gProjectConfig;

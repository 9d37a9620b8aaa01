// SceneParameters (gSceneParameters): the one store through which the game
// thread chooses the look of the scene and the render thread applies it.
//
// The game-thread operations only post sub-commands of render task 40; the
// render thread keeps five sets (current, blend source, blend target, UI and
// override), blends the current set on one of three clocks with one of four
// ease curves, and publishes the set in force (GetActiveParams). The store
// also owns the scene's lightmap textures (game thread), its light-probe map
// (render thread) and its terrain-lightmap placement.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/Vector.h"
#include "Engine/Graphics/GameLightProbeMap.h"

class BrenilRenderer;
class DeviceTexture;
class RenderTaskStream;
class Resource;
class SceneParametersWrapper;

enum ActivateSceneParamSetFlags : int32_t
{
    ACTIVATESCENEPARAMSETFLAG_BYGAMETIME = 0,
    ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE = 1,
    ACTIVATESCENEPARAMSETFLAG_KILLOVERRIDEMODEIFANY = 2,
    ACTIVATESCENEPARAMSETFLAG_BYGAMEPLAYTIME = 4,
    ACTIVATESCENEPARAMSETFLAG_BYSYSTEMTIME = 8,
    ACTIVATESCENEPARAMSETFLAG_RESET = 64,
};

enum SceneParamBlend : int32_t
{
    SCENEPARAMBLEND_SMOOTH = 0x00,
    SCENEPARAMBLEND_EASEOUT = 0x10,
    SCENEPARAMBLEND_EASEIN = 0x20,
    SCENEPARAMBLEND_LINEAR = 0x30,
};

// Sub-commands of render task 40 for the store.
enum SceneParameterCommand : uint32_t
{
    SCENEPARAMCMD_ACTIVATE = 0,
    SCENEPARAMCMD_ACTIVATE_RANGE = 1,
    SCENEPARAMCMD_CREATE = 2,
    SCENEPARAMCMD_DESTROY = 3,
    SCENEPARAMCMD_SET_UI_PARAMS = 4,
    SCENEPARAMCMD_UI_MODE_ON = 5,
    SCENEPARAMCMD_UI_MODE_OFF = 6,
    SCENEPARAMCMD_SET_TERRAIN_LIGHTMAP_MAPPING = 7,
    SCENEPARAMCMD_DESTROY_LIGHT_PROBES = 8,
    SCENEPARAMCMD_LOAD_LIGHT_PROBES = 9,
    SCENEPARAMCMD_REFRESH_LIGHT_PROBES = 10,
};

// The three clocks of render task 34.
enum SceneParamClock : uint32_t
{
    SCENEPARAMCLOCK_SYSTEM = 0,
    SCENEPARAMCLOCK_GAME = 1,
    SCENEPARAMCLOCK_GAMEPLAY = 2,
};

class SceneParameters
{
public:
    static constexpr uint32_t MAX_LIGHTMAPS = 8;

    SceneParameters();
    // Asserts that the store was closed and every lightmap released.
    ~SceneParameters();
    SceneParameters(const SceneParameters&) = delete;
    SceneParameters& operator=(const SceneParameters&) = delete;

    // --- Game thread ---------------------------------------------------------

    void Init();
    // Waits until the render thread has executed it.
    void Close();
    // Loads the scene's lightmaps (slots 0-7, stopping at the first gap) and
    // its light-probe map; variation 255 means none; a null name only
    // releases the previous scene's.
    void LoadLightmaps(const char* sceneName, uint8_t variation);
    // A null set stands for the defaults.
    void SetParams(SceneParametersWrapper* set, int32_t flags, float blendTime);
    void SetUIParams(SceneParametersWrapper* set);
    void SetUIParamsFromScreen();
    void ResetUIParams();
    void SetTerrainLightmapMapping(const Vector& posBox, const Vector& uvBox, const Vector& uvMulAdd);
    // Posts any sub-command with no data (tests and tools).
    void PostCommand(uint32_t command);

    // The clock times (ticks of Time) the game thread stamps activations with.
    typedef int64_t (*ClockSource)(uint32_t clock);
    static void SetClockSource(ClockSource source);
    // The resolution mode that decides on "_small" lightmaps (-1: the renderer's).
    static void SetLightmapResolutionModeOverride(int32_t mode);
    // Whether lightmap variations are patch files (the engine configuration's
    // binary-data query).
    static void SetBinaryDataMode(bool binaryData);

    bool IsInitialized() const { return Initialized; }
    Resource* GetLightmapResource(uint32_t index) const { return index < MAX_LIGHTMAPS ? LightmapTexRes[index] : nullptr; }

    // --- Render thread -------------------------------------------------------

    // The device texture of lightmap slot `index`, or null.
    DeviceTexture* GetLightmap(uint32_t index) const;
    void GetLightProbe(LightProbeData& record, const BoundingBox4& box, const Matrix& world, uint32_t force) const;
    const SceneParametersWrapper* GetActiveParams() const;
    const Matrix* GetLayerCloudMatrix() const;
    void ExecuteRenderCommand(uint32_t command, RenderTaskStream& stream);
    // Once per frame (render task 34): times are ticks of the three clocks.
    void Update(const int64_t* systemTime, const int64_t* gameTime, const int64_t* gameplayTime, const void* unused,
                float frameStep);
    void ActivateParams(const SceneParametersWrapper* set, int32_t flags, int64_t startTime, float blendTime);
    void ActivateParamsRange(int64_t startTime, const SceneParametersWrapper* source, const SceneParametersWrapper* target,
                             float from, float to, int32_t flags, float blendTime);
    void CopyUIParams(const SceneParametersWrapper* set);
    void RefreshLightProbes();

    // Render-thread state, read by the renderer's other parts and by tests.
    SceneParametersWrapper* GetCurrentParams() const { return _CurrentParams; }
    SceneParametersWrapper* GetOverrideParams() const { return _OverrideParams; }
    SceneParametersWrapper* GetUIParams() const { return _UIParams; }
    bool IsOverrideActive() const { return _OverrideActive; }
    bool IsUIMode() const { return _UIMode; }
    bool IsBlending() const { return _Blending; }
    float GetBlendValue() const { return _BlendValue; }
    bool HaveParamsChanged() const { return _ParamsChanged; }
    void ClearParamsChanged() { _ParamsChanged = false; }
    const Matrix& GetCloudMatrix() const { return _CloudMatrix; }
    const float* GetCloudDriftOffset() const { return _CloudDriftOffset; }
    const float* GetLayerCloudDriftOffset() const { return _LayerCloudDriftOffset; }
    const Vector& GetFogMapping() const { return _FogMapping; }
    const Vector& GetTopScreenMultiplier() const { return _TopScreenMultiplier; }
    const Vector& GetBottomScreenMultiplier() const { return _BottomScreenMultiplier; }
    const Vector& GetTerrainLightmapPosBBox() const { return _TerrainLightmapPosBBox; }
    const Vector& GetTerrainLightmapUVBBox() const { return _TerrainLightmapUVBBox; }
    const Vector& GetTerrainLightmapUVMulAdd() const { return _TerrainLightmapUVMulAdd; }
    const GameLightProbeMap& GetLightProbeMap() const { return _LightProbeMap; }

    // The render task 40 handler of the store's sub-commands.
    static void RenderCommandHandler(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream);

private:
    void ReleaseLightmaps();
    void ApplyBlend(float value);
    static int64_t ClockTime(int32_t flags);

    bool Initialized = false;
    int64_t _BlendStartTime = 0;
    float _BlendTime = 0.0f;
    float _BlendValue = 1.0f;
    float _BlendFrom = 0.0f;
    float _BlendTo = 1.0f;
    bool _Blending = false;
    int32_t _ActivationFlags = 0;
    SceneParametersWrapper* _CurrentParams = nullptr;
    SceneParametersWrapper* _BlendSourceParams = nullptr;
    SceneParametersWrapper* _BlendTargetParams = nullptr;
    SceneParametersWrapper* _UIParams = nullptr;
    SceneParametersWrapper* _OverrideParams = nullptr;
    bool _OverrideActive = false;
    bool _UIMode = false;
    Matrix _CloudMatrix = Matrix(Vector(1, 0, 0, 0), Vector(0, 1, 0, 0), Vector(0, 0, 1, 0), Vector(0, 0, 0, 1));
    float _CloudDriftOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float _LayerCloudDriftOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector _FogMapping = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    bool _ParamsChanged = true;
    Resource* LightmapTexRes[MAX_LIGHTMAPS] = {};
    Vector _TerrainLightmapPosBBox = Vector(0.0f, 0.0f, 1.0f, 1.0f);
    Vector _TerrainLightmapUVBBox = Vector(0.0f, 0.0f, 1.0f, 1.0f);
    Vector _TerrainLightmapUVMulAdd = Vector(0.0f, 0.0f, 1.0f, 1.0f);
    GameLightProbeMap _LightProbeMap;
    Vector _TopScreenMultiplier = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    Vector _BottomScreenMultiplier = Vector(1.0f, 1.0f, 1.0f, 1.0f);
};

extern SceneParameters gSceneParameters;

// ShaderManager (gShaderManager): reads the shader families from the shader
// definition file "Common/Shaders/Shaders.DefBin", turns a family and an
// option string into a vertex and a pixel shader resource, and keeps the
// engine's standard shaders and textures.
//
// Runs on the game thread, except ResolveShaderFile and ResolveShaderName,
// which the resource loader thread calls while it loads shaders and preload
// lists. One recursive lock guards the families, the definition stamp and
// every family's name cache.
#pragma once

#include <cstdint>

#include "Core/CriticalSection.h"
#include "Core/DynArray.h"
#include "Engine/Graphics/ShaderFamily.h"

class DeviceTexture;
class Resource;
class ResourceShader;
class ShaderObject;

// A vertex and pixel shader pair: the two resources (one reference each) and
// their shader objects once loaded.
struct ShaderDefinition
{
    ResourceShader* vsRes = nullptr;
    ResourceShader* psRes = nullptr;
    ShaderObject* VertexShader = nullptr;
    ShaderObject* PixelShader = nullptr;
};

struct StandardTextureDefinition
{
    Resource* txtRes = nullptr;  // one reference
    DeviceTexture* txt = nullptr;
};

// Indices of ShaderManager::StandardShaderDefinitions.
enum : uint32_t
{
    STANDARDSHADER_SIMPLE = 0,
    STANDARDSHADER_SIMPLE_TEXTURE = 1,
    STANDARDSHADER_SIMPLE_TEXTURE_CLAMP = 2,
    STANDARDSHADER_WIREFRAME = 3,
    STANDARDSHADER_WIREFRAME_SKINNING = 4,
    STANDARDSHADER_SIMPLE_VERTEX_COLOR = 5,
    STANDARDSHADER_OUTLINES = 6,
    STANDARDSHADER_OUTLINES_SKINNING = 7,
    STANDARDSHADER_POST_FSE_UPSCALE = 8,
    STANDARDSHADER_MOBILE_FAKE_SHADOW = 9,
    STANDARDSHADER_MOBILE_LIGHTMAP_COMPOSITION = 10,
    STANDARDSHADER_FONT = 11,
    STANDARDSHADER_FONT_OUTLINES = 12,
    STANDARDSHADER_UI = 13,
    STANDARDSHADER_UI_NO_TEXTURE = 14,
    STANDARDSHADER_BLUR_COMPOSITION = 15,
    STANDARDSHADER_BLUR_COMPOSITION_SATURATION = 16,
    STANDARDSHADER_BLUR_COMPOSITION_COLOR_MULTIPLIER = 17,
    STANDARDSHADER_VIDEO = 18,
    STANDARDSHADER_COLLISION_VIS = 19,
    STANDARDSHADER_LIGHTMAP_VIEW = 20,
    STANDARDSHADER_LIGHTMAP_VIEW_SKINNING = 21,
    STANDARDSHADER_LIGHTMAP_VIEW_TERRAIN = 22,
    STANDARDSHADER_LIGHTMAP_VIEW_TERRAIN_SKINNING = 23,
    STANDARDSHADER_DEFERRED_COMPOSITION = 24,
    STANDARDSHADER_COUNT = 25,
};

// Slots of ShaderManager::StandardTextures.
enum : uint32_t
{
    STANDARDTEXTURE_NONE = 0,
    STANDARDTEXTURE_SHADOW_DYNAMIC = 1,
    STANDARDTEXTURE_WHITE = 2,
    STANDARDTEXTURE_GRAY = 3,
    STANDARDTEXTURE_AVATAR0 = 4,
    STANDARDTEXTURE_AVATAR1 = 5,
    STANDARDTEXTURE_COUNT = 6,
};

// Bits of DeviceShaderOptionFlags: options the device adds to every shader.
enum : uint32_t
{
    DEVICESHADEROPTION_HARDWARE_DEPTH = 0x1,
    DEVICESHADEROPTION_HARDWARE_DEPTH_RAWZ = 0x2,
    DEVICESHADEROPTION_FINAL_TARGET_NO_SRGB = 0x4,
};

class ShaderManager
{
public:
    static const uint32_t DEFINITION_FILE_MAGIC = 0x23EA5BC0u;
    static const int LIGHT_SHADER_GROUPS = 5;
    static const int LIGHT_SHADER_SLOTS = 32;

    ShaderManager();
    // Reports "!Initialized" when Close has not run.
    ~ShaderManager();
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;

    // Engine start-up: reads the definitions (binaryData: from the definition
    // file) and loads the standard shaders and textures. Fails, closed, after
    // "Unable to load shader definition file". A second Init closes and fails.
    bool Init(bool binaryData);
    // Drops the families and every standard resource, evicts unused shaders
    // and flushes the loader and the render thread.
    void Close();
    // Script function ReloadShaders: recompiles every loaded shader from its
    // source files. Does nothing in binary-data mode.
    void ReloadShaders();

    // The two shader resources of a family's variant, one reference each for
    // the caller (null option string: no options). Loads them: at once on
    // this thread (neither queue nor loadNow), queued on the loader thread
    // (queue), waiting for them (loadNow). False, outputs unchanged, after
    // "Cannot load shader %s with options %s" when the family is unknown.
    bool LoadShader(const char* familyName, const char* optionString, ResourceShader** vertexResource,
                    ResourceShader** pixelResource, bool queue, bool loadNow, uint32_t resourceFlags);
    // The option names of a compiled shader name ("Family/digits.ext").
    bool ResolveShaderFile(const char* compiledName, DynArray<ShaderOptionName>& optionNames, bool skipDeviceOptions);
    // Makes the device option bits of a compiled name (a NUL-terminated text
    // that is rewritten in place) agree with DeviceShaderOptionFlags.
    void ResolveShaderName(char* compiledName);

    static const char* GetShaderSourceRoot() { return "locals"; }
    const char* GetCompiledShaderDirectory() const
    {
        return UseLocalCompiledShaders ? "locals/CompiledShaders" : "Common/Shaders/Compiled";
    }

    bool IsInitialized() const { return Initialized; }
    bool IsBinaryDataMode() const { return BinaryData; }
    // Under the lock.
    uint64_t GetDefinitionStamp();
    int GetFamilyCount();
    // The index-th family in file order, or null. The caller holds the lock.
    ShaderFamily* GetFamily(int index);
    // The family of that name (case ignored), or null. The caller holds the
    // lock for as long as it uses the family.
    ShaderFamily* FindFamily(const char* name);
    CriticalSection& GetLock() { return Lock; }

    // Until the data set carries a shader definition file, start-up goes on
    // without one: a missing file then leaves the manager initialised with no
    // families and no standard shaders. Wrong or damaged files always fail.
    static void SetMissingDefinitionFileAllowed(bool allowed) { MissingDefinitionFileAllowed = allowed; }

    const char* VertexSourceExtension = "vsh";
    const char* PixelSourceExtension = "psh";
    ShaderDefinition StandardShaderDefinitions[STANDARDSHADER_COUNT];
    // Nothing fills these; readers skip empty entries.
    ShaderDefinition LightShaderDefinitions[LIGHT_SHADER_GROUPS][LIGHT_SHADER_SLOTS];
    StandardTextureDefinition StandardTextures[STANDARDTEXTURE_COUNT];
    uint32_t DeviceShaderOptionFlags = 0;
    bool UseLocalCompiledShaders = false;

private:
    enum DefinitionResult
    {
        DEFINITIONS_LOADED,
        DEFINITIONS_MISSING,
        DEFINITIONS_FAILED,
    };
    DefinitionResult ReadDefinitionFile();
    // Source-form definitions are not supported: always false.
    bool LoadDefinitionsFromSource() { return false; }
    void FreeFamilies();
    void LoadStandardShaders();
    // Loads one resource as LoadShader asks.
    void LoadResource(ResourceShader* resource, bool queue, bool loadNow);

    bool Initialized = false;
    bool BinaryData = true;
    uint64_t DefinitionStamp = 0;
    DynArray<ShaderFamily*> Families;
    CriticalSection Lock;

    static bool MissingDefinitionFileAllowed;
};

extern ShaderManager gShaderManager;

// A vertex and pixel shader pair for full-screen passes: Load requests the two
// resources, Resolve takes their shader objects once the loader has finished,
// Release drops them.
class ShaderWrapper
{
public:
    ShaderWrapper() = default;
    // Reports every field still set: Release comes first.
    ~ShaderWrapper();
    ShaderWrapper(const ShaderWrapper&) = delete;
    ShaderWrapper& operator=(const ShaderWrapper&) = delete;

    // Queues the loading of the family's variant; false for an unknown family
    // or a wrapper that already holds resources.
    bool Load(const char* familyName, const char* optionString, uint32_t resourceFlags);
    void Resolve();
    void Release();
    bool IsValid() const { return VertexShader && PixelShader; }

    ResourceShader* VertexShaderResource = nullptr;
    ResourceShader* PixelShaderResource = nullptr;
    ShaderObject* VertexShader = nullptr;
    ShaderObject* PixelShader = nullptr;
};

// MeshConverter: turns a mesh authored in an interchange format (glTF 2.0,
// OBJ, anything assimp reads) into the levels of a mesh template: one level
// with its rendering data (positions, normals, texture coordinates and, for
// skinned meshes, four bone influences per vertex), one draw call per mesh of
// the file in its material's colour and, when the file has bones, its
// hierarchy. Each animation of the file becomes an animation file.
// Used by the data compiler for templates that name a mesh file.
#pragma once

#include <string>
#include <vector>

class MeshTemplate;

// A further shader preset: the first preset's draw calls under another name
// with their diffuse colour (the material's) multiplied by a tint (translucent looks such as
// a placement ghost).
struct TintedShaderPreset
{
    std::string Name;
    float Tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

struct MeshConversionSettings
{
    std::string ShaderFamily = "Mesh";
    std::string ShaderOptions;
    std::string PresetName = "Default";
    // The texture resource of every draw call. When empty, each draw call
    // takes its material's colour texture, named by the file's name without
    // folders and extension (the white standard texture when the material
    // has none). Every draw call's diffuse colour is its material's base
    // colour.
    std::string Texture;
    // Transparency class of the draw calls: 2 is drawn by the solid pass of
    // the mobile path, 0 by the forward pass, 1 by neither.
    uint32_t TransparencyClass = 2;
    // Mapping offset scroll speed in texture units per second (0: no scrolling).
    float ScrollU = 0.0f;
    float ScrollV = 0.0f;
    // Presets after the first, in order.
    std::vector<TintedShaderPreset> ExtraPresets;
    // Folder that receives "<animation name>.bin" for each animation; the
    // folder is shared, so an animation name another mesh file already wrote
    // with other curves is an error.
    std::string AnimationDirectory;
};

// Fills level 0 of `target` (which must have none) from the file. False with
// a reason in `error` when the file does not read or does not fit the limits
// of the engine's meshes (65536 vertices, 254 nodes, 127 bones).
bool ConvertMeshFile(const std::string& path, const MeshConversionSettings& settings, MeshTemplate& target,
                     std::string& error);

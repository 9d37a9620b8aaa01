// Every shader uniform the engine sets, with its place in the byte block the
// renderer hands to the device. Blocks: the two per-frame blocks shared by all
// pipeline states, and per structure id up to four blocks (vertex and pixel,
// per object and per draw call). Built on the game thread before the render
// thread starts, read-only while it runs, cleared after it stopped: no lock.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"

enum : int32_t
{
    SHADERUNIFORM_VECTOR = 0,   // four floats, 16 bytes per element
    SHADERUNIFORM_MATRIX = 1,   // 4x4 floats, 64 bytes per element
    SHADERUNIFORM_ROWS2 = 3,    // two rows of four floats, 32 bytes
};

struct ShaderUniformDefinition
{
    NameString Name;  // exactly as the shader source declares it
    int32_t Kind = SHADERUNIFORM_VECTOR;
    int32_t Count = 1;
    int32_t Offset = 0;

    // Bytes of one element of this kind.
    uint32_t GetElementSize() const;
    // First byte after the uniform.
    uint32_t GetEnd() const { return static_cast<uint32_t>(Offset) + GetElementSize() * static_cast<uint32_t>(Count); }
};

typedef DynArray<ShaderUniformDefinition> ShaderUniformList;

struct ShaderUniformGroupDefinition
{
    NameString StructureId;
    ShaderUniformList VertexPerObject;
    ShaderUniformList PixelPerObject;
    ShaderUniformList VertexPerDrawCall;
    ShaderUniformList PixelPerDrawCall;
};

class ShaderUniformRegister
{
public:
    ShaderUniformRegister() = default;
    ~ShaderUniformRegister();
    ShaderUniformRegister(const ShaderUniformRegister&) = delete;
    ShaderUniformRegister& operator=(const ShaderUniformRegister&) = delete;

    // Registers the engine's complete table. Once per renderer start: building
    // again appends a second copy of every group uniform.
    void Build();
    // Deletes every group and empties both per-frame lists.
    void Clear();

    // The list a block name stands for: a per-frame list (emptied), or the
    // matching list of the group named by the text before the suffix (created
    // when new, returned as it is). A name without a known suffix is reported
    // and gives null.
    ShaderUniformList* OpenBlock(const char* blockName);
    void AddUniform(ShaderUniformList* list, const char* name, int32_t kind, int32_t count, int32_t offset);
    // Binary search by structure id in byte-wise order, case-sensitive; an empty
    // id gives null. With `create` a missing group is inserted in order.
    ShaderUniformGroupDefinition* GetGroupDefinition(const char* structureId, bool create = false);

    const ShaderUniformList& GetGlobalVertexPerFrame() const { return GlobalVertexPerFrame; }
    const ShaderUniformList& GetGlobalPixelPerFrame() const { return GlobalPixelPerFrame; }
    int GetGroupCount() const { return Groups.Size(); }
    const ShaderUniformGroupDefinition* GetGroup(int index) const { return Groups[index]; }

private:
    DynArray<ShaderUniformGroupDefinition*> Groups;  // owned, sorted by StructureId
    ShaderUniformList GlobalVertexPerFrame;
    ShaderUniformList GlobalPixelPerFrame;
};

extern ShaderUniformRegister gShaderUniformRegister;

// ResourceShader: the shader resource (class 1), named by its family, a slash
// and its options.
//
// The name is a compiled shader name: family, "/", 32 hexadecimal option
// digits, "." and "vsh" or "psh". Loading builds the variant's source text
// (one "#define" line per option, then the family's source file from "locals"
// with its "#include" lines expanded) and compiles it on the render thread
// into the resource's ShaderObject.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/Scene/Resource.h"

class ShaderObject;

// The files a shader source included, each name preceded by "|", with one
// stamp per name in the same order.
struct ShaderIncludeRecord
{
    ShaderIncludeRecord() = default;
    ~ShaderIncludeRecord();
    ShaderIncludeRecord(const ShaderIncludeRecord&) = delete;
    ShaderIncludeRecord& operator=(const ShaderIncludeRecord&) = delete;

    // True when no name is listed or every listed file in "locals" still has
    // its recorded stamp.
    bool AreIncludesUnchanged() const;

    char* Names = nullptr;  // owned (CountedMalloc), null when empty
    DynArray<uint64_t> Stamps;
};

class ResourceShader : public Resource
{
public:
    enum : uint32_t
    {
        SHADERTYPE_NONE = 0,
        SHADERTYPE_VERTEX = 1,
        SHADERTYPE_PIXEL = 2,
    };
    // "#include" expansion stops at this nesting depth, with an error.
    static const uint32_t MAX_INCLUDE_DEPTH = 16;
    // A source text that grows past this while includes expand stops growing.
    static const uint32_t MAX_SOURCE_SIZE = 16u << 20;

    // The type comes from the two characters after the last ".": "vs" or
    // "ps" (case ignored); any other name is reported and gets none.
    explicit ResourceShader(const char* name);
    // Hands the shader object to the render thread for deletion.
    ~ResourceShader() override;

    uint32_t GetResourceClass() const override { return RESOURCECLASS_SHADER; }
    // Replaces the shader object by a new one compiled from the source text.
    bool Load() override;
    // Recompiles from the source files unless the definition file changed.
    void Reload() override;

    // The shader object when the resource is a vertex (pixel) shader, else null.
    ShaderObject* GetVertexShader() const;
    ShaderObject* GetPixelShader() const;

    // The variant's source text: one "#define " line per option of the name,
    // the family's source file ("locals", lower-case family name, "vsh" or
    // "fsh") and a NUL, includes expanded. `text` receives a CountedMalloc
    // block, `length` its length without the NUL. False when the file does not
    // open, the name does not decode, the file is empty, or the file's stamp
    // equals a non-zero `previousStamp` (unchanged).
    static bool LoadSource(const ResourceShader* shader, char*& text, uint32_t& length, const uint64_t* previousStamp);
    // The same for a compiled shader name and a shader type, without a resource.
    static bool BuildSource(const char* name, uint32_t type, char*& text, uint32_t& length,
                            const uint64_t* previousStamp = nullptr);
    // Expands "#include" lines of a NUL-terminated CountedMalloc text in
    // place; the block may be replaced. False when an include was left out.
    static bool ResolveIncludes(char*& text, uint32_t& length, const char* rootDirectory);
    // Writes the compiled-shader cache file of the resource (nothing reads it).
    void WriteCompiledCache(const char* text, uint32_t length) const;

    uint32_t GetType() const { return Type; }
    uint64_t GetDefinitionStamp() const { return DefinitionStamp; }
    ShaderObject* GetShader() const { return Shader; }

private:
    uint32_t Type = SHADERTYPE_NONE;
    uint64_t DefinitionStamp = 0;
    uint64_t SourceStamp = 0;
    ShaderObject* Shader = nullptr;
    ShaderIncludeRecord* Includes = nullptr;  // owned; nothing here creates one
};

// Shader families: one vertex and one pixel source compiled in many variants,
// one per combination of the family's options (preprocessor switches). A
// family turns an option string into the names of its two compiled shaders,
// and such a name back into the options to define when the variant compiles.
//
// Families, options and parameter definitions are reflected data read from the
// shader definition file. Every operation on a family runs under the shader
// manager's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Core/DynArray.h"
#include "Core/NoCaseHashIndex.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIRegistration.h"

// A family has fewer options than this; an option's index is its bit number.
static const int MAX_SHADER_OPTIONS = 128;
// Words of an option bit set (bit b in word b / 32).
static const int SHADER_OPTION_WORDS = MAX_SHADER_OPTIONS / 32;
// Hexadecimal digits of an option bit set in a compiled shader name.
static const int SHADER_OPTION_DIGITS = 8 * SHADER_OPTION_WORDS;

// Bits of ShaderParameterDefinition::Flags.
enum : uint32_t
{
    SHADERPARAMFLAG_PIXEL_SHADER = 0x1,   // clear: a vertex shader parameter
    SHADERPARAMFLAG_SUBREGISTER = 0x6,    // component x, y, z, w as 0 to 3
    SHADERPARAMFLAG_SUBREGISTER_SHIFT = 1,
    SHADERPARAMFLAG_LINEAR = 0x8,         // texture not sRGB
    SHADERPARAMFLAG_NO_ALPHA = 0x10,
    SHADERPARAMFLAG_TRILINEAR = 0x20,
    SHADERPARAMFLAG_INVALID = 0x80000000u,  // a text value was not recognised
};

enum ShaderParamType : uint32_t
{
    SHADERPARAMTYPE_UNKNOWN = 0,
    SHADERPARAMTYPE_OPTION = 1,
    SHADERPARAMTYPE_TEXTURE = 2,
    SHADERPARAMTYPE_VECTOR = 3,
    SHADERPARAMTYPE_COLOR = 4,
    SHADERPARAMTYPE_FLOAT = 5,
    SHADERPARAMTYPE_MASK = 6,
    SHADERPARAMTYPE_GROUP = 7,
    SHADERPARAMTYPE_ENUM = 8,
    SHADERPARAMTYPE_BOOL = 9,
    SHADERPARAMTYPE_MAX = 10,
};

// A negative Register names a material parameter: Register = -(row of the
// table), from "AlphaTest" (-1) to "DiffuseRandomColor" (-30).
enum MaterialParameterId : int32_t
{
    MATERIALPARAMETER_ALPHA_TEST = -1,
    MATERIALPARAMETER_CAST_GI = -24,
    MATERIALPARAMETER_DIFFUSE_RANDOM_COLOR = -30,
    MATERIALPARAMETER_COUNT = 30,
};
// The Register text of a material parameter id; null for any other value.
const char* GetMaterialParameterName(int32_t id);

// One material parameter of a family or of an option. Type and flag bits have
// a text form for XML and a numeric one for the binary form.
class ShaderParameterDefinition : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(ShaderParameterDefinition)

public:
    ShaderParameterDefinition() = default;

    // Text readers and writers of the text properties. Readers set
    // SHADERPARAMFLAG_INVALID on a text they do not know; writers always
    // terminate the buffer.
    void SetTypeText(const char* text);
    void GetTypeText(char* buffer, size_t size) const;
    void SetSubregisterText(const char* text);
    void GetSubregisterText(char* buffer, size_t size) const;
    void SetShaderText(const char* text);
    void GetShaderText(char* buffer, size_t size) const;
    void SetSRGBText(const char* text);
    void GetSRGBText(char* buffer, size_t size) const;
    void SetNoAlphaText(const char* text);
    void GetNoAlphaText(char* buffer, size_t size) const;
    void SetRegisterText(const char* text);
    void GetRegisterText(char* buffer, size_t size) const;
    void SetTrilinearText(const char* text);
    void GetTrilinearText(char* buffer, size_t size) const;

    NameString Name;
    NameString Default;
    NameString AssociatedOption;
    NameString RequiredOption;
    uint32_t DefaultFlags = 0;
    uint32_t ParamType = SHADERPARAMTYPE_UNKNOWN;
    // A register number when 0 or more; a MaterialParameterId when negative.
    int32_t Register = 0;
    int32_t SecondaryRegister = -1;
    uint32_t Flags = 0;
};

// One preprocessor switch of a family.
class ShaderOption : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(ShaderOption)

public:
    ShaderOption() = default;

    NameString Name;
    // Names of options of the same family this option switches off / on,
    // separated by blanks, tabs or commas.
    NameString DisabledOptionNames;
    NameString EnforcedOptionNames;
    bool AffectsVertexShader = true;
    bool AffectsPixelShader = true;
    bool System = false;
    bool Default = false;
    DynArray<ShaderParameterDefinition> ParameterDefinitions;
};

// One computed pair of compiled shader names, keyed by the option string.
struct CompiledShaderNameEntry
{
    char OptionString[256];
    char VertexShaderName[128];
    char PixelShaderName[128];
};

// One decoded option name.
struct ShaderOptionName
{
    char Text[256];
};

class ShaderFamily : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(ShaderFamily)

public:
    ShaderFamily() = default;
    // Frees the name cache, then the parameter definitions, the options and
    // the names.
    ~ShaderFamily() override;
    ShaderFamily(const ShaderFamily&) = delete;
    ShaderFamily& operator=(const ShaderFamily&) = delete;

    // Index of the option named so (case ignored), or -1. The option's stage
    // flags go to the outputs that are given.
    int32_t FindOption(const char* name, bool* affectsVertex = nullptr, bool* affectsPixel = nullptr) const;
    // The cached names of an option string (null counts as empty), computed
    // on the first request. The pointers stay valid while the family lives.
    void GetCompiledShaderNames(const char* optionString, const char** vertexName, const char** pixelName);
    // Computes and caches the names of an option string; returns the entry.
    const CompiledShaderNameEntry* AddCompiledShaderNames(const char* optionString);
    // The options whose bits a compiled name (the part after the family's
    // "/") carries, for its stage. False, with an empty list, when the first
    // 32 characters are not all hexadecimal digits.
    bool DecodeCompiledShaderName(const char* name, DynArray<ShaderOptionName>& optionNames,
                                  bool skipDeviceOptions) const;

    int GetCompiledNameCount() const { return CompiledNames.Size(); }
    // Indexes the options by name for FindOption, when they are sorted and
    // unique as the search by halves expects (the shader manager calls it
    // once a family is read). An index that no longer covers the array as it
    // is is not used.
    void IndexOptions();

    NameString Name;
    NameString MobileName;
    bool Deferred = false;
    bool SolidNonDeferred = false;
    // Sorted by Name ignoring case, as stored in the definition file.
    DynArray<ShaderOption> OptionsByName;
    DynArray<ShaderParameterDefinition> ParameterDefinitions;

private:
    struct NameOfOption
    {
        static const char* Get(const ShaderOption* o) { return o->Name.GetTextSafe(); }
    };
    struct OptionStringOf
    {
        static const char* Get(const CompiledShaderNameEntry* e) { return e->OptionString; }
    };

    // Owned entries, so that names handed out never move.
    DynArray<CompiledShaderNameEntry*> CompiledNames;
    // The entries by their exact option string (the first of equal strings).
    NoCaseHashIndex<CompiledShaderNameEntry, OptionStringOf, true> CompiledNameIndex;
    // The options by name, over the array storage it was built for.
    NoCaseHashIndex<ShaderOption, NameOfOption> OptionIndex;
    const ShaderOption* IndexedOptions = nullptr;
    int IndexedOptionCount = -1;
};

// Splits option texts into tokens: maximal runs of characters other than
// blank, tab and comma, each cut to its first 255 characters.
class ShaderOptionTokenizer
{
public:
    explicit ShaderOptionTokenizer(const char* text) : Cursor(text ? text : "") {}
    // The next token into Token; false at the end.
    bool Next();
    char Token[256];

private:
    const char* Cursor;
};

// The words of an option bit set as the 32 digits of a compiled name (word 0
// first, each word least significant nibble first), and back.
void ShaderOptionBitsToHex(const uint32_t words[SHADER_OPTION_WORDS], char out[SHADER_OPTION_DIGITS + 1]);
bool ShaderOptionBitsFromHex(const char* text, uint32_t words[SHADER_OPTION_WORDS]);

// The order of family and option names: bytes compared after lowering ASCII
// letters (the reflection system's order ignoring case).
inline int ShaderNameCompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        ca = static_cast<unsigned char>(ca >= 'A' && ca <= 'Z' ? ca + ('a' - 'A') : ca);
        cb = static_cast<unsigned char>(cb >= 'A' && cb <= 'Z' ? cb + ('a' - 'A') : cb);
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

// Binary search of a name in `count` elements sorted by name ignoring case
// (getName(i) gives the i-th name): the index of the element with that name,
// or -1. The name is looked up as its first 4095 characters.
template <class GetName>
int32_t FindShaderNameSorted(const char* name, int count, GetName getName)
{
    if (!name)
        name = "";
    if (strnlen(name, 4096) == 4096)
    {
        // Only a name longer than the lookup takes needs a cut copy.
        const std::string cut(name, 4095);
        return FindShaderNameSorted(cut.c_str(), count, getName);
    }
    int lo = 0, hi = count;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (ShaderNameCompareNoCase(name, getName(mid)) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < count && ShaderNameCompareNoCase(name, getName(lo)) == 0)
        return lo;
    return -1;
}

#include "Engine/Graphics/ShaderFamily.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Core/BitVector.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

namespace
{
// Rows follow the SHADERPARAMTYPE values, because SetTypeText stores the row number as the type; a
// row inserted in the middle would shift all later types.
const char* const gShaderParamTypeNames[SHADERPARAMTYPE_MAX] = {
    "unknown", "option", "texture", "vector", "color", "float", "mask", "group", "enum", "bool",
};

// Row r (from 1) holds the name of id -r.
const char* const gMaterialParameterNames[MATERIALPARAMETER_COUNT] = {
    "AlphaTest",         "AlphaRef",          "BlendMode",
    "CullMode",          "DepthBias",         "MappingScale",
    "MappingOffset",     "MappingDrift",      "RefractionPower",
    "RefractionGranularity", "OutlineIndex",  "SunShadow",
    "ColorWrite",        "MinRefractionQualityLevel", "RenderToLightmap",
    "DesaturationPower", "DepthWrite",        "DepthRead",
    "LineWidth",         "LineSoftness",      "UseLocalColor",
    "SpecularExponent",  "LightingType",      "CastGI",
    "MapAnimFramesX",    "MapAnimFramesY",    "MapAnimFrameTime",
    "MapAnimMode",       "DiffuseRandomFlag", "DiffuseRandomColor",
};

// Options that the device adds by itself; a source load does not define them
// when asked to skip device options.
const char* const gDeviceOptionNames[3] = {"HARDWARE_DEPTH", "HARDWARE_DEPTH_RAWZ", "FINAL_TARGET_NO_SRGB"};

// Cuts the text to the buffer and terminates it; a null or zero-sized buffer is left alone.
void CopyText(char* buffer, size_t size, const char* text)
{
    if (buffer && size)
        std::snprintf(buffer, size, "%s", text);
}

// A property of kind PROPERTY_STRING whose value is read and written through a
// text reader and a text writer of ShaderParameterDefinition instead of a
// member. Its binary form is the writer's text and a NUL.
class RTTIPropertyParameterText : public RTTIProperty
{
public:
    typedef void (ShaderParameterDefinition::*Reader)(const char*);
    typedef void (ShaderParameterDefinition::*Writer)(char*, size_t) const;

    // Texts of these properties are short: type names, digits, parameter names.
    static const size_t MAX_TEXT = 64;

    RTTIPropertyParameterText(const char* name, uint32_t flags, Reader reader, Writer writer)
        : RTTIProperty(name, flags, nullptr, nullptr), Read(reader), Write(writer)
    {
    }

    uint32_t GetType() const override { return PROPERTY_STRING; }

    // Null is read as an empty text, since the readers look at the characters without a null
    // check.
    void FromString(void* object, const char* text) const override
    {
        (Owner(object)->*Read)(text ? text : "");
    }
    void ToString(const void* object, char* buffer, size_t size) const override
    {
        if (buffer && size)
            (Owner(object)->*Write)(buffer, size);
    }
    // Two objects are equal when their written texts are, so this compares what would be saved,
    // not the raw members.
    bool Equals(const void* a, const void* b) const override
    {
        char x[MAX_TEXT], y[MAX_TEXT];
        ToString(a, x, sizeof(x));
        ToString(b, y, sizeof(y));
        return std::strcmp(x, y) == 0;
    }
    // Without a buffer this only measures: register 12 is the text "12" and takes 3 bytes with its
    // NUL. The third argument is not used.
    uint32_t WriteBinary(char* buffer, const void* object, uint32_t) const override
    {
        char text[MAX_TEXT];
        ToString(object, text, sizeof(text));
        const uint32_t length = static_cast<uint32_t>(std::strlen(text)) + 1;
        if (buffer)
            std::memcpy(buffer, text, length);
        return length;
    }
    uint32_t ReadBinary(const char* buffer, const char* end, void* object, uint32_t) const override
    {
        if (!buffer || buffer >= end)
            return ReportTruncated();
        // The NUL has to lie before `end`; otherwise the text reader would run on past the data.
        const void* nul = std::memchr(buffer, 0, static_cast<size_t>(end - buffer));
        if (!nul)
            return ReportTruncated();
        FromString(object, buffer);
        // The bytes consumed, with the NUL, matching what WriteBinary returned.
        return static_cast<uint32_t>(static_cast<const char*>(nul) - buffer) + 1;
    }

private:
    // One cast serves reading and writing. Dropping const does no harm for the writers, which are
    // const methods and leave the object unchanged.
    static ShaderParameterDefinition* Owner(const void* object)
    {
        return static_cast<ShaderParameterDefinition*>(const_cast<void*>(object));
    }

    Reader Read;
    Writer Write;
};

// "1" and "0" of a flag bit; `setOnOne` says which of the two sets it.
void SetBitText(uint32_t& flags, uint32_t bit, const char* text, bool setOnOne)
{
    // For a flag with the opposite sense, `setOnOne` is false: "1" clears the bit and "0" sets it.
    // Any other text leaves the bit as it was and marks the definition invalid.
    if (std::strcmp(text, "1") == 0)
        flags = setOnOne ? (flags | bit) : (flags & ~bit);
    else if (std::strcmp(text, "0") == 0)
        flags = setOnOne ? (flags & ~bit) : (flags | bit);
    else
        flags |= SHADERPARAMFLAG_INVALID;
}

// Bit 37 lands in word 1 as bit 5. There is no range check here, so callers test the index first.
void SetBit(uint32_t words[SHADER_OPTION_WORDS], int32_t bit)
{
    words[bit / 32] |= 1u << (bit % 32);
}
}  // namespace

// Id -3 gives row index 2, "BlendMode". Zero and positive values are plain register numbers and
// give null, as does an id below the last row.
const char* GetMaterialParameterName(int32_t id)
{
    if (id < 0 && id >= -MATERIALPARAMETER_COUNT)
        return gMaterialParameterNames[-id - 1];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Tokens and option bit sets

bool ShaderOptionTokenizer::Next()
{
    // A run of separators counts as one, so "A, B" yields "A" and "B" with no empty token between
    // them.
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    while (*Cursor && separator(*Cursor))
        ++Cursor;
    // At the end of the text, Token keeps its earlier content, so it may be used only after a true
    // result.
    if (!*Cursor)
        return false;
    size_t length = 0;
    while (*Cursor && !separator(*Cursor))
    {
        // Characters that do not fit are dropped but still stepped over, so the tail of a long
        // token is not returned as a token of its own.
        if (length < sizeof(Token) - 1)
            Token[length++] = *Cursor;
        ++Cursor;
    }
    Token[length] = 0;
    return true;
}

void ShaderOptionBitsToHex(const uint32_t words[SHADER_OPTION_WORDS], char out[SHADER_OPTION_DIGITS + 1])
{
    BitVector::ToHexString(words, SHADER_OPTION_WORDS, out, SHADER_OPTION_DIGITS + 1);
}

bool ShaderOptionBitsFromHex(const char* text, uint32_t words[SHADER_OPTION_WORDS])
{
    // Cleared up front so that the early return for null also leaves no option set.
    std::memset(words, 0, sizeof(uint32_t) * SHADER_OPTION_WORDS);
    if (!text)
        return false;
    // Only the 32 digits count: the reader must not run past them into the
    // extension, nor past the end of a short text.
    char digits[SHADER_OPTION_DIGITS + 1];
    size_t n = 0;
    while (n < SHADER_OPTION_DIGITS && text[n])
    {
        digits[n] = text[n];
        ++n;
    }
    digits[n] = 0;
    // Fewer than 32 digits, or a digit that does not parse, fails. The words are cleared again
    // because the reader may already have filled some of them.
    if (n < SHADER_OPTION_DIGITS || !BitVector::FromHexString(words, SHADER_OPTION_WORDS, digits))
    {
        std::memset(words, 0, sizeof(uint32_t) * SHADER_OPTION_WORDS);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// ShaderParameterDefinition

void ShaderParameterDefinition::SetTypeText(const char* text)
{
    // The match is case-sensitive. Unknown text keeps the earlier type and sets the invalid flag,
    // which none of the text setters clears, so one bad attribute marks the definition whatever is
    // read after it.
    for (uint32_t i = 0; i < SHADERPARAMTYPE_MAX; ++i)
        if (std::strcmp(text, gShaderParamTypeNames[i]) == 0)
        {
            ParamType = i;
            return;
        }
    Flags |= SHADERPARAMFLAG_INVALID;
}

// A value outside the table is written as "unknown", the name of row 0, so reading the text back
// gives type 0.
void ShaderParameterDefinition::GetTypeText(char* buffer, size_t size) const
{
    const uint32_t Type = ParamType;
    CopyText(buffer, size, BR_CHECK(Type<SHADERPARAMTYPE_MAX) ? gShaderParamTypeNames[Type] : "unknown");
}

void ShaderParameterDefinition::SetSubregisterText(const char* text)
{
    const char* const components = "xyzw";
    // strchr also finds the terminating NUL, so an empty text is excluded first; it would
    // otherwise count as a fifth component. Only the first character matters: "yz" is read as y.
    const char* found = text[0] ? std::strchr(components, text[0]) : nullptr;
    if (!found)
    {
        Flags |= SHADERPARAMFLAG_INVALID;
        return;
    }
    const uint32_t component = static_cast<uint32_t>(found - components);
    // The old component is masked out before the new one goes in; OR alone would turn y (1)
    // followed by z (2) into w (3).
    Flags = (Flags & ~SHADERPARAMFLAG_SUBREGISTER) | (component << SHADERPARAMFLAG_SUBREGISTER_SHIFT);
}

void ShaderParameterDefinition::GetSubregisterText(char* buffer, size_t size) const
{
    static const char* const components[4] = {"x", "y", "z", "w"};
    // The setter stores 0 to 3, which are the rows of this table.
    CopyText(buffer, size, components[(Flags & SHADERPARAMFLAG_SUBREGISTER) >> SHADERPARAMFLAG_SUBREGISTER_SHIFT]);
}

// Vertex is the cleared bit, so a definition that never names a shader and has no flags set
// belongs to the vertex stage.
void ShaderParameterDefinition::SetShaderText(const char* text)
{
    if (std::strcmp(text, "pixel") == 0)
        Flags |= SHADERPARAMFLAG_PIXEL_SHADER;
    else if (std::strcmp(text, "vertex") == 0)
        Flags &= ~SHADERPARAMFLAG_PIXEL_SHADER;
    else
        Flags |= SHADERPARAMFLAG_INVALID;
}

void ShaderParameterDefinition::GetShaderText(char* buffer, size_t size) const
{
    CopyText(buffer, size, (Flags & SHADERPARAMFLAG_PIXEL_SHADER) ? "pixel" : "vertex");
}

// "SRGB" 1 means sRGB, which is the cleared linear bit.
void ShaderParameterDefinition::SetSRGBText(const char* text) { SetBitText(Flags, SHADERPARAMFLAG_LINEAR, text, false); }

// The inverse of SetSRGBText: a set linear bit is written as "0".
void ShaderParameterDefinition::GetSRGBText(char* buffer, size_t size) const
{
    CopyText(buffer, size, (Flags & SHADERPARAMFLAG_LINEAR) ? "0" : "1");
}

// Here "1" sets the bit, the opposite sense to "SRGB".
void ShaderParameterDefinition::SetNoAlphaText(const char* text)
{
    SetBitText(Flags, SHADERPARAMFLAG_NO_ALPHA, text, true);
}

void ShaderParameterDefinition::GetNoAlphaText(char* buffer, size_t size) const
{
    CopyText(buffer, size, (Flags & SHADERPARAMFLAG_NO_ALPHA) ? "1" : "0");
}

void ShaderParameterDefinition::SetTrilinearText(const char* text)
{
    SetBitText(Flags, SHADERPARAMFLAG_TRILINEAR, text, true);
}

void ShaderParameterDefinition::GetTrilinearText(char* buffer, size_t size) const
{
    CopyText(buffer, size, (Flags & SHADERPARAMFLAG_TRILINEAR) ? "1" : "0");
}

// Parameter names are tried before digits. "BlendMode" is row 3 and is stored as -3, while "7" is
// stored as 7, so the sign tells a material parameter from a plain register.
void ShaderParameterDefinition::SetRegisterText(const char* text)
{
    for (int32_t row = 1; row <= MATERIALPARAMETER_COUNT; ++row)
        if (std::strcmp(text, gMaterialParameterNames[row - 1]) == 0)
        {
            Register = -row;
            return;
        }
    int32_t value = 0;
    const char* p = text;
    // Text that is neither a name nor a number gives register 0 and, unlike in the other setters,
    // does not set the invalid flag.
    if (!RTTIText::ReadInt(p, value))
        value = 0;
    Register = value;
}

// Writes what SetRegisterText reads: -3 becomes "BlendMode" and 7 becomes "7". A negative value
// without a name is written as digits.
void ShaderParameterDefinition::GetRegisterText(char* buffer, size_t size) const
{
    if (const char* name = GetMaterialParameterName(Register))
        CopyText(buffer, size, name);
    else if (buffer && size)
        std::snprintf(buffer, size, "%d", Register);
}

RTTIPropertyManager* ShaderParameterDefinition::GetPropertyManager() const { return BuildPropertyManager(); }

RTTI_IMPLEMENT_BUILDER(ShaderParameterDefinition, (void)0, "RTTIPropertiesBase", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<ShaderParameterDefinition>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<ShaderParameterDefinition>))

void ShaderParameterDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ShaderParameterDefinition P;
    typedef RTTIPropertyParameterText Text;
    // Type and flags are saved in two ways: as separate readable texts in XML and as two plain
    // numbers in binary. A new flag bit therefore needs a text property for XML, while the binary
    // form carries it within Flags.
    const uint32_t binaryOnly = PROP_DONOTSERIALIZEXML;
    const uint32_t xmlOnly = PROP_DONOTSERIALIZEBINARY;
    m->AddNameStringProperty("Name", &P::Name, 0, nullptr, nullptr);
    m->AddEnumProperty("ParamType", &P::ParamType, binaryOnly, nullptr, nullptr);
    m->AddProperty(new Text("Type", xmlOnly, &P::SetTypeText, &P::GetTypeText));
    m->AddProperty(new Text("Subregister", xmlOnly, &P::SetSubregisterText, &P::GetSubregisterText));
    m->AddProperty(new Text("Shader", xmlOnly, &P::SetShaderText, &P::GetShaderText));
    m->AddProperty(new Text("SRGB", xmlOnly, &P::SetSRGBText, &P::GetSRGBText));
    m->AddProperty(new Text("NoAlpha", xmlOnly, &P::SetNoAlphaText, &P::GetNoAlphaText));
    // No restriction, so both forms store the register as text and a material parameter is saved
    // by its name, not by its id.
    m->AddProperty(new Text("Register", 0, &P::SetRegisterText, &P::GetRegisterText));
    m->AddProperty(new Text("Trilinear", xmlOnly, &P::SetTrilinearText, &P::GetTrilinearText));
    m->AddEnumProperty("Flags", &P::Flags, binaryOnly, nullptr, nullptr);
    m->AddIntProperty("SecondaryRegister", &P::SecondaryRegister, 0, nullptr, nullptr);
    m->AddNameStringProperty("Default", &P::Default, 0, nullptr, nullptr);
    m->AddEnumProperty("DefaultFlags", &P::DefaultFlags, 0, nullptr, nullptr);
    m->AddNameStringProperty("AssociatedOption", &P::AssociatedOption, 0, nullptr, nullptr);
    m->AddNameStringProperty("RequiredOption", &P::RequiredOption, 0, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// ShaderOption

RTTIPropertyManager* ShaderOption::GetPropertyManager() const { return BuildPropertyManager(); }

RTTI_IMPLEMENT_BUILDER(ShaderOption, (void)0, "RTTIPropertiesBase", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<ShaderOption>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<ShaderOption>))

void ShaderOption::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ShaderOption O;
    m->AddNameStringProperty("Name", &O::Name, 0, nullptr, nullptr);
    // This list and the next are split by ShaderOptionTokenizer when names are built, so their
    // entries are separated by spaces, tabs or commas.
    m->AddNameStringProperty("DisabledOptionNames", &O::DisabledOptionNames, 0, nullptr, nullptr);
    m->AddNameStringProperty("EnforcedOptionNames", &O::EnforcedOptionNames, 0, nullptr, nullptr);
    m->AddBoolProperty("AffectsVertexShader", &O::AffectsVertexShader, 0, nullptr, nullptr);
    m->AddBoolProperty("AffectsPixelShader", &O::AffectsPixelShader, 0, nullptr, nullptr);
    m->AddBoolProperty("System", &O::System, 0, nullptr, nullptr);
    m->AddBoolProperty("Default", &O::Default, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ShaderParameterDefinition>>(
        "Parameter definitions", &O::ParameterDefinitions, 0, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// ShaderFamily

RTTIPropertyManager* ShaderFamily::GetPropertyManager() const { return BuildPropertyManager(); }

// Inline: the XML form of a family is its attributes alone.
RTTI_IMPLEMENT_BUILDER(ShaderFamily, (void)0, "RTTIPropertiesBase", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<ShaderFamily>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<ShaderFamily>,
                        manager->Inline = true))

void ShaderFamily::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ShaderFamily F;
    m->AddNameStringProperty("Name", &F::Name, 0, nullptr, nullptr);
    m->AddNameStringProperty("MobileName", &F::MobileName, 0, nullptr, nullptr);
    m->AddBoolProperty("Deferred", &F::Deferred, 0, nullptr, nullptr);
    m->AddBoolProperty("SolidNonDeferred", &F::SolidNonDeferred, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ShaderOption>>(
        "Shader options", &F::OptionsByName, PROP_DONOTSERIALIZEXML, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ShaderParameterDefinition>>(
        "Parameter definitions", &F::ParameterDefinitions, PROP_DONOTSERIALIZEXML, nullptr, nullptr);
}

ShaderFamily::~ShaderFamily()
{
    // The index refers to the entries deleted below, so it is emptied first.
    CompiledNameIndex.Clear();
    // The family owns its entries; the name pointers handed out by GetCompiledShaderNames end with
    // them.
    for (int i = 0; i < CompiledNames.Size(); ++i)
        delete CompiledNames[i];
    CompiledNames.Reset();
    ParameterDefinitions.Reset();
    OptionsByName.Reset();
}

void ShaderFamily::IndexOptions()
{
    // The index is marked unusable before it is rebuilt. A count of -1 equals no array size, so
    // leaving early makes FindOption search the sorted names.
    OptionIndex.Clear();
    IndexedOptions = nullptr;
    IndexedOptionCount = -1;
    const int count = OptionsByName.Size();
    for (int i = 0; i < count; ++i)
    {
        const char* name = OptionsByName[i].Name.GetTextSafe();
        // The search by halves and the index agree only over sorted, unique
        // names of the length a lookup takes.
        if (strnlen(name, 4096) == 4096 ||
            (i > 0 && ShaderNameCompareNoCase(OptionsByName[i - 1].Name.GetTextSafe(), name) >= 0))
        {
            OptionIndex.Clear();
            return;
        }
        OptionIndex.Add(&OptionsByName[i]);
    }
    // Set last, once every option is in the index. The index holds pointers into the array, so its
    // address is kept to detect a reallocation.
    IndexedOptions = OptionsByName.GetData();
    IndexedOptionCount = count;
}

// Returns the option's position, which is also its bit number, or -1. Both flags are written only
// when the option is found, so callers set them beforehand.
int32_t ShaderFamily::FindOption(const char* name, bool* affectsVertex, bool* affectsPixel) const
{
    int32_t index;
    // A null name gets length 4096, which keeps it away from the index and sends it to the sorted
    // search.
    const size_t length = name ? strnlen(name, 4096) : 4096;
    // Count and address are all that is compared, so a name changed in place goes unnoticed until
    // IndexOptions runs again.
    if (IndexedOptionCount == OptionsByName.Size() && IndexedOptions == OptionsByName.GetData() && length < 4096)
    {
        const ShaderOption* option = OptionIndex.Find(name, length);
        // The index returns a pointer into the array, and its distance from the start is the
        // position.
        index = option ? static_cast<int32_t>(option - IndexedOptions) : -1;
    }
    else
        index = FindShaderNameSorted(name, OptionsByName.Size(),
                                     [this](int i) { return OptionsByName.GetData()[i].Name.GetTextSafe(); });
    if (index >= 0)
    {
        if (affectsVertex)
            *affectsVertex = OptionsByName[index].AffectsVertexShader;
        if (affectsPixel)
            *affectsPixel = OptionsByName[index].AffectsPixelShader;
    }
    return index;
}

// The names returned point into the cache entry and stay valid as long as the family. Entries are
// allocated one by one, so a growing cache does not move them.
void ShaderFamily::GetCompiledShaderNames(const char* optionString, const char** vertexName, const char** pixelName)
{
    if (!optionString)
        optionString = "";
    // An option string longer than an entry holds is looked up as the cut
    // text that AddCompiledShaderNames keeps, so that it hits its entry.
    char cut[sizeof(CompiledShaderNameEntry::OptionString)];
    const char* key = optionString;
    size_t length = std::strlen(optionString);
    // With room for 255 characters, a string of 300 is looked up by its first 255.
    if (length >= sizeof(cut))
    {
        std::memcpy(cut, optionString, sizeof(cut) - 1);
        cut[sizeof(cut) - 1] = 0;
        key = cut;
        length = std::strlen(cut);
    }
    // On a miss the uncut string is passed on, and AddCompiledShaderNames cuts it at the same
    // length.
    const CompiledShaderNameEntry* found = CompiledNameIndex.Find(key, length);
    if (!found)
        found = AddCompiledShaderNames(optionString);
    if (vertexName)
        *vertexName = found->VertexShaderName;
    if (pixelName)
        *pixelName = found->PixelShaderName;
}

// Builds an entry on every call without looking for an existing one, so callers search the cache
// first.
const CompiledShaderNameEntry* ShaderFamily::AddCompiledShaderNames(const char* optionString)
{
    if (!optionString)
        optionString = "";
    CompiledShaderNameEntry* entry = new CompiledShaderNameEntry();
    // Option strings are at most 255 characters; a longer one is cut, and it
    // is the cut string that selects the options and keys the cache, so that
    // the same text always finds its entry.
    BR_ASSERT(std::strlen(optionString) < sizeof(entry->OptionString));
    std::snprintf(entry->OptionString, sizeof(entry->OptionString), "%s", optionString);
    CompiledNames.SetMaxSize(CompiledNames.Size() + 1);
    CompiledNames.Add(entry);
    // Done after OptionString is filled, as that is the key. If the text is already indexed, the
    // earlier entry goes on answering lookups and the new one is merely owned by the list.
    if (!CompiledNameIndex.Find(entry->OptionString))
        CompiledNameIndex.Add(entry);
    BR_ASSERT(OptionsByName.Size()<MAX_SHADER_OPTIONS);

    // Selected, disabled and enforced options are gathered separately and combined after the last
    // token, so the order of the options in the string does not affect the result.
    uint32_t selectedVertex[SHADER_OPTION_WORDS] = {}, selectedPixel[SHADER_OPTION_WORDS] = {};
    uint32_t disabledVertex[SHADER_OPTION_WORDS] = {}, disabledPixel[SHADER_OPTION_WORDS] = {};
    uint32_t enforcedVertex[SHADER_OPTION_WORDS] = {}, enforcedPixel[SHADER_OPTION_WORDS] = {};

    // Marks the options named in a list in one pair of sets, each by its own stages.
    auto markList = [this](const NameString& list, uint32_t* vertex, uint32_t* pixel) {
        ShaderOptionTokenizer names(list.GetTextSafe());
        while (names.Next())
        {
            bool v = false, p = false;
            const int32_t j = FindOption(names.Token, &v, &p);
            // Names the family does not have are skipped, as is an index too large for the bit
            // sets.
            if (j < 0 || j >= MAX_SHADER_OPTIONS)
                continue;
            if (v)
                SetBit(vertex, j);
            if (p)
                SetBit(pixel, j);
        }
    };

    // Reads the entry's own copy, so a string that was cut selects just the options its key still
    // contains.
    ShaderOptionTokenizer tokens(entry->OptionString);
    while (tokens.Next())
    {
        bool v = false, p = false;
        const int32_t i = FindOption(tokens.Token, &v, &p);
        if (i < 0 || i >= MAX_SHADER_OPTIONS)
            continue;  // unknown options select nothing
        // An option that affects only the pixel stage leaves the vertex bits alone, so strings
        // differing in such options share one vertex shader name.
        if (v)
            SetBit(selectedVertex, i);
        if (p)
            SetBit(selectedPixel, i);
        // The lists are followed one level deep: an option enforced here does not bring in its own
        // lists.
        markList(OptionsByName[i].DisabledOptionNames, disabledVertex, disabledPixel);
        markList(OptionsByName[i].EnforcedOptionNames, enforcedVertex, enforcedPixel);
    }

    uint32_t vertex[SHADER_OPTION_WORDS], pixel[SHADER_OPTION_WORDS];
    // Say the string selects options 0 and 1, and option 0 disables 1 and enforces 2. Selected is
    // 3, disabled 2 and enforced 4, so the word becomes 4 | (3 & ~2) = 5.
    for (int w = 0; w < SHADER_OPTION_WORDS; ++w)
    {
        // An enforced option beats a disabled one; disabling acts only on
        // options selected by the string.
        vertex[w] = enforcedVertex[w] | (selectedVertex[w] & ~disabledVertex[w]);
        pixel[w] = enforcedPixel[w] | (selectedPixel[w] & ~disabledPixel[w]);
    }
    char vertexDigits[SHADER_OPTION_DIGITS + 1], pixelDigits[SHADER_OPTION_DIGITS + 1];
    ShaderOptionBitsToHex(vertex, vertexDigits);
    ShaderOptionBitsToHex(pixel, pixelDigits);
    // snprintf returns the full length even when it cuts the text, which is what lets the
    // assertion below notice a name that is too long.
    const int vertexLength = std::snprintf(entry->VertexShaderName, sizeof(entry->VertexShaderName), "%s/%s.%s",
                                           Name.GetTextSafe(), vertexDigits, "vsh");
    const int pixelLength = std::snprintf(entry->PixelShaderName, sizeof(entry->PixelShaderName), "%s/%s.%s",
                                          Name.GetTextSafe(), pixelDigits, "psh");
    // Family names are at most 90 characters, so both names fit.
    BR_ASSERT(vertexLength < static_cast<int>(sizeof(entry->VertexShaderName)) &&
              pixelLength < static_cast<int>(sizeof(entry->PixelShaderName)));
    return entry;
}

bool ShaderFamily::DecodeCompiledShaderName(const char* name, DynArray<ShaderOptionName>& optionNames,
                                            bool skipDeviceOptions) const
{
    // Emptied before any check, so a failed call leaves no names from an earlier one.
    optionNames.Reset();
    if (!name)
        return false;
    bool vertexStage = false, pixelStage = false;
    // The letter after the last dot picks the stage, ignoring case. Without a dot, or with another
    // letter, neither stage is set and options of both are listed.
    if (const char* dot = std::strrchr(name, '.'))
    {
        vertexStage = strncasecmp(dot, ".v", 2) == 0;
        pixelStage = strncasecmp(dot, ".p", 2) == 0;
    }
    uint32_t words[SHADER_OPTION_WORDS];
    // The digits are read from the first character, so `name` has to begin with them, without the
    // family and the slash.
    if (!ShaderOptionBitsFromHex(name, words))
        return false;

    // Bits beyond the last option are ignored, so they do not make the call fail.
    const int count = OptionsByName.Size() < MAX_SHADER_OPTIONS ? OptionsByName.Size() : MAX_SHADER_OPTIONS;
    for (int i = 0; i < count; ++i)
    {
        if (!(words[i / 32] & (1u << (i % 32))))
            continue;
        const ShaderOption& option = OptionsByName[i];
        // A set bit whose option does not affect the name's stage adds nothing.
        if ((vertexStage && !option.AffectsVertexShader) || (pixelStage && !option.AffectsPixelShader))
            continue;
        const char* optionName = option.Name.GetTextSafe();
        bool deviceOption = false;
        // Device options are recognised by name, ignoring case, and left out only when the caller
        // asks for it.
        for (const char* device : gDeviceOptionNames)
            deviceOption = deviceOption || strcasecmp(optionName, device) == 0;
        if (skipDeviceOptions && deviceOption)
            continue;
        ShaderOptionName slot;
        // A name longer than the slot is cut, not rejected.
        std::snprintf(slot.Text, sizeof(slot.Text), "%s", optionName);
        optionNames.SetMaxSize(optionNames.Size() + 1);
        optionNames.Add(slot);
    }
    return true;
}

// Shader families: compiled shader names from option strings, their cache,
// decoding names back into options, and the reflected parameter definitions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/RTTIProperty.h"
#include "Engine/Graphics/ShaderFamily.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Tests how a shader family turns an option string into two compiled shader names, caches them and
// decodes them back, and how parameter definitions are read and written through reflection.
// Helpers build small families from rows of option data, and an option's position in its family
// becomes its bit number in the 32 hexadecimal digits of a name. Most tests take this path: build
// a family, pass it an option string, then compare the returned text or pointers with digits
// computed from bit numbers. The later tests set parameter definitions from text, push one through
// its binary form, and pin down the property tables and default values. Each test builds its own
// objects, so they can run in any order.
struct OptionSpec
{
    const char* Name;
    bool Vertex;
    bool Pixel;
    const char* Disabled;
    const char* Enforced;
};

// Options must be given sorted by name ignoring case, as the definition file
// stores them.
void AddOptions(ShaderFamily& family, const std::vector<OptionSpec>& options)
{
    for (const OptionSpec& spec : options)
    {
        // System, Default and the parameter definitions are not part of a row, so they keep the
        // values a fresh option starts with.
        ShaderOption option;
        option.Name = NameString(spec.Name);
        option.AffectsVertexShader = spec.Vertex;
        option.AffectsPixelShader = spec.Pixel;
        option.DisabledOptionNames = NameString(spec.Disabled);
        option.EnforcedOptionNames = NameString(spec.Enforced);
        // Options are appended in the order of the rows, and that position is the bit number the
        // tests expect. Inserting an option in the middle of a family therefore shifts the digits
        // of the ones after it.
        family.OptionsByName.Add(option);
    }
}

// "UI" with NO_TEXTURE at index 5, affecting only the pixel shader.
void MakeUIFamily(ShaderFamily& family)
{
    // The family name becomes the part before the slash, as in "UI/02....psh".
    family.Name = NameString("UI");
    // The sixth row has index 5, so NO_TEXTURE sets bit 5: second digit, value 2, which gives
    // names starting with "02".
    AddOptions(family, {{"ALPHA_TEST", true, true, nullptr, nullptr},
                        {"BLUR", true, true, nullptr, nullptr},
                        {"CLIP", true, true, nullptr, nullptr},
                        {"GRAYSCALE", true, true, nullptr, nullptr},
                        {"MASK", true, true, nullptr, nullptr},
                        {"NO_TEXTURE", false, true, nullptr, nullptr}});
}

// A disables B; C enforces D (pixel only); E disables C and D; F is vertex
// only; the two device options close the list.
void MakeTestFamily(ShaderFamily& family)
{
    family.Name = NameString("Test");
    // The positions give the bit numbers used in the tests below: A 0, B 1, C 2, D 3, E 4, F 5,
    // FINAL_TARGET_NO_SRGB 6, HARDWARE_DEPTH 7. E's list mixes a comma, a tab and a blank and ends
    // in a name the family lacks, so parsing of such lists is exercised too.
    AddOptions(family, {{"A", true, true, "B", nullptr},
                        {"B", true, true, nullptr, nullptr},
                        {"C", true, true, nullptr, "D"},
                        {"D", false, true, nullptr, nullptr},
                        {"E", true, true, "C,\tD UNKNOWN", nullptr},
                        {"F", true, false, nullptr, nullptr},
                        {"FINAL_TARGET_NO_SRGB", false, true, nullptr, nullptr},
                        {"HARDWARE_DEPTH", true, true, nullptr, nullptr}});
}

std::string Zeros(size_t n) { return std::string(n, '0'); }

// The 32 digits of a set holding the given bits.
std::string Digits(std::initializer_list<int> bits)
{
    // The array must start at zero because the loop below only sets bits. Bit numbers have to stay
    // under 32 times SHADER_OPTION_WORDS, as nothing here checks the index.
    uint32_t words[SHADER_OPTION_WORDS] = {};
    for (int bit : bits)
        words[bit / 32] |= 1u << (bit % 32);
    char out[SHADER_OPTION_DIGITS + 1];
    // The expected digits come from the same conversion the library offers, so tests using this
    // helper depend on the first test, which checks that conversion against literal strings.
    ShaderOptionBitsToHex(words, out);
    return out;
}

// Copies the texts into strings, so a whole decoded list can be compared with an expected vector
// by value and in order.
std::vector<std::string> Names(const DynArray<ShaderOptionName>& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.Size(); ++i)
        names.push_back(list[i].Text);
    return names;
}
}  // namespace

// Digit n holds bits 4n to 4n+3, with the lowest bit worth 1. Bits 4 and 7 both fall in digit 1
// and give 1 + 8 = 9, hence "09". Bit 32 opens the second word at digit 8, and bit 127 is the top
// bit of the last digit, 31.
TEST(ShaderFamily, OptionBitSetsAreWrittenWordByWordLeastSignificantNibbleFirst)
{
    EXPECT_EQ(Digits({}), Zeros(32));
    EXPECT_EQ(Digits({0}), "1" + Zeros(31));
    EXPECT_EQ(Digits({5}), "02" + Zeros(30));
    EXPECT_EQ(Digits({4, 7}), "09" + Zeros(30));
    EXPECT_EQ(Digits({31}), "00000008" + Zeros(24));
    EXPECT_EQ(Digits({32, 127}), Zeros(8) + "1" + Zeros(22) + "8");

    uint32_t words[SHADER_OPTION_WORDS];
    // Reading takes both letter cases and stops after 32 digits, so the extension does no harm.
    // The "a" in digit 1 is worth 10 and lands in bits 4 to 7, giving 0xA0; the final "F" fills
    // the top four bits of the last word.
    ASSERT_TRUE(ShaderOptionBitsFromHex(("0a" + Zeros(29) + "F.vsh").c_str(), words));
    EXPECT_EQ(words[0], 0xA0u);
    EXPECT_EQ(words[3], 0xF0000000u);
    EXPECT_FALSE(ShaderOptionBitsFromHex("0123", words));  // short
    EXPECT_FALSE(ShaderOptionBitsFromHex((Zeros(31) + "g").c_str(), words));
    EXPECT_FALSE(ShaderOptionBitsFromHex(nullptr, words));
}

TEST(ShaderFamily, CompiledNamesFromOptionStrings)
{
    ShaderFamily ui;
    MakeUIFamily(ui);
    const char* vertex = nullptr;
    const char* pixel = nullptr;
    ui.GetCompiledShaderNames("NO_TEXTURE", &vertex, &pixel);
    // NO_TEXTURE does not affect the vertex shader, so its bit is left out there and the vertex
    // name is the one with no options.
    EXPECT_STREQ(vertex, ("UI/" + Zeros(32) + ".vsh").c_str());
    EXPECT_STREQ(pixel, ("UI/02" + Zeros(30) + ".psh").c_str());

    ShaderFamily test;
    MakeTestFamily(test);
    struct Case
    {
        const char* Options;
        std::string Vertex;
        std::string Pixel;
    };
    // Disabling is applied before enforcing, whatever the order in the string. For "C D E", E
    // removes C and D, yet C still enforces D, so D and E remain: bits 3 and 4 for the pixel
    // shader. The vertex name has just bit 4, because D does not affect that stage.
    const Case cases[] = {
        {nullptr, Digits({}), Digits({})},
        {"", Digits({}), Digits({})},
        {" ,\t", Digits({}), Digits({})},
        {"B", Digits({1}), Digits({1})},
        {"b", Digits({1}), Digits({1})},              // names match ignoring case
        {"UNKNOWN B", Digits({1}), Digits({1})},      // unknown options select nothing
        {"A B", Digits({0}), Digits({0})},            // A disables B
        {"B,A", Digits({0}), Digits({0})},
        {"C", Digits({2}), Digits({2, 3})},           // C enforces D, a pixel-only option
        {"D", Digits({}), Digits({3})},
        {"F", Digits({5}), Digits({})},
        {"E C", Digits({4}), Digits({3, 4})},         // E disables C, whose enforced D stays
        {"C D E", Digits({4}), Digits({3, 4})},       // enforced D beats disabled D
        {"E A B", Digits({0, 4}), Digits({0, 4})},
        {"HARDWARE_DEPTH FINAL_TARGET_NO_SRGB", Digits({7}), Digits({6, 7})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Options ? c.Options : "(null)");
        // The same two pointers are reused for each case, so a call that failed to set them would
        // leave the names of the case before and show up as a mismatch.
        test.GetCompiledShaderNames(c.Options, &vertex, &pixel);
        EXPECT_EQ(std::string(vertex), "Test/" + c.Vertex + ".vsh");
        EXPECT_EQ(std::string(pixel), "Test/" + c.Pixel + ".psh");
    }
}

TEST(ShaderFamily, SeparatorsAndOrderDoNotMatterButEachSpellingHasItsOwnCacheEntry)
{
    ShaderFamily test;
    MakeTestFamily(test);
    const char* firstVertex = nullptr;
    const char* firstPixel = nullptr;
    test.GetCompiledShaderNames("B,F", &firstVertex, &firstPixel);
    EXPECT_EQ(test.GetCompiledNameCount(), 1);

    // Five spellings of the same two options, differing in separators, order, letter case and
    // surrounding blanks. The cache is keyed by the text as given, so each adds an entry and the
    // count goes from 1 to 6.
    const char* spellings[] = {"B F", "B,\tF", "F B", "  f ,b  ", "B,,F"};
    int expectedEntries = 1;
    for (const char* spelling : spellings)
    {
        SCOPED_TRACE(spelling);
        const char* vertex = nullptr;
        const char* pixel = nullptr;
        test.GetCompiledShaderNames(spelling, &vertex, &pixel);
        // Two kinds of comparison are needed here: EXPECT_STREQ compares the characters, while
        // EXPECT_NE on the same variables compares addresses. Equal text at a different address is
        // what shows a separate entry.
        EXPECT_STREQ(vertex, firstVertex);
        EXPECT_STREQ(pixel, firstPixel);
        EXPECT_NE(vertex, firstVertex);  // a new entry of its own
        EXPECT_EQ(test.GetCompiledNameCount(), ++expectedEntries);
    }

    // A repeated string is a cache hit: the same pointers, no new entry.
    const char* vertex = nullptr;
    const char* pixel = nullptr;
    test.GetCompiledShaderNames("B,F", &vertex, &pixel);
    EXPECT_EQ(vertex, firstVertex);
    EXPECT_EQ(pixel, firstPixel);
    EXPECT_EQ(test.GetCompiledNameCount(), expectedEntries);

    // A null string counts as the empty one and shares its entry.
    test.GetCompiledShaderNames("", &vertex, &pixel);
    const char* emptyVertex = vertex;
    test.GetCompiledShaderNames(nullptr, &vertex, &pixel);
    EXPECT_EQ(vertex, emptyVertex);
    // The empty string adds one entry and the null string none, so the total is 7.
    EXPECT_EQ(test.GetCompiledNameCount(), expectedEntries + 1);
}

TEST(ShaderFamily, CachedNamesStayWhereTheyAreWhileTheCacheGrows)
{
    ShaderFamily test;
    MakeTestFamily(test);
    const char* vertex = nullptr;
    const char* pixel = nullptr;
    test.GetCompiledShaderNames("A", &vertex, &pixel);
    // The text is copied before the cache grows, to have something to compare with what the old
    // pointer shows afterwards.
    const std::string vertexCopy = vertex;
    for (int i = 0; i < 200; ++i)
    {
        // The number is an unknown option and selects nothing, but it makes each string different.
        // The 200 strings from "B 0" to "B 199" plus the first "A" give 201 entries.
        const std::string options = "B " + std::to_string(i);
        const char* v = nullptr;
        // A caller that wants one of the two names may pass null for the other.
        test.GetCompiledShaderNames(options.c_str(), &v, nullptr);
    }
    EXPECT_EQ(test.GetCompiledNameCount(), 201);
    // If growing the cache moved its entries, this pointer would dangle. Callers may hold on to a
    // returned name for as long as the family lives in this test.
    EXPECT_EQ(std::string(vertex), vertexCopy);  // read through the old pointer
}

TEST(ShaderFamily, OverlongOptionStringsAreCutAndStillHitTheCache)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"std::strlen(optionString) < sizeof(entry->OptionString)"};
    ShaderFamily test;
    MakeTestFamily(test);
    // 300 characters: B, then blanks, then F beyond the 255 that are kept.
    std::string options = "B" + std::string(298, ' ') + "F";
    testing::internal::CaptureStderr();
    const char* vertex = nullptr;
    const char* pixel = nullptr;
    test.GetCompiledShaderNames(options.c_str(), &vertex, &pixel);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("strlen(optionString) < sizeof(entry->OptionString)"), std::string::npos) << log;
    // The vertex name is checked because F affects that stage alone. Had F survived the cut, bit 5
    // would be set here too; the pixel name could not tell the difference.
    EXPECT_EQ(std::string(vertex), "Test/" + Digits({1}) + ".vsh");
    // The cut text keys the cache, so the same long string is found again.
    const char* again = nullptr;
    test.GetCompiledShaderNames(options.c_str(), &again, &pixel);
    // Compares addresses. Looking up the full string against the stored, shortened one would miss
    // and add a second entry.
    EXPECT_EQ(again, vertex);
    EXPECT_EQ(test.GetCompiledNameCount(), 1);
}

TEST(ShaderFamily, FindOptionIgnoresCaseAndReportsTheStages)
{
    ShaderFamily test;
    MakeTestFamily(test);
    // Both flags start out opposite to what D should report, so the checks below fail if the
    // lookup leaves either one unwritten.
    bool vertex = true, pixel = false;
    EXPECT_EQ(test.FindOption("d", &vertex, &pixel), 3);
    EXPECT_FALSE(vertex);
    EXPECT_TRUE(pixel);
    EXPECT_EQ(test.FindOption("hardware_depth"), 7);
    EXPECT_EQ(test.FindOption("Final_Target_No_SRGB"), 6);
    vertex = pixel = true;
    // "G" sorts between FINAL_TARGET_NO_SRGB and HARDWARE_DEPTH, so this miss falls inside the
    // sorted list and not past its end.
    EXPECT_EQ(test.FindOption("G", &vertex, &pixel), -1);
    EXPECT_TRUE(vertex && pixel);  // untouched on a miss
    EXPECT_EQ(test.FindOption(""), -1);
    EXPECT_EQ(test.FindOption(nullptr), -1);
    // A very long name made of the letter A must not match the option "A", neither by its prefix
    // nor after being cut short.
    EXPECT_EQ(test.FindOption(std::string(5000, 'A').c_str()), -1);

    ShaderFamily empty;
    EXPECT_EQ(empty.FindOption("A"), -1);
}

TEST(ShaderFamily, DecodingANameGivesTheOptionsOfItsStage)
{
    ShaderFamily test;
    MakeTestFamily(test);
    DynArray<ShaderOptionName> names;
    // With the eight options set, what is missing from a decoded list is due to the filters:
    // ".vsh" drops D and FINAL_TARGET_NO_SRGB, ".psh" drops F.
    const std::string all = Digits({0, 1, 2, 3, 4, 5, 6, 7});

    struct Case
    {
        std::string Name;
        bool SkipDeviceOptions;
        std::vector<std::string> Expected;
    };
    // An unknown or absent extension means no filtering by stage. In the rows with literal digits,
    // "a" is 10 = 2 + 8, so bits 1 and 3 give B and D; "0A" is the same value one digit later,
    // bits 5 and 7, of which F is dropped for a pixel shader. A name whose options are filtered
    // out entirely still decodes successfully, to an empty list.
    const Case cases[] = {
        {all + ".vsh", false, {"A", "B", "C", "E", "F", "HARDWARE_DEPTH"}},
        {all + ".VSH", false, {"A", "B", "C", "E", "F", "HARDWARE_DEPTH"}},
        {all + ".psh", false, {"A", "B", "C", "D", "E", "FINAL_TARGET_NO_SRGB", "HARDWARE_DEPTH"}},
        {all + ".psh", true, {"A", "B", "C", "D", "E"}},
        {all + ".vsh", true, {"A", "B", "C", "E", "F"}},
        {all + ".txt", false, {"A", "B", "C", "D", "E", "F", "FINAL_TARGET_NO_SRGB", "HARDWARE_DEPTH"}},
        {all, false, {"A", "B", "C", "D", "E", "F", "FINAL_TARGET_NO_SRGB", "HARDWARE_DEPTH"}},
        {Digits({3}) + ".vsh", false, {}},
        {Digits({3, 100}) + ".psh", false, {"D"}},  // bits past the option count are ignored
        {"a" + Zeros(31) + ".psh", false, {"B", "D"}},
        {"0A" + Zeros(30) + ".psh", false, {"HARDWARE_DEPTH"}},  // F is not a pixel option
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The list is shared by the cases without being cleared here, so decoding has to replace
        // its contents and not append to them.
        ASSERT_TRUE(test.DecodeCompiledShaderName(c.Name.c_str(), names, c.SkipDeviceOptions));
        EXPECT_EQ(Names(names), c.Expected);
    }

    // A non-hexadecimal character among the digits fails with an empty list.
    ASSERT_TRUE(test.DecodeCompiledShaderName((all + ".vsh").c_str(), names, false));
    EXPECT_FALSE(test.DecodeCompiledShaderName(("x" + Zeros(31) + ".vsh").c_str(), names, false));
    EXPECT_EQ(names.Size(), 0);
    // Twenty digits are too few: the dot of the extension stands where the 21st digit should be.
    EXPECT_FALSE(test.DecodeCompiledShaderName((Zeros(20) + ".vsh").c_str(), names, false));
    EXPECT_FALSE(test.DecodeCompiledShaderName(nullptr, names, false));
}

TEST(ShaderFamily, NamesRoundTripThroughDecoding)
{
    ShaderFamily test;
    MakeTestFamily(test);
    const char* vertex = nullptr;
    const char* pixel = nullptr;
    test.GetCompiledShaderNames("C D E F", &vertex, &pixel);
    DynArray<ShaderOptionName> names;
    // Decoding expects the digits first, so the family name and the slash are skipped.
    ASSERT_TRUE(test.DecodeCompiledShaderName(std::strchr(vertex, '/') + 1, names, false));
    // The options that come back are the resolved ones, not those requested: C is gone because E
    // disables it, and D appears in the pixel list only.
    EXPECT_EQ(Names(names), (std::vector<std::string>{"E", "F"}));
    ASSERT_TRUE(test.DecodeCompiledShaderName(std::strchr(pixel, '/') + 1, names, false));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"D", "E"}));
}

TEST(ShaderFamily, TooManyOptionsAreReportedAndIgnoredPastTheLimit)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"OptionsByName.Size()<MAX_SHADER_OPTIONS"};
    ShaderFamily big;
    big.Name = NameString("Big");
    std::vector<OptionSpec> specs;
    std::vector<std::string> names;
    for (int i = 0; i < 130; ++i)
    {
        char name[16];
        // The zero padding keeps the options sorted by name, as the family requires. Without it,
        // "O10" would sort before "O2".
        std::snprintf(name, sizeof(name), "O%03d", i);
        names.push_back(name);
    }
    // The rows keep bare pointers into these strings, so they are built in a second loop, once the
    // vector has stopped growing. Taking c_str() while still adding would leave pointers to
    // strings that a reallocation had moved.
    for (const std::string& name : names)
        specs.push_back({name.c_str(), true, true, nullptr, nullptr});
    AddOptions(big, specs);
    testing::internal::CaptureStderr();
    const char* vertex = nullptr;
    big.GetCompiledShaderNames("O000 O127 O129", &vertex, nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("OptionsByName.Size()<MAX_SHADER_OPTIONS"), std::string::npos) << log;
    // O127 has the last of the 128 bits and is kept; O129 has no bit to go to and is ignored like
    // an unknown name.
    EXPECT_EQ(std::string(vertex), "Big/" + Digits({0, 127}) + ".vsh");
}

// ---------------------------------------------------------------------------
// Parameter definitions

TEST(ShaderParameterDefinition, TextPropertiesReadAndWriteTheirFields)
{
    // One row sets a property from text on a fresh definition, then gives the fields expected and
    // the text expected when the property is read back.
    struct Case
    {
        const char* Property;
        const char* Text;
        uint32_t Flags;       // expected Flags after setting Text on a cleared definition
        uint32_t ParamType;
        int32_t Register;
        const char* WrittenBack;  // null: the same text
    };
    // Text that is not understood sets the invalid flag and leaves the value at its default, so
    // "Texture" with a capital reads back as "unknown". Subregister looks at the first character
    // alone, which is why "wxyz" counts as "w", and stores x, y, z, w as 0, 2, 4, 6 in Flags.
    // Register differs: it takes a known parameter name or a leading number, and falls back to 0
    // without setting the flag.
    const Case cases[] = {
        {"Type", "texture", 0, SHADERPARAMTYPE_TEXTURE, 0, nullptr},
        {"Type", "bool", 0, SHADERPARAMTYPE_BOOL, 0, nullptr},
        {"Type", "Texture", SHADERPARAMFLAG_INVALID, 0, 0, "unknown"},
        {"Subregister", "x", 0, 0, 0, nullptr},
        {"Subregister", "y", 2, 0, 0, nullptr},
        {"Subregister", "z", 4, 0, 0, nullptr},
        {"Subregister", "wxyz", 6, 0, 0, "w"},
        {"Subregister", "", SHADERPARAMFLAG_INVALID, 0, 0, "x"},
        {"Subregister", "q", SHADERPARAMFLAG_INVALID, 0, 0, "x"},
        {"Shader", "pixel", SHADERPARAMFLAG_PIXEL_SHADER, 0, 0, nullptr},
        {"Shader", "vertex", 0, 0, 0, nullptr},
        {"Shader", "geometry", SHADERPARAMFLAG_INVALID, 0, 0, "vertex"},
        {"SRGB", "0", SHADERPARAMFLAG_LINEAR, 0, 0, nullptr},
        {"SRGB", "1", 0, 0, 0, nullptr},
        {"SRGB", "yes", SHADERPARAMFLAG_INVALID, 0, 0, "1"},
        {"NoAlpha", "1", SHADERPARAMFLAG_NO_ALPHA, 0, 0, nullptr},
        {"NoAlpha", "0", 0, 0, 0, nullptr},
        {"Trilinear", "1", SHADERPARAMFLAG_TRILINEAR, 0, 0, nullptr},
        {"Trilinear", "2", SHADERPARAMFLAG_INVALID, 0, 0, "0"},
        {"Register", "12", 0, 0, 12, nullptr},
        {"Register", "CastGI", 0, 0, -24, nullptr},
        {"Register", "AlphaTest", 0, 0, -1, nullptr},
        {"Register", "DiffuseRandomColor", 0, 0, -30, nullptr},
        {"Register", "castgi", 0, 0, 0, "0"},  // names match exactly
        {"Register", "7abc", 0, 0, 7, "7"},
        {"Register", "nothing", 0, 0, 0, "0"},
        {"Register", "-40", 0, 0, -40, nullptr},  // no material parameter: the number
    };
    const RTTIPropertyManager* manager = ShaderParameterDefinition::BuildPropertyManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Property) + " = " + c.Text);
        ShaderParameterDefinition definition;
        // Setting succeeds even for text that is not understood. Such text is reported through the
        // flag in the definition, not through the return value.
        ASSERT_TRUE(manager->SetPropertyFromText(&definition, c.Property, c.Text));
        EXPECT_EQ(definition.Flags, c.Flags);
        EXPECT_EQ(definition.ParamType, c.ParamType);
        EXPECT_EQ(definition.Register, c.Register);
        EXPECT_STREQ(manager->GetPropertyValueAsText(&definition, c.Property), c.WrittenBack ? c.WrittenBack : c.Text);
    }
}

TEST(ShaderParameterDefinition, AnUnknownTextKeepsTheOtherBits)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"Type<SHADERPARAMTYPE_MAX"};
    ShaderParameterDefinition definition;
    // The plain 4 is subregister "z". These bits share one field with the invalid flag, so the
    // setters must change their own bits and no others.
    definition.Flags = SHADERPARAMFLAG_PIXEL_SHADER | 4 | SHADERPARAMFLAG_TRILINEAR;
    definition.ParamType = SHADERPARAMTYPE_COLOR;
    definition.SetTypeText("colour");
    definition.SetSRGBText("");
    EXPECT_EQ(definition.ParamType, static_cast<uint32_t>(SHADERPARAMTYPE_COLOR));
    // Neither bad text clears anything: the type stays a colour, the earlier flags remain, and the
    // invalid flag is added. The empty SRGB text is neither "0" nor "1", so the linear flag is not
    // set.
    EXPECT_EQ(definition.Flags, SHADERPARAMFLAG_PIXEL_SHADER | 4u | SHADERPARAMFLAG_TRILINEAR | SHADERPARAMFLAG_INVALID);

    // A type out of range is reported and written as "unknown".
    definition.ParamType = 10;
    char text[32];
    testing::internal::CaptureStderr();
    definition.GetTypeText(text, sizeof(text));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(text, "unknown");
    EXPECT_NE(log.find("Type<SHADERPARAMTYPE_MAX"), std::string::npos) << log;
}

TEST(ShaderParameterDefinition, BinaryFormCarriesNumbersAndTheRegisterText)
{
    ShaderParameterDefinition definition;
    definition.Name = NameString("Map");
    definition.ParamType = SHADERPARAMTYPE_TEXTURE;
    definition.Register = -24;
    definition.Flags = SHADERPARAMFLAG_PIXEL_SHADER | SHADERPARAMFLAG_LINEAR;
    definition.SecondaryRegister = 3;
    definition.DefaultFlags = 7;
    definition.AssociatedOption = NameString("A");

    const RTTIPropertyManager* manager = ShaderParameterDefinition::BuildPropertyManager();
    // With a null buffer the call writes nothing and returns the size needed; the second call,
    // into a buffer of that size, must report the same number.
    const uint32_t size = manager->WriteBinary(nullptr, &definition, 0);
    std::vector<char> bytes(size);
    ASSERT_EQ(manager->WriteBinary(bytes.data(), &definition, 0), size);
    // Name, ParamType, "CastGI", Flags, SecondaryRegister, Default (empty),
    // DefaultFlags, AssociatedOption, RequiredOption (empty).
    const char expected[] = "\x01Map\0" "\x02\0\0\0" "CastGI\0" "\x09\0\0\0" "\x03\0\0\0" "\0" "\x07\0\0\0"
                            "\x01" "A\0" "\0";
    // The subtraction removes the NUL the compiler adds to the literal, leaving 5+4+7+4+4+1+4+3+1
    // = 33 bytes. The "\x01" and "A" are separate literals on purpose: a hexadecimal escape takes
    // in all hexadecimal digits that follow, so joined they would form one character.
    ASSERT_EQ(size, sizeof(expected) - 1);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, size), 0);

    ShaderParameterDefinition read;
    // Reading returns the number of bytes consumed, so equality with the size shows that nothing
    // was left over.
    ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + size, &read, 0), size);
    EXPECT_EQ(read.Register, -24);
    EXPECT_EQ(read.Flags, definition.Flags);
    EXPECT_EQ(read.ParamType, definition.ParamType);
    EXPECT_EQ(read.SecondaryRegister, 3);
    // Covers the remaining fields, among them the name, the default flags and the associated
    // option.
    EXPECT_TRUE(manager->ObjectsEqual(&read, &definition));

    // A register text without its NUL is refused, not read past the end.
    testing::internal::CaptureStderr();
    // Name takes 5 bytes and ParamType 4, so 3 more end the data inside the register text, after
    // "Cas".
    const uint32_t cut = 5 + 4 + 3;
    EXPECT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + cut, &read, 0), RTTI_READ_FAILED);
    testing::internal::GetCapturedStderr();
}

TEST(ShaderFamily, ReflectionDescribesTheThreeClasses)
{
    const RTTIPropertyManager* family = ShaderFamily::BuildPropertyManager();
    const RTTIPropertyManager* option = ShaderOption::BuildPropertyManager();
    const RTTIPropertyManager* parameter = ShaderParameterDefinition::BuildPropertyManager();
    EXPECT_TRUE(family->Inline);
    EXPECT_FALSE(option->Inline);
    EXPECT_FALSE(parameter->Inline);
    for (const RTTIPropertyManager* m : {family, option, parameter})
    {
        SCOPED_TRACE(m->GetClassName());
        EXPECT_EQ(m->ClassFactoryId, -1);
        EXPECT_EQ(m->ClassVersion, 0u);
        EXPECT_EQ(m->GetParent(), nullptr);
        EXPECT_NE(m->CreateFunction, nullptr);
        EXPECT_NE(m->DestroyFunction, nullptr);
    }

    // One expected property. Rows are compared by index, so the order of the properties is checked
    // along with their names, kinds and flags.
    struct Row
    {
        const char* Name;
        uint32_t Kind;
        uint32_t Flags;
    };
    auto check = [](const RTTIPropertyManager* m, const std::vector<Row>& rows) {
        // A failed ASSERT leaves the lambda, not the whole test. That keeps the loop from asking
        // for properties beyond the count, while the other classes are still checked.
        ASSERT_EQ(m->GetPropertyCount(), static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const RTTIProperty* p = m->GetProperty(static_cast<int>(i));
            SCOPED_TRACE(rows[i].Name);
            EXPECT_STREQ(p->GetName(), rows[i].Name);
            EXPECT_EQ(p->GetType(), rows[i].Kind);
            EXPECT_EQ(p->GetFlags(), rows[i].Flags);
            EXPECT_EQ(p->GetDescription(), nullptr);
        }
    };
    check(family, {{"Name", PROPERTY_NAMESTRING, 0},
                   {"MobileName", PROPERTY_NAMESTRING, 0},
                   {"Deferred", PROPERTY_BOOL, 0},
                   {"SolidNonDeferred", PROPERTY_BOOL, 0},
                   {"Shader options", PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS, PROP_DONOTSERIALIZEXML},
                   {"Parameter definitions", PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS, PROP_DONOTSERIALIZEXML}});
    check(option, {{"Name", PROPERTY_NAMESTRING, 0},
                   {"DisabledOptionNames", PROPERTY_NAMESTRING, 0},
                   {"EnforcedOptionNames", PROPERTY_NAMESTRING, 0},
                   {"AffectsVertexShader", PROPERTY_BOOL, 0},
                   {"AffectsPixelShader", PROPERTY_BOOL, 0},
                   {"System", PROPERTY_BOOL, 0},
                   {"Default", PROPERTY_BOOL, 0},
                   {"Parameter definitions", PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS, 0}});
    // The fields found in the binary test's bytes come in this same order: Name, ParamType,
    // Register as text, Flags, and so on to RequiredOption.
    check(parameter, {{"Name", PROPERTY_NAMESTRING, 0},
                      {"ParamType", PROPERTY_UNSIGNED, PROP_DONOTSERIALIZEXML},
                      {"Type", PROPERTY_STRING, 0x4000},
                      {"Subregister", PROPERTY_STRING, 0x4000},
                      {"Shader", PROPERTY_STRING, 0x4000},
                      {"SRGB", PROPERTY_STRING, 0x4000},
                      {"NoAlpha", PROPERTY_STRING, 0x4000},
                      {"Register", PROPERTY_STRING, 0},
                      {"Trilinear", PROPERTY_STRING, 0x4000},
                      {"Flags", PROPERTY_UNSIGNED, PROP_DONOTSERIALIZEXML},
                      {"SecondaryRegister", PROPERTY_INT, 0},
                      {"Default", PROPERTY_NAMESTRING, 0},
                      {"DefaultFlags", PROPERTY_UNSIGNED, 0},
                      {"AssociatedOption", PROPERTY_NAMESTRING, 0},
                      {"RequiredOption", PROPERTY_NAMESTRING, 0}});

    ShaderOption fresh;
    // A new option affects both stages until told otherwise, so an option that is meant for one
    // stage has to switch the other off.
    EXPECT_TRUE(fresh.AffectsVertexShader && fresh.AffectsPixelShader);
    EXPECT_FALSE(fresh.System || fresh.Default);
    ShaderParameterDefinition definition;
    // The two registers start differently: the secondary one at -1, the main one at 0, which is
    // also what an unknown register text yields.
    EXPECT_EQ(definition.SecondaryRegister, -1);
    EXPECT_EQ(definition.Register, 0);
}

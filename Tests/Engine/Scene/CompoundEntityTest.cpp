/*
 * Checks how compound entities are built from compound templates: names, presets, hiding, bounds,
 * cycles, deferred creation, changed definitions and scene loading. The fixture writes a JSON
 * description to a temporary directory, has a Python script turn it into a template catalogue and
 * template files, and brings up the resource, template and entity managers over them. The tests
 * then create a compound by template path, or load a scene that holds one, and look at its
 * children. Log text is caught from stderr, since some outcomes are reported there. The managers
 * and mounts are global, so SetUp and TearDown must keep their order.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/BinaryScene.h"
#include "Engine/Scene/CompoundEntity.h"
#include "Engine/Scene/CompoundTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Template GUIDs as stored, byte 0 first.
const char* const T_CRATE = "51000000000000000000000000000001";
const char* const T_LAMP = "52000000000000000000000000000002";
const char* const T_ROOM = "53000000000000000000000000000003";
const char* const T_A = "54000000000000000000000000000004";
const char* const T_B = "55000000000000000000000000000005";
const char* const T_PAIR = "56000000000000000000000000000006";
// Identifies an entity placed in a scene, unlike the template GUIDs above it.
const char* const G_COMPOUND = "61000000000000000000000000000001";

// Adds the quotes and escapes nothing, so the text passed in must hold no quote or backslash.
std::string Q(const std::string& s) { return "\"" + s + "\""; }

// Writes an identity matrix whose last four numbers carry the translation: Translation(2, 0, 0)
// ends in "2, 0, 0, 1]".
std::string Translation(float x, float y, float z)
{
    // A float printed with %g takes at most 12 characters, as in -1.17549e-38, and the fixed text
    // takes 45, so 160 leaves ample room.
    char text[160];
    std::snprintf(text, sizeof(text), "[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, %g, %g, %g, 1]", x, y, z);
    return text;
}

// The same type number is repeated in the template's own file: 1 goes with MeshTemplate, 0 with
// EntityTemplate and 5 with CompoundTemplate.
std::string Stub(const char* name, const char* guid, int type)
{
    return "{\"name\": " + Q(name) + ", \"guid\": " + Q(guid) + ", \"type\": " + std::to_string(type) + "}";
}

// Templates/{Props/{Crate (mesh), Lamp}, Rooms/{Room, A, B, Pair}}.
std::string Catalogue(const std::string& root)
{
    // The stubs are listed once, flat, and the directory tree refers to them by GUID. T_CRATE sits
    // under Props and its stub is named Crate, which matches the path "Props/Crate" used by the
    // elements.
    return "{\"kind\": \"catalogue\", \"path\": " + Q(root + "/Templates/TemplateInfo.Bin") + ", \"stubs\": [" +
           Stub("Crate", T_CRATE, 1) + ", " + Stub("Lamp", T_LAMP, 0) + ", " + Stub("Room", T_ROOM, 5) + ", " +
           Stub("A", T_A, 5) + ", " + Stub("B", T_B, 5) + ", " + Stub("Pair", T_PAIR, 5) +
           "], \"root\": {\"name\": \"Templates\", \"dirs\": [{\"name\": \"Props\", \"stubs\": [" + Q(T_CRATE) +
           ", " + Q(T_LAMP) + "]}, {\"name\": \"Rooms\", \"stubs\": [" + Q(T_ROOM) + ", " + Q(T_A) + ", " +
           Q(T_B) + ", " + Q(T_PAIR) + "]}]}}";
}

// The props text is spliced between braces as it stands, so it must be a list of JSON members
// without outer braces. The path is relative to Templates and has no extension: "Props/Crate"
// becomes Templates/Props/Crate.BinaryTemplate under the root.
std::string TemplateFile(const std::string& root, const char* path, const char* guid, int type, const char* cls,
                         const std::string& props)
{
    return "{\"kind\": \"template\", \"path\": " + Q(root + "/Templates/" + path + ".BinaryTemplate") +
           ", \"guid\": " + Q(guid) + ", \"type\": " + std::to_string(type) + ", \"class\": " + Q(cls) +
           ", \"props\": {" + props + "}}";
}

// The room: a crate (preset, animation) holding a lamp that is HiddenInGame
// although nested; a lamp hidden in game holding a mesh bulb; an element
// whose template does not exist.
const char* const ROOM_ELEMENTS =
    "\"Elements\": ["
    "{\"Name\": \"Crate\", \"Template name\": \"Props/Crate\", \"Location matrix\": %CRATE%, "
    " \"Shader preset\": \"Rusty\", \"Animation\": \"Idle\", \"Children\": ["
    "   {\"Name\": \"Lamp\", \"Template name\": \"Props/Lamp\", \"Location matrix\": %NESTED%, "
    "    \"HiddenInGame\": true}]},"
    "{\"Name\": \"Lamp\", \"Template name\": \"Props/Lamp\", \"Location matrix\": %LAMP%, \"Hidden\": true, "
    " \"HiddenInGame\": true, \"Children\": ["
    "   {\"Name\": \"Bulb\", \"Template name\": \"Props/Crate\", \"Location matrix\": %BULB%}]},"
    "{\"Name\": \"Gone\", \"Template name\": \"Props/Nope\"}]";

std::string Replace(std::string text, const std::string& key, const std::string& value)
{
    // Each round searches from the start again, so the value must not contain the key or the loop
    // would never end. The matrices put in for %CRATE% and the other marks contain no percent
    // sign.
    for (size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), value);
    return text;
}

// Gives each test its own template tree on disk and freshly initialised managers.
class CompoundEntityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = TestSupport::MakeTempDir("brenil_compound_");
        // A fatal failure in SetUp skips the test body, but googletest still runs TearDown.
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(mkdir((Root + "/Templates").c_str(), 0777) == 0 && mkdir((Root + "/scenes").c_str(), 0777) == 0);
        ASSERT_TRUE(FileSystem::MountDirectory("Templates", (Root + "/Templates").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("scenes", (Root + "/scenes").c_str()));
        // The bounds test relies on these four positions; changing one changes the boxes expected
        // there.
        std::string room = ROOM_ELEMENTS;
        room = Replace(room, "%CRATE%", Translation(2, 0, 0));
        room = Replace(room, "%NESTED%", Translation(0, 1, 0));
        room = Replace(room, "%LAMP%", Translation(-3, 0, 1));
        room = Replace(room, "%BULB%", Translation(0, 0.5f, 0));
        // Rooms/A and Rooms/B name each other, which makes the cycle, and B also holds a crate to
        // show that building goes on after the cycle is met. Rooms/Pair gives its crates presets
        // P1 and P2, so that a scene's own presets can be told apart from them.
        const std::string files =
            Catalogue(Root) + ", " +
            TemplateFile(Root, "Props/Crate", T_CRATE, 1, "MeshTemplate",
                         "\"Static bounding box\": [-0.5, 0, -0.5, 1, 0.5, 1, 0.5, 1]") +
            ", " +
            TemplateFile(Root, "Props/Lamp", T_LAMP, 0, "EntityTemplate",
                         "\"Static bounding box\": [-0.25, 0, -0.25, 1, 0.25, 0.5, 0.25, 1]") +
            ", " + TemplateFile(Root, "Rooms/Room", T_ROOM, 5, "CompoundTemplate", room) + ", " +
            TemplateFile(Root, "Rooms/A", T_A, 5, "CompoundTemplate",
                         "\"Elements\": [{\"Name\": \"B\", \"Template name\": \"Rooms/B\"}]") +
            ", " +
            TemplateFile(Root, "Rooms/B", T_B, 5, "CompoundTemplate",
                         "\"Elements\": [{\"Name\": \"A\", \"Template name\": \"Rooms/A\"}, "
                         "{\"Name\": \"Crate\", \"Template name\": \"Props/Crate\"}]") +
            ", " +
            TemplateFile(Root, "Rooms/Pair", T_PAIR, 5, "CompoundTemplate",
                         "\"Elements\": [{\"Name\": \"Left\", \"Template name\": \"Props/Crate\", "
                         "\"Shader preset\": \"P1\"}, {\"Name\": \"Right\", \"Template name\": \"Props/Crate\", "
                         "\"Shader preset\": \"P2\"}]");
        const std::string json = Root + "/description.json";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the script reads it.
        std::ofstream(json) << "{\"files\": [" << files << "]}";
        const std::string out = TestSupport::RunTestScript("template_writer.py", "'" + json + "'");
        // Pair is the last file in the list, so its name in the output is taken as the sign that
        // the script got to the end.
        ASSERT_NE(out.find("Pair.BinaryTemplate"), std::string::npos) << out;
        testing::internal::CaptureStderr();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        gEntityManager.Clear();
        // The room and its moved crate, with x from -3.25 to 10.5, lie well inside this box.
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        // googletest allows one stderr capture at a time, so this one has to end before a test
        // starts another.
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // Entities go first, then templates, then resources, the reverse of SetUp, so that nothing
        // is closed before the objects built on it.
        gEntityManager.Clear();
        gTemplateManager.Close();
        gResourceManager.Close();
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
        // The files go last, once the managers are closed and the directories are unmounted.
        TestSupport::RemoveTree(Root);
    }

    // Returns null both when nothing was created and when the entity is of another class, since
    // dynamic_cast of a null pointer gives null. Callers must therefore check the result before
    // using it. The log of the creation replaces whatever an earlier call left in Output.
    CompoundEntity* Create(const char* path, uint32_t flags = 0)
    {
        Entity* e = nullptr;
        Output = StderrOf([&] { e = gEntityManager.CreateEntity(path, nullptr, Matrix::ONE, flags); });
        return dynamic_cast<CompoundEntity*>(e);
    }

    std::string Root;
    std::string Output;
};

// EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place. The w components are
// not compared.
void ExpectBox(const BoundingBox4& box, float x0, float y0, float z0, float x1, float y1, float z1)
{
    EXPECT_FLOAT_EQ(box.Min.x, x0);
    EXPECT_FLOAT_EQ(box.Min.y, y0);
    EXPECT_FLOAT_EQ(box.Min.z, z0);
    EXPECT_FLOAT_EQ(box.Max.x, x1);
    EXPECT_FLOAT_EQ(box.Max.y, y1);
    EXPECT_FLOAT_EQ(box.Max.z, z1);
}
}  // namespace

TEST_F(CompoundEntityTest, ChildrenAreNamedMarkedDressedAndHidden)
{
    CompoundEntity* room = Create("Rooms/Room");
    ASSERT_NE(room, nullptr);
    EXPECT_NE(Output.find("Unable to find template: Props/Nope"), std::string::npos) << Output;
    // The missing element is skipped, the rest is built.
    ASSERT_EQ(room->GetChildrenCount(), 2);
    // Children come in the order of the template's elements, so the crate is 0 and the lamp is 1.
    Entity* crate = room->GetChild(0);
    Entity* lamp = room->GetChild(1);
    // A child's name is its element's name with "~" in front.
    EXPECT_STREQ(crate->GetNameText(), "~Crate");
    EXPECT_STREQ(lamp->GetNameText(), "~Lamp");
    // The mark must reach nested children as well as the top-level ones, while the compound that
    // owns them does not count as part of a compound itself.
    for (Entity* e : {crate, lamp, crate->GetChild(0), lamp->GetChild(0)})
        EXPECT_EQ(e->GetFlags() & ENTITYFLAG_COMPOUNDCHILD, ENTITYFLAG_COMPOUNDCHILD) << e->GetNameText();
    EXPECT_FALSE(room->IsPartOfCompoundEntity());

    // The mesh child: preset, colour, and the element's animation asked for on "root".
    MeshEntity* mesh = dynamic_cast<MeshEntity*>(crate);
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetShaderPreset().GetTextSafe(), "Rusty");
    // The crate's template has no animation of that name: the start is
    // asked for and reported.
    EXPECT_NE(Output.find("Animation Idle not found in"), std::string::npos) << Output;
    // The mapping grew in creation order, one entry per mesh child.
    ASSERT_EQ(room->ShaderPresetMapping.Size(), 2);
    // Mappings hold the plain element name, without the "~" of the entity. The lamps are not
    // meshes and add no entry, so Bulb, nested in the second element, comes right after Crate.
    EXPECT_STREQ(room->ShaderPresetMapping[0].MeshName.GetTextSafe(), "Crate");
    EXPECT_STREQ(room->ShaderPresetMapping[0].ShaderPreset.GetTextSafe(), "Rusty");
    EXPECT_STREQ(room->ShaderPresetMapping[1].MeshName.GetTextSafe(), "Bulb");

    // Hidden hides the element's own entity at creation only.
    EXPECT_FALSE(crate->IsHidden());
    // The lamp's element sets Hidden and the bulb's does not; the bulb's own state is untouched by
    // its parent's at this point.
    EXPECT_TRUE(lamp->IsHidden());
    EXPECT_FALSE(lamp->GetChild(0)->IsHidden());
    // HiddenInGame: a top-level element's whole subtree at initialisation;
    // nested, it does nothing.
    room->OnInit();
    // The bulb is hidden through the lamp above it, though its own element asks for nothing. The
    // lamp nested in the crate does ask for HiddenInGame and stays visible, because the crate, its
    // top-level element, does not.
    EXPECT_TRUE(lamp->GetChild(0)->IsHidden());
    EXPECT_FALSE(crate->GetChild(0)->IsHidden());
    EXPECT_FALSE(crate->IsHidden());
}

// The two boxes differ in their upper y. The entity's box takes the direct children with their own
// boxes and stops at the crate's 1.0. The template's box takes nested elements too: the nested
// lamp reaches 1 + 0.5 = 1.5, and so does the bulb with 0.5 + 1. In x both run from the lamp's -3
// - 0.25 = -3.25 to the crate's 2 + 0.5 = 2.5.
TEST_F(CompoundEntityTest, BoundsAreTheUnionOfTheChildrenAndOfTheElements)
{
    CompoundEntity* room = Create("Rooms/Room");
    ASSERT_NE(room, nullptr);
    // Crate (-0.5..0.5, 0..1, -0.5..0.5) at (2, 0, 0) and lamp
    // (-0.25..0.25, 0..0.5, -0.25..0.25) at (-3, 0, 1).
    ExpectBox(room->GetLocalBoundingBox(), -3.25f, 0.0f, -0.5f, 2.5f, 1.0f, 1.25f);
    // The template's box places every element by its own matrix only: the
    // nested lamp at (0, 1, 0) and the bulb at (0, 0.5, 0).
    ExpectBox(room->GetTemplate()->StaticBoundingBox, -3.25f, 0.0f, -0.5f, 2.5f, 1.5f, 1.25f);

    // Moved children: RecomputeLocalBounds follows their local matrices.
    room->GetChild(0)->SetLocalLocationMatrix(TranslationMatrix(10, 0, 0));
    // The crate's right edge moves to 10 + 0.5 = 10.5, while the left edge of the union is still
    // the lamp's -3.25.
    room->RecomputeLocalBounds();
    ExpectBox(room->GetLocalBoundingBox(), -3.25f, 0.0f, -0.5f, 10.5f, 1.0f, 1.25f);
}

// Expansion runs from A to B and then meets A again while the outer A is still being expanded.
// That inner A is created as an entity but gets no children, which ends the recursion, and B goes
// on to its next element.
TEST_F(CompoundEntityTest, ACycleLeavesTheInnerCompoundEmptyAndBuildsTheOuter)
{
    CompoundEntity* a = Create("Rooms/A");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(Output.find("Cannot create compound"), std::string::npos) << Output;
    EXPECT_NE(Output.find("because its definition leads to a cycle"), std::string::npos) << Output;
    ASSERT_EQ(a->GetChildrenCount(), 1);
    auto* b = dynamic_cast<CompoundEntity*>(a->GetChild(0));
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->GetNameText(), "~B");
    ASSERT_EQ(b->GetChildrenCount(), 2);
    auto* inner = dynamic_cast<CompoundEntity*>(b->GetChild(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetChildrenCount(), 0);
    EXPECT_TRUE(inner->AreChildrenCreated());  // not tried again until a rebuild
    EXPECT_STREQ(b->GetChild(1)->GetNameText(), "~Crate");
    // The stack is global, so an entry left on it would outlast this creation.
    EXPECT_EQ(CompoundExpansionStack.Size(), 0);

    // The two templates hold each other, and closing still frees them all.
    const std::string closing = StderrOf([&] {
        // TearDown makes these same calls again afterwards, so clearing and closing must bear
        // being repeated.
        gEntityManager.Clear();
        gTemplateManager.Close();
        gResourceManager.Close();
    });
    EXPECT_EQ(closing.find("not closed"), std::string::npos) << closing;
}

TEST_F(CompoundEntityTest, CreationFlag0x80DefersTheChildrenToAPropertyChange)
{
    CompoundEntity* room = Create("Rooms/Room", 0x80);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetChildrenCount(), 0);
    EXPECT_FALSE(room->AreChildrenCreated());
    // Changing a colour is enough to have the children built. The log is caught and dropped here,
    // as the room's missing element is reported during the build.
    StderrOf([&] { room->OnPropertyChanged("Local color"); });
    EXPECT_EQ(room->GetChildrenCount(), 2);
    // A second change rebuilds them: still two.
    StderrOf([&] { room->OnPropertyChanged("Local color"); });
    EXPECT_EQ(room->GetChildrenCount(), 2);
}

TEST_F(CompoundEntityTest, ChangingTheDefinitionEmptiesTheTemplateAndItsLiveCompounds)
{
    // Declared before the code that raises the assertion and kept in scope to the end of the test,
    // so that it counts as expected.
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ CompoundTemplateDefinitionProcessing.cpp"};
    CompoundEntity* room = Create("Rooms/Room");
    ASSERT_NE(room, nullptr);
    auto* t = dynamic_cast<CompoundTemplate*>(room->GetTemplate());
    ASSERT_NE(t, nullptr);
    // The template keeps all three elements, including the one whose template does not exist,
    // though the room has only two children.
    EXPECT_EQ(t->Elements.Size(), 3);
    StderrOf([&] { t->OnPropertyChanged("Definition"); });
    EXPECT_EQ(t->Elements.Size(), 0);
    // The change is made on the template alone, yet the compound already built from it loses its
    // children too.
    EXPECT_EQ(room->GetChildrenCount(), 0);
}

// A scene written by the independent writer stores a compound with three
// mesh children's mappings; its template now has two elements.
TEST_F(CompoundEntityTest, SceneMappingsApplyByPositionAndChildrenGetGUIDs)
{
    // In each lightmap row the first four numbers fill the mapping's vector and the fifth its
    // second field, so the first row becomes {(0.5, 0.5, 0, 0), 3}. The third row and the third
    // preset have no matching child in Rooms/Pair.
    const std::string scene =
        "{\"kind\": \"scene\", \"path\": " + Q(Root + "/scenes/Pair.BinaryScene") +
        ", \"layers\": [{\"name\": \"Default\", \"guid\": \"41000000000000000000000000000001\", \"id\": 1}], "
        "\"entities\": [{\"template\": " + Q(T_PAIR) + ", \"guid\": " + Q(G_COMPOUND) +
        ", \"name\": \"Pair\", \"compound\": {\"color\": [128, 64, 32, 255, 1.0], "
        "\"lightmaps\": [[0.5, 0.5, 0, 0, 3], [0.25, 0.25, 0.5, 0.5, 4], [1, 1, 0, 0, 5]], "
        "\"presets\": [[\"Left\", \"X0\"], [\"Right\", \"X1\"], [\"Third\", \"X2\"]]}}]}";
    const std::string json = Root + "/scene.json";
    std::ofstream(json) << "{\"files\": [" << scene << "]}";
    const std::string out = TestSupport::RunTestScript("binary_scene_writer.py", "'" + json + "'");
    ASSERT_NE(out.find("Pair.BinaryScene"), std::string::npos) << out;

    const std::string log =
        StderrOf([] { gEntityManager.LoadBinarySceneFile("Pair", "scenes", 0, 0, SCENE_ALL_VARIATIONS); });
    ASSERT_TRUE(gEntityManager.GetLastLoadSucceeded()) << log;
    auto* pair = dynamic_cast<CompoundEntity*>(gEntityManager.FindEntityByName("Pair"));
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->GetChildrenCount(), 2);
    ASSERT_EQ(pair->ElemLmMappingArr.Size(), 2);  // cut to the children
    // Unlike the lightmap list, the preset list keeps its surplus entry, so the two sizes may
    // differ.
    EXPECT_EQ(pair->ShaderPresetMapping.Size(), 3);
    // The scene's X0 and X1 win over P1 and P2 from the template's elements.
    const char* presets[] = {"X0", "X1"};
    const LightmapMapping expected[] = {{Vector(0.5f, 0.5f, 0, 0), 3}, {Vector(0.25f, 0.25f, 0.5f, 0.5f), 4}};
    for (int i = 0; i < 2; ++i)
    {
        auto* mesh = dynamic_cast<MeshEntity*>(pair->GetChild(i));
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->GetShaderPreset().GetTextSafe(), presets[i]);
        EXPECT_TRUE(mesh->GetLightmapMapping() == expected[i]) << i;
        // Made while loading without a GUID; the scene's end gave them one.
        EXPECT_FALSE(mesh->GetGUID().IsZero());
        // Having a GUID is not enough: the manager must also find the child by it.
        EXPECT_EQ(gEntityManager.FindEntityByGUID(mesh->GetGUID()), mesh);
        // The compound's tint reaches its meshes.
        EXPECT_EQ(mesh->GetLocalColor().r, 128);
        // Made while the load held the grid back, they join it with their
        // parent, or no view ever gathers them.
        EXPECT_FALSE(mesh->GetSecondaryCells().IsEmpty()) << i;
        EXPECT_FALSE(mesh->GetPrimaryCells().IsEmpty()) << i;
    }
    // The children come from the same template, but each needs a GUID of its own to be found by
    // it.
    EXPECT_NE(pair->GetChild(0)->GetGUID(), pair->GetChild(1)->GetGUID());
}

// The layout signature of the compound template equals the independent
// writer's, whose element list holds elements of its own class.
TEST_F(CompoundEntityTest, LayoutSignatureMatchesTheIndependentWriter)
{
    const std::string out = TestSupport::RunTestScript(
        "template_writer.py", "--signature CompoundTemplate");
    // An empty template is enough, because the signature compared is that of the class layout and
    // not of any elements.
    CompoundTemplate t;
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%08x", t.GetSerializationMagicNumber());
    EXPECT_NE(out.find(expected), std::string::npos) << out << " vs " << expected;
    // The element record's own signature, whose child list holds its own
    // class, agrees with the writer's too.
    const std::string element = TestSupport::RunTestScript("template_writer.py", "--signature CompoundTemplateElement");
    std::snprintf(expected, sizeof(expected), "%08x",
                  CompoundTemplateElement::GetPropertyManager()->GetLayoutSignature(nullptr));
    // Here the script's whole output must match, including the newline it prints, where the check
    // above looks for the signature anywhere in the text.
    EXPECT_EQ(element, std::string(expected) + "\n");
}

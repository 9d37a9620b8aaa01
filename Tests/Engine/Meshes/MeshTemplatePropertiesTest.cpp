// The reflected side of mesh templates and their animation classes: the
// property tables the template files use, the binary and XML forms (with
// the older bare-preset entries), the hooks that keep the runtime members
// right after a load, the editor's value lists, and the re-application of a
// changed template to its live mesh entities.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Support/TestFiles.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// One expected entry of a property table; its place in the list is the index it must have in the
// class.
struct PropertyRow
{
    const char* Name;
    uint32_t Type;
    uint32_t Flags;
};

// Checks the table in order, so a property that moved fails just like one that was renamed. The
// count is asserted before the loop so that the index stays in range. A fatal failure leaves only
// this helper, and the caller goes on to the next class.
void ExpectTable(const char* className, const std::vector<PropertyRow>& rows)
{
    SCOPED_TRACE(className);
    const RTTIPropertyManager* m = RTTI::FindManager(className);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetPropertyCount(), int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const RTTIProperty* p = m->GetProperty(int(i));
        EXPECT_STREQ(p->GetName(), rows[i].Name) << i;
        EXPECT_EQ(p->GetType(), rows[i].Type) << rows[i].Name;
        EXPECT_EQ(p->GetFlags(), rows[i].Flags) << rows[i].Name;
    }
}

// The returned reference points into t.Animations, which the next call resizes, so finish with one
// definition before adding another. The new entry goes at the end, unsorted, until
// BuildAnimationIndexSpace is called.
MeshTemplateAnimationDefinition& AddDefinition(MeshTemplate& t, const char* name, const char* file)
{
    t.Animations.Resize(t.Animations.Size() + 1);
    MeshTemplateAnimationDefinition& d = t.Animations.Last();
    d.DefaultPreset.Name = NameString(name);
    d.DefaultPreset.FileName = NameString(file);
    return d;
}

// A template with something in every animation property.
void Fill(MeshTemplate& t)
{
    t.Type = ENTITY_MESH;
    // With its named preset, idle takes two animation indices: 0 for the default preset and 1 for
    // injured. The walk definition then gets 2 and the overlay list run gets 3, the numbers that
    // the tests check after a load.
    MeshTemplateAnimationDefinition& idle = AddDefinition(t, "idle", "sentry_idle");
    idle.DefaultPreset.Time = 2.5f;
    idle.DefaultPreset.UserData = 1;
    idle.DefaultPreset.Frames.Resize(1);
    idle.DefaultPreset.Frames[0].Name = NameString("Step");
    idle.DefaultPreset.Frames[0].ItemName = NameString("rifle");
    idle.DefaultPreset.Frames[0].ItemAction = 2;
    idle.DefaultPreset.Frames[0].TimeStamp = 0.75f;
    idle.Presets.Resize(1);
    idle.Presets[0].Name = NameString("injured");
    idle.Presets[0].MovementSpeed = 0.5f;
    AddDefinition(t, "walk", "sentry_walk").DefaultPreset.RemovedFrames = 3;
    // The node makes injured the parent of wounded. No definition here has a wounded preset, so a
    // lookup for that tag has to climb to injured to find one.
    t.PresetTree.PresetNodes.Resize(1);
    t.PresetTree.PresetNodes[0].Name = NameString("wounded");
    t.PresetTree.PresetNodes[0].Parent = NameString("injured");
    auto* list = new MeshTemplateAnimationOverlayList();
    list->Name = NameString("run");
    auto* overlay = new MeshTemplateAnimationOverlay();
    overlay->Tags.Add(NameString("armed"));
    // The ending 3cycles is what gives the overlay its ThreeCycle mark. The mark is not in the
    // property table, so after a load it has to be worked out from this name again.
    overlay->SetAnimation(NameString("run_3cycles"));
    overlay->Priority = 5;
    overlay->TimeMultiplier = 2.0f;
    list->Overlays.Add(overlay);
    t.OverlaysList.Add(list);
    auto* item = new MeshTemplateAnimationItemDefinition();
    item->Name = NameString("rifle");
    // The sixteen bytes are all different, 1 to 16, so a lost or swapped byte can't go unnoticed
    // when two templates are compared.
    for (uint8_t i = 0; i < 16; ++i)
        item->TemplatePath.Bytes[i] = uint8_t(i + 1);
    item->Bone = NameString("hand");
    item->MountPosition = Vector(0, 0.25f, 0, 1);
    t.AnimationsItems.Add(item);
    t.BaseAnimationsTags.Add(NameString("sentry"));
    t.AnimationSourceTemplate = NameString("Chars/Other");
    t.PlayerCollisionType = 2;
    t.PhysXDensity = 500.0f;
    t.FakeShadow.Enabled = true;
    t.FakeShadow.BodyPivotY = 1.5f;
    t.SetHeadABone(NameString("head"));
    // Comes last because the index space is built from the names of the definitions, presets and
    // overlay lists added above.
    t.BuildAnimationIndexSpace();
}

// Works in two passes: with a null buffer SolidSerialize only returns the size, and the second
// call fills a buffer of that size. Both calls must give the same number, or the buffer would be
// too short or partly unwritten.
std::vector<char> Serialize(MeshTemplate& t)
{
    std::vector<char> bytes(t.SolidSerialize(nullptr, 0));
    EXPECT_EQ(t.SolidSerialize(bytes.data(), 0), bytes.size());
    return bytes;
}

// A one-level template: rendering data with a preset, and a hierarchy.
void GiveLevel(MeshTemplate& t, std::vector<const char*> nodes)
{
    auto* data = new MeshTemplateRenderingData();
    data->ShaderPresetDefinitions.Resize(1);
    data->ShaderPresetDefinitions[0].Name = NameString("Default");
    auto* hierarchy = new MeshHierarchy();
    // A fatal failure here returns from the helper before SetLevel, so the template would be left
    // without the level.
    ASSERT_TRUE(hierarchy->Allocate(uint32_t(nodes.size()), 1));
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        hierarchy->GetNode(uint32_t(i)).Name = NameString(nodes[i]);
        // The nodes form one chain in list order, and 255 marks the root as having no parent. For
        // root, neck and head the parents are 255, 0 and 1.
        hierarchy->GetNode(uint32_t(i)).Parent = i == 0 ? 255 : uint8_t(i - 1);
    }
    hierarchy->GetNode(0).BoneIndex = 0;
    t.SetLevel(0, data, hierarchy);
}
}  // namespace

// Pins down what template files and tools depend on: the name, type, flags and order of the
// properties, which classes can be created by name, the layout number, the value names and the
// defaults. An intended change to a property table has to be made here too.
TEST(MeshTemplatePropertiesTest, TablesFollowTheTemplateFiles)
{
    ExpectTable("MeshTemplate", {
        {"Imported from file", PROPERTY_STRING, 0x1},
        {"Optimizable mesh", PROPERTY_BOOL, 0},
        {"Physics", PROPERTY_GROUP, 0},
        {"Player collision type", PROPERTY_UNSIGNED, 0x80},
        {"Dynamic player collision", PROPERTY_BOOL, 0},
        {"Collision bounding box", PROPERTY_BOUNDINGBOX, 0x2},
        {"Collision bounding box non source", PROPERTY_BOUNDINGBOX, 0x2},
        {"Rough LOS collision type", PROPERTY_UNSIGNED, 0x80},
        {"Exact LOS collision type", PROPERTY_UNSIGNED, 0x80},
        {"LOS mask", PROPERTY_UNSIGNED, 0x200},
        {"Expands walkable area", PROPERTY_BOOL, 0},
        {"PhysX scene loading behavior", PROPERTY_UNSIGNED, 0x80},
        {"PhysX density (kg/m3)", PROPERTY_FLOAT, 0},
        {"PhysX restitution", PROPERTY_FLOAT, 0},
        {"PhysX angular damping", PROPERTY_FLOAT, 0},
        {"PhysX linear damping", PROPERTY_FLOAT, 0},
        {"PhysX static friction", PROPERTY_FLOAT, 0},
        {"PhysX dynamic friction", PROPERTY_FLOAT, 0},
        {"Animation", PROPERTY_GROUP, 0},
        {"Animation tree definition", PROPERTY_STRING, 0x100},
        {"Animation driving bone", PROPERTY_NAMESTRING, 0},
        {"Animation source template", PROPERTY_NAMESTRING, 0},
        {"Preset tree", PROPERTY_EMBEDDED_OBJECT, 0},
        {"Animations", PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS, 0},
        {"OverlaysList", PROPERTY_DYNARRAY_OF_POLY_OBJECT_POINTERS, 0},
        {"XSI animation scale", PROPERTY_FLOAT, 0x2},
        {"XSI Animation Hierarchy Translation Scale", PROPERTY_FLOAT, 0x2},
        {"FakeShadow", PROPERTY_EMBEDDED_OBJECT, 0},
        {"HeadA bone", PROPERTY_NAMESTRING, 0x8080},
        {"HeadB bone", PROPERTY_NAMESTRING, 0x8080},
        {"Base animations tags", PROPERTY_DYNARRAY, 0},
        {"Animations Items", PROPERTY_DYNARRAY_OF_POLY_OBJECT_POINTERS, 0x2},
    });
    // A definition is no more than one default preset and a list of named ones, both built from
    // the preset class checked next.
    ExpectTable("MeshTemplateAnimationDefinition", {
        {"Default preset", PROPERTY_EMBEDDED_OBJECT, 0},
        {"Presets", PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS, 0},
    });
    ExpectTable("MeshTemplateAnimationPreset", {
        {"Name", PROPERTY_NAMESTRING, 0},
        {"File name", PROPERTY_NAMESTRING, 0x800},
        {"Time", PROPERTY_FLOAT, 0},
        {"Movement speed", PROPERTY_FLOAT, 0},
        {"Cooldown", PROPERTY_FLOAT, 0},
        {"RemovedFrames", PROPERTY_UNSIGNED, 0x2},
        {"Frames", PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS, 0x2},
        {"UserData", PROPERTY_UNSIGNED, 0x80},
    });
    ExpectTable("MeshTemplateAnimationFrameData", {
        {"Name", PROPERTY_NAMESTRING, 0},
        {"SoundEvent", PROPERTY_NAMESTRING, 0},
        {"Item name", PROPERTY_NAMESTRING, 0},
        {"Item action", PROPERTY_UNSIGNED, 0x80},
        {"TimeStamp", PROPERTY_FLOAT, 0},
    });
    ExpectTable("MeshTemplateAnimationPresetNode", {
        {"Name", PROPERTY_NAMESTRING, 0},
        {"Parent", PROPERTY_NAMESTRING, 0},
    });
    ExpectTable("MeshTemplateAnimationPresetTree", {{"Preset nodes", PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS, 0}});
    ExpectTable("MeshTemplateAnimationOverlay", {
        {"Tags", PROPERTY_DYNARRAY, 0x10000},
        {"Animation", PROPERTY_NAMESTRING, 0x80},
        {"Time multiplier", PROPERTY_FLOAT, 0},
        {"Priority", PROPERTY_INT, 0},
    });
    ExpectTable("MeshTemplateAnimationOverlayList", {
        {"Name", PROPERTY_NAMESTRING, 0},
        {"Overlays", PROPERTY_DYNARRAY_OF_POLY_OBJECT_POINTERS, 0x910000},
    });
    ExpectTable("MeshTemplateAnimationItemDefinition", {
        {"Name", PROPERTY_NAMESTRING, 0},
        {"Template path", PROPERTY_GUID, 0x200000},
        {"Bone", PROPERTY_NAMESTRING, 0x8080},
        {"Mount position", PROPERTY_VECTOR, 0x40},
        {"Mount rotation", PROPERTY_VECTOR, 0x40},
    });
    // Creatable by name: the three classes stored behind pointers, and the template.
    for (const char* name : {"MeshTemplate", "MeshTemplateAnimationOverlay", "MeshTemplateAnimationOverlayList",
                             "MeshTemplateAnimationItemDefinition"})
        EXPECT_GE(RTTI::FindManager(name)->ClassFactoryId, 0) << name;
    // Presets are embedded by value in their definitions, so they need no factory, and -1 is the
    // id of a class without one.
    EXPECT_EQ(RTTI::FindManager("MeshTemplateAnimationPreset")->ClassFactoryId, -1);

    // The independent writer of template files agrees on the layout.
    const std::string signature = TestSupport::RunTestScript("template_writer.py", "--signature MeshTemplate");
    char expected[32];
    // The number is printed as eight hex digits with leading zeros, so 0x1a2b would be searched
    // for as 00001a2b in the script's output.
    std::snprintf(expected, sizeof(expected), "%08x", MeshTemplate().GetSerializationMagicNumber());
    EXPECT_NE(signature.find(expected), std::string::npos) << signature << " vs " << expected;

    // The value names the tools show.
    const std::vector<std::tuple<const char*, const char*, int, const char*>> names = {
        {"MeshTemplate", "Exact LOS collision type", 2, "Face"},
        {"MeshTemplate", "PhysX scene loading behavior", 2, "Don't load with scene"},
        {"MeshTemplateAnimationFrameData", "Item action", 3, "BreakLoop"},
        {"MeshTemplateAnimationPreset", "UserData", 1, "USER_DATA_01"},
    };
    // The index in each row is that of the last name in its table. Face is entry 2 of its list, so
    // entry 3 must be the null that ends it. A value added at the end therefore fails here until
    // the row is updated.
    for (const auto& [cls, property, index, text] : names)
    {
        const RTTIProperty* p = RTTI::FindManager(cls)->FindProperty(property);
        ASSERT_NE(p, nullptr) << property;
        // For these properties the extra data is an array of C strings that ends with a null
        // pointer; the cast holds only for properties with such a value list.
        const auto* table = static_cast<const char* const*>(p->GetExtraData());
        ASSERT_NE(table, nullptr) << property;
        EXPECT_STREQ(table[index], text);
        EXPECT_EQ(table[index + 1], nullptr);
    }

    // Defaults, read through the text form.
    MeshTemplate t;
    const std::vector<std::pair<const char*, const char*>> defaults = {
        {"Optimizable mesh", "1"},           {"Player collision type", "0"},
        {"PhysX density (kg/m3)", "7000"},   {"PhysX restitution", "0.2"},
        {"PhysX angular damping", "0.05"},   {"PhysX static friction", "0.9"},
        {"PhysX dynamic friction", "0.9"},   {"XSI animation scale", "1"},
        {"PhysX scene loading behavior", "0"}, {"Dynamic player collision", "0"},
    };
    for (const auto& [name, text] : defaults)
    {
        const char* value = t.GetPropertyValueAsString(name);
        ASSERT_NE(value, nullptr) << name;
        // Only the start of the text is compared, so the number of decimals doesn't matter: both
        // 0.2 and 0.200000 match the default 0.2.
        EXPECT_EQ(std::string(value).rfind(text, 0), 0u) << name << " = " << value;
    }
    // Sets the value by its property name and reads the member directly, which shows that the
    // table entry is bound to the right field.
    EXPECT_TRUE(t.SetPropertyFromString("Exact LOS collision type", "2"));
    EXPECT_EQ(t.ExactLOSCollisionType, 2u);
    // The boxes have defaults of their own: the corner Min starts at -1, and w of Max is 1.
    EXPECT_EQ(t.CollisionBoundingBox.Min.x, -1.0f);
    EXPECT_EQ(t.CollisionBoundingBoxNonSource.Max.w, 1.0f);
}

TEST(MeshTemplatePropertiesTest, BinaryFormReadsBackEqualAndRestoresRuntimeMembers)
{
    MeshTemplate a;
    Fill(a);
    const std::vector<char> bytes = Serialize(a);

    MeshTemplate b;
    // The return value is the number of bytes read. It has to be the whole buffer, since a smaller
    // number would mean that the reader and the writer disagree on the layout.
    ASSERT_EQ(b.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    EXPECT_TRUE(a.GetPropertyManager()->ObjectsEqual(&a, &b));
    // Writing the copy again must give the same bytes, a check that doesn't rely on the property
    // comparison above.
    EXPECT_EQ(Serialize(b), bytes);

    // The overlay's mark and the index space come back with the data.
    ASSERT_EQ(b.OverlaysList.Size(), 1);
    ASSERT_EQ(b.OverlaysList[0]->Overlays.Size(), 1);
    EXPECT_TRUE(b.OverlaysList[0]->Overlays[0]->ThreeCycle);
    // Two definitions and one named preset make three animations. The single overlay list follows
    // them at index 3, so the overlay range ends at 4.
    EXPECT_EQ(b.GetAnimationCount(), 3);
    EXPECT_EQ(b.GetOverlayIndexEnd(), 4);
    // Names are matched without regard to case, and the named preset comes right after its
    // definition's default one, at 0 + 1.
    EXPECT_EQ(b.FindAnimation("IDLE", "injured"), 1);
    // Needs both the preset tree and the presets from the file: wounded has no preset of its own
    // and resolves to its parent injured.
    EXPECT_EQ(b.Animations[0].FindPresetForTag(NameString("wounded")), &b.Animations[0].Presets[0]);
    EXPECT_STREQ(b.GetHeadABone().GetTextSafe(), "head");
    ASSERT_EQ(b.AnimationsItems.Size(), 1);
    EXPECT_STREQ(b.AnimationsItems[0]->Bone.GetTextSafe(), "hand");
    EXPECT_EQ(b.Animations[0].DefaultPreset.Frames[0].ItemAction, 2u);

    // Every cut of the data fails cleanly.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        MeshTemplate c;
        // The failed reads are expected, so what they print is captured and dropped. Each capture
        // has to be ended before the next begins, which is why the matching call stands in the
        // same pass.
        testing::internal::CaptureStderr();
        const uint32_t used = c.SolidDeserialize(bytes.data(), bytes.data() + cut, 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(used, RTTI_READ_FAILED) << cut;
    }
}

// Lookups work on sorted names, so the build step must reorder whole definitions, not just their
// names, whatever order they were added in.
TEST(MeshTemplatePropertiesTest, DefinitionsOutOfOrderAreSortedForTheLookups)
{
    MeshTemplate t;
    AddDefinition(t, "walk", "w");
    AddDefinition(t, "Idle", "i");
    AddDefinition(t, "attack", "a");
    t.OverlaysList.Add(new MeshTemplateAnimationOverlayList());
    t.OverlaysList[0]->Name = NameString("run");
    t.OverlaysList.Add(nullptr);  // a null stored list stands for nothing
    t.OverlaysList.Add(new MeshTemplateAnimationOverlayList());
    // Index 2 is right only because the null entry still holds slot 1; the build step below
    // removes it.
    t.OverlaysList[2]->Name = NameString("dash");
    t.BuildAnimationIndexSpace();
    EXPECT_STREQ(t.Animations[0].GetName().GetTextSafe(), "attack");
    EXPECT_STREQ(t.Animations[1].GetName().GetTextSafe(), "Idle");
    // The file name has moved along with its definition, from position 1 of the unsorted list w,
    // i, a to stay with Idle.
    EXPECT_STREQ(t.Animations[1].DefaultPreset.FileName.GetTextSafe(), "i");
    EXPECT_EQ(t.FindAnimation("walk", nullptr), 2);
    ASSERT_EQ(t.OverlaysList.Size(), 2);
    // Overlay lists are numbered after the three definitions and sorted by name as well, so dash
    // gets 3 and run gets 4 although run was added first.
    EXPECT_EQ(t.FindAnimation("dash", nullptr), 3);
    EXPECT_EQ(t.FindAnimation("run", nullptr), 4);
}

TEST(MeshTemplatePropertiesTest, XmlEntriesMayHoldABarePreset)
{
    // The first entry names the preset class where a definition is expected, and the second has
    // the full form with a default preset and a list. They are also out of order, walk before
    // idle, so the load has to sort them.
    const char* xml = R"(
<Template>
  <Properties ClassName="MeshTemplate">
    <Prop Name="Animations">
      <Entry>
        <Properties ClassName="MeshTemplateAnimationPreset">
          <Prop Name="Name" Value="walk" />
          <Prop Name="File name" Value="old_walk" />
          <Prop Name="Time" Value="1.25" />
        </Properties>
      </Entry>
      <Entry>
        <Properties ClassName="MeshTemplateAnimationDefinition">
          <Prop Name="Default preset">
            <Properties ClassName="MeshTemplateAnimationPreset">
              <Prop Name="Name" Value="idle" />
              <Prop Name="File name" Value="new_idle" />
            </Properties>
          </Prop>
          <Prop Name="Presets">
            <Entry>
              <Properties ClassName="MeshTemplateAnimationPreset">
                <Prop Name="Name" Value="injured" />
                <Prop Name="Time" Value="3" />
              </Properties>
            </Entry>
          </Prop>
        </Properties>
      </Entry>
    </Prop>
    <Prop Name="FakeShadow">
      <Properties ClassName="MeshFakeShadowDefinition">
        <Prop Name="Enabled" Value="1" />
        <Prop Name="Body pivot Y" Value="1.5" />
      </Properties>
    </Prop>
  </Properties>
</Template>)";
    TiXmlDocument doc;
    doc.Parse(xml);
    ASSERT_FALSE(doc.Error());
    MeshTemplate t;
    t.ReadXML(doc.RootElement(), 0);
    ASSERT_EQ(t.Animations.Size(), 2);
    // Sorted by name after the load: idle, walk.
    const MeshTemplateAnimationDefinition& idle = t.Animations[0];
    EXPECT_STREQ(idle.GetName().GetTextSafe(), "idle");
    ASSERT_EQ(idle.Presets.Size(), 1);
    EXPECT_EQ(idle.Presets[0].Time, 3.0f);
    const MeshTemplateAnimationDefinition& walk = t.Animations[1];
    EXPECT_STREQ(walk.GetName().GetTextSafe(), "walk");
    EXPECT_STREQ(walk.DefaultPreset.FileName.GetTextSafe(), "old_walk");
    EXPECT_EQ(walk.DefaultPreset.Time, 1.25f);
    // The bare preset became the default preset of a new definition, with its name, file name and
    // time, and that definition has no named presets.
    EXPECT_EQ(walk.Presets.Size(), 0);
    EXPECT_TRUE(t.FakeShadow.Enabled);
    EXPECT_EQ(t.FakeShadow.BodyPivotY, 1.5f);
    // Reading XML builds the index space as well: two definitions plus the preset injured make
    // three.
    EXPECT_EQ(t.GetAnimationCount(), 3);

    // The XML written back reads into an equal template.
    Fill(t);
    // Fill added its definitions to the two that were loaded, so Animations now holds four, with
    // idle and walk twice. The round trip has to keep them all.
    TiXmlElement root("Template");
    t.WriteXML(&root, 0);
    MeshTemplate u;
    u.ReadXML(&root, 0);
    for (const char* name : {"Animations", "Preset tree", "FakeShadow", "Base animations tags", "HeadA bone"})
    {
        // Each property is compared on its own, so a failure names the one that differs. Only the
        // five listed are checked here, unlike the whole-object comparison of the binary test.
        const RTTIProperty* p = t.GetPropertyManager()->FindPropertyInHierarchy(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_TRUE(p->Equals(&t, &u)) << name;
    }
}

TEST(MeshTemplatePropertiesTest, HooksAndValueLists)
{
    // The overlay's setter only stores; the hooks recompute the mark.
    MeshTemplateAnimationOverlay overlay;
    ASSERT_TRUE(overlay.SetPropertyFromString("Animation", "swing_3cycles"));
    EXPECT_FALSE(overlay.ThreeCycle);
    overlay.OnPropertyChanged("Animation");
    EXPECT_TRUE(overlay.ThreeCycle);
    // The capital C makes this a name without the mark. ThreeCycle is still true from the step
    // before, so the check below shows that the hook also clears it.
    ASSERT_TRUE(overlay.SetPropertyFromString("Animation", "swing_3Cycles"));
    overlay.OnAfterDeserialize(0);
    EXPECT_FALSE(overlay.ThreeCycle);
    // The overlay takes its choices from this global list, which is shared by the whole process;
    // the test clears it again below so that later tests don't see the name.
    MeshTemplateAnimationNameChoices.Add(NameString("swing"));
    DynArray<NameString> choices;
    // The stale entry must be gone afterwards: the call replaces what the array holds and doesn't
    // add to it.
    choices.Add(NameString("stale"));
    overlay.GetChoicesForProperty("Animation", choices);
    ASSERT_EQ(choices.Size(), 1);
    EXPECT_STREQ(choices[0].GetTextSafe(), "swing");
    MeshTemplateAnimationNameChoices.Clear();

    // Head bones offer the node names and the empty name.
    MeshTemplate t;
    choices.Clear();
    // Without a level there are no nodes to offer, and only the empty name is left.
    t.GetChoicesForProperty("HeadA bone", choices);
    ASSERT_EQ(choices.Size(), 1);
    EXPECT_TRUE(choices[0].IsEmpty());
    GiveLevel(t, {"root", "neck", "head"});
    t.GetChoicesForProperty("HeadB bone", choices);
    // Three nodes and the empty name make four. The one choice left from the call before has been
    // replaced; otherwise there would be five.
    ASSERT_EQ(choices.Size(), 4);
    EXPECT_STREQ(choices[2].GetTextSafe(), "head");
    EXPECT_TRUE(choices[3].IsEmpty());
    choices.Clear();
    // This property has no list of names to offer, so the array stays empty.
    t.GetChoicesForProperty("LOS mask", choices);
    EXPECT_EQ(choices.Size(), 0);
}

namespace
{
class MeshTemplateRefreshTest : public EntitySceneTest
{
protected:
    // The base class's SetUp runs first, and then the two templates get distinct names and the
    // mesh type, which lets CreateEntity build mesh entities from them.
    void SetUp() override
    {
        EntitySceneTest::SetUp();
        Mesh.SetName("chars/Body");
        Mesh.Type = ENTITY_MESH;
        Other.SetName("chars/Other");
        Other.Type = ENTITY_MESH;
    }
    MeshTemplate Mesh;
    MeshTemplate Other;
};
}  // namespace

TEST_F(MeshTemplateRefreshTest, ChangedTemplatesRemountTheChildrenOfTheirEntities)
{
    // The levels are set before the entities are created, so that the bone names used below can be
    // found in the hierarchies. The hand is node 1, after the root.
    GiveLevel(Mesh, {"root", "hand"});
    GiveLevel(Other, {"root", "arm"});
    // The cast gives null if the manager built another kind of entity, which the two checks below
    // catch.
    auto* body = dynamic_cast<MeshEntity*>(gEntityManager.CreateEntity(&Mesh, nullptr, Matrix::ONE, 0));
    auto* other = dynamic_cast<MeshEntity*>(gEntityManager.CreateEntity(&Other, nullptr, Matrix::ONE, 0));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(other, nullptr);
    Entity* sword = Make("Sword", body);
    // Naming the bone is enough to mount the sword, since it is already a child of body and the
    // bone is one of body's nodes.
    sword->SetMountBone(NameString("hand"));
    Entity* shield = Make("Shield", other);
    shield->SetMountBone(NameString("arm"));
    ASSERT_EQ(body->GetMountedEntities().Size(), 1);
    // Unmounting removes only the entry on the node. The sword is still a child with its bone name
    // set, and that is what a refresh needs to mount it again.
    body->UnmountEntity(sword);
    other->UnmountEntity(shield);
    ASSERT_EQ(body->GetMountedEntities().Size(), 0);

    // Reaches the entities made from this template and leaves the others alone, so the shield,
    // unmounted in the same way, is the control.
    Mesh.RefreshEntities();
    ASSERT_EQ(body->GetMountedEntities().Size(), 1);
    EXPECT_EQ(body->GetMountedEntities()[0].Entity.Get(), sword);
    EXPECT_EQ(body->GetMountedEntities()[0].NodeIndex, 1);
    EXPECT_EQ(other->GetMountedEntities().Size(), 0);  // another template's entity

    // A property edit re-applies the template: a new state, the child
    // mounted on it again.
    body->UnmountEntity(sword);
    // The hook is called directly, as after an edit, and has to lead to the same remounting as the
    // explicit refresh above.
    Mesh.OnPropertyChanged("XSI animation scale");
    EXPECT_EQ(body->GetMountedEntities().Size(), 1);
    // The child has to agree with its parent: the mount is recorded on both sides.
    EXPECT_TRUE(sword->IsMountedToBone());
}

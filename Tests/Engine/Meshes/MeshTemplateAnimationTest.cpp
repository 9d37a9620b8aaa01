// Animation definitions of mesh templates: the index space, lookups by name,
// tag and preset tree, overlay choice, setups and targeting modes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

namespace
{
// Appends a definition with its default preset and named presets, in the order given. The
// reference points into t.Animations, so finish with it before adding another definition, which
// resizes that array. Indices are not assigned here; BuildAnimationIndexSpace has to run
// afterwards.
MeshTemplateAnimationDefinition& AddDefinition(MeshTemplate& t, const char* name, std::vector<const char*> presets = {})
{
    t.Animations.Resize(t.Animations.Size() + 1);
    MeshTemplateAnimationDefinition& d = t.Animations.Last();
    d.DefaultPreset.Name = NameString(name);
    for (const char* preset : presets)
    {
        d.Presets.Resize(d.Presets.Size() + 1);
        d.Presets.Last().Name = NameString(preset);
    }
    return d;
}

// The list stores the same pointer that is returned, so a test can change the overlay later and
// the list sees the change. Overlays keep the order in which they are added, which matters when
// priorities tie.
MeshTemplateAnimationOverlay* AddOverlay(MeshTemplateAnimationOverlayList& list, std::vector<const char*> tags,
                                         const char* animation, int32_t priority, float multiplier = 0.0f)
{
    MeshTemplateAnimationOverlay* overlay = new MeshTemplateAnimationOverlay();
    for (const char* tag : tags)
        overlay->Tags.Add(NameString(tag));
    overlay->SetAnimation(NameString(animation));
    overlay->Priority = priority;
    overlay->TimeMultiplier = multiplier;
    list.Overlays.Add(overlay);
    return overlay;
}

DynArray<NameString> Tags(std::vector<const char*> names)
{
    DynArray<NameString> tags;
    for (const char* name : names)
        tags.Add(NameString(name));
    return tags;
}

// idle (presets hurt, wounded), run (overlay list), walk.
class MeshTemplateAnimationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order of these steps fixes the indices the tests use. Each definition takes one
        // index for its default preset and one per named preset, and overlay lists follow: idle 0,
        // hurt 1, wounded 2, walk 3, run 4. The index space is built last because it counts what
        // has been added.
        AddDefinition(T, "idle", {"hurt", "wounded"});
        AddDefinition(T, "walk");
        T.Animations[1].DefaultPreset.Time = 1.5f;
        T.Animations[1].DefaultPreset.MovementSpeed = 3.0f;
        List = new MeshTemplateAnimationOverlayList();
        List->Name = NameString("run");
        T.OverlaysList.Add(List);
        T.BuildAnimationIndexSpace();
    }
    MeshTemplate T;
    // Points at the object that SetUp adds to T.OverlaysList, so overlays added through it belong
    // to T's "run" list.
    MeshTemplateAnimationOverlayList* List = nullptr;
};
}  // namespace

TEST_F(MeshTemplateAnimationTest, IndexSpaceAndLookups)
{
    EXPECT_EQ(T.Animations[0].DefaultAnimationIndex, 0);
    EXPECT_EQ(T.Animations[1].DefaultAnimationIndex, 3);
    EXPECT_EQ(T.GetAnimationCount(), 4);
    EXPECT_EQ(T.GetOverlayIndexEnd(), 5);
    // An overlay list has a single index, so the preset name makes no difference here.
    EXPECT_EQ(T.FindAnimation("run", "wounded"), 4);
    // Animation names match without regard to case, preset names with it. "wounded" is the second
    // preset of idle, so its index is 0 + 1 + 1 = 2, while "Wounded" matches nothing and falls
    // back to the default preset at 0.
    EXPECT_EQ(T.FindAnimation("IDLE", "wounded"), 2);
    EXPECT_EQ(T.FindAnimation("IDLE", "Wounded"), 0);
    EXPECT_EQ(T.FindAnimation("Walk", nullptr), 3);
    std::string err = TestSupport::Stderr([&] { EXPECT_EQ(T.FindAnimation("jump", nullptr), -1); });
    EXPECT_NE(err.find("Couldn`t find animation jump!"), std::string::npos) << err;

    EXPECT_EQ(T.GetPresetByAnimationIndex(0), &T.Animations[0].DefaultPreset);
    EXPECT_EQ(T.GetPresetByAnimationIndex(2), &T.Animations[0].Presets[1]);
    EXPECT_EQ(T.GetPresetByAnimationIndex(3), &T.Animations[1].DefaultPreset);
    // Index 4 is valid but belongs to the overlay list, which has no preset of its own, so the
    // result is null just as for an index out of range.
    EXPECT_EQ(T.GetPresetByAnimationIndex(4), nullptr);
    EXPECT_EQ(T.GetPresetByAnimationIndex(-1), nullptr);
    // An index past the space gives plain defaults.
    const MeshTemplateAnimationPreset none = T.BuildAnimationSetup(5, Tags({"x"}));
    EXPECT_TRUE(none.Name.IsEmpty());
    EXPECT_EQ(none.Time, 1.0f);
    EXPECT_EQ(T.BuildAnimationSetup(2, Tags({})).Name, NameString("wounded"));
}

TEST_F(MeshTemplateAnimationTest, PresetTreeFallsBackToMoreGeneralTags)
{
    MeshTemplateAnimationPresetNode wounded, injured, loop;
    wounded.Name = NameString("wounded");
    wounded.Parent = NameString("injured");
    injured.Name = NameString("injured");
    loop.Name = NameString("dizzy");
    loop.Parent = NameString("dizzy");
    T.PresetTree.PresetNodes.Add(wounded);
    T.PresetTree.PresetNodes.Add(injured);
    T.PresetTree.PresetNodes.Add(loop);
    MeshTemplateAnimationDefinition& walk = T.Animations[1];
    // The index space is not rebuilt after this change, since the lookups below go by name. For
    // "wounded", walk has no such preset, the tree leads to the parent "injured", and that one
    // exists.
    walk.Presets.Resize(1);
    walk.Presets[0].Name = NameString("injured");
    EXPECT_EQ(T.FindPreset("walk", "wounded"), &walk.Presets[0]);
    EXPECT_EQ(T.FindPreset("walk", "tired"), &walk.DefaultPreset);
    EXPECT_EQ(T.FindPreset("walk", nullptr), &walk.DefaultPreset);
    // A cycle in the parents ends the walk at the default preset.
    EXPECT_EQ(T.FindPreset("walk", "dizzy"), &walk.DefaultPreset);
    // An unknown animation gives null, whereas an unknown preset of a known animation gives the
    // default preset.
    EXPECT_EQ(T.FindPreset("swim", "wounded"), nullptr);
}

TEST_F(MeshTemplateAnimationTest, OverlaysChooseByTagsAndPriority)
{
    AddOverlay(*List, {"armed"}, "idle", 1);
    // Without tags this overlay fits an entity tagged "armed" as well. The candidates then have
    // priorities 1, 5 and 5, and the first 5 is kept.
    MeshTemplateAnimationOverlay* strong = AddOverlay(*List, {}, "walk 3cycles", 5, 2.0f);
    AddOverlay(*List, {"armed"}, "idle", 5);
    EXPECT_TRUE(strong->ThreeCycle);

    MeshTemplateOverlayChoice choice = List->ChooseOverlay(Tags({"armed"}));
    EXPECT_EQ(choice.Overlay, strong);  // priority 5 wins; the later 5 does not replace it
    EXPECT_EQ(choice.Priority, 5);
    // An entity without tags gets the list's own name.
    choice = List->ChooseOverlay(Tags({}));
    // Even the overlay that requires no tags is passed over for an entity without tags.
    EXPECT_EQ(choice.Overlay, nullptr);
    EXPECT_EQ(choice.AnimationName, NameString("run"));

    // "walk 3cycles" names no definition: plain defaults.
    EXPECT_TRUE(T.BuildAnimationSetup(4, Tags({"armed"})).Name.IsEmpty());
    // Setting the name again also recomputes ThreeCycle, and the name now matches a definition, so
    // index 4 can be resolved to a full setup.
    strong->SetAnimation(NameString("walk"));
    EXPECT_FALSE(strong->ThreeCycle);
    const MeshTemplateAnimationPreset setup = T.BuildAnimationSetup(4, Tags({"armed"}));
    EXPECT_EQ(setup.Name, NameString("walk"));
    // The overlay's multiplier of 2 stretches the time and slows the movement by the same factor:
    // 1.5 * 2 = 3 and 3 / 2 = 1.5. The distance covered in one cycle stays 4.5.
    EXPECT_FLOAT_EQ(setup.Time, 3.0f);
    EXPECT_FLOAT_EQ(setup.MovementSpeed, 1.5f);
    // No definition carries the list's name.
    EXPECT_EQ(T.GetAnimationByIndex(4), nullptr);
    EXPECT_EQ(T.GetAnimationByIndex(3), &T.Animations[1].DefaultPreset);

    MeshTemplateAnimationOverlay three;
    // Differs from "walk 3cycles" in the underscore and the capital C, and does not set the flag.
    three.SetAnimation(NameString("run_3Cycles"));
    EXPECT_FALSE(three.ThreeCycle);
}

TEST_F(MeshTemplateAnimationTest, EventTimesAndCopies)
{
    MeshTemplateAnimationPreset& idle = T.Animations[0].DefaultPreset;
    MeshTemplateAnimationFrameData step;
    step.Name = NameString("step");
    step.TimeStamp = 0.25f;
    idle.Frames.Add(step);
    // The same local is changed and added again; the array holds copies, so the first frame keeps
    // 0.25. With two events of one name the earlier frame is found, and the second argument is
    // returned when none matches.
    step.TimeStamp = 0.75f;
    idle.Frames.Add(step);
    EXPECT_EQ(idle.FindEventTime(NameString("step"), -1.0f), 0.25f);
    EXPECT_EQ(idle.FindEventTime(NameString("jump"), -1.0f), -1.0f);
    MeshTemplateAnimationPreset copy;
    // Set before the copy to show that CopyFrom brings over the frames but leaves this flag of the
    // target alone.
    copy.ThreeCycle = true;
    copy.CopyFrom(idle);
    EXPECT_EQ(copy.Frames.Size(), 2);
    EXPECT_TRUE(copy.ThreeCycle);
}

namespace
{
class MeshTargetingTest : public MeshFixtures::MountedFixtures
{
};

// Returns the inner text of each key by counting bracket depth: 1 is the list, 2 is a key. For
// "up": [["a", 1], ["b", 2]] it returns "a", 1 and "b", 2 without their brackets. An absent
// direction and an empty list both give no keys. The label must match the writer's spacing
// exactly, and bone names must not contain brackets.
std::vector<std::string> SplitKeys(const std::string& json, const char* direction)
{
    // The keys of one direction: the text between "<direction>": [ and the matching ].
    const std::string label = std::string("\"") + direction + "\": [";
    const size_t start = json.find(label);
    if (start == std::string::npos)
        return {};
    // Starts on the label's own opening bracket, so the first step raises the depth to 1 and the
    // loop's decrement can't go below zero.
    size_t depth = 0, i = start + label.size() - 1;
    std::vector<std::string> keys;
    std::string current;
    for (; i < json.size(); ++i)
    {
        const char c = json[i];
        if (c == '[')
        {
            ++depth;
            if (depth == 2)
                current.clear();
            continue;
        }
        if (c == ']')
        {
            // The key is stored before the depth drops, because only a bracket that closes depth 2
            // ends a key.
            if (depth == 2)
                keys.push_back(current);
            if (--depth == 0)
                break;
            continue;
        }
        if (depth == 2)
            current += c;
    }
    return keys;
}
}  // namespace

TEST_F(MeshTargetingTest, ModesComeFromTheFivePoses)
{
    // The resources outlive the template, whose presets hold references on them.
    std::vector<std::unique_ptr<ResourceAnimation>> resources;
    MeshTemplate t;
    {
        MeshFixtures::FixtureReader f("mesh_v61.bin");
        ASSERT_TRUE(t.ReadBinaryData(f.Reader, 61));
    }
    const char* names[] = {"targeting-rifle-center", "targeting-rifle-down", "targeting-rifle-left",
                           "targeting-rifle-right", "targeting-rifle-up", "targeting-rifle-upward", "targeting-up",
                           "TARGETING-Rifle-UP"};
    const char* files[] = {"tr_center", "tr_down", "tr_left", "tr_right", "tr_up", "tr_up", "tr_up", "tr_up"};
    // Names and files are paired by position; the last four names share the up pose, so they
    // differ only in how the name is parsed.
    for (size_t i = 0; i < std::size(names); ++i)
    {
        MeshTemplateAnimationDefinition& d = AddDefinition(t, names[i]);
        resources.emplace_back(new ResourceAnimation(files[i]));
        ASSERT_TRUE(resources.back()->Load());
        resources.back()->AddRef();
        d.DefaultPreset.SetLoadedAnimation(resources.back().get());
    }
    // Both builds come after the last definition, because they work from the definitions present
    // at that moment.
    t.BuildAnimationIndexSpace();
    t.BuildTargetingModes(true);
    // "upward" fits no direction and "targeting-up" names no mode; the mode
    // part keeps its case, so "Rifle" is a mode of its own, after "rifle".
    ASSERT_EQ(t.GetTargetingModes().Size(), 2);
    const MeshTemplateTargetingMode& mode = t.GetTargetingModes()[0];
    EXPECT_STREQ(mode.Name.GetTextSafe(), "rifle");
    const MeshTemplateTargetingMode& other = t.GetTargetingModes()[1];
    EXPECT_STREQ(other.Name.GetTextSafe(), "Rifle");
    // Only its up pose exists: measured from the identity, every posed bone moves.
    EXPECT_EQ(other.KeyRanges[0].End - other.KeyRanges[0].First, 3);

    const std::string json = MeshFixtures::RunWriter("targeting-keys");
    // The order has to match KeyRanges, where 0 is up, 1 down, 2 left and 3 right. The center pose
    // has no range: it is the pose the others are measured from.
    const char* directions[] = {"up", "down", "left", "right"};
    for (int d = 0; d < 4; ++d)
    {
        SCOPED_TRACE(directions[d]);
        const std::vector<std::string> expected = SplitKeys(json, directions[d]);
        // End is exclusive. The loop below indexes both sides by k, so a different count has to
        // stop the test here.
        ASSERT_EQ(mode.KeyRanges[d].End - mode.KeyRanges[d].First, int(expected.size())) << json;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            // All directions share one Keys array, and First is where this direction's part
            // begins.
            const TargetingKey& key = mode.Keys[mode.KeyRanges[d].First + int(k)];
            char bone[64] = {};
            double x = 0, y = 0, z = 0, w = 0;
            // The width of 63 leaves room for the terminator in bone[64]. A result of 5 means that
            // the name and all four components were read.
            ASSERT_EQ(std::sscanf(expected[k].c_str(), " \"%63[^\"]\", %lf, %lf, %lf, %lf", bone, &x, &y, &z, &w), 5)
                << expected[k];
            EXPECT_STREQ(key.Bone.GetTextSafe(), bone);
            // Components are compared one by one, so a quaternion with all signs flipped fails
            // although it describes the same rotation.
            EXPECT_NEAR(key.Rotation.x, x, 1e-6);
            EXPECT_NEAR(key.Rotation.y, y, 1e-6);
            EXPECT_NEAR(key.Rotation.z, z, 1e-6);
            EXPECT_NEAR(key.Rotation.w, w, 1e-6);
            // The root is the same in every pose and never gets a key.
            EXPECT_STRNE(bone, "root");
        }
    }
}

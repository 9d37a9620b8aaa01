// UI element recipes and recipe templates: reading and writing trees, building
// elements from them, presets, event reactions and sounds. Without a running
// renderer every UI command is applied at once, so the render side of built
// elements is read directly.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElementRecipeKinds.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIRecipeTemplate.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UIScreenWithPanels.h"
#include "Engine/UI/UITextBase.h"
#include "Tests/Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Runs f with stderr captured and returns what was written meanwhile. The flush comes before the
// capture ends, so that console output still held back lands in the returned string instead of the
// test log. googletest permits a single stderr capture at a time, so f must not start one itself.
// Callers that ignore the result use this just to keep expected messages out of the log.
template <class F>
std::string Console(F f)
{
    testing::internal::CaptureStderr();
    f();
    GameConsole::Flush();
    return testing::internal::GetCapturedStderr();
}

// The tolerance is absolute. Neighbouring floats from 128 upwards lie further apart than 1e-5, so
// a size such as 500 has to match exactly, while small values such as colour channels may carry a
// rounding error.
void ExpectVector(const Vector& v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}

// One line per element, indented by depth: kind, name, flags, state and the
// posted transform.
void Dump(const UIElement* e, std::string& out, int depth = 0)
{
    // An element that answers none of the three queries prints as "Element", so different kinds
    // can share that word; the flags and state bits on the same line help tell them apart.
    const char* kind = e->IsUIScreen() ? "Screen" : e->IsUITextBase() ? "Text" : e->IsUIPicture() ? "Picture" : "Element";
    char line[512];
    const Vector& p = e->GetRenderPosition();
    const Vector& s = e->GetRenderSize();
    const Vector& a = e->GetRenderAnchor();
    // The "%*s" with an empty string prints the indentation: depth 2 gives four spaces. A line is
    // cut at 511 characters, and %g rounds to six significant digits, so smaller differences do
    // not show in the dump.
    std::snprintf(line, sizeof(line), "%*s%s %s flags=%08x state=%03x pos=%g,%g size=%g,%g anchor=%g,%g\n", depth * 2,
                  "", kind, e->GetName().GetTextSafe(), e->GetFlags(), e->GetStateBits(), p.x, p.y, s.x, s.y, a.x,
                  a.y);
    out += line;
    // Children follow their parent in sibling order, so two dumps are equal only if the order of
    // the children matches too.
    for (const UIElement* c = e->GetFirstChild(); c; c = c->GetNextSibling())
        Dump(c, out, depth + 1);
}

// A null element gives an empty string. A tree that failed to build therefore differs from one
// that was built, but not from another that failed.
std::string DumpTree(const UIElement* e)
{
    std::string out;
    if (e)
        Dump(e, out);
    return out;
}

// Returns null if the file cannot be parsed or holds no element. The name of the top element is
// not checked here. Own passes a null on unchanged, so callers can wrap the call directly and
// assert afterwards.
std::unique_ptr<UIRecipeTemplate> ReadTemplateXml(const std::string& path)
{
    TiXmlDocument doc;
    if (!doc.LoadFile(path.c_str()) || !doc.RootElement())
        return nullptr;
    auto result = std::make_unique<UIRecipeTemplate>();
    result->ReadXML(doc.RootElement(), 0);
    return result;
}

// Serializes in two passes: the call with a null buffer only measures, the second one writes.
// Writing and reading back must both report the measured size, which catches a reader that stops
// early or runs on. The same flags go into all three calls because they take part in the format.
// The extra byte keeps the buffer non-empty even for a size of zero.
std::unique_ptr<UIRecipeTemplate> BinaryCopy(UIRecipeTemplate& source, uint32_t flags = 0)
{
    const uint32_t size = source.SolidSerialize(nullptr, flags);
    std::vector<char> bytes(size + 1);
    EXPECT_EQ(source.SolidSerialize(bytes.data(), flags), size);
    auto copy = std::make_unique<UIRecipeTemplate>();
    EXPECT_EQ(copy->SolidDeserialize(bytes.data(), bytes.data() + size, flags), size);
    return copy;
}

// Records the event sounds instead of playing them.
std::vector<std::string> gPlayedSounds;
// Has the signature of UIElementRecipe::EventSoundPlayer. A plain function pointer carries no
// state, hence the global list. The name must not be null, as a std::string is built from it.
uint32_t RecordSound(const char* name)
{
    gPlayedSounds.push_back(name);
    return 1;
}

// An element that counts its own handling of reactions.
class CountingElement : public UIElement
{
public:
    // The reaction is recorded before the base class sees it, so Handled lists each one that
    // reached the element, whatever the base returns. A reaction that the recipe takes over does
    // not show up here.
    bool HandleReaction(uint32_t reaction, bool immediate) override
    {
        Handled.push_back(reaction);
        return UIElement::HandleReaction(reaction, immediate);
    }
    std::vector<uint32_t> Handled;
};

// Swaps the event sound player for the recorder, owns the templates and parentless elements a test
// makes, and checks at the end that each element made since SetUp is gone again.
class UIRecipeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the test builds anything. TearDown compares against this number instead of
        // zero, so elements alive from elsewhere do not disturb the check.
        LiveAtStart = UIElement::GetLiveElementCount();
        SavedPlayer = UIElementRecipe::EventSoundPlayer;
        UIElementRecipe::EventSoundPlayer = &RecordSound;
        gPlayedSounds.clear();
    }
    void TearDown() override
    {
        // The elements go before the templates in Owned, because they still refer to the template
        // they were built from. The live count is compared last; an element that was neither kept
        // nor given to a parent fails the test there.
        for (UIElement* e : Built)
            e->Release();
        Built.clear();
        Owned.clear();
        UIElementRecipe::EventSoundPlayer = SavedPlayer;
        // Reset here as well as in the test that turns it on, so that the setting cannot carry
        // over into the next test.
        gProjectConfig.OldUIBehaviour = false;
        GameConsole::Flush();
        EXPECT_EQ(UIElement::GetLiveElementCount(), LiveAtStart);
    }
    // Templates outlive the elements built from them.
    UIRecipeTemplate* Own(std::unique_ptr<UIRecipeTemplate> t)
    {
        // The raw pointer stays valid while the vector grows, since only the unique_ptr moves and
        // not the template it owns.
        Owned.push_back(std::move(t));
        return Owned.back().get();
    }
    // Registers an element for release in TearDown and passes it through; null is passed through
    // without being registered. It is meant for elements without a parent. Those handed to
    // AddChild belong to that parent and must not be kept as well, or they would be released
    // twice.
    UIElement* Keep(UIElement* e)
    {
        if (e)
            Built.push_back(e);
        return e;
    }
    // Has the Python script write the template and returns its path. A failing script is reported
    // but the path is returned all the same; ReadTemplateXml then gives null if no readable file
    // is there. The single quotes let both paths contain spaces, though not a single quote.
    std::string PythonTemplate()
    {
        const std::string dir = TestSupport::MakeProcessTempDir("uirecipe");
        const std::string path = dir + "/Panel.template.xml";
        const std::string command =
            std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/ui_recipe_template.py' '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    std::vector<UIElement*> Built;
    std::vector<std::unique_ptr<UIRecipeTemplate>> Owned;
    int32_t LiveAtStart = 0;
    uint32_t (*SavedPlayer)(const char*) = nullptr;
};
}  // namespace

TEST_F(UIRecipeTest, DefaultsOfTheKindsAndTheEmptyRoot)
{
    UIElementRecipe plain;
    EXPECT_TRUE(plain.HierarchicalAnchor);
    EXPECT_EQ(plain.AnchorBy, 1u);
    EXPECT_EQ(plain.ColorMode, 1u);
    ExpectVector(plain.Size, 64, 64, 0, 0);
    ExpectVector(plain.Scale, 1, 1, 1, 0);
    EXPECT_GT(plain.Serial, 0u);
    // Holds only while plain is the recipe constructed last, so this has to stand before button is
    // made.
    EXPECT_EQ(plain.Serial, UIElementRecipe::GetConstructedCount());
    UIButtonRecipe button;
    EXPECT_TRUE(button.FocusableWithMouse);
    EXPECT_EQ(button.AnchorBy, 0u);
    // Clearing ClampU takes 1 off the flags and clearing ClampV takes 2: 7, then 6, then 4. The
    // remaining 4 does not depend on either setting.
    EXPECT_EQ(button.GetTextureFlags(), 7u);
    button.ClampU = false;
    EXPECT_EQ(button.GetTextureFlags(), 6u);
    button.ClampV = false;
    EXPECT_EQ(button.GetTextureFlags(), 4u);
    UITextRecipe text;
    EXPECT_STREQ(text.AutoProperty.GetText(), "!None");
    EXPECT_EQ(text.FontSize, 10u);

    // A recipe read from data naming none of its properties keeps the table's defaults.
    UIElementRecipe read;
    TiXmlElement empty("Object");
    read.ReadXML(&empty, 0);
    EXPECT_TRUE(read.HierarchicalAnchor);
    EXPECT_EQ(read.AnchorBy, 1u);

    UIRecipeTemplate recipes;
    // FindRecipeRoot only looks and leaves the template without a root. GetRecipeRoot makes one on
    // its first call and returns the same one afterwards, so the lookup has to be checked first.
    EXPECT_EQ(recipes.FindRecipeRoot(), nullptr);
    UIScreenRecipe* root = recipes.GetRecipeRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(recipes.GetRecipeRoot(), root);
    ExpectVector(root->Size, 500, 500, 0, 0);
    // A screen recipe has just two states here: from 1 it goes straight back to 0. The plain
    // recipe below runs through 0, 1 and 2 and wraps to 0 on the third call.
    root->Disabled = 1;
    root->CycleDisabled();
    EXPECT_EQ(root->Disabled, 0u);
    plain.CycleDisabled();
    plain.CycleDisabled();
    EXPECT_EQ(plain.Disabled, 2u);
    plain.CycleDisabled();
    EXPECT_EQ(plain.Disabled, 0u);
}

TEST_F(UIRecipeTest, SubRecipesAreFoundInPreOrderAndPrefabsSplit)
{
    // The tree is Root with the children A and Twin, where A holds another Twin. The deeper Twin
    // comes first in pre-order, whereas a search level by level would find the later one. Children
    // are held as raw pointers and freed with the root.
    auto* root = new UIElementRecipe();
    root->Name.Set("Root");
    auto* a = new UIElementRecipe();
    a->Name.Set("A");
    auto* twinDeep = new UIElementRecipe();
    twinDeep->Name.Set("Twin");
    a->Children.Add(twinDeep);
    auto* twinLater = new UIElementRecipe();
    twinLater->Name.Set("Twin");
    root->Children.Add(a);
    root->Children.Add(twinLater);
    // The search includes the recipe it starts from. A name that is not in the tree gives null.
    EXPECT_EQ(UIElementRecipe::FindSubRecipe(root, NameString("Root")), root);
    EXPECT_EQ(UIElementRecipe::FindSubRecipe(root, NameString("Twin")), twinDeep);
    EXPECT_EQ(UIElementRecipe::FindSubRecipe(root, NameString("None")), nullptr);

    // The prefix is a global setting, so the old pointer is kept and put back after the last check
    // that depends on it. The replacements are static arrays because the setting is a pointer to
    // non-const char and must not point at a dead buffer.
    char* savedPrefix = gProjectConfig.UIPrefabPathPrefix;
    static char prefixP[] = "UI/Prefabs";
    static char prefixSlash[] = "UI/Prefabs/";
    // The value is split at its last slash: "A/B/C" gives the path "A/B" and the element "C".
    // Without a slash the one name serves as both, as with "Button". The prefix goes in front of
    // the path only and is joined by exactly one slash, whether or not it ends in one.
    const struct
    {
        char* Prefix;
        const char* Value;
        const char* Path;
        const char* Element;
    } cases[] = {
        {nullptr, "Button", "Button", "Button"},
        {nullptr, "A/B/C", "A/B", "C"},
        {prefixP, "A/B/C", "UI/Prefabs/A/B", "C"},
        {prefixSlash, "Panel", "UI/Prefabs/Panel", "Panel"},
    };
    char path[4096], element[4096];
    for (const auto& c : cases)
    {
        gProjectConfig.UIPrefabPathPrefix = c.Prefix;
        root->Prefab.Set(c.Value);
        EXPECT_TRUE(UIElementRecipe::GetPrefabTemplatePath(root, path, sizeof(path)));
        EXPECT_TRUE(UIElementRecipe::GetPrefabElementName(root, element, sizeof(element)));
        EXPECT_STREQ(path, c.Path) << c.Value;
        EXPECT_STREQ(element, c.Element) << c.Value;
    }
    // With an empty prefab name the call fails and also clears the buffer, which still held
    // "UI/Prefabs/Panel" from the last case. The prefix is still set at this point, and it alone
    // does not make a path.
    root->Prefab = NameString();
    EXPECT_FALSE(UIElementRecipe::GetPrefabTemplatePath(root, path, sizeof(path)));
    EXPECT_STREQ(path, "");
    gProjectConfig.UIPrefabPathPrefix = savedPrefix;

    // Destroying the root destroys the tree with its reactions.
    twinLater->Reactions[UIREACTION_UNPRESS] = new UIEventRecipePreset();
    twinLater->Reactions[UIREACTION_DUNPRESS] = new UIEventRecipe();
    delete root;
}

TEST_F(UIRecipeTest, PythonTemplateBuildsTheSameTreeFromXmlAndBinary)
{
    UIRecipeTemplate* fromXml = Own(ReadTemplateXml(PythonTemplate()));
    ASSERT_NE(fromXml, nullptr);
    ASSERT_NE(fromXml->FindRecipeRoot(), nullptr);
    // The numbers and names expected from here on are those ui_recipe_template.py writes, so
    // script and test have to change together.
    EXPECT_EQ(fromXml->LayoutMarginSnapValue, 8);
    ExpectVector(fromXml->HierarchyViewLoc, 1, 2, 3, 4);
    UIElementRecipe* button = UIElementRecipe::FindSubRecipe(fromXml->FindRecipeRoot(), NameString("Button"));
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->GetClassName(), "UIButtonRecipe");
    ASSERT_NE(button->GetReaction(UIREACTION_PRESS), nullptr);
    EXPECT_STREQ(button->GetReaction(UIREACTION_PRESS)->GetClassName(), "UIEventRecipePreset");
    EXPECT_FLOAT_EQ(button->GetReaction(UIREACTION_PRESS)->GetDuration(), 0.25f);
    EXPECT_STREQ(button->GetReaction(UIREACTION_PRESS)->Action.GetText(), "Apply preset with customable time");
    EXPECT_EQ(button->Presets.Size(), 2);
    EXPECT_EQ(button->EventSounds.Size(), 2);

    // Made from the template that was read from XML, so a difference between the dumps below
    // points at the binary form and not at the script.
    UIRecipeTemplate* fromBinary = Own(BinaryCopy(*fromXml));
    EXPECT_EQ(fromBinary->LayoutMarginSnapValue, 8);
    // A null name builds the whole tree and a given name builds just that sub-recipe. The cast is
    // needed because a bare nullptr has a type of its own, and the list could not be deduced next
    // to the string literals.
    for (const char* name : {static_cast<const char*>(nullptr), "Panel", "Button"})
    {
        UIElement* a = Keep(UIElementRecipe::Instantiate(fromXml->FindRecipeRoot(), fromXml, name, nullptr));
        UIElement* b = Keep(UIElementRecipe::Instantiate(fromBinary->FindRecipeRoot(), fromBinary, name, nullptr));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(DumpTree(a), DumpTree(b)) << (name ? name : "(whole)");
    }

    // Written back: well-formed, the root last, read again to the same tree.
    TiXmlDocument doc;
    // TinyXML's InsertEndChild stores a copy of the node it is given, so the element has to be
    // filled by WriteXML before it is inserted; later changes to top would not reach the document.
    TiXmlElement top("Template");
    fromBinary->WriteXML(&top, 0);
    doc.InsertEndChild(top);
    const std::string written = TestSupport::MakeProcessTempDir("uirecipe") + "/Written.xml";
    ASSERT_TRUE(doc.SaveFile(written.c_str()));
    // xmllint parses the file independently of TinyXML, and --noout suppresses the echo. It exits
    // with 0 only for well-formed XML.
    EXPECT_EQ(std::system(("xmllint --noout '" + written + "'").c_str()), 0);
    ASSERT_NE(doc.RootElement()->LastChild(), nullptr);
    EXPECT_STREQ(doc.RootElement()->LastChild()->Value(), "HierarchyRoot");
    // By now the data has gone from XML to binary and back to XML. Comparing with a fresh build
    // from the first template covers the whole chain.
    UIRecipeTemplate* again = Own(ReadTemplateXml(written));
    ASSERT_NE(again, nullptr);
    UIElement* c = Keep(UIElementRecipe::Instantiate(again->FindRecipeRoot(), again, nullptr, nullptr));
    UIElement* d = Keep(UIElementRecipe::Instantiate(fromXml->FindRecipeRoot(), fromXml, nullptr, nullptr));
    EXPECT_EQ(DumpTree(c), DumpTree(d));
}

TEST_F(UIRecipeTest, BuildingAppliesTheRecipeValues)
{
    UIRecipeTemplate* recipes = Own(ReadTemplateXml(PythonTemplate()));
    ASSERT_NE(recipes, nullptr);
    UIElement* whole = Keep(UIElementRecipe::Instantiate(recipes->FindRecipeRoot(), recipes, nullptr, nullptr));
    ASSERT_NE(whole, nullptr);
    // The container stands in for the root: transparent, pending draws, none
    // of the root's (500, 500).
    EXPECT_EQ(whole->GetFlags() & 0x801u, 0x801u);
    ExpectVector(whole->GetRenderSize(), 64, 64, 0, 0);
    EXPECT_EQ(whole->GetRecipe(), nullptr);
    UIElement* panel = whole->GetFirstChild();
    // The walk over siblings below compares names in order, so a child that is missing, added or
    // moved fails the test.
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName().GetText(), "Panel");
    EXPECT_EQ(panel->GetRecipeTemplate(), recipes);
    // "Anchor by" "Center" anchors at half the size (kept negated on the render side).
    ExpectVector(panel->GetRenderAnchor(), -50, -20, 0, 0);
    ExpectVector(panel->GetRenderColor(), 1, 0, 0, 1);
    EXPECT_TRUE(panel->GetFlags() & UIFLAG_DRAWPENDINGUIELEMENTSBEFORE);
    EXPECT_TRUE(panel->GetFlags() & UIFLAG_HIERARCHICALANCHOR);
    std::vector<std::string> names;
    for (UIElement* c = panel->GetFirstChild(); c; c = c->GetNextSibling())
        names.push_back(c->GetName().GetTextSafe());
    // "In game" and the clipboard build nothing; their siblings are built.
    EXPECT_EQ(names, (std::vector<std::string>{"Picture", "Label", "Button", "Plain"}));
    UIElement* picture = panel->FindElementByName("Picture");
    // static_cast does not check the kind, so each cast in these tests relies on a kind query or
    // on the recipe that built the element. The assertion also stops the test before a null
    // pointer is used.
    ASSERT_TRUE(picture && picture->IsUIPicture());
    EXPECT_FALSE(picture->GetFlags() & UIFLAG_DRAWPENDINGUIELEMENTSBEFORE);
    ExpectVector(static_cast<UIPicture*>(picture)->GetRenderMappingExtent(), 0.25f, 1, 1, 1);
    UIElement* label = panel->FindElementByName("Label");
    ASSERT_TRUE(label && label->IsUITextBase());
    // Hidden is checked through both the query and the raw flag. The element still exists in the
    // tree; a hidden recipe is built, unlike the skipped ones above.
    EXPECT_FALSE(label->IsVisibleFlag());
    EXPECT_TRUE(label->GetFlags() & UIFLAG_HIDDEN);
    // Held in a std::u16string so that the comparison goes by characters and a failure prints the
    // text.
    const std::u16string hello(static_cast<UITextBase*>(label)->GetText());
    EXPECT_EQ(hello, u"Hello");
    UIElement* button = panel->FindElementByName("Button");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsTriStateFlag());
    EXPECT_TRUE(button->GetFlags() & UIFLAG_FOCUSABLEWITHMOUSE);
    // Building shows and hides immediately: no recipe sound played.
    EXPECT_TRUE(gPlayedSounds.empty());

    // By the root's own name: a screen with the root's values.
    UIElement* screen = Keep(UIElementRecipe::Instantiate(recipes->FindRecipeRoot(), recipes, "Root", nullptr));
    ASSERT_TRUE(screen && screen->IsUIScreen());
    ExpectVector(screen->GetRenderSize(), 500, 500, 0, 0);
    // Asking by name for a recipe that is skipped as a child gives nothing either, so the rule
    // also holds for the recipe where building starts. The result is expected to be null and is
    // not kept.
    EXPECT_EQ(UIElementRecipe::Instantiate(recipes->FindRecipeRoot(), recipes, "InGameOnly", nullptr), nullptr);
    EXPECT_EQ(UIElementRecipe::Instantiate(recipes->FindRecipeRoot(), recipes, "Clipboard", nullptr), nullptr);
    // Elements built from a recipe read its properties and make sub-recipes.
    EXPECT_TRUE(button->GetRecipeBoolProperty("Bi-state", nullptr));
    EXPECT_FALSE(button->GetRecipeBoolProperty("Hidden", "SMALL"));
    // Starts at zero so that the expected 120 by 60 can only come from the call.
    Vector size(0, 0, 0, 0);
    button->LoadRecipeVectorProperty(&size, "Size", "BIG");
    ExpectVector(size, 120, 60, 0, 0);
    // Makes a second, separate element; the Plain that panel already has stays where it is. The
    // new one has no parent, hence Keep.
    UIElement* again = Keep(panel->CreateElementFromSubRecipe("Plain"));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName().GetText(), "Plain");
}

TEST_F(UIRecipeTest, TemplatesWithoutRootAndRereadRoots)
{
    // Declared first so that it covers the whole test. The message it names comes up at the end,
    // when a template that already has a root is read again.
    const TestSupport::ExpectedAssertions assertionsExpected{"!ScreenRecipe"};
    UIRecipeTemplate empty;
    // Unlike in BinaryCopy, the buffer has exactly the measured size, so bytes.back() is the last
    // byte written: the marker that tells whether a root follows. It is 0 for a template without
    // one.
    const uint32_t size = empty.SolidSerialize(nullptr, 0);
    std::vector<char> bytes(size);
    empty.SolidSerialize(bytes.data(), 0);
    EXPECT_EQ(bytes.back(), 0);
    auto copy = BinaryCopy(empty);
    EXPECT_EQ(copy->FindRecipeRoot(), nullptr);
    // A marker other than 0 or 1, or data ending before it, fails the read.
    bytes.back() = 7;
    UIRecipeTemplate bad;
    // Two checks in one: the lambda tests the return value, the outer comparison tests that the
    // message reached the console.
    EXPECT_EQ(Console([&] { EXPECT_EQ(bad.SolidDeserialize(bytes.data(), bytes.data() + size, 0), RTTI_READ_FAILED); })
                  .find("neither 0 nor 1") != std::string::npos,
              true);
    // The end pointer leaves out the marker byte, although it is still there in memory. The read
    // has to fail because of the end it was given, not because of what the byte holds.
    Console([&] { EXPECT_EQ(bad.SolidDeserialize(bytes.data(), bytes.data() + size - 1, 0), RTTI_READ_FAILED); });

    // The XML root is written with flags 0; reading into a template with a
    // root reports and replaces it.
    UIRecipeTemplate recipes;
    // GetRecipeRoot creates the root here, which is what makes the later ReadXML meet an existing
    // one.
    recipes.GetRecipeRoot()->Name.Set("First");
    TiXmlElement top("Template");
    recipes.WriteXML(&top, SERIALIZATIONFLAG_SKIPTRANSIENT);
    const std::string out = Console([&] { recipes.ReadXML(&top, 0); });
    EXPECT_NE(out.find("!ScreenRecipe"), std::string::npos) << out;
    // The root is looked up again, since the read replaced it and a pointer taken earlier would
    // refer to the old recipe. The name shows that the new one was filled from the XML.
    ASSERT_NE(recipes.FindRecipeRoot(), nullptr);
    EXPECT_STREQ(recipes.FindRecipeRoot()->Name.GetText(), "First");
}

TEST_F(UIRecipeTest, PresetsApplyAtOnceOrAsActions)
{
    UIElementRecipe recipe;
    auto* preset = new UIElementPreset();
    preset->Id.Set("MOVED");
    preset->Position = Vector(30, 40, 0, 1);
    preset->Size = Vector(10, 20, 0, 0);
    // A preset changes only the properties listed in ActiveProperties, whatever its other fields
    // hold. MOVED lists two; IDLE lists none and so changes nothing.
    preset->ActiveProperties.Add(NameString("Position"));
    preset->ActiveProperties.Add(NameString("Size"));
    recipe.Presets.Add(preset);
    auto* idle = new UIElementPreset();
    idle->Id.Set("IDLE");
    recipe.Presets.Add(idle);
    recipe.Position = Vector(1, 2, 0, 1);
    recipe.Size = Vector(5, 6, 0, 0);
    // The byte channels come out as 0 to 1 on the render side, so 255 green is expected as 1 when
    // the reset is checked below.
    recipe.Color = HDRColor(0, 255, 0, 255, 1.0f);

    UIElement* element = Keep(UIElementRecipe::CreateElement(&recipe, nullptr, 0, nullptr));
    ASSERT_NE(element, nullptr);
    // Below a millisecond at once, from a millisecond on as actions.
    EXPECT_TRUE(element->ApplyRecipePreset("MOVED", false, 0, 0, false, false, 0.0009f));
    ExpectVector(element->GetRenderPosition(), 30, 40, 0, 1);
    EXPECT_EQ(element->CountRenderActions(0), 0);
    // Puts the position back by hand. If the next call applied the preset at once, the element
    // would jump to (30, 40) again and the check would notice.
    element->SetPosition(Vector(1, 2, 0, 1));
    EXPECT_TRUE(element->ApplyRecipePreset("MOVED", false, 0, 1, false, false, 0.001f));
    ExpectVector(element->GetRenderPosition(), 1, 2, 0, 1);
    // The fourth argument of ApplyRecipePreset picks the action queue. Each case uses a queue of
    // its own, so the counts do not add up across cases. Nothing advances the queues here, so the
    // actions stay countable and the position does not move.
    EXPECT_EQ(element->CountRenderActions(1), 3);  // move, size change, delay
    // The delay comes last. It lacks the do-not-wait flag that the first action carries, so the
    // changes run side by side and the delay is what holds the queue for the preset's duration.
    const UIAction* last = element->GetFirstRenderAction(1)->Next->Next;
    EXPECT_FALSE(last->Flags & UIACTIONFLAG_DONOTWAIT);
    EXPECT_TRUE(element->GetFirstRenderAction(1)->Flags & UIACTIONFLAG_DONOTWAIT);
    // Nothing active: only the delay is queued.
    EXPECT_TRUE(element->ApplyRecipePreset("IDLE", false, 0, 2, false, false, 0.5f));
    // Must be an assertion that stops the test, because the next line dereferences the first
    // action.
    ASSERT_EQ(element->CountRenderActions(2), 1);
    EXPECT_FLOAT_EQ(element->GetFirstRenderAction(2)->Duration, 0.5f);
    // Unknown ids: nothing, unless the reset flag puts back all six values.
    EXPECT_FALSE(element->ApplyRecipePreset("NONE", false, 0, 3, false, false, 0.0f));
    EXPECT_TRUE(element->ApplyRecipePreset("NONE", false, UIACTIONFLAG_RESETIFNOPRESET, 3, false, false, 0.0f));
    ExpectVector(element->GetRenderPosition(), 1, 2, 0, 1);
    // The size was still (10, 20) from the first MOVED, so (5, 6) shows that the reset really
    // wrote the recipe's value.
    ExpectVector(element->GetRenderSize(), 5, 6, 0, 0);
    ExpectVector(element->GetRenderColor(), 0, 1, 0, 1);
    gProjectConfig.OldUIBehaviour = true;
    // Moved away first so that the reset can be seen. With OldUIBehaviour set, an unknown id puts
    // the recipe's values back even without the reset flag.
    element->SetPosition(Vector(9, 9, 0, 1));
    EXPECT_TRUE(element->ApplyRecipePreset("NONE", false, 0, 3, false, false, 0.0f));
    ExpectVector(element->GetRenderPosition(), 1, 2, 0, 1);
    gProjectConfig.OldUIBehaviour = false;

    // In an auto layout (the grandparent's flag) the position stays.
    UIElement* layout = Keep(new UIElement());
    layout->RaiseFlag(UIFLAG_AUTOLAYOUT);
    // Neither middle nor placed is kept, because AddChild hands each to its parent and releasing
    // layout takes them along.
    UIElement* middle = new UIElement();
    layout->AddChild(middle);
    UIElement* placed = UIElementRecipe::CreateElement(&recipe, nullptr, 0, nullptr);
    middle->AddChild(placed);
    // layout has no recipe of its own; the call returns true because recursion reaches placed.
    // MOVED lists both position and size, yet only the size changes to (10, 20) while the position
    // stays at (1, 2).
    EXPECT_TRUE(layout->ApplyRecipePreset("MOVED", true, 0, 0, false, false, 0.0f));
    ExpectVector(placed->GetRenderPosition(), 1, 2, 0, 1);
    ExpectVector(placed->GetRenderSize(), 10, 20, 0, 0);
}

TEST_F(UIRecipeTest, RecursionStopsAtButtonsAndScreensUnlessAsked)
{
    UIElementRecipe recipe;
    auto* preset = new UIElementPreset();
    preset->Id.Set("P");
    preset->Size = Vector(7, 7, 0, 0);
    preset->ActiveProperties.Add(NameString("Size"));
    recipe.Presets.Add(preset);
    // The tree is a plain element, a screen below it and the recipe's element inside that. Only
    // the innermost one knows the preset, so the return value tells whether the walk got past the
    // screen.
    UIElement* root = Keep(new UIElement());
    UIScreen* screen = new UIScreen();
    root->AddChild(screen);
    UIElement* inside = UIElementRecipe::CreateElement(&recipe, nullptr, 0, nullptr);
    screen->AddChild(inside);
    EXPECT_FALSE(root->ApplyRecipePreset("P", true, 0, 0, false, false, 0.0f));
    EXPECT_TRUE(root->ApplyRecipePreset("P", true, UIACTIONFLAG_ENTERSTOPPINGKINDS, 0, false, false, 0.0f));
    ExpectVector(inside->GetRenderSize(), 7, 7, 0, 0);
}

TEST_F(UIRecipeTest, ReactionsAndSoundsTakeOverTheElementsOwnHandling)
{
    UIElementRecipe recipe;
    auto* big = new UIElementPreset();
    big->Id.Set("BIG");
    big->Size = Vector(100, 100, 0, 0);
    big->ActiveProperties.Add(NameString("Size"));
    recipe.Presets.Add(big);
    auto* animation = new UIEventRecipeAnimation();
    // The middle step has no preset name and only takes up time. It counts towards the duration,
    // 0.2 + 0.3 + 0.5 = 1.0, but queues no actions of its own. The first entry spells out the pair
    // type so that the list can be deduced from it.
    for (const auto& [name, time] : {std::pair<const char*, float>{"BIG", 0.2f}, {nullptr, 0.3f}, {"BIG", 0.5f}})
    {
        UIApplyPreset s;
        s.PresetName.Set(name);
        s.Time = time;
        animation->Presets.Add(s);
    }
    animation->Loop = true;
    EXPECT_FLOAT_EQ(animation->GetDuration(), 1.0f);
    recipe.Reactions[UIREACTION_PRESS] = animation;
    // A reaction of the base class UIEventRecipe has no effect of its own, yet being present is
    // enough to take the reaction away from the element.
    recipe.Reactions[UIREACTION_HIGHLIGHT] = new UIEventRecipe();
    // Both responses share one event id; all matches are played, in the order they were added.
    for (const char* sound : {"Click", "Clack"})
    {
        UIElementSoundReponse response;
        response.EventId = UIREACTION_PRESS;
        response.Sound.Set(sound);
        recipe.EventSounds.Add(response);
    }
    // This event is not tied to a reaction. Its sound is triggered through TriggerSoundOnlyEvent
    // below and stays silent when PRESS is played.
    UIElementSoundReponse custom;
    custom.EventId = UIRECIPE_CUSTOM_EVENT;
    custom.Sound.Set("Custom");
    recipe.EventSounds.Add(custom);

    auto* element = new CountingElement();
    Keep(element);
    // Binds the recipe to an element made by code, without a template, since CreateElement would
    // not make a CountingElement.
    element->BindRecipe(&recipe, nullptr);
    // Both press sounds play; the animation runs and the own handler does not.
    EXPECT_TRUE(element->PlayReaction(UIREACTION_PRESS, false));
    EXPECT_EQ(gPlayedSounds, (std::vector<std::string>{"Click", "Clack"}));
    EXPECT_TRUE(element->Handled.empty());
    int repeating = 0;
    // Loop marks each queued action as repeating and not just the last, so the number of repeating
    // actions must equal the number queued.
    for (const UIAction* a = element->GetFirstRenderAction(0); a; a = a->Next)
        repeating += (a->Flags & UIACTIONFLAG_REPEAT) ? 1 : 0;
    EXPECT_EQ(element->CountRenderActions(0), 4);  // two steps: size change and delay each
    EXPECT_EQ(repeating, 4);
    // "Do nothing" blocks the own handling too.
    EXPECT_FALSE(element->PlayReaction(UIREACTION_HIGHLIGHT, false));
    EXPECT_TRUE(element->Handled.empty());
    // Immediate changes keep the recipe out; the custom sound plays anyway.
    gPlayedSounds.clear();
    // With the immediate argument set the element handles the press itself. The sounds were
    // cleared just before, so finding only "Custom" at the end also proves that this press made no
    // sound.
    element->PlayReaction(UIREACTION_PRESS, true);
    EXPECT_EQ(element->Handled, std::vector<uint32_t>{UIREACTION_PRESS});
    EXPECT_TRUE(UIElement::TriggerSoundOnlyEvent(element, true) == false);
    EXPECT_EQ(gPlayedSounds, std::vector<std::string>{"Custom"});
    // The recipe is a local and ends with the test body, whereas the element lives until TearDown.
    // Unbinding keeps it from holding a pointer to a dead recipe.
    element->BindRecipe(nullptr, nullptr);
}

TEST_F(UIRecipeTest, RoundedRectanglesAndBlurPanes)
{
    UIRoundedRectRecipe rounded;
    rounded.CornerTexture = NameString();  // no texture to load
    rounded.Size = Vector(100, 20, 0, 0);
    rounded.Transparent = false;
    UIElement* built = Keep(UIElementRecipe::CreateElement(&rounded, nullptr, 0, nullptr));
    ASSERT_NE(built, nullptr);
    // Transparent whatever the recipe says: the parts draw, not the element.
    EXPECT_TRUE(built->GetFlags() & UIFLAG_TRANSPARENT);
    EXPECT_FALSE(built->IsUIPicture());
    auto* rect = static_cast<UIRoundedRect*>(built);
    // The recipe sets no radius, so 15 is the default that the part positions below are derived
    // from.
    EXPECT_FLOAT_EQ(rect->GetRenderCornerRadius(), 15.0f);
    // Worked out from a size of 100 by 20 and a radius of 15. The bands between the corners are
    // 100 - 2 * 15 = 70 wide, the right corners start at 100 - 15 = 85 and the bottom row at 20 -
    // 15 = 5. The middle band gets 20 - 2 * 15 = -10 as its height, because the element is lower
    // than two radii and the value is not clamped. Corner parts are placed at the centre of their
    // arc and turned in steps of 90 degrees, with the bottom right one unturned.
    const struct
    {
        uint32_t Part;
        float X, Y, W, H, Angle;
    } parts[] = {
        {UIRoundedRect::PART_TOPBAND, 15, 0, 70, 15, 0},
        {UIRoundedRect::PART_MIDDLEBAND, 0, 15, 100, -10, 0},
        {UIRoundedRect::PART_BOTTOMBAND, 15, 5, 70, 15, 0},
        {UIRoundedRect::PART_TOPLEFT, 15, 15, 15, 15, 180},
        {UIRoundedRect::PART_TOPRIGHT, 85, 15, 15, 15, -90},
        {UIRoundedRect::PART_BOTTOMLEFT, 15, 5, 15, 15, 90},
        {UIRoundedRect::PART_BOTTOMRIGHT, 85, 5, 15, 15, 0},
    };
    for (const auto& p : parts)
    {
        const UIPicture* part = rect->GetPart(p.Part);
        ASSERT_TRUE(part && part->IsUIPicture());
        ExpectVector(part->GetRenderPosition(), p.X, p.Y, 0, 1);
        ExpectVector(part->GetRenderSize(), p.W, p.H, 0, 0);
        EXPECT_FLOAT_EQ(part->GetRenderRotation().z, p.Angle) << p.Part;
    }

    UIBlurRecipe blurRecipe;
    blurRecipe.Softness = 2.0f;
    blurRecipe.PassCount = 3;
    // The shader is chosen by how far the saturation is from 1, with a small tolerance: 1.0005
    // still counts as 1 and gives 3, while 1.002 and 0.5 give 4.
    const struct
    {
        float Saturation;
        uint32_t Shader;
    } saturations[] = {{1.0f, 3}, {1.0005f, 3}, {1.002f, 4}, {0.5f, 4}};
    for (const auto& c : saturations)
    {
        blurRecipe.Saturation = c.Saturation;
        auto* blur = static_cast<UIBlur*>(Keep(UIElementRecipe::CreateElement(&blurRecipe, nullptr, 0, nullptr)));
        ASSERT_NE(blur, nullptr);
        EXPECT_EQ(blur->GetRenderShaderSelector(), c.Shader) << c.Saturation;
        EXPECT_FLOAT_EQ(blur->GetRenderSoftness(), 2.0f);
        EXPECT_EQ(blur->GetRenderPassCount(), 3u);
    }
    // A blur pane made by code replaces what lies behind it; recipes set their blend mode.
    UIBlur* plain = static_cast<UIBlur*>(Keep(new UIBlur()));
    EXPECT_EQ(plain->GetRenderBlendMode(), 0u);
    EXPECT_EQ(plain->GetRenderShaderSelector(), 3u);
}

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
// Runs against the packed sample data with the real resource and template managers, on top of the
// element and sound bookkeeping of UIRecipeTest.
class SampleRecipeTest : public UIRecipeTest
{
protected:
    void SetUp() override
    {
        UIRecipeTest::SetUp();
        // Drops whatever an earlier test left mounted, so that lookups see only the three packs
        // mounted next.
        FileSystem::UnmountAll();
        const struct
        {
            const char* Name;
            uint32_t Index;
        } packs[] = {{"common", 1}, {"scenes", 2}, {"templates", 4}};
        // A failed mount ends SetUp. googletest then skips the test body but still calls TearDown.
        for (const auto& pack : packs)
            ASSERT_TRUE(FileSystem::MountContainer(
                pack.Name, (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/" + pack.Name + ".dat").c_str(), pack.Index,
                0x5BD1E995, 8))
                << pack.Name;
        // Start-up messages are captured and thrown away. The preloader is installed before the
        // managers start, and the resource manager starts before the template manager; TearDown
        // closes the two in reverse.
        testing::internal::CaptureStderr();
        ResourceList::InstallPreloader();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        // The elements are released here and not left to the base class, since they refer to
        // templates and resources that the managers are about to close. Clearing the list keeps
        // the base TearDown from releasing them a second time.
        for (UIElement* e : Built)
            e->Release();
        Built.clear();
        testing::internal::CaptureStderr();
        gTemplateManager.Close();
        gResourceManager.Close();
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
        UIRecipeTest::TearDown();
    }
};
}  // namespace

TEST_F(SampleRecipeTest, TheSampleNoticeBuildsAndMissingRecipesAreReported)
{
    UIElement* notice = Keep(UIElement::CreateFromRecipe("UI/SampleNotice", "Notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->IsUIPanel());
    EXPECT_NE(notice->FindElementByName("NoticeDay"), nullptr);
    EXPECT_EQ(notice->FindElementByName("NoticeEditorOnly"), nullptr);
    UIElement* picture = notice->FindElementByName("NoticePicture");
    ASSERT_TRUE(picture && picture->IsUIPicture());
    // A texture resource in slot 0 shows that the picture's recipe reached the resource manager,
    // which the tests without sample data cannot cover.
    EXPECT_NE(static_cast<UIPicture*>(picture)->GetTextureResource(0), nullptr);
    // Three separate ways to fail: the template does not exist, it exists but is of another kind,
    // or it is a UI recipe without the named sub-recipe. Each has a message of its own, and in
    // each case the result is null.
    const struct
    {
        const char* Template;
        const char* Name;
        const char* Error;
    } cases[] = {
        {"UI/NoSuchNotice", "Notice", "Recipe [UI/NoSuchNotice] not found!"},
        {"AI/SampleCharacter", nullptr, "Template [AI/SampleCharacter] is not a UI recipe!"},
        {"UI/SampleNotice", "HUDStatus", "Subrecipe [HUDStatus] not found"},
    };
    for (const auto& c : cases)
    {
        // Set from inside the lambda, because Console itself only returns the text.
        UIElement* built = nullptr;
        const std::string out = Console([&] { built = UIElement::CreateFromRecipe(c.Template, c.Name); });
        EXPECT_EQ(built, nullptr);
        EXPECT_NE(out.find(c.Error), std::string::npos) << out;
    }
}

// A panel built by the screen binds its texts' UI properties to the global
// set, as a screen built from a recipe does: the trader's word on the offer
// follows its property.
TEST_F(SampleRecipeTest, APanelTheScreenBuildsShowsItsBoundProperties)
{
    UIScreenWithPanels* screen = new UIScreenWithPanels();
    Keep(screen);
    // The panel is not kept: the screen that creates it owns it, and releasing the screen takes it
    // along.
    UIElement* panel = nullptr;
    Console([&] { panel = screen->CreatePanelRoot("Trading", "UI/TradingUI", nullptr); });
    ASSERT_NE(panel, nullptr);
    UIElement* comment = panel->FindElementByName("OFFER_COMMENT");
    ASSERT_TRUE(comment && comment->IsUITextBase());
    // The text element is not touched between setting the property and reading the text, so the
    // change can only arrive through the binding.
    Console([] { gUIProperties.SetText(NameString("TradingScreen_TraderOfferComment"), "Fair enough."); });
    EXPECT_EQ(std::u16string(static_cast<UITextBase*>(comment)->GetText()), u"Fair enough.");
    // An empty value has to clear the label and must not be skipped as if nothing were set. It
    // also leaves the global property set without this test's text.
    Console([] { gUIProperties.SetText(NameString("TradingScreen_TraderOfferComment"), ""); });
    EXPECT_EQ(std::u16string(static_cast<UITextBase*>(comment)->GetText()), u"");
}

#endif

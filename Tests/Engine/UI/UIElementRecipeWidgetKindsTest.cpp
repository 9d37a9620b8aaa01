// Recipe kinds of lists, round lists, scroll panes, layouts, radio
// containers, pages, panels and Unicode text inputs: their properties, their
// defaults and the elements they build, from a template written by Python.
// Without a running renderer every UI command is applied at once.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/UI/UIElementRecipeKinds.h"
#include "Engine/UI/UIElementRecipeWidgetKinds.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIList.h"
#include "Engine/UI/UIRadioContainer.h"
#include "Engine/UI/UIRecipeTemplate.h"
#include "Engine/UI/UIRoundList.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UIUniTextInput.h"
#include "Tests/Support/TestFiles.h"

namespace
{
// Lists the names in the order of the class's property manager. Inherited properties are not
// included: the round list shows just its two range entries although its recipe derives from the
// list's.
std::vector<std::string> OwnPropertyNames(const RTTIPropertiesBase& recipe)
{
    std::vector<std::string> names;
    const RTTIPropertyManager* manager = recipe.GetPropertyManager();
    for (int i = 0; i < manager->GetPropertyCount(); ++i)
        names.push_back(manager->GetProperty(i)->GetName());
    return names;
}

// Holds the built elements and their templates until the end of a test and compares the number of
// live elements with the one at the start.
class UIWidgetRecipeTest : public testing::Test
{
protected:
    void SetUp() override { LiveAtStart = UIElement::GetLiveElementCount(); }
    void TearDown() override
    {
        // Elements first, then the templates they refer to; only after that does the live count
        // have to be back at its starting value.
        for (UIElement* e : Built)
            e->Release();
        Built.clear();
        Templates.clear();
        EXPECT_EQ(UIElement::GetLiveElementCount(), LiveAtStart);
    }
    UIElement* Keep(UIElement* e)
    {
        if (e)
            Built.push_back(e);
        return e;
    }
    // Runs the script, reads its file and returns a template owned by Templates, or null if the
    // file cannot be read. The pointer stays valid when more templates are added, as the vector
    // moves only the unique_ptr.
    UIRecipeTemplate* PythonTemplate()
    {
        const std::string path = TestSupport::MakeProcessTempDir("uiwidgetrecipes") + "/Widgets.template.xml";
        const std::string command =
            std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/ui_widget_recipes.py' '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        TiXmlDocument doc;
        if (!doc.LoadFile(path.c_str()) || !doc.RootElement())
            return nullptr;
        Templates.push_back(std::make_unique<UIRecipeTemplate>());
        Templates.back()->ReadXML(doc.RootElement(), 0);
        return Templates.back().get();
    }
    UIRecipeTemplate* BinaryCopy(UIRecipeTemplate& source)
    {
        // The first call only measures, the second writes. All sizes have to agree, so a property
        // that is written but not read back shows up here. The source may itself live in
        // Templates: adding the copy does not move it.
        const uint32_t size = source.SolidSerialize(nullptr, 0);
        std::vector<char> bytes(size + 1);
        EXPECT_EQ(source.SolidSerialize(bytes.data(), 0), size);
        Templates.push_back(std::make_unique<UIRecipeTemplate>());
        EXPECT_EQ(Templates.back()->SolidDeserialize(bytes.data(), bytes.data() + size, 0), size);
        return Templates.back().get();
    }

    std::vector<UIElement*> Built;
    std::vector<std::unique_ptr<UIRecipeTemplate>> Templates;
    int32_t LiveAtStart = 0;
};
}  // namespace

TEST_F(UIWidgetRecipeTest, PropertiesInOrderAndChangedDefaults)
{
    UIListRecipe list;
    UIRoundListRecipe round;
    UIScrollPaneRecipe pane;
    UILayoutRecipe layout;
    UIRadioContainerRecipe radio;
    UIPanelRecipe panel;
    UIPageRecipe page;
    // The name lists are compared as a whole, so a property that is missing, added or out of order
    // fails. UIPanel and UIPage have empty lists because they add no properties of their own.
    const struct
    {
        const UIElementRecipe* Recipe;
        const char* Element;
        std::vector<std::string> Names;
    } kinds[] = {
        {&list, "UIList", {"Selectable children", "Bypass Events"}},
        {&round, "UIRoundList", {"Range from", "Range to"}},
        {&pane,
         "UIScrollPane",
         {"Scroll dir", "Disable Scroll Border", "Scroll border", "Enable click while scrolling",
          "Touch zoom properties", "Touch zoom", "Zoom min", "Zoom max"}},
        {&layout,
         "UILayout",
         {"Layout Type", "Orientation", "Alignment", "Cell alignment", "Wrap", "Use content size",
          "Ignore hidden children in layout", "Spacer", "Left", "Right", "Top", "Bottom"}},
        {&radio, "UIRadioContainer", {"Block Events"}},
        {&panel, "UIPanel", {}},
        {&page, "UIPage", {}},
    };
    for (const auto& k : kinds)
    {
        EXPECT_EQ(OwnPropertyNames(*k.Recipe), k.Names) << k.Element;
        EXPECT_STREQ(k.Recipe->GetElementClassName(), k.Element);
    }

    // The round list recipe is looked at through its base class and has to start with the same
    // defaults as the plain one. The casts give both entries one type, which the braced list
    // needs.
    for (const UIListRecipe* l : {static_cast<const UIListRecipe*>(&list), static_cast<const UIListRecipe*>(&round)})
    {
        EXPECT_FALSE(l->SelectableChildren);
        EXPECT_FALSE(l->BypassEvents);
        EXPECT_TRUE(l->FocusableWithMouse);
        EXPECT_TRUE(l->ClipChildren);
        EXPECT_TRUE(l->AutoLayout);
    }
    EXPECT_EQ(round.RangeFrom, 0);
    EXPECT_EQ(round.RangeTo, 10);
    EXPECT_EQ(pane.ScrollDir, 0u);
    EXPECT_FLOAT_EQ(pane.ScrollBorder, 25.0f);
    EXPECT_FLOAT_EQ(pane.ZoomMin, 0.5f);
    EXPECT_FLOAT_EQ(pane.ZoomMax, 2.0f);
    EXPECT_TRUE(pane.FocusableWithMouse);
    // The scroll pane clips its children by stencil and leaves the other kind of clipping off,
    // unlike the lists above.
    EXPECT_TRUE(pane.ClipChildrenStencil);
    EXPECT_FALSE(pane.ClipChildren);
    EXPECT_TRUE(layout.Transparent);
    EXPECT_EQ(layout.Alignment, 0u);
    EXPECT_FALSE(layout.Wrap);
    EXPECT_TRUE(radio.BlockEvents);
    EXPECT_FALSE(radio.Transparent);

    // Every kind is made by its class name, as template readers do.
    for (const char* name : {"UIListRecipe", "UIRoundListRecipe", "UIScrollPaneRecipe", "UILayoutRecipe",
                             "UIRadioContainerRecipe", "UIPanelRecipe", "UIPageRecipe"})
    {
        // The factory hands out the common base type. The dynamic_cast gives null both for an
        // unknown name and for a class that is not an element recipe, and the class name check
        // makes sure that the exact kind was made and not one of its bases.
        RTTIPropertiesBase* made = ClassFactory::CreateObject(name);
        auto* recipe = dynamic_cast<UIElementRecipe*>(made);
        ASSERT_NE(recipe, nullptr) << name;
        EXPECT_STREQ(recipe->GetClassName(), name);
        delete made;
    }
}

TEST_F(UIWidgetRecipeTest, PythonTemplateBuildsEachKindWithItsSettings)
{
    UIRecipeTemplate* fromXml = PythonTemplate();
    ASSERT_NE(fromXml, nullptr);
    ASSERT_NE(fromXml->FindRecipeRoot(), nullptr);
    // The binary form carries the same settings.
    for (UIRecipeTemplate* recipes : {fromXml, BinaryCopy(*fromXml)})
    {
        // The same checks run on the template read from XML and on its binary copy. Both roots
        // stay in Built until TearDown.
        UIElement* root = Keep(UIElementRecipe::Instantiate(recipes->FindRecipeRoot(), recipes, nullptr, nullptr));
        ASSERT_NE(root, nullptr);

        UIElement* list = root->FindElementByName("List");
        ASSERT_TRUE(list && list->IsUIList());
        EXPECT_FALSE(list->IsUIRoundList());
        EXPECT_TRUE(static_cast<UIList*>(list)->GetSelection());
        EXPECT_TRUE(static_cast<UIList*>(list)->GetBypassEvents());

        UIElement* round = root->FindElementByName("Round");
        ASSERT_TRUE(round && round->IsUIRoundList());
        auto* roundList = static_cast<UIRoundList*>(round);
        // Selection is on and bypassing is off, whereas the plain list has both on. That shows the
        // two settings are read separately.
        EXPECT_TRUE(roundList->GetSelection());
        EXPECT_FALSE(roundList->GetBypassEvents());
        EXPECT_EQ(roundList->GetRangeFrom(), 3);
        EXPECT_EQ(roundList->GetRangeTo(), 8);

        UIElement* paneElement = root->FindElementByName("Pane");
        ASSERT_TRUE(paneElement && paneElement->IsUIScrollPane());
        auto* pane = static_cast<UIScrollPane*>(paneElement);
        // The axis is (1, 0), so this pane scrolls sideways only. The border and zoom values
        // differ from the defaults of 25 and 0.5 to 2, so a setting that was not carried over
        // would be noticed.
        EXPECT_FLOAT_EQ(pane->GetAxisX(), 1.0f);
        EXPECT_FLOAT_EQ(pane->GetAxisY(), 0.0f);
        EXPECT_TRUE(pane->IsScrollBorderDisabled());
        EXPECT_FLOAT_EQ(pane->GetRenderScrollBorder(), 40.0f);
        EXPECT_TRUE(pane->GetClickWhileScrolling());
        EXPECT_TRUE(pane->GetTouchZoom());
        EXPECT_FLOAT_EQ(pane->GetZoomMinimum(), 0.25f);
        EXPECT_FLOAT_EQ(pane->GetZoomMaximum(), 3.0f);

        UIElement* layoutElement = root->FindElementByName("Layout");
        ASSERT_TRUE(layoutElement && layoutElement->IsUILayout());
        const UILayout::Settings& s = static_cast<UILayout*>(layoutElement)->GetSettings();
        EXPECT_EQ(s.LayoutType, UILAYOUT_TYPE_FLOW);
        EXPECT_EQ(s.Orientation, UILAYOUT_HORIZONTAL);
        EXPECT_EQ(s.Alignment, UIALIGN_CENTER);
        EXPECT_EQ(s.CellAlignment, UIALIGN_LEFTTOP);
        EXPECT_TRUE(s.Wrap);
        EXPECT_TRUE(s.UseContentSize);
        EXPECT_TRUE(s.IgnoreHiddenChildren);
        // Four different numbers, so that two margins swapped in reading or building cannot go
        // unseen.
        EXPECT_FLOAT_EQ(s.Left, 1.0f);
        EXPECT_FLOAT_EQ(s.Right, 2.0f);
        EXPECT_FLOAT_EQ(s.Top, 5.0f);
        EXPECT_FLOAT_EQ(s.Bottom, 7.0f);
        EXPECT_TRUE(layoutElement->GetFlags() & UIFLAG_TRANSPARENT);
        EXPECT_NE(layoutElement->FindElementByName("Cell2"), nullptr);

        UIElement* radio = root->FindElementByName("Radio");
        ASSERT_TRUE(radio && radio->IsUIRadioContainer());
        // Blocking is on by default, so false has to come from the template.
        EXPECT_FALSE(static_cast<UIRadioContainer*>(radio)->GetBlockEvents());
        UIElement* page = radio->FindElementByName("Page");
        ASSERT_TRUE(page && page->IsUIPage());
        // The page carries state bit 0x200 and the panel built inside it does not, so the bit
        // belongs to the page and is not handed down to its children.
        EXPECT_TRUE(page->GetStateBits() & 0x200);
        // Searched from the page, not from the root, so the nesting is tested along with the name.
        UIElement* panel = page->FindElementByName("PagePanel");
        ASSERT_TRUE(panel && panel->IsUIPanel());
        EXPECT_FALSE(panel->GetStateBits() & 0x200);

        UIElement* input = root->FindElementByName("Input");
        ASSERT_TRUE(input && input->IsUIUniTextInput());
        EXPECT_EQ(static_cast<UIUniTextInput*>(input)->GetMaxInputLength(), 4u);
    }
}

TEST_F(UIWidgetRecipeTest, RoundListRangeAndBoundedInputLength)
{
    UIRoundListRecipe round;
    round.RangeFrom = 3;
    round.RangeTo = 8;
    // The static_cast comes before the kind check here, so nothing but that check may use the
    // pointer until it has passed. The range 3 to 8 must arrive unchanged, giving a difference of
    // 5.
    auto* built = static_cast<UIRoundList*>(Keep(UIElementRecipe::CreateElement(&round, nullptr, 1, nullptr)));
    ASSERT_TRUE(built && built->IsUIRoundList());
    EXPECT_EQ(built->GetRangeTo() - built->GetRangeFrom(), 5);

    // A length read from a damaged file does not size a buffer of gigabytes.
    UIUniTextInputRecipe input;
    // The largest 32-bit value. It is cut down to the limit rather than refused, so the element is
    // still built.
    input.MaxInputLength = 0xFFFFFFFFu;
    auto* text = static_cast<UIUniTextInput*>(Keep(UIElementRecipe::CreateElement(&input, nullptr, 0, nullptr)));
    ASSERT_TRUE(text && text->IsUIUniTextInput());
    EXPECT_EQ(text->GetMaxInputLength(), UIUniTextInputRecipe::MAX_INPUT_LENGTH_LIMIT);
    EXPECT_TRUE(text->GetFlags() & UIFLAG_CLIPCHILDREN);
}

TEST_F(UIWidgetRecipeTest, AListBuiltWithSampleEntriesFillsItselfFromItsFirstChildRecipe)
{
    UIListRecipe list;
    // Row comes first and so serves as the pattern for the entries. Other is there to show that
    // later children are not used for them.
    UIElementRecipe* row = new UIElementRecipe();
    row->Name = NameString("Row");
    row->Size = Vector(100, 30, 0, 0);
    list.Children.Add(row);
    UIElementRecipe* other = new UIElementRecipe();
    other->Name = NameString("Other");
    list.Children.Add(other);
    const struct
    {
        uint32_t mode;
        int entries, children;
    } cases[] = {
        {3, UIList::PREVIEW_ENTRY_COUNT, 0},  // sample entries
        {1, 0, 2},                            // the child recipes built as children
        {0, 0, 0},                            // entry templates only
        {2, 0, 0},
    };
    for (const auto& c : cases)
    {
        // One recipe serves all four builds; only the build mode changes.
        auto* built = static_cast<UIList*>(Keep(UIElementRecipe::CreateElement(&list, nullptr, c.mode, nullptr)));
        ASSERT_TRUE(built && built->IsUIList());
        EXPECT_EQ(built->GetEntryCount(), c.entries) << "build mode " << c.mode;
        // Runs only in mode 3, as the other modes leave the list without entries. Each entry must
        // point back to Row itself, not to a copy and not to Other.
        for (int i = 0; i < built->GetEntryCount(); ++i)
        {
            UIElement* entry = built->GetEntry(i);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->GetRecipe(), row) << "entry " << i;
        }
        // Row is 30 high, so the content height is 30 for each entry. In mode 1 it stays 0
        // although two children exist, because children built directly do not count as entries.
        EXPECT_FLOAT_EQ(built->GetContentHeight(), 30.0f * static_cast<float>(c.entries)) << "build mode " << c.mode;
        // Other can only be found where the child recipes were built as children, which is mode 1.
        // With sample entries it must not turn up.
        EXPECT_EQ(built->FindElementByName("Other") != nullptr, c.children > 0) << "build mode " << c.mode;
    }
    // A list without child recipes stays empty.
    UIListRecipe bare;
    // Uses the mode that filled the list above. Without a first child recipe there is nothing to
    // make entries from, and the build still has to succeed.
    auto* empty = static_cast<UIList*>(Keep(UIElementRecipe::CreateElement(&bare, nullptr, 3, nullptr)));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetEntryCount(), 0);
}

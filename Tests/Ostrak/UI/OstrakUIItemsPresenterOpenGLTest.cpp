// An item group's slots drawn on Mesa from the grid recipes of both layouts
// that Tests/scripts/ui_items_recipes.py writes: the slots stand side by side a
// slot's width apart with their icons inside, and a count shows at a slot's
// lower right corner only for more than one unit, with the sample font the
// font compiler made. The group stands at the screen's top left corner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIFontTable.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/UI/OstrakUIItemsPresenterHelper.h"
#include "Tests/Engine/UI/UIScreenOpenGLFixture.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"
#include "Tests/Support/TestFiles.h"

#if defined(BRENIL_SAMPLE_DATA_DIR) && defined(BRENIL_DATA_COMPILER)
namespace
{
// An icon without texture and the view's clear colour. The slot's own
// colour is read from the frame: it depends on the button's state tint.
const int kIcon[3] = {255, 255, 255};
const int kClear[3] = {0, 0, 0};

bool Near(const std::vector<int>& pixel, const int* colour, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - colour[c]) > tolerance)
            return false;
    return true;
}

class OstrakUIItemsPresenterOpenGLTest : public UIScreenOpenGLFixture
{
protected:
    void SetUp() override
    {
        SavedFonts = gUIFontTable.FontDefinitions;
        SavedItems = gOstrakItemConfig.Entries;
        UIScreenOpenGLFixture::SetUp();
        if (IsSkipped())
            return;
        gUIFontTable.FontDefinitions.Reset();
        gUIFontTable.FontDefinitions.Add(UIFontDefinition());
        gUIFontTable.FontDefinitions.Last().Font = NameString("dejavusans");
        gUIFontTable.FontDefinitions.Last().SupportedSizes.Add(16);
        ASSERT_NO_FATAL_FAILURE(Start(640, 480));
        char shaders[FILESYSTEM_MAX_PATH];
        ASSERT_TRUE(FileSystem::GetPhysicalPath("Shaders", nullptr, "Common", shaders, sizeof(shaders)));
        const std::string common = std::string(shaders) + "/..";
        TestSupport::RunCommand("mkdir -p '" + common + "/Fonts' && cp '" + std::string(BRENIL_SAMPLE_DATA_DIR) +
                                "/data/common/Fonts/'dejavusans~016.BinFont '" + common + "/Fonts/'");
        const std::string& templates = PanelTest::CompiledItemRecipes();
        ASSERT_TRUE(FileSystem::MountDirectory("templates", templates.c_str()));
        testing::internal::CaptureStderr();
        gTemplateManager.Init(true);
        testing::internal::GetCapturedStderr();
        TemplatesStarted = true;
        gOstrakItemConfig.Entries.Clear();
        OstrakItemElementConfig water;
        water.Name = NameString("Water");
        water.StackSize = 4;
        gOstrakItemConfig.Entries.Add(water);
    }
    void BeforeRigStop() override
    {
        delete Group;
        Group = nullptr;
        if (!TemplatesStarted)
            return;
        testing::internal::CaptureStderr();
        gTemplateManager.Close();
        gBrenilRenderer.FlushTasks(true);
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        UIScreenOpenGLFixture::TearDown();
        gUIFontTable.FontDefinitions = SavedFonts;
        gOstrakItemConfig.Entries = SavedItems;
    }
    // The runs of the icons' colour along one row of the frame.
    std::vector<std::pair<int, int>> IconRuns(uint32_t y) const
    {
        std::vector<std::pair<int, int>> runs;
        for (uint32_t x = 0; x < Width; ++x)
        {
            if (!Near(At(x, y), kIcon, 8))
                continue;
            if (!runs.empty() && runs.back().second == int(x) - 1)
                runs.back().second = int(x);
            else
                runs.emplace_back(int(x), int(x));
        }
        return runs;
    }
    // The pixels of a box that are neither the slot's, the icon's nor the
    // cleared view's: what a text drew there.
    int TextPixels(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const std::vector<int> p = At(uint32_t(x), uint32_t(y));
                n += !Near(p, Slot, 8) && !Near(p, kIcon, 8) && !Near(p, kClear, 8);
            }
        return n;
    }

    DynArray<UIFontDefinition> SavedFonts;
    DynArray<OstrakItemElementConfig> SavedItems;
    bool TemplatesStarted = false;
    OstrakUIItemsPresenterHelper* Group = nullptr;
    int Slot[3] = {0, 0, 0};
};

TEST_F(OstrakUIItemsPresenterOpenGLTest, SlotsStandASlotWidthApartAndOnlyAStackShowsItsCount)
{
    OstrakInventoryContainer store;
    store.AddItems(NameString("Water"), 4);
    OstrakInventoryElement& water = store.GetElement(0);
    for (const char* recipe : {"UI/ItemsPresenter", "UI/Phones/ItemsPresenter"})
    {
        SCOPED_TRACE(recipe);
        UIElement* element = UIElement::CreateFromRecipe(recipe, "GROUP");
        ASSERT_NE(element, nullptr);
        Screen->AddChild(element);
        Group = new OstrakUIItemsPresenterHelper(element);
        Group->AddEntry(&water, 1, 0);
        Group->AddEntry(&water, 3, 1);
        Group->Build();
        ASSERT_EQ(Group->GetButtonCount(), 2);
        Frame();

        // The slots' frames fill the first rows from the left, two slots
        // wide, in one colour that is neither the view's nor an icon's.
        const std::vector<int> corner = At(2, 2);
        for (int c = 0; c < 3; ++c)
            Slot[c] = corner[c];
        ASSERT_FALSE(Near(corner, kClear, 8));
        ASSERT_FALSE(Near(corner, kIcon, 8));
        for (const uint32_t x : {0u, 79u, 80u, 159u})
            EXPECT_TRUE(Near(At(x, 2), Slot, 8)) << x;
        EXPECT_FALSE(Near(At(160, 2), Slot, 8));
        // Through the icons' middle: two icons 64 wide (no texture: a plain
        // quad), 8 inside their slots and a slot's width apart.
        const std::vector<std::pair<int, int>> icons = IconRuns(40);
        ASSERT_EQ(icons.size(), 2u);
        EXPECT_EQ(icons[0].first, 8);
        EXPECT_EQ(icons[0].second - icons[0].first + 1, 64);
        EXPECT_EQ(icons[1].first - icons[0].first, 80);
        // The count "3" at the second slot's lower right corner, none on
        // the single unit's slot.
        EXPECT_EQ(TextPixels(48, 56, 80, 80), 0);
        EXPECT_GE(TextPixels(128, 56, 160, 80), 8);
        delete Group;
        Group = nullptr;
    }
}
}  // namespace
#endif

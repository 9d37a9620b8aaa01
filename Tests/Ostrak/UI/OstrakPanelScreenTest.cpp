// The overlay panel screen: the back stack of panel names, hiding or keeping
// the outgoing panel, the back button and language changes reaching the
// active panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ostrak/UI/OstrakPanelScreen.h"

namespace
{
class RecordingPanel : public OstrakUIPanel
{
public:
    explicit RecordingPanel(std::vector<std::string>& log) : Log(log) {}
    void Open(OstrakUIPanelParams* params) override { Note(params ? "Open+" : "Open"); }
    void Close() override { Note("Close"); }
    void OnLanguageChanged() override { Note("Language"); }

private:
    void Note(const char* what) { Log.push_back(std::string(GetName().GetTextSafe()) + "." + what); }
    std::vector<std::string>& Log;
};

class OstrakPanelScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Screen = new OstrakPanelScreen();
        for (const char* name : {"A", "B", "C"})
            Screen->AddPanel(new RecordingPanel(Log), name, "UI/Test", nullptr);
    }
    void TearDown() override { Screen->Shutdown(); }

    std::string Active() const { return Screen->GetActivePanelName().GetTextSafe(); }

    OstrakPanelScreen* Screen = nullptr;
    std::vector<std::string> Log;
};
}  // namespace

TEST_F(OstrakPanelScreenTest, GoingBackWalksTheStackToNoPanel)
{
    OstrakUIPanelParams params;
    EXPECT_EQ(Screen->OpenPanel("A", nullptr), Screen->FindPanel(NameString("A")));
    EXPECT_TRUE(Screen->IsVisibleFlag());
    Screen->OpenPanel("B", &params);  // A stays shown beneath
    Screen->OpenPanelEx("C", nullptr, true);  // B is hidden
    EXPECT_EQ(Screen->GetBackStackSize(), 3);
    EXPECT_EQ(Log, (std::vector<std::string>{"A.Open", "B.Open+", "B.Close", "C.Open"}));
    Log.clear();

    struct Step
    {
        const char* Active;
        std::vector<std::string> Log;
    } steps[] = {{"B", {"C.Close"}}, {"A", {"B.Close"}}, {"", {"A.Close"}}, {"", {}}};
    for (const Step& step : steps)
    {
        Screen->GoBack();
        EXPECT_EQ(Active(), step.Active);
        EXPECT_EQ(Log, step.Log) << step.Active;
        Log.clear();
    }
    // No panel is left: the screen hides so that it stops holding the input.
    EXPECT_FALSE(Screen->IsVisibleFlag());
}

TEST_F(OstrakPanelScreenTest, ReopeningTheActivePanelPushesNothingAndAnUnknownNameShowsNone)
{
    Screen->OpenPanel("A", nullptr);
    Screen->OpenPanel("A", nullptr);
    EXPECT_EQ(Screen->GetBackStackSize(), 1);
    EXPECT_EQ(Log, (std::vector<std::string>{"A.Open", "A.Open"}));
    EXPECT_EQ(Screen->OpenPanel("NoSuchPanel", nullptr), nullptr);
    EXPECT_EQ(Screen->GetActivePanel(), nullptr);
    // Going back returns to the panel that was shown.
    Screen->GoBack();
    EXPECT_EQ(Active(), "A");
}

TEST_F(OstrakPanelScreenTest, TheBackButtonClosesTheActivePanelAndLanguageReachesIt)
{
    EXPECT_FALSE(Screen->OnBackPressed());
    Screen->OpenPanel("A", nullptr);
    Screen->OpenPanel("B", nullptr);
    Log.clear();
    Screen->OnLanguageChanged();
    EXPECT_TRUE(Screen->OnBackPressed());
    EXPECT_EQ(Active(), "A");
    EXPECT_EQ(Log, (std::vector<std::string>{"B.Language", "B.Close"}));
}

// The debug message task: its text printed as it stands, as a warning.
#include <gtest/gtest.h>

#include <string>

#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
using TestSupport::Stderr;

class OstrakBTTaskDebugMessageTest : public TaskTest::TaskFixture
{
};

// A text with format marks is printed literally (a format would read
// arguments that are not there); an empty text prints nothing and the task
// still succeeds.
TEST_F(OstrakBTTaskDebugMessageTest, PrintsTheTextLiterallyAndSucceeds)
{
    auto* node = Run(new BTTaskOstrakDebugMessage(), false);
    node->Message = NameString("Bandit: 100% sure, %s %n %d");
    std::string out = Stderr([&] { EXPECT_EQ(node->OnStart(&Context, 0), BEHAVIOUR_SUCCESS); });
    EXPECT_NE(out.find("Bandit: 100% sure, %s %n %d"), std::string::npos) << out;

    node->Message = NameString();
    out = Stderr([&] { EXPECT_EQ(node->OnStart(&Context, 0), BEHAVIOUR_SUCCESS); });
    EXPECT_EQ(out.find("Bandit"), std::string::npos) << out;
}
}  // namespace

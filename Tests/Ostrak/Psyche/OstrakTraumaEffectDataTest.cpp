/*
 * Checks the chance that a trauma effect strikes, as GetProbability derives it from depression
 * curves, a morale table and two scaling factors. A curve is chosen by psyche tag and modifier and
 * adds two powers, one rising and one falling with depression; the morale table can step in when
 * no exact curve fits. Results are compared with an independent Python model, with stated numbers
 * and with formulas written out in the cases. One test overwrites the factors in the global
 * emotional influence configuration and puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakTraumaEffectData.h"
#include "Support/TestFiles.h"

namespace
{
// The minimum weight scales the part that falls towards depression 100, the maximum weight the
// part that rises from the minimum depression.
OstrakTraumaEffectPsycheData Curve(const char* tag, const char* modifier, uint32_t minDepression, float minWeight,
                                   float maxWeight)
{
    OstrakTraumaEffectPsycheData curve;
    curve.PsycheTag = NameString(tag);
    curve.PsycheTagModifier = NameString(modifier);
    curve.MinDepressionToHappen = minDepression;
    curve.MinDepressionProbability = minWeight;
    curve.MaxDepressionProbability = maxWeight;
    return curve;
}

OstrakMoraleTraumaProbability Morale(uint32_t level, float probability)
{
    OstrakMoraleTraumaProbability entry;
    entry.Morale = level;
    entry.Probability = probability;
    return entry;
}

// The curve as the independent model computes it with the C library's powf.
std::vector<float> ModelCurve(const std::string& arguments)
{
    int status = 0;
    std::istringstream out(TestSupport::RunTestScript("ostrak_psyche_config_writer.py", "curve " + arguments, &status));
    std::vector<float> values;
    // Reading stops at the first thing that is not a number, so a script that prints none gives an
    // empty list, which the caller's size check catches.
    double v = 0;
    while (out >> v)
        values.push_back(float(v));
    return values;
}

const NameString Stoic("Stoic");
const NameString Broken("Broken");
}  // namespace

TEST(OstrakTraumaEffectDataTest, TheWorkedExampleMatchesTheLibraryPower)
{
    OstrakTraumaEffectData effect;
    effect.EffectPsycheProbabilites.Add(Curve("Stoic", "", 50, 0.5f, 1.0f));
    // The curve starts at 50 inclusive, so 49 gives 0. At 70 the sum is 0.1 * (1.0 * 20)^1.2 + 0.1
    // * (0.5 * 30)^1.2, about 3.641 + 2.578 = 6.219; at 100 the falling part is gone.
    const float depressions[] = {49, 50, 70, 100};
    const std::vector<float> expected = ModelCurve("0.1 1.2 50 0.5 1.0 49 50 70 100");
    ASSERT_EQ(expected.size(), 4u);
    const float stated[] = {0.0f, 4.759136f, 6.219287f, 10.933624f};
    for (int i = 0; i < 4; ++i)
    {
        const float p = effect.GetProbability(Stoic, NameString::Null, 2, depressions[i], 0.1f, 1.2f);
        EXPECT_NEAR(p, expected[size_t(i)], 1e-5) << depressions[i];
        EXPECT_NEAR(p, stated[i], 1e-5) << depressions[i];
    }

    // The global configuration's factors are the ones used by default.
    const float savedLsf = gOstrakEmotionalInfluenceConfig.LinearScaleFactor;
    const float savedPf = gOstrakEmotionalInfluenceConfig.ParabolicFactor;
    gOstrakEmotionalInfluenceConfig.LinearScaleFactor = 0.1f;
    gOstrakEmotionalInfluenceConfig.ParabolicFactor = 1.2f;
    // Leaving out the last two arguments makes GetProbability read the global factors, so the call
    // has to come before they are restored.
    const float viaGlobal = effect.GetProbability(Stoic, NameString::Null, 2, 70.0f);
    gOstrakEmotionalInfluenceConfig.LinearScaleFactor = savedLsf;
    gOstrakEmotionalInfluenceConfig.ParabolicFactor = savedPf;
    EXPECT_NEAR(viaGlobal, expected[2], 1e-5);
}

TEST(OstrakTraumaEffectDataTest, CurvesFallbacksAndTheMoraleOverride)
{
    OstrakTraumaEffectData effect;
    effect.EffectPsycheProbabilites.Add(Curve("Stoic", "", 50, 0.5f, 1.0f));
    effect.EffectPsycheProbabilites.Add(Curve("Stoic", "Anxious", 20, 0.0f, 2.0f));
    effect.EffectMoraleProbabilities.Add(Morale(4, 12.5f));
    const float exactAt70 = effect.GetProbability(Stoic, NameString::Null, 4, 70.0f, 0.1f, 1.2f);
    // The lookup tries the curve for tag and modifier, then the tag's curve with an empty
    // modifier, then the morale entry alone. Stoic with Broken at 70 therefore gives 12.5 at
    // morale 4 but the plain curve's value at morale 3, which has no entry.
    struct
    {
        const char* Tag;
        const char* Modifier;
        int32_t Morale;
        float Depressed;
        float Expected;
    } cases[] = {
        // An exact curve never meets the morale table.
        {"Stoic", "", 4, 70, exactAt70},
        {"Stoic", "Anxious", 4, 30, 0.1f * powf(2.0f * 10.0f, 1.2f) + 0.1f * powf(70.0f * 0.0f, 1.2f)},
        // A traumatised dweller without an exact curve: the fallback curve,
        // replaced by the morale entry of its level.
        {"Stoic", "Broken", 4, 70, 12.5f},
        {"Stoic", "Broken", 3, 70, exactAt70},
        {"Stoic", "Broken", 4, 40, 0.0f},  // below the fallback's minimum: no override
        // No curve for the tag: the morale entry, or nothing.
        {"Fragile", "", 4, 10, 12.5f},
        {"Fragile", "", 2, 90, 0.0f},
        {"Stoic", "", 2, 49.99f, 0.0f},
        {"Stoic", "", 2, 50, 0.1f * powf(25.0f, 1.2f)},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(effect.GetProbability(NameString(c.Tag), NameString(c.Modifier), c.Morale, c.Depressed, 0.1f,
                                              1.2f),
                        c.Expected)
            << c.Tag << "/" << c.Modifier << " " << c.Morale << " " << c.Depressed;

    // Exponent 0: every passing curve and every dweller without one gives 2 x LSF.
    EXPECT_FLOAT_EQ(effect.GetProbability(Stoic, NameString::Null, 2, 70.0f, 0.1f, 0.0f), 0.2f);
    EXPECT_FLOAT_EQ(effect.GetProbability(NameString("Fragile"), NameString::Null, 2, 70.0f, 0.1f, 0.0f), 0.2f);
    // Depression above 100 with a falling weight: not a number, never drawn.
    const float nan = effect.GetProbability(Stoic, NameString::Null, 2, 150.0f, 0.1f, 1.2f);
    // The falling part's base is 0.5 * (100 - 150) = -25, and powf of a negative base with
    // exponent 1.2 is NaN. Ordering comparisons with NaN are false, so a greater-than-zero test
    // drops it.
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_FALSE(nan > 0.0f);
    // Defaults give 0 everywhere.
    OstrakTraumaEffectData defaults;
    defaults.EffectPsycheProbabilites.Add(OstrakTraumaEffectPsycheData());
    EXPECT_EQ(defaults.GetProbability(NameString::Null, NameString::Null, 0, 80.0f, 0.1f, 1.2f), 0.0f);
    // A fresh record names no effect: its id equals the count, outside the range of real ids. The
    // derived types set their own.
    EXPECT_EQ(defaults.EffectId, uint32_t(OSTRAK_TRAUMA_COUNT));
    EXPECT_STREQ(defaults.EventGroupId.GetText(), "Trauma");
    EXPECT_EQ(OstrakTraumaEffectChattingData().EffectId, uint32_t(OSTRAK_TRAUMA_CHAT));
    EXPECT_EQ(OstrakTraumaEffectChildLeftData().EffectId, uint32_t(OSTRAK_TRAUMA_CHILDLEFT));
}

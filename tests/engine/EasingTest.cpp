/*
 * Checks Engine::EvaluateEase, and the pair EaseName and ParseEase that turn an Ease into text and
 * back. AllEases feeds the rules that hold for every enumerator, such as exact ends with no jump
 * beside them. Families and Samples feed the rules that tie the In, Out and InOut forms of a curve
 * to each other. Those rules only compare curves with one another, so KnownValues anchors a number
 * of them to fixed results.
 */
#include "engine/Easing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::Ease;
using Engine::EvaluateEase;

// Casts each integer from Unset to InOutBounce, so it relies on these being the first and last
// enumerators with no gaps between. An ease added after InOutBounce is missed until the bound
// moves.
std::vector<Ease> AllEases()
{
    std::vector<Ease> eases;
    for (int i = static_cast<int>(Ease::Unset); i <= static_cast<int>(Ease::InOutBounce); ++i)
        eases.push_back(static_cast<Ease>(i));
    return eases;
}

// Each sample t has its partner 1 - t in the list, such as 0.37 and 0.63, and 0.5 is its own. The
// ends are left to a test of their own.
const std::vector<float> Samples{0.05f, 0.1f, 0.2f, 0.3f, 0.37f, 0.45f, 0.5f, 0.55f, 0.63f, 0.7f, 0.8f, 0.9f, 0.95f};

struct Family {
    Ease In;
    Ease Out;
    Ease InOut;
};

// A row with In and Out swapped would still pass OutIsInPlayedBackwards, as that relation reads
// the same both ways; InOutRunsInThenOutAtDoubleSpeed would catch it. Linear and Unset have no
// family.
const std::vector<Family> Families{
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},          {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},       {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},       {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},          {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack},          {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

TEST(Easing, EveryEaseIsPinnedAtItsEndsAndClampsOutside)
{
    for (Ease ease : AllEases()) {
        SCOPED_TRACE(Engine::EaseName(ease));
        // Exact comparison, so rounding left over from a sine or a power isn't accepted at the
        // ends.
        EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f);
        EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f);
        EXPECT_EQ(EvaluateEase(ease, 3.0f), 1.0f);
    }
}

TEST(Easing, EveryEaseMeetsItsEndsWithoutAJump)
{
    // The pinned ends would hide a wrong constant; just inside them the formula itself answers.
    // Very close in, because Circ meets its ends vertically.
    for (Ease ease : AllEases()) {
        SCOPED_TRACE(Engine::EaseName(ease));
        // The tolerance has to leave room for OutCirc, which starts like sqrt(2t): at 1e-6 it is
        // already about 0.0014.
        EXPECT_NEAR(EvaluateEase(ease, 1e-6f), 0.0f, 2e-3f);
        EXPECT_NEAR(EvaluateEase(ease, 1.0f - 1e-6f), 1.0f, 2e-3f);
    }
}

TEST(Easing, KnownValues)
{
    struct Case {
        Ease Which;
        float T;
        float Expected;
    };
    // The expected numbers can be worked by hand. InOutQuad at 0.25 is half of InQuad at 0.5, so
    // 0.25 / 2 = 0.125; InElastic at 0.9 is 1 minus OutElastic at 0.1, so 1 - 1.25 = -0.25.
    // OutBounce at 1 / 2.75 is already 1 because the curve touches its end value there before
    // bouncing off again.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},         {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},     {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InOutQuint, 0.25f, 0.015625f}, {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InCirc, 0.5f, 0.13397460f},
        {Ease::OutCirc, 0.5f, 0.86602540f}, {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f}, {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutElastic, 0.1f, 1.25f},    {Ease::InElastic, 0.9f, -0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Engine::EaseName(c.Which)) + " at " + std::to_string(c.T));
        EXPECT_NEAR(EvaluateEase(c.Which, c.T), c.Expected, 1e-5f);
    }
}

TEST(Easing, OutIsInPlayedBackwards)
{
    for (const Family& family : Families)
        for (float t : Samples) {
            SCOPED_TRACE(std::string(Engine::EaseName(family.Out)) + " at " + std::to_string(t));
            // For OutQuad at 0.2 this asks for 1 - InQuad(0.8) = 1 - 0.64 = 0.36.
            EXPECT_NEAR(EvaluateEase(family.Out, t), 1.0f - EvaluateEase(family.In, 1.0f - t), 1e-5f);
        }
}

TEST(Easing, InOutIsSymmetricAboutItsMiddle)
{
    for (const Family& family : Families)
        for (float t : Samples) {
            SCOPED_TRACE(std::string(Engine::EaseName(family.InOut)) + " at " + std::to_string(t));
            // At t = 0.5 both sides use the same value, which forces the curve through 0.5 at its
            // middle.
            EXPECT_NEAR(EvaluateEase(family.InOut, t), 1.0f - EvaluateEase(family.InOut, 1.0f - t), 1e-5f);
        }
}

TEST(Easing, InOutRunsInThenOutAtDoubleSpeed)
{
    // Back and Elastic use their own InOut constants, so only the others compose exactly.
    for (const Family& family : Families) {
        if (family.In == Ease::InBack || family.In == Ease::InElastic)
            continue;
        // t stays below 0.5 so that 2t stays inside 0 to 1. InOutQuad at 0.2 is InQuad(0.4) / 2 =
        // 0.08, and at 0.7 it is 0.5 + OutQuad(0.4) / 2 = 0.82.
        for (float t : {0.1f, 0.2f, 0.3f, 0.4f}) {
            SCOPED_TRACE(std::string(Engine::EaseName(family.InOut)) + " at " + std::to_string(t));
            EXPECT_NEAR(EvaluateEase(family.InOut, t), EvaluateEase(family.In, 2.0f * t) / 2.0f, 1e-5f);
            EXPECT_NEAR(EvaluateEase(family.InOut, 0.5f + t),
                        0.5f + EvaluateEase(family.Out, 2.0f * t) / 2.0f, 1e-5f);
        }
    }
}

TEST(Easing, BackAndElasticOvershootWhileTheRestStayInRange)
{
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f), 1.0f);
    EXPECT_LT(EvaluateEase(Ease::InOutBack, 0.1f), 0.0f);
    EXPECT_GT(EvaluateEase(Ease::InOutBack, 0.9f), 1.0f);
    EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.0f);
    for (Ease ease : AllEases()) {
        const bool overshoots = ease == Ease::InBack || ease == Ease::OutBack || ease == Ease::InOutBack ||
                                ease == Ease::InElastic || ease == Ease::OutElastic || ease == Ease::InOutElastic;
        if (overshoots)
            continue;
        SCOPED_TRACE(Engine::EaseName(ease));
        // The bounds carry no tolerance, so even a rounding error past 1 fails.
        for (int i = 1; i < 100; ++i) {
            const float value = EvaluateEase(ease, static_cast<float>(i) / 100.0f);
            EXPECT_GE(value, 0.0f);
            EXPECT_LE(value, 1.0f);
        }
    }
}

TEST(Easing, UnsetEasesLikeOutQuad)
{
    // Exact equality, so a curve that merely comes close to OutQuad isn't enough.
    for (float t : Samples)
        EXPECT_EQ(EvaluateEase(Ease::Unset, t), EvaluateEase(Ease::OutQuad, t));
}

TEST(Easing, StoredNamesMatchTheEnumerators)
{
    // Data files hold these strings; a renamed or reordered entry would silently change
    // every saved animation.
    struct Entry {
        Ease Which;
        const char* Name;
    };
    const Entry entries[] = {
        {Ease::Unset, "Unset"},           {Ease::Linear, "Linear"},         {Ease::InSine, "InSine"},
        {Ease::OutSine, "OutSine"},       {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},
        {Ease::OutQuad, "OutQuad"},       {Ease::InOutQuad, "InOutQuad"},   {Ease::InCubic, "InCubic"},
        {Ease::OutCubic, "OutCubic"},     {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},
        {Ease::OutQuart, "OutQuart"},     {Ease::InOutQuart, "InOutQuart"}, {Ease::InQuint, "InQuint"},
        {Ease::OutQuint, "OutQuint"},     {Ease::InOutQuint, "InOutQuint"}, {Ease::InExpo, "InExpo"},
        {Ease::OutExpo, "OutExpo"},       {Ease::InOutExpo, "InOutExpo"},   {Ease::InCirc, "InCirc"},
        {Ease::OutCirc, "OutCirc"},       {Ease::InOutCirc, "InOutCirc"},   {Ease::InElastic, "InElastic"},
        {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"}, {Ease::InBack, "InBack"},
        {Ease::OutBack, "OutBack"},       {Ease::InOutBack, "InOutBack"},   {Ease::InBounce, "InBounce"},
        {Ease::OutBounce, "OutBounce"},   {Ease::InOutBounce, "InOutBounce"},
    };
    // Catches an enumerator that was added without a row here; the loop alone would pass it over.
    ASSERT_EQ(std::size(entries), AllEases().size());
    for (const Entry& entry : entries) {
        EXPECT_STREQ(Engine::EaseName(entry.Which), entry.Name);
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(Engine::ParseEase(entry.Name, parsed)) << entry.Name;
        EXPECT_EQ(parsed, entry.Which) << entry.Name;
    }
}

TEST(Easing, RejectsNamesThatAreNotEnumerators)
{
    for (const char* bad : {"", "outback", "OutBack ", "Out Back", "Bounce", "InOutBounceX"}) {
        // Starts as a value that none of the bad names resembles, to show that a refused name
        // leaves the output as it was.
        Ease parsed = Ease::InCirc;
        EXPECT_FALSE(Engine::ParseEase(bad, parsed)) << '"' << bad << '"';
        EXPECT_EQ(parsed, Ease::InCirc) << '"' << bad << '"';
    }
    EXPECT_STREQ(Engine::EaseName(static_cast<Ease>(999)), "");
}

} // namespace

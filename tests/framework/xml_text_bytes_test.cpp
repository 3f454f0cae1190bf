// The game's XML files are 8-bit Windows-1252 text. A file with an XML declaration must not be
// read as UTF-8: a byte such as 0xE9 would swallow the quote after it, and one at the very end
// of the text would make the parser step over the terminating zero.
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/effects/CBpsParam.h"
#include "framework/effects/CLightningFX.h"
#include "framework/effects/CPsParam.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The declaration names no encoding, and XML's default is then UTF-8. Every XML text in these
// tests starts with this prefix, so each one meets the case where a parser could pick the wrong
// decoding.
const std::string kDecl = "<?xml version=\"1.0\" ?>\n";
// A picture name ending in e-acute, right before its closing quote.
const std::string kPicture = "particles\\caf\xE9";

// Each attribute carries its own leading space, so the result can follow an element name or
// another attribute directly: names A and B with value 1 give ` A="1" B="1"`. The value is not
// escaped, so it must hold no quote, ampersand or less-than sign.
std::string Attributes(const std::vector<std::string>& names, const char* value) {
    std::string out;
    for (const std::string& n : names) out += " " + n + "=\"" + value + "\"";
    return out;
}

// Tex comes first, so a swallowed closing quote would spoil everything behind it. nEmission comes
// last with 5 while the filler attributes hold 1, so reading 5 back shows that the parser got past
// the accented byte to the end of the element.
std::string Psi() {
    return kDecl + "<ps Tex=\"" + kPicture + "\"" +
           Attributes({"Lifetime", "ParticleLifeMin", "ParticleLifeMax", "Direction", "Spread", "SpeedMin",
                       "SpeedMax", "GravityMin", "GravityMax", "RadialAccelMin", "RadialAccelMax",
                       "TangentialAccelMin", "TangentialAccelMax", "SizeStart", "SizeEnd", "SizeVar",
                       "SpinStart", "SpinEnd", "SpinVar", "ColorVar", "AlphaVar", "ColorStartR", "ColorStartG",
                       "ColorStartB", "ColorStartA", "ColorEndR", "ColorEndG", "ColorEndB", "ColorEndA"},
                      "1") +
           " nEmission=\"5\"/>";
}

// Same layout as Psi() with the beam attributes. Here the closing nEmission is 3, which again
// differs from the filler value.
std::string Psb() {
    return kDecl + "<ps Tex=\"" + kPicture + "\"" +
           Attributes({"Lifetime", "ParticleLifeMin", "ParticleLifeMax", "Direction", "Spread", "BeamWidthMin",
                       "BeamWidthMax", "BeamLengthMin", "BeamLengthMax", "SpawnRadiusMin", "SpawnRadiusMax",
                       "BeamEndWidenMin", "BeamEndWidenMax", "BeamLScaleMin", "BeamLScaleMax", "BeamWScaleMin",
                       "BeamWScaleMax", "AppearingInterval", "StartRotVelMin", "StartRotVelMax", "RotAccelMin",
                       "RotAccelMax", "ColorVar", "AlphaVar", "ColorStartR", "ColorStartG", "ColorStartB",
                       "ColorStartA", "ColorEndR", "ColorEndG", "ColorEndB", "ColorEndA"},
                      "1") +
           " BlendMode=\"0\" nEmission=\"3\"/>";
}

std::string Lfx() {
    std::vector<std::string> names = {
        "brushPointStep", "childFilterMinLengthChildParentRatio", "childFilterMinLengthChildRootRatio",
        "childFilterMinLengthAbsoluteValue", "childFilterMinTipFadeAlpha", "childFilterMinTipFadeThickness",
        "detachedChildFilterMinLengthChildRootRatio", "detachedChildFilterMinLengthAbsoluteValue",
        "detachedChildFilterMinTipFadeAlpha", "detachedChildFilterMinTipFadeThickness", "childrenMaxGenerations",
        "childrenMaxDetachedGenerations", "childrenProbability", "childrenProbabilityDecay",
        "childrenDetachedProbability", "childrenDetachedProbabilityDecay", "childrenMaxCount",
        "childrenMaxCountDecay", "childrenMaxDetachedCount", "childrenMaxDetachedCountDecay",
        "detachedChildrenLengthDecay", "detachedChildrenAngleVariation", "childrenLifeSpanMin",
        "childrenLifeSpanMax", "detachedChildrenLifeSpanMin", "detachedChildrenLifeSpanMax",
        "smallHarmonicAmplitudeMultiplier", "bigHarmonicAmplitudeMultiplier", "bigHarmonicWavelengthMultiplier",
        "bigHarmonicSpeedMultiplier", "smallHarmonicSpeedMultiplier", "baseAlpha", "baseAlphaDecay", "thickness",
        "thicknessDecay", "stepPerLength", "smoothPoint1", "smoothPoint2", "smoothMaxSmoothing1",
        "smoothMaxSmoothing2", "childSmoothPoint1", "childSmoothPoint2", "childSmoothMaxSmoothing1",
        "childSmoothMaxSmoothing2", "branchAppearTime", "branchDisappearTime", "thicknessFadePoint1",
        "thicknessFadeMax", "alphaFadePoint1", "alphaFadeMax", "colorR", "colorG", "colorB", "initialBranchCount"};
    // Adds 32 names, eight rows of four numbered columns: childGenThickness1 to
    // childGenThickness4, then childGenBaseAlpha1 and so on.
    for (const char* row : {"childGenThickness", "childGenBaseAlpha", "childGenProbability",
                            "childGenDetachedProbability", "detachedChildGenThickness", "detachedChildGenBaseAlpha",
                            "detachedChildGenProbability", "detachedChildGenDetachedProbability"})
        for (char k = '1'; k <= '4'; ++k) names.push_back(std::string(row) + k);
    return kDecl + "<lightningFX Tex=\"" + kPicture + "\"" + Attributes(names, "1") + "/>";
}

// Texts cut right after a byte that would lead a multi-byte UTF-8 sequence.
const std::vector<std::string> kCutTexts = {
    kDecl + "<ps Tex=\"\xD7", kDecl + "<ps Tex=\"a\" n\xE9", kDecl + "<lightningFX Tex=\"\xF0",
    kDecl + "<font name=\"x\" tex=\"\xEF", kDecl + "<font name=\"\xC3",
};

// Gives each test a fake engine and a resource cache of its own, reached by the loaders through
// g_pResourceManager. pyx is declared before cache, so it is constructed first and destroyed last,
// and the fake still exists while the cache is torn down.
class XmlTextBytesTest : public ::testing::Test {
protected:
    ScopedFakePyx pyx;
    CResourceManager cache;
    CResourceManager* previous = nullptr;
    // Swallows message boxes, so a refused text does not report through a real one. It is static
    // because the hook takes a plain function pointer, which a non-static member function cannot
    // become.
    static void Quiet(const char*, const char*) {}
    void SetUp() override {
        previous = g_pResourceManager;
        g_pResourceManager = &cache;
        plat::SetMessageBoxHook(Quiet);
        CPsParam::ForgetFailures();
        CBpsParam::ForgetFailures();
        // The size is filed under the exact bytes of the name, so a name altered while reading
        // would not match this key.
        pyx->textureSizes[kPicture] = {16, 16};
    }
    // Runs before the fixture's members are destroyed, so the global stops pointing at cache while
    // cache is still alive.
    void TearDown() override {
        plat::SetMessageBoxHook(nullptr);
        g_pResourceManager = previous;
    }
};

}  // namespace

TEST_F(XmlTextBytesTest, EffectDescriptionsKeepWindows1252Names) {
    CPsParam ps;
    ASSERT_TRUE(ps.LoadFromText(Psi().c_str(), "a.psi"));
    EXPECT_EQ(ps.texName, kPicture);
    EXPECT_EQ(ps.nEmission, 5);
    // The same text again, this time found by path in the fake's file table, so that Load() is
    // covered as well as LoadFromText().
    pyx->files["particles\\a.psi"] = Psi();
    CPsParam fromFile;
    EXPECT_TRUE(fromFile.Load("particles\\a.psi"));

    CBpsParam bps;
    ASSERT_TRUE(bps.LoadFromText(Psb().c_str()));
    EXPECT_EQ(bps.texName, kPicture);
    EXPECT_EQ(bps.nEmission, 3);

    CLightningFXParams lfx;
    ASSERT_TRUE(lfx.LoadFromText(Lfx().c_str()));
    EXPECT_EQ(lfx.texName, kPicture);
    EXPECT_EQ(lfx.initialBranchCount, 1);
}

TEST_F(XmlTextBytesTest, FontListKeepsWindows1252Names) {
    // Built with an explicit count, so the string really holds GLYPH_FILE_SIZE zero bytes. Only
    // bytes 4 and 6 are then changed.
    std::string glyphs(CFont::GLYPH_FILE_SIZE, '\0');
    glyphs[4] = 8;   // '!' is 8 x 8
    glyphs[6] = 8;
    pyx->files["fonts\\a.fnt"] = glyphs;
    pyx->textureSizes["fonts\\a.png"] = {64, 32};
    // The first name ends in the high byte right before its quote, and the second font can only be
    // found if reading went on correctly behind it. In a C++ literal a hex escape takes every hex
    // digit that follows, so keep a character such as the escaped quote after \xE9, or split the
    // literal.
    pyx->files["fonts\\fonts.xml"] =
        kDecl + "<font name=\"Caf\xE9\" tex=\"a.png\" fnt=\"a.fnt\" spacew=\"9\"/>\n<font name=\"Plain\" tex=\"a.png\" fnt=\"a.fnt\"/>\n";
    ASSERT_TRUE(cache.LoadFonts());
    CFont* font = cache.FindFont("Caf\xE9");
    ASSERT_NE(font, nullptr);
    // The 9 comes from spacew, which stands after the accented name in the same element.
    EXPECT_EQ(font->blankAdvance, 9u);
    EXPECT_NE(cache.FindFont("Plain"), nullptr);
}

TEST_F(XmlTextBytesTest, TextCutAfterAHighByteIsRefused) {
    // Every text goes to every parser, whatever its root element. c_str() puts the terminating
    // zero right behind the high byte: a UTF-8 decoder takes 0xD7 and 0xC3 as the start of two
    // bytes, 0xE9 and 0xEF of three, 0xF0 of four, and would count that zero as part of the
    // character.
    for (const std::string& text : kCutTexts) {
        CPsParam ps;
        CCpsParam cps;
        CBpsParam bps;
        CLightningFXParams lfx;
        EXPECT_FALSE(ps.LoadFromText(text.c_str(), "cut.psi")) << text;
        EXPECT_FALSE(cps.LoadFromText(text.c_str())) << text;
        EXPECT_FALSE(bps.LoadFromText(text.c_str())) << text;
        EXPECT_FALSE(lfx.LoadFromText(text.c_str())) << text;
        // Through the cache's own reading, as the game reads fonts.xml.
        pyx->files["fonts\\fonts.xml"] = text;
        // A new manager for each text, so no font from an earlier round can answer the lookup
        // below.
        CResourceManager fonts;
        EXPECT_FALSE(fonts.LoadFonts()) << text;
        // One of the texts has a complete name="x" before its cut. A font from a refused file must
        // not stay registered.
        EXPECT_EQ(fonts.FindFont("x"), nullptr);
    }
}

/*
 * Tests the resource cache against a fake engine that holds pictures and files in memory and
 * counts what is loaded and freed. A test first declares what the fake can load, then asks the
 * cache by name and checks the returned object together with the fake's counters. The cases cover
 * name matching, failed loads, texture packs, and the holds that decide when a texture is given
 * back. Pack pictures share the atlas texture, so several tests follow that one texture through
 * gets, releases and the end of the cache.
 */
#include "engine/platform/Platform.h"
#include "framework/effects/CPsParam.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Compares names exactly, so the name must be spelled as in the request that caused the load.
// Attempts on files that do not exist are counted too, which lets a test see that a failure was
// retried.
int TimesLoaded(const FakePyx& fake, const std::string& name) {
    return (int)std::count(fake.loadedFiles.begin(), fake.loadedFiles.end(), name);
}

int g_messageBoxes = 0;
void CountMessageBox(const char*, const char*) { ++g_messageBoxes; }

class CacheTest : public ::testing::Test {
protected:
    ScopedFakePyx pyx;
    // Message boxes go to the counter while a test runs. TearDown passes null so that the hook
    // does not outlive the test.
    void SetUp() override { plat::SetMessageBoxHook(CountMessageBox); }
    void TearDown() override { plat::SetMessageBoxHook(nullptr); }
};

TEST_F(CacheTest, SpriteHitsIgnoreLetterCaseAndLoadOnce) {
    // A picture loads only if its size is entered here. The names that must fail in these tests
    // are simply left out.
    pyx->textureSizes["graph\\Logo.png"] = {100, 50};
    CResourceManager cache;
    CSprite* a = cache.GetSprite("graph\\Logo.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.GetSprite("GRAPH\\logo.PNG"), a);
    // With the second argument true the cache must not load, but a picture it already has is still
    // returned.
    EXPECT_EQ(cache.GetSprite("graph\\Logo.png", true), a);
    EXPECT_EQ(pyx->textures.size(), 1u);
    EXPECT_EQ(a->width, 100.0);
    EXPECT_EQ(a->height, 50.0);
    // The 100 pixel wide picture sits in a texture 128 wide, so its right edge lies at 100/128 =
    // 0.78125 and not at 1.
    EXPECT_FLOAT_EQ(a->tu1, 100.0f / 128.0f);
    // Names that only share a prefix are different names.
    EXPECT_EQ(cache.GetSprite("graph\\Logo.pn"), nullptr);
    EXPECT_EQ(cache.GetSprite("graph\\Logo.png2"), nullptr);
    EXPECT_EQ(cache.GetSprite(nullptr), nullptr);
}

TEST_F(CacheTest, AFailedLoadIsNotCached) {
    CResourceManager cache;
    EXPECT_EQ(cache.GetSprite("graph\\late.png"), nullptr);
    // The picture becomes available only after the first request failed. Had the cache stored that
    // null, the next request would return it again.
    pyx->textureSizes["graph\\late.png"] = {16, 16};
    EXPECT_NE(cache.GetSprite("graph\\late.png"), nullptr);

    EXPECT_EQ(cache.GetScene("graph\\none.scn"), nullptr);
    EXPECT_EQ(cache.GetScene("graph\\none.scn"), nullptr);
    // Two requests led to two load attempts, so the miss was not remembered.
    EXPECT_EQ(TimesLoaded(pyx.fake, "graph\\none.scn"), 2);

    // This file exists but does not parse. Such a failure comes after the bytes were read and must
    // not leave an entry in the cache either.
    pyx->files["graph\\junk.scn"] = "not a scene";
    EXPECT_EQ(cache.GetScene("graph\\junk.scn"), nullptr);
    EXPECT_EQ(cache.GetScene("graph\\junk.scn"), nullptr);
    EXPECT_EQ(TimesLoaded(pyx.fake, "graph\\junk.scn"), 2);

    EXPECT_EQ(cache.GetPsParam("particles\\none.psi"), nullptr);
    EXPECT_EQ(cache.GetCpsParam("particles\\none.cps"), nullptr);
    EXPECT_EQ(cache.GetBpsParam("particles\\none.psb"), nullptr);
    EXPECT_EQ(cache.GetSoundData("music\\none.ogg"), nullptr);
}

TEST_F(CacheTest, DescriptionsAreCachedByName) {
    const char* fields[] = {"Lifetime", "ParticleLifeMin", "ParticleLifeMax", "Direction", "Spread",
                            "SpeedMin", "SpeedMax", "GravityMin", "GravityMax", "RadialAccelMin",
                            "RadialAccelMax", "TangentialAccelMin", "TangentialAccelMax", "ScaleStart",
                            "ScaleEnd", "ScaleVar", "SpinStart", "SpinEnd", "SpinVar",
                            "AlphaMultiplierStart", "AlphaMultiplierEnd", "AlphaVar"};
    std::string xml = "<ps nEmission=\"7\" bRelative=\"0\" bAlwaysMoveParticles=\"1\"";
    // The listed attributes all get the value 1, so the distinct 7 of nEmission shows below that
    // the file's own value was read.
    for (const char* f : fields) xml += std::string(" ") + f + "=\"1\"";
    xml += "/>";
    pyx->files["particles\\spark.cps"] = xml;
    CResourceManager cache;
    CCpsParam* p = cache.GetCpsParam("particles\\spark.cps");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nEmission, 7);
    EXPECT_EQ(cache.GetCpsParam("PARTICLES\\Spark.CPS"), p);
    EXPECT_EQ(TimesLoaded(pyx.fake, "particles\\spark.cps"), 1);
}

TEST_F(CacheTest, RawDataStaysAsLoadedUntilCleared) {
    // The explicit length 6 is needed because the data holds a zero byte. Without it the string
    // would end after "OggS" with 4 bytes.
    pyx->files["music\\menu.ogg"] = std::string("OggS\0\1", 6);
    CResourceManager cache;
    EXPECT_EQ(cache.GetSoundData("music\\menu.ogg", true), nullptr);   // noLoad on a miss
    EXPECT_EQ(TimesLoaded(pyx.fake, "music\\menu.ogg"), 0);
    CResourceManager::RawData* d = cache.GetSoundData("music\\menu.ogg");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->size, 6u);
    // memcmp looks at all 6 bytes, while a string compare would stop at the zero byte.
    EXPECT_EQ(memcmp(d->data, "OggS\0\1", 6), 0);
    EXPECT_EQ(cache.GetSoundData("Music\\Menu.ogg", true), d);
    EXPECT_EQ(cache.GetSoundData("MUSIC\\MENU.OGG"), d);
    EXPECT_EQ(TimesLoaded(pyx.fake, "music\\menu.ogg"), 1);
    // The cache hands out the engine's buffer and keeps it, so nothing is freed before Clear, and
    // then just once.
    EXPECT_EQ(pyx->loadsFreed, 0);
    cache.Clear();
    EXPECT_EQ(pyx->loadsFreed, 1);
}

TEST_F(CacheTest, LoadTextResource) {
    pyx->files["dialogs\\a.xml"] = "<a/>";
    pyx->files["empty.txt"] = "";
    char* text = CResourceManager::LoadTextResource("dialogs\\a.xml");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "<a/>");
    // The text is a separate zero-terminated copy that belongs to the caller, who must release it
    // with free.
    free(text);
    text = CResourceManager::LoadTextResource("empty.txt");
    ASSERT_NE(text, nullptr);
    // An empty file gives an empty string. Null is kept for a file that could not be loaded, as
    // the last check shows.
    EXPECT_STREQ(text, "");
    free(text);
    EXPECT_EQ(pyx->loadsFreed, 2);   // the engine's copies are given back
    EXPECT_EQ(CResourceManager::LoadTextResource("missing.xml"), nullptr);
}

// Holds three complete pictures, an element of another kind that is to be skipped, and "broken",
// which has no h attribute. "c" stands after the broken one to show that reading goes on.
const char* kPack =
    "<texpack file=\"graph\\atlas.png\">\n"
    "  <texture name=\"a\" x=\"0\" y=\"0\" w=\"64\" h=\"32\"/>\n"
    "  <note text=\"skipped\"/>\n"
    "  <texture name=\"b\" x=\"64\" y=\"32\" w=\"100\" h=\"50\"/>\n"
    "  <texture name=\"broken\" x=\"0\" y=\"0\" w=\"1\"/>\n"
    "  <texture name=\"c\" x=\"10\" y=\"20\" w=\"30\" h=\"40\"/>\n"
    "</texpack>\n";

class TexPackTest : public CacheTest {
protected:
    void SetUp() override {
        // The base version installs the message box hook, and this override would otherwise
        // replace it.
        CacheTest::SetUp();
        pyx->files["graph\\pack.xml"] = kPack;
        pyx->textureSizes["graph\\atlas.png"] = {200, 100};   // texture 256 x 128
    }
};

TEST_F(TexPackTest, RegistersTheGoodChildrenAndReportsTheBadOne) {
    CResourceManager cache;
    // The result is false because of one bad child, yet the good children stay registered. A false
    // result therefore does not mean that nothing was loaded.
    EXPECT_FALSE(cache.LoadTexPack("graph\\pack.xml"));
    EXPECT_EQ(pyx->textures.size(), 1u);

    CSprite* atlas = cache.GetSprite("GRAPH\\ATLAS.PNG");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->subRect, 0);
    EXPECT_EQ(atlas->width, 200.0);

    CSprite* b = cache.GetSprite("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->subRect, 1);
    EXPECT_EQ(b->rotateAboutCentre, 1);
    EXPECT_EQ(b->hasHotSpot, 0);
    // Sub-pictures use the atlas's texture handle, which is why only one texture exists.
    EXPECT_EQ(b->texture, atlas->texture);
    EXPECT_EQ(b->srcX, 64.0);
    EXPECT_EQ(b->srcY, 32.0);
    EXPECT_EQ(b->width, 100.0);
    EXPECT_EQ(b->height, 50.0);
    // Coordinates are divided by the texture size, 256 x 128, and not by the picture size, 200 x
    // 100. For "b" that gives u from 64/256 = 0.25 to (64 + 100)/256, and v from 32/128 = 0.25 to
    // (32 + 50)/128.
    EXPECT_FLOAT_EQ(b->tu0, 64.0f / 256.0f);
    EXPECT_FLOAT_EQ(b->tu1, 164.0f / 256.0f);
    EXPECT_FLOAT_EQ(b->tv0, 32.0f / 128.0f);
    EXPECT_FLOAT_EQ(b->tv1, 82.0f / 128.0f);
    EXPECT_NE(cache.GetSprite("a"), nullptr);
    EXPECT_NE(cache.GetSprite("c"), nullptr);   // the child after the broken one
    EXPECT_EQ(cache.GetSprite("broken"), nullptr);
    EXPECT_EQ(pyx->textures.size(), 1u);        // no child loaded a texture of its own
}

TEST_F(TexPackTest, BadPackRegistersNothing) {
    struct Case {
        const char* what;
        const char* xml;   // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"parse error", "<texpack file=\"graph\\atlas.png\"><texture name=\"a\""},
        {"no texpack element", "<pack file=\"graph\\atlas.png\"><texture name=\"a\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></pack>"},
        {"no file attribute", "<texpack><texture name=\"a\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></texpack>"},
        {"atlas missing", "<texpack file=\"graph\\gone.png\"><texture name=\"a\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></texpack>"},
    };
    for (const Case& c : cases) {
        // Each case gets its own fake, so no file or texture from an earlier case can affect it.
        // The cache is declared later and so is destroyed first, while this fake still exists to
        // take textures back.
        ScopedFakePyx fresh;
        fresh->textureSizes["graph\\atlas.png"] = {200, 100};
        if (c.xml) fresh->files["p.xml"] = c.xml;
        CResourceManager cache;
        EXPECT_FALSE(cache.LoadTexPack("p.xml")) << c.what;
        // Holds also for the cases whose atlas picture is available: a pack rejected as a whole
        // leaves no atlas texture behind.
        EXPECT_TRUE(fresh->textures.empty()) << c.what;
        EXPECT_EQ(cache.GetSprite("a"), nullptr) << c.what;
    }
}

TEST_F(TexPackTest, TheAtlasIsFreedOnceWhateverIsReleased) {
    {
        // The inner block ends the cache's life before the final checks, which look at what its
        // destructor freed.
        CResourceManager cache;
        // Replaces the fixture's pack, whose broken child would make LoadTexPack return false.
        pyx->files["graph\\pack.xml"] = "<texpack file=\"graph\\atlas.png\"><texture name=\"a\" x=\"0\" y=\"0\" w=\"64\" h=\"32\"/>"
                                        "<texture name=\"b\" x=\"64\" y=\"0\" w=\"64\" h=\"32\"/></texpack>";
        ASSERT_TRUE(cache.LoadTexPack("graph\\pack.xml"));
        CSprite* a = cache.GetSprite("a");
        CSprite* b = cache.GetSprite("b");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        const pyxTexture atlasTex = a->texture;

        // Giving back one sub-rectangle leaves the atlas to the others; the pack keeps its own
        // hold on the name, so the next user still finds it.
        cache.ReleaseSprite(a);
        EXPECT_EQ(pyx->texturesFreed, 0);
        EXPECT_EQ(pyx->textures.count(atlasTex), 1u);
        EXPECT_EQ(cache.GetSprite("b"), b);
        // The holds on "a" go 1 for the pack, 2 with the first get, 1 after the release and 2
        // again here. The two releases below therefore bring it to 0.
        EXPECT_EQ(cache.GetSprite("a"), a);
        // Releasing more than was taken drops the pack's hold on "a": its hold on the atlas
        // goes with it, and "b" still draws from a live texture.
        cache.ReleaseSprite(a);
        cache.ReleaseSprite(a);
        EXPECT_EQ(cache.GetSprite("a"), nullptr);
        EXPECT_EQ(pyx->textures.count(atlasTex), 1u);
        EXPECT_EQ(b->texture, atlasTex);
    }
    EXPECT_EQ(pyx->texturesFreed, 1);   // destroying the cache frees the atlas exactly once
    EXPECT_TRUE(pyx->textures.empty());
}

TEST_F(CacheTest, ReleaseSprite) {
    pyx->textureSizes["x.png"] = {8, 8};
    pyx->textureSizes["y.png"] = {8, 8};
    CResourceManager cache;
    CSprite* x = cache.GetSprite("x.png");
    CSprite* y = cache.GetSprite("y.png");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);

    CSprite stranger;
    // The stranger shares y's texture but is another object. The cache must look for the object
    // itself, or this release would take the texture away from y.
    stranger.texture = y->texture;
    cache.ReleaseSprite(&stranger);   // not cached: nothing happens
    cache.ReleaseSprite(nullptr);
    EXPECT_EQ(pyx->texturesFreed, 0);

    cache.ReleaseSprite(x);
    EXPECT_EQ(pyx->texturesFreed, 1);
    EXPECT_EQ(pyx->textures.size(), 1u);
    EXPECT_EQ(cache.GetSprite("y.png"), y);
    // The first x is gone by now. The result is checked only against null, since a new object may
    // or may not get the old address.
    ASSERT_NE(cache.GetSprite("x.png"), nullptr);   // loaded again
    EXPECT_EQ(pyx->textures.size(), 2u);

    cache.Clear();
    // One texture was freed by the release of x. Clear adds y and the reloaded x, which makes 3.
    EXPECT_EQ(pyx->texturesFreed, 3);
    EXPECT_TRUE(pyx->textures.empty());
    EXPECT_EQ(cache.GetSprite("zzz"), nullptr);   // the cache is usable after a clear
}

}  // namespace

namespace {

// Every get is a hold; the texture goes with the last release, exactly once, whatever the
// order in which holders let go.
TEST_F(CacheTest, APictureLivesUntilItsLastHolderLetsGo) {
    struct Case {
        const char* what;
        int gets;        // holds taken (first one loads)
        int releases;    // holds given back
        bool freed;
    } cases[] = {
        {"one hold, given back", 1, 1, true},
        {"three holds, two given back", 3, 2, false},
        {"three holds, all given back", 3, 3, true},
        {"given back more often than taken", 2, 4, true},
    };
    for (const Case& c : cases) {
        ScopedFakePyx fresh;
        fresh->textureSizes["graph\\p.png"] = {8, 8};
        CResourceManager cache;
        CSprite* p = nullptr;
        for (int i = 0; i < c.gets; ++i) p = cache.GetSprite("graph\\p.png");
        ASSERT_NE(p, nullptr) << c.what;
        // The handle is copied now because p may not be read any more once its last hold is given
        // back.
        const pyxTexture tex = p->texture;
        EXPECT_EQ(cache.SpriteHolds(p), c.gets) << c.what;
        for (int i = 0; i < c.releases; ++i) cache.ReleaseSprite(p);   // no double free past the last
        EXPECT_EQ(fresh->textures.count(tex) == 0, c.freed) << c.what;
        // In the last case the second of four releases frees the texture. The other two must leave
        // the count at 1.
        EXPECT_EQ(fresh->texturesFreed, c.freed ? 1 : 0) << c.what;
        // The holds can be asked for only while the picture still exists, for example 3 - 2 = 1 in
        // the second case.
        if (!c.freed) {
            EXPECT_EQ(cache.SpriteHolds(p), c.gets - c.releases) << c.what;
        }
    }
}

// Someone who asked for the atlas picture by its file name and gives it back does not free the
// texture under the pack's sub-pictures.
TEST_F(TexPackTest, ReleasingTheAtlasPictureKeepsTheSubPicturesDrawable) {
    CResourceManager cache;
    pyx->files["graph\\pack.xml"] = "<texpack file=\"graph\\atlas.png\"><texture name=\"a\" x=\"0\" y=\"0\" w=\"64\" h=\"32\"/></texpack>";
    ASSERT_TRUE(cache.LoadTexPack("graph\\pack.xml"));
    CSprite* atlas = cache.GetSprite("graph\\atlas.png");
    ASSERT_NE(atlas, nullptr);
    CSprite* a = cache.GetSprite("a");
    ASSERT_NE(a, nullptr);
    cache.ReleaseSprite(atlas);
    cache.ReleaseSprite(atlas);   // even one more than taken: the sub-picture's hold remains
    EXPECT_EQ(pyx->texturesFreed, 0);
    EXPECT_EQ(pyx->textures.count(a->texture), 1u);
    a->Render(10, 10);            // the fake fails the test on a draw with a freed texture
    ASSERT_EQ(pyx->quads.size(), 1u);
    EXPECT_EQ(pyx->quads[0].tex, a->texture);
}

}  // namespace

// The layout of the menu's screens as they ship (the game's own data.bin): every legal name fits
// the welcome plaque, every dialog title sits inside the parchment of its frame. Measured with the
// game's fonts and pictures, as the game draws them. (A gl test only because it needs the built
// game data.)
#include "app/CEnterName.h"
#include "engine/CDataPack.h"
#include "engine/platform/Image.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The fake engine serving files and pictures (with their real sizes) from the game's data pack.
struct PackPyx : FakePyx {
    CDataPack pack;
    void* Resource_Load(const char* name, uint32_t* size) override {
        if (void* p = name ? pack.Load(name, size) : nullptr) {
            // Hand out a copy the fake can free as its own.
            const uint32_t n = size ? *size : 0;
            char* copy = new char[n + 1];
            std::memcpy(copy, p, n + 1);
            free(p);
            return copy;
        }
        return FakePyx::Resource_Load(name, size);
    }
    pyxTexture Texture_Load(const char* name, uint32_t, bool) override {
        uint32_t size = 0;
        void* p = name ? pack.Load(name, &size) : nullptr;
        if (!p) return 0;
        int w = 0, h = 0;
        std::vector<uint32_t> argb;
        const bool ok = plat::DecodeImage(p, size, &w, &h, &argb);
        free(p);
        return ok ? AddTexture(w, h, name) : 0;
    }
};

struct ShippedData : ::testing::Test {
    PackPyx pyx;
    PYX* savedPyx = g_pPyx;
    CResourceManager resources;
    CResourceManager* savedResources = g_pResourceManager;
    void SetUp() override {
        ASSERT_TRUE(pyx.pack.OpenFile(std::string(BM_GAME_DIR) + "/data.bin"));
        g_pPyx = &pyx;
        g_pResourceManager = &resources;
        ASSERT_TRUE(resources.LoadFonts());
    }
    void TearDown() override {
        resources.Clear();
        g_pResourceManager = savedResources;
        g_pPyx = savedPyx;
    }
    // Width and height of a picture of the data.
    void PictureSize(const char* name, double* w, double* h) {
        CSprite* s = resources.GetSprite(name);
        ASSERT_NE(s, nullptr) << name;
        s->GetSize(w, h);
        resources.ReleaseSprite(s);
    }
};

// The widest name the name dialogs let through: twelve of the widest allowed character.
std::string WidestName(const CFont& font) {
    int widest = 'a';
    for (int c = 1; c < 128; ++c)
        if (CEnterName::IsNameChar(c) && font.GetTextWidth(std::string(1, (char)c).c_str()) >
                                             font.GetTextWidth(std::string(1, (char)widest).c_str()))
            widest = c;
    return std::string(12, (char)widest);
}

TEST_F(ShippedData, EveryLegalNameFitsTheWelcomePlaque) {
    CPicturesSet menu(nullptr, 0);
    ASSERT_TRUE(menu.Load("dialogs\\logomenu.xml"));
    const int kName = 6;   // the player's name on the plaque
    CPicturesSet::Element* name = menu.GetElement(kName);
    ASSERT_NE(name, nullptr);
    const CFont* font = static_cast<const CFont*>(name->resource);
    ASSERT_NE(font, nullptr);
    double plaqueW = 0, plaqueH = 0;
    PictureSize("graph\\menu\\player_plaque.png", &plaqueW, &plaqueH);
    const double plaqueX = 262;   // where logomenu.xml puts the plaque

    for (const std::string& player : {std::string("ada"), std::string("Ada-1"), WidestName(*font),
                                      std::string("@@@@@@@@@@@@"), std::string("m&M+W$W*W!Ww")}) {
        menu.SetElementText(kName, player.c_str());
        menu.FitElementText(kName);
        name = menu.GetElement(kName);
        const double width = font->GetTextWidth(player.c_str(), name->scale);
        const double left = (name->x + name->x2) / 2 - width / 2, right = left + width;
        EXPECT_GE(left, name->x - 0.5) << player;
        EXPECT_LE(right, name->x2 + 0.5) << player;
        EXPECT_GE(left, plaqueX + 20) << player;
        EXPECT_LE(right, plaqueX + plaqueW - 20) << player;
        // Short names keep the full size; only names that need it are drawn smaller.
        if (player.size() <= 5) {
            EXPECT_EQ(name->scale, 1.0) << player;
        }
        EXPECT_GT(name->scale, 0.6) << player << " became too small to read";
    }
}

// The parchment of the dialog frames starts 24 pixels in from the picture's top, 26 from its
// sides, and ends 28 above its bottom (tools/contentgen draws them so). A title's line, as
// tall as the font's tallest glyph and centred in its box, stays inside with its shadow.
TEST_F(ShippedData, DialogTitlesSitInsideTheirFrames) {
    const char* const dialogs[] = {
        "dialogs\\first_name.xml",   "dialogs\\new_name.xml",     "dialogs\\change_name.xml",
        "dialogs\\options.xml",      "dialogs\\already_name.xml", "dialogs\\cannot_delete.xml",
        "dialogs\\confirm_delete.xml", "dialogs\\exit_confirm.xml", "dialogs\\more_challenge.xml",
        "dialogs\\no_audio.xml",     "dialogs\\no_windowed_mode.xml", "dialogs\\skip_solitaires.xml",
        "dialogs\\try_more_games.xml",
    };
    const CFont* title = resources.FindFont("FONT_title");
    ASSERT_NE(title, nullptr);
    const double line = title->GetLineHeight(1.0);
    for (const char* file : dialogs) {
        char* text = CResourceManager::LoadTextResource(file);
        ASSERT_NE(text, nullptr) << file;
        TiXmlDocument doc;
        doc.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
        free(text);
        ASSERT_FALSE(doc.Error()) << file;
        const TiXmlElement* list = doc.FirstChildElement("ElementsList");
        ASSERT_NE(list, nullptr) << file;
        double fx = 0, fy = 0, fw = 0, fh = 0;
        int titles = 0;
        for (const TiXmlElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* fname = e->Attribute("fname");
            if (e->ValueStr() == "Texture" && fname && std::strstr(fname, "IFACE_dialog_")) {
                e->QueryDoubleAttribute("x", &fx);
                e->QueryDoubleAttribute("y", &fy);
                PictureSize(fname, &fw, &fh);
            }
            const char* font = e->Attribute("font");
            if (e->ValueStr() != "Text" || !font || std::strcmp(font, "FONT_title") != 0) continue;
            ++titles;
            ASSERT_GT(fw, 0) << file << ": a title before its frame";
            double x = 0, y = 0, x2 = 0, y2 = 0;
            e->QueryDoubleAttribute("x", &x);
            e->QueryDoubleAttribute("y", &y);
            e->QueryDoubleAttribute("x2", &x2);
            e->QueryDoubleAttribute("y2", &y2);
            const double top = (y + y2) / 2 - line / 2, bottom = top + line;
            const double width = title->GetTextWidth(e->Attribute("txt"));
            const double left = (x + x2) / 2 - width / 2;
            EXPECT_GE(top, fy + 24) << file << ": the title crosses the frame's top";
            EXPECT_LE(bottom, fy + fh - 28) << file;
            EXPECT_GE(left, fx + 26) << file;
            EXPECT_LE(left + width, fx + fw - 26) << file;
        }
        EXPECT_EQ(titles, 1) << file;
    }
}

}  // namespace

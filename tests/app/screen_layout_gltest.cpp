// The layout of the menu's screens as they ship (the game's own data.bin): every legal name fits
// the welcome plaque, every dialog title sits inside the parchment of its frame. Measured with the
// game's fonts and pictures, as the game draws them. (A gl test only because it needs the built
// game data.)
#include "app/CEnterName.h"
#include "app/CPersonage.h"
#include "engine/CDataPack.h"
#include "engine/platform/Image.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/M3Format.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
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
        if (!ok) return 0;
        const pyxTexture t = AddTexture(w, h, name);
        images[t] = {w, h, std::move(argb)};
        return t;
    }
    // The decoded pictures behind the textures handed out, ARGB row by row.
    struct Image {
        int w = 0, h = 0;
        std::vector<uint32_t> argb;
    };
    std::map<pyxTexture, Image> images;
};

// A rectangle of the logical screen.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

// What is drawn lies inside the frame with at least `margin` pixels to spare on the left and right
// and `marginY` above and below.
void ExpectInside(const Box& drawn, const Box& frame, double margin, double marginY, const std::string& what) {
    EXPECT_GE(drawn.x0, frame.x0 + margin) << what << ": " << drawn << " in " << frame << ", left";
    EXPECT_LE(drawn.x1, frame.x1 - margin) << what << ": " << drawn << " in " << frame << ", right";
    EXPECT_GE(drawn.y0, frame.y0 + marginY) << what << ": " << drawn << " in " << frame << ", top";
    EXPECT_LE(drawn.y1, frame.y1 - marginY) << what << ": " << drawn << " in " << frame << ", bottom";
}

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
    // The files of the data pack under a folder ("dialogs\\"), with the extension.
    std::vector<std::string> PackFiles(const std::string& folder, const std::string& extension) const {
        std::vector<std::string> files;
        for (const auto& entry : pyx.pack.GetDirectory()) {
            const std::string& name = entry.first;
            if (name.rfind(folder, 0) == 0 && name.size() > extension.size() &&
                name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
                files.push_back(name);
        }
        return files;
    }
    // Where a picture element of a set is drawn.
    Box PictureBox(const CPicturesSet& set, const CPicturesSet::Element& e) {
        double w = 0, h = 0;
        if (const CSprite* picture = static_cast<const CSprite*>(e.resource)) picture->GetSize(&w, &h);
        const double x = set.posX + e.x, y = set.posY + e.y;
        return {x, y, x + w * e.scale, y + h * e.scale};
    }
    // The ink of a one-line Text element as the game lays it out and draws it: the box its visible
    // pixels cover (faint fringes left out).
    Box TextInk(const CPicturesSet& set, const CPicturesSet::Element& e) {
        const CFont* font = static_cast<const CFont*>(e.resource);
        const PackPyx::Image& atlas = pyx.images[font->texture];
        const double s = e.scale, w = font->GetTextWidth(e.text, s), h = font->GetLineHeight(s);
        auto start = [&](double a, double b, double size) {
            if (b <= -10000) return a > -10000 ? a : 0.0;
            if (a <= -10000) return b - size;
            const double v = (a + b) / 2 - size / 2;
            return s == 1.0 ? std::floor(v) : v;
        };
        double pen = set.posX + start(e.x, e.x2, w);
        const double top = set.posY + start(e.y, e.y2, h);
        Box ink = {1e9, 1e9, -1e9, -1e9};
        for (const char* c = e.text; *c; ++c) {
            const int code = CFont::MapChar((unsigned char)*c);
            if (code == 13) continue;
            const CFont::Glyph* g = code > 32 ? font->GlyphFor(code) : nullptr;
            if (!g) {
                pen += font->blankAdvance * s * font->xScale + font->tracking * s * font->xScale;
                continue;
            }
            const int gx = (int)std::lround(g->tu0 * atlas.w), gy = (int)std::lround(g->tv0 * atlas.h);
            for (int y = 0; y < g->height; ++y)
                for (int x = 0; x < g->width; ++x) {
                    if ((atlas.argb[(size_t)(gy + y) * atlas.w + gx + x] >> 24) < 48) continue;
                    ink.x0 = std::min(ink.x0, pen + x * s * font->xScale);
                    ink.x1 = std::max(ink.x1, pen + (x + 1) * s * font->xScale);
                    ink.y0 = std::min(ink.y0, top + y * s * font->yScale);
                    ink.y1 = std::max(ink.y1, top + (y + 1) * s * font->yScale);
                }
            pen += (g->width + font->tracking) * s * font->xScale;
        }
        return ink;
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

// The stock buttons (graph\\iface\\IFACE_button*) are rounded slabs drawn 8 pixels in from their
// picture's edges. A caption is a Text in the button font over a button; its letters keep clear of
// the slab's rounded ends and of its top and bottom, as a designer would leave them room.
TEST_F(ShippedData, ButtonCaptionsHaveRoomOnBothSides) {
    const double kSlabInset = 8, kSideRoom = 12, kTopRoom = 4;
    int captions = 0;
    std::vector<std::string> files = PackFiles("dialogs\\", ".xml");
    for (const std::string& hint : PackFiles("Hints\\", ".xml")) files.push_back(hint);
    for (const std::string& file : files) {
        CPicturesSet set(nullptr, 0);
        if (!set.Load(file.c_str())) continue;
        for (const CPicturesSet::Element& text : set.elements) {
            if (text.type != CPicturesSet::ELEMENT_TEXT || !text.text || !*text.text || text.text[0] == ' ') continue;
            if (text.resource != resources.FindFont("FONT_button")) continue;
            const Box ink = TextInk(set, text);
            const double cx = (ink.x0 + ink.x1) / 2, cy = (ink.y0 + ink.y1) / 2;
            const CPicturesSet::Element* under = nullptr;
            for (const CPicturesSet::Element& b : set.elements) {
                if (b.type != CPicturesSet::ELEMENT_BUTTON) continue;
                const Box pic = PictureBox(set, b);
                if (cx >= pic.x0 && cx <= pic.x1 && cy >= pic.y0 && cy <= pic.y1) under = &b;
            }
            if (!under) continue;  // a label beside the buttons, not a caption
            ++captions;
            Box slab = PictureBox(set, *under);
            slab = {slab.x0 + kSlabInset, slab.y0 + kSlabInset, slab.x1 - kSlabInset, slab.y1 - kSlabInset};
            ExpectInside(ink, slab, kSideRoom, kTopRoom, file + " \"" + text.text + "\"");
        }
    }
    EXPECT_GT(captions, 40);
}

// The story panel: its wooden frame is 16 pixels wide around a parchment that starts 10 pixels
// in from the picture's edges; the storyteller's portrait and every text of the stories stay on
// the parchment, clear of the frame and of each other.
TEST_F(ShippedData, TheStoryPortraitAndTextsSitOnTheParchment) {
    CPicturesSet set(nullptr, 0);
    ASSERT_TRUE(set.Load("dialogs\\personage.xml"));
    const CPicturesSet::Element *panel = nullptr, *portrait = nullptr;
    for (const CPicturesSet::Element& e : set.elements) {
        const CSprite* picture = e.type == CPicturesSet::ELEMENT_TEXTURE ? static_cast<const CSprite*>(e.resource) : nullptr;
        if (!picture) continue;
        if (picture == resources.GetSprite("graph\\city\\personage_panel.png")) panel = &e;
        if (picture == resources.GetSprite("graph\\city\\personage_portrait.png")) portrait = &e;
    }
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(portrait, nullptr);
    Box parchment = PictureBox(set, *panel);
    parchment = {parchment.x0 + 26, parchment.y0 + 26, parchment.x1 - 26, parchment.y1 - 26};
    const Box face = PictureBox(set, *portrait);
    ExpectInside(face, parchment, 10, 10, "the portrait");
    // The box the story texts are laid out in (CPersonage) begins right of the portrait.
    const Box texts = {CPersonage::TEXT_X1, CPersonage::TEXT_Y1, CPersonage::TEXT_X2, CPersonage::TEXT_Y2};
    ExpectInside(texts, parchment, 8, 8, "the story texts");
    EXPECT_GE(texts.x0, face.x1 + 10) << "the texts run into the portrait";
}

}  // namespace

namespace {

// Faults a filled-in text must not have: a doubled article ("the The Old Bridge"), a sign before a
// count ("- 4"), a plural after one ("1 more coins"), a conversion left unfilled.
std::string TextFault(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = (char)std::tolower((unsigned char)c);
    for (const char* a : {"the ", "a ", "an "})
        for (const char* b : {"the ", "a ", "an "})
            for (size_t at = lower.find(std::string(a) + b); at != std::string::npos;
                 at = lower.find(std::string(a) + b, at + 1))
                if (at == 0 || !std::isalpha((unsigned char)lower[at - 1])) return "a doubled article";
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const bool sign = text[i] == '-' || text[i] == '+';
        const size_t d = text[i + 1] == ' ' ? i + 2 : i + 1;
        if (sign && d < text.size() && std::isdigit((unsigned char)text[d]) && (i == 0 || text[i - 1] == ' '))
            return "a sign before a count";
    }
    if (lower.rfind("1 more coins", 0) == 0 || lower.find(" 1 more coins") != std::string::npos)
        return "one coin spoken of as several";
    if (text.find('%') != std::string::npos) return "a conversion left unfilled";
    return "";
}

}  // namespace

// The level-complete texts as the game fills them, with every building title the city has and the
// counts a player meets; and every text of the other dialogs as it stands.
TEST_F(ShippedData, FilledDialogTextsReadAsEnglish) {
    TiXmlDocument city;
    char* changes = CResourceManager::LoadTextResource("graph\\city\\changes.xml");
    ASSERT_NE(changes, nullptr);
    city.Parse(changes, nullptr, TIXML_ENCODING_LEGACY);
    free(changes);
    std::vector<std::string> titles;
    for (const TiXmlElement* list = city.FirstChildElement("ElementsList"); list; list = list->NextSiblingElement("ElementsList"))
        for (const TiXmlElement* c = list->FirstChildElement("Change"); c; c = c->NextSiblingElement("Change"))
            if (const char* t = c->Attribute("title")) titles.push_back(t);
    ASSERT_GE(titles.size(), 10u);

    CPicturesSet dialog(nullptr, 0);
    ASSERT_TRUE(dialog.Load("dialogs\\level_complete.xml"));
    auto pattern = [&](int id) {
        const char* t = dialog.GetElementText(id);
        return std::string(t ? t : "");
    };
    std::vector<std::string> filled;
    for (const std::string& title : titles) {
        for (int left : {2, 17, 250}) filled.push_back(M3FormatText(pattern(35), {left, title.c_str()}));
        filled.push_back(M3FormatText(pattern(36), {1, title.c_str()}));
        filled.push_back(M3FormatText(pattern(37), {title.c_str()}));
    }
    // The counter beside the coin keeps the dialog's own "- N" under its caption; the sentences are ours.
    for (int coins : {0, 1, 250}) filled.push_back(M3FormatText(pattern(34), {coins}));
    filled.push_back(M3FormatText(pattern(131), {1, 5, 2, 0}));
    filled.push_back(M3FormatText(pattern(132), {12, 20}));
    for (const std::string& text : filled) EXPECT_EQ(TextFault(text), "") << text;

    for (const std::string& file : PackFiles("dialogs\\", ".xml")) {
        CPicturesSet set(nullptr, 0);
        if (!set.Load(file.c_str())) continue;
        for (const CPicturesSet::Element& e : set.elements) {
            if (e.type != CPicturesSet::ELEMENT_TEXT || !e.text) continue;
            const std::string text = e.text;
            if (text.find('%') != std::string::npos) continue;  // a pattern, filled above
            EXPECT_EQ(TextFault(text), "") << file << ": " << text;
        }
    }
    // The checker itself: each fault that was met in play is found.
    EXPECT_NE(TextFault("5 more coins until the The Old Bridge is rebuilt"), "");
    EXPECT_NE(TextFault("- 4"), "");
    EXPECT_NE(TextFault("1 more coins to rebuild the Mill"), "");
    EXPECT_EQ(TextFault("Play a free card one rank above or below"), "");
    EXPECT_EQ(TextFault("11 more coins to rebuild the Mill"), "");
}

// The help pages draw the game's own pictures, scenes and effects: every file a page names is in
// the shipped data (a picture renamed elsewhere would leave a hole in the page), each page of the
// game's rules shows some, and the two link pages keep their links and their own touch areas over
// the arrows and the close button (they take the mouse themselves).
TEST_F(ShippedData, HelpPagesShowTheGamesOwnPicturesAndKeepTheirLinks) {
    for (int page = 1; page <= 9; ++page) {
        SCOPED_TRACE(page);
        const std::string file = "helps\\" + std::to_string(page) + ".xml";
        char* text = CResourceManager::LoadTextResource(file.c_str());
        ASSERT_NE(text, nullptr);
        TiXmlDocument doc;
        doc.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
        free(text);
        ASSERT_FALSE(doc.Error());
        int pictures = 0, titles = 0;
        std::vector<int> ids;
        for (const TiXmlElement* e = doc.FirstChildElement("ElementsList")->FirstChildElement(); e; e = e->NextSiblingElement()) {
            int id = 0;
            e->QueryIntAttribute("id", &id);
            if (id) ids.push_back(id);
            if (const char* font = e->Attribute("font")) titles += std::strcmp(font, "FONT_title") == 0;
            const char* fname = e->Attribute("fname");
            if (!fname) continue;
            uint32_t size = 0;
            void* data = pyx.pack.Load(fname, &size);
            EXPECT_NE(data, nullptr) << fname << " is not in the game's data";
            free(data);
            if (std::strncmp(fname, "helps\\", 6) != 0) ++pictures;
        }
        EXPECT_EQ(titles, 1);
        auto has = [&](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
        if (page >= 8) {
            EXPECT_TRUE(has(1) && has(3)) << "the arrow back and the close button";
            EXPECT_EQ(has(2), page == 8) << "the arrow on";
            for (int link : page == 8 ? std::vector<int>{1, 2, 3} : std::vector<int>{3}) {
                EXPECT_TRUE(has(100 + link) && has(200 + link)) << "link " << link;
            }
        }
        EXPECT_GE(pictures, page == 8 ? 1 : 4);
    }
}

// The layout of the menu's screens as they ship (the game's own data.bin): every legal name fits
// the welcome plaque, every dialog title sits inside the parchment of its frame. Measured with the
// game's fonts and pictures, as the game draws them. (A gl test only because it needs the built
// game data.)
#include "app/CEnterName.h"
#include "app/CHint.h"
#include "app/CPersonage.h"
#include "engine/CDataPack.h"
#include "engine/platform/Image.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/CM3Hints.h"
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
        const FakePyx::FakeTexture& texture = pyx.textures[font->texture];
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
            // Glyph coordinates are fractions of the texture's size, which may exceed the page's.
            const int gx = (int)std::lround(g->tu0 * texture.texW), gy = (int)std::lround(g->tv0 * texture.texH);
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
    // The ink of each line of a text as it wraps in its box.
    std::vector<Box> LineInks(const CPicturesSet& set, const CPicturesSet::Element& e) {
        const CFont* font = static_cast<const CFont*>(e.resource);
        std::string text = e.text;
        if (e.wrap) font->WrapText(&text[0], e.scale, e.wrapWidth ? e.wrapWidth : e.x2 - e.x);
        std::vector<std::string> lines;
        for (size_t start = 0;;) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        const double n = (double)lines.size();
        const double block = n <= 1 ? font->GetLineHeight(e.scale)
                                    : e.scale * (font->lineHeight * n + font->lineGap * (n - 1)) + e.lineSpace * (n - 1);
        double top = TextAlignStart(e.y, e.y2, block, e.scale);
        std::vector<Box> inks;
        for (const std::string& line : lines) {
            CPicturesSet::Element one = e;
            one.text = const_cast<char*>(line.c_str());
            one.y = top;
            one.y2 = -20000;
            if (!line.empty()) inks.push_back(TextInk(set, one));
            top += (font->lineHeight + font->lineGap) * e.scale + e.lineSpace;
        }
        return inks;
    }
    // The ink of a picture element as the set draws it: the box its visible pixels cover (a picture
    // turned by half a turn keeps its box turned; any other turn counts its whole box).
    Box PictureInk(const CPicturesSet& set, const CPicturesSet::Element& e) {
        const Box whole = PictureBox(set, e);
        const CSprite* picture = static_cast<const CSprite*>(e.resource);
        const auto image = picture ? pyx.images.find(picture->texture) : pyx.images.end();
        const double turns = e.value / 3.14159265358979;
        const bool halfTurn = std::fabs(std::fabs(turns) - 1.0) < 1e-3;
        if (image == pyx.images.end() || (e.value != 0 && !halfTurn)) return whole;
        const PackPyx::Image& img = image->second;
        const int x0 = (int)std::lround(picture->tu0 * img.w), y0 = (int)std::lround(picture->tv0 * img.h);
        const int w = (int)picture->width, h = (int)picture->height;
        Box ink = {1e9, 1e9, -1e9, -1e9};
        for (int y = 0; y < h && y0 + y < img.h; ++y)
            for (int x = 0; x < w && x0 + x < img.w; ++x) {
                if ((img.argb[(size_t)(y0 + y) * img.w + x0 + x] >> 24) < 48) continue;
                ink = {std::min(ink.x0, (double)x), std::min(ink.y0, (double)y), std::max(ink.x1, x + 1.0), std::max(ink.y1, y + 1.0)};
            }
        if (ink.x0 > ink.x1) return {whole.x0, whole.y0, whole.x0, whole.y0};
        if (halfTurn) ink = {w - ink.x1, h - ink.y1, w - ink.x0, h - ink.y0};
        const double sx = (whole.x1 - whole.x0) / w, sy = (whole.y1 - whole.y0) / h;
        return {whole.x0 + ink.x0 * sx, whole.y0 + ink.y0 * sy, whole.x0 + ink.x1 * sx, whole.y0 + ink.y1 * sy};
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

// ---- the hint balloons --------------------------------------------------------------------------

namespace {

// The balloon picture's sheet starts 18 pixels in from its left and right edges and 16 from its top,
// and ends 20 above its bottom (tools/contentgen draws it so). Whatever a hint shows on its
// balloon stays on the sheet, clear of its rim.
const double kSheetLeft = 18, kSheetTop = 16, kSheetRight = 18, kSheetBottom = 20, kRoomOnSheet = 8;
// A balloon sized to what it shows leaves no more than this much of its sheet empty on any side.
const double kMostEmpty = 44;

struct HintLayout : ShippedData {
    // What one hint shows on its balloon: the ink of every shown text (line by line as it wraps) and
    // every shown picture on it, checked against the balloon; the union of them.
    Box CheckBalloon(CHint& hint, const std::string& what) {
        CHint::Rect r;
        EXPECT_TRUE(hint.GetBalloonRect(&r)) << what << " has no balloon";
        const Box balloon = {r.x0, r.y0, r.x1, r.y1};
        const Box sheet = {r.x0 + kSheetLeft, r.y0 + kSheetTop, r.x1 - kSheetRight, r.y1 - kSheetBottom};
        EXPECT_GE(balloon.x0, 0) << what;
        EXPECT_LE(balloon.x1, 1024) << what;
        EXPECT_GE(balloon.y0, 0) << what;
        EXPECT_LE(balloon.y1, 768) << what;
        Box shown = {1e9, 1e9, -1e9, -1e9};
        auto add = [&](const Box& b) {
            shown = {std::min(shown.x0, b.x0), std::min(shown.y0, b.y0), std::max(shown.x1, b.x1), std::max(shown.y1, b.y1)};
        };
        const CPicturesSet& set = *hint.set;
        for (const CPicturesSet::Element& e : set.elements) {
            if (e.alpha <= 0.0) continue;
            if (e.type == CPicturesSet::ELEMENT_TEXT && e.text && *e.text && e.resource) {
                for (const Box& ink : LineInks(set, e)) {
                    // Only what lies over the balloon is on it (a caption on a button beside it is not).
                    if (ink.x1 < balloon.x0 || ink.x0 > balloon.x1 || ink.y1 < balloon.y0 || ink.y0 > balloon.y1) continue;
                    ExpectInside(ink, sheet, kRoomOnSheet, kRoomOnSheet / 2, what + " \"" + e.text + "\"");
                    add(ink);
                }
            } else if (e.type == CPicturesSet::ELEMENT_TEXTURE && e.resource && !e.partFlag && e.id != 1) {
                const Box pic = PictureBox(set, e);
                if (pic.x0 >= balloon.x0 && pic.x1 <= balloon.x1 && pic.y0 >= balloon.y0 && pic.y1 <= balloon.y1) {
                    ExpectInside(pic, sheet, 2, 2, what + " picture");
                    add(pic);
                }
            }
        }
        return shown;
    }
    // The balloon hugs what it shows: no side of its sheet is left mostly empty (beyond the room a
    // balloon at its smallest size has to leave).
    void ExpectSnug(CHint& hint, const Box& shown, const std::string& what) {
        CHint::Rect r;
        if (!hint.GetBalloonRect(&r) || shown.x0 > shown.x1) return;
        const bool narrowest = r.Width() <= CHint::kMinWidth + 1, lowest = r.Height() <= CHint::kMinHeight + 1;
        if (!narrowest) {
            EXPECT_LE(shown.x0 - (r.x0 + kSheetLeft), kMostEmpty) << what << ": empty on the left";
            EXPECT_LE((r.x1 - kSheetRight) - shown.x1, kMostEmpty) << what << ": empty on the right";
        }
        if (!lowest) {
            EXPECT_LE(shown.y0 - (r.y0 + kSheetTop), kMostEmpty) << what << ": empty above";
            EXPECT_LE((r.y1 - kSheetBottom) - shown.y1, kMostEmpty) << what << ": empty below";
        }
    }
};

// The match-3 levels of the shipped table, in order: the level file and its match-3 index.
std::vector<std::pair<int, int>> TableMatch3Levels(const char* table) {
    std::vector<std::pair<int, int>> levels;
    TiXmlDocument doc;
    doc.Parse(table, nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* root = doc.FirstChildElement("Levels");
    int index = 0;
    for (const TiXmlElement* e = root ? root->FirstChildElement("Level") : nullptr; e; e = e->NextSiblingElement("Level")) {
        ++index;
        int n = 0;
        if (e->QueryIntAttribute("number", &n) == TIXML_SUCCESS) levels.push_back({n, index});
    }
    return levels;
}

}  // namespace

// Every hint file the game ships (any file under Hints\ with a balloon, also ones added later): its
// balloon is cut down to what it shows, every text and picture on it lies on its sheet, and it lies
// on the screen. The positioned hint with each of its situation texts.
TEST_F(HintLayout, EveryBalloonFitsWhatItShows) {
    int balloons = 0;
    for (const std::string& file : PackFiles("Hints\\", ".xml")) {
        if (file == "Hints\\checkpoints.xml") continue;
        CHint hint(nullptr, file.c_str(), CHint::KIND_BLOCKING);
        CHint::Rect r;
        if (!hint.GetBalloonRect(&r)) continue;
        ++balloons;
        if (file != "Hints\\positioning.xml") {
            ExpectSnug(hint, CheckBalloon(hint, file), file);
            continue;
        }
        for (int text = 10; text <= 15; ++text) {
            for (int other = 10; other <= 15; ++other) hint.set->SetElementAlpha(other, other == text ? 1.0 : 0.0);
            hint.FitBalloon();
            const std::string what = file + " text " + std::to_string(text);
            ExpectSnug(hint, CheckBalloon(hint, what), what);
        }
    }
    EXPECT_GT(balloons, 30);
}

// On the board, every checkpoint hint of every level of the table (levels added later too) puts its
// balloon below the board's top bar and clear of the cells its conditions name, with what it shows
// still on its sheet; the level-rule and wall hints keep clear of the bar too.
TEST_F(HintLayout, BoardHintsKeepClearOfTheBarAndOfTheirCells) {
    char* table = CResourceManager::LoadTextResource("level\\levels.xml");
    ASSERT_NE(table, nullptr);
    const std::vector<std::pair<int, int>> levels = TableMatch3Levels(table);
    free(table);
    char* checkpoints = CResourceManager::LoadTextResource("Hints\\checkpoints.xml");
    ASSERT_NE(checkpoints, nullptr);
    int shown = 0;
    for (const auto& level : levels) {
        CM3HintCheckpoints probe(nullptr);
        ASSERT_TRUE(probe.LoadText(checkpoints, level.first));
        const bool rules = level.first == 97 || level.first == 100;
        if (probe.Checkpoints.empty() && !rules) continue;
        CM3 board;
        board.Init(nullptr);
        board.InitLevel(level.second);
        ASSERT_TRUE(board.Ready) << "level file " << level.first;
        const double bar = m3_hint_place::PanelBottom(board);
        EXPECT_GE(bar, 60) << "the board's top bar";
        auto check = [&](CHint& hint, const std::vector<CM3HintRect>& cells, const std::string& what) {
            CHint::Rect r;
            ASSERT_TRUE(hint.GetBalloonRect(&r)) << what;
            EXPECT_GE(r.y0, bar) << what << ": the balloon covers the top bar";
            for (const CM3HintRect& c : cells)
                EXPECT_TRUE(c.x2 <= r.x0 || c.x1 >= r.x1 || c.y2 <= r.y0 || c.y1 >= r.y1)
                    << what << ": the balloon covers a cell it speaks of, (" << c.x1 << ", " << c.y1 << ")";
            CheckBalloon(hint, what);
        };
        for (CM3HintCheckpoint cp : board.HintCheckpoints->Checkpoints) {
            if (cp.fname.empty()) continue;
            const std::string what = "level file " + std::to_string(level.first) + ", " + cp.fname;
            std::vector<CM3HintRect> cells;
            for (CM3HintCondition& c : cp.Conditions) {
                if (c.IsItem || c.IsZhuk) c.Found = board.FindConditionCell(c.StartValue, &c.FoundCol, &c.FoundRow, c.IsZhuk);
                if ((c.IsItem || c.IsZhuk) && c.Found) cells.push_back(m3_hint_place::AroundCell(board, c.FoundCol, c.FoundRow, 0));
                if (c.IsCell && board.GetCell(c.Col, c.Row)) cells.push_back(m3_hint_place::AroundCell(board, c.Col, c.Row, 0));
            }
            board.HintCheckpoints->Fire(cp);
            ASSERT_NE(board.Hint, nullptr) << what;
            check(*board.Hint, cells, what);
            ++shown;
            delete board.Hint;
            board.Hint = nullptr;
        }
        std::vector<const char*> others = {"Hints\\through_the_wall.xml"};
        if (level.first == 97) others.push_back("Hints\\as_soon_as_there_no_more_frozen.xml");
        if (level.first == 100) others.push_back("Hints\\torches_disappears_as_soon.xml");
        for (const char* file : others) {
            CHint hint(nullptr, file, CHint::KIND_BLOCKING);
            m3_hint_place::PlaceBalloon(board, hint, {});
            check(hint, {}, std::string("level file ") + std::to_string(level.first) + ", " + file);
        }
    }
    free(checkpoints);
    EXPECT_GT(shown, 20);
}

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

// ---- the help pages -----------------------------------------------------------------------------

namespace {

// The parchment of the help pages' sheet (helps\\help_back.png, drawn so by tools/contentgen).
const Box kHelpSheet = {90, 58, 934, 712};

// One thing a help page shows: a picture's box or the ink of a text.
struct Shown {
    Box box;
    bool text = false;
    std::string what;
};

bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// How far apart two boxes stand: the larger of the gaps across and down (negative: they overlap).
double Apart(const Box& a, const Box& b) {
    return std::max(std::max(a.x0 - b.x1, b.x0 - a.x1), std::max(a.y0 - b.y1, b.y0 - a.y1));
}

struct Point {
    double x, y;
};
Point Centre(const Box& b) { return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; }
bool Inside(const Point& p, const Box& b) { return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1; }

// Of two overlapping pictures, one sits on the other when the centre of one lies on the other (a
// piece on its tile, a chest across two cells), or when it only laps over the other's edge by a few
// pixels (a panel over the edge of its scene, as the game's own screens draw it); any other overlap
// is a picture run into another.
bool SitsOn(const Box& a, const Box& b) {
    const double lap = 4;
    if (std::min(a.x1, b.x1) - std::max(a.x0, b.x0) <= lap || std::min(a.y1, b.y1) - std::max(a.y0, b.y0) <= lap) return true;
    return Inside(Centre(a), b) || Inside(Centre(b), a);
}

}  // namespace

// Every help page as a designer would lay it out: everything on the parchment, clear of the arrows
// and the close button; no text touches another text or a picture (with room to breathe between
// them), pictures overlap only where one sits on another, and the texts that stand beside pictures
// in one column start at one left edge.
TEST_F(ShippedData, HelpPagesAreLaidOutCleanly) {
    const double kRoom = 10;           // between a text and anything else
    const double kSheetRoom = 16;      // between anything and the parchment's edge
    const double kColumn = 96;         // texts starting this close to each other are one column
    CPicturesSet iface(nullptr, 0);
    ASSERT_TRUE(iface.Load("helps\\help_iface.xml"));
    std::vector<Box> buttons;
    for (const CPicturesSet::Element& e : iface.elements)
        if (e.type == CPicturesSet::ELEMENT_BUTTON) buttons.push_back(PictureBox(iface, e));
    ASSERT_EQ(buttons.size(), 3u);
    for (int page = 1; page <= 9; ++page) {
        const std::string file = "helps\\" + std::to_string(page) + ".xml";
        CPicturesSet set(nullptr, 0);
        ASSERT_TRUE(set.Load(file.c_str())) << file;
        std::vector<Shown> shown;
        std::vector<const CPicturesSet::Element*> besidePictures;
        for (const CPicturesSet::Element& e : set.elements) {
            if (e.alpha <= 0.0 || !e.resource) continue;  // a link's highlight, shown under the pointer
            if (e.type == CPicturesSet::ELEMENT_TEXT && e.text && *e.text) {
                Box ink = {1e9, 1e9, -1e9, -1e9};
                for (const Box& line : LineInks(set, e))
                    ink = {std::min(ink.x0, line.x0), std::min(ink.y0, line.y0), std::max(ink.x1, line.x1), std::max(ink.y1, line.y1)};
                shown.push_back({ink, true, std::string("\"") + std::string(e.text).substr(0, 32) + "\""});
                if (e.x > -10000 && e.x2 <= -10000) besidePictures.push_back(&e);
            } else if (e.type == CPicturesSet::ELEMENT_TEXTURE) {
                shown.push_back({PictureInk(set, e), false, "picture " + std::to_string(&e - &set.elements[0])});
            }
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            const Shown& a = shown[i];
            const std::string where = file + ": " + a.what;
            ExpectInside(a.box, kHelpSheet, kSheetRoom, kSheetRoom, where + " on the parchment");
            for (const Box& b : buttons) EXPECT_GE(Apart(a.box, b), kRoom) << where << " runs into a button " << b;
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Shown& b = shown[j];
                if (a.text || b.text) {
                    EXPECT_GE(Apart(a.box, b.box), kRoom) << where << " " << a.box << " and " << b.what << " " << b.box;
                } else if (Overlap(a.box, b.box) && !SitsOn(a.box, b.box)) {
                    // Pictures laid out on a picture behind them (cards on the card table) may overlap.
                    const bool onOneGround = std::any_of(shown.begin(), shown.end(), [&](const Shown& g) {
                        return !g.text && &g != &a && &g != &b && Inside(Centre(a.box), g.box) && Inside(Centre(b.box), g.box);
                    });
                    EXPECT_TRUE(onOneGround) << where << " " << a.box << " runs into " << b.what << " " << b.box;
                }
            }
        }
        // One left edge per column of texts beside pictures.
        for (const CPicturesSet::Element* a : besidePictures)
            for (const CPicturesSet::Element* b : besidePictures)
                if (std::fabs(a->x - b->x) < kColumn) {
                    EXPECT_EQ(a->x, b->x) << file << ": \"" << a->text << "\" and \"" << b->text << "\" start at different left edges";
                }
    }
}

// ---- the board's bar --------------------------------------------------------------------------

// The board's bar slides with the board: slid out (the level is over, the menu is open or the
// player hid it) nothing of it is left on the screen; slid in, all of it stands on the screen.
TEST_F(ShippedData, TheBoardsBarSlidesOffTheScreenAndBack) {
    for (const char* file : {"dialogs\\m3_game.xml", "dialogs\\m3_game_limits.xml"}) {
        CPicturesSet hud(nullptr, 0);
        ASSERT_TRUE(hud.Load(file)) << file;
        hud.Show(0);
        hud.SetElementText(8, "12");
        hud.SetElementText(15, "0/5");
        hud.SetElementText(14, "0:00");
        auto drawn = [&](bool slidIn) {
            hud.SetSlideState(slidIn, 1.0);
            pyx.ResetDrawing();
            hud.Render();
            Box box = {1e9, 1e9, -1e9, -1e9};
            for (const pyxQuad& q : pyx.quads)
                for (const pyxVertex& v : q.v)
                    box = {std::min(box.x0, (double)v.x), std::min(box.y0, (double)v.y), std::max(box.x1, (double)v.x), std::max(box.y1, (double)v.y)};
            return std::make_pair(pyx.quads.size(), box);
        };
        const auto in = drawn(true);
        EXPECT_GT(in.first, 10u) << file;
        EXPECT_GE(in.second.y0, 0) << file << ": the bar in place";
        const auto out = drawn(false);
        EXPECT_LE(out.second.y1, 0) << file << ": something of the bar stays on the screen " << out.second;
    }
}

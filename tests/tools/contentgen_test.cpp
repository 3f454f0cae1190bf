// Runs the content generator and checks what the game relies on in its output: same bytes every
// run, fonts the font loader accepts, music the streamer can play, effects that decode, and a
// data pack that gives every file back.
#include <gtest/gtest.h>
#include <png.h>
#include <tinyxml.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CDataPack.h"
#include "tests/support/FakePyx.h"

namespace fs = std::filesystem;

namespace {

const std::string kContentGen = std::string(BM_BINARY_DIR) + "/bin/contentgen";
const std::string kPackData = std::string(BM_BINARY_DIR) + "/tools/packdata/packdata";

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Game name ("fonts\title.fnt") -> bytes, for every file under a folder.
std::map<std::string, std::string> ReadTree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string name = fs::relative(e.path(), root).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        files[name] = ReadAll(e.path());
    }
    return files;
}

int RunTool(const std::string& cmd) { return std::system((cmd + " >/dev/null").c_str()); }

struct Picture {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

bool DecodePng(const std::string& bytes, Picture* pic) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    img.format = PNG_FORMAT_RGBA;
    pic->w = img.width;
    pic->h = img.height;
    pic->rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, pic->rgba.data(), 0, nullptr) != 0;
}

struct Pcm {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples;  // interleaved
};

size_t MemRead(void* dst, size_t size, size_t count, void* src) {
    auto* s = static_cast<std::pair<const std::string*, size_t>*>(src);
    const size_t n = std::min(size * count, s->first->size() - s->second);
    std::memcpy(dst, s->first->data() + s->second, n);
    s->second += n;
    return size ? n / size : 0;
}

// Decodes the way the game does: memory block, read callback only, 16-bit little-endian.
bool DecodeOgg(const std::string& bytes, Pcm* out) {
    std::pair<const std::string*, size_t> src(&bytes, 0);
    ov_callbacks cb = {MemRead, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) return false;
    vorbis_info* vi = ov_info(&vf, -1);
    if (!vi) {
        ov_clear(&vf);
        return false;
    }
    out->channels = vi->channels;
    out->rate = vi->rate;
    char buf[32768];
    int section = 0;
    long n;
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
        const size_t at = out->samples.size();
        out->samples.resize(at + n / 2);
        std::memcpy(&out->samples[at], buf, n);
    }
    ov_clear(&vf);
    return n == 0;
}

class ContentGen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dirA = TestTempDir("contentgen_a");
        s_dirB = TestTempDir("contentgen_b");
        s_plainA = TestTempDir("contentgen_plain_a");
        s_plainB = TestTempDir("contentgen_plain_b");
        s_runA = RunTool(kContentGen + " " + s_dirA + " --game-dir " + s_plainA);
        s_runB = RunTool(kContentGen + " " + s_dirB + " --game-dir " + s_plainB);
        if (s_runA == 0) s_files = ReadTree(s_dirA);
    }
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kContentGen)) << kContentGen << " is not built";
        ASSERT_EQ(s_runA, 0) << "contentgen failed";
    }
    static const std::string& File(const std::string& name) {
        static const std::string none;
        auto it = s_files.find(name);
        return it == s_files.end() ? none : it->second;
    }

    static std::string s_dirA, s_dirB, s_plainA, s_plainB;
    static int s_runA, s_runB;
    static std::map<std::string, std::string> s_files;
};
std::string ContentGen::s_dirA, ContentGen::s_dirB, ContentGen::s_plainA, ContentGen::s_plainB;
int ContentGen::s_runA = -1, ContentGen::s_runB = -1;
std::map<std::string, std::string> ContentGen::s_files;

TEST_F(ContentGen, TwoRunsGiveIdenticalBytes) {
    ASSERT_EQ(s_runB, 0);
    const auto b = ReadTree(s_dirB);
    ASSERT_EQ(s_files.size(), b.size());
    for (const auto& [name, bytes] : s_files) {
        auto it = b.find(name);
        ASSERT_NE(it, b.end()) << name << " missing from the second run";
        EXPECT_TRUE(bytes == it->second) << name << " differs between runs";
    }
    EXPECT_EQ(ReadTree(s_plainA), ReadTree(s_plainB));
}

TEST_F(ContentGen, PicturesHaveTheSizesTheGameAssumes) {
    struct Case {
        const char* name;
        uint32_t w, h;  // 0: any
    };
    const Case cases[] = {
        {"graph\\cursor.png", 42, 55},
        {"graph\\logo\\maker_logo.png", 1024, 768},
        {"graph\\iface\\IFACE_side_pattern_01.png", 0, 768},
        {"graph\\iface\\IFACE_side_pattern_02.png", 0, 768},
        {"graph\\icon.png", 0, 0},
        {"graph\\iface\\IFACE_button_normal.png", 0, 0},
        {"graph\\iface\\IFACE_button_glow.png", 0, 0},
        {"graph\\iface\\IFACE_button_press.png", 0, 0},
        {"graph\\iface\\IFACE_button_inactive.png", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture pic;
        ASSERT_TRUE(DecodePng(File(c.name), &pic));
        if (c.w) {
            EXPECT_EQ(pic.w, c.w);
        }
        if (c.h) {
            EXPECT_EQ(pic.h, c.h);
        }
    }
    // The pointer's hot spot (8, 0) is the arrow's tip: opaque there, clear to its left.
    Picture cur;
    ASSERT_TRUE(DecodePng(File("graph\\cursor.png"), &cur));
    auto alpha = [&](int x, int y) { return cur.rgba[(y * cur.w + x) * 4 + 3]; };
    EXPECT_GT(alpha(8, 1), 128);
    EXPECT_EQ(alpha(3, 1), 0);
    // The extra logo is a plain file of the game folder, not part of the packed tree.
    Picture logo;
    ASSERT_TRUE(DecodePng(ReadAll(fs::path(s_plainA) / "logo" / "01_presents.png"), &logo));
    EXPECT_EQ(logo.w, 1024u);
    for (const auto& f : s_files) EXPECT_NE(f.first.rfind("logo\\", 0), 0u) << f.first;
}

TEST_F(ContentGen, FontsLoadAndTheirGlyphsLieInsideTheirPictures) {
    TiXmlDocument doc;
    doc.Parse(File("fonts\\fonts.xml").c_str());
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    std::vector<std::string> names;
    for (TiXmlElement* e = doc.FirstChildElement("font"); e; e = e->NextSiblingElement("font")) {
        const char* name = e->Attribute("name");
        const char* tex = e->Attribute("tex");
        const char* fnt = e->Attribute("fnt");
        ASSERT_TRUE(name && tex && fnt);
        SCOPED_TRACE(name);
        names.push_back(name);
        const std::string& glyphs = File(std::string("fonts\\") + fnt);
        ASSERT_EQ(glyphs.size(), 2048u);
        Picture pic;
        ASSERT_TRUE(DecodePng(File(std::string("fonts\\") + tex), &pic));
        auto u16 = [&](int rec, int k) {
            const auto* p = reinterpret_cast<const uint8_t*>(glyphs.data()) + rec * 8 + k * 2;
            return static_cast<uint32_t>(p[0] | (p[1] << 8));
        };
        struct Rect {
            uint32_t x, y, w, h;
        };
        std::vector<Rect> rects;
        uint32_t height = 0, bottom = 0;
        for (int rec = 0; rec < 256; ++rec) {
            const Rect r = {u16(rec, 0), u16(rec, 1), u16(rec, 2), u16(rec, 3)};
            if (r.w == 0 || r.h == 0) continue;
            EXPECT_LE(rec + 33, 253) << "record " << rec << " is beyond any character";
            EXPECT_LE(r.x + r.w, pic.w) << "record " << rec;
            EXPECT_LE(r.y + r.h, pic.h) << "record " << rec;
            bottom = std::max(bottom, r.y + r.h);
            // Glyphs are drawn top-aligned, so one height for all keeps the baseline level.
            if (height == 0) height = r.h;
            EXPECT_EQ(r.h, height) << "record " << rec;
            rects.push_back(r);
        }
        // The page ends one clear row below its lowest glyph: rows beyond it would be texture
        // memory that nothing is drawn from.
        EXPECT_EQ(pic.h, bottom + 1);
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect &a = rects[i], &b = rects[j];
                const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << "glyph rectangles " << i << " and " << j << " overlap";
            }
        // Text bytes map to records as the game maps them: above 127 down by two, then - 33.
        const unsigned char letters[] = {'A', 'z', '0', '?', 0xE9 /* e acute */, 0xC4 /* A umlaut */,
                                         0xDF /* sharp s */, 0x8A /* S caron */, 0x9C /* oe */};
        for (unsigned char b : letters) {
            const int rec = (b > 127 ? b - 2 : b) - 33;
            const Rect r = {u16(rec, 0), u16(rec, 1), u16(rec, 2), u16(rec, 3)};
            ASSERT_GT(r.w * r.h, 0u) << "no glyph for byte " << int(b);
            int ink = 0;
            for (uint32_t y = r.y; y < r.y + r.h; ++y)
                for (uint32_t x = r.x; x < r.x + r.w; ++x) ink += pic.rgba[(y * pic.w + x) * 4 + 3] > 128;
            EXPECT_GT(ink, 4) << "glyph for byte " << int(b) << " is empty";
        }
    }
    for (const char* needed : {"FONT_text_italic", "username", "HogFiguresOn", "HogFiguresOff", "FONT_title",
                               "FONT_text", "FONT_button"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
}

// A glyph file has no bearings: the game draws a glyph's whole rectangle at the pen and moves on by
// its width plus the font's tracking. A rectangle narrower than its ink cuts the letter; a pen
// step as wide as an overhanging letter's ink spaces it apart from its neighbours ("le ft").
TEST_F(ContentGen, GlyphsKeepAllTheirInkAndStepByTheirAdvance) {
    TiXmlDocument doc;
    doc.Parse(File("fonts\\fonts.xml").c_str());
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    int fonts = 0;
    for (TiXmlElement* e = doc.FirstChildElement("font"); e; e = e->NextSiblingElement("font")) {
        const std::string name = e->Attribute("name");
        SCOPED_TRACE(name);
        ++fonts;
        int tracking = 0;
        ASSERT_EQ(e->QueryIntAttribute("marginw", &tracking), TIXML_SUCCESS);
        const std::string& glyphs = File(std::string("fonts\\") + e->Attribute("fnt"));
        ASSERT_EQ(glyphs.size(), 2048u);
        Picture pic;
        ASSERT_TRUE(DecodePng(File(std::string("fonts\\") + e->Attribute("tex")), &pic));
        auto u16 = [&](int rec, int k) {
            const auto* p = reinterpret_cast<const uint8_t*>(glyphs.data()) + rec * 8 + k * 2;
            return static_cast<int>(p[0] | (p[1] << 8));
        };
        auto alpha = [&](int x, int y) { return pic.rgba[(static_cast<size_t>(y) * pic.w + x) * 4 + 3]; };
        // The first and last cell columns that hold ink of at least the given opacity; -1 when none.
        auto inkColumns = [&](int rec, int threshold, int* first, int* last) {
            *first = *last = -1;
            for (int x = 0; x < u16(rec, 2); ++x)
                for (int y = 0; y < u16(rec, 3); ++y)
                    if (alpha(u16(rec, 0) + x, u16(rec, 1) + y) > threshold) {
                        if (*first < 0) *first = x;
                        *last = x;
                    }
        };
        int inked = 0;
        for (int rec = 0; rec < 221; ++rec) {
            const int w = u16(rec, 2);
            if (w == 0 || u16(rec, 3) == 0) continue;
            SCOPED_TRACE("code " + std::to_string(rec + 33));
            EXPECT_GT(w + tracking, 0) << "the pen would not move on";
            int first = 0, last = 0;
            inkColumns(rec, 0, &first, &last);
            if (first < 0) continue;
            ++inked;
            // Ink that reached the edge of its rectangle was cut there.
            EXPECT_GT(first, 0) << "ink cut on the left";
            EXPECT_LT(last, w - 1) << "ink cut on the right";
        }
        EXPECT_GT(inked, 150);
        if (name == "FONT_text_italic") {
            // The story font: the italic f's hook reaches over the next letter's place, as the
            // face draws it, instead of pushing that letter a whole hook's width away.
            int first = 0, last = 0;
            inkColumns('f' - 33, 128, &first, &last);
            EXPECT_GE(last, u16('f' - 33, 2) + tracking) << "the f steps past its own hook";
        }
    }
    EXPECT_GE(fonts, 7);
}

TEST_F(ContentGen, MusicIsStereo16Bit44kAndLoopsOnChunkBoundaries) {
    for (const char* name : {"menu", "mustrack1", "mustrack2", "mustrack3", "mustrack4", "silence", "outro"}) {
        SCOPED_TRACE(name);
        Pcm pcm;
        ASSERT_TRUE(DecodeOgg(File(std::string("music\\") + name + ".ogg"), &pcm));
        EXPECT_EQ(pcm.channels, 2);
        EXPECT_EQ(pcm.rate, 44100);
        const size_t frames = pcm.samples.size() / 2;
        EXPECT_GE(frames, 20u * 44100);
        EXPECT_LE(frames, 60u * 44100);
        // The player appends silence up to the next half-second chunk: a whole number of chunks
        // keeps the loop in time.
        EXPECT_EQ(frames % 22050, 0u);
        int peak = 0;
        for (int16_t v : pcm.samples) peak = std::max(peak, std::abs(int(v)));
        if (std::string(name) == "silence") {
            EXPECT_EQ(peak, 0);
            continue;
        }
        EXPECT_GT(peak, 8000) << "too quiet";
        EXPECT_LT(peak, 32767) << "clipped";
    }
}

TEST_F(ContentGen, EveryListedEffectDecodesAndEveryEffectIsListed) {
    TiXmlDocument doc;
    doc.Parse(File("sound\\volumes.xml").c_str());
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    std::vector<std::string> listed;
    for (TiXmlElement* e = doc.FirstChildElement("Sample"); e; e = e->NextSiblingElement("Sample")) {
        const char* file = e->Attribute("file");
        double volume = -1;
        ASSERT_TRUE(file);
        ASSERT_EQ(e->QueryDoubleAttribute("volume", &volume), TIXML_SUCCESS) << file;
        EXPECT_GT(volume, 0.0) << file;
        EXPECT_LE(volume, 1.0) << file;  // above 1 would ask the device for gain
        EXPECT_LT(std::strlen(file), 100u) << file;
        listed.push_back(file);
    }
    EXPECT_LE(listed.size(), 200u);
    size_t effects = 0;
    for (const auto& [name, bytes] : s_files) {
        if (name.rfind("sound\\", 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".ogg") != 0) continue;
        ++effects;
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(listed.begin(), listed.end(), name.substr(6)), listed.end());
        Pcm pcm;
        ASSERT_TRUE(DecodeOgg(bytes, &pcm));
        EXPECT_TRUE(pcm.channels == 1 || pcm.channels == 2);
        EXPECT_GT(pcm.samples.size(), 1000u);
        int peak = 0;
        for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 4000) << "silent";
    }
    EXPECT_EQ(effects, listed.size());
    for (const char* needed : {"mouse_click.ogg", "coin_taken.ogg", "ambient1.ogg", "LevelCompleteFanfares.ogg"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), needed), listed.end()) << needed;
}

TEST_F(ContentGen, PackedDataComesBackThroughTheGamesPackReader) {
    ASSERT_TRUE(fs::exists(kPackData)) << kPackData << " is not built";
    const std::string out = TestTempDir("contentgen_pack") + "/data.bin";
    ASSERT_EQ(RunTool(kPackData + " " + s_dirA + " " + out), 0);
    CDataPack pack;
    ASSERT_TRUE(pack.OpenFile(out));
    EXPECT_EQ(pack.GetDirectory().size(), s_files.size());
    for (const auto& [name, bytes] : s_files) {
        uint32_t size = 0;
        void* data = pack.Load(name.c_str(), &size);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_EQ(size, bytes.size()) << name;
        EXPECT_TRUE(size == bytes.size() && std::memcmp(data, bytes.data(), size) == 0) << name;
        std::free(data);
    }
}

}  // namespace

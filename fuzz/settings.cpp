// Settings.dat on arbitrary bytes, read and written back the way the game does it (the ini module
// under CSettings). The values must come out in range, saving must keep every key the game does
// not own, the game's own keys must read back as written, and saving again must change nothing.
#include "app/CSettings.h"
#include "engine/IniFile.h"
#include "framework/Globals.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Names the broken check in the crash report.
[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    std::abort();
}

std::string MakeFolder() {
    // tmpfs when there is one: every save syncs the file.
    std::string base = "/dev/shm";
    std::ifstream probe(base);
    if (!probe) base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    std::string templ = base + "/bm_fuzz_settings.XXXXXX";
    if (!mkdtemp(&templ[0])) Fail(__LINE__);
    static std::string made = templ;
    std::atexit([] {
        std::remove((made + "/Settings.dat").c_str());
        rmdir(made.c_str());
    });
    return templ + "/";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) Fail(__LINE__);
}

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    const size_t a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

// Section and key names that appear in the text: lookups only, so a rough cut is enough.
std::vector<std::pair<std::string, std::string>> Names(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string section;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && out.size() < 200) {
        const std::string t = Trim(line);
        if (t.size() >= 2 && t[0] == '[' && t.find(']') != std::string::npos) {
            section = Trim(t.substr(1, t.find(']') - 1));
        } else if (t.find('=') != std::string::npos) {
            out.emplace_back(section, Trim(t.substr(0, t.find('='))));
        }
    }
    return out;
}

const char* const kGameKeys[][2] = {
    {"Audio", "SoundVol"},       {"Audio", "MusicVol"},       {"Graphics", "VideoModeW"},
    {"Graphics", "VideoModeH"},  {"Graphics", "Fullscreen"},  {"Graphics", "Widescreen"},
    {"Graphics", "CustomCursor"},
};

bool GameKey(const std::string& section, const std::string& key) {
    for (const auto& k : kGameKeys)
        if (strcasecmp(section.c_str(), k[0]) == 0 && strcasecmp(key.c_str(), k[1]) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = MakeFolder();
    const std::string input((const char*)data, size);
    const std::string path = folder + "Settings.dat";
    WriteAll(path, input);

    CSettings s;
    s.SetFolder(folder);
    s.MakePath();
    if (s.path != path) Fail(__LINE__);
    s.Load();
    if (s.SoundVol < 0 || s.SoundVol > 100 || s.MusicVol < 0 || s.MusicVol > 100) Fail(__LINE__);
    if (s.Fullscreen > 1 || s.Widescreen > 1 || s.CustomCursor > 1) Fail(__LINE__);
    if (g_SettingsValues.soundVolume != s.SoundVol || g_SettingsValues.musicVolume != s.MusicVol) Fail(__LINE__);
    if (!s.Save()) Fail(__LINE__);

    const std::string saved = ReadAll(path);
    IniFile before, after;
    before.Parse(input);
    after.Parse(saved);
    const int expected[] = {s.SoundVol,   s.MusicVol,   s.VideoModeW,  s.VideoModeH,
                            s.Fullscreen, s.Widescreen, s.CustomCursor};
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        std::string text;
        if (!after.Get(kGameKeys[i][0], kGameKeys[i][1], &text) || IniFile::LeadingInt(text) != expected[i])
            Fail(__LINE__);
    }
    // Whatever else the file held reads the same after the game saved it.
    for (const auto& n : Names(input)) {
        if (GameKey(n.first, n.second)) continue;
        const char* missing = "\x01missing";
        if (before.GetString(n.first.c_str(), n.second.c_str(), missing) !=
            after.GetString(n.first.c_str(), n.second.c_str(), missing))
            Fail(__LINE__);
    }

    // The saved file loads to the same values, and saving it again writes the same bytes.
    CSettings t;
    t.SetFolder(folder);
    t.MakePath();
    t.Load();
    if (t.SoundVol != s.SoundVol || t.MusicVol != s.MusicVol || t.Fullscreen != s.Fullscreen ||
        t.Widescreen != s.Widescreen || t.CustomCursor != s.CustomCursor)
        Fail(__LINE__);
    if (!t.Save()) Fail(__LINE__);
    // A stray carriage return before a line end is part of its line and loses one per round trip
    // (values are trimmed, so nothing reads differently); without any the bytes stay the same.
    const std::string again = ReadAll(path);
    if (input.find('\r') == std::string::npos && again != saved) Fail(__LINE__);
    IniFile third;
    third.Parse(again);
    for (const auto& n : Names(saved)) {
        const char* missing = "\x01missing";
        if (third.GetString(n.first.c_str(), n.second.c_str(), missing) !=
            after.GetString(n.first.c_str(), n.second.c_str(), missing))
            Fail(__LINE__);
    }
    std::remove(path.c_str());
    return 0;
}

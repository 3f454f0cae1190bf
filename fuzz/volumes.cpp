// The sound-volume table "sound\volumes.xml" on arbitrary bytes, read by a sound manager over a
// mixer without a device. The table must hold exactly the rows that fit, and an effect loaded
// under a listed name must take the first matching row's factor (1.0 when none); a few of them
// are then played and mixed.
#include "engine/platform/Mixer.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/sound/CSoundManager.h"
#include "tests/support/FakePyx.h"

#include <tinyxml.h>

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Names the broken check in the crash report.
[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    std::abort();
}

void Quiet(const char*, const char*) {}

// A short mono Ogg Vorbis clip from the unit tests' fixtures.
std::string Clip() {
    std::string dir = __FILE__;
    dir.resize(dir.find_last_of('/'));
    std::ifstream in(dir + "/../tests/framework/fixtures/sound_mono22k.ogg", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Row {
    std::string file;
    float volume;
};

struct Env {
    FakePyx pyx;
    CResourceManager resources;
    std::string clip;
    Env() {
        g_pPyx = &pyx;
        g_pResourceManager = &resources;
        plat::SetMessageBoxHook(Quiet);
        clip = Clip();
        if (clip.empty()) {
            std::fprintf(stderr, "volumes: the test clip is missing\n");
            std::abort();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env* env = new Env;
    FakePyx& pyx = env->pyx;
    const std::string text((const char*)data, size);
    pyx.files.clear();
    pyx.files["sound\\volumes.xml"] = text;

    // The rows the table should keep, read on their own.
    TiXmlDocument doc;
    const bool parses = ParseXmlText(doc, text.c_str(), "sound\\volumes.xml") && doc.FirstChildElement();
    std::vector<Row> rows;
    if (parses) {
        for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* file = e->Attribute("file");
            double volume = 0;
            if (e->ValueStr() != "Sample" || !file || e->QueryDoubleAttribute("volume", &volume) != TIXML_SUCCESS)
                continue;
            if (rows.size() >= CSoundManager::MAX_VOLUME_ENTRIES) break;
            if (std::strlen(file) >= sizeof(CSoundManager::VolumeEntry::file)) continue;
            rows.push_back({file, (float)volume});
        }
    }

    plat::Mixer mixer;
    CSoundManager sound;
    if (!sound.Init(&mixer)) Fail(__LINE__);   // reads the table itself
    if (sound.GetVolumeRowCount() != (int)rows.size()) Fail(__LINE__);
    if (sound.LoadVolumes() != parses) Fail(__LINE__);
    if (sound.GetVolumeRowCount() != (int)rows.size()) Fail(__LINE__);

    // Effects under the first few listed names, and one under a name that is not listed.
    std::vector<std::string> names;
    for (const Row& r : rows) {
        bool seen = false;   // the effect cache finds names regardless of case
        for (const std::string& n : names) seen = seen || strcasecmp(n.c_str(), r.file.c_str()) == 0;
        if (!seen && !r.file.empty()) names.push_back(r.file);
        if (names.size() == 6) break;
    }
    names.push_back("not listed.ogg");
    for (const std::string& n : names) pyx.files["sound\\" + n] = env->clip;
    std::vector<int16_t> out(2 * 2048);
    for (const std::string& n : names) {
        CSoundEffect* e = sound.GetSound(n.c_str());
        if (!e) Fail(__LINE__);
        float want = 1.0f;
        for (const Row& r : rows)
            if (r.file == n) {
                want = r.volume;
                break;
            }
        const float got = e->GetVolumeFactor();
        if (!(got == want || (got != got && want != want))) Fail(__LINE__);
        e->Play(0, 1.0);
        mixer.Mix(out.data(), 512);
        e->Stop();
    }
    sound.ApplySettingsVolumes();
    mixer.Mix(out.data(), 512);
    sound.Shutdown();
    env->resources.Clear();
    pyx.loadedFiles.clear();
    pyx.log.clear();
    return 0;
}

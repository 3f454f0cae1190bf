// The logo folder on arbitrary contents: the input is a list of files (name, bytes) written into
// a folder of its own, which the logo screen searches for "*.png" and "*.jpg" pictures, decodes
// through the engine's decoders, sorts and shows one by one. Any names (bytes that are not
// UTF-8, letter case clashes, backslashes) and any bytes: no crash, every logo shown has a live
// picture, the list is sorted, and every picture goes back exactly once (the fake engine aborts
// on a double free or a draw with a freed texture).
#include "app/CLogoGUI.h"
#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pictures are read from the folder and decoded as the engine does.
struct DecodingPyx : FakePyx {
    std::string folder;   // ends with '/'
    pyxTexture Texture_Load(const char* filename, uint32_t, bool) override {
        std::string name = filename ? filename : "";
        if (name.compare(0, 5, "logo\\") != 0) return 0;
        name = plat::Cp1252ToUtf8(name.substr(5));
        for (char& c : name)
            if (c == '\\') c = '/';
        std::ifstream in(folder + name, std::ios::binary);
        if (!in) return 0;
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string bytes = ss.str();
        int w = 0, h = 0;
        std::vector<uint32_t> argb;
        if (!plat::DecodeImage(bytes.data(), bytes.size(), &w, &h, &argb)) return 0;
        return AddTexture(w, h, filename);
    }
};

void EmptyFolder(const std::string& folder) {
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") unlink((folder + n).c_str());
        }
        closedir(d);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        char tmpl[] = "/tmp/fuzz_logos_XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) abort();
        return std::string(made) + "/";
    }();
    EmptyFolder(folder);

    // Records: name length (1 byte), name, data length (2 bytes, little-endian), data; the low
    // bit of the name length picks the extension added to the name (".png" or ".jpg").
    size_t at = 0;
    for (int files = 0; files < 8 && at < size; ++files) {
        const size_t nameLength = data[at] >> 1;
        const char* ext = (data[at] & 1) ? ".jpg" : ".png";
        ++at;
        if (at + nameLength + 2 > size) break;
        std::string name(reinterpret_cast<const char*>(data + at), nameLength);
        at += nameLength;
        size_t dataLength = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        if (dataLength > size - at) dataLength = size - at;
        for (char& c : name)
            if (c == '/' || c == '\0') c = '_';
        name += ext;
        if (name == "." || name == "..") continue;
        std::ofstream(folder + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data + at), (std::streamsize)dataLength);
        at += dataLength;
    }

    DecodingPyx pyx;
    pyx.folder = folder;
    g_pPyx = &pyx;
    {
        CResourceManager resources;
        g_pResourceManager = &resources;
        {
            CLogoWidget logo;
            logo.folder = folder;
            logo.SetRect(0, 0, 1024, 768);
            logo.LoadLogoFolder();
            for (size_t i = 0; i < logo.logos.size(); ++i) {
                if (!logo.logos[i]->sprite || !pyx.textures.count(logo.logos[i]->sprite->texture)) abort();
                if (i > 0 && CLogoWidget::LogoEntry::LessByName(logo.logos[i], logo.logos[i - 1])) abort();
            }
            logo.state = logo.logos.empty() ? CLogoWidget::STATE_MAKER_IN : CLogoWidget::STATE_LOGO_IN;
            for (int frame = 0; frame < 4000 && logo.state != CLogoWidget::STATE_FINISHED; ++frame) {
                logo.Update(0.05f, true);
                logo.Render();
                pyx.ResetDrawing();
            }
            if (logo.state != CLogoWidget::STATE_FINISHED) abort();
        }
        if (!pyx.textures.empty()) abort();   // every logo picture went back
        resources.Clear();
        g_pResourceManager = nullptr;
    }
    g_pPyx = nullptr;
    return 0;
}

// Data names on arbitrary bytes, through the engine's own Resource_Load over a real folder: a game
// folder with a few files, and beside it a file that no data name may reach. Whatever the name,
// the result is null or one of the game folder's files, a name is read from the disk only when it
// is relative with no ".." and no empty part, and making a path of it is safe.
#include "engine/PYX_Impl.h"
#include "engine/CDataPack.h"
#include "engine/platform/Files.h"
#include "fuzz/fuzz_check.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

const char* const kOutside = "outside the game folder";

void Write(const std::string& path, const char* text) { std::ofstream(path, std::ios::binary) << text; }

struct Env {
    PYX_Impl* pyx = nullptr;
    std::string root;
    Env() {
        const char* tmp = std::getenv("BM_TEST_TMP");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/data_names.XXXXXX";
        std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
        if (!mkdtemp(&pattern[0])) std::abort();
        root = pattern;
        const std::string game = root + "/game";
        mkdir(game.c_str(), 0700);
        mkdir((game + "/sub").c_str(), 0700);
        mkdir((game + "/Sub2").c_str(), 0700);
        Write(root + "/outside.txt", kOutside);
        Write(game + "/a.txt", "a");
        Write(game + "/sub/b.txt", "b");
        Write(game + "/Sub2/C.TXT", "c");
        pyx = static_cast<PYX_Impl*>(pyxCreate(PYX_VERSION));
        pyx->szAppPath = game + "/";
        g_pDataPack = nullptr;
    }
    ~Env() {
        pyx->Release();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// The same rule, written out another way: split at both separators, no part empty or "..".
bool Contained(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env env;
    const std::string name(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(plat::IsContainedName(name.c_str()) == Contained(name));
    uint32_t got = 0;
    char* bytes = static_cast<char*>(env.pyx->Resource_Load(name.c_str(), &got));
    if (bytes) {
        FUZZ_CHECK(Contained(name));
        const std::string text(bytes, got);
        FUZZ_CHECK(text == "a" || text == "b" || text == "c");
        env.pyx->Resource_Free(bytes);
    }
    env.pyx->Resource_MakePath(name.c_str());
    return 0;
}

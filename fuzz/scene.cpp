// The binary scene parser on arbitrary bytes: it must never read outside the buffer, and a scene
// it accepts must only refer to records and vertices it holds.
#include "framework/scene/CScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

static void Check(const CScene& s)
{
    for (const CScene::Mesh* m : s.meshes) {
        if (std::find(s.textures.begin(), s.textures.end(), m->texture) == s.textures.end())
            abort();
        for (uint16_t i : m->indices)
            if (i >= m->vertices.size())
                abort();
    }
    for (const CScene::Track* t : s.tracks) {
        if (t->keys.empty() || std::find(s.meshes.begin(), s.meshes.end(), t->mesh) == s.meshes.end())
            abort();
    }
    if (s.mode > 2)
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so any read past the end is caught.
    std::vector<uint8_t> copy(data, data + size);
    for (int version : {2, 1}) {
        CScene s;
        const uint8_t* p = copy.data();
        size_t left = copy.size();
        if (s.Parse(&p, &left, version) == 0) {
            if (left > size || p != copy.data() + (size - left))
                abort();
            Check(s);
        } else if (!s.meshes.empty() || !s.textures.empty() || !s.tracks.empty()) {
            abort();
        }
    }
    return 0;
}

/*
 * Reads a 3D scene from a block of bytes and manages the device objects needed to draw it. Parse
 * builds textures, then meshes, then tracks, because each later kind refers to an earlier one by
 * index. CreateTextures then loads the pictures and fills the vertex and index buffers, and
 * ReleaseDeviceObjects gives these back while keeping the parsed records, so CreateTextures can
 * run again. The scene owns its records through the three lists; the pointers between records are
 * plain references.
 */
#include "framework/scene/CScene.h"

#include "framework/scene/CSprite.h"

#include <cstring>

namespace {

// Bounds-checked little-endian reader over the file's bytes.
struct Reader {
    // p and left move together. They are a copy of the caller's position, which Parse updates only
    // on success.
    const uint8_t* p;
    size_t left;

    bool Has(size_t n) const { return n <= left; }
    bool U32(uint32_t* out)
    {
        if (!Has(4))
            return false;
        *out = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
        p += 4;
        left -= 4;
        return true;
    }
    // A count in 1..max (or lo..max), checked against what is left: count x recordSize bytes
    // must still be there, so a bad count never drives a large allocation.
    bool Count(uint32_t* out, uint32_t lo, uint32_t max, size_t recordSize)
    {
        if (!U32(out) || *out < lo || *out > max)
            return false;
        return Has((size_t)*out * recordSize);
    }
    // Makes no check of its own: the caller must have passed Has or Count for at least n bytes.
    void Bytes(void* dst, size_t n)
    {
        std::memcpy(dst, p, n);
        p += n;
        left -= n;
    }
    bool Matrix(pyxMatrix* m)
    {
        if (!Has(64))
            return false;
        Bytes(m->m, 64);
        return true;
    }
};

}  // namespace

CScene::CScene() {}

CScene::~CScene()
{
    // Must come first, since it walks the records to find the buffers and pictures to give back.
    ReleaseDeviceObjects();
    DeleteRecords();
}

void CScene::DeleteRecords()
{
    for (Mesh* m : meshes)
        delete m;
    for (Texture* t : textures)
        delete t;
    for (Track* t : tracks)
        delete t;
    // Emptying the lists makes a repeated call harmless, as when the destructor follows a failed
    // Parse.
    meshes.clear();
    textures.clear();
    tracks.clear();
}

// Returns 0 and moves data and left past the scene, or returns -1 and leaves both as they were.
// Once the arguments pass the null check the old scene is dropped, even if the new bytes turn out
// to be bad.
int CScene::Parse(const uint8_t** data, size_t* left, int version)
{
    // Matrices are copied straight from the bytes, so their size in memory has to match the
    // file's.
    static_assert(sizeof(pyxMatrix) == 64, "matrices are 64 bytes");
    if (!data || !*data || !left)
        return -1;
    ReleaseDeviceObjects();
    DeleteRecords();

    Reader r{*data, *left};
    uint32_t n = 0;
    bool ok = true;

    auto fail = [&]() {
        DeleteRecords();
        frames = 0;
        mode = 0;
        return -1;
    };

    if (!r.U32(&frames))
        return fail();
    // Only version 2 and later carry a mode, which must be 0, 1 or 2.
    if (version >= 2) {
        if (!r.U32(&mode) || mode > 2)
            return fail();
    }
    if (!r.Matrix(&matrices[0]) || !r.Matrix(&matrices[1]))
        return fail();

    // Textures: alpha list, then the picture name.
    if (!r.Count(&n, 1, kMaxCount, 12))
        return fail();
    textures.reserve(n);
    for (uint32_t i = 0; i < n && ok; ++i) {
        Texture* t = new Texture;
        t->owner = this;
        // The record joins the list before the rest of it is read, so a failure halfway still lets
        // fail() delete it. Meshes and tracks do the same.
        textures.push_back(t);
        uint32_t alphaCount = 0, nameLen = 0;
        if (!r.Count(&alphaCount, 1, kMaxCount, 8)) {
            ok = false;
            break;
        }
        t->alphas.resize(alphaCount);
        r.Bytes(t->alphas.data(), (size_t)alphaCount * 8);
        if (!r.Count(&nameLen, 0, kMaxNameLength, 1)) {
            ok = false;
            break;
        }
        // The name has no terminator in the file, so its length is passed along. A length of 0 is
        // accepted.
        t->name.assign((const char*)r.p, nameLen);
        r.p += nameLen;
        r.left -= nameLen;
    }
    if (!ok)
        return fail();

    // Meshes: vertices, triangle-list indices, texture index.
    if (!r.Count(&n, 1, kMaxCount, 4 + 24 + 4 + 2 + 4))
        return fail();
    // n was checked against the smallest possible mesh of 38 bytes, with one vertex and one index,
    // so the input's size bounds this reservation.
    meshes.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        Mesh* m = new Mesh;
        m->owner = this;
        meshes.push_back(m);
        uint32_t vc = 0, ic = 0, tex = 0;
        if (!r.Count(&vc, 1, kMaxCount, sizeof(Vertex)))
            return fail();
        m->vertices.resize(vc);
        r.Bytes(m->vertices.data(), (size_t)vc * sizeof(Vertex));
        if (!r.Count(&ic, 1, kMaxCount, 2))
            return fail();
        m->indices.resize(ic);
        r.Bytes(m->indices.data(), (size_t)ic * 2);
        // Each index must name a vertex of this mesh: with 4 vertices only 0 to 3 pass.
        for (uint16_t idx : m->indices) {
            if (idx >= vc)
                return fail();
        }
        // The stored number is checked and turned into a pointer, which stays valid because the
        // list holds pointers to separately allocated records.
        if (!r.U32(&tex) || tex >= textures.size())
            return fail();
        m->texture = textures[tex];
    }

    // Tracks: one world matrix per frame, then the mesh index.
    if (!r.Count(&n, 1, kMaxCount, 4 + 64 + 4))
        return fail();
    tracks.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        Track* t = new Track;
        t->owner = this;
        tracks.push_back(t);
        uint32_t kc = 0, mesh = 0;
        if (!r.Count(&kc, 1, kMaxCount, 64))
            return fail();
        t->keys.resize(kc);
        r.Bytes(t->keys.data(), (size_t)kc * 64);
        if (!r.U32(&mesh) || mesh >= meshes.size())
            return fail();
        t->mesh = meshes[mesh];
    }

    currentFrame = 0;
    *data = r.p;
    *left = r.left;
    return 0;
}

// Past the end of the list the last alpha holds: with 3 entries, frame 7 uses entry 2. An empty
// list counts as opaque.
double CScene::TextureAlpha(const Texture& tex) const
{
    if (tex.alphas.empty())
        return 1.0;
    size_t i = currentFrame < tex.alphas.size() ? currentFrame : tex.alphas.size() - 1;
    return tex.alphas[i];
}

// Leaves the mesh with both buffers or with neither, and returns -1 in the second case.
int CScene::CreateBuffers(pyxDirectDevice* dev, Mesh* mesh)
{
    if (!dev || !mesh)
        return -1;
    // Without a picture the coordinates keep the full 0 to 1 range. With tu0 = 0.25 and tu1 =
    // 0.75, a u of 1 becomes 0.75. The result is baked into the buffer, so the picture should be
    // loaded first.
    float tu0 = 0, tv0 = 0, tu1 = 1, tv1 = 1;
    if (mesh->texture && mesh->texture->picture) {
        const CSprite* s = mesh->texture->picture;
        tu0 = s->tu0;
        tv0 = s->tv0;
        tu1 = s->tu1;
        tv1 = s->tv1;
    }
    std::vector<pyxVertex> v(mesh->vertices.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Vertex& src = mesh->vertices[i];
        v[i].x = src.x;
        v[i].y = src.y;
        v[i].z = src.z;
        v[i].col = src.diffuse;
        // Into the picture's own rectangle (padded textures, texture-pack sub-rectangles).
        v[i].tx = tu0 + (tu1 - tu0) * src.u;
        v[i].ty = tv0 + (tv1 - tv0) * src.v;
    }
    mesh->vertexBuffer = dev->CreateVertexBuffer(v.data(), (int)v.size());
    mesh->indexBuffer = dev->CreateIndexBuffer(mesh->indices.data(), (int)mesh->indices.size());
    // If one buffer fails the other is given back and both are zeroed; CreateTextures skips a mesh
    // that has either, so this lets a later call retry.
    if (!mesh->vertexBuffer || !mesh->indexBuffer) {
        if (mesh->vertexBuffer)
            dev->ReleaseBuffer(mesh->vertexBuffer);
        if (mesh->indexBuffer)
            dev->ReleaseBuffer(mesh->indexBuffer);
        mesh->vertexBuffer = mesh->indexBuffer = 0;
        return -1;
    }
    return 0;
}

// Carries on after a failure and returns -1 at the end if a picture or buffer is missing. What
// already exists is kept, so a repeated call fills only the gaps.
int CScene::CreateTextures(pyxDirectDevice* dev)
{
    if (!dev)
        return -1;
    // Remembered because ReleaseDeviceObjects must return the buffers to the device that made
    // them.
    device = dev;
    int result = 0;
    for (Texture* t : textures) {
        if (!t->picture && textureManager)
            t->picture = textureManager->LoadTexture(t->name.c_str(), 0);
        if (!t->picture)
            result = -1;
    }
    for (Mesh* m : meshes) {
        if (m->vertexBuffer || m->indexBuffer)
            continue;
        if (CreateBuffers(dev, m) != 0)
            result = -1;
    }
    return result;
}

// Without a device there is nothing to give buffers back to, so the handles are just zeroed. A
// second call finds everything cleared and does nothing more.
void CScene::ReleaseDeviceObjects()
{
    for (Mesh* m : meshes) {
        if (device) {
            if (m->vertexBuffer)
                device->ReleaseBuffer(m->vertexBuffer);
            if (m->indexBuffer)
                device->ReleaseBuffer(m->indexBuffer);
        }
        m->vertexBuffer = m->indexBuffer = 0;
    }
    for (Texture* t : textures) {
        if (t->picture && textureManager)
            textureManager->ReleaseTexture(t->picture);
        t->picture = nullptr;
    }
    // Cleared last, since the mesh loop above still needs it.
    device = nullptr;
}

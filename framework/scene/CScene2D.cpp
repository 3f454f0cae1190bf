/*
 * Draws a parsed scene flat onto the logical screen and steps its animation. Load reads the file,
 * lets Parse fill the lists, works out mode and frame count for old versions, then makes the
 * device objects inside a direct-access bracket. Render stores the frame number in currentFrame,
 * from which the track choice, the texture alpha and the world matrix all follow. CSceneAnim turns
 * elapsed time into that frame number. Vectors are rows, so the left factor of a matrix product
 * acts first.
 */
#include "framework/scene/CScene2D.h"

#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"
#include "framework/scene/QuadBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

pyxMatrix Identity()
{
    pyxMatrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Row-vector product: a then b.
pyxMatrix Mul(const pyxMatrix& a, const pyxMatrix& b)
{
    pyxMatrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

pyxMatrix Scaling(float sx, float sy, float sz)
{
    pyxMatrix m = Identity();
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[2][2] = sz;
    return m;
}

// Rotation about the y axis for row vectors.
pyxMatrix RotationY(float t)
{
    pyxMatrix m = Identity();
    float c = std::cos(t), s = std::sin(t);
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

}  // namespace

CSprite* CScene2D::CViewerTextureManager::LoadTexture(const char* name, int flag)
{
    // The flag is ignored; the name is taken relative to the scene picture folder.
    if (!g_pResourceManager || !name)
        return nullptr;
    std::string file = std::string("graph\\scene_tex\\") + name;
    return g_pResourceManager->GetSprite(file.c_str(), true);
}

void CScene2D::CViewerTextureManager::ReleaseTexture(CSprite* picture)
{
    // The cache owns the pictures; ReleaseTextures hands them back before the scene goes.
}

CScene2D::CScene2D()
{
    textureManager = new CViewerTextureManager;
}

CScene2D::~CScene2D()
{
    // Runs while the manager still exists. The pointer is then cleared because the base destructor
    // runs after this one and must not find a dangling pointer.
    ReleaseDeviceObjects();
    delete textureManager;
    textureManager = nullptr;
}

int CScene2D::Load(const char* file, int version, int givenMode)
{
    if (!g_pPyx || !file)
        return -1;
    uint32_t size = 0;
    void* bytes = g_pPyx->Resource_Load(file, &size);
    if (!bytes)
        return -1;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    size_t left = size;
    int parsed = Parse(&p, &left, version);
    // Freed before the result is tested, so both outcomes release the bytes; p points into them
    // and is dead from here on.
    g_pPyx->Resource_Free(bytes);
    if (parsed != 0)
        return -1;

    if (version < 2) {
        if (givenMode < 0 || givenMode > 2)
            return -1;
        mode = (uint32_t)givenMode;
        uint32_t longest = 0;
        for (const Track* t : tracks)
            if (t->keys.size() > longest)
                longest = (uint32_t)t->keys.size();
        // In mode 1 each frame has its own track, so 12 tracks make 12 frames. Otherwise the
        // longest track decides: tracks of 30 and 45 keys make 45 frames.
        frames = mode == 1 ? (uint32_t)tracks.size() : longest;
    }

    pyxDirectDevice* dev = nullptr;
    void* vb = nullptr;
    if (!g_pPyx->Gfx_BeginDirectAccess(&dev, &vb) || !dev)
        return -1;
    int result = CreateTextures(dev);
    g_pPyx->Gfx_EndDirectAccess();
    return result;
}

void CScene2D::ReleaseTextures()
{
    for (Texture* t : textures) {
        if (t->picture && g_pResourceManager)
            g_pResourceManager->ReleaseSprite(t->picture);
        // Cleared so that a second call releases nothing twice and Render falls back to texture 0.
        t->picture = nullptr;
    }
}

pyxMatrix CScene2D::ViewMatrix(double x, double y, double angle, bool flip, double scale)
{
    // Scene x runs right, z up; y is depth and is dropped.
    pyxMatrix b{};
    // A scene point (10, 5, 20) drawn at (100, 200) lands on (100 + 10, 200 - 20) = (110, 180).
    b.m[0][0] = 1.0f;
    b.m[2][1] = -1.0f;
    b.m[3][0] = (float)x;
    b.m[3][1] = (float)y;
    b.m[3][3] = 1.0f;
    bool plain = !flip && scale == 1.0;
    // Mirroring is a negative x scale: flip at scale 2 gives the factors (-2, 2, 2).
    float sx = (float)(flip ? -scale : scale);
    pyxMatrix s = Scaling(sx, (float)scale, (float)scale);
    if (angle == 0.0)
        return plain ? b : Mul(s, b);
    if (plain)
        return Mul(RotationY((float)-angle), b);
    // The translation sits only in b, which acts last, so turning, mirroring and scaling all
    // happen about the scene's own origin.
    return Mul(Mul(RotationY((float)angle), s), b);
}

std::vector<size_t> CScene2D::TracksToDraw() const
{
    std::vector<size_t> out;
    switch (mode) {
    case 0:
        for (size_t i = 0; i < tracks.size(); ++i)
            out.push_back(i);
        break;
    case 1:
        // A frame without its own track draws nothing.
        if (currentFrame < tracks.size())
            out.push_back(currentFrame);
        break;
    case 2:
        if (frames != 0) {
            // Tracks lie in blocks of one per frame, one block per layer. With 6 meshes and 3
            // frames there are 2 layers, and frame 1 draws tracks 1 and 4. The count comes from
            // the meshes, so each index is still checked against the tracks.
            size_t n = meshes.size() / frames;
            for (size_t k = 0; k < n; ++k) {
                size_t i = (size_t)currentFrame + k * frames;
                if (i < tracks.size())
                    out.push_back(i);
            }
        }
        break;
    default:
        break;
    }
    return out;
}

void CScene2D::Render(uint32_t frame, double alpha, double x, double y, double angle, bool flip,
                      double scale)
{
    currentFrame = frame;
    if (!g_pPyx)
        return;
    pyxDirectDevice* dev = nullptr;
    void* vb = nullptr;
    if (!g_pPyx->Gfx_BeginDirectAccess(&dev, &vb) || !dev)
        return;
    dev->SaveState();
    dev->SetTransform(PYX_TRANSFORM_VIEW, ViewMatrix(x, y, angle, flip, scale));

    for (size_t i : TracksToDraw()) {
        const Track* t = tracks[i];
        const Mesh* m = t->mesh;
        // The test for empty keys matters below, where size() - 1 would wrap round.
        if (!m || !m->vertexBuffer || !m->indexBuffer || t->keys.empty())
            continue;
        double a = (m->texture ? TextureAlpha(*m->texture) : 1.0) * alpha;
        // An alpha of 0.5 becomes byte 128, hence a factor of 128 / 255, about 0.502.
        if (a == 1.0) {
            dev->SetAlphaFactor(1.0f);
        } else {
            // The factor is one byte, as the texture factor of the device is.
            dev->SetAlphaFactor((float)(AlphaToByte(a) / 255.0));
        }
        // A track shorter than the scene holds its last matrix: with 10 keys, frame 15 uses key 9.
        size_t key = currentFrame < t->keys.size() ? currentFrame : t->keys.size() - 1;
        dev->SetTransform(PYX_TRANSFORM_WORLD, t->keys[key]);
        dev->SetTexture(m->texture && m->texture->picture ? m->texture->picture->texture : 0);
        dev->DrawIndexedTriangles(m->vertexBuffer, (int)m->vertices.size(), m->indexBuffer,
                                  (int)(m->indices.size() / 3));
    }

    dev->RestoreState();
    g_pPyx->Gfx_EndDirectAccess();
}

void CSceneAnim::SetFPS(double fps)
{
    // A rate of 0 gives a frame time of 0, which Update treats as standing still. Looping is
    // switched back on here, so SetLoop(false) has to come after SetFPS.
    frameTime = fps == 0.0 ? 0.0 : 1.0 / fps;
    frame = 0;
    time = 0.0;
    loop = 1;
}

void CSceneAnim::SetLoop(bool on)
{
    loop = on ? 1 : 0;
}

void CSceneAnim::Update(double dt)
{
    // Written as a negated comparison so that a NaN frame time stops here too; a non-finite dt
    // would spoil the stored time for good.
    if (!scene || !(frameTime > 0.0) || !std::isfinite(dt))
        return;
    int count = (int)scene->GetFrameCount();
    if (count <= 0)
        return;
    time += dt;
    if (time >= frameTime * 1024.0) {
        // A long stall: skip whole frames at once instead of stepping through them.
        double steps = std::floor(time / frameTime);
        time -= steps * frameTime;
        if (time < 0.0)
            time = 0.0;
        if (frame < 0)
            frame = 0;
        if (loop) {
            // A frame beyond the end, as after a change to a shorter scene, wraps to 0 and uses up
            // one step, just as the loop below does.
            if (frame >= count) {
                frame = 0;
                steps -= 1.0;
            }
            // With 30 frames, frame 28 and 1025 steps: 1025 mod 30 is 5, and 33 mod 30 gives frame
            // 3.
            frame = (int)((frame + (long long)std::fmod(steps, (double)count)) % count);
        } else {
            double last = (double)(count - 1);
            // The minimum is taken in double, before the cast, so a huge step count cannot
            // overflow int.
            frame = (int)std::min(last, (double)frame + steps);
        }
        return;
    }
    // The remainder carries over: at 0.04 s per frame, 0.1 s advances two frames and keeps 0.02 s.
    while (time >= frameTime) {
        ++frame;
        time -= frameTime;
        if (frame >= count)
            frame = loop ? 0 : count - 1;
    }
}

void CSceneAnim::Render(double alpha, double x, double y, double angle, double scale)
{
    if (alpha == 0.0 || !scene)
        return;
    scene->Render((uint32_t)(frame < 0 ? 0 : frame), alpha, x, y, angle, flip != 0, scale);
}

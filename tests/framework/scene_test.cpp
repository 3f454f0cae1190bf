/*
 * Tests scene parsing, loading, rendering and frame stepping without a real device. A writer
 * builds scene files in memory and remembers the offset of each field, so a test can damage one
 * field of an otherwise valid file. Parsing tests feed the bytes straight to CScene, while the
 * others load them through the fake engine and a resource cache installed as the global one. Each
 * key's translation encodes its key and track number, so the draws recorded by the fake device
 * show which key of which track was used.
 */
#include "framework/scene/CScene2D.h"

#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Writes a scene file and remembers where each named field starts.
struct SceneWriter {
    std::string bytes;
    // Offsets stay right only while no bytes before the field are removed or inserted.
    std::map<std::string, size_t> at;

    void Mark(const std::string& name) { at[name] = bytes.size(); }
    void U32(uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void U16(uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); }
    void F32(float v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void F64(double v) { bytes.append(reinterpret_cast<const char*>(&v), 8); }
    void Matrix(float tx, float ty)
    {
        // The translation fills m[3][0] and m[3][1], the two elements the render tests read back.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
        bytes.append(reinterpret_cast<const char*>(m), 64);
    }
    // Overwrites four bytes in place, so the file keeps its length and the later records keep
    // their offsets. An unknown field name makes at() throw instead of changing some other byte.
    void Patch(const std::string& field, uint32_t v) { std::memcpy(&bytes[at.at(field)], &v, 4); }
};

struct TrackSpec {
    uint32_t keys;
    uint32_t mesh;
};

// frames 10; textures "a.png" (alphas 1, 0.5) and "b.png" (alpha 1); meshes of one triangle each
// on texture 0, 1, 0, ...; tracks as given, key k translated by (k, 100 x track).
SceneWriter MakeScene(uint32_t frames, uint32_t mode, uint32_t meshCount, const std::vector<TrackSpec>& tracks)
{
    SceneWriter w;
    w.Mark("frames");
    w.U32(frames);
    w.Mark("mode");
    w.U32(mode);
    w.Mark("matrices");
    // Two matrices stand between the mode and the texture count. The tests give them no
    // translation.
    w.Matrix(0, 0);
    w.Matrix(0, 0);
    w.Mark("textureCount");
    w.U32(2);
    const char* names[2] = {"a.png", "b.png"};
    for (int t = 0; t < 2; ++t) {
        std::string p = "tex" + std::to_string(t) + ".";
        w.Mark(p + "alphaCount");
        w.U32(t == 0 ? 2 : 1);
        w.Mark(p + "alphas");
        w.F64(1.0);
        if (t == 0)
            w.F64(0.5);
        w.Mark(p + "nameLength");
        w.U32((uint32_t)strlen(names[t]));
        w.Mark(p + "name");
        w.bytes += names[t];
    }
    w.Mark("meshCount");
    w.U32(meshCount);
    for (uint32_t m = 0; m < meshCount; ++m) {
        std::string p = "mesh" + std::to_string(m) + ".";
        w.Mark(p + "vertexCount");
        w.U32(3);
        w.Mark(p + "vertices");
        const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
        // Vertex v lies at (10v, 0, 5v), so the third one has x = 20. Each vertex takes 24 bytes:
        // three floats, a colour and two texture coordinates.
        for (int v = 0; v < 3; ++v) {
            w.F32((float)v * 10);
            w.F32(0);
            w.F32((float)v * 5);
            w.U32(0xFFFFFFFF);
            w.F32(uv[v][0]);
            w.F32(uv[v][1]);
        }
        w.Mark(p + "indexCount");
        w.U32(3);
        w.Mark(p + "indices");
        w.U16(0);
        w.U16(1);
        w.U16(2);
        w.Mark(p + "texture");
        w.U32(m % 2);
    }
    w.Mark("trackCount");
    w.U32((uint32_t)tracks.size());
    for (size_t t = 0; t < tracks.size(); ++t) {
        std::string p = "track" + std::to_string(t) + ".";
        w.Mark(p + "keyCount");
        w.U32(tracks[t].keys);
        w.Mark(p + "keys");
        // In a recorded draw, x then names the key and y / 100 the track.
        for (uint32_t k = 0; k < tracks[t].keys; ++k)
            w.Matrix((float)k, 100.0f * t);
        w.Mark(p + "mesh");
        w.U32(tracks[t].mesh);
    }
    // Marks the length of the complete scene. A file cut anywhere before this point is incomplete.
    w.Mark("end");
    return w;
}

SceneWriter DefaultScene()
{
    // Track 1 has only 5 keys for 10 frames, so later frames show what happens when a track runs
    // out of keys.
    return MakeScene(10, 0, 2, {{10, 0}, {5, 1}});
}

int ParseBytes(CScene& s, const std::string& bytes, int version = 2)
{
    // Parse moves the pointer and lowers the count. Both are locals here, so a test that needs the
    // rest must call Parse itself.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t left = bytes.size();
    return s.Parse(&p, &left, version);
}

// Puts a fake engine and a private cache in place for one test. The fake is declared before the
// cache, so the cache is destroyed first and can still give its textures back. Scenes declared
// after the environment go before either of them.
struct SceneEnv {
    ScopedFakePyx pyx;
    CResourceManager cache;
    CResourceManager* previous;

    SceneEnv() : previous(g_pResourceManager)
    {
        // Scene loading finds its pictures through this global, so it must point to the test's
        // cache before any Load.
        g_pResourceManager = &cache;
        pyx->textureSizes["graph\\scene_tex\\a.png"] = {48, 24};
        pyx->textureSizes["graph\\scene_tex\\b.png"] = {16, 16};
    }
    // The body runs before the members are destroyed, so the global stops pointing to the cache
    // while that still exists.
    ~SceneEnv() { g_pResourceManager = previous; }
    void AddFile(const std::string& name, const std::string& bytes) { pyx->files[name] = bytes; }
};

}  // namespace

TEST(SceneParse, ValidSceneReadsEveryRecord)
{
    SceneWriter w = DefaultScene();
    w.bytes += "trailing bytes are ignored";
    CScene s;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(w.bytes.data());
    size_t left = w.bytes.size();
    ASSERT_EQ(0, s.Parse(&p, &left, 2));
    // Parse stops after the last track and leaves in the count exactly the bytes it did not use.
    EXPECT_EQ(std::strlen("trailing bytes are ignored"), left);
    EXPECT_EQ(10u, s.frames);
    EXPECT_EQ(0u, s.mode);
    ASSERT_EQ(2u, s.textures.size());
    EXPECT_EQ("a.png", s.textures[0]->name);
    EXPECT_EQ((std::vector<double>{1.0, 0.5}), s.textures[0]->alphas);
    ASSERT_EQ(2u, s.meshes.size());
    // The mesh holds the same pointer as the scene's texture list and not a copy of the texture.
    EXPECT_EQ(s.textures[1], s.meshes[1]->texture);
    EXPECT_EQ(20.0f, s.meshes[0]->vertices[2].x);
    ASSERT_EQ(2u, s.tracks.size());
    EXPECT_EQ(5u, s.tracks[1]->keys.size());
    EXPECT_EQ(s.meshes[1], s.tracks[1]->mesh);
    // Track 1 is shifted by 100 x 1 in y, and its key 0 by nothing in x.
    EXPECT_EQ(100.0f, s.tracks[1]->keys[0].m[3][1]);
}

TEST(SceneParse, EveryTruncationIsRejected)
{
    SceneWriter w = DefaultScene();
    // Tries each length from 0 to one byte short of complete, so the cut falls inside every field
    // and between all records.
    for (size_t cut = 0; cut < w.at["end"]; ++cut) {
        CScene s;
        EXPECT_EQ(-1, ParseBytes(s, w.bytes.substr(0, cut))) << "cut at byte " << cut;
        // A rejected file must leave no partly read records in the scene.
        EXPECT_TRUE(s.meshes.empty() && s.textures.empty() && s.tracks.empty());
    }
}

TEST(SceneParse, BadCountsAndIndicesAreRejected)
{
    // Each row spoils one field of a valid scene. Counts of 24000 ask for more than the file
    // holds: 24000 vertices alone need 24000 x 24 = 576000 bytes. The index 2 is the first one
    // past two meshes or textures, and 0xFFFFFFFF would be -1 if it were taken as signed.
    struct Case {
        const char* field;
        uint32_t value;
    } cases[] = {
        {"mode", 3},
        {"textureCount", 0},
        {"textureCount", 24001},
        {"textureCount", 24000},   // fewer bytes left than 24000 textures need
        {"tex0.alphaCount", 0},
        {"tex0.alphaCount", 24001},
        {"tex0.alphaCount", 24000},
        {"tex0.nameLength", 513},
        {"tex1.nameLength", 0xFFFFFFFF},
        {"meshCount", 0},
        {"meshCount", 24001},
        {"meshCount", 24000},
        {"mesh0.vertexCount", 0},
        {"mesh0.vertexCount", 24000},
        {"mesh0.indexCount", 0},
        {"mesh0.indexCount", 24000},
        {"mesh0.texture", 2},
        {"mesh1.texture", 0xFFFFFFFF},
        {"trackCount", 0},
        {"trackCount", 24001},
        {"trackCount", 24000},
        {"track0.keyCount", 0},
        {"track0.keyCount", 24000},
        {"track1.mesh", 2},
    };
    for (const Case& c : cases) {
        // Starts again from a valid scene, so that just one field is wrong in each case.
        SceneWriter w = DefaultScene();
        w.Patch(c.field, c.value);
        CScene s;
        EXPECT_EQ(-1, ParseBytes(s, w.bytes)) << c.field << " = " << c.value;
    }
}

TEST(SceneParse, IndexBeyondTheVerticesIsRejected)
{
    SceneWriter w = DefaultScene();
    uint16_t idx = 3;   // three vertices: 0..2
    // Indices take two bytes each, so an offset of 4 reaches the third. The value 3 is the
    // smallest that is out of range.
    std::memcpy(&w.bytes[w.at["mesh1.indices"] + 4], &idx, 2);
    CScene s;
    EXPECT_EQ(-1, ParseBytes(s, w.bytes));
}

TEST(SceneParse, VersionOneHasNoModeField)
{
    SceneWriter w = DefaultScene();
    // Keeps bytes 0 to 3, the frame count, and leaves out bytes 4 to 7, the mode.
    std::string v1 = w.bytes.substr(0, 4) + w.bytes.substr(8);
    CScene s;
    EXPECT_EQ(0, ParseBytes(s, v1, 1));
    EXPECT_EQ(2u, s.tracks.size());
}

TEST(SceneLoad, MapsTextureCoordinatesIntoThePicture)
{
    SceneEnv env;
    env.AddFile("s.scn", DefaultScene().bytes);
    CScene2D scene;
    ASSERT_EQ(0, scene.Load("s.scn", 2, 0));
    // The file's buffer is given back once loading is done, since the scene keeps its own data.
    EXPECT_EQ(1, env.pyx->loadsFreed);
    // "a.png" is 48 x 24 in a 64 x 32 texture.
    const CScene::Mesh* m = scene.meshes[0];
    ASSERT_NE(nullptr, m->texture->picture);
    const std::vector<pyxVertex>& vb = env.pyx->device.vertexBuffers.at(m->vertexBuffer);
    ASSERT_EQ(3u, vb.size());
    // A coordinate of 1 in the file means the picture's edge, not the texture's: 1 x 48/64 = 0.75
    // across and 1 x 24/32 = 0.75 down. Left at 1 it would sample the unused border.
    EXPECT_FLOAT_EQ(0.75f, vb[1].tx);
    EXPECT_FLOAT_EQ(0.0f, vb[1].ty);
    EXPECT_FLOAT_EQ(0.75f, vb[2].ty);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), env.pyx->device.indexBuffers.at(m->indexBuffer));
}

TEST(SceneLoad, FailuresReturnMinusOne)
{
    struct Case {
        const char* what;
        void (*setup)(SceneEnv&, SceneWriter&);
    } cases[] = {
        {"missing file", [](SceneEnv& e, SceneWriter&) { e.pyx->files.erase("s.scn"); }},
        {"malformed", [](SceneEnv&, SceneWriter& w) { w.Patch("mode", 7); }},
        {"missing picture", [](SceneEnv& e, SceneWriter&) { e.pyx->textureSizes.erase("graph\\scene_tex\\b.png"); }},
        {"empty picture name", [](SceneEnv&, SceneWriter& w) {
             // "b.png" becomes a name of length 0: the cache is asked for the folder itself.
             w.bytes.erase(w.at["tex1.name"], 5);
             // The length field lies before the erased bytes, so its recorded offset still holds.
             w.Patch("tex1.nameLength", 0);
         }},
        {"direct access refused", [](SceneEnv& e, SceneWriter&) { e.pyx->directAccessOk = false; }},
        {"buffers fail", [](SceneEnv& e, SceneWriter&) { e.pyx->device.failBuffers = true; }},
    };
    for (const Case& c : cases) {
        SceneEnv env;
        SceneWriter w = DefaultScene();
        env.AddFile("s.scn", w.bytes);
        c.setup(env, w);
        // A setup step may have changed the writer after the file was added, so the bytes are
        // stored again. Where the step removed the file, it has to stay missing.
        if (env.pyx->files.count("s.scn"))
            env.AddFile("s.scn", w.bytes);
        CScene2D scene;
        EXPECT_EQ(-1, scene.Load("s.scn", 2, 0)) << c.what;
    }
}

TEST(SceneLoad, VersionOneTakesModeAndFrameCountFromTheCaller)
{
    SceneEnv env;
    // The 99 in the file must not show up as the frame count, since version 1 derives it from the
    // tracks.
    SceneWriter w = MakeScene(99, 0, 2, {{7, 0}, {4, 1}, {3, 0}});
    env.AddFile("s.scn", w.bytes.substr(0, 4) + w.bytes.substr(8));
    CScene2D byKeys, byTracks;
    ASSERT_EQ(0, byKeys.Load("s.scn", 1, 0));
    // In mode 0 the count comes from the keys: 7, against 4 and 3 in the other tracks.
    EXPECT_EQ(7u, byKeys.GetFrameCount());
    ASSERT_EQ(0, byTracks.Load("s.scn", 1, 1));
    // In mode 1 each track stands for one frame, so three tracks give 3 frames.
    EXPECT_EQ(3u, byTracks.GetFrameCount());
    EXPECT_EQ(1u, byTracks.mode);
}

TEST(SceneLoad, ResourceCacheKeepsOnlyGoodScenes)
{
    SceneEnv env;
    env.AddFile("good.scn", DefaultScene().bytes);
    env.AddFile("noframes.scn", MakeScene(0, 0, 2, {{10, 0}}).bytes);
    EXPECT_NE(nullptr, env.cache.GetScene("good.scn"));
    // The file is well formed apart from its frame count of 0, and that alone makes the cache
    // return null.
    EXPECT_EQ(nullptr, env.cache.GetScene("noframes.scn"));
}

TEST(SceneRender, AlphaPerFrameAndKeyClamping)
{
    SceneEnv env;
    env.AddFile("s.scn", DefaultScene().bytes);
    CScene2D scene;
    ASSERT_EQ(0, scene.Load("s.scn", 2, 0));
    FakeDirectDevice& dev = env.pyx->device;
    pyxTexture texA = scene.textures[0]->picture->texture;
    pyxTexture texB = scene.textures[1]->picture->texture;

    // The drawn alpha is the caller's alpha times the texture's alpha for the frame, rounded to 8
    // bits: 0.25 x 0.5 x 255 = 31.875 becomes 32. Past the end of the alpha list the last value
    // holds, so texture a stays at 0.5 from frame 1 on. Keys are clamped in the same way, which
    // gives frame 20 key 9 in track 0 and key 4 in track 1.
    struct Case {
        uint32_t frame;
        double alpha;
        float factor0, factor1;   // track 0 (texture a), track 1 (texture b)
        float key0, key1;         // world translation x = key used
    } cases[] = {
        {0, 1.0, 1.0f, 1.0f, 0, 0},
        {1, 1.0, 128 / 255.0f, 1.0f, 1, 1},
        {9, 1.0, 128 / 255.0f, 1.0f, 9, 4},
        {20, 1.0, 128 / 255.0f, 1.0f, 9, 4},
        {0, 0.5, 128 / 255.0f, 128 / 255.0f, 0, 0},
        {3, 0.25, 32 / 255.0f, 64 / 255.0f, 3, 3},
    };
    for (const Case& c : cases) {
        // Drops the draws of the previous case, so that entries 0 and 1 belong to this one.
        dev.draws.clear();
        scene.Render(c.frame, c.alpha, 0, 0, 0, false, 1.0);
        ASSERT_EQ(2u, dev.draws.size());
        EXPECT_FLOAT_EQ(c.factor0, dev.draws[0].alphaFactor) << "frame " << c.frame << " alpha " << c.alpha;
        EXPECT_FLOAT_EQ(c.factor1, dev.draws[1].alphaFactor) << "frame " << c.frame << " alpha " << c.alpha;
        EXPECT_EQ(c.key0, dev.draws[0].world.m[3][0]);
        EXPECT_EQ(c.key1, dev.draws[1].world.m[3][0]);
        EXPECT_EQ(100.0f, dev.draws[1].world.m[3][1]);
        EXPECT_EQ(texA, dev.draws[0].texture);
        EXPECT_EQ(texB, dev.draws[1].texture);
        EXPECT_EQ(1, dev.draws[0].triangleCount);
        EXPECT_EQ(3, dev.draws[0].vertexCount);
    }
    // Checked after all the renders: each saved device state was restored.
    EXPECT_EQ(dev.saves, dev.restores);
}

TEST(SceneRender, TrackChoiceByMode)
{
    // Mode 0 draws all tracks, mode 1 only the track whose number is the frame. Mode 2 starts at
    // the frame's number and steps by the frame count: with 2 frames, frame 1 takes tracks 1, 3
    // and 5. If the file has only 4 tracks, it draws 1 and 3 and leaves out the missing one.
    struct Case {
        uint32_t mode, frames, meshes;
        std::vector<TrackSpec> tracks;
        uint32_t frame;
        std::vector<float> drawnTracks;   // by the world's y translation / 100
    } cases[] = {
        {0, 3, 2, {{3, 0}, {3, 1}, {3, 0}}, 1, {0, 1, 2}},
        {1, 3, 2, {{1, 0}, {1, 1}, {1, 0}}, 0, {0}},
        {1, 3, 2, {{1, 0}, {1, 1}, {1, 0}}, 2, {2}},
        {1, 4, 2, {{1, 0}, {1, 1}, {1, 0}}, 3, {}},   // no track for this frame
        // mode 2: 6 meshes / 2 frames = 3 tracks per frame
        {2, 2, 6, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, 0, {0, 2, 4}},
        {2, 2, 6, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, 1, {1, 3, 5}},
        {2, 2, 6, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}, 1, {1, 3}},   // short of tracks
    };
    for (const Case& c : cases) {
        SceneEnv env;
        env.AddFile("s.scn", MakeScene(c.frames, c.mode, c.meshes, c.tracks).bytes);
        CScene2D scene;
        // The mode passed here is 0 in each case. For version 2 the mode in the file counts, which
        // the rows with modes 1 and 2 rely on.
        ASSERT_EQ(0, scene.Load("s.scn", 2, 0));
        scene.Render(c.frame, 1.0, 0, 0, 0, false, 1.0);
        std::vector<float> drawn;
        for (const auto& d : env.pyx->device.draws)
            drawn.push_back(d.world.m[3][1] / 100.0f);
        EXPECT_EQ(c.drawnTracks, drawn) << "mode " << c.mode << " frame " << c.frame;
    }
}

TEST(SceneRender, ViewMapsSceneXAndZOntoTheScreen)
{
    const double pi = 3.14159265358979;
    // Scene z points up while screen y grows downwards. At scale 2 the point with x = 3 and z = 4
    // lands at 100 + 2 x 3 = 106 and 200 - 2 x 4 = 192. A flip mirrors x about the draw position,
    // so 103 becomes 97.
    struct Case {
        double angle;
        bool flip;
        double scale;
        float px, py, pz;
        float sx, sy;   // expected screen point for a draw at (100, 200)
    } cases[] = {
        {0, false, 1, 3, 7, 4, 103, 196},          // y is depth and dropped
        {0, false, 2, 3, 7, 4, 106, 192},
        {0, true, 1, 3, 0, 4, 97, 196},
        {0, true, 2, 3, 0, 4, 94, 192},
        {pi / 2, false, 1, 1, 0, 0, 100, 199},     // right turns to up: counter-clockwise
        // scaled or flipped draws rotate by +angle, plain ones by -angle
        {pi / 2, false, 2, 1, 0, 0, 100, 202},
        {pi / 2, true, 1, 1, 0, 0, 100, 201},
    };
    for (const Case& c : cases) {
        pyxMatrix v = CScene2D::ViewMatrix(100, 200, c.angle, c.flip, c.scale);
        // The point is a row vector multiplied from the left. Its last element must be 1 for the
        // translation in the matrix's fourth row to take effect.
        float in[4] = {c.px, c.py, c.pz, 1};
        float out[4] = {};
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                out[j] += in[k] * v.m[k][j];
        EXPECT_NEAR(c.sx, out[0], 1e-4) << c.angle << " " << c.flip << " " << c.scale;
        EXPECT_NEAR(c.sy, out[1], 1e-4) << c.angle << " " << c.flip << " " << c.scale;
    }
}

TEST(SceneRender, NothingWithoutDirectAccess)
{
    SceneEnv env;
    env.AddFile("s.scn", DefaultScene().bytes);
    CScene2D scene;
    ASSERT_EQ(0, scene.Load("s.scn", 2, 0));
    // Refused only after loading, because Load needs direct access too and would fail here.
    env.pyx->directAccessOk = false;
    scene.Render(0, 1.0, 0, 0, 0, false, 1.0);
    EXPECT_TRUE(env.pyx->device.draws.empty());
}

TEST(SceneAnim, UpdateAdvancesWholeFrames)
{
    SceneEnv env;
    env.AddFile("s.scn", DefaultScene().bytes);   // 10 frames
    CScene2D scene;
    ASSERT_EQ(0, scene.Load("s.scn", 2, 0));
    // Frames advance by time x rate, with the fraction carried over. Two steps of 0.02 s at 30 fps
    // are 0.6 frames each, together 1.2, so frame 1 is reached only if the first 0.6 is kept.
    // Looping wraps at 10: 2.75 x 4 = 11 gives frame 1, and 51.25 x 4 = 205 gives 5. Without
    // looping the animation stops at frame 9.
    struct Case {
        double fps;
        bool loop;
        std::vector<double> steps;
        int frame;
    } cases[] = {
        {30, false, {1.0}, 9},
        {30, true, {0.02, 0.02}, 1},
        {4, true, {0.25, 0.25, 0.25}, 3},
        {4, true, {2.5}, 0},
        {4, true, {2.75}, 1},
        {4, true, {51.25}, 5},     // a long stall lands where small steps would
        {4, false, {51.25}, 9},
        {0, true, {5.0}, 0},       // no frame rate: stands still
    };
    for (const Case& c : cases) {
        CSceneAnim anim;
        anim.scene = &scene;
        anim.SetFPS(c.fps);
        anim.SetLoop(c.loop);
        for (double dt : c.steps)
            anim.Update(dt);
        EXPECT_EQ(c.frame, anim.frame) << "fps " << c.fps << " loop " << c.loop;
    }
    CSceneAnim stepped;
    stepped.scene = &scene;
    stepped.SetFPS(4);
    // 205 steps of 0.25 s add up to the 51.25 s of the single long step above, so both must end on
    // the same frame. Each step is exactly one frame at 4 fps.
    for (int i = 0; i < 205; ++i)
        stepped.Update(0.25);
    EXPECT_EQ(5, stepped.frame);
}

TEST(SceneAnim, RenderSkipsZeroAlphaAndPassesFlip)
{
    SceneEnv env;
    env.AddFile("s.scn", DefaultScene().bytes);
    CScene2D scene;
    ASSERT_EQ(0, scene.Load("s.scn", 2, 0));
    CSceneAnim anim;
    anim.Render(1.0, 0, 0, 0, 1.0);   // no scene: nothing
    anim.scene = &scene;
    anim.Render(0.0, 0, 0, 0, 1.0);
    // Neither the call without a scene nor the one with zero alpha may reach the device.
    EXPECT_TRUE(env.pyx->device.draws.empty());
    anim.flip = 1;
    anim.frame = 2;
    anim.Render(1.0, 50, 60, 0, 1.0);
    ASSERT_EQ(2u, env.pyx->device.draws.size());
    // The flip shows as a negated x scale in the view matrix, -1 at scale 1.
    EXPECT_EQ(-1.0f, env.pyx->device.draws[0].view.m[0][0]);
    // The x translation is the key number, so the animation's frame 2 was passed on to the scene.
    EXPECT_EQ(2.0f, env.pyx->device.draws[0].world.m[3][0]);
}

// Sibling scenes share their pictures through the cache: releasing one leaves the other drawing
// from live textures (the fake fails the test on a draw with a freed one), and the pictures go
// with the last scene. The same scene asked for twice lives until both holders let it go.
TEST(SceneLoad, ReleasingASceneLeavesItsSiblingsPicturesAlive)
{
    SceneEnv env;
    env.AddFile("one.scn", DefaultScene().bytes);
    env.AddFile("two.scn", DefaultScene().bytes);
    CScene2D* one = env.cache.GetScene("one.scn");
    CScene2D* two = env.cache.GetScene("two.scn");
    ASSERT_NE(nullptr, one);
    ASSERT_NE(nullptr, two);
    ASSERT_NE(one, two);
    EXPECT_EQ(2u, env.pyx->textures.size());   // a.png and b.png, loaded once for both

    env.cache.ReleaseScene(one);
    // Both textures still have a hold from the second scene.
    EXPECT_EQ(0, env.pyx->texturesFreed);
    env.pyx->device.draws.clear();
    two->Render(0, 1.0, 0, 0, 0, false, 1.0);
    ASSERT_EQ(2u, env.pyx->device.draws.size());
    for (const auto& d : env.pyx->device.draws)
        EXPECT_EQ(1u, env.pyx->textures.count(d.texture));

    CScene2D* again = env.cache.GetScene("two.scn");
    EXPECT_EQ(two, again);
    // The cache returned the same object, and each of the two gets counts as a hold.
    EXPECT_EQ(2, env.cache.SceneHolds(two));
    env.cache.ReleaseScene(two);
    EXPECT_EQ(1, env.cache.SceneHolds(two));
    EXPECT_EQ(0, env.pyx->texturesFreed);
    two->Render(0, 1.0, 0, 0, 0, false, 1.0);

    env.cache.ReleaseScene(again);
    // The last hold on the last scene is gone, so a.png and b.png are freed, once each.
    EXPECT_EQ(2, env.pyx->texturesFreed);
    EXPECT_TRUE(env.pyx->textures.empty());
}

// The binary scene as the game draws it: pictures from the resource cache, drawn flat onto the
// logical screen; CSceneAnim plays one scene for one user.
#pragma once

#include "framework/scene/CScene.h"

#include <cstdint>

class CScene2D : public CScene {
public:
    // Takes the scene's pictures from "graph\scene_tex\" through the resource cache.
    class CViewerTextureManager : public CScene::CTextureManager {
    public:
        CSprite* LoadTexture(const char* name, int flag) override;
        void ReleaseTexture(CSprite* picture) override;
    };

    CScene2D();
    ~CScene2D() override;

    // Loads, parses and makes the device objects. 0 or -1.
    int Load(const char* file, int version, int mode);
    void Render(uint32_t frame, double alpha, double x, double y, double angle, bool flip, double scale);
    // Gives the pictures back to the resource cache (before the cache deletes the scene).
    void ReleaseTextures();
    uint32_t GetFrameCount() const { return frames; }

    // The view matrix for a draw at (x, y); exposed for tests.
    static pyxMatrix ViewMatrix(double x, double y, double angle, bool flip, double scale);
    // Indices of the tracks drawn at the current frame (by mode).
    std::vector<size_t> TracksToDraw() const;
};

class CSceneAnim {
public:
    CScene2D* scene = nullptr;   // not owned
    int frame = 0;
    double time = 0.0;
    uint8_t loop = 1;
    double frameTime = 0.03333333;
    uint8_t flip = 0;

    void SetFPS(double fps);
    void SetLoop(bool on);
    void Update(double dt);
    void Render(double alpha, double x, double y, double angle, double scale);
};

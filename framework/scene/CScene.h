// A binary scene (*.scn): textured triangle meshes, each moved by a track of per-frame world
// matrices. CScene holds one parsed file and its device objects; CScene2D draws it.
#pragma once

#include "engine/pyx.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSprite;

class CScene {
public:
    // Largest count any list of the file may have.
    static const uint32_t kMaxCount = 24000;
    static const uint32_t kMaxNameLength = 512;

    struct Vertex {
        float x, y, z;
        uint32_t diffuse;   // ARGB
        float u, v;         // 0..1 across the picture
    };
    static_assert(sizeof(Vertex) == 24, "scene vertices are 24 bytes");

    class CTextureManager {
    public:
        virtual ~CTextureManager() {}
        virtual CSprite* LoadTexture(const char* name, int flag) = 0;
        virtual void ReleaseTexture(CSprite* picture) = 0;
    };

    struct Texture {
        CScene* owner = nullptr;
        std::vector<double> alphas;   // per frame; the last value holds for later frames
        std::string name;
        CSprite* picture = nullptr;
    };

    struct Mesh {
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        Texture* texture = nullptr;
        CScene* owner = nullptr;
        pyxBuffer vertexBuffer = 0;
        pyxBuffer indexBuffer = 0;
    };

    struct Track {
        std::vector<pyxMatrix> keys;   // one world matrix per frame
        Mesh* mesh = nullptr;
        CScene* owner = nullptr;
    };

    CScene();
    virtual ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // Reads the layout from *data, advancing *data and *left. Version 2 and above carry the
    // mode. Returns 0, or -1 with the scene left empty.
    int Parse(const uint8_t** data, size_t* left, int version);
    int CreateTextures(pyxDirectDevice* device);
    int CreateBuffers(pyxDirectDevice* device, Mesh* mesh);
    void ReleaseDeviceObjects();

    // The alpha of a texture at the current frame.
    double TextureAlpha(const Texture& tex) const;

    uint32_t frames = 0;
    uint32_t currentFrame = 0;
    uint32_t mode = 0;
    pyxMatrix matrices[2] = {};
    std::vector<Mesh*> meshes;
    std::vector<Texture*> textures;
    std::vector<Track*> tracks;
    pyxDirectDevice* device = nullptr;
    CTextureManager* textureManager = nullptr;

protected:
    void DeleteRecords();
};

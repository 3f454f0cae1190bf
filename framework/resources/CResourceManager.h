// The game's resource cache: pictures, binary scenes, raw file bytes, bitmap fonts and the
// particle and beam descriptions, each loaded on first request and kept until released or
// the cache is destroyed. Names are compared ignoring ASCII case; fonts exactly.
//
// Pictures and scenes are counted: every GetSprite / GetScene is one hold and every
// ReleaseSprite / ReleaseScene gives one back; the picture (its texture) or the scene goes
// only when the last hold is given back. A texture pack holds its atlas and each of its
// sub-pictures for as long as the cache lives, and every sub-picture holds the atlas, so
// releasing the atlas picture never blanks the pack.
#pragma once

#include <cstdint>
#include <list>
#include <string>

class CSprite;
class CFont;
class CScene2D;
class CPsParam;
class CCpsParam;
class CBpsParam;

class CResourceManager {
public:
    template <class T>
    struct NamedEntry {
        std::string name;        // the file name as requested
        T* payload = nullptr;    // owned
        int refs = 1;            // scenes: holders of the payload
    };
    struct RawData {
        void* data = nullptr;    // as Resource_Load returned it; freed with Resource_Free
        uint32_t size = 0;
    };
    struct SpriteEntry {
        uint8_t sharedTexture = 0;  // 1: a pack sub-rectangle; the texture belongs to the atlas entry
        uint8_t atlas = 0;          // 1: the entry of a pack's atlas texture
        std::string name;           // lookup key
        std::string file;           // atlas entries: the pack file; else empty
        CSprite* sprite = nullptr;  // owned
        uint8_t mipmap = 0;
        int refs = 1;               // holders: gets not yet released (a pack holds its own)
        SpriteEntry* atlasEntry = nullptr;  // pack sub-rectangles: the atlas they hold
    };
    struct FontEntry {
        std::string name;           // from "fonts\fonts.xml", compared exactly
        CFont* font = nullptr;      // owned
        std::string texturePath;
        std::string glyphPath;
    };

    CResourceManager();
    ~CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    CSprite* GetSprite(const char* file, bool mipmap = false);
    // Whether GetSprite of that file would find it cached (no hold taken).
    bool HasSprite(const char* file) const;
    CScene2D* GetScene(const char* file);
    RawData* GetSoundData(const char* file, bool noLoad = false);
    CPsParam* GetPsParam(const char* file);
    CCpsParam* GetCpsParam(const char* file);
    CBpsParam* GetBpsParam(const char* file);
    CFont* FindFont(const char* name);

    // The whole file, zero-terminated, malloc'ed: the caller free()s it. Null when unreadable.
    static char* LoadTextResource(const char* file);
    // Registers the sub-rectangles of a texture pack as sprites. False when the file or atlas
    // is bad (nothing registered) or when a "texture" child lacks an attribute (others kept).
    // A pack already registered is not loaded again; at most kMaxPackPictures pictures of one
    // pack are registered, the rest left out with a line on stderr.
    bool LoadTexPack(const char* file);
    static constexpr int kMaxPackPictures = 4096;

    // Give back one hold; the last one frees the picture (its texture) or the scene.
    void ReleaseSprite(CSprite* sprite);
    void ReleaseScene(CScene2D* scene);
    // Holds outstanding on a cached picture or scene; 0 when it is not (or no longer) cached.
    int SpriteHolds(const CSprite* sprite) const;
    int SceneHolds(const CScene2D* scene) const;

    void ClearScenes();
    void ClearSoundData();
    void ClearSprites();
    void ClearFonts();
    void ClearPsParams();
    void ClearCpsParams();
    void ClearBpsParams();
    void Clear();

    // Fonts: "fonts\fonts.xml"; AddFont takes names relative to "fonts\". The list may name at
    // most kMaxFonts fonts (the game has about a dozen); the rest are left out with a line on stderr.
    bool LoadFonts();
    static constexpr size_t kMaxFonts = 256;
    CFont* AddFont(const char* name, const char* textureFile, const char* glyphFile, double xScale,
                   double yScale);
    bool ApplyFontScale();

private:
    CSprite* LoadSprite(const char* file, bool mipmap);
    CScene2D* LoadScene(const char* file);
    RawData* LoadSoundData(const char* file);
    CPsParam* LoadPsParam(const char* file);
    CCpsParam* LoadCpsParam(const char* file);
    CBpsParam* LoadBpsParam(const char* file);
    // One hold less on `e`; at none it leaves the list and its texture (or its hold on the
    // atlas) goes with it.
    void DropSpriteHold(SpriteEntry* e);

    std::list<NamedEntry<CScene2D>*> m_scenes;
    std::list<NamedEntry<RawData>*> m_rawData;
    std::list<SpriteEntry*> m_sprites;
    std::list<FontEntry*> m_fonts;
    std::list<NamedEntry<CPsParam>*> m_psParams;
    std::list<NamedEntry<CCpsParam>*> m_cpsParams;
    std::list<NamedEntry<CBpsParam>*> m_bpsParams;
};

/*
 * Caches resources by file name in one list per kind. A lookup walks its list and, on a miss,
 * loads the resource and appends an entry, so a failed load leaves nothing behind and is tried
 * again at the next request. Pictures and scenes carry a hold count that starts at 1 for the
 * request that loaded them; the other kinds have no release call and stay until their list is
 * cleared. Pictures cut from a texture pack share one texture through the atlas entry. The loads
 * need g_pPyx to be set for pictures, sound data and text.
 */
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"

#include "framework/Globals.h"
#include "framework/effects/CBpsParam.h"
#include "framework/effects/CPsParam.h"
#include "framework/gui/CWidget.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CScene2D.h"
#include "framework/scene/CSprite.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ASCII-only case folding, independent of the locale.
bool SameNameNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        // Adding 32 turns 'A' (65) into 'a' (97); bytes outside A to Z must match exactly.
        if (x >= 'A' && x <= 'Z') x = (unsigned char)(x + 32);
        if (y >= 'A' && y <= 'Z') y = (unsigned char)(y + 32);
        if (x != y) return false;
    }
    // Both names must end together, otherwise "hero" would match "hero2".
    return i == a.size() && b[i] == 0;
}

// Linear search that returns the first match, so of two entries with the same name the earlier one
// wins.
template <class Entry>
Entry* FindNoCase(const std::list<Entry*>& list, const char* file) {
    for (Entry* e : list)
        if (SameNameNoCase(e->name, file)) return e;
    return nullptr;
}

// Suits payloads whose destructor is all the cleanup they need. Scenes and raw data have their own
// clear methods because something must be given back before the delete.
template <class T>
void ClearNamed(std::list<CResourceManager::NamedEntry<T>*>& list) {
    for (auto* e : list) {
        delete e->payload;
        delete e;
    }
    list.clear();
}

// Keeps a loaded payload under the name it was asked for.
template <class T>
T* AddNamed(std::list<CResourceManager::NamedEntry<T>*>& list, const char* file, T* payload) {
    // The new entry's refs is already 1, which is the hold of the caller whose request led to the
    // load.
    auto* e = new CResourceManager::NamedEntry<T>;
    e->name = file;
    e->payload = payload;
    list.push_back(e);
    return payload;
}

// A description read through its own Load(file); nullptr (and nothing kept) when that fails.
template <class T>
T* LoadNamed(std::list<CResourceManager::NamedEntry<T>*>& list, const char* file) {
    T* p = new T;
    if (!p->Load(file)) {
        delete p;
        return nullptr;
    }
    return AddNamed(list, file, p);
}

}  // namespace

CResourceManager::CResourceManager() {}

CResourceManager::~CResourceManager() { Clear(); }

// ---- lookups ------------------------------------------------------------------------------

CSprite* CResourceManager::GetSprite(const char* file, bool mipmap) {
    if (!file) return nullptr;
    // A cached picture is returned whatever mipmap says; the flag matters only for the first load.
    if (SpriteEntry* e = FindNoCase(m_sprites, file)) {
        ++e->refs;
        return e->sprite;
    }
    return LoadSprite(file, mipmap);
}

bool CResourceManager::HasSprite(const char* file) const { return file && FindNoCase(m_sprites, file); }

CScene2D* CResourceManager::GetScene(const char* file) {
    if (!file) return nullptr;
    if (auto* e = FindNoCase(m_scenes, file)) {
        ++e->refs;
        return e->payload;
    }
    return LoadScene(file);
}

CResourceManager::RawData* CResourceManager::GetSoundData(const char* file, bool noLoad) {
    if (!file) return nullptr;
    // No hold is counted here: the bytes stay cached until ClearSoundData, and the caller must not
    // free them.
    if (auto* e = FindNoCase(m_rawData, file)) return e->payload;
    // With noLoad set the call is a pure cache query and a miss gives null.
    if (noLoad) return nullptr;
    return LoadSoundData(file);
}

CPsParam* CResourceManager::GetPsParam(const char* file) {
    if (!file) return nullptr;
    if (auto* e = FindNoCase(m_psParams, file)) return e->payload;
    return LoadPsParam(file);
}

CCpsParam* CResourceManager::GetCpsParam(const char* file) {
    if (!file) return nullptr;
    if (auto* e = FindNoCase(m_cpsParams, file)) return e->payload;
    return LoadCpsParam(file);
}

CBpsParam* CResourceManager::GetBpsParam(const char* file) {
    if (!file) return nullptr;
    if (auto* e = FindNoCase(m_bpsParams, file)) return e->payload;
    return LoadBpsParam(file);
}

CFont* CResourceManager::FindFont(const char* name) {
    if (!name) return nullptr;
    for (FontEntry* e : m_fonts)
        if (e->name == name) return e->font;
    return nullptr;
}

// ---- loads on a miss ----------------------------------------------------------------------

CSprite* CResourceManager::LoadSprite(const char* file, bool mipmap) {
    if (!g_pPyx) return nullptr;
    pyxTexture tex = g_pPyx->Texture_Load(file, 0, mipmap);
    if (!tex) return nullptr;
    SpriteEntry* e = new SpriteEntry;
    e->name = file;
    e->sprite = new CSprite(tex);
    e->mipmap = mipmap ? 1 : 0;
    m_sprites.push_back(e);
    return e->sprite;
}

CScene2D* CResourceManager::LoadScene(const char* file) {
    CScene2D* scene = new CScene2D;
    // Load reports success with 0, and a scene without frames is treated as a failed load too.
    if (scene->Load(file, 2, 0) != 0 || scene->GetFrameCount() == 0) {
        delete scene;
        return nullptr;
    }
    return AddNamed(m_scenes, file, scene);
}

CResourceManager::RawData* CResourceManager::LoadSoundData(const char* file) {
    if (!g_pPyx) return nullptr;
    uint32_t size = 0;
    void* data = g_pPyx->Resource_Load(file, &size);
    if (!data) return nullptr;
    RawData* raw = new RawData;
    raw->data = data;
    raw->size = size;
    return AddNamed(m_rawData, file, raw);
}

CPsParam* CResourceManager::LoadPsParam(const char* file) { return LoadNamed(m_psParams, file); }

CCpsParam* CResourceManager::LoadCpsParam(const char* file) { return LoadNamed(m_cpsParams, file); }

CBpsParam* CResourceManager::LoadBpsParam(const char* file) { return LoadNamed(m_bpsParams, file); }

// ---- text files and texture packs ---------------------------------------------------------

char* CResourceManager::LoadTextResource(const char* file) {
    if (!g_pPyx || !file) return nullptr;
    uint32_t size = 0;
    void* data = g_pPyx->Resource_Load(file, &size);
    if (!data) return nullptr;
    // One byte more than the file, for the terminator. The cast comes before the addition so that,
    // where size_t is wider than 32 bits, the largest size does not wrap to 0.
    char* text = static_cast<char*>(malloc((size_t)size + 1));
    if (!text) {
        g_pPyx->Resource_Free(data);
        return nullptr;
    }
    memcpy(text, data, size);
    text[size] = 0;
    // The engine's buffer goes back to the engine; the caller gets a separate malloc copy, which
    // it can free() without knowing about Resource_Free.
    g_pPyx->Resource_Free(data);
    return text;
}

bool CResourceManager::LoadTexPack(const char* file) {
    if (!g_pPyx || !file) return false;
    TiXmlDocument doc;
    if (!LoadXmlFile(file, doc)) return false;
    TiXmlElement* pack = doc.FirstChildElement("texpack");
    if (!pack) return false;
    const char* atlasFile = pack->Attribute("file");
    if (!atlasFile) return false;
    // A list may name a pack twice; a second texture of the same atlas would only take memory.
    for (const SpriteEntry* e : m_sprites)
        if (e->atlas && e->file == file) return true;
    pyxTexture tex = g_pPyx->Texture_Load(atlasFile, 0, false);
    if (!tex) return false;

    // The atlas entry owns the texture; the sub-rectangles share it and each holds the atlas.
    SpriteEntry* atlas = new SpriteEntry;
    // These two fields are what the duplicate check above looks for; the name, by contrast, is the
    // atlas picture's own file, so GetSprite can find it.
    atlas->atlas = 1;
    atlas->name = atlasFile;
    atlas->file = file;
    atlas->sprite = new CSprite(tex);
    // The atlas starts with one hold, the pack's own, which keeps it listed even when its pictures
    // are gone.
    m_sprites.push_back(atlas);

    const float tw = (float)g_pPyx->Texture_GetWidth(tex, false);
    const float th = (float)g_pPyx->Texture_GetHeight(tex, false);

    bool ok = true;
    int pictures = 0;
    for (TiXmlElement* t = pack->FirstChildElement("texture"); t; t = t->NextSiblingElement("texture")) {
        // Elements that are skipped below count as well, so the loop stops at element 4097
        // whatever the earlier ones held.
        if (++pictures > kMaxPackPictures) {
            fprintf(stderr, "%s: more than %d pictures; the rest are left out\n", file, kMaxPackPictures);
            break;
        }
        const char* name = t->Attribute("name");
        int x = 0, y = 0, w = 0, h = 0;
        // A missing or non-integer attribute drops this picture and makes the result false, but
        // the loop goes on with the next one.
        if (!name || t->QueryIntAttribute("x", &x) != TIXML_SUCCESS ||
            t->QueryIntAttribute("y", &y) != TIXML_SUCCESS || t->QueryIntAttribute("w", &w) != TIXML_SUCCESS ||
            t->QueryIntAttribute("h", &h) != TIXML_SUCCESS) {
            ok = false;
            continue;
        }
        CSprite* s = new CSprite;
        s->subRect = 1;
        s->rotateAboutCentre = 1;
        s->texture = tex;
        // Texture coordinates are fractions of the atlas size: x 64 and w 32 in an atlas 256 wide
        // give tu0 0.25 and tu1 96 / 256 = 0.375.
        s->tu0 = (float)x / tw;
        s->tu1 = (float)(x + w) / tw;
        s->tv0 = (float)y / th;
        s->tv1 = (float)(y + h) / th;
        s->srcX = x;
        s->srcY = y;
        s->width = w;
        s->height = h;
        SpriteEntry* e = new SpriteEntry;
        e->sharedTexture = 1;
        e->name = name;
        e->sprite = s;
        e->atlasEntry = atlas;
        // One hold per picture: a pack with 10 registered pictures leaves the atlas at 11,
        // counting the pack's own.
        ++atlas->refs;
        m_sprites.push_back(e);
    }
    return ok;
}

// ---- releases -----------------------------------------------------------------------------

void CResourceManager::ReleaseSprite(CSprite* sprite) {
    // Null and pictures that are not in the cache are ignored.
    if (!sprite) return;
    for (SpriteEntry* e : m_sprites) {
        if (e->sprite != sprite) continue;
        DropSpriteHold(e);
        // The loop must end here: the drop may have removed the list node and freed the entry it
        // stands on.
        return;
    }
}

void CResourceManager::DropSpriteHold(SpriteEntry* e) {
    // With refs at 2 this leaves 1 and the picture stays; from 1 it reaches 0 and the entry is
    // taken down.
    if (--e->refs > 0) return;
    m_sprites.remove(e);
    // A pack sub-rectangle shares the atlas texture: it gives back its hold on the atlas
    // instead of freeing the texture under the pack's other pictures.
    if (e->sharedTexture) {
        // The recursion is one level deep, since an atlas entry has sharedTexture 0 and takes the
        // other branch.
        if (e->atlasEntry) DropSpriteHold(e->atlasEntry);
    } else if (g_pPyx && e->sprite->texture) {
        // The texture handle is read from the sprite, so this has to come before the sprite is
        // deleted.
        g_pPyx->Texture_Free(e->sprite->texture);
    }
    delete e->sprite;
    delete e;
}

int CResourceManager::SpriteHolds(const CSprite* sprite) const {
    for (const SpriteEntry* e : m_sprites)
        if (e->sprite == sprite) return e->refs;
    return 0;
}

int CResourceManager::SceneHolds(const CScene2D* scene) const {
    for (const auto* e : m_scenes)
        if (e->payload == scene) return e->refs;
    return 0;
}

void CResourceManager::ReleaseScene(CScene2D* scene) {
    if (!scene) return;
    for (auto it = m_scenes.begin(); it != m_scenes.end(); ++it) {
        NamedEntry<CScene2D>* e = *it;
        if (e->payload != scene) continue;
        if (--e->refs > 0) return;
        // The entry leaves the list before ReleaseTextures, which gives the scene's pictures back
        // through this cache, so the scene can no longer be found while it is being taken apart.
        m_scenes.erase(it);
        scene->ReleaseTextures();
        delete scene;
        delete e;
        return;
    }
}

void CResourceManager::ClearScenes() {
    // Taken off the list first: the scenes give their pictures back through this cache.
    std::list<NamedEntry<CScene2D>*> scenes;
    scenes.swap(m_scenes);
    for (auto* e : scenes) {
        e->payload->ReleaseTextures();
        delete e->payload;
        delete e;
    }
}

void CResourceManager::ClearSoundData() {
    for (auto* e : m_rawData) {
        // RawData's delete would not free the bytes: they came from Resource_Load and must return
        // through Resource_Free first.
        if (g_pPyx) g_pPyx->Resource_Free(e->payload->data);
        delete e->payload;
        delete e;
    }
    m_rawData.clear();
}

// Ignores the hold counts, so sprite pointers handed out earlier are invalid afterwards. Pack
// pictures skip the texture free; their common texture is freed once, through the atlas entry.
void CResourceManager::ClearSprites() {
    for (SpriteEntry* e : m_sprites) {
        if (!e->sharedTexture && g_pPyx && e->sprite->texture) g_pPyx->Texture_Free(e->sprite->texture);
        delete e->sprite;
        delete e;
    }
    m_sprites.clear();
}

void CResourceManager::ClearFonts() {
    for (FontEntry* e : m_fonts) {
        delete e->font;
        delete e;
    }
    m_fonts.clear();
}

void CResourceManager::ClearPsParams() { ClearNamed(m_psParams); }
void CResourceManager::ClearCpsParams() { ClearNamed(m_cpsParams); }
void CResourceManager::ClearBpsParams() { ClearNamed(m_bpsParams); }

// Sprites go before scenes. A picture passed to ReleaseSprite after that matches nothing, because
// the list is empty and the search compares addresses without reading the sprite.
void CResourceManager::Clear() {
    ClearSoundData();
    ClearSprites();
    ClearFonts();
    ClearPsParams();
    ClearCpsParams();
    ClearBpsParams();
    ClearScenes();
}

// ---- fonts --------------------------------------------------------------------------------

CFont* CResourceManager::AddFont(const char* name, const char* textureFile, const char* glyphFile,
                                 double xScale, double yScale) {
    // Names are not checked for duplicates: a second font of the same name is stored, but FindFont
    // keeps returning the first.
    if (!name || !textureFile || !glyphFile) return nullptr;
    const std::string texPath = std::string("fonts\\") + textureFile;
    const std::string glyphPath = std::string("fonts\\") + glyphFile;
    CFont* font = new CFont;
    if (!font->Load(glyphPath.c_str(), texPath.c_str())) {
        delete font;
        return nullptr;
    }
    font->xScale = xScale;
    font->yScale = yScale;
    FontEntry* e = new FontEntry;
    e->name = name;
    e->font = font;
    e->texturePath = texPath;
    e->glyphPath = glyphPath;
    m_fonts.push_back(e);
    return font;
}

bool CResourceManager::LoadFonts() {
    // Start values for the scale factors, which GetScreenScale receives by pointer.
    double kx = 1.0, ky = 1.0;
    GetScreenScale(&kx, &ky);
    TiXmlDocument doc;
    if (!LoadXmlFile("fonts\\fonts.xml", doc)) return false;
    size_t fonts = 0;
    // The font elements are read from the top level of the document, with no enclosing element;
    // other elements there are passed over and do not count towards the limit.
    for (TiXmlElement* el = doc.FirstChildElement(); el; el = el->NextSiblingElement()) {
        if (el->ValueStr() != "font") continue;
        if (++fonts > kMaxFonts) {
            fprintf(stderr, "fonts\\fonts.xml: more than %zu fonts; the rest are left out\n", kMaxFonts);
            break;
        }
        const char* name = el->Attribute("name");
        const char* tex = el->Attribute("tex");
        const char* fnt = el->Attribute("fnt");
        if (!name || !tex || !fnt) {
            fprintf(stderr, "fonts\\fonts.xml: a font lacks its name, tex or fnt (%s)\n", name ? name : "no name");
            // Stops the whole list, but fonts added before this one stay registered.
            return false;
        }
        CFont* font = AddFont(name, tex, fnt, kx, ky);
        if (!font) {
            fprintf(stderr, "fonts\\fonts.xml: font %s cannot be loaded (fonts\\%s, fonts\\%s)\n", name, tex, fnt);
            return false;
        }
        int v = 0;
        double d = 0.0;
        // The remaining attributes are optional: a missing or malformed one leaves the font's
        // present value alone.
        if (el->QueryIntAttribute("marginw", &v) == TIXML_SUCCESS) font->tracking = v;
        if (el->QueryIntAttribute("marginh", &v) == TIXML_SUCCESS) font->lineGap = v;
        if (el->QueryIntAttribute("spacew", &v) == TIXML_SUCCESS) font->blankAdvance = (uint32_t)v;
        // Replaces the screen's horizontal factor given to AddFont rather than multiplying it:
        // scalew 0.8 on a screen factor of 1.5 gives 0.8, not 1.2.
        if (el->QueryDoubleAttribute("scalew", &d) == TIXML_SUCCESS) font->xScale = d;
    }
    return true;
}

// Rewrites the two factors on the loaded fonts in place, so CFont pointers already handed out stay
// valid and no file is read again.
bool CResourceManager::ApplyFontScale() {
    double kx = 1.0, ky = 1.0;
    GetScreenScale(&kx, &ky);
    for (FontEntry* e : m_fonts) {
        e->font->xScale = kx;
        e->font->yScale = ky;
    }
    return true;
}

/*
 * Keeps a list of elements (pictures, frame sequences, scenes, effects, texts and controls) and
 * runs them from creation to release. Setters change elements by id, Update moves the animations,
 * the fade and the slide on, and the mouse handlers hit-test controls and send their ids to the
 * message owner. Ids may repeat: setters touch every match, getters read the first. All live sets
 * stand in g_PicturesSets, which decides both who takes the mouse and whether a picture or scene
 * is still in use when an element lets go of it.
 */
#include "framework/scene/CPicturesSet.h"

#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/gui/CMessage.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CScene2D.h"
#include "framework/scene/CSprite.h"
#include "framework/sound/CSoundManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::vector<CPicturesSet*> g_PicturesSets;

// ---- Element and Sequence --------------------------------------------------------------------

void CPicturesSet::Element::SetOwnedText(const char* s, size_t reserve) {
    // The string sits on the heap behind a shared pointer, so `text` stays valid when the elements
    // vector moves its elements, even for a short string kept inside the string object itself.
    auto store = std::make_shared<std::string>(s ? s : "");
    store->reserve(reserve);
    textStore = std::move(store);
    text = &(*textStore)[0];
    ownsResource = 1;
}

void CPicturesSet::Element::DropOwnedText() {
    // Only a pointer into the element's own storage is cleared; a caller's buffer in `text` is
    // left in place.
    if (textStore && text == textStore->data()) text = nullptr;
    textStore.reset();
    ownsResource = 0;
}

void CPicturesSet::Sequence::ReleaseFrames() {
    // Each frame is given back without asking whether other elements show it, unlike in
    // ReleasePicture. The emptied list makes a second call harmless.
    for (CSprite* frame : frames)
        if (g_pResourceManager && frame) g_pResourceManager->ReleaseSprite(frame);
    frames.clear();
    frameCount = 0;
    currentFrame = 0;
}

// ---- construction ----------------------------------------------------------------------------

CPicturesSet::CPicturesSet(CMessage* owner, int layer) {
    // Layer 0 means the default, 100.
    z = layer != 0 ? layer : 100;
    notOwned = 1;
    messageOwner = owner;
    fader.value = 0.0;
    fader.output = &alpha;
    if (g_pWidgetManager && g_pWidgetManager->GetMainWindow())
        g_pWidgetManager->GetMainWindow()->AddWidget(this);
    // The newest set goes to the back, where TakesInput looks, so creating a set takes the mouse
    // away from the one before it.
    g_PicturesSets.push_back(this);
}

CPicturesSet::~CPicturesSet() {
    // Has to run while the set is still registered: Holders counts the elements of registered
    // sets, and dropping elements that were never counted would push the counts below the real
    // use.
    Clear();
    auto it = std::find(g_PicturesSets.begin(), g_PicturesSets.end(), this);
    if (it != g_PicturesSets.end()) g_PicturesSets.erase(it);
    // The set stays in the window it was added to, which need not be the current main window.
    if (owner) owner->ForgetWidget(this);
    customValues.clear();
}

// ---- whole-set operations --------------------------------------------------------------------

void CPicturesSet::Show(double seconds) {
    // A negative time asks for the set's own fade time, zero for an immediate change.
    if (seconds < 0) seconds = fadeInTime;
    if (seconds == 0) {
        // The fader's value is kept in step with alpha. A jump like this sends no
        // PICSET_MSG_SHOWN, because Update compares alpha only across its own fader step.
        alpha = fader.value = 1.0;
        return;
    }
    fader.FadeIn(seconds);
}

void CPicturesSet::Hide(double seconds) {
    if (seconds < 0) seconds = fadeOutTime;
    if (seconds == 0) {
        alpha = fader.value = 0.0;
        return;
    }
    fader.FadeOut(seconds);
}

void CPicturesSet::SlideIn(double duration) {
    if (duration > 0) slideDuration = duration;
    // slideTime is not reset, so a slide turned round halfway goes on from where it stands.
    sliding = 1;
    slidingOut = 0;
}

void CPicturesSet::SlideOut() {
    sliding = 1;
    slidingOut = 1;
}

void CPicturesSet::SetSlideState(bool atEnd, double duration) {
    if (duration > 0) slideDuration = duration;
    sliding = 0;
    // The duration must be stored first, as the end position is slideTime equal to slideDuration.
    slideTime = atEnd ? slideDuration : 0.0;
}

void CPicturesSet::SetPosition(double x, double y) {
    posX = x;
    posY = y;
}

void CPicturesSet::SortByZ() {
    // The stable sort keeps elements of equal z in their existing order, so among them the one
    // added later stays later.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const Element& a, const Element& b) { return a.z < b.z; });
}

double CPicturesSet::GetCustomValue(const char* key) const {
    if (!key) return 0.0;
    // Values are kept as text and converted on each read; a missing key and text that is not a
    // number both give 0.
    auto it = customValues.find(key);
    return it == customValues.end() ? 0.0 : atof(it->second.c_str());
}

void CPicturesSet::SetPostRenderCallback(void (*callback)()) { postRenderCallback = callback; }

// ---- releasing -------------------------------------------------------------------------------

namespace {
bool HoldsSprite(int type) {
    // Only these types keep a CSprite in `resource`. Others keep something else there, such as a
    // CFont for a text or a CSceneAnim for a scene, and must not be counted or released as
    // pictures.
    return type == CPicturesSet::ELEMENT_TEXTURE || type == CPicturesSet::ELEMENT_BUTTON ||
           type == CPicturesSet::ELEMENT_CHECKBOX || type == CPicturesSet::ELEMENT_SLIDER;
}
}  // namespace

// How many elements of the live sets show each picture and play each scene, counted in one pass
// over the live sets, so that clearing a set of many elements does not walk them all again for
// every picture it gives back.
struct CPicturesSet::Holders {
    std::unordered_map<const void*, int> pictures, scenes;

    Holders() {
        for (const CPicturesSet* set : g_PicturesSets)
            for (const Element& e : set->elements) Count(e, 1);
    }
    // The element lets go of everything it holds.
    void Drop(const Element& e) { Count(e, -1); }
    bool Shown(const CSprite* sprite) const { return Held(pictures, sprite); }
    bool Played(const CScene2D* scene) const { return Held(scenes, scene); }

private:
    static bool Held(const std::unordered_map<const void*, int>& counts, const void* p) {
        auto it = counts.find(p);
        return it != counts.end() && it->second > 0;
    }
    // Adds `d` for each reference the element holds. Drop has to see the element exactly as it was
    // counted, so its pointers may be cleared only after Drop; otherwise the subtraction would
    // miss them.
    void Count(const Element& e, int d) {
        auto add = [&](std::unordered_map<const void*, int>& counts, const void* p) {
            if (p) counts[p] += d;
        };
        if (HoldsSprite(e.type)) add(pictures, e.resource);
        add(pictures, e.picture2);
        add(pictures, e.picture3);
        add(pictures, e.picture4);
        // Frames count one by one, so a sprite used in two frames counts twice. For a scene
        // element the shared CScene2D is counted, not the player made for it.
        if (e.type == ELEMENT_SEQUENCE && e.resource)
            for (const CSprite* frame : static_cast<const Sequence*>(e.resource)->frames) add(pictures, frame);
        if (e.type == ELEMENT_SCN && e.resource) add(scenes, static_cast<const CSceneAnim*>(e.resource)->scene);
    }
};

namespace {
// Whether releasing the element gives anything back or deletes anything.
bool HoldsSomething(const CPicturesSet::Element& e) {
    // A sequence qualifies even without either flag, because its Sequence object is deleted in any
    // case.
    return e.ownsResource || e.ownsAnim || e.type == CPicturesSet::ELEMENT_SEQUENCE;
}
}  // namespace

void CPicturesSet::Clear() {
    // The counts are needed only when something is given back to the cache.
    if (std::any_of(elements.begin(), elements.end(), HoldsSomething)) {
        Holders holders;
        // One Holders serves the whole loop and shrinks as elements let go. If two elements share
        // a picture with a single hold, the first drop leaves a count of 1 and the picture is
        // kept; the second leaves 0 and it is given back.
        for (Element& e : elements) ReleaseElement(e, holders);
    }
    elements.clear();
}

// Gives back the element's hold on a picture. Elements may share one hold (a picture handed to
// two of them), so the last hold is kept while another live element shows the picture; while
// others remain (every element a file brings has its own, and so have holders outside the picture
// sets: widgets, the cursor, scenes, the board) the cache keeps the picture for them anyway.
void CPicturesSet::ReleasePicture(CSprite* sprite, const Holders& holders) {
    if (!sprite || !g_pResourceManager) return;
    if (holders.Shown(sprite) && g_pResourceManager->SpriteHolds(sprite) <= 1) return;
    g_pResourceManager->ReleaseSprite(sprite);
}

// The element lets go of its references before anything is released, so that the in-use counts
// do not count the element itself.
void CPicturesSet::ReleaseElement(Element& e, Holders& holders) {
    if (e.type == ELEMENT_SEQUENCE) {
        auto* seq = static_cast<Sequence*>(e.resource);
        // Comes before the pointer is cleared and the frames are swapped out, because the count
        // reads the frames through e.resource.
        holders.Drop(e);
        e.resource = nullptr;
        if (seq) {
            // Frames go back to the cache only when the element owns them; the Sequence itself is
            // deleted either way.
            if (e.ownsResource) {
                std::vector<CSprite*> frames;
                frames.swap(seq->frames);
                seq->frameCount = 0;
                for (CSprite* frame : frames) ReleasePicture(frame, holders);
            }
            delete seq;
        }
        return;
    }
    if (!e.ownsResource) {
        // A scene the set did not take over stays cached, but the player made for it is the set's.
        if (e.type == ELEMENT_SCN && e.ownsAnim) {
            holders.Drop(e);
            auto* anim = static_cast<CSceneAnim*>(e.resource);
            e.resource = nullptr;
            // The link is cut first, so the player's destructor has no scene to reach.
            if (anim) anim->scene = nullptr;
            delete anim;
        }
        return;
    }
    holders.Drop(e);
    switch (e.type) {
    case ELEMENT_TEXTURE: {
        CSprite* sprite = e.Sprite();
        e.resource = nullptr;
        // A sprite with a subRect is only let go of here, not given back to the cache.
        if (sprite && !sprite->subRect) ReleasePicture(sprite, holders);
        break;
    }
    case ELEMENT_SCN: {
        auto* anim = static_cast<CSceneAnim*>(e.resource);
        e.resource = nullptr;
        if (anim) {
            CScene2D* scene = anim->scene;
            anim->scene = nullptr;
            delete anim;
            // The scene goes back only when no other element of a live set plays it; Drop has
            // already taken this one out of the count.
            if (scene && g_pResourceManager && !holders.Played(scene)) g_pResourceManager->ReleaseScene(scene);
        }
        break;
    }
    case ELEMENT_PS: {
        auto* ps = static_cast<CParticleSystem*>(e.resource);
        e.resource = nullptr;
        if (ps) {
            ps->Stop(true);
            delete ps;
        }
        break;
    }
    case ELEMENT_PSB: {
        auto* psb = static_cast<CBeamSystem*>(e.resource);
        e.resource = nullptr;
        if (psb) {
            psb->Stop(true);
            delete psb;
        }
        break;
    }
    case ELEMENT_TEXT:
        e.DropOwnedText();
        break;
    case ELEMENT_BUTTON:
    case ELEMENT_CHECKBOX:
    case ELEMENT_SLIDER: {
        CSprite* pics[4] = {e.Sprite(), e.picture2, e.picture3, e.picture4};
        e.resource = nullptr;
        e.picture2 = e.picture3 = e.picture4 = nullptr;
        // Which slots are given back depends on the type: all four for a button, the first two for
        // a check box, and the first and fourth for a slider, which are its bar and knob.
        if (e.type == ELEMENT_CHECKBOX) pics[2] = pics[3] = nullptr;
        if (e.type == ELEMENT_SLIDER) pics[1] = pics[2] = nullptr;
        for (CSprite* p : pics) ReleasePicture(p, holders);
        break;
    }
    default:
        break;
    }
}

void CPicturesSet::RemoveElement(int id) {
    // Only the first element with the id is removed, unlike in the setters, which reach every
    // match.
    auto it = std::find_if(elements.begin(), elements.end(), [id](const Element& e) { return e.id == id; });
    if (it == elements.end()) return;
    // Pictures of buttons, check boxes and sliders stay cached; everything else owned goes.
    if (it->type != ELEMENT_BUTTON && it->type != ELEMENT_CHECKBOX && it->type != ELEMENT_SLIDER && HoldsSomething(*it)) {
        Holders holders;
        ReleaseElement(*it, holders);
    }
    // Later elements move down one place, so element pointers taken before this call no longer
    // hold.
    elements.erase(it);
}

// ---- by-id operations ------------------------------------------------------------------------

CPicturesSet::IdIndex::IdIndex(CPicturesSet& set) : m_set(set), m_previous(set.m_ids) { set.m_ids = this; }

// Indexes nest like a stack, each putting back the one it replaced, so they must be destroyed in
// the reverse order of their creation.
CPicturesSet::IdIndex::~IdIndex() { m_set.m_ids = m_previous; }

// Returns the positions of the elements with this id, in ascending order. Elements appended since
// the last call are indexed first, each one once. Positions already stored are not revisited, so
// an index must not stay in use across a sort, a removal or a change of id.
const std::vector<size_t>& CPicturesSet::IdIndex::Of(int id) {
    for (; m_indexed < m_set.elements.size(); ++m_indexed) m_byId[m_set.elements[m_indexed].id].push_back(m_indexed);
    // Lets the method return a reference when the id is unknown.
    static const std::vector<size_t> none;
    auto it = m_byId.find(id);
    return it == m_byId.end() ? none : it->second;
}

// Calls `f` on every element with the id, through the active IdIndex if there is one and by a full
// scan otherwise. `f` must not add, remove or reorder elements, since both loops run over the live
// vector.
template <class F>
void CPicturesSet::ForId(int id, F f) {
    if (m_ids) {
        for (size_t i : m_ids->Of(id)) f(elements[i]);
        return;
    }
    for (Element& e : elements)
        if (e.id == id) f(e);
}

// This and the calls after it only start or stop motion on each matching element's animator; the
// animators are stepped in Update.
void CPicturesSet::FadeInElement(int id, double seconds) {
    ForId(id, [&](Element& e) { e.animator.FadeIn(seconds); });
}
void CPicturesSet::FadeOutElement(int id, double seconds) {
    ForId(id, [&](Element& e) { e.animator.FadeOut(seconds); });
}
void CPicturesSet::FadeInElementFlash(int id, double seconds, double rise, double fall, int flashCount) {
    ForId(id, [&](Element& e) { e.animator.FadeInFlash(seconds, rise, fall, flashCount); });
}
void CPicturesSet::FadeOutElementFlash(int id, double seconds, double rise, double fall, int flashCount) {
    ForId(id, [&](Element& e) { e.animator.FadeOutFlash(seconds, rise, fall, flashCount); });
}
void CPicturesSet::StartElementBlink(int id, double period, double minAlpha, double maxAlpha) {
    ForId(id, [&](Element& e) { e.animator.StartBlink(period, minAlpha, maxAlpha); });
}
void CPicturesSet::StopElementBlink(int id) { ForId(id, [&](Element& e) { e.animator.StopBlink(); }); }
void CPicturesSet::StartElementSway(int id, double periodX, double amplitudeX, double periodY,
                                    double amplitudeY) {
    ForId(id, [&](Element& e) { e.animator.StartSway(periodX, amplitudeX, periodY, amplitudeY); });
}
void CPicturesSet::StartElementDrift(int id, double timeX, double minX, double maxX, double timeY,
                                     double minY, double maxY, double startX, double startY) {
    ForId(id, [&](Element& e) { e.animator.StartDrift(timeX, minX, maxX, timeY, minY, maxY, startX, startY); });
}
void CPicturesSet::StartElementSpin(int id, double period) {
    ForId(id, [&](Element& e) { e.animator.StartSpin(period); });
}

// Acts on particle and beam elements; others sharing the id are passed over.
void CPicturesSet::FireElement(int id) {
    ForId(id, [&](Element& e) {
        if (!e.resource) return;
        if (e.type == ELEMENT_PS) static_cast<CParticleSystem*>(e.resource)->Fire();
        else if (e.type == ELEMENT_PSB) static_cast<CBeamSystem*>(e.resource)->Fire();
    });
}

// The effect object stays with the element, so FireElement can be called on it again; release
// stops it with true and deletes it.
void CPicturesSet::StopElement(int id) {
    ForId(id, [&](Element& e) {
        if (!e.resource) return;
        if (e.type == ELEMENT_PS) static_cast<CParticleSystem*>(e.resource)->Stop(false);
        else if (e.type == ELEMENT_PSB) static_cast<CBeamSystem*>(e.resource)->Stop(false);
    });
}

void CPicturesSet::SetElementAlpha(int id, double a) {
    ForId(id, [&](Element& e) {
        e.alpha = a;
        // The animator holds its own copy of the value, so it is kept in step with alpha.
        e.animator.value = a;
    });
}
void CPicturesSet::SetElementAlphaMultiplier(int id, double factor) {
    ForId(id, [&](Element& e) { e.alphaMultiplier = factor; });
}
void CPicturesSet::SetElementAdditive(int id, bool on) { ForId(id, [&](Element& e) { e.additive = on; }); }
void CPicturesSet::SetElementValue(int id, double value) { ForId(id, [&](Element& e) { e.value = value; }); }
void CPicturesSet::SetElementScale(int id, double scale) { ForId(id, [&](Element& e) { e.scale = scale; }); }
void CPicturesSet::FitElementText(int id) {
    ForId(id, [&](Element& e) {
        if (e.type != ELEMENT_TEXT) return;
        const CFont* font = static_cast<const CFont*>(e.resource);
        // Reset before measuring, so a shorter text set later is not left with the shrink of an
        // earlier one.
        e.scale = 1.0;
        if (!font || !e.text) return;
        const double box = e.x2 - e.x;   // not positive without a box (x2 unset)
        const double width = font->GetTextWidth(e.text, 1.0);
        // Only shrinks: a text 200 wide in a box of 150 gets scale 0.75, while one of 100 keeps 1.
        if (width > box && box > 0) e.scale = box / width;
    });
}
void CPicturesSet::SetElementScaleCentred(int id, bool on) {
    ForId(id, [&](Element& e) { e.scaleCentred = on; });
}
void CPicturesSet::SetElementActive(int id, bool on) { ForId(id, [&](Element& e) { e.active = on; }); }
void CPicturesSet::SetElementChecked(int id, bool on) { ForId(id, [&](Element& e) { e.checked = on; }); }
void CPicturesSet::SetElementGlowSpeed(int id, double seconds) {
    // Stored as glow per second: 0.25 seconds becomes 4, which Update multiplies by dt. Zero
    // leaves the glow where it is.
    ForId(id, [&](Element& e) { e.glowSpeed = seconds != 0 ? 1.0 / seconds : 0.0; });
}

void CPicturesSet::SetElementPosition(int id, double x, double y, double x2, double y2) {
    ForId(id, [&](Element& e) {
        // The shift is worked out before x and y are overwritten.
        const double ddx = x - e.x, ddy = y - e.y;
        e.x = x;
        e.y = y;
        // A button carries its hit rectangle and second corner along: moved from x 100 to 120, an
        // x2 of 180 becomes 200. The hit rectangle is in whole pixels and the fraction is cut off,
        // so 10 moved by 2.7 gives 12. Other types keep their hit rectangle.
        if (e.type == ELEMENT_BUTTON) {
            e.hitX1 = (int)(e.hitX1 + ddx);
            e.hitY1 = (int)(e.hitY1 + ddy);
            e.hitX2 = (int)(e.hitX2 + ddx);
            e.hitY2 = (int)(e.hitY2 + ddy);
            e.x2 += ddx;
            e.y2 += ddy;
        }
        // A negative x2 or y2 leaves that value alone; one that is given replaces even a button's
        // shifted corner.
        if (x2 >= 0) e.x2 = x2;
        if (y2 >= 0) e.y2 = y2;
    });
}

void CPicturesSet::SetElementRelative(int id, int relId) { ForId(id, [&](Element& e) { e.relId = relId; }); }
void CPicturesSet::SetElementSubRect(int id, double fx0, double fx1, double fy0, double fy1) {
    ForId(id, [&](Element& e) {
        e.partFlag = 1;
        e.fx0 = fx0;
        e.fx1 = fx1;
        e.fy0 = fy0;
        e.fy1 = fy1;
    });
}
void CPicturesSet::SetElementShift(int id, double shiftX, double shiftY, double start, double end) {
    ForId(id, [&](Element& e) {
        e.shiftX = shiftX;
        e.shiftY = shiftY;
        e.shiftStart = start;
        e.shiftEnd = end;
    });
}
void CPicturesSet::SetElementClickSound(int id, CSoundEffect* sound) {
    ForId(id, [&](Element& e) { e.clickSound = sound; });
}

// An owned text is replaced in its own storage (the pointer stays while the text fits the room
// reserved for it). A caller's buffer is never written: its size is unknown, so the element
// switches to an owned copy instead.
void CPicturesSet::SetElementText(int id, const char* s) {
    if (!s) s = "";
    ForId(id, [&](Element& e) {
        // An element whose text pointer is null is left alone, for example after
        // SetElementTextBuffer was given null.
        if (!e.text) return;
        if (e.textStore && e.text == e.textStore->data()) {
            e.textStore->assign(s);
            // Taken again because a text longer than the reserved room moves the storage; pointers
            // from GetElementText are then stale.
            e.text = &(*e.textStore)[0];
        } else {
            e.SetOwnedText(s);
        }
    });
}

void CPicturesSet::SetElementTextBuffer(int id, char* buffer) {
    ForId(id, [&](Element& e) {
        // Comes before the assignment, as DropOwnedText may clear `text`. Only the pointer is
        // kept, so the buffer must live as long as the element uses it.
        if (e.ownsResource) e.DropOwnedText();
        e.text = buffer;
    });
}

void CPicturesSet::SetElementResource(int id, void* resource) {
    // Only the pointer changes: nothing is given back for the old resource. The new one must suit
    // the element's type, because later code casts it by that type.
    ForId(id, [&](Element& e) { e.resource = resource; });
}
void CPicturesSet::SetElementWrap(int id, bool on) { ForId(id, [&](Element& e) { e.wrap = on; }); }
void CPicturesSet::SetElementWrapWidth(int id, int pixels) {
    ForId(id, [&](Element& e) { e.wrapWidth = pixels; });
}
void CPicturesSet::SetElementLineSpace(int id, int pixels) {
    ForId(id, [&](Element& e) { e.lineSpace = pixels; });
}
// Records the new z only; the order of the elements changes when SortByZ runs.
void CPicturesSet::SetElementZ(int id, int newZ) { ForId(id, [&](Element& e) { e.z = newZ; }); }
// Removes nothing by itself: it marks the resource as owned, so that Clear or RemoveElement treats
// it as the element's own.
void CPicturesSet::SetElementAutoRemove(int id) { ForId(id, [&](Element& e) { e.ownsResource = 1; }); }

const CPicturesSet::Element* CPicturesSet::FindFirst(int id) const {
    if (m_ids) {
        const std::vector<size_t>& of = m_ids->Of(id);
        // Positions are stored in ascending order, so the front one is the element the scan below
        // would find.
        return of.empty() ? nullptr : &elements[of.front()];
    }
    for (const Element& e : elements)
        if (e.id == id) return &e;
    return nullptr;
}

CPicturesSet::Element* CPicturesSet::GetElement(int id) { return const_cast<Element*>(FindFirst(id)); }

double CPicturesSet::GetElementAlpha(int id) const {
    const Element* e = FindFirst(id);
    return e ? e->alpha : 0.0;
}

double CPicturesSet::GetElementValue(int id) const {
    const Element* e = FindFirst(id);
    return e ? e->value : 0.0;
}

bool CPicturesSet::IsElementChecked(int id) const {
    const Element* e = FindFirst(id);
    return e && e->checked;
}

char* CPicturesSet::GetElementText(int id) const {
    const Element* e = FindFirst(id);
    return e ? e->text : nullptr;
}

void* CPicturesSet::GetElementResource(int id) {
    Element* e = GetElement(id);
    if (!e) return nullptr;
    // A touch area answers with the element itself, so the caller must know the type, and must not
    // keep that pointer once the elements vector changes.
    return e->type == ELEMENT_TOUCH ? static_cast<void*>(e) : e->resource;
}

// Adds up the offsets along the relId chain: an element at (10, 20) relative to one at (100, 50)
// resolves to (110, 70). If the relId names no element, the position stands on its own.
bool CPicturesSet::ResolvePosition(int id, double* x, double* y, int depth) const {
    const Element* e = FindFirst(id);
    if (!e) return false;
    double px = e->x, py = e->y;
    // A chain that goes on this long loops back on itself: the rest of it adds nothing.
    if (e->relId != 0 && depth < MAX_RELATIVE_DEPTH) {
        double rx, ry;
        if (ResolvePosition(e->relId, &rx, &ry, depth + 1)) {
            px += rx;
            py += ry;
        }
    }
    *x = px;
    *y = py;
    return true;
}

bool CPicturesSet::GetElementPosition(int id, double* x, double* y) const {
    double px, py;
    // Id 0 means the set itself. Positions of elements come out relative to the set, without posX
    // and posY added.
    if (id == 0) {
        px = posX;
        py = posY;
    } else if (!ResolvePosition(id, &px, &py, 0)) {
        return false;
    }
    if (x) *x = px;
    if (y) *y = py;
    return true;
}

// ---- update ----------------------------------------------------------------------------------

void CPicturesSet::Update(float dt, bool) { Update(dt); }

void CPicturesSet::Update(float dt) {
    age += dt;
    for (Element& e : elements) {
        // Set again each time, because the elements live in a vector and a pointer to alpha goes
        // stale when they move.
        e.animator.output = &e.alpha;
        switch (e.type) {
        case ELEMENT_SEQUENCE: {
            auto* seq = static_cast<Sequence*>(e.resource);
            if (seq && seq->frameTime != 0) {
                seq->frameTimer += dt;
                // At most one frame is advanced per update and the surplus is carried over: with
                // 0.1 seconds a frame, a dt of 0.25 advances one frame and leaves 0.15. A frame
                // time of 0 holds the current frame.
                if (seq->frameTimer > seq->frameTime) {
                    seq->frameTimer -= seq->frameTime;
                    ++seq->currentFrame;
                    if (seq->currentFrame >= seq->frameCount) seq->currentFrame = 0;
                }
            }
            break;
        }
        case ELEMENT_SCN:
            // Scenes stand still while inactive; the particle and beam effects below run on
            // regardless of the flag.
            if (e.active && e.resource) static_cast<CSceneAnim*>(e.resource)->Update(dt);
            break;
        case ELEMENT_PS:
            if (e.resource) static_cast<CParticleSystem*>(e.resource)->Update(dt);
            break;
        case ELEMENT_PSB:
            if (e.resource) static_cast<CBeamSystem*>(e.resource)->Update(dt);
            break;
        case ELEMENT_BUTTON:
        case ELEMENT_TOUCH:
            // Glow climbs while the pointer is over the element and falls otherwise: at speed 4, a
            // dt of 0.05 moves it by 0.2.
            e.glow += (e.hovered ? dt : -dt) * e.glowSpeed;
            e.glow = std::min(1.0, std::max(0.0, e.glow));
            break;
        default:
            break;
        }
        e.animator.Update(dt);
    }

    // Remembered before the fader moves, so that the end of a fade can be told from staying shown
    // or hidden.
    const double before = alpha;
    fader.output = &alpha;
    fader.Update(dt);

    if (sliding) {
        // slideTime runs between 0, fully out, and slideDuration, fully in; it is clamped at
        // either end, where the sliding flag drops and presses are accepted again.
        if (!slidingOut) {
            slideTime += dt;
            if (slideTime >= slideDuration) {
                slideTime = slideDuration;
                sliding = 0;
            }
        } else {
            slideTime -= dt;
            if (slideTime <= 0) {
                slideTime = 0;
                sliding = 0;
            }
        }
    }

    // The owner may delete the set from inside OnMessage: nothing of the set is touched after.
    CMessage* to = messageOwner;
    if (!to) return;
    // Sent once per fade: going from 0.02 to 0 reports hidden, and on the next update `before` is
    // 0 already. The exact comparisons need the fader to finish on exactly 0 or 1.
    if (before > 0 && alpha == 0.0) to->OnMessage(PICSET_MSG_HIDDEN, this);
    else if (before < 1 && alpha == 1.0) to->OnMessage(PICSET_MSG_SHOWN, this);
}

// ---- mouse -----------------------------------------------------------------------------------

bool CPicturesSet::TakesInput() const {
    // Only the newest set takes the mouse, and only when fully shown. An older set gets nothing
    // while a newer one exists, even a hidden one.
    return !g_PicturesSets.empty() && g_PicturesSets.back() == this && alpha == 1.0;
}

void CPicturesSet::Notify(int id) {
    if (messageOwner) messageOwner->OnMessage(id, this);
}

namespace {
bool InsideHit(const CPicturesSet::Element& e, double x, double y) {
    // All four edges count as inside.
    return e.hitX1 <= x && x <= e.hitX2 && e.hitY1 <= y && y <= e.hitY2;
}
void PlayClick(const CPicturesSet::Element& e) {
    if (e.clickSound) e.clickSound->Play(0, -1.0);
}
}  // namespace

// The value follows the pointer when it is on the knob or inside the slider's hit rectangle.
void CPicturesSet::DragSlider(Element& e, double px, double py) {
    double w = 0, h = 0;
    if (e.Sprite()) e.Sprite()->GetSize(&w, &h);
    // For a slider, glow holds the margin at each end of the bar; Update changes glow only for
    // buttons and touch areas. x2 and y2 are the knob's offset from its place on the track.
    const double m = e.glow;
    const double left = e.x + m;
    const double track = w - 2 * m;
    const double kx = left + e.value * track + e.x2, ky = e.y + e.y2;
    double kw = 0, kh = 0;
    if (e.picture4) e.picture4->GetSize(&kw, &kh);
    // Tested apart from the hit rectangle, since the knob may stick out of it.
    const bool onKnob = kx < px && px < kx + kw && ky < py && py < ky + kh;
    if (!onKnob && !InsideHit(e, px, py)) return;
    // A bar no wider than its margins has no track: its only position is 0.
    const double v = track > 0 ? (px - left) / track : 0.0;
    // A bar at x 100, 220 wide with margin 10, has its track from 110 to 310, so a pointer at 160
    // gives 0.25. Beyond the ends the value stays at 0 or 1.
    e.value = std::min(1.0, std::max(0.0, v));
    // Has to come last, because the owner's reply may move the vector and leave `e` dangling.
    Notify(e.id);
}

// Elements are walked by index: an owner's reply may add elements and move the vector.
void CPicturesSet::Press(double px, double py) {
    mouseDown = 1;
    // The walk does not stop at the first hit: overlapping active controls each get the press.
    for (size_t i = 0; i < elements.size(); ++i) {
        Element& e = elements[i];
        switch (e.type) {
        case ELEMENT_BUTTON:
            e.hovered = 0;
            if (e.active && InsideHit(e, px, py)) {
                PlayClick(e);
                e.hovered = 1;
                Notify(e.id);
            }
            break;
        case ELEMENT_TOUCH:
            if (e.active && InsideHit(e, px, py)) {
                PlayClick(e);
                Notify(e.id);
            }
            break;
        case ELEMENT_CHECKBOX:
            if (e.active && InsideHit(e, px, py)) {
                PlayClick(e);
                // Flipped before the owner is told, so that IsElementChecked already gives the new
                // state in its reply.
                e.checked = !e.checked;
                Notify(e.id);
            }
            break;
        case ELEMENT_SLIDER:
            if (e.active) DragSlider(e, px, py);
            break;
        default:
            break;
        }
    }
}

void CPicturesSet::OnLButtonDown(double x, double y) {
    // Presses are ignored during a slide, while OnMouseMove goes on tracking hover.
    if (!TakesInput() || sliding) return;
    // Hit rectangles are relative to the set, so its position is taken off first.
    Press(x - posX, y - posY);
}

// The second press of a double click counts as an ordinary press, so fast clicking loses none.
void CPicturesSet::OnLButtonDblClick(double x, double y) { OnLButtonDown(x, y); }

// Cleared without asking TakesInput, so a set that lost the mouse meanwhile is not left dragging.
void CPicturesSet::OnLButtonUp(double, double) { mouseDown = 0; }

void CPicturesSet::OnMouseMove(double x, double y) {
    if (!TakesInput()) return;
    const double px = x - posX, py = y - posY;
    for (size_t i = 0; i < elements.size(); ++i) {
        Element& e = elements[i];
        // An inactive element loses its hover here, and its glow then fades in Update. Sliders
        // follow the pointer only while the button is held.
        if (e.type == ELEMENT_BUTTON || e.type == ELEMENT_TOUCH)
            e.hovered = e.active && InsideHit(e, px, py);
        else if (e.type == ELEMENT_SLIDER && e.active && mouseDown)
            DragSlider(e, px, py);
    }
}

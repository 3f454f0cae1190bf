// A picture set: the flat list of pictures, effects, texts and controls that makes up a screen or
// a dialog. It fades in and out as a whole, slides its elements, animates each element and tells
// its owner about clicks and about the end of its fades.
//
// Files: CPicturesSetLoad.cpp (Load, the adders, Sequence::LoadFrames, ParseIntRange),
// CPicturesSet.cpp (run time), CPicturesSetRender.cpp (Render).
#pragma once

#include "framework/effects/CPictureAnimator.h"
#include "framework/gui/CWidget.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CMessage;
class CSprite;
class CFont;
class CSceneAnim;
class CParticleSystem;
class CBeamSystem;
class CSoundEffect;

// Sent to the owner (with the set as sender) when a fade ends.
enum { PICSET_MSG_HIDDEN = 10000, PICSET_MSG_SHOWN = 10001 };

// Reads "a" or "a-b": false (a = b) without a dash, true with one.
bool ParseIntRange(int* a, int* b, const char* text);

// Where a span of `size` starts along one axis of a text element's box [a, b] as the set lays its
// lines out: centred between both ends (on whole pixels at scale 1), from the one end that is set
// (coordinates at or below -10000 are unset), or at 0.
double TextAlignStart(double a, double b, double size, double scale);

class CPicturesSet : public CWidget {
public:
    enum ElementType {
        ELEMENT_TEXTURE = 1,
        ELEMENT_SCN = 2,
        ELEMENT_PS = 3,
        ELEMENT_PSB = 4,
        ELEMENT_TEXT = 5,
        ELEMENT_MASK = 6,
        ELEMENT_BUTTON = 7,
        ELEMENT_TOUCH = 8,
        ELEMENT_CHECKBOX = 9,
        ELEMENT_SLIDER = 10,
        ELEMENT_SEQUENCE = 11,
        ELEMENT_GHOST = 12,
    };

    // A frame-by-frame picture animation.
    struct Sequence {
        std::vector<CSprite*> frames;
        int currentFrame = 0;
        int frameCount = 0;
        double frameTimer = 0.0;
        double frameTime = 0.05;

        // Appends the pictures pattern % i for i = 0..999 (a missing frame 0 is skipped, the
        // next missing one ends the list).
        void LoadFrames(const char* pattern);
        // Gives every frame back to the resource cache and empties the list.
        void ReleaseFrames();
    };

    struct Element {
        int relId = 0;               // positioned relative to the first element with this id
        uint8_t active = 1;
        uint8_t checked = 0;
        double x = 0.0, y = 0.0;
        double x2 = 0.0, y2 = 0.0;   // Text: box right/bottom; Button: title; Slider: knob offset
        double value = 0.0;          // angle in radians, or the slider position 0..1
        int type = 0;                // ElementType
        char* text = nullptr;        // Text: the string drawn (null = nothing)
        uint8_t wrap = 0;
        int wrapWidth = 0;
        int lineSpace = 0;
        int id = 0;
        int ghostNumber = 0;
        int z = 0;
        void* resource = nullptr;
        double alpha = 1.0;
        uint8_t ownsResource = 0;    // the set releases the resource / text / frames
        uint8_t ownsAnim = 0;        // Scn: the set made the CSceneAnim and deletes it with the element
        uint8_t additive = 0;
        double scale = 1.0;
        uint8_t scaleCentred = 0;
        double alphaMultiplier = 1.0;
        uint8_t partFlag = 0;
        double fx0 = 0.0, fx1 = 1.0, fy0 = 0.0, fy1 = 1.0;
        int hitX1 = 0, hitY1 = 0, hitX2 = 0, hitY2 = 0;   // relative to the set
        CSprite* picture2 = nullptr; // Button: inactive; Checkbox: unchecked
        CSprite* picture3 = nullptr; // Button: glow
        CSprite* picture4 = nullptr; // Button: title; Slider: knob
        double glow = 0.0;           // Button/Touch: hover glow 0..1; Slider: side margin
        uint8_t hovered = 0;
        double glowSpeed = 0.0;
        double shiftX = 0.0, shiftY = 0.0;
        double shiftStart = 0.0, shiftEnd = 0.0;
        CPictureAnimator animator;
        CSoundEffect* clickSound = nullptr;

        // The storage of an owned text; `text` points into it. Held on the heap so that the
        // pointer survives the element moving inside the vector.
        std::shared_ptr<std::string> textStore;

        // Makes the element own a copy of the text (ownsResource = 1, text points at the copy).
        // The storage starts with room for `reserve` bytes so later SetElementText calls of
        // that size keep the same text pointer.
        void SetOwnedText(const char* s, size_t reserve = 1000);
        // Drops an owned text (text = null, ownsResource = 0).
        void DropOwnedText();

        CSprite* Sprite() const { return static_cast<CSprite*>(resource); }
    };

    // What a picture-set file may bring: elements of the whole set, elements sharing one id, holes
    // ("Exclude") in one picture and "Custom" values. The rest of such a list is left out with a
    // line on stderr. Our screens hold a few hundred elements, a handful with one id.
    static constexpr size_t kMaxElements = 65536;
    static constexpr size_t kMaxSharedId = 256;
    static constexpr int kMaxExcludes = 64;
    static constexpr size_t kMaxCustomValues = 1024;

    // The elements of each id by list position, installed in the set for a stretch of work in which
    // its list only grows (a file being read, a frame being drawn): by-id work then visits the
    // elements of its id alone instead of the whole list. Elements added meanwhile are taken in
    // when next asked for; removing or reordering elements while one is installed is not allowed.
    class IdIndex {
    public:
        explicit IdIndex(CPicturesSet& set);
        ~IdIndex();
        IdIndex(const IdIndex&) = delete;
        IdIndex& operator=(const IdIndex&) = delete;
        const std::vector<size_t>& Of(int id);
    private:
        CPicturesSet& m_set;
        IdIndex* m_previous;
        std::unordered_map<int, std::vector<size_t>> m_byId;
        size_t m_indexed = 0;
    };

    CPicturesSet(CMessage* owner, int z);
    ~CPicturesSet() override;

    // Loading (adds to the elements already there).
    bool Load(const char* file);

    // The adders: each appends one element and returns its id (0 takes the next automatic id).
    int AddTexture(CSprite* picture, int id, double x, double y, int z);
    int AddScene(CSceneAnim* scene, int id, double x, double y, int z);
    int AddPs(CParticleSystem* ps, int id, double x, double y, int z);
    int AddPsb(CBeamSystem* psb, int id, double x, double y, int z);
    // The element points at the caller's text (not copied, not owned).
    int AddText(CFont* font, char* text, int id, double x, double y, double x2, double y2, int z);
    // The element owns a copy of the text.
    int AddTextCopy(CFont* font, const char* text, int id, double x, double y, double x2, double y2,
                    int z);
    int AddMask(double alpha, int id, int z);
    int AddButton(double x, double y, CSprite* picture, int id, CSprite* glow, CSprite* title,
                  double titleX, double titleY, CSprite* inactive, int tx1, int ty1, int tx2, int ty2,
                  int z);
    int AddTouch(int id, int x1, int y1, int x2, int y2);
    int AddCheckbox(double x, double y, CSprite* picture, int id, CSprite* unchecked, int tx1,
                    int ty1, int tx2, int ty2, int z);
    int AddSlider(double x, double y, CSprite* bar, double knobOffsetX, double knobOffsetY,
                  CSprite* knob, int sideMargin, int id, int z);
    int AddSequence(Sequence* sequence, int id, double x, double y, int z);
    int AddGhost(int num, int id, double x, double y, int z);

    // Whole-set operations.
    void Show(double seconds);   // negative: the fade-in time; 0: at once
    void Hide(double seconds);
    void SlideIn(double duration);
    void SlideOut();
    void SetSlideState(bool atEnd, double duration);
    void SetPosition(double x, double y);
    void SortByZ();              // ascending z, equal z keep their order
    void Clear();
    double GetCustomValue(const char* key) const;
    void SetPostRenderCallback(void (*callback)());

    // By-id operations on every element with the id.
    void FadeInElement(int id, double seconds);
    void FadeOutElement(int id, double seconds);
    void FadeInElementFlash(int id, double seconds, double rise, double fall, int flashCount);
    void FadeOutElementFlash(int id, double seconds, double rise, double fall, int flashCount);
    void StartElementBlink(int id, double period, double minAlpha, double maxAlpha);
    void StopElementBlink(int id);
    void StartElementSway(int id, double periodX, double amplitudeX, double periodY,
                          double amplitudeY);
    void StartElementDrift(int id, double timeX, double minX, double maxX, double timeY, double minY,
                           double maxY, double startX, double startY);
    void StartElementSpin(int id, double period);
    void FireElement(int id);
    void StopElement(int id);
    void SetElementAlpha(int id, double alpha);
    void SetElementAlphaMultiplier(int id, double factor);
    void SetElementAdditive(int id, bool on);
    void SetElementValue(int id, double value);
    void SetElementScale(int id, double scale);
    // Scales a one-line text element down (never up) so that its text fits the width of its box
    // (x to x2); a text that fits is drawn at scale 1.
    void FitElementText(int id);
    void SetElementScaleCentred(int id, bool on);
    void SetElementActive(int id, bool on);
    void SetElementChecked(int id, bool on);
    void SetElementGlowSpeed(int id, double seconds);
    void SetElementPosition(int id, double x, double y, double x2 = -1.0, double y2 = -1.0);
    void SetElementRelative(int id, int relId);
    void SetElementSubRect(int id, double fx0, double fx1, double fy0, double fy1);
    void SetElementShift(int id, double shiftX, double shiftY, double start, double end);
    void SetElementClickSound(int id, CSoundEffect* sound);
    void SetElementText(int id, const char* text);
    void SetElementTextBuffer(int id, char* buffer);
    void SetElementResource(int id, void* resource);
    void SetElementWrap(int id, bool on);
    void SetElementWrapWidth(int id, int pixels);
    void SetElementLineSpace(int id, int pixels);
    void SetElementZ(int id, int z);
    void SetElementAutoRemove(int id);

    // By-id operations on the first element with the id.
    Element* GetElement(int id);   // valid until the next element is added or removed
    double GetElementAlpha(int id) const;
    double GetElementValue(int id) const;
    bool IsElementChecked(int id) const;
    char* GetElementText(int id) const;
    void* GetElementResource(int id);
    bool GetElementPosition(int id, double* x, double* y) const;
    void RemoveElement(int id);

    // CWidget
    void OnLButtonDblClick(double x, double y) override;
    void OnLButtonDown(double x, double y) override;
    void OnLButtonUp(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void Update(float dt, bool active) override;
    void Update(float dt);
    void Render() override;

    uint8_t sliding = 0;
    uint8_t slidingOut = 0;
    double slideTime = 0.0;
    double slideDuration = 0.0;
    std::vector<Element> elements;
    std::map<std::string, std::string> customValues;
    int currentZ = 1;
    int nextAutoId = -1;
    void (*postRenderCallback)() = nullptr;
    uint8_t mouseDown = 0;
    CPictureAnimator fader;
    double fadeInTime = 0.5;
    double fadeOutTime = 0.5;
    double posX = 0.0, posY = 0.0;
    double alpha = 0.0;
    CMessage* messageOwner = nullptr;
    int ownerValue = 0;
    double age = 0.0;

private:
    // rel_id chains deeper than this are treated as broken (a cycle in the data).
    enum { MAX_RELATIVE_DEPTH = 16 };

    IdIndex* m_ids = nullptr;   // installed by an IdIndex, else null

    // Calls f on every element with the id, in list order.
    template <class F>
    void ForId(int id, F f);
    const Element* FindFirst(int id) const;
    bool ResolvePosition(int id, double* x, double* y, int depth) const;
    bool TakesInput() const;
    void Press(double x, double y);
    void DragSlider(Element& e, double px, double py);
    void Notify(int id);
    // Gives an owned element's resources back (full: also texts and sequences).
    struct Holders;
    void ReleaseElement(Element& e, Holders& holders);
    void ReleasePicture(CSprite* sprite, const Holders& holders);
    void RenderText(const Element& e, double dx, double dy);
    void DrawElements();
};

// Every live set in creation order; the last one takes the mouse.
extern std::vector<CPicturesSet*> g_PicturesSets;

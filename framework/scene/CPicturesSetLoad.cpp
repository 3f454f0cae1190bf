// Reading picture-set files ("ElementsList" XML) and the element adders that the reader and the
// screens building elements in code share.
#include "framework/scene/CPicturesSet.h"

#include "engine/pyx.h"
#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/BoardCells.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CScene2D.h"
#include "framework/scene/CSprite.h"
#include "framework/sound/CSoundManager.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Angles in the files are degrees; the conversion uses pi as a float, as the stored files expect.
const double kPiF = 3.1415927410125732;

// The holes of "Exclude" must lie on the logical screen.
const int kScreenW = 1024;
const int kScreenH = 768;

// Frame names longer than this are not asked for.
const int kMaxFrameName = 299;
// Upper limit of the probing loop in LoadFrames, so the search for frames ends even when every
// number it tries yields a picture.
const int kMaxFrames = 1000;

// The integer part of a value read from a file, kept inside int.
int IntPart(double v) {
    // NaN is the one value that differs from itself. It has to be caught first, because it would
    // fail both range tests below and reach the cast.
    if (!(v == v)) return 0;
    // The limits are tested before the cast because converting a double outside the int range is
    // undefined in C++. So 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT_MAX.
    if (v >= (double)INT_MAX) return INT_MAX;
    if (v <= (double)INT_MIN) return INT_MIN;
    return (int)v;
}

// Takes a long long so that callers can hand over a sum or difference that would overflow int. The
// widening has to happen in the caller, before the addition, which is why the calls cast one
// operand first.
int ClampInt(long long v, int lo, int hi) {
    return (int)std::min<long long>(std::max<long long>(v, lo), hi);
}

// Missing or unreadable attributes keep the default; so do "inf" and "nan", which are no numbers
// a screen could use.
double ReadD(const TiXmlElement* e, const char* name, double def) {
    double v = 0.0;
    if (e->QueryDoubleAttribute(name, &v) != TIXML_SUCCESS || !std::isfinite(v)) return def;
    return v;
}

// A missing attribute and an unreadable one look the same to the caller. Where "not given"
// matters, the caller passes a default outside the useful range, such as -1 for hit corners.
int ReadI(const TiXmlElement* e, const char* name, int def) {
    int v = 0;
    if (e->QueryIntAttribute(name, &v) != TIXML_SUCCESS) return def;
    return v;
}

// The comparison is exact, so case matters: an element named "texture" is not taken for a
// "Texture".
bool Is(const TiXmlElement* e, const char* name) { return std::strcmp(e->Value(), name) == 0; }

// Accepts the null that Attribute() returns for a missing attribute, so optional pictures such as
// "glow" or "fname_off" can be passed straight through and end up as null.
CSprite* Picture(const char* file) {
    if (!file || !g_pResourceManager) return nullptr;
    return g_pResourceManager->GetSprite(file, false);
}

// The attributes that several element kinds share, read once per element.
struct Common {
    double x = 0, y = 0;
    double alpha = 1.0;
    int relId = 0;
    // Sway and drift share the two periods. Sway pairs them with ampX and ampY, drift with the min
    // and max bounds.
    double periodX = 0, periodY = 0, ampX = 0, ampY = 0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    int autoremove = 0;
    double scale = 1.0;
    double alphaMultiplier = 1.0;
    int additive = 0;
    // In degrees; ApplyCommon turns it into the radians that Element::value holds.
    double angle = 0;
    // Used as the period of the spin, as flash below is used as the period of the blink. For both,
    // 0 means that the animation is not started.
    double rotating = 0;
    double flash = 0;
    double shiftX = 0, shiftY = 0, shiftTime1 = 0, shiftTime2 = 0;
    int active = 1;

    // The caller picks the fallback position because the kinds differ: a scene falls back to 512,
    // 384, a text to -20000 (unset), the others to 0. The remaining defaults are the neutral
    // values that ApplyCommon compares against to decide whether a setter is needed.
    Common(const TiXmlElement* e, double defX, double defY) {
        x = ReadD(e, "x", defX);
        y = ReadD(e, "y", defY);
        alpha = ReadD(e, "alpha", 1.0);
        relId = ReadI(e, "rel_id", 0);
        periodX = ReadD(e, "period_x", 0);
        periodY = ReadD(e, "period_y", 0);
        ampX = ReadD(e, "a_x", 0);
        ampY = ReadD(e, "a_y", 0);
        minX = ReadD(e, "min_x", 0);
        maxX = ReadD(e, "max_x", 0);
        minY = ReadD(e, "min_y", 0);
        maxY = ReadD(e, "max_y", 0);
        autoremove = ReadI(e, "autoremove", 0);
        scale = ReadD(e, "scale", 1.0);
        alphaMultiplier = ReadD(e, "alpha_multiplier", 1.0);
        additive = ReadI(e, "additive", 0);
        angle = ReadD(e, "angle", 0);
        rotating = ReadD(e, "rotating", 0);
        flash = ReadD(e, "flash", 0);
        shiftX = ReadD(e, "shift_x", 0);
        shiftY = ReadD(e, "shift_y", 0);
        shiftTime1 = ReadD(e, "shift_time1", 0);
        shiftTime2 = ReadD(e, "shift_time2", 0);
        active = ReadI(e, "active", 1);
    }
};

// Which of the shared attributes an element kind applies after it was added.
enum Apply : unsigned {
    // One bit per attribute, so a loader joins the ones its kind takes with | and may spread them
    // over several ApplyCommon calls with other work in between.
    A_ALPHA = 1u << 0,
    A_REL = 1u << 1,
    A_SWAY = 1u << 2,
    A_DRIFT = 1u << 3,
    A_AUTOREMOVE = 1u << 4,
    A_SCALE = 1u << 5,
    A_ALPHA_MUL = 1u << 6,
    A_ADDITIVE = 1u << 7,
    A_ANGLE = 1u << 8,
    A_ROTATING = 1u << 9,
    A_FLASH = 1u << 10,
    A_ACTIVE = 1u << 11,
    A_SHIFT = 1u << 12,
};

// Applied by id, so they also reach elements added earlier under the same id. Drift comes after
// sway: a drift that starts replaces the sway.
void ApplyCommon(CPicturesSet& set, int id, const Common& c, unsigned what) {
    // A neutral value makes no call, so it does not undo what earlier elements with the id were
    // given. If a first element has alpha 0.5 and a second one under the same id has none, the
    // first stays at 0.5; in the reverse order the 0.5 is set on both.
    if ((what & A_ALPHA) && c.alpha != 1.0) set.SetElementAlpha(id, c.alpha);
    if ((what & A_REL) && c.relId != 0) set.SetElementRelative(id, c.relId);
    // One axis with both a period and an amplitude is enough. The values of the other axis are
    // passed along as they are, zeros included.
    if ((what & A_SWAY) && ((c.periodX != 0 && c.ampX != 0) || (c.periodY != 0 && c.ampY != 0)))
        set.StartElementSway(id, c.periodX, c.ampX, c.periodY, c.ampY);
    if ((what & A_DRIFT) && ((c.periodX != 0 && c.minX != 0) || (c.periodY != 0 && c.minY != 0)))
        set.StartElementDrift(id, c.periodX, c.minX, c.maxX, c.periodY, c.minY, c.maxY, c.x, c.y);
    if ((what & A_AUTOREMOVE) && c.autoremove != 0) set.SetElementAutoRemove(id);
    if ((what & A_SCALE) && c.scale != 1.0) set.SetElementScale(id, c.scale);
    if ((what & A_ALPHA_MUL) && c.alphaMultiplier != 1.0)
        set.SetElementAlphaMultiplier(id, c.alphaMultiplier);
    if ((what & A_ADDITIVE) && c.additive != 0) set.SetElementAdditive(id, true);
    // For example 90 degrees become 90 * pi / 180, about 1.5708 radians.
    if ((what & A_ANGLE) && c.angle != 0) set.SetElementValue(id, c.angle * kPiF / 180.0);
    if ((what & A_ROTATING) && c.rotating != 0) set.StartElementSpin(id, c.rotating);
    if ((what & A_FLASH) && c.flash != 0) set.StartElementBlink(id, c.flash, 0.0, 1.0);
    // Elements start out active, so only an explicit 0 needs a call; "active" set to 1 does not
    // switch earlier elements of the id back on.
    if ((what & A_ACTIVE) && c.active == 0) set.SetElementActive(id, false);
    // Unlike the attributes above, the shift is passed on without a test for neutral values. Zeros
    // are therefore handed to every element of the id too, and the last element read with this bit
    // decides the shift for the whole id.
    if (what & A_SHIFT)
        set.SetElementShift(id, c.shiftX, c.shiftY, c.shiftTime1, c.shiftTime2);
}

// The hit rectangle of buttons, check boxes and touch areas: with a positive width and height
// it is (tx1, ty1) plus that size, the corner falling back to the element's position.
struct HitRect {
    int x1, y1, x2, y2;
};
HitRect ReadHitRect(const TiXmlElement* e, int x, int y) {
    // -1 marks a corner that is not given. SetPictureHitRect later reads a negative corner the
    // same way, so the marker can travel through the adders unchanged.
    HitRect r{ReadI(e, "tx1", -1), ReadI(e, "ty1", -1), ReadI(e, "tx2", -1), ReadI(e, "ty2", -1)};
    const int w = ReadI(e, "width", -1);
    const int h = ReadI(e, "height", -1);
    if (w > 0 && h > 0) {
        // The corner is replaced as a pair: if just one of tx1 and ty1 is missing, the other one
        // is dropped as well.
        if (r.x1 < 0 || r.y1 < 0) {
            r.x1 = x;
            r.y1 = y;
        }
        // The size wins over a given tx2 and ty2: tx1 100 with width 50 ends at 150 whatever tx2
        // says. The sum is formed in long long because both numbers come from the file and could
        // overflow int.
        r.x2 = ClampInt((long long)r.x1 + w, INT_MIN, INT_MAX);
        r.y2 = ClampInt((long long)r.y1 + h, INT_MIN, INT_MAX);
    }
    // Without a usable size the corners leave here as read, possibly -1. AddButton and AddCheckbox
    // then complete them from the picture, while AddTouch stores them as they are.
    return r;
}

// True when the pattern holds exactly one conversion of an int ("%d", "%03d", "%x", ...) and
// nothing else but literal text and "%%": the only patterns safe to format with one int.
bool IsFramePattern(const char* p) {
    // The pattern comes from a data file and is used as the format of snprintf. A conversion that
    // does not match the single int argument would make snprintf read something that was not
    // passed, so the syntax is checked here piece by piece: flags, width, precision, conversion
    // letter.
    int conversions = 0;
    for (; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // "%%" prints a plain percent sign and consumes no argument, so it does not count as a
        // conversion.
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        // The limit is tested after each digit, so a long run of digits returns early and width
        // cannot overflow: it is at most 299 * 10 + 9 = 2999 when the test is made.
        for (int width = 0; std::isdigit((unsigned char)*p); ++p)
            if ((width = width * 10 + (*p - '0')) > kMaxFrameName) return false;
        // A dot without digits after it is accepted, since printf reads that as precision 0.
        if (*p == '.') {
            ++p;
            for (int prec = 0; std::isdigit((unsigned char)*p); ++p)
                if ((prec = prec * 10 + (*p - '0')) > kMaxFrameName) return false;
        }
        // The test for the end of the string has to come first: strchr also finds the terminating
        // zero, and the loop would then step past the end. Length modifiers ("%ld"), "*" and "%s"
        // are turned away here because they need other arguments than one int.
        if (!*p || !std::strchr("diouxX", *p)) return false;
        ++conversions;
    }
    // With no conversion, each index would give the same name and the list would fill with copies
    // of one picture. With two, the second would have no argument.
    return conversions == 1;
}

// Cuts one rectangular hole into a picture. The rectangle comes either from a range of board cells
// or from pixel coordinates, is checked against the logical screen and is then widened by "space".
void ClearExclude(CSprite* sprite, const TiXmlElement* ex) {
    int x1, y1, x2, y2;
    const char* cx = ex->Attribute("cx");
    const char* cy = ex->Attribute("cy");
    // Cell ranges are used only when both axes are given; otherwise the pixel attributes are read.
    if (cx && cy) {
        // Cells of the live board; without one there is nothing to place the hole over.
        if (!g_pBoardCells) return;
        int c0, c1, r0, r1;
        // "2-4" covers columns 2 to 4; a single "2" sets both ends to 2, so the hole is one cell
        // wide.
        ParseIntRange(&c0, &c1, cx);
        ParseIntRange(&r0, &r1, cy);
        double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
        g_pBoardCells->CellToScreen(c0, r0, &X0, &Y0);
        g_pBoardCells->CellToScreen(c1, r1, &X1, &Y1);
        x1 = ClampInt((long long)IntPart(X0) + 1, INT_MIN, INT_MAX);
        y1 = ClampInt((long long)IntPart(Y0) + 1, INT_MIN, INT_MAX);
        // The far edge is the position of the last cell plus one cell size, so that this cell
        // belongs to the hole. With X1 at 300.5 and a cell width of 40, x2 becomes 300 + 40 + 1 =
        // 341.
        x2 = ClampInt((long long)IntPart(X1) + g_pBoardCells->CellWidth() + 1, INT_MIN, INT_MAX);
        y2 = ClampInt((long long)IntPart(Y1) + g_pBoardCells->CellHeight() + 1, INT_MIN, INT_MAX);
    } else {
        x1 = ReadI(ex, "x", -1);
        // "x1" is a second spelling that is looked at when "x" is missing or negative; "y" and
        // "y1" work the same way.
        if (x1 < 0) x1 = ReadI(ex, "x1", -1);
        y1 = ReadI(ex, "y", -1);
        if (y1 < 0) y1 = ReadI(ex, "y1", -1);
        x2 = ReadI(ex, "x2", -1);
        const int w = ReadI(ex, "width", -1);
        // A given x2 takes precedence over the width. With x 100, width 50 and no x2, the hole
        // ends at 150.
        if (x2 < 0 && w > 0) x2 = ClampInt((long long)x1 + w, INT_MIN, INT_MAX);
        y2 = ReadI(ex, "y2", -1);
        const int h = ReadI(ex, "height", -1);
        if (y2 < 0 && h > 0) y2 = ClampInt((long long)y1 + h, INT_MIN, INT_MAX);
    }
    // The test looks at the hole before "space" is added. A hole near the edge whose margin runs
    // off the screen is therefore kept and its margin clipped below, while a hole that itself
    // leaves the screen is dropped.
    if (x1 < 0 || y1 < 0 || x2 > kScreenW || y2 > kScreenH) return;
    // Held as long long so that the sums below cannot overflow. With space 10, an x1 of 5 gives -5
    // and is clamped to 0, and an x2 of 1020 gives 1030 and is clamped to 1024.
    const long long space = ReadI(ex, "space", 0);
    // ClearRect clips to the real texture, which may be smaller than the screen.
    sprite->ClearRect(ClampInt(x1 - space, 0, kScreenW), ClampInt(y1 - space, 0, kScreenH),
                      ClampInt(x2 + space, 0, kScreenW), ClampInt(y2 + space, 0, kScreenH));
}

// Cuts text into lines of at most n characters at spaces; the space ending a line is dropped.
// A word longer than a line is cut hard.
std::vector<std::string> CutLines(const std::string& text, size_t n) {
    // n must be at least 1, or the loop would not advance; LoadText calls this only for a positive
    // "line". An empty text gives no lines.
    std::vector<std::string> lines;
    size_t p = 0;
    const size_t len = text.size();
    while (p < len) {
        if (len - p <= n) {
            lines.push_back(text.substr(p));
            break;
        }
        // The character just after a full line is a space, so the line fits exactly. "one two
        // three" with n = 7 has a space at index 7, which gives "one two" and then "three".
        if (text[p + n] == ' ') {
            lines.push_back(text.substr(p, n));
            p += n + 1;
            continue;
        }
        const size_t space = text.find_last_of(' ', p + n - 1);
        // The search runs back to the start of the text, so it can find a space that belongs to an
        // earlier line; the comparison with p sorts that out. "abcdefgh ij" with n = 4 has no
        // space to break at and is cut to "abcd", then "efgh", then "ij".
        if (space == std::string::npos || space < p) {
            lines.push_back(text.substr(p, n));
            p += n;
        } else {
            // Breaks at the last space inside the line and resumes after it, so p grows by at
            // least one. "to be or" with n = 4 becomes "to", "be" and "or".
            lines.push_back(text.substr(p, space - p));
            p = space + 1;
        }
    }
    return lines;
}

}  // namespace

namespace {
// atoi without its undefined overflow: out-of-range numbers stop at the int limits.
int ToInt(const char* s) {
    // strtol stops at the first character that is not part of a number and gives 0 for an empty
    // string, so "12abc" is 12. Its long can be wider than int, hence the clamp that follows.
    const long v = std::strtol(s, nullptr, 10);
    return (int)std::min<long>(std::max<long>(v, INT_MIN), INT_MAX);
}
}  // namespace

bool ParseIntRange(int* a, int* b, const char* text) {
    if (!text) text = "";
    // The first dash splits the text: "3-7" gives 3 and 7. The two ends are not put in order, so
    // "7-3" gives 7 and 3.
    const char* dash = std::strchr(text, '-');
    if (!dash) {
        *a = *b = ToInt(text);
        return false;
    }
    // The part before the dash may be of any length.
    *a = ToInt(std::string(text, dash).c_str());
    *b = ToInt(dash + 1);
    return true;
}

// ---- frame sequences --------------------------------------------------------------------------

void CPicturesSet::Sequence::LoadFrames(const char* pattern) {
    if (!pattern || !g_pResourceManager || !IsFramePattern(pattern)) {
        // frameCount mirrors the size of the list, also on this early way out, so frames appended
        // before the call still count.
        frameCount = (int)frames.size();
        return;
    }
    // One byte more than the longest accepted name, for the terminating zero.
    char name[kMaxFrameName + 1];
    for (int i = 0; i < kMaxFrames; ++i) {
        const int n = std::snprintf(name, sizeof name, pattern, i);
        // snprintf returns the length the full name would have had. A longer one was truncated in
        // the buffer and would ask for a different file, so it is treated as a missing frame.
        CSprite* frame = (n >= 0 && n <= kMaxFrameName) ? Picture(name) : nullptr;
        if (frame) {
            // Frames are appended, so loading a second pattern extends the animation. For a
            // pattern whose files are numbered 1 to 12, index 0 finds nothing and is passed over,
            // 1 to 12 are added and 13 ends the loop, leaving 12 frames.
            frames.push_back(frame);
        } else if (i > 0) {
            break;
        }
    }
    frameCount = (int)frames.size();
}

// ---- the adders ----------------------------------------------------------------------------

namespace {

// Appends a new element with the automatic id and z rules; returns it. Touch areas take the
// current z without changing it.
CPicturesSet::Element& NewElement(CPicturesSet& set, int type, int id, int z, bool keepZ = false) {
    CPicturesSet::Element e;
    e.type = type;
    // Automatic ids count down from nextAutoId, which starts at -1, and so stay apart from the
    // positive ids that files and screens hand out.
    e.id = id != 0 ? id : set.nextAutoId--;
    // z 0 means "same as before", and an explicit z becomes the current one for those that follow.
    // Adding with z 5, 0, 0 and 8 gives 5, 5, 5 and 8; a fresh set starts at 1.
    if (z == 0) z = set.currentZ;
    if (!keepZ) set.currentZ = z;
    e.z = z;
    set.elements.push_back(std::move(e));
    // The reference points into the vector, so the adders must finish filling in the element
    // before another one is added, as push_back may move the whole list.
    return set.elements.back();
}

CSoundEffect* ClickSound() {
    return g_pSoundManager ? g_pSoundManager->GetSound("mouse_click.ogg") : nullptr;
}

// Buttons and check boxes: missing corners come from the position and the picture's size.
void SetPictureHitRect(CPicturesSet::Element& e, const CSprite* picture, int tx1, int ty1, int tx2,
                       int ty2) {
    // A corner counts as given only when both its coordinates are non-negative. The fallback reads
    // e.x and e.y, so the position has to be in the element before this is called.
    if (tx1 >= 0 && ty1 >= 0) {
        e.hitX1 = tx1;
        e.hitY1 = ty1;
    } else {
        e.hitX1 = IntPart(e.x);
        e.hitY1 = IntPart(e.y);
    }
    if (tx2 >= 0 && ty2 >= 0) {
        e.hitX2 = tx2;
        e.hitY2 = ty2;
    } else {
        // The far corner is measured from the hit corner chosen above, not from the element's
        // position: hitX1 100 and a picture 64 wide give hitX2 164. Without a picture the size
        // stays 0 and the rectangle is empty.
        double w = 0, h = 0;
        if (picture) picture->GetSize(&w, &h);
        e.hitX2 = IntPart(e.hitX1 + w);
        e.hitY2 = IntPart(e.hitY1 + h);
    }
}

// A new element at (x, y) showing `resource`.
CPicturesSet::Element& PlacedElement(CPicturesSet& set, int type, int id, int z, double x, double y, void* resource) {
    // Ownership flags keep their default of 0 here; an adder that hands the resource over to the
    // set raises ownsResource itself.
    CPicturesSet::Element& e = NewElement(set, type, id, z);
    e.x = x;
    e.y = y;
    e.resource = resource;
    return e;
}

}  // namespace

int CPicturesSet::AddTexture(CSprite* picture, int id, double x, double y, int z) {
    return PlacedElement(*this, ELEMENT_TEXTURE, id, z, x, y, picture).id;
}

int CPicturesSet::AddScene(CSceneAnim* scene, int id, double x, double y, int z) {
    // The caller keeps the CSceneAnim, since ownsAnim stays 0. LoadScene, which creates the object
    // itself, raises the flag afterwards.
    return PlacedElement(*this, ELEMENT_SCN, id, z, x, y, scene).id;
}

int CPicturesSet::AddPs(CParticleSystem* ps, int id, double x, double y, int z) {
    Element& e = PlacedElement(*this, ELEMENT_PS, id, z, x, y, ps);
    // From here on the particle system belongs to the set, so the caller must not delete it.
    // AddPsb takes over a beam system in the same way.
    e.ownsResource = 1;
    return e.id;
}

int CPicturesSet::AddPsb(CBeamSystem* psb, int id, double x, double y, int z) {
    Element& e = PlacedElement(*this, ELEMENT_PSB, id, z, x, y, psb);
    e.ownsResource = 1;
    return e.id;
}

int CPicturesSet::AddText(CFont* font, char* text, int id, double x, double y, double x2, double y2,
                          int z) {
    Element& e = NewElement(*this, ELEMENT_TEXT, id, z);
    e.x = x;
    e.y = y;
    e.x2 = x2;
    e.y2 = y2;
    e.resource = font;
    e.text = text;
    return e.id;
}

int CPicturesSet::AddTextCopy(CFont* font, const char* text, int id, double x, double y, double x2,
                              double y2, int z) {
    Element& e = NewElement(*this, ELEMENT_TEXT, id, z);
    e.x = x;
    e.y = y;
    e.x2 = x2;
    e.y2 = y2;
    e.resource = font;
    // The element always gets a buffer of its own, so SetElementText works on it later.
    e.SetOwnedText(text ? text : "", 5000);
    return e.id;
}

int CPicturesSet::AddMask(double alpha, int id, int z) {
    Element& e = NewElement(*this, ELEMENT_MASK, id, z);
    e.alpha = alpha;
    // The animator carries a value of its own next to alpha, so both start from the same number.
    e.animator.value = alpha;
    return e.id;
}

int CPicturesSet::AddButton(double x, double y, CSprite* picture, int id, CSprite* glow,
                            CSprite* title, double titleX, double titleY, CSprite* inactive, int tx1,
                            int ty1, int tx2, int ty2, int z) {
    Element& e = PlacedElement(*this, ELEMENT_BUTTON, id, z, x, y, picture);
    e.picture2 = inactive;
    e.picture3 = glow;
    e.picture4 = title;
    // 0 stands for "not given", and both coordinates must be given to count. Otherwise the title
    // is placed at the button's own position.
    if (titleX != 0 && titleY != 0) {
        e.x2 = titleX;
        e.y2 = titleY;
    } else {
        e.x2 = x;
        e.y2 = y;
    }
    e.glow = 0.0;
    e.hovered = 0;
    e.glowSpeed = 2.0;
    SetPictureHitRect(e, picture, tx1, ty1, tx2, ty2);
    e.clickSound = ClickSound();
    return e.id;
}

int CPicturesSet::AddTouch(int id, int x1, int y1, int x2, int y2) {
    // A touch area has no picture to take a size from, so its corners are stored as passed. Its
    // own position stays at 0, 0.
    Element& e = NewElement(*this, ELEMENT_TOUCH, id, 0, true);
    e.hitX1 = x1;
    e.hitY1 = y1;
    e.hitX2 = x2;
    e.hitY2 = y2;
    e.glow = 0.0;
    e.glowSpeed = 2.0;
    e.clickSound = ClickSound();
    return e.id;
}

int CPicturesSet::AddCheckbox(double x, double y, CSprite* picture, int id, CSprite* unchecked,
                              int tx1, int ty1, int tx2, int ty2, int z) {
    Element& e = PlacedElement(*this, ELEMENT_CHECKBOX, id, z, x, y, picture);
    e.picture2 = unchecked;
    // A new check box is checked: `picture` shows that state and picture2 the unchecked one.
    // LoadCheckbox clears the flag afterwards where the file asks for it.
    e.checked = 1;
    SetPictureHitRect(e, picture, tx1, ty1, tx2, ty2);
    e.clickSound = ClickSound();
    return e.id;
}

int CPicturesSet::AddSlider(double x, double y, CSprite* bar, double knobOffsetX, double knobOffsetY,
                            CSprite* knob, int sideMargin, int id, int z) {
    Element& e = PlacedElement(*this, ELEMENT_SLIDER, id, z, x, y, bar);
    e.picture4 = knob;
    e.x2 = knobOffsetX;
    e.y2 = knobOffsetY;
    // Sliders reuse fields that have another meaning elsewhere: glow holds the side margin, x2 and
    // y2 the knob offset, and value the knob's place between 0 and 1 instead of an angle.
    e.glow = sideMargin;
    e.value = 0.0;
    double w = 0, h = 0;
    if (bar) bar->GetSize(&w, &h);
    // The bar grabs the mouse a little beyond its edges.
    e.hitX1 = IntPart(x - 10);
    e.hitY1 = IntPart(y - 10);
    // A bar of 300 by 20 at (100, 200) gets the hit rectangle (90, 190) to (410, 230). Without a
    // bar picture the size is 0 and just the margin of 10 on each side remains.
    e.hitX2 = IntPart(x + w + 10);
    e.hitY2 = IntPart(y + h + 10);
    return e.id;
}

int CPicturesSet::AddSequence(Sequence* sequence, int id, double x, double y, int z) {
    return PlacedElement(*this, ELEMENT_SEQUENCE, id, z, x, y, sequence).id;
}

int CPicturesSet::AddGhost(int num, int id, double x, double y, int z) {
    Element& e = NewElement(*this, ELEMENT_GHOST, id, z);
    e.x = x;
    e.y = y;
    e.ghostNumber = num;
    return e.id;
}

// ---- the reader ---------------------------------------------------------------------------

namespace {

// One file being read into a set: its name for the messages, the elements of each id (so that
// the attributes applied by id visit that id's elements, not the whole list) and which of the
// bounds a message was already given for.
class Reader {
public:
    // Building the reader also installs the id index in the set, and it stays there as long as the
    // reader lives. During that time elements may be added but not removed or sorted.
    Reader(CPicturesSet& s, const char* f) : set(s), file(f), m_ids(s) {}

    // Room for one more element with `id` (0: the next automatic id, which no element has yet).
    // False, said once on stderr, when the set or that id's elements are full.
    bool Room(int id) {
        if (set.elements.size() >= CPicturesSet::kMaxElements) {
            Say(&m_saidFull, "more than %zu elements; the rest are left out", CPicturesSet::kMaxElements);
            return false;
        }
        // With id 0 the index is not asked, since the automatic id is handed out only when the
        // element is added. The count covers elements that were in the set before this file as
        // well.
        if (id != 0 && m_ids.Of(id).size() >= CPicturesSet::kMaxSharedId) {
            Say(&m_saidShared, "more than %zu elements with one id (%d); the rest of them are left out",
                CPicturesSet::kMaxSharedId, id);
            return false;
        }
        return true;
    }
    // The flag that silences the message doubles as the stop signal for Load. It is raised by the
    // first element that is refused, not by the one that fills the last place.
    bool Full() const { return m_saidFull; }
    // Once per file, the line that says which of its lists ran over its bound.
    PYX_PRINTF(3, 4) void Say(bool* said, const char* format, ...);

    CPicturesSet& set;
    const char* const file;
    // Open to the loaders, which pass the matching flag to Say; each kind of overrun thus gets its
    // own single message per file.
    bool saidHoles = false, saidCustom = false;

private:
    CPicturesSet::IdIndex m_ids;
    bool m_saidFull = false, m_saidShared = false;
};

void Reader::Say(bool* said, const char* format, ...) {
    // The flag belongs to the caller, so one kind of message being given does not silence another.
    if (*said) return;
    *said = true;
    char line[300];
    va_list ap;
    va_start(ap, format);
    // A message longer than the buffer is cut off, with the terminating zero still written.
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    std::fprintf(stderr, "%s: %s\n", file, line);
}

void LoadTexture(Reader& r, const TiXmlElement* el) {
    const int id0 = ReadI(el, "id", 0);
    // The room is checked before the picture is fetched, so an element that is refused loads
    // nothing.
    if (!r.Room(id0)) return;
    CPicturesSet& set = r.set;
    const Common c(el, 0, 0);
    CSprite* picture = Picture(el->Attribute("fname"));
    // A texture is added even when its picture could not be loaded, so its id and position still
    // exist for elements placed relative to it. Buttons, check boxes and sliders are skipped in
    // that case.
    const int id = set.AddTexture(picture, id0, c.x, c.y, ReadI(el, "z", 0));
    ApplyCommon(set, id, c,
                A_ALPHA | A_REL | A_SWAY | A_DRIFT | A_AUTOREMOVE | A_SCALE | A_ALPHA_MUL |
                    A_ADDITIVE | A_ANGLE | A_ROTATING | A_FLASH | A_SHIFT);
    if (!picture) return;
    int holes = 0;
    for (const TiXmlElement* ex = el->FirstChildElement("Exclude"); ex;
         ex = ex->NextSiblingElement("Exclude")) {
        // Every hole rewrites the whole picture.
        if (++holes > CPicturesSet::kMaxExcludes) {
            r.Say(&r.saidHoles, "a Texture with more than %d Exclude holes; the rest are left out",
                  CPicturesSet::kMaxExcludes);
            break;
        }
        // The hole goes into the sprite object and not into the element, so it appears wherever
        // that same object is drawn.
        ClearExclude(picture, ex);
    }
}

void LoadSequence(Reader& r, const TiXmlElement* el) {
    const char* pattern = el->Attribute("fname");
    const int id0 = ReadI(el, "id", 0);
    if (!pattern || !r.Room(id0)) return;
    CPicturesSet& set = r.set;
    auto* seq = new CPicturesSet::Sequence;
    seq->LoadFrames(pattern);
    // A sequence without a single frame would have nothing to show or to step through.
    if (seq->frameCount == 0) {
        delete seq;
        return;
    }
    const Common c(el, 0, 0);
    const int id = set.AddSequence(seq, id0, c.x, c.y, ReadI(el, "z", 0));
    ApplyCommon(set, id, c, A_ALPHA | A_REL | A_SWAY);
    const double fps = ReadD(el, "fps", 0);
    // Turns frames per second into seconds per frame: 25 gives 0.04. Without "fps" the default of
    // 0.05, 20 frames per second, stays. The element holds a pointer to this sequence, so the
    // change still takes effect after the adding.
    if (fps != 0) seq->frameTime = 1.0 / fps;
    ApplyCommon(set, id, c, A_AUTOREMOVE | A_SCALE | A_ANGLE | A_ROTATING | A_FLASH | A_SHIFT);
}

void LoadScene(Reader& r, const TiXmlElement* el) {
    const char* file = el->Attribute("fname");
    const int id0 = ReadI(el, "id", 0);
    if (!file || !g_pResourceManager || !r.Room(id0)) return;
    CPicturesSet& set = r.set;
    CScene2D* scene = g_pResourceManager->GetScene(file);
    if (!scene) return;
    // The fallback is the middle of the 1024 by 768 logical screen, unlike the other kinds.
    const Common c(el, 512, 384);
    auto* anim = new CSceneAnim;
    anim->scene = scene;
    const int id = set.AddScene(anim, id0, c.x, c.y, ReadI(el, "z", 0));
    // Set on the element just appended rather than by id, because other elements under the same id
    // may hold an animation that their creator still owns. It has to happen before another element
    // is added.
    set.elements.back().ownsAnim = 1;
    ApplyCommon(set, id, c, A_ALPHA | A_REL | A_SWAY);
    const double fps = ReadD(el, "fps", 0);
    if (fps != 0) anim->SetFPS(fps);
    // Scenes loop unless the file says loop 0.
    anim->SetLoop(ReadI(el, "loop", 1) != 0);
    ApplyCommon(set, id, c,
                A_AUTOREMOVE | A_SCALE | A_ANGLE | A_ROTATING | A_FLASH | A_SHIFT | A_ACTIVE);
}

void LoadPsb(Reader& r, const TiXmlElement* el) {
    const char* file = el->Attribute("fname");
    const int id0 = ReadI(el, "id", 0);
    if (!file || !g_pResourceManager || !r.Room(id0)) return;
    CPicturesSet& set = r.set;
    CBpsParam* param = g_pResourceManager->GetBpsParam(file);
    // The parameters are checked before the system is created, so this way out has nothing to
    // free. LoadPs keeps the same order.
    if (!param) return;
    const Common c(el, 0, 0);
    auto* psb = new CBeamSystem;
    psb->Init(param);
    // The beam system has a position of its own besides the element's, and both start at the same
    // point. Firing comes after this, so that it begins there.
    psb->x = (float)c.x;
    psb->y = (float)c.y;
    if (ReadI(el, "fire", 0) != 0) psb->Fire();
    const int id = set.AddPsb(psb, id0, c.x, c.y, ReadI(el, "z", 0));
    ApplyCommon(set, id, c, A_ALPHA | A_REL | A_SWAY | A_SHIFT);
}

void LoadPs(Reader& r, const TiXmlElement* el) {
    const char* file = el->Attribute("fname");
    const int id0 = ReadI(el, "id", 0);
    if (!file || !g_pResourceManager || !r.Room(id0)) return;
    CPicturesSet& set = r.set;
    CPsParam* param = g_pResourceManager->GetPsParam(file);
    if (!param) return;
    const Common c(el, 0, 0);
    auto* ps = new CParticleSystem;
    ps->Init(param);
    ps->MoveTo((float)c.x, (float)c.y, true);
    if (ReadI(el, "fire", 0) != 0) ps->Fire();
    const int id = set.AddPs(ps, id0, c.x, c.y, ReadI(el, "z", 0));
    ApplyCommon(set, id, c, A_ALPHA | A_REL | A_SWAY | A_DRIFT | A_SHIFT);
}

void LoadText(Reader& r, const TiXmlElement* el) {
    const char* fontName = el->Attribute("font");
    int id = ReadI(el, "id", 0);
    if (!fontName || !g_pResourceManager || !r.Room(id)) return;
    CPicturesSet& set = r.set;
    CFont* font = g_pResourceManager->FindFont(fontName);
    if (!font) return;
    // -20000 lies below the -10000 limit under which a text coordinate counts as unset. A text
    // with only x2 is thus aligned from that end, and one with neither is placed at 0.
    const Common c(el, -20000, -20000);
    // "x1" and "y1" take precedence over "x" and "y", which serve as their fallback.
    const double x = ReadD(el, "x1", c.x);
    const double y = ReadD(el, "y1", c.y);
    const double x2 = ReadD(el, "x2", -20000);
    const double y2 = ReadD(el, "y2", -20000);
    const int z = ReadI(el, "z", 0);
    const int line = ReadI(el, "line", 0);
    const char* txt = el->Attribute("txt");
    // Without "line" the text is one element that may wrap by itself. With it, the text is cut
    // here into lines of that many characters, and "wrap", "width" and "line_space" are not read.
    if (line <= 0) {
        id = set.AddText(font, nullptr, id, x, y, x2, y2, z);
        // The string belongs to the XML document, which is gone when Load returns, so the element
        // needs its own copy. Without "txt" the text stays null and nothing is drawn until one is
        // set.
        if (txt) set.elements.back().SetOwnedText(txt);
        if (ReadI(el, "wrap", 0) != 0) set.SetElementWrap(id, true);
        const int width = ReadI(el, "width", 0);
        if (width != 0) set.SetElementWrapWidth(id, width);
        const int space = ReadI(el, "line_space", 0);
        if (space != 0) set.SetElementLineSpace(id, space);
    } else {
        if (!txt || !*txt) return;
        // The line height is taken at the element's scale and cut to whole pixels. With y 100 and
        // a step of 24 the lines stand at 100, 124 and 148.
        const int step = IntPart(font->GetLineHeight(c.scale));
        long long top = IntPart(y);
        bool first = true;
        for (const std::string& s : CutLines(txt, (size_t)line)) {
            // Every line is an element of its own, all with the first line's id.
            if (!first && !r.Room(id)) break;
            first = false;
            // Storing the returned id matters when the file gives none: the first line then
            // receives an automatic id, and the next lines pass that id instead of 0.
            id = set.AddText(font, nullptr, id, x, (double)top, x2, y2, z);
            set.elements.back().SetOwnedText(s.c_str());
            top += step;
        }
    }
    // One call is enough for the cut text too, because its lines share the id.
    ApplyCommon(set, id, c, A_ALPHA | A_REL | A_SWAY | A_SCALE | A_ADDITIVE | A_FLASH | A_SHIFT);
}

void LoadButton(Reader& r, const TiXmlElement* el) {
    const int id0 = ReadI(el, "id", 0);
    if (!r.Room(id0)) return;
    CPicturesSet& set = r.set;
    CSprite* picture = Picture(el->Attribute("fname"));
    // The main picture is required, while glow, title and inactive picture may be null.
    if (!picture) return;
    const Common c(el, 0, 0);
    CSprite* glow = Picture(el->Attribute("glow"));
    CSprite* title = Picture(el->Attribute("title"));
    const double titleX = ReadD(el, "title_x", 0);
    const double titleY = ReadD(el, "title_y", 0);
    CSprite* inactive = Picture(el->Attribute("fname_d"));
    const HitRect hit = ReadHitRect(el, IntPart(c.x), IntPart(c.y));
    const int id = set.AddButton(c.x, c.y, picture, id0, glow, title, titleX, titleY, inactive, hit.x1, hit.y1,
                                 hit.x2, hit.y2, ReadI(el, "z", 0));
    ApplyCommon(set, id, c,
                A_ALPHA | A_REL | A_SWAY | A_AUTOREMOVE | A_SCALE | A_ADDITIVE | A_ANGLE |
                    A_ROTATING | A_FLASH | A_ACTIVE);
    const double glowSpeed = ReadD(el, "glow_speed", 0);
    // A missing or zero "glow_speed" leaves the value of 2.0 that AddButton has set.
    if (glowSpeed != 0) set.SetElementGlowSpeed(id, glowSpeed);
    ApplyCommon(set, id, c, A_SHIFT);
}

void LoadTouch(Reader& r, const TiXmlElement* el) {
    const int id0 = ReadI(el, "id", 0);
    if (!r.Room(id0)) return;
    CPicturesSet& set = r.set;
    // "x" and "y" serve a touch area only as the fallback corner of its rectangle, and that only
    // together with a width and height.
    const HitRect hit = ReadHitRect(el, ReadI(el, "x", -1), ReadI(el, "y", -1));
    const int id = set.AddTouch(id0, hit.x1, hit.y1, hit.x2, hit.y2);
    const int relId = ReadI(el, "rel_id", 0);
    if (relId != 0) set.SetElementRelative(id, relId);
}

void LoadCheckbox(Reader& r, const TiXmlElement* el) {
    const int id0 = ReadI(el, "id", 0);
    if (!r.Room(id0)) return;
    CPicturesSet& set = r.set;
    CSprite* picture = Picture(el->Attribute("fname"));
    if (!picture) return;
    const Common c(el, 0, 0);
    CSprite* off = Picture(el->Attribute("fname_off"));
    const HitRect hit = ReadHitRect(el, IntPart(c.x), IntPart(c.y));
    const int id = set.AddCheckbox(c.x, c.y, picture, id0, off, hit.x1, hit.y1, hit.x2, hit.y2, ReadI(el, "z", 0));
    ApplyCommon(set, id, c,
                A_ALPHA | A_REL | A_SWAY | A_AUTOREMOVE | A_SCALE | A_ADDITIVE | A_ANGLE |
                    A_ROTATING | A_FLASH | A_ACTIVE);
    // Applied by id, so an unchecked box also unchecks earlier ones that share its id.
    if (ReadI(el, "checked", 1) == 0) set.SetElementChecked(id, false);
}

void LoadSlider(Reader& r, const TiXmlElement* el) {
    const int id0 = ReadI(el, "id", 0);
    if (!r.Room(id0)) return;
    CPicturesSet& set = r.set;
    CSprite* bar = Picture(el->Attribute("bar"));
    // Both bar and knob are required; if either is missing, the slider is left out.
    if (!bar) return;
    CSprite* knob = Picture(el->Attribute("slider"));
    if (!knob) return;
    const Common c(el, 0, 0);
    const int id = set.AddSlider(c.x, c.y, bar, ReadD(el, "slider_offset_x", 0),
                                 ReadD(el, "slider_offset_y", 0), knob,
                                 IntPart(ReadD(el, "sidemarginw", 0)), id0, ReadI(el, "z", 0));
    // Angle and rotation are left out on purpose: a slider keeps its position in the field that
    // holds the angle for other kinds.
    ApplyCommon(set, id, c, A_ALPHA | A_REL | A_AUTOREMOVE | A_ACTIVE);
}

void LoadGhost(Reader& r, const TiXmlElement* el) {
    const int id0 = ReadI(el, "id", 0);
    if (!r.Room(id0)) return;
    CPicturesSet& set = r.set;
    const Common c(el, 0, 0);
    const int id = set.AddGhost(ReadI(el, "num", 0), id0, c.x, c.y, ReadI(el, "z", 0));
    ApplyCommon(set, id, c, A_ALPHA | A_SWAY | A_DRIFT);
}

void LoadMask(Reader& r, const TiXmlElement* el) {
    const int id0 = ReadI(el, "id", 0);
    if (!r.Room(id0)) return;
    CPicturesSet& set = r.set;
    const int id = set.AddMask(ReadD(el, "alpha", 1.0), id0, ReadI(el, "z", 0));
    const double flash = ReadD(el, "flash", 0);
    // The blink runs over the full range from 0 to 1, independent of the "alpha" given above.
    if (flash != 0) set.StartElementBlink(id, flash, 0.0, 1.0);
}

void LoadCustom(Reader& r, const TiXmlElement* el) {
    const char* key = el->Attribute("key");
    const char* value = el->Attribute("value");
    if (!key || !value) return;
    std::map<std::string, std::string>& values = r.set.customValues;
    // A key that is already present passes the limit, since it adds nothing to the map and needs
    // no message.
    if (values.size() >= CPicturesSet::kMaxCustomValues && !values.count(key)) {
        r.Say(&r.saidCustom, "more than %zu Custom values; the rest are left out", CPicturesSet::kMaxCustomValues);
        return;
    }
    // The map outlives the file, so a value from a file loaded earlier into this set also wins
    // over a later one.
    values.emplace(key, value);   // a key given twice keeps its first value
}

}  // namespace

bool CPicturesSet::Load(const char* file) {
    if (!file) return false;
    TiXmlDocument doc;
    // Up to here nothing in the set has changed, so a file that cannot be read or has no element
    // leaves it as it was.
    if (!LoadXmlFile(file, doc) || !doc.FirstChildElement()) return false;

    Reader r(*this, file);
    for (const TiXmlElement* list = doc.FirstChildElement(); list && !r.Full();
         list = list->NextSiblingElement()) {
        // Top-level elements with another name are passed over, and several lists in one file are
        // read one after the other into the same set.
        if (!Is(list, "ElementsList")) continue;
        const double fadeIn = ReadD(list, "fadein", -1);
        // A missing or negative time keeps the current one; 0 is a valid value and is taken over.
        if (fadeIn >= 0) fadeInTime = fadeIn;
        const double fadeOut = ReadD(list, "fadeout", -1);
        if (fadeOut >= 0) fadeOutTime = fadeOut;
        // The current position is the default for each axis, so a list without "x" and "y" does
        // not move the set.
        SetPosition(ReadD(list, "x", posX), ReadD(list, "y", posY));

        for (const TiXmlElement* el = list->FirstChildElement(); el && !r.Full(); el = el->NextSiblingElement()) {
            // Names that match none of the branches are skipped without a message. Elements are
            // appended in file order, which also decides which z an element without one inherits.
            if (Is(el, "Custom")) LoadCustom(r, el);
            else if (Is(el, "Ghost")) LoadGhost(r, el);
            else if (Is(el, "Texture")) LoadTexture(r, el);
            else if (Is(el, "Mask")) LoadMask(r, el);
            else if (Is(el, "Sequence")) LoadSequence(r, el);
            else if (Is(el, "Scn")) LoadScene(r, el);
            else if (Is(el, "Psb")) LoadPsb(r, el);
            else if (Is(el, "Ps")) LoadPs(r, el);
            else if (Is(el, "Text")) LoadText(r, el);
            else if (Is(el, "Button")) LoadButton(r, el);
            else if (Is(el, "Touch")) LoadTouch(r, el);
            else if (Is(el, "Checkbox")) LoadCheckbox(r, el);
            else if (Is(el, "Slider")) LoadSlider(r, el);
        }
    }
    // True says that the file was read, not that each element made it into the set: those with
    // missing resources or beyond the limits are left out along the way.
    return true;
}

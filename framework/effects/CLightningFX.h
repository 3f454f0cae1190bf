// A procedural, branching electric bolt between two screen points, drawn by stamping a brush
// picture along every branch with additive blending. The numbers come from a "*.lfx" file.
#pragma once

#include "framework/effects/Spline2D.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

// Pointers are the one use of these two types here, so declarations are enough and the header
// needs neither definition.
class CSprite;
class TiXmlElement;

// Numbers start at 0 and valid starts false, so a default-constructed object is fully initialised
// but marked as not loaded. Copying it copies the brush pointer and not the sprite, so several
// copies may name one sprite and the end of a params object must not release it.
class CLightningFXParams {
public:
    double brushPointStep = 0;
    double childFilterMinLengthChildParentRatio = 0;
    double childFilterMinLengthChildRootRatio = 0;
    double childFilterMinLengthAbsoluteValue = 0;
    double childFilterMinTipFadeAlpha = 0;
    double childFilterMinTipFadeThickness = 0;
    double detachedChildFilterMinLengthChildRootRatio = 0;
    double detachedChildFilterMinLengthAbsoluteValue = 0;
    double detachedChildFilterMinTipFadeAlpha = 0;
    double detachedChildFilterMinTipFadeThickness = 0;
    double childrenMaxGenerations = 0;
    double childrenMaxDetachedGenerations = 0;
    double childrenProbability = 0;
    double childrenProbabilityDecay = 0;
    double childrenDetachedProbability = 0;
    double childrenDetachedProbabilityDecay = 0;
    double childrenMaxCount = 0;
    double childrenMaxCountDecay = 0;
    double childrenMaxDetachedCount = 0;
    double childrenMaxDetachedCountDecay = 0;
    double detachedChildrenLengthDecay = 0;
    double detachedChildrenAngleVariation = 0;
    double childrenLifeSpanMin = 0, childrenLifeSpanMax = 0;
    double detachedChildrenLifeSpanMin = 0, detachedChildrenLifeSpanMax = 0;
    double smallHarmonicAmplitudeMultiplier = 0;
    double bigHarmonicAmplitudeMultiplier = 0;
    double bigHarmonicWavelengthMultiplier = 0;
    double bigHarmonicSpeedMultiplier = 0;
    double smallHarmonicSpeedMultiplier = 0;
    uint32_t colour = 0;   // 0xRRGGBB
    double baseAlpha = 0;
    double baseAlphaDecay = 0;
    double thickness = 0;
    double thicknessDecay = 0;
    double stepPerLength = 0;
    int initialBranchCount = 0;
    double smoothPoint1 = 0, smoothPoint2 = 0;
    double smoothMaxSmoothing1 = 0, smoothMaxSmoothing2 = 0;
    double childSmoothPoint1 = 0, childSmoothPoint2 = 0;
    double childSmoothMaxSmoothing1 = 0, childSmoothMaxSmoothing2 = 0;
    double branchAppearTime = 0;
    double branchDisappearTime = 0;
    double thicknessFadePoint1 = 0;
    double thicknessFadeMax = 0;
    double alphaFadePoint1 = 0;
    double alphaFadeMax = 0;
    // Per child generation 1..4 (index 0..3); a negative value keeps the decayed value.
    double childGenThickness[4] = {};
    // By the negative-value rule above, the 0 that fills these arrays at construction counts as a
    // real value and not as "unset". An entry has to be made negative to leave the decayed value
    // in force; generation 3 is found at index 2.
    double childGenBaseAlpha[4] = {};
    double childGenProbability[4] = {};
    double childGenDetachedProbability[4] = {};
    double detachedChildGenThickness[4] = {};
    double detachedChildGenBaseAlpha[4] = {};
    double detachedChildGenProbability[4] = {};
    double detachedChildGenDetachedProbability[4] = {};
    std::string texName;
    CSprite* brush = nullptr;   // owned by the resource cache
    // Set only by a complete, successful load; an effect made from an invalid template stays dark.
    bool valid = false;

    bool Load(const char* file);
    bool LoadFromText(const char* text, const char* name = nullptr);   // name: for messages
    bool ReadAttributes(const TiXmlElement* element);
};

// Classic gradient noise over a 256-entry table.
class CPerlinNoise {
public:
    static const int B = 256;
    // Each table has 2 * 256 + 2 = 514 entries. In this kind of noise an entry of p (0..255) is
    // added to a lattice index (0..255) to form the next index; that sum is at most 510, so it
    // fits without a second wrap.
    int p[B + B + 2] = {};
    double g1[B + B + 2] = {};
    double g2[B + B + 2][2] = {};
    double g3[B + B + 2][3] = {};

    // New tables from the engine's generator.
    void Init();
    // Sampling is const and leaves the tables as they are, so one noise object in the effect can
    // serve all its branches, which reach it through their owner pointer.
    double noise2(double x, double y) const;
};

// Effect and branch refer to each other: the branch keeps an owner pointer and the effect keeps
// lists of branch pointers, so one of them has to be declared ahead.
class CLightningFX;

// One arm of the bolt and, through its two child lists, the root of a subtree. The lists hold raw
// pointers, so pass a branch by pointer: a copied branch would name the same children as the
// first.
class CLightningBranch {
public:
    // The undisplaced and displaced positions are stored side by side, so the displacement can be
    // worked out afresh from the base position instead of adding up from one frame to the next.
    struct Point {
        double x, y;        // undisplaced
        double s;           // distance from the branch's start
        double nx, ny;      // unit normal
        double small, big;  // the two harmonics
        double dx, dy;      // displaced
        double envelope;
        double thickness;   // factor
        double alpha;       // factor
    };

    ~CLightningBranch();

    void Init(CLightningFX* owner, int generation);
    void BuildFromPath(Spline2D& path, double length);
    void BuildStraight(double x0, double y0, double x1, double y1, double length);
    void ApplyTipFade(double alphaStart, double thicknessStart);
    void Smooth();
    void ComputeHarmonics();
    void Update(double dt);
    void SpawnChild();
    void SpawnDetachedChild();
    void Render(double alpha);
    void StampSegment(const Point& a, const Point& b, double alpha);
    void StampSegmentBlend(const Point& a, const Point& b, double alpha);

    double lifespan = -1;
    double age = 0;
    uint8_t dead = 0;
    double appearAlpha = 0;
    double effectiveAlpha = 0;
    uint8_t detached = 0;
    double alpha = 0;
    int pointCount = 0;
    double maxChildren = 0, childProbability = 0, maxDetachedChildren = 0, detachedProbability = 0;
    double thickness = 0;
    double length = 0;
    int seedA = 0, seedB = 0;
    double phaseA = 0, phaseB = 0;
    double startOffsetX = 0, startOffsetY = 0, endOffsetX = 0, endOffsetY = 0;
    // Read as an inclusive range, 0 to -1 is empty, which matches a new branch whose points vector
    // is still empty.
    int startIndex = 0, endIndex = -1;
    std::vector<Point> points;
    int generation = 0;
    std::list<CLightningBranch*> children;
    std::list<CLightningBranch*> detachedChildren;
    // Back links, null until they are set. Being raw pointers, they keep nothing alive: the object
    // they name has to outlive their use.
    CLightningBranch* parent = nullptr;
    CLightningFX* owner = nullptr;

private:
    void MakePoints(int n);
};

class CLightningFX {
public:
    CLightningFX();
    ~CLightningFX();
    // Copying is ruled out because roots holds raw pointers and each branch can point back to its
    // effect; a copy would share branches whose owner is still the first effect.
    CLightningFX(const CLightningFX&) = delete;
    CLightningFX& operator=(const CLightningFX&) = delete;

    void Start(double x0, double y0, double x1, double y1, double smallAmplitude);
    void Update(double dt);
    void Render(double alpha);

    // Held by value, so this effect has its own numbers and later changes to the object they were
    // copied from do not reach it.
    CLightningFXParams params;
    double smallAmplitudeOverride = 0;
    CPerlinNoise noise;
    Spline2D path;
    double pathLength = 0;
    std::list<CLightningBranch*> roots;
};

// One brush stamp: a quad of side `size` centred on (x + 0.5, y + 0.5), additive.
void DrawLightningBrush(double x, double y, uint32_t colour, double size, const CSprite* picture);

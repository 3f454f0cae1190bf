// The base of every board item: the type code, the serial, the cell and screen position, and the
// swap, fall, landing-wobble and removal state that the board reads. Update moves the item: falls and
// slides with their speeds, the swap with its commit or swap-back, and the wobble after landing.
#pragma once

#include <cstdint>

class CBeamSystem;

// Stored in CM3Item::Type; the board tells the item classes apart by this code alone.
enum M3ItemType {
    M3_ITEM_STANDART = 1,
    M3_ITEM_BOMB = 2,
    M3_ITEM_BUTTON = 3,
    M3_ITEM_DROP = 4,
    M3_ITEM_COIN = 5,
    M3_ITEM_BOX = 6,
    M3_ITEM_STONE = 7,
    M3_ITEM_LEAF = 8,
    M3_ITEM_BONUS = 9,
    M3_ITEM_KEY = 10,
    M3_ITEM_FIRESOURCE = 11,
    M3_ITEM_CANNON = 12,
    M3_ITEM_TOGGLEBUTTON = 13,
    M3_ITEM_TRUNK = 14,
    M3_ITEM_BOTTLE = 15,
};
const int M3_ITEM_TYPE_COUNT = 15;

// The board layers on which the class of an item type draws (Render and, for the standard piece,
// RenderUnder). False for a type code outside 1..15 or a layer outside 0..35.
bool M3TypeDrawsOnLayer(int type, int layer);

// Counts every item construction; never reset, so serials are unique for the whole run.
extern int g_M3ItemSerial;

class CM3Item {
public:
    CM3Item();

    // Slot order: Update, Render, Kill, RenderUnder, the destructor.
    virtual void Update(double dt);
    virtual void Render(int layer) = 0;
    virtual void Kill() = 0;
    virtual void RenderUnder(int layer);
    virtual ~CM3Item();

    // The chain over a chained item, drawn by the cell on the chain layer.
    void RenderChain();

    // The item's type, -1 for null.
    static int GetType(const CM3Item* item);

    // The screen position of (col, row) on the live board; (0, 0) without a board.
    static void CellPosition(int col, int row, double* x, double* y);
    // X, Y = the screen position of the item's own cell.
    void PlaceAtCell();

    int Type;
    uint8_t Chained;
    double ChainAppear;
    int Serial;
    double X, Y;
    int Col, Row;
    int TargetCol, TargetRow;
    double SwapProgress;
    uint8_t SwapBack;
    uint8_t Swapping;
    uint8_t SwapValid;
    uint8_t Removing;
    uint8_t SwapMatched;
    double RemoveProgress;
    uint8_t Finished;
    uint8_t Dying;
    uint8_t Sparkle;
    double SparkleTime;
    CBeamSystem* SparkleFx;
    uint8_t Falling;
    double FallProgress;
    uint8_t Landed;
    double FallSpeed;
    uint8_t SlideStarted;
    uint8_t Wobble;
    double WobblePhase;
    double Countdown;

    // Kinematic constants of Update.
    static constexpr double kStartFallSpeed = 6.0;      // cells per second
    static constexpr double kFallAccel = 50.0;          // cells per second squared, straight down
    static constexpr double kMaxFallSpeed = 60.0;
    static constexpr double kSlideFactor = 0.7;
    static constexpr double kMaxSlideSpeed = 42.0;
    static constexpr double kSwapSpeed = 6.0;           // swap progress per second
    static constexpr double kWobbleSpeed = 30.0;        // radians per second
    static constexpr double kWobbleEnd = 12.566370964050293;  // 4 pi as a float

protected:
    // Advances an effect the item owns; once it has finished it is stopped, deleted and cleared.
    template <class Fx>
    static void UpdateOwnedEffect(Fx*& fx, double dt) {
        if (!fx) return;
        fx->Update(static_cast<float>(dt));
        if (fx->IsFinished()) {
            fx->Stop(false);
            delete fx;
            fx = nullptr;
        }
    }
    // The kill shared by several classes: into the board's dying list, Dying set.
    void KillIntoDyingList();
    // Whether the rest step leaves the item where it is (a standard piece on its entry or exit path).
    virtual bool IsOnFlightPath() const { return false; }

private:
    void UpdateSparkle(double dt);
    void UpdateFall(double dt);
    void UpdateSwap(double dt);
    void UpdateRest(double dt);
    // The swap ran forward to its end and was accepted: both items change cells.
    void CommitSwap();
    // The swap with these two items changed cells; some pairs trigger their own rules.
    static void CommitSpecialPairs(CM3Item* a, CM3Item* b);
    void MoveBetweenCells(int col0, int row0, int col1, int row1, double t);
    void PlayLandingSound();
};

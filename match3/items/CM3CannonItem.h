// The cannon: a working cannon stands in its cell (mode 2) with a placeholder in its muzzle cell;
// when its fuse cell is hit it shoots a ball along its line to the first cell that stops a ball,
// and the explosion there acts on what stands in that cell. It goes once its line holds nothing
// more to shoot at.
#pragma once

#include "match3/M3Defs.h"
#include "match3/items/CM3Item.h"

class CParticleSystem;

class CM3CannonItem : public CM3Item {
public:
    // Firing directions.
    enum { kLeft = 0, kRight = 1, kDown = 2, kUp = 3 };

    CM3CannonItem();
    ~CM3CannonItem() override;
    CM3CannonItem(const CM3CannonItem&) = delete;
    CM3CannonItem& operator=(const CM3CannonItem&) = delete;

    // Mode 2 finds the muzzle among the four neighbours and lights the fuse cell opposite it; any
    // other mode is the placeholder of a muzzle cell. Call with Col, Row set and the level's cells
    // in place. A working cannon without a muzzle, or whose fuse cell is off the grid or a hole,
    // stays inert (IsInert).
    void Setup(int mode);
    // A cannon of mode 2 that found no usable muzzle and fuse: it never fires and never leaves.
    bool IsInert() const { return Mode == 2 && Inert; }

    // The cells of the line, from the muzzle outward to the edge of the grid (the muzzle excluded):
    // calls fn(col, row, distance) for every cell of the grid, holes included (distance 1 next to
    // the muzzle); fn returns false to stop.
    template <class Fn>
    void ForEachLineCell(Fn fn) const;

    // The recoil offset (pixels) at t seconds after the shot.
    static double Recoil(double t);
    // The flight time of a ball to a target n cells from the muzzle.
    static double FlightTimeFor(int distance) { return 0.2 + 0.2 * distance; }
    // The explosion of a ball arriving at (col, row) fired in direction dir.
    static void Explode(int col, int row, int dir);

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    int Mode;
    int Direction;
    uint8_t Appearing;
    double AppearTime;
    int FuseCol, FuseRow;
    int MuzzleCol, MuzzleRow;
    int ShotCol, ShotRow;
    double FlightTime;
    double FlightDuration;
    uint8_t Firing;
    CParticleSystem* ShotFx;

private:
    bool Inert;
    bool LineIsEmpty() const;
};

template <class Fn>
void CM3CannonItem::ForEachLineCell(Fn fn) const {
    static const int kStep[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    const int dc = kStep[Direction & 3][0], dr = kStep[Direction & 3][1];
    int distance = 0;
    for (int c = MuzzleCol + dc, r = MuzzleRow + dr; M3InGrid(c, r); c += dc, r += dr) {
        ++distance;
        if (!fn(c, r, distance)) return;
    }
}

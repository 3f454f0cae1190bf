// The flying pieces of something that broke: each picture of a debris piece table flies outward
// from the broken cell, spinning, falls and fades. Owned by the board's debris list.
#pragma once

#include <cstdint>

struct M3PieceTable;

class CItemDebris {
public:
    static const int kMaxPieces = 10;
    static constexpr double kGravity = 500.0;  // pixels per second squared

    struct Piece {
        double x, y;      // top-left of the picture
        double angle;
        double spin;      // radians per second
        double speed;
        double direction; // radians
        double acceleration;
        double vx, vy;
        double ax, ay;
        double fadeStart, fadeEnd;  // seconds
    };

    // The pieces placed from (x, y), the top-left of the broken cell (or a wall's anchor).
    CItemDebris(double x, double y, const M3PieceTable* table);

    void Update(double dt);
    void Render();
    bool Done() const { return done != 0; }

    uint8_t done;
    double gravity;
    double time;
    const M3PieceTable* table;
    int count;
    Piece pieces[kMaxPieces];
};

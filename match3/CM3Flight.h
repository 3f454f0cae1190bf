// A projectile or bomb flight over the board, owned by the board's flight list.
#pragma once

class CFlightPath;
class CParticleSystem;
class CFlyer;
class CM3BonusItem;

class CM3Flight {
public:
    CM3Flight() = default;
    ~CM3Flight();
    CM3Flight(const CM3Flight&) = delete;
    CM3Flight& operator=(const CM3Flight&) = delete;

    // A projectile of a rocket (kind 2) or a dynamite box (kind 4) from the bonus's cell to
    // (col, row), appended to the board's flights.
    static CM3Flight* InitBonusFlight(CM3BonusItem* from, int col, int row, int kind);
    // One frame: the projectile moves and acts on its cell, a bomb flight blasts its bomb.
    void Update(double dt);
    // On the flights layer.
    void Render();

    // Kind of a projectile.
    static constexpr int kTurnIntoDynamite = 1;
    static constexpr int kHitTarget = 2;
    // Longest wait of an arrived projectile for its cell to take it, in seconds.
    static constexpr double kMaxWait = 2.0;

    int Col = 0, Row = 0;      // target cell
    int Kind = 0;              // 10 + colour for a bomb flight, 1, 2 or 4 for a bonus projectile
    int Subtype = 0;
    double Age = 0.0;
    double Delay = 0.0;
    int Col2 = -1, Row2 = -1;  // a second cell, -1 when none
    bool Done = false;
    double Progress = 0.0;
    CFlightPath* Path = nullptr;     // owned
    CParticleSystem* Trail = nullptr;  // owned
    CFlyer* Flyers[2] = {};          // owned
    double Waited = 0.0;             // seconds an arrived projectile has waited for its cell
    bool Exploded = false;           // a bomb flight has set off its bomb

private:
    void UpdateProjectile(double dt);
    // The projectile does nothing at its cell and fades out.
    void GiveUp();
};

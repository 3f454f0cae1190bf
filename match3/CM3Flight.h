// A projectile or bomb flight over the board, owned by the board's flight list.
#pragma once

class CFlightPath;
class CParticleSystem;
class CFlyer;

class CM3Flight {
public:
    CM3Flight() = default;
    ~CM3Flight();
    CM3Flight(const CM3Flight&) = delete;
    CM3Flight& operator=(const CM3Flight&) = delete;

    // One frame of the flight; the bonus and bomb rules fill it in.
    void Update(double dt);
    void Render();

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
};

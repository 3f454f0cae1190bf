// Drawing a cannon: the barrel at half size placed and turned by its direction with the recoil of
// a shot, the ball on its way from the muzzle to the target, the fades, and nothing at all while
// the HUD is away or for the placeholder in the muzzle cell.
#include "tests/match3/cannon_board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using cannon_test::CannonBoard;
using items_test::QuadAlpha;

namespace {

struct DrawnCannons : CannonBoard {
    DrawnCannons() {
        board.Resources.Cannon = Picture(200, 120);
        board.Resources.Ball = Picture(32, 32);
    }
    const std::vector<pyxQuad>& Draw(CM3Item* item, int layer) {
        pyx.quads.clear();
        item->Render(layer);
        return pyx.quads;
    }
};

double CentreX(const pyxQuad& q) { return (q.v[0].x + q.v[1].x + q.v[2].x + q.v[3].x) / 4.0; }
double CentreY(const pyxQuad& q) { return (q.v[0].y + q.v[1].y + q.v[2].y + q.v[3].y) / 4.0; }
// The turn of the quad's first edge.
double Turn(const pyxQuad& q) { return std::atan2(q.v[1].y - q.v[0].y, q.v[1].x - q.v[0].x); }

}  // namespace

// Where the barrel stands for each direction, at rest and in the recoil of a shot.
TEST(CannonRender, BarrelByDirectionWithRecoil) {
    const double pi = 3.14159265358979;
    struct Case {
        int dc, dr;
        double flightTime;  // < 0: not firing
        double k;           // the recoil offset at that time
    };
    const Case cases[] = {{-1, 0, -1.0, 0.0}, {1, 0, -1.0, 0.0},  {0, 1, -1.0, 0.0},   {0, -1, -1.0, 0.0},
                          {-1, 0, 0.05, 7.5}, {1, 0, 0.1, 15.0},  {0, 1, 0.25, 1.875}, {0, -1, 0.05, 7.5},
                          {1, 0, 0.5, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dc << "," << c.dr << " t " << c.flightTime);
        DrawnCannons b;
        const int col = 9, row = 7;
        CM3CannonItem* cannon = b.Cannon(col, row, c.dc, c.dr);
        if (c.flightTime >= 0.0) {
            cannon->Firing = 1;
            cannon->FlightTime = c.flightTime;
            cannon->FlightDuration = 1.0;
            cannon->ShotCol = 0;
            cannon->ShotRow = 0;
        }
        const double X = b.CellX(col), Y = b.CellY(row), w = 64.0;
        double x = 0, y = 0, angle = 0;
        switch (cannon->Direction) {
            case CM3CannonItem::kLeft: x = b.CellX(col - 1) + 7 + c.k; y = Y + 2; angle = 0.0; break;
            case CM3CannonItem::kRight: x = b.CellX(col - 1) + 14 - c.k; y = Y; angle = pi; break;
            case CM3CannonItem::kDown: x = X - w; y = Y - c.k; angle = -pi / 2; break;
            default: x = X - w + 11; y = Y - 2 + c.k; angle = pi / 2; break;
        }
        for (int layer : {14, 25}) {
            const std::vector<pyxQuad>& quads = b.Draw(cannon, layer);
            ASSERT_EQ(quads.size(), 1u) << layer;
            const pyxQuad& q = quads[0];
            EXPECT_EQ(q.tex, b.board.Resources.Cannon->texture);
            // Half size, turned about its centre: the centre stays where the unturned one was.
            EXPECT_NEAR(CentreX(q), x + 50.0, 1e-3) << layer;
            EXPECT_NEAR(CentreY(q), y + 30.0, 1e-3) << layer;
            EXPECT_NEAR(std::cos(Turn(q)), std::cos(angle), 1e-5) << layer;
            EXPECT_NEAR(std::sin(Turn(q)), std::sin(angle), 1e-5) << layer;
            const double edge = std::hypot(q.v[1].x - q.v[0].x, q.v[1].y - q.v[0].y);
            EXPECT_NEAR(edge, 100.0, 1e-3) << layer;
            EXPECT_NEAR(QuadAlpha(q), 1.0, 0.01) << layer;
        }
        EXPECT_TRUE(b.Draw(cannon, 12).empty());
    }
}

// The ball flies in a straight line from the muzzle cell's corner to the target cell's, turning
// by 1.2 radians a second; it is drawn on layer 31 only while it flies.
TEST(CannonRender, BallOnItsWay) {
    DrawnCannons b;
    CM3CannonItem* cannon = b.Cannon(10, 4, 0, 1);  // fires down from the muzzle at row 5
    EXPECT_TRUE(b.Draw(cannon, 31).empty());
    cannon->Firing = 1;
    cannon->ShotCol = 10;
    cannon->ShotRow = 9;
    cannon->FlightDuration = 1.2;
    for (double t : {0.0, 0.3, 0.9}) {
        cannon->FlightTime = t;
        const std::vector<pyxQuad>& quads = b.Draw(cannon, 31);
        ASSERT_EQ(quads.size(), 1u) << t;
        const pyxQuad& q = quads[0];
        EXPECT_EQ(q.tex, b.board.Resources.Ball->texture);
        const double f = t / 1.2;
        EXPECT_NEAR(CentreX(q), b.CellX(10) + 16.0, 1e-3) << t;
        EXPECT_NEAR(CentreY(q), b.CellY(5) + (b.CellY(9) - b.CellY(5)) * f + 16.0, 1e-3) << t;
        EXPECT_NEAR(std::cos(Turn(q)), std::cos(1.2 * t), 1e-5) << t;
        EXPECT_NEAR(std::sin(Turn(q)), std::sin(1.2 * t), 1e-5) << t;
    }
}

// Opacity: the appear fade from 0.3 s to 1 s, the level-exit fade instead, the removal fade
// instead of both; nothing while the HUD is away, and never anything for the placeholder.
TEST(CannonRender, FadesAndWhatIsNotDrawn) {
    DrawnCannons b;
    CM3CannonItem* cannon = b.Cannon(5, 5, -1, 0);
    CM3CannonItem* placeholder = static_cast<CM3CannonItem*>(b.ItemAt(4, 5));
    cannon->Appearing = 1;
    cannon->AppearTime = 0.65;
    EXPECT_NEAR(QuadAlpha(b.Draw(cannon, 14).at(0)), 0.5, 0.01);
    b.board.ExitRunning = true;
    b.board.ExitTime = 0.2;
    EXPECT_NEAR(QuadAlpha(b.Draw(cannon, 14).at(0)), 0.5 / 0.7, 0.01);
    cannon->Removing = 1;
    cannon->RemoveProgress = 0.25;
    EXPECT_NEAR(QuadAlpha(b.Draw(cannon, 25).at(0)), 0.75, 0.01);
    b.board.ExitRunning = false;
    cannon->Firing = 1;
    cannon->FlightDuration = 1.0;
    EXPECT_EQ(b.Draw(cannon, 31).size(), 1u);
    b.board.HudState = 1;
    for (int layer : {14, 25, 31}) EXPECT_TRUE(b.Draw(cannon, layer).empty()) << layer;
    b.board.HudState = 0;
    for (int layer : {14, 25, 31}) EXPECT_TRUE(b.Draw(placeholder, layer).empty()) << layer;
}

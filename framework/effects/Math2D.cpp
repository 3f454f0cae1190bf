#include "framework/effects/Math2D.h"

void matrix3f::Scale(matrix3f* out, float sx, float sy) {
    *out = matrix3f(sx, 0, 0, 0, sy, 0, 0, 0, 1);
}

void matrix3f::Translation(matrix3f* out, float tx, float ty) {
    *out = matrix3f(1, 0, 0, 0, 1, 0, tx, ty, 1);
}

// With y growing downwards a positive angle turns clockwise on screen.
void matrix3f::Rotation(matrix3f* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = matrix3f(c, s, 0, -s, c, 0, 0, 0, 1);
}

// Moves the pivot to the origin, rotates, and moves it back.
void matrix3f::RotationAround(matrix3f* out, float angle, float px, float py) {
    matrix3f toOrigin, rot, back;
    Translation(&toOrigin, -px, -py);
    Rotation(&rot, angle);
    Translation(&back, px, py);
    *out = (back * rot) * toOrigin;
}

// (a * b)[r][c] = sum_k b[r][k] a[k][c]: b applies first. Built in a temporary so the result may be
// stored into either operand.
matrix3f matrix3f::operator*(const matrix3f& b) const {
    matrix3f r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.at(i, j) = b.at(i, 0) * at(0, j) + b.at(i, 1) * at(1, j) + b.at(i, 2) * at(2, j);
    return r;
}

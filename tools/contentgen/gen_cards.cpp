// The solitaire's pictures under "graph\Cards\": the 52 value pictures (corner indices, pip
// layouts, court cards) drawn over the plain face, the joker, the back, the shadow, the plain and
// the blocked face, the glow; and the card table around them (felt, put-aside slot, coin and undo
// icons, the star of the completion dialog) with the help page's picture.
#include "tools/contentgen/Gen.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using gen::Canvas;
using gen::Rgba;
namespace pal = gen::pal;

const int kW = 100, kH = 150;
const double kRadius = 9;

enum Suit { CLUBS, DIAMONDS, HEARTS, SPADES };
const char kSuitLetters[] = "cdhs";
const char* const kRanks[13] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};

Rgba SuitColour(int suit) { return suit == HEARTS || suit == DIAMONDS ? pal::Red : pal::Ink; }

// ---- pips ----------------------------------------------------------------------------------------

// A suit symbol centred on (0, 0), about `s` high, as a path.
void PipPath(cairo_t* cr, int suit, double s) {
    const double h = s / 2;
    switch (suit) {
        case HEARTS:
            cairo_move_to(cr, 0, h);
            cairo_curve_to(cr, -h * 0.2, h * 0.55, -h * 1.05, h * 0.15, -h * 1.0, -h * 0.35);
            cairo_curve_to(cr, -h * 0.95, -h * 0.95, -h * 0.2, -h * 1.05, 0, -h * 0.5);
            cairo_curve_to(cr, h * 0.2, -h * 1.05, h * 0.95, -h * 0.95, h * 1.0, -h * 0.35);
            cairo_curve_to(cr, h * 1.05, h * 0.15, h * 0.2, h * 0.55, 0, h);
            cairo_close_path(cr);
            break;
        case DIAMONDS:
            cairo_move_to(cr, 0, -h);
            cairo_curve_to(cr, h * 0.3, -h * 0.5, h * 0.55, -h * 0.2, h * 0.75, 0);
            cairo_curve_to(cr, h * 0.55, h * 0.2, h * 0.3, h * 0.5, 0, h);
            cairo_curve_to(cr, -h * 0.3, h * 0.5, -h * 0.55, h * 0.2, -h * 0.75, 0);
            cairo_curve_to(cr, -h * 0.55, -h * 0.2, -h * 0.3, -h * 0.5, 0, -h);
            cairo_close_path(cr);
            break;
        case CLUBS: {
            const double r = h * 0.42;
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, -h * 0.48, r, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_arc(cr, -h * 0.5, h * 0.08, r, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_arc(cr, h * 0.5, h * 0.08, r, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_move_to(cr, -h * 0.12, -h * 0.1);
            cairo_line_to(cr, h * 0.12, -h * 0.1);
            cairo_curve_to(cr, h * 0.12, h * 0.5, h * 0.3, h * 0.85, h * 0.45, h);
            cairo_line_to(cr, -h * 0.45, h);
            cairo_curve_to(cr, -h * 0.3, h * 0.85, -h * 0.12, h * 0.5, -h * 0.12, -h * 0.1);
            cairo_close_path(cr);
            break;
        }
        case SPADES:
            cairo_move_to(cr, 0, -h);
            cairo_curve_to(cr, h * 0.3, -h * 0.55, h * 1.0, -h * 0.25, h * 0.95, h * 0.22);
            cairo_curve_to(cr, h * 0.9, h * 0.62, h * 0.35, h * 0.7, h * 0.08, h * 0.38);
            cairo_curve_to(cr, h * 0.12, h * 0.7, h * 0.3, h * 0.9, h * 0.45, h);
            cairo_line_to(cr, -h * 0.45, h);
            cairo_curve_to(cr, -h * 0.3, h * 0.9, -h * 0.12, h * 0.7, -h * 0.08, h * 0.38);
            cairo_curve_to(cr, -h * 0.35, h * 0.7, -h * 0.9, h * 0.62, -h * 0.95, h * 0.22);
            cairo_curve_to(cr, -h * 1.0, -h * 0.25, -h * 0.3, -h * 0.55, 0, -h);
            cairo_close_path(cr);
            break;
        default:
            break;
    }
}

// A pip with a gradient and a thin dark rim; `flip` turns it upside down (the lower half of a card).
void Pip(cairo_t* cr, int suit, double cx, double cy, double s, bool flip) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (flip) cairo_rotate(cr, M_PI);
    PipPath(cr, suit, s);
    const Rgba c = SuitColour(suit);
    gen::FillVertical(cr, -s / 2, s / 2, gen::Lighter(c, 0.25), gen::Darker(c, 0.15));
    gen::SetColor(cr, gen::Darker(c, 0.45));
    cairo_set_line_width(cr, s > 20 ? 1.2 : 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Where the pips of the number cards go, in a box of 0..1 across and 0..1 down.
struct Spot {
    double x, y;
};
std::vector<Spot> PipSpots(int rank) {
    const double L = 0.0, M = 0.5, R = 1.0;
    switch (rank) {
        case 0: return {{M, 0}, {M, 1}};
        case 1: return {{M, 0}, {M, 0.5}, {M, 1}};
        case 2: return {{L, 0}, {R, 0}, {L, 1}, {R, 1}};
        case 3: return {{L, 0}, {R, 0}, {M, 0.5}, {L, 1}, {R, 1}};
        case 4: return {{L, 0}, {R, 0}, {L, 0.5}, {R, 0.5}, {L, 1}, {R, 1}};
        case 5: return {{L, 0}, {R, 0}, {M, 0.25}, {L, 0.5}, {R, 0.5}, {L, 1}, {R, 1}};
        case 6: return {{L, 0}, {R, 0}, {M, 0.25}, {L, 0.5}, {R, 0.5}, {M, 0.75}, {L, 1}, {R, 1}};
        case 7: return {{L, 0}, {R, 0}, {L, 1.0 / 3}, {R, 1.0 / 3}, {M, 1.0 / 6}, {L, 2.0 / 3}, {R, 2.0 / 3}, {L, 1}, {R, 1}};
        case 8: return {{L, 0}, {R, 0}, {M, 1.0 / 6}, {L, 1.0 / 3}, {R, 1.0 / 3}, {L, 2.0 / 3}, {R, 2.0 / 3}, {M, 5.0 / 6}, {L, 1}, {R, 1}};
        default: return {};
    }
}

// A five-pointed star around (cx, cy) as a path.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    for (int k = 0; k < 10; ++k) {
        const double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? inner : outer;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (k == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// ---- card bodies ---------------------------------------------------------------------------------

// The card's rounded outline, 1.5 inside the picture so the rim stays whole.
void CardOutline(cairo_t* cr) { gen::RoundedRect(cr, 1.5, 1.5, kW - 3, kH - 3, kRadius); }

void Face(gen::GenContext& ctx, const char* name, const Rgba& top, const Rgba& bottom, bool blocked) {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr;
    CardOutline(cr);
    gen::FillVertical(cr, 0, kH, top, bottom);
    gen::SetColor(cr, blocked ? pal::Slate : gen::Darker(pal::Parchment, 0.45));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A soft highlight on the upper half.
    gen::RoundedRect(cr, 5, 4, kW - 10, kH * 0.45, kRadius - 3);
    gen::FillPattern(cr, gen::LinearGradient(0, 4, 0, kH * 0.45, gen::Hex(0xFFFFFF, blocked ? 0.12 : 0.35),
                                             gen::Hex(0xFFFFFF, 0.0)));
    // A fine inner line.
    gen::RoundedRect(cr, 5.5, 5.5, kW - 11, kH - 11, kRadius - 4);
    gen::SetColor(cr, blocked ? gen::Hex(0x4A5078, 0.35) : gen::Hex(0xB97A16, 0.25));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    c.Save(ctx, name);
}

void Back(gen::GenContext& ctx) {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr;
    // A cream margin round a night-blue panel, so a stack of backs shows its edges.
    CardOutline(cr);
    gen::FillVertical(cr, 0, kH, gen::Lighter(pal::Cream, 0.3), pal::Parchment);
    gen::SetColor(cr, gen::Darker(pal::Parchment, 0.55));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    gen::RoundedRect(cr, 5, 5, kW - 10, kH - 10, kRadius - 3);
    gen::FillVertical(cr, 5, kH - 5, gen::Lighter(pal::Night, 0.12), gen::Darker(pal::Night, 0.25));
    // A gold frame and a lattice of small diamonds inside it.
    gen::RoundedRect(cr, 9, 9, kW - 18, kH - 18, kRadius - 5);
    gen::SetColor(cr, pal::Gold);
    cairo_set_line_width(cr, 2);
    cairo_stroke_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 10; ++col) {
            const double x = 12 + col * 12 + (row % 2) * 6, y = 12 + row * 9;
            cairo_move_to(cr, x, y - 4);
            cairo_line_to(cr, x + 4, y);
            cairo_line_to(cr, x, y + 4);
            cairo_line_to(cr, x - 4, y);
            cairo_close_path(cr);
        }
    gen::SetColor(cr, gen::Mix(pal::Night, pal::Teal, 0.45));
    cairo_fill(cr);
    cairo_restore(cr);
    // A medallion in the middle: a gold ring with a teal star.
    cairo_arc(cr, kW / 2.0, kH / 2.0, 22, 0, 2 * M_PI);
    gen::FillVertical(cr, kH / 2.0 - 22, kH / 2.0 + 22, gen::Lighter(pal::Gold, 0.3), pal::GoldDark);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    StarPath(cr, kW / 2.0, kH / 2.0, 16, 7);
    gen::FillVertical(cr, kH / 2.0 - 16, kH / 2.0 + 16, gen::Lighter(pal::Teal, 0.3), pal::TealDark);
    c.Save(ctx, "graph\\Cards\\cards_back.png");
}

// Drawn at the card's corner: the shadow falls a little right and down, so the picture is larger.
void Shadow(gen::GenContext& ctx) {
    Canvas c(kW + 10, kH + 12);
    for (int i = 6; i >= 1; --i) {
        gen::RoundedRect(c.cr, 4 - i * 0.5, 6 - i * 0.5, kW + i - 1, kH + i - 1, kRadius + i);
        gen::SetColor(c.cr, gen::Hex(0x000000, 0.07));
        cairo_fill(c.cr);
    }
    c.Save(ctx, "graph\\Cards\\cards_shadow.png");
}

// A gold rim inside the card's outline with a soft inner halo; it marks a card that can be played.
void Glow(gen::GenContext& ctx, const char* name) {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr;
    for (int i = 7; i >= 1; --i) {
        gen::RoundedRect(cr, 1.5 + i, 1.5 + i, kW - 3 - 2 * i, kH - 3 - 2 * i, kRadius - i * 0.7);
        gen::SetColor(cr, gen::Hex(0xF2B63D, 0.09 * (8 - i) / 7));
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
    CardOutline(cr);
    gen::SetColor(cr, gen::Lighter(pal::Gold, 0.25));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    c.Save(ctx, name);
}

// ---- value pictures ------------------------------------------------------------------------------

void RankText(cairo_t* cr, const char* text, double cx, double cy, double size, const Rgba& colour) {
    gen::CenteredText(cr, text, cx, cy, gen::DejaVuFace("DejaVuSans-Bold.ttf"), size, colour);
}

// The rank and a small pip in the top-left corner, and turned about the centre in the bottom-right.
void CornerIndices(cairo_t* cr, int suit, const char* rank) {
    const Rgba col = SuitColour(suit);
    for (int k = 0; k < 2; ++k) {
        cairo_save(cr);
        if (k == 1) {
            cairo_translate(cr, kW, kH);
            cairo_rotate(cr, M_PI);
        }
        const bool ten = rank[1] != '\0';
        cairo_save(cr);
        if (ten) {
            cairo_translate(cr, 15, 17);
            cairo_scale(cr, 0.8, 1.0);
            RankText(cr, rank, 0, 0, 19, col);
        } else {
            RankText(cr, rank, 15, 17, 19, col);
        }
        cairo_restore(cr);
        Pip(cr, suit, 15, 36, 13, false);
        cairo_restore(cr);
    }
}

// A framed panel in the middle of a court card with a simple figure: crown (K), tiara (Q) or
// feathered cap (J) over a face, the suit's pip on the chest.
void CourtFigure(cairo_t* cr, int suit, int rank) {
    const Rgba col = SuitColour(suit);
    const double x0 = 24, y0 = 24, w = kW - 48, h = kH - 48;
    gen::RoundedRect(cr, x0, y0, w, h, 5);
    gen::FillVertical(cr, y0, y0 + h, gen::Mix(pal::Parchment, col, 0.1), gen::Mix(pal::Parchment, col, 0.22));
    gen::SetColor(cr, gen::Darker(col, 0.2));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_save(cr);
    gen::RoundedRect(cr, x0, y0, w, h, 5);
    cairo_clip(cr);
    const double cx = kW / 2.0;
    // Shoulders and robe.
    cairo_move_to(cr, x0 - 2, y0 + h);
    cairo_curve_to(cr, x0 + 2, y0 + 66, cx - 14, y0 + 58, cx, y0 + 58);
    cairo_curve_to(cr, cx + 14, y0 + 58, x0 + w - 2, y0 + 66, x0 + w + 2, y0 + h);
    cairo_close_path(cr);
    gen::FillVertical(cr, y0 + 56, y0 + h, gen::Lighter(col, 0.2), gen::Darker(col, 0.25));
    // A gold collar.
    cairo_arc(cr, cx, y0 + 58, 11, 0, M_PI);
    gen::SetColor(cr, pal::Gold);
    cairo_fill(cr);
    // The face.
    cairo_arc(cr, cx, y0 + 42, 13, 0, 2 * M_PI);
    gen::FillVertical(cr, y0 + 29, y0 + 55, gen::Hex(0xFCE3C4), gen::Hex(0xE9B98E));
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, cx + side * 5, y0 + 41, 1.6, 0, 2 * M_PI);
        gen::SetColor(cr, pal::Ink);
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, y0 + 45, 5, 0.2 * M_PI, 0.8 * M_PI);
    cairo_stroke(cr);
    // Headwear.
    if (rank == 11) {   // king: a crown with three points
        cairo_move_to(cr, cx - 14, y0 + 31);
        cairo_line_to(cr, cx - 15, y0 + 16);
        cairo_line_to(cr, cx - 7, y0 + 24);
        cairo_line_to(cr, cx, y0 + 12);
        cairo_line_to(cr, cx + 7, y0 + 24);
        cairo_line_to(cr, cx + 15, y0 + 16);
        cairo_line_to(cr, cx + 14, y0 + 31);
        cairo_close_path(cr);
    } else if (rank == 10) {   // queen: a rounded tiara
        cairo_move_to(cr, cx - 14, y0 + 31);
        cairo_curve_to(cr, cx - 14, y0 + 18, cx + 14, y0 + 18, cx + 14, y0 + 31);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, y0 + 19, 4, 0, 2 * M_PI);
    } else {   // jack: a cap with a feather
        cairo_move_to(cr, cx - 15, y0 + 32);
        cairo_curve_to(cr, cx - 12, y0 + 20, cx + 12, y0 + 20, cx + 15, y0 + 32);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, cx + 6, y0 + 25);
        cairo_curve_to(cr, cx + 14, y0 + 10, cx + 22, y0 + 10, cx + 24, y0 + 8);
        cairo_curve_to(cr, cx + 20, y0 + 18, cx + 14, y0 + 24, cx + 8, y0 + 28);
        cairo_close_path(cr);
    }
    gen::FillVertical(cr, y0 + 8, y0 + 32, gen::Lighter(pal::Gold, 0.35), pal::GoldDark);
    gen::SetColor(cr, gen::Darker(pal::GoldDark, 0.3));
    cairo_stroke(cr);
    // The suit on the chest.
    cairo_arc(cr, cx, y0 + 78, 10, 0, 2 * M_PI);
    gen::SetColor(cr, pal::Cream);
    cairo_fill(cr);
    Pip(cr, suit, cx, y0 + 78, 14, false);
    cairo_restore(cr);
}

void ValuePicture(gen::GenContext& ctx, int suit, int rank) {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr;
    CornerIndices(cr, suit, kRanks[rank]);
    if (rank <= 8) {
        // Number cards: the pips in their usual places, the lower half upside down.
        const double left = 34, right = 66, top = 30, bottom = 120;
        for (const Spot& s : PipSpots(rank)) {
            const double x = left + (right - left) * s.x, y = top + (bottom - top) * s.y;
            Pip(cr, suit, x, y, 19, s.y > 0.55);
        }
    } else if (rank == 12) {
        // The ace: one large pip with a gold ring.
        cairo_arc(cr, kW / 2.0, kH / 2.0, 27, 0, 2 * M_PI);
        gen::SetColor(cr, gen::Hex(0xF2B63D, 0.5));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        Pip(cr, suit, kW / 2.0, kH / 2.0, 40, false);
    } else {
        CourtFigure(cr, suit, rank);
    }
    std::string name = "graph\\Cards\\card_";
    name += kSuitLetters[suit];
    name += "_";
    name += kRanks[rank];
    name += ".png";
    c.Save(ctx, name);
}

void Joker(gen::GenContext& ctx) {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr;
    // A jester's hat with three bells over a five-pointed star.
    const double cx = kW / 2.0;
    cairo_move_to(cr, cx - 28, 78);
    cairo_curve_to(cr, cx - 32, 58, cx - 40, 44, cx - 34, 30);
    cairo_curve_to(cr, cx - 20, 42, cx - 10, 52, cx, 58);
    cairo_curve_to(cr, cx + 2, 44, cx - 4, 32, cx, 22);
    cairo_curve_to(cr, cx + 6, 32, cx + 2, 44, cx, 58);
    cairo_curve_to(cr, cx + 10, 52, cx + 20, 42, cx + 34, 30);
    cairo_curve_to(cr, cx + 40, 44, cx + 32, 58, cx + 28, 78);
    cairo_close_path(cr);
    gen::FillVertical(cr, 22, 78, gen::Lighter(pal::Purple, 0.25), gen::Darker(pal::Purple, 0.3));
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const double bells[3][2] = {{cx - 34, 30}, {cx, 22}, {cx + 34, 30}};
    for (const auto& b : bells) {
        cairo_arc(cr, b[0], b[1], 5, 0, 2 * M_PI);
        gen::FillVertical(cr, b[1] - 5, b[1] + 5, gen::Lighter(pal::Gold, 0.4), pal::GoldDark);
        gen::SetColor(cr, pal::Ink);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, cx - 30, 76, 60, 8);
    gen::FillVertical(cr, 76, 84, gen::Lighter(pal::Gold, 0.3), pal::GoldDark);
    StarPath(cr, cx, 108, 21, 9);
    gen::FillVertical(cr, 87, 129, gen::Lighter(pal::Gold, 0.35), pal::GoldDark);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // "JOKER" down both sides.
    for (int k = 0; k < 2; ++k) {
        cairo_save(cr);
        if (k == 1) {
            cairo_translate(cr, kW, kH);
            cairo_rotate(cr, M_PI);
        }
        const char* letters[] = {"J", "O", "K", "E", "R"};
        for (int i = 0; i < 5; ++i) RankText(cr, letters[i], 11, 14 + i * 13, 11, pal::Purple);
        cairo_restore(cr);
    }
    c.Save(ctx, "graph\\Cards\\card_JOKER.png");
}

// ---- the table -----------------------------------------------------------------------------------

void TableBack(gen::GenContext& ctx) {
    Canvas c(1024, 768);
    cairo_t* cr = c.cr;
    // A wooden table with a felt inlay and a rail at the bottom where pile, slot and stock lie.
    cairo_rectangle(cr, 0, 0, 1024, 768);
    gen::FillVertical(cr, 0, 768, gen::Lighter(pal::Wood, 0.05), pal::WoodDark);
    cairo_new_path(cr);
    gen::Rng rng(0x43415244);
    for (int i = 0; i < 90; ++i) {
        const double y = rng.Uniform(0, 768);
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, 340, y + rng.Uniform(-6, 6), 680, y + rng.Uniform(-6, 6), 1024, y + rng.Uniform(-4, 4));
        gen::SetColor(cr, gen::Hex(0x000000, rng.Uniform(0.03, 0.08)));
        cairo_set_line_width(cr, rng.Uniform(0.8, 2.2));
        cairo_stroke(cr);
    }
    const Rgba felt = gen::Mix(pal::TealDark, pal::Night, 0.45);
    gen::RoundedRect(cr, 16, 16, 992, 736, 28);
    cairo_pattern_t* fp = gen::RadialGradient(512, 300, 640, gen::Lighter(felt, 0.12), gen::Darker(felt, 0.35));
    gen::FillPatternPreserve(cr, fp);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // A fine gold line around the felt and a faint ornament in the middle of the table.
    gen::RoundedRect(cr, 28, 28, 968, 712, 22);
    gen::SetColor(cr, gen::Hex(0xF2B63D, 0.35));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    for (int k = 0; k < 4; ++k) {
        cairo_save(cr);
        cairo_translate(cr, 512, 290);
        cairo_rotate(cr, k * M_PI / 2);
        cairo_move_to(cr, 0, -40);
        cairo_curve_to(cr, 60, -120, 180, -60, 260, -150);
        gen::SetColor(cr, gen::Hex(0xFFF8E8, 0.05));
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // The rail: a darker band under the pile, the slot and the stock.
    gen::RoundedRect(cr, 28, 512, 968, 228, 18);
    gen::FillVertical(cr, 512, 740, gen::Hex(0x000000, 0.18), gen::Hex(0x000000, 0.32));
    c.Save(ctx, "graph\\Cards\\sol_back.png");
}

void Slot(gen::GenContext& ctx) {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr;
    CardOutline(cr);
    gen::SetColor(cr, gen::Hex(0x000000, 0.18));
    cairo_fill_preserve(cr);
    const double dash[] = {7, 5};
    cairo_set_dash(cr, dash, 2, 0);
    gen::SetColor(cr, gen::Hex(0xF2B63D, 0.75));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // A downward arrow into the slot.
    cairo_move_to(cr, 50, 50);
    cairo_line_to(cr, 50, 92);
    cairo_move_to(cr, 36, 80);
    cairo_line_to(cr, 50, 96);
    cairo_line_to(cr, 64, 80);
    gen::SetColor(cr, gen::Hex(0xF2B63D, 0.55));
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    c.Save(ctx, "graph\\Cards\\sol_slot.png");
}

// A curved arrow turning back: lit while an undo is possible, grey otherwise.
void UndoIcon(gen::GenContext& ctx, const char* name, const Rgba& colour) {
    Canvas c(28, 32);
    cairo_t* cr = c.cr;
    cairo_arc(cr, 15, 17, 9, -M_PI * 0.9, M_PI * 0.6);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    gen::SetColor(cr, colour);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 1, 12);
    cairo_line_to(cr, 11, 6);
    cairo_line_to(cr, 10, 17);
    cairo_close_path(cr);
    gen::SetColor(cr, colour);
    cairo_fill_preserve(cr);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    c.Save(ctx, name);
}

void Star(gen::GenContext& ctx) {
    Canvas c(100, 100);
    cairo_t* cr = c.cr;
    cairo_arc(cr, 50, 50, 48, 0, 2 * M_PI);
    gen::FillPattern(cr, gen::RadialGradient(50, 50, 48, gen::Hex(0xF2B63D, 0.55), gen::Hex(0xF2B63D, 0.0)));
    StarPath(cr, 50, 52, 36, 15);
    gen::FillVertical(cr, 16, 88, gen::Lighter(pal::Gold, 0.45), pal::GoldDark);
    gen::SetColor(cr, pal::Ink);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    c.Save(ctx, "graph\\Cards\\sol_star.png");
}

// The help page's picture: three cards fanned, a seven between a six and an eight.
void HelpCards(gen::GenContext& ctx) {
    Canvas c(320, 160);
    cairo_t* cr = c.cr;
    const struct {
        double x, y, angle;
        int suit;
        const char* rank;
        int pips;
    } cards[] = {{70, 12, -0.18, HEARTS, "6", 4}, {110, 4, 0.0, SPADES, "7", 5}, {150, 8, 0.18, DIAMONDS, "8", 6}};
    for (const auto& k : cards) {
        cairo_save(cr);
        cairo_translate(cr, k.x, k.y);
        cairo_rotate(cr, k.angle);
        cairo_scale(cr, 0.95, 0.95);
        gen::RoundedRect(cr, 3, 5, kW - 3, kH - 3, kRadius);
        gen::SetColor(cr, gen::Hex(0x000000, 0.2));
        cairo_fill(cr);
        CardOutline(cr);
        gen::FillVertical(cr, 0, kH, gen::Lighter(pal::Parchment, 0.6), pal::Parchment);
        gen::SetColor(cr, gen::Darker(pal::Parchment, 0.45));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        CornerIndices(cr, k.suit, k.rank);
        for (const Spot& s : PipSpots(k.pips)) Pip(cr, k.suit, 34 + 32 * s.x, 30 + 90 * s.y, 19, s.y > 0.55);
        cairo_restore(cr);
    }
    c.Save(ctx, "helps\\help_cards.png");
}

void GenCards(gen::GenContext& ctx) {
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < 13; ++r) ValuePicture(ctx, s, r);
    Joker(ctx);
    Back(ctx);
    Shadow(ctx);
    Face(ctx, "graph\\Cards\\cards_face.png", gen::Lighter(pal::Cream, 0.3), pal::Parchment, false);
    Face(ctx, "graph\\Cards\\cards_face_blocked.png", gen::Mix(pal::Parchment, pal::Grey, 0.55),
         gen::Mix(pal::Parchment, pal::Slate, 0.6), true);
    Glow(ctx, "graph\\Cards\\cards_glow.png");
    TableBack(ctx);
    Slot(ctx);
    UndoIcon(ctx, "graph\\Cards\\sol_undo_on.png", pal::Gold);
    UndoIcon(ctx, "graph\\Cards\\sol_undo_off.png", pal::Grey);
    Star(ctx);
    HelpCards(ctx);
}

}  // namespace

BM_CONTENTGEN("cards", GenCards);

// A player who does what the game's hints and glows say: closes a hint, presses put-aside while
// the slot glows, clicks the glowing cards (trying the next one when a hint says "not that one"),
// draws when the stock glows. Used by the tutorial test and the end-to-end run.
#pragma once

#include "framework/scene/CPicturesSet.h"
#include "minigames/solitaire/CSolitaire.h"

#include <cmath>
#include <vector>

struct SolitaireAction {
    enum Kind { WAIT, CLOSE_HINT, PUT_ASIDE, CLICK } kind = WAIT;
    double x = 0, y = 0;
};

class SolitaireHintFollower {
public:
    SolitaireAction Next(const CSolitaire& g) {
        SolitaireAction a;
        if (g.hint) {
            a.kind = SolitaireAction::CLOSE_HINT;
            return a;
        }
        if (!g.screen || g.help || g.finished || g.noMoreCardsDialog || g.undo.running || g.clickCooldown > 0 ||
            g.AnyCardFlying())
            return a;
        if (g.moves != lastMoves) {
            lastMoves = g.moves;
            tried = 0;
        }
        CPicturesSet* screen = g.screen;
        if (screen->GetElement(CSolitaire::ID_SLOT_GLOW) && !g.slotArmed && !g.slotCard) {
            a.kind = SolitaireAction::PUT_ASIDE;
            return a;
        }
        std::vector<const CSolitaire::Card*> glowing;
        for (const CSolitaire::Card* c : g.cards) {
            if (c->state != CSolitaire::CARD_ON_TABLE && c->state != CSolitaire::CARD_IN_SLOT) continue;
            const CPicturesSet::Element* glow = screen->GetElement(c->elementBase + CSolitaire::EL_GLOW);
            if (glow && glow->resource && glow->animator.blinkOn) glowing.push_back(c);
        }
        if (!glowing.empty()) {
            const CSolitaire::Card* c = glowing[tried++ % glowing.size()];
            a.kind = SolitaireAction::CLICK;
            if (c->state == CSolitaire::CARD_IN_SLOT) {
                a.x = CSolitaire::SLOT_X + 50;
                a.y = CSolitaire::SLOT_Y + 75;
            } else {
                const double dx = 50, dy = 75;
                a.x = c->x + dx * std::cos(c->angle) - dy * std::sin(c->angle);
                a.y = c->y + dx * std::sin(c->angle) + dy * std::cos(c->angle);
            }
            return a;
        }
        const CPicturesSet::Element* stockGlow = screen->GetElement(CSolitaire::ID_STOCK_GLOW);
        if (stockGlow && stockGlow->animator.blinkOn) {
            a.kind = SolitaireAction::CLICK;
            a.x = stockGlow->x + 50;
            a.y = stockGlow->y + 75;
        }
        return a;
    }

private:
    int lastMoves = -1;
    int tried = 0;
};

// The solitaire's play: clicks on the table, the slot and the stock, the card flights, the undo,
// the frame update with the level-1 tutorial, the end of the deal and the messages.
#include "minigames/solitaire/CSolitaire.h"

#include "app/CHelp.h"
#include "app/CHint.h"
#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"
#include "minigames/shared/MiniGameScreen.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Plays a dealt game: a click chooses a card and gives it a source, a target and a flying state,
// the frame update moves it, and the landing puts it into its resting state and completes the undo
// record. The card to be matched changes when a flight starts, while the pile and the move count
// change when it lands. Each frame moves the cards first and then judges what is playable, since
// the hints, the stock glow and the end of the deal depend on that. Dialogs, hints, help and the
// screen answer through messages, which lead to an undo, a replay or the owner being told.
const float kPi = 3.14159265f;
// Set by a click that was acted on and counted down in Update; until it reaches 0, further clicks
// on the cards are dropped.
const double kClickCooldown = 0.3;
// The stock: any click below and right of this corner.
const double kStockClickX = 587, kStockClickY = 525;

// Strictly inside the card at (cx, cy), inset by 5 on every side.
bool InsideCard(double x, double y, double cx, double cy) {
    // A card at (100, 100) is hit for x between 105 and 195 and y between 105 and 245, the limits
    // themselves not included.
    return x > cx + 5 && x < cx + CSolitaire::CARD_W - 5 && y > cy + 5 && y < cy + CSolitaire::CARD_H - 5;
}

// The speed falls from 2.5 at the start to 0.5 at p = 1. It would reach 0 at 1.25, so a flight
// does get past 1 and lands. With dt 0.02 the first steps give 0.05 and 0.098.
double ProgressStep(double p, double dt) { return p + dt * (2.5 - 2.0 * p); }

}  // namespace

// ---- questions ----------------------------------------------------------------------------------

bool CSolitaire::IsFree(const Card& c) const {
    // A blocker stops counting as soon as it leaves CARD_ON_TABLE, which is when its flight
    // starts, and it covers again once an undo has landed it.
    if (c.state != CARD_ON_TABLE && c.state != CARD_IN_SLOT) return false;
    for (int num : c.blockers)
        for (const Card* o : cards)
            if (o->num == num && o->state == CARD_ON_TABLE) return false;
    return true;
}

CSolitaire::Card* CSolitaire::PileCard() const {
    if (currentCard < 0 || currentCard >= (int)cards.size()) return nullptr;
    return cards[currentCard];
}

// A joker on the pile takes any rank. The pile card meant here is the one named by currentCard,
// which may still be on its way.
bool CSolitaire::FitsPile(int rank) const {
    const Card* p = PileCard();
    return p && (p->rank == RANK_JOKER || Adjacent(rank, p->rank));
}

// Counts undo flights too, unlike the moving flag in Update, which covers flights to the pile and
// to the slot.
bool CSolitaire::AnyCardFlying() const {
    for (const Card* c : cards)
        if (c->Flying()) return true;
    return false;
}

bool CSolitaire::IsPlayable(const Card& c, bool moving) const {
    // With the slot armed a free card needs no matching rank, since it can be put aside.
    return IsFree(c) && !moving && (FitsPile(c.rank) || slotArmed);
}

// Without profiles the hints count as switched on.
bool CSolitaire::HintsOn() const { return !(g_pProfiles && g_pProfiles->AreHintsOff()); }

void CSolitaire::OpenHint(const char* file, int kind) {
    // One hint at a time: a new one replaces the old. A non-null hint also holds back clicks on
    // cards and most tutorial steps until its closing message arrives.
    delete hint;
    hint = new CHint(this, file, kind);
}

void CSolitaire::Play(CSoundEffect* sound) {
    if (sound) sound->Play(0, -1.0);
}

// ---- card elements ------------------------------------------------------------------------------

void CSolitaire::PlaceCardElements(int base, double x, double y, double angle) {
    // Moves the picture, not the card: x and y keep the place on the table or stock, where clicks
    // are tested after an undo has brought the card back.
    if (!screen) return;
    for (int k : {EL_SHADOW, EL_FACE, EL_VALUE, EL_GLOW}) {
        screen->SetElementPosition(base + k, x, y, -2.0, -2.0);
        screen->SetElementValue(base + k, angle);
    }
}

void CSolitaire::ShowFaceOf(Card& c) {
    screen->SetElementResource(c.elementBase + EL_FACE, facePicture);
    screen->SetElementResource(c.elementBase + EL_VALUE, ValuePicture(c.suit, c.rank));
    // From now on UpdateCardLooks may swap the face between its free and blocked pictures.
    c.faceDown = 0;
}

void CSolitaire::RaiseCard(Card& c) {
    // Does not advance nextZ or sort. The caller adds ELEMENTS_PER_CARD to nextZ and calls
    // SortByZ, or the next raised card would share these z values.
    for (int k = 0; k < ELEMENTS_PER_CARD; ++k) screen->SetElementZ(c.elementBase + k, nextZ + k);
}

void CSolitaire::ShiftPileCards() {
    for (Card* c : pile) ShiftElements(c->elementBase);
}

void CSolitaire::Card::ReverseFlight() {
    // Progress is left alone; the caller sets it to 0 to start the way back.
    std::swap(sourceX, targetX);
    std::swap(sourceY, targetY);
    std::swap(sourceAngle, targetAngle);
}

// ---- clicks -------------------------------------------------------------------------------------

void CSolitaire::OnLButtonDown(double x, double y) {
    if (!screen || dealFailed) return;
    // While a missed move is being dealt with, the cards take no clicks: in state 1 the drawn card
    // is still flying, in state 2 the one accepted click is the one in this box that hides the
    // hint.
    if (oopsState == 1 || oopsState == 2) {
        if (oopsState == 2 && x > 796 && x < 973 && y > 700 && hint) hint->Hide();
        return;
    }
    // A card flying to the pile is not among the reasons to refuse, so the next card can be played
    // before it lands.
    if (hint || help || finished || noMoreCardsDialog || undo.running || clickCooldown > 0) return;
    if (y > kStockClickY && x > kStockClickX) StockClick(x, y);
    else TableClick(x, y);
}

void CSolitaire::OnLButtonUp(double, double) {}

void CSolitaire::OnMouseMove(double x, double y) {
    if (help) help->OnMouseMove(x, y);
}

void CSolitaire::TableClick(double x, double y) {
    Card* clicked = nullptr;
    int index = -1;
    for (size_t i = 0; i < cards.size(); ++i) {
        Card& c = *cards[i];
        bool hit = false;
        if (c.state == CARD_IN_SLOT) {
            // A card in the slot still has its table place in x and y, so the slot's own box is
            // tested.
            hit = x > SLOT_X && x < SLOT_X2 && y > SLOT_Y && y < SLOT_Y2;
        } else if (c.state == CARD_ON_TABLE) {
            // The click turned back by the card's angle about its top-left corner.
            const double dx = x - c.x, dy = y - c.y;
            // With the card at (200, 200) turned by 90 degrees, a click at (150, 250) turns back
            // to (250, 250), which is inside the upright card.
            const double ca = std::cos(-c.angle), sa = std::sin(-c.angle);
            const double rx = c.x + dx * ca - dy * sa;
            const double ry = c.y + dx * sa + dy * ca;
            hit = InsideCard(rx, ry, c.x, c.y);
        }
        if (!hit || !IsFree(c)) continue;   // a blocked card lets the click through
        clicked = &c;
        index = (int)i;
        break;
    }
    if (!clicked) return;
    Card& c = *clicked;

    if (Tutorial()) {
        // After the first move the tutorial accepts just a five, and after the seventh just a ten.
        // Another card opens a hint and the click has no further effect.
        if (moves == 1 && c.rank != RANK_FIVE) {
            OpenHint("Hints\\you_can_pu_aside_too.xml");
            return;
        }
        if (moves == 7 && c.rank != RANK_TEN) {
            OpenHint("Hints\\you_can_pu_aside_too2.xml");
            blinkDelay = 0.1;
            return;
        }
    }

    // Asked before currentCard changes below; afterwards the card would be compared with itself.
    const bool fits = FitsPile(c.rank);
    bool moved = false;
    // The armed slot goes first: a free card is put aside even when it would fit the pile.
    // slotCard is set at the start of the flight, so the slot counts as taken at once.
    if (slotArmed && !slotCard) {
        c.previousState = c.state;
        c.state = CARD_TO_SLOT;
        slotCard = &c;
        slotArmed = 0;
        c.sourceX = (int)c.x;
        c.sourceY = (int)c.y;
        c.sourceAngle = c.angle;
        c.targetX = SLOT_X;
        c.targetY = SLOT_Y;
        c.targetAngle = 0.0;
        moved = true;
    } else if (fits) {
        // A card from the slot starts at the slot, because its x and y still name its table place.
        // The slot is free again from this moment.
        if (slotCard == &c) {
            c.sourceX = SLOT_X;
            c.sourceY = SLOT_Y;
            c.sourceAngle = 0.0;
            slotCard = nullptr;
        } else {
            c.sourceX = (int)c.x;
            c.sourceY = (int)c.y;
            c.sourceAngle = c.angle;
        }
        c.previousState = c.state;
        c.state = CARD_TO_PILE;
        // Kept for the undo, which has to make the former pile card current again when it lands.
        undo.previousCurrentCard = currentCard;
        c.targetX = pileX;
        c.targetY = pileY;
        c.targetAngle = 0.0;
        // Changed at the start of the flight, so a quick next click is compared with this card and
        // not with the one it will cover.
        currentCard = index;
        moved = true;
    } else if (Tutorial() && (moves == 1 || moves == 7)) {
        blinkDelay = 0.1;
    }
    if (moved) {
        c.progress = 0.0;
        RaiseCard(c);
    }
    nextZ += ELEMENTS_PER_CARD;
    screen->SortByZ();
    clickCooldown = kClickCooldown;

    // Whatever has become free turns face up.
    for (Card* o : cards)
        if (IsFree(*o)) ShowFaceOf(*o);

    // A click that got this far ends the run of draws that brings the joker closer, even when the
    // card did not fit.
    drawStreak = 0;
    Play(fits ? soundTake : soundFalse);
}

void CSolitaire::StockClick(double x, double y) {
    if (slotArmed) slotArmed = 0;

    // A drawn card that an undo sent back is played again from the stock.
    for (size_t i = 0; i < cards.size(); ++i) {
        Card& c = *cards[i];
        if (c.state != CARD_ON_STOCK) continue;
        // While such a card lies on the stock, a click beside it does nothing, so no new card can
        // be drawn before it is replayed.
        if (!InsideCard(x, y, c.x, c.y)) return;
        // The undo had turned the flight into pile to stock; turning it again gives stock to pile.
        // The card keeps its value and is not taken from deck a second time.
        c.ReverseFlight();
        c.previousState = c.state;
        c.state = CARD_TO_PILE;
        c.progress = 0.0;
        undo.previousCurrentCard = currentCard;
        undo.running = 0;
        currentCard = undo.card = (int)i;
        RaiseCard(c);
        ShowFaceOf(c);
        nextZ += ELEMENTS_PER_CARD;
        screen->SortByZ();
        Play(soundTakeFromDeck);
        clickCooldown = kClickCooldown;
        return;
    }

    if (deck.empty()) return;
    // Matches the backs laid out by the deal: with 21 cards left the top one is 60 to the right of
    // stockX.
    const double topX = stockX + 3.0 * (double)(deck.size() - 1);
    if (!InsideCard(x, y, topX, stockY)) return;

    // A card on the table would have fitted: warn (the tutorial says so at once).
    if (oopsState == 0 && g_pProfiles && g_pProfiles->GetOopsHintCount() < 3 && HintsOn()) {
        bool fitting = false;
        for (const Card* c : cards)
            if (IsFree(*c) && FitsPile(c->rank)) fitting = true;
        // Warnings start at move 6. On level 1 up to move 14 the draw is refused with a hint;
        // elsewhere it goes ahead.
        if (fitting && moves >= 6) {
            if (level == 1 && moves <= 14) {
                OpenHint("Hints\\you_can_take_a_card.xml");
                return;
            }
            // Only noted here. When the drawn card lands, Land moves the state to 2 and opens the
            // hint. The count in the profile stops these warnings once it has reached 3.
            oopsState = 1;
            g_pProfiles->IncOopsHintCount();
        }
    }
    // In the tutorial the stock gives a card at move 6 and again from move 15.
    if (Tutorial() && !(moves == 6 || moves > 14)) return;
    Draw();
}

void CSolitaire::Draw() {
    // Needs at least one card in deck, which StockClick has checked: with none, size() - 1 would
    // wrap round.
    const double topX = stockX + 3.0 * (double)(deck.size() - 1);
    screen->RemoveElement(stockElementId);
    --stockElementId;
    // The last card takes the stock's shadow with it.
    if (deck.size() == 1) screen->RemoveElement(ID_STOCK_SHADOW);

    Card* c = new Card();
    c->x = topX;
    c->y = stockY;
    c->angle = 0.0;
    c->num = 0;
    c->sourceX = (int)topX - 1;
    c->sourceY = stockY;
    c->sourceAngle = 0.0;
    c->targetX = pileX;
    c->targetY = pileY;
    c->targetAngle = 0.0;
    // This is the state an undo restores: the card then lies face up on the stock and does not go
    // back into deck.
    c->previousState = CARD_ON_STOCK;
    c->state = CARD_TO_PILE;
    undo.previousCurrentCard = currentCard;

    // The drawn value: a few tries for one that a free table card fits; a pending finish card
    // keeps the deck in its stored order.
    const int tries = easy ? 5 : 2;
    // A miss reshuffles, so after the last miss the top card is taken untested. While a finish
    // card is pending the loop changes nothing.
    for (int t = 0; t < tries; ++t) {
        bool fits = false;
        for (const Card* o : cards)
            if (o->state == CARD_ON_TABLE && IsFree(*o) && Adjacent(o->rank, deck.back().rank)) fits = true;
        if (fits) break;
        if (!FinishCardPending()) ShuffleDeck(deck);
    }
    // drawStreak is raised at the end of a draw, so with a threshold of 1 the third draw in a row
    // is the first that can bring the joker. With easy set, the last stock card becomes the joker
    // if none came before.
    const bool jokerDue = drawStreak > jokerThreshold || (easy && deck.size() == 1);
    if (!jokerGiven && jokerDue && !FinishCardPending()) {
        c->suit = 0;
        c->rank = RANK_JOKER;
        jokerGiven = 1;
        // The joker replaces the top value, which is dropped, so deck keeps as many cards as there
        // are backs on the screen.
        deck.pop_back();
    } else {
        const CardValue v = deck.back();
        deck.pop_back();
        c->suit = v.suit;
        c->rank = v.rank;
        // Once the finish card is out, later draws may shuffle and bring the joker again.
        if (v == finishCard) finishCard = CardValue{-1, -1};
    }

    c->elementBase = nextElementId;
    cards.push_back(c);
    currentCard = undo.card = (int)cards.size() - 1;
    undo.available = 1;
    undo.running = 0;
    AddCardElements(*c, false);
    nextElementId += ELEMENTS_PER_CARD;
    screen->SortByZ();

    ++drawStreak;
    Play(soundTakeFromDeck);
    clickCooldown = kClickCooldown;
}

// ---- flights and undo ---------------------------------------------------------------------------

void CSolitaire::Card::Update(double dt) {
    if (!Flying()) return;
    progress = ProgressStep(progress, dt);
    CSolitaire* game = g_pSolitaire;
    if (progress <= 1.0) {
        const double p = progress;
        // The lift is 0 at both ends and 40 halfway, on both axes. From (300, 200) to (472, 525)
        // the card is at x = 300 + 86 + 40 = 426 when p is 0.5; the vertical curve gives -0.0625
        // there, so y is about 219.7. At p = 1 it gives exactly 1.
        const double lift = 40.0 * std::sin(kPi * p);
        const double fx = sourceX + (targetX - sourceX) * p + lift;
        const double fy = sourceY + (targetY - sourceY) * (2.5 * p * p * p - 1.5 * p * p) + lift;
        const double fa = sourceAngle + (targetAngle - sourceAngle) * p;
        if (game) game->PlaceCardElements(elementBase, fx, fy, fa);
        return;
    }
    if (game) game->Land(*this);
}

void CSolitaire::Land(Card& c) {
    // Has to look at the state before the switch changes it. Moves count landings, and an undo
    // takes one back, so the tutorial steps tied to a move number can come round again.
    if (c.state == CARD_UNDO) --moves;
    else ++moves;
    switch (c.state) {
        case CARD_TO_PILE:
            pile.push_back(&c);
            c.state = CARD_ON_PILE;
            undo.wentToPile = 1;
            undo.available = 1;
            if (oopsState == 1 && HintsOn()) {
                oopsState = 2;
                OpenHint("Hints\\solit_oops.xml", CHint::KIND_OPEN);
            }
            break;
        case CARD_TO_SLOT:
            c.state = CARD_IN_SLOT;
            undo.wentToPile = 0;
            undo.available = 1;
            break;
        case CARD_UNDO:
            if (undo.wentToPile) {
                // The open card of the deal always stays in the pile.
                if (pile.size() > 1) pile.pop_back();
                currentCard = undo.previousCurrentCard;
                if (c.targetX > 551) ShiftElements(c.elementBase);   // back onto the stock
            }
            // Undoing a put-aside empties the slot; undoing a play out of the slot fills it again.
            if (slotCard == &c) slotCard = nullptr;
            if (c.previousState == CARD_IN_SLOT) slotCard = &c;
            c.state = c.previousState;
            undo.running = 0;
            // One step only: after an undo another move must land before the button works again.
            undo.available = 0;
            break;
        default:
            break;
    }
    // The last drawn position was short of the target, so the card is set exactly on it here.
    PlaceCardElements(c.elementBase, c.targetX, c.targetY, c.targetAngle);
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i] == &c) undo.card = (int)i;
}

void CSolitaire::UndoMove() {
    // During a flight undo.card may still name an earlier card, because a table card is entered
    // there when it lands. Hence no undo until everything is at rest.
    if (!undo.available || help || AnyCardFlying()) return;
    if (undo.card < 0 || undo.card >= (int)cards.size()) return;
    Card& c = *cards[undo.card];
    // The card still holds the source and target of its last flight, so turning them round is
    // enough to send it back.
    c.ReverseFlight();
    c.state = CARD_UNDO;
    c.progress = 0.0;
    undo.running = 1;
}

// ---- the screen's buttons -----------------------------------------------------------------------

void CSolitaire::PutAside() {
    if (help) return;
    // On level 1 there is nothing to put aside before the first move, and with hints on the slot
    // opens at moves 1 and 7 and from 14 on.
    if (level == 1) {
        if (moves == 0) return;
        if (HintsOn() && !(moves == 1 || moves == 7 || moves >= 14)) return;
    }
    // A second press takes the arming back.
    if (slotArmed) {
        slotArmed = 0;
        return;
    }
    if (slotCard) return;
    // slotCard is already null when a card leaves the slot, so its flight is checked separately:
    // the slot can't be armed until that card has landed.
    for (const Card* c : cards)
        if (c->state == CARD_TO_PILE && c->previousState == CARD_IN_SLOT) return;
    slotArmed = 1;
}

void CSolitaire::OpenHelp() {
    if (help) return;
    help = new CHelp();
    help->Show(this, HELP_PAGE, true);
}

void CSolitaire::SkipDeal() {
    ShiftPileCards();
    screen->RemoveElement(ID_SLOT_GLOW);
    screen->RemoveElement(ID_STOCK_GLOW);
    screen->SlideOut();
    // Update hides the screen when the slide has ended, and the hidden message then tells the
    // owner. Skipped() reports the flag set below.
    leaving = 1;
    if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 1500);
    skip = 1;
}

// ---- the frame update ---------------------------------------------------------------------------

void CSolitaire::UpdateTutorial(double dt) {
    if (level != 1) return;
    const bool on = HintsOn();
    if (moves == 1 && !hint && !help && on && !putAsideHintShown) {
        OpenHint("Hints\\use_slot_to_put_aside.xml");
        putAsideHintShown = 1;
    }
    if (blinkDelay > 0 && !hint && on) {
        // The delay runs only while no hint is open, so the blink starts after the player can see
        // the button.
        blinkDelay -= dt;
        if (blinkDelay <= 0) {
            blinkDelay = 0;
            blinkPhase = 6.0f * kPi;
        }
    }
    // The slot glows at these two moves. The element is added once and taken away when the move
    // number changes, so its presence serves as the flag.
    const bool slotMoment = moves == 1 || moves == 7;
    const bool glowThere = screen->GetElement(ID_SLOT_GLOW) != nullptr;
    if (slotMoment && !hint && !leaving && on && !glowThere) {
        screen->AddTexture(glowPicture, ID_SLOT_GLOW, SLOT_X, SLOT_Y, 0);
    } else if (!slotMoment && on && glowThere) {
        screen->RemoveElement(ID_SLOT_GLOW);
    }
}

void CSolitaire::UpdateCardLooks(bool moving, bool* anyPlayable, bool* aceOnPile) {
    *anyPlayable = false;
    const bool tutorial = Tutorial();
    for (Card* c : cards) {
        const int glowId = c->elementBase + EL_GLOW;
        // Cards that are flying, on the pile or back on the stock lose their glow and do not count
        // as playable.
        if (c->state != CARD_ON_TABLE && c->state != CARD_IN_SLOT) {
            screen->FadeOutElement(glowId, 0.2);
            screen->StopElementBlink(glowId);
            continue;
        }
        const bool free = IsFree(*c);
        const bool playable = IsPlayable(*c, moving);
        if (playable) *anyPlayable = true;
        if (playable && tutorial) {
            screen->SetElementResource(glowId, glowPicture);
            screen->StartElementBlink(glowId, 0.5, 0.5, 1.0);
        } else {
            screen->FadeOutElement(glowId, 0.2);
            screen->StopElementBlink(glowId);
        }
        // A card still face down keeps its back. One that has been turned up gets the blocked face
        // if an undo covers it again.
        if (!c->faceDown)
            screen->SetElementResource(c->elementBase + EL_FACE, free ? facePicture : faceBlockedPicture);
    }
    const Card* p = PileCard();
    *aceOnPile = p && p->rank == RANK_ACE;
    if (*anyPlayable) noSuitableTimer = 0.0;
}

void CSolitaire::UpdateStockGlow(bool moving, bool anyPlayable) {
    const bool show = Tutorial() && !anyPlayable && !moving && !deck.empty() && !finished && moves >= 6 &&
                      moves != 7;
    if (!show) {
        screen->SetElementAlpha(ID_STOCK_GLOW, 0.0);
        screen->StopElementBlink(ID_STOCK_GLOW);
        return;
    }
    bool onStock = false;
    for (const Card* c : cards)
        if (c->state == CARD_ON_STOCK) onStock = true;
    // Placed on the top back of the stock, or 3 further right on a drawn card that an undo has put
    // there.
    const double gx = stockX + 3.0 * (double)(deck.size() - 1) + (onStock ? 3.0 : 0.0);
    screen->SetElementPosition(ID_STOCK_GLOW, gx, stockY, -2.0, -2.0);
    screen->StartElementBlink(ID_STOCK_GLOW, 0.5, 0.5, 1.0);
}

void CSolitaire::UpdateEnd(double dt, bool moving, bool anyPlayable) {
    bool onTable = false, onStock = false;
    for (const Card* c : cards) {
        // A card in the slot counts as on the table, so it must be played before the deal is won.
        if (c->state == CARD_ON_TABLE || c->state == CARD_IN_SLOT) onTable = true;
        if (c->state == CARD_ON_STOCK) onStock = true;
    }
    const bool flying = AnyCardFlying();
    if (!onTable && !flying && !undo.running && !finished) {
        finished = 1;
        won = 1;
        winStep = 0;
        endTimer = 0.0;
        if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 1500);
    }
    // A drawn card that an undo put back on the stock can still be played: no loss while it lies
    // there.
    if (!anyPlayable && !moving && !flying && deck.empty() && !onStock && onTable && !finished) {
        finished = 1;
        noMoreCardsDialog = new CPicturesSet(this, NO_MORE_CARDS_Z);
        noMoreCardsDialog->Load("dialogs\\no_more_cards.xml");
        noMoreCardsDialog->Show(-1.0);
        if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 1500);
    }
    if (!(finished && won)) return;
    endTimer += dt;
    // The steps of a win: 5 slides the screen out, and half a second later 6 plays the fanfare,
    // counts the win and opens the dialog. OnMessage sets 7 when the dialog has gone, and then the
    // screen is hidden once its slide has ended. Each step moves winStep on, so the win is counted
    // once.
    if (winStep < 5) {
        winStep = 5;
        endTimer = 0.0;
        screen->SlideOut();
    } else if (winStep == 5 && endTimer > 0.5) {
        endTimer = 0.0;
        winStep = 6;
        Play(soundFanfare);
        if (g_pProfiles) g_pProfiles->IncSolitaireCompleted();
        if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 1500);
        completionDialog = minigame::OpenCompletionDialog(this, COMPLETE_Z, minigame::COMPLETION_TEXT_CARDS);
    } else if (winStep == 7 && !screen->sliding) {
        screen->Hide(-1.0);
    }
}

void CSolitaire::Update(double dt) {
    if (!screen || EndIfCannotBePlayed(owner, MSG_SOLITAIRE_FINISHED)) return;
    const bool on = HintsOn();
    // 1. the level-1 tutorial's slot hint, the put-aside blink and the slot glow
    UpdateTutorial(dt);

    // 2. the blink: three flashes over about 1.9 s
    double b = 1.0;
    // The phase falls from 6 pi, about 18.85, by 10 a second. Shifted by pi / 2 the sine is a
    // cosine, so the button is visible at both the start and the end of the blink.
    if (blinkPhase > 0) {
        blinkPhase -= 10.0 * dt;
        if (blinkPhase < 0) blinkPhase = 0;
        b = std::sin(blinkPhase + kPi / 2) > 0 ? 1.0 : 0.0;
    }

    // 3. the tutorial's idle timer
    if (level == 1) {
        // Held near 14 during move 6, the timer passes 15 about a second into move 7 and opens the
        // hint. It then restarts at 0, so the hint can return after 15 seconds more at that move.
        if (moves == 6) tutorialIdleTimer = 14.0;
        if (moves == 7 && !hint && tutorialIdleTimer > 15 && !help && on) {
            tutorialIdleTimer = 0.0;
            OpenHint("Hints\\look_you_would_have_sequence.xml");
        }
        if (!hint) tutorialIdleTimer += dt;
    }

    // 4.
    clickCooldown -= dt;
    if (clickCooldown < 0) clickCooldown = 0;

    // 5. the put-aside button's looks
    if (level == 1 && moves == 0 && on) {
        screen->SetElementAlpha(ID_PUT_ASIDE_ARMED, 0.0);
        screen->SetElementAlpha(ID_PUT_ASIDE_NORMAL, 0.0);
    } else if (slotArmed) {
        screen->SetElementAlpha(ID_PUT_ASIDE_ARMED, b);
        screen->SetElementAlpha(ID_PUT_ASIDE_NORMAL, 0.0);
    } else {
        screen->SetElementAlpha(ID_PUT_ASIDE_ARMED, 0.0);
        screen->SetElementAlpha(ID_PUT_ASIDE_NORMAL, b);
    }

    // 6. flights (a flying card advances twice per frame)
    bool moving = false;
    for (Card* c : cards) {
        c->Update(dt);
        // Read after the card's update, so one that has just landed no longer counts as moving.
        if (c->state == CARD_TO_PILE || c->state == CARD_TO_SLOT) moving = true;
        // Resting cards are stepped as well, which has no effect on them: progress is 0 again at
        // the start of a flight.
        c->progress = ProgressStep(c->progress, dt);
    }

    // 7. the undo button
    const bool canUndo = undo.available && !undo.running;
    // While a card flies to the pile or slot the button may look available but does not react.
    screen->SetElementActive(ID_UNDO, canUndo && !moving);
    screen->SetElementAlpha(ID_UNDO_ON, canUndo ? 1.0 : 0.0);
    screen->SetElementAlpha(ID_UNDO_OFF, canUndo ? 0.0 : 1.0);
    screen->SetElementAlpha(ID_UNDO_OFF2, canUndo ? 0.0 : 1.0);

    // 8. only the top of the pile shows (and the card under it while an undo runs)
    for (size_t i = 0; i < pile.size(); ++i) {
        const int base = pile[i]->elementBase;
        const bool top = i + 1 == pile.size();
        // An undone card stays in pile until it lands, so the card below it has to show while it
        // flies off.
        const bool under = i + 2 == pile.size() && undo.running;
        for (int k = 1; k <= 5; ++k) screen->SetElementAlpha(base + k, top || under ? 1.0 : 0.0);
        screen->SetElementAlpha(base + EL_GLOW, 0.0);
        if (finished && won) ShiftElements(base);
    }

    // 9. table and slot cards: glow, blocked faces
    bool anyPlayable = false, aceOnPile = false;
    // Must follow the flights: the hints below, the end test and the stock glow all use its
    // results.
    UpdateCardLooks(moving, &anyPlayable, &aceOnPile);

    // 10. nothing fits (tutorial); not once the deal is over, when nothing is left to fit
    if (level == 1 && moves > 1 && !hint && !help && !anyPlayable && !moving && !noSuitableHintShown &&
        oopsState == 0 && on && !finished) {
        // Nothing must have been playable for more than half a second; UpdateCardLooks sets the
        // timer back to 0 as soon as something is.
        noSuitableTimer += dt;
        if (noSuitableTimer > 0.5) {
            OpenHint("Hints\\solit_no_suitable.xml");
            noSuitableHintShown = 1;
        }
    }

    // 11. an ace on the pile (tutorial)
    if (level == 1 && !hint && !help && !aceHintShown && aceOnPile && anyPlayable && oopsState == 0 && on) {
        OpenHint("Hints\\solit_ace.xml");
        aceHintShown = 1;
    }

    // 12.
    UpdateEnd(dt, moving, anyPlayable);

    // 13.
    if (leaving && !screen->sliding && !replayRequested) screen->Hide(-1.0);

    // 14.
    UpdateStockGlow(moving, anyPlayable);

    // 15.
    screen->SetElementText(ID_BLANK_TEXT, " ");
    char coins[16];
    // Shows 0 without profiles. The longest int takes 11 characters and the end mark, so 16 are
    // enough.
    std::snprintf(coins, sizeof coins, "%d", g_pProfiles ? g_pProfiles->GetCoins() : 0);
    screen->SetElementText(ID_COINS_TEXT, coins);
}

// ---- messages -----------------------------------------------------------------------------------

void CSolitaire::Replay() {
    // The cards go first because Deal appends to the list, and the screen is made anew because
    // element ids start at 70 again. This runs inside the old screen's hidden message, so the
    // sender is gone afterwards and OnMessage returns at once.
    DeleteCards();
    delete screen;
    screen = nullptr;
    CreateScreen();
    Deal(level, true);
    screen->Show(-1.0);
    screen->SetSlideState(false, 1.0);
    screen->SlideIn(-1.0);
    if (g_pSoundManager) g_pSoundManager->PlayMusic(MUSIC_GROUP_MINIGAME, 1500);
}

void CSolitaire::OnMessage(int code, void* sender) {
    // The test for a null sender matters: help and hint messages arrive with null, which would
    // equal a dialog pointer that is not set.
    if (sender && sender == completionDialog) {
        if (code == ID_DIALOG_BUTTON1) {
            completionDialog->Hide(-1.0);
        } else if (code == PICSET_MSG_HIDDEN) {
            if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 1500);
            winStep = 7;
        }
        return;
    }
    if (sender && sender == noMoreCardsDialog) {
        if (code == ID_DIALOG_BUTTON1) {
            noMoreCardsDialog->Hide(-1.0);
        } else if (code == ID_DIALOG_BUTTON2) {
            // Set before hiding, so that the hidden message below can tell a replay from leaving.
            replayRequested = 1;
            noMoreCardsDialog->Hide(-1.0);
        } else if (code == PICSET_MSG_HIDDEN) {
            delete noMoreCardsDialog;
            noMoreCardsDialog = nullptr;
            ShiftPileCards();
            // For a replay the screen is hidden here, and its message starts the new deal.
            // Otherwise Update hides it after the slide and the owner is told.
            if (replayRequested) screen->Hide(1.0);
            else leaving = 1;
            screen->SlideOut();
            if (g_pSoundManager) g_pSoundManager->PlayMusic(-1, 1500);
        }
        return;
    }
    // A closed help screen is always taken back, or it would stay over the ended deal.
    if (finished && code != PICSET_MSG_HIDDEN && code != MSG_HINT_CLOSED && !(code == MSG_HELP_CLOSED && !sender))
        return;
    if (sender && sender == screen) {
        if (code == PICSET_MSG_HIDDEN) {
            if (!replayRequested) {
                // The owner deletes this game here: nothing of it may be touched afterwards.
                if (owner) owner->OnMessage(MSG_SOLITAIRE_FINISHED, nullptr);
                return;
            }
            Replay();
            return;
        }
        // After a failed deal the buttons do nothing; the hidden message above still gets through.
        if (dealFailed) return;
        switch (code) {
            case ID_SKIP: SkipDeal(); break;
            case ID_UNDO: UndoMove(); break;
            case ID_PUT_ASIDE: PutAside(); break;
            case ID_HELP: OpenHelp(); break;
            default: break;
        }
        return;
    }
    if (sender) return;
    if (code == MSG_HELP_CLOSED) {
        delete help;
        help = nullptr;
    } else if (code == MSG_HINT_CLOSED) {
        delete hint;
        hint = nullptr;
        // Closing a hint at move 1 makes the put-aside button blink 4 seconds later.
        if (level == 1 && moves == 1 && HintsOn()) blinkDelay = 4.0;
    } else if (code == MSG_HINT_CLOSED + 1) {
        // The answer to the missed-move hint: the drawn card goes back to the stock. Clearing hint
        // and oopsState lets clicks on the cards through again once the undo has landed.
        delete hint;
        hint = nullptr;
        oopsState = 0;
        UndoMove();
        Play(soundUndo);
    }
}

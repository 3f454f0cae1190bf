// The solitaire's records, its start, the layout file and the deal.
#include "minigames/solitaire/CSolitaire.h"

#include "app/CHelp.h"
#include "app/CHint.h"
#include "app/CProfiles.h"
#include "engine/GameRand.h"
#include "engine/platform/Platform.h"
#include "engine/pyx.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "framework/sound/CSoundManager.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// Prepares a game and lays out its cards: the start fetches sounds and pictures, creates the
// screen, reads the layouts, deals one level and slides the screen in. Pictures and layouts stay
// in the object, so a replay needs just a new screen and a new deal. The deal finds an order in
// which the table cards can be taken away, gives out values backwards along it, then sets up the
// open card and the stock. Screen and layouts must be there before the deal, which adds elements
// to the one and reads the other. A level without a playable card is refused, and the start then
// marks the game as ended.
CSolitaire* g_pSolitaire = nullptr;

namespace {

// Indexed by suit, so the order must stay clubs, diamonds, hearts, spades. These lower-case
// letters go into picture names; the layout file writes suits in upper case.
const char kSuitLetters[] = "cdhs";
const char* const kRankNames[CSolitaire::RANKS] = {"2", "3", "4", "5", "6", "7", "8",
                                                   "9", "10", "J", "Q", "K", "A"};

int RandomInt(int lo, int hi) { return g_pPyx ? g_pPyx->Random_Int(lo, hi) : lo; }

// The rank part of a value text: "A", "K", "Q", "J" or a number 2..10 with nothing after it.
bool ParseRank(const char* s, int* rank) {
    // A single digit such as "5" also enters here, falls out of the switch and is read by the
    // number loop below.
    if (s[0] && !s[1]) {
        switch (s[0]) {
            case 'A': *rank = CSolitaire::RANK_ACE; return true;
            case 'K': *rank = 11; return true;
            case 'Q': *rank = 10; return true;
            case 'J': *rank = 9; return true;
            default: break;
        }
    }
    // At most two digits: anything longer is no rank (and must not overflow on the way).
    int n = 0, digits = 0;
    // "10" gives n = 1, then 10, and so rank 8. A third digit returns before it is multiplied in.
    for (; s[digits] >= '0' && s[digits] <= '9'; ++digits) {
        if (digits == 2) return false;
        n = n * 10 + (s[digits] - '0');
    }
    if (digits == 0 || s[digits] != '\0' || n < 2 || n > 10) return false;
    *rank = n - 2;
    return true;
}

}  // namespace

// ---- records ----------------------------------------------------------------------------------

bool CSolitaire::Adjacent(int a, int b) {
    // The last two cases close the ring: ranks 12 and 0 differ by 12, yet ace and two are
    // neighbours. What a joker on the pile accepts is decided in FitsPile.
    return a - b == 1 || b - a == 1 || (a == RANK_TWO && b == RANK_ACE) || (a == RANK_ACE && b == RANK_TWO);
}

// Reorders the whole list, so the top of the stock (the last element) may be another card after
// any call. A list of one card or none is left as it is and uses up no random number.
void CSolitaire::ShuffleDeck(std::vector<CardValue>& d) {
    for (size_t i = 1; i < d.size(); ++i) std::swap(d[i], d[(size_t)GameRand() % (i + 1)]);
}

bool CSolitaire::ParseCardValue(CardValue* out, const char* text) {
    if (!out || !text) return false;
    int suit = -1;
    switch (text[0]) {
        case 'C': suit = 0; break;
        case 'D': suit = 1; break;
        case 'H': suit = 2; break;
        case 'S': suit = 3; break;
        default: return false;
    }
    // The rank goes to a local first, so that out is written once both parts are known to be good.
    // "H10" gives suit 2, rank 8; "SA" gives suit 3, rank 12.
    int rank = 0;
    if (!ParseRank(text + 1, &rank)) return false;
    out->suit = suit;
    out->rank = rank;
    return true;
}

// ---- lifetime ---------------------------------------------------------------------------------

CSolitaire::CSolitaire() = default;

CSolitaire::~CSolitaire() {
    delete screen;
    delete completionDialog;
    delete noMoreCardsDialog;
    DeleteCards();
    delete help;
    delete hint;
    // Cleared only while it still names this game, so that another game already registered there
    // keeps its place.
    if (g_pSolitaire == this) g_pSolitaire = nullptr;
}

// The list cards owns the cards; pile and slotCard merely point at some of them, and currentCard
// is an index into the list. They are reset together so that nothing refers to a deleted card.
// With -1, PileCard returns null.
void CSolitaire::DeleteCards() {
    for (Card* c : cards) delete c;
    cards.clear();
    pile.clear();
    deck.clear();
    slotCard = nullptr;
    currentCard = -1;
}

void CSolitaire::Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters. The result is handed on as an argument of "%s", so a
    // percent sign inside it is not read as a format again.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (g_pPyx) g_pPyx->System_Log("solitaire: %s", line);
}

void CSolitaire::LoadPictures() {
    CResourceManager* rm = g_pResourceManager;
    if (!rm) return;
    char name[64];
    for (int s = 0; s < SUITS; ++s)
        for (int r = 0; r < RANKS; ++r) {
            // Suit 2 with rank 8 asks for card_h_10.png and lands at index 2 * 13 + 8 = 34, the
            // same sum ValuePicture uses.
            std::snprintf(name, sizeof name, "graph\\Cards\\card_%c_%s.png", kSuitLetters[s], kRankNames[r]);
            valuePictures[s * RANKS + r] = rm->GetSprite(name, false);
        }
    // Pairs the address of a field with its file, so the same table serves the loading and the
    // check for missing pictures.
    struct Named {
        CSprite** slot;
        const char* file;
    };
    const Named named[] = {
        {&backPicture, "graph\\Cards\\cards_back.png"},
        {&jokerPicture, "graph\\Cards\\card_JOKER.png"},
        {&shadowPicture, "graph\\Cards\\cards_shadow.png"},
        {&facePicture, "graph\\Cards\\cards_face.png"},
        {&faceBlockedPicture, "graph\\Cards\\cards_face_blocked.png"},
        {&glowPicture, "graph\\Cards\\cards_glow.png"},
    };
    for (const Named& n : named) *n.slot = rm->GetSprite(n.file, false);

    // Cards turn about their top-left corner. A missing picture is drawn as nothing.
    int missing = 0;
    for (CSprite* sp : valuePictures) {
        if (sp) sp->rotateAboutCentre = 0;
        else ++missing;
    }
    for (const Named& n : named) {
        if (*n.slot) (*n.slot)->rotateAboutCentre = 0;
        else ++missing;
    }
    if (missing) Log("%d card picture(s) could not be loaded", missing);
}

// Does not delete an earlier screen: Replay does that before it calls this.
void CSolitaire::CreateScreen() {
    screen = new CPicturesSet(this, SCREEN_Z);
    screen->Load("dialogs\\solitaire.xml");
}

void CSolitaire::Start(CMessage* startOwner, int startLevel) {
    if (g_pSoundManager) {
        soundFalse = g_pSoundManager->GetSound("sol_false.ogg");
        soundFanfare = g_pSoundManager->GetSound("LevelCompleteFanfares.ogg");
        soundTake = g_pSoundManager->GetSound("sol_take.ogg");
        soundTakeFromDeck = g_pSoundManager->GetSound("sol_take_from_deck.ogg");
        soundUndo = g_pSoundManager->GetSound("sol_undo.ogg");
    }
    LoadPictures();
    CreateScreen();
    LoadLayouts();
    // Kept within 1..50 because layouts is indexed with level - 1: 0 becomes 1 and 51 becomes 50.
    if (startLevel < 1 || startLevel > LEVELS) {
        Log("level %d is outside 1..%d", startLevel, (int)LEVELS);
        startLevel = startLevel < 1 ? 1 : LEVELS;
    }
    level = startLevel;
    if (!Deal(level, false)) {
        // Nothing to play: the first frame ends the deal, neither won nor skipped, and the menu
        // keeps the player at this entry.
        SetCannotBePlayed("Solitaire", level,
                          layouts[level - 1].table.empty() ? "its layout has no table cards"
                                                           : "every table card of its layout lies under another");
        dealFailed = 1;
        finished = 1;
    }
    screen->Show(-1.0);
    screen->SetSlideState(false, 1.0);
    screen->SlideIn(-1.0);
    owner = startOwner;
    // Flying cards reach the game through this pointer, to be drawn and to land, so it has to be
    // set before the first frame.
    g_pSolitaire = this;
    if (g_pSoundManager) g_pSoundManager->PlayMusic(MUSIC_GROUP_MINIGAME, 1500);
    // Set after the deal: a fresh game's first deal runs with easy at 0 and one try per card,
    // while its draws and its replays get the larger number of tries.
    easy = 1;
}

// ---- the layout file --------------------------------------------------------------------------

namespace {
const char* const kLayoutFile = "graph\\Cards\\Layout.xml";
}  // namespace

// The lists are emptied first, so if the file can't be read the levels have no table cards and
// Deal refuses them. Two layout elements for the same level add up in one list, and the bounds
// count both.
void CSolitaire::LoadLayouts() {
    for (LevelLayout& l : layouts) {
        l.table.clear();
        l.deck.clear();
    }
    TiXmlDocument doc;
    if (!LoadXmlFile(kLayoutFile, doc)) return;
    // Limit the log to one line per level for table cards and for deck cards, and to one line per
    // reading for blockers.
    bool tooMany[LEVELS] = {}, tooManyDeck[LEVELS] = {}, tooManyBlockers = false;
    for (const TiXmlElement* lay = doc.FirstChildElement(); lay; lay = lay->NextSiblingElement()) {
        if (std::strcmp(lay->Value(), "layout") != 0) continue;
        // A missing attribute leaves the variable as it was, so a layout without a level keeps 0
        // and is passed over.
        int n = 0;
        lay->QueryIntAttribute("level", &n);
        if (n < 1 || n > LEVELS) continue;
        LevelLayout& out = layouts[n - 1];
        for (const TiXmlElement* el = lay->FirstChildElement(); el; el = el->NextSiblingElement()) {
            if (std::strcmp(el->Value(), "deck") == 0) {
                for (const TiXmlElement* dc = el->FirstChildElement("card"); dc; dc = dc->NextSiblingElement("card")) {
                    const char* val = dc->Attribute("val");
                    if (!val) continue;
                    if (out.deck.size() >= (size_t)MAX_DECK_CARDS) {
                        if (!tooManyDeck[n - 1])
                            Log("%s: level %d: more than %d deck cards; the rest are left out", kLayoutFile, n,
                                (int)MAX_DECK_CARDS);
                        tooManyDeck[n - 1] = true;
                        break;
                    }
                    CardLayout cl;
                    CardValue v;
                    if (!ParseCardValue(&v, val)) {
                        Log("%s: level %d: deck card \"%s\" is no card value; skipped", kLayoutFile, n, val);
                        continue;
                    }
                    cl.suit = v.suit;
                    cl.rank = v.rank;
                    dc->QueryIntAttribute("finish", &cl.finish);
                    out.deck.push_back(cl);
                }
            } else if (std::strcmp(el->Value(), "card") == 0) {
                // With at most 51 table cards, the 52-card deck has at least one value left for
                // the open card.
                if (out.table.size() >= (size_t)MAX_TABLE_CARDS) {
                    if (!tooMany[n - 1])
                        Log("%s: level %d: more than %d table cards; the rest are left out", kLayoutFile, n,
                            (int)MAX_TABLE_CARDS);
                    tooMany[n - 1] = true;
                    // Goes on rather than breaking off, because a deck element may still follow in
                    // this layout.
                    continue;
                }
                CardLayout cl;
                el->QueryIntAttribute("num", &cl.num);
                el->QueryIntAttribute("x", &cl.x);
                el->QueryIntAttribute("y", &cl.y);
                el->QueryIntAttribute("hidden", &cl.hidden);
                el->QueryIntAttribute("angle", &cl.angle);
                int coin = 0;
                el->QueryIntAttribute("coin", &coin);   // read, no effect
                // Without a readable "val" fixed stays 0, and the card gets its value from the
                // shuffled deck.
                if (const char* val = el->Attribute("val")) {
                    CardValue v;
                    if (ParseCardValue(&v, val)) {
                        cl.fixed = 1;
                        cl.suit = v.suit;
                        cl.rank = v.rank;
                    } else {
                        Log("%s: level %d: card \"%s\" is no card value; dealt from the deck", kLayoutFile, n, val);
                    }
                }
                for (const TiXmlElement* b = el->FirstChildElement("blocked_with"); b;
                     b = b->NextSiblingElement("blocked_with")) {
                    if (cl.blockedWith.size() >= (size_t)MAX_BLOCKERS) {
                        if (!tooManyBlockers)
                            Log("%s: level %d: a card under more than %d cards; the rest are left out", kLayoutFile, n,
                                (int)MAX_BLOCKERS);
                        tooManyBlockers = true;
                        break;
                    }
                    int num = 0;
                    b->QueryIntAttribute("num", &num);
                    // Blockers are matched by comparing nums, so a num that no table card carries
                    // blocks nothing.
                    cl.blockedWith.push_back(num);
                }
                out.table.push_back(cl);
            }
        }
    }
}

// ---- the deal ---------------------------------------------------------------------------------

CSprite* CSolitaire::ValuePicture(int suit, int rank) const {
    // The joker has to be asked for first, since its rank 13 is outside the table and would be
    // refused by the next line.
    if (rank == RANK_JOKER) return jokerPicture;
    if (suit < 0 || suit >= SUITS || rank < 0 || rank >= RANKS) return nullptr;
    return valuePictures[suit * RANKS + rank];
}

// Shadow, face (or back), value picture (or nothing) and an empty glow at the card's place, each
// one z above the last.
void CSolitaire::AddCardElements(Card& c, bool withAngle) {
    // The face-down value and the glow are added without a picture on purpose: their ids then
    // exist, and ShowFaceOf and UpdateCardLooks only have to set a picture later. The ids of one
    // card are base + 2, 3, 4 and 6.
    const int base = c.elementBase;
    const bool down = c.faceDown != 0;
    screen->AddTexture(shadowPicture, base + EL_SHADOW, c.x, c.y, nextZ++);
    screen->AddTexture(down ? backPicture : facePicture, base + EL_FACE, c.x, c.y, nextZ++);
    screen->AddTexture(down ? nullptr : ValuePicture(c.suit, c.rank), base + EL_VALUE, c.x, c.y, nextZ++);
    screen->AddTexture(nullptr, base + EL_GLOW, c.x, c.y, nextZ++);
    if (withAngle)
        for (int k : {EL_SHADOW, EL_FACE, EL_VALUE, EL_GLOW}) screen->SetElementValue(base + k, c.angle);
}

void CSolitaire::ShiftElements(int base) {
    for (int k = 0; k < ELEMENTS_PER_CARD; ++k) screen->SetElementShift(base + k, 0.0, 300.0, 0.5, 1.0);
}

// Expects the screen to exist and cards to be empty, since it appends to the list; Replay calls
// DeleteCards first. The result of false comes before any element is added to the screen.
bool CSolitaire::Deal(int dealLevel, bool replay) {
    if (dealLevel < 1 || dealLevel > LEVELS) return false;
    const LevelLayout& layout = layouts[dealLevel - 1];

    // 1. reset
    tutorialIdleTimer = 20.0;
    putAsideHintShown = 0;
    blinkDelay = blinkPhase = 0.0;
    if (replay) easy = 1;
    finishCard = CardValue{-1, -1};
    clickCooldown = 0.0;

    // 2. the fixed deck
    for (const CardLayout& d : layout.deck) {
        fixedDeck.push_back(CardValue{d.suit, d.rank});
        // If several cards carry the mark, the last one counts. A suit of -1 means that no finish
        // card is pending.
        if (d.finish != 0) finishCard = CardValue{d.suit, d.rank};
    }

    // 3. table cards
    int minX = 1000, minY = 1000, maxX = 0, maxY = 0;
    for (const CardLayout& l : layout.table) {
        Card* c = new Card();
        c->num = l.num;
        c->x = l.x;
        c->y = l.y;
        c->angle = (float)l.angle * 3.14159265f / 180.0f;
        c->faceDown = l.hidden != 0;
        c->state = CARD_UNORDERED;
        c->fixed = l.fixed;
        c->fixedSuit = l.suit;
        c->fixedRank = l.rank;
        c->blockers = l.blockedWith;
        cards.push_back(c);
        if (l.x < minX) minX = l.x;
        if (l.x > maxX) maxX = l.x;
        if (l.y < minY) minY = l.y;
        if (l.y > maxY) maxY = l.y;
    }

    // 4.
    if (cards.empty()) {
        // Must not be left filled: the next deal appends to it.
        fixedDeck.clear();
        return false;
    }

    // 5. centre the cards' box on (512, 290)
    const int dx = 512 - (minX + maxX + CARD_W) / 2;
    const int dy = 290 - (minY + maxY + CARD_H) / 2;
    for (Card* c : cards) {
        c->x += dx;
        c->y += dy;
    }

    // 6. a removal order: each card after the cards lying on it
    const int count = (int)cards.size();
    // While the order is built, a card counts as lying there as long as it is not yet in the
    // order. During play IsFree asks the same question with CARD_ON_TABLE.
    auto blockedWhileUnordered = [&](const Card& c) {
        for (int num : c.blockers)
            for (const Card* o : cards)
                if (o->num == num && o->state == CARD_UNORDERED) return true;
        return false;
    };
    std::vector<int> order;
    bool done = false;
    // Cards are picked at random, and a pick that is already ordered or still covered is dropped.
    // Two cards that lie on each other can never enter the order, so the number of passes is
    // bounded: 10000 times 20 picks, then done stays false.
    for (int pass = 0; pass < 10000 && !done; ++pass) {
        for (int k = 0; k < 20; ++k) {
            const int i = RandomInt(0, count - 1);
            if (i < 0 || i >= count) continue;
            Card& c = *cards[i];
            if (c.state == CARD_UNORDERED && !blockedWhileUnordered(c)) {
                order.push_back(i);
                c.state = CARD_ORDERED;
            }
        }
        done = (int)order.size() == count;
    }
    if (!done) {
        // The cards left over take no further part in this deal: the layout's maker is told at
        // once, the log says which level and how many.
        plat::MessageBox("Problem with blocked card", "");
        Log("Problem with blocked card (level %d: %d of %d cards cannot be ordered)", dealLevel,
            count - (int)order.size(), count);
        if (order.empty()) {
            // Not one card can be played: there is no deal, as without table cards.
            DeleteCards();
            fixedDeck.clear();
            return false;
        }
    }

    // 7. the deck: 52 values suit by suit, shuffled once
    deck.clear();
    for (int s = 0; s < SUITS; ++s)
        for (int r = 0; r < RANKS; ++r) deck.push_back(CardValue{s, r});
    ShuffleDeck(deck);

    // 8.
    nextElementId = FIRST_CARD_ELEMENT;
    nextZ = 1;
    int running = RandomInt(0, 12);

    // 9. values handed out backwards along the order
    const int tries = easy ? 3 : 1;
    // Starts with the card taken away last. Each value is sought next to the one given just
    // before, so cards played in the order tend to follow each other by one rank. The card taken
    // last also gets the lowest z, which draws the cards lying on it above it.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Card& c = *cards[*it];
        c.state = CARD_ON_TABLE;
        for (int t = 0; t < tries && !deck.empty(); ++t) {
            // With running at 12 a king or a two is accepted. After a miss the deck is shuffled;
            // once the tries are used up, the top is taken whatever it is.
            if (Adjacent(deck.back().rank, running)) break;
            ShuffleDeck(deck);
        }
        if (deck.empty()) break;   // cannot happen with at most 51 table cards
        const CardValue v = deck.back();
        running = v.rank;
        c.suit = v.suit;
        c.rank = v.rank;
        // A fixed card still takes a value off the deck, so the stock's size depends only on how
        // many table cards were dealt.
        if (c.fixed) {
            c.suit = c.fixedSuit;
            c.rank = c.fixedRank;
        }
        deck.pop_back();
        if (!deck.empty()) ShuffleDeck(deck);
        c.elementBase = nextElementId;
        AddCardElements(c, true);
        nextElementId += ELEMENTS_PER_CARD;
    }

    // 10. the open card: at least one free table card fits it
    Card* open = new Card();
    open->num = 0;
    // The candidate stays on the deck while it is tested and is taken off in step 12. If 1000
    // shuffles bring no match, the last top card is used.
    for (int attempt = 0; attempt < 1000 && !deck.empty(); ++attempt) {
        bool fits = false;
        for (const Card* c : cards)
            if (c->state == CARD_ON_TABLE && IsFree(*c) && Adjacent(c->rank, deck.back().rank)) {
                fits = true;
                break;
            }
        if (fits) break;
        ShuffleDeck(deck);
    }

    // 11. pile and stock positions
    const int n = (int)deck.size();
    // n still includes the open card. With 30 table cards n is 22, w is 135, the pile sits at x
    // 472 and the stock at 572, one card width to the right.
    const int w = (3 * n + 204) / 2;
    pileX = 607 - w;
    pileY = 525;
    stockX = 707 - w;
    stockY = 525;

    // 12.
    open->x = pileX;
    open->y = pileY;
    open->state = CARD_ON_PILE;
    if (!deck.empty()) {
        open->suit = deck.back().suit;
        open->rank = deck.back().rank;
        deck.pop_back();
    }

    // 13. the level's own deck list
    if (!fixedDeck.empty()) {
        open->suit = fixedDeck[0].suit;
        open->rank = fixedDeck[0].rank;
        // The list's first card is the open one, so the rest must match the stock exactly;
        // otherwise only the open card is taken from it. The order is turned round because the
        // stock is drawn from the end: with a stock of 3, deck[2] gets fixedDeck[1].
        if (fixedDeck.size() == deck.size() + 1) {
            const size_t size = deck.size();
            for (size_t i = 0; i < size; ++i) deck[i] = fixedDeck[size - i];
        }
        fixedDeck.clear();
    }

    // 14.
    cards.push_back(open);
    // An index stays good for the whole deal, because cards is only appended to until DeleteCards
    // empties it.
    currentCard = (int)cards.size() - 1;
    pile.clear();
    pile.push_back(open);
    open->elementBase = nextElementId;
    AddCardElements(*open, false);
    ShiftElements(open->elementBase);
    nextElementId += ELEMENTS_PER_CARD;
    screen->SortByZ();

    // 15.
    jokerGiven = 0;
    drawStreak = 0;
    jokerThreshold = RandomInt(1, 3);

    // 16. the stock
    screen->AddTexture(shadowPicture, ID_STOCK_SHADOW, stockX, stockY, 2000);
    screen->SetElementShift(ID_STOCK_SHADOW, 0.0, 300.0, 0.5, 1.0);
    stockElementId = ID_STOCK_SHADOW;
    int z = 2000;
    // One back for each of the n - 1 cards left in deck, 3 to the right of the last. Draw relies
    // on this match: it removes the element with the highest id and counts stockElementId down.
    for (int k = 0; k < n - 1; ++k) {
        stockElementId = ID_STOCK_SHADOW + 1 + k;
        screen->AddTexture(backPicture, stockElementId, stockX + 3 * k, stockY, ++z);
        screen->SetElementShift(stockElementId, 0.0, 300.0, 0.5, 1.0);
    }
    // Starts above the stock, so cards that are raised or drawn from now on lie over it.
    nextZ = z + 1;

    // 17. the end state
    finished = won = 0;
    endTimer = 0.0;
    replayRequested = 0;
    noSuitableHintShown = aceHintShown = 0;
    noSuitableTimer = 0.0;
    screen->AddTexture(glowPicture, ID_STOCK_GLOW, 0, 0, 9000);
    screen->SetElementAlpha(ID_STOCK_GLOW, 0.0);
    oopsState = 0;
    screen->SetElementClickSound(ID_UNDO, soundUndo);
    skip = 0;
    slotCard = nullptr;
    slotArmed = 0;
    // The old record holds indexes into a list that a replay has emptied.
    undo = UndoRecord();
    moves = 0;
    dealFailed = 0;

    // 18.
    if (dealLevel == 1 && HintsOn()) OpenHint("Hints\\solit_click_card.xml");
    return true;
}

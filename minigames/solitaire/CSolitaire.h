// The card solitaire: a level's table cards laid out from "graph\Cards\Layout.xml" (some lying on
// others), an open card on the pile and the rest of a 52-card deck face down in the stock. The
// player clears the table by playing free cards one rank above or below the pile card (ace and
// two are neighbours), with a put-aside slot, a one-step undo, a joker from the stock and the
// level-1 tutorial hints.
//
// Files: CSolitaire.cpp (records, start, layouts, the deal), CSolitairePlay.cpp (clicks, flights,
// undo, the frame update, the end of the deal, messages).
#pragma once

#include "app/Activities.h"
#include "engine/pyx.h"
#include "framework/gui/CMessage.h"

#include <cstdint>
#include <vector>

class CHelp;
class CHint;
class CPicturesSet;
class CSprite;
class CSoundEffect;

class CSolitaire : public CActivity, public CMessage {
public:
    // Suit 0 clubs, 1 diamonds, 2 hearts, 3 spades; rank 0 two .. 8 ten, 9 jack, 10 queen,
    // 11 king, 12 ace, 13 the joker (suit 0).
    struct CardValue {
        int32_t suit = 0;
        int32_t rank = 0;
        bool operator==(const CardValue& o) const { return suit == o.suit && rank == o.rank; }
    };
    enum { RANK_TWO = 0, RANK_FIVE = 3, RANK_TEN = 8, RANK_ACE = 12, RANK_JOKER = 13, SUITS = 4,
           RANKS = 13 };

    enum CardState {
        CARD_UNORDERED = 0,   // during the deal: not yet in the removal order
        CARD_ORDERED = 1,     // during the deal: in the removal order
        CARD_ON_TABLE = 2,
        CARD_ON_PILE = 3,
        CARD_TO_PILE = 4,     // flying to the pile
        CARD_ON_STOCK = 5,    // a drawn card an undo sent back, face up on the stock
        CARD_TO_SLOT = 6,     // flying to the put-aside slot
        CARD_IN_SLOT = 7,
        CARD_UNDO = 8,        // flying back during an undo
    };

    // One card in play.
    struct Card {
        int32_t suit = 0, rank = 0;
        int32_t state = CARD_UNORDERED;
        int32_t previousState = CARD_UNORDERED;
        int32_t num = 0;                  // layout id of a table card; 0 for the pile and drawn cards
        std::vector<int32_t> blockers;    // nums of the cards lying on this one
        int32_t elementBase = 0;          // first of the seven element ids of this card
        double x = 0.0, y = 0.0;          // top-left corner (a drawn card: where it was drawn from)
        double angle = 0.0;               // radians
        uint8_t faceDown = 0;
        double progress = 0.0;            // flight: 0 at the start, arrival past 1
        int32_t targetX = 0, targetY = 0;
        double targetAngle = 0.0;
        int32_t sourceX = 0, sourceY = 0;
        double sourceAngle = 0.0;
        int32_t fixedSuit = 0, fixedRank = 0;
        uint8_t fixed = 0;

        Card() = default;
        // One step of the flight of a flying card; lands it past 1 (the game through g_pSolitaire).
        void Update(double dt);
        bool Flying() const { return state == CARD_TO_PILE || state == CARD_TO_SLOT || state == CARD_UNDO; }
        // Exchanges the flight's source and target (an undo, a replayed stock card).
        void ReverseFlight();
    };

    // One card of a level layout as read from the file.
    struct CardLayout {
        int32_t x = 0, y = 0;
        int32_t num = 0;
        int32_t angle = 0;     // degrees
        int32_t finish = 0;    // deck list: the finish card
        int32_t hidden = 0;    // dealt face down
        uint8_t fixed = 0;     // a valid "val" was given
        std::vector<int32_t> blockedWith;
        int32_t suit = 0, rank = 0;
    };

    struct LevelLayout {
        std::vector<CardLayout> table;   // file order
        std::vector<CardLayout> deck;    // file order; suit, rank and finish are used
    };

    enum { LEVELS = 50, MAX_TABLE_CARDS = 51, DECK_SIZE = 52, CARD_W = 100, CARD_H = 150 };
    // What the layout file may give one level beyond its table cards: deck cards and the cards
    // one card lies under. More are left out with a line on stderr.
    enum { MAX_DECK_CARDS = 64, MAX_BLOCKERS = 64 };
    // Element ids: per card seven from the base (70 upwards); the screen's own (the file defines
    // them) and the ones the game adds.
    enum {
        FIRST_CARD_ELEMENT = 70, ELEMENTS_PER_CARD = 7,
        EL_SHADOW = 2, EL_FACE = 3, EL_VALUE = 4, EL_GLOW = 6,
        ID_SKIP = 3, ID_UNDO = 4, ID_PUT_ASIDE = 5, ID_HELP = 6,
        ID_UNDO_ON = 10, ID_UNDO_OFF = 11, ID_PUT_ASIDE_ARMED = 13, ID_PUT_ASIDE_NORMAL = 14,
        ID_UNDO_OFF2 = 16, ID_BLANK_TEXT = 37, ID_COINS_TEXT = 38,
        ID_STOCK_SHADOW = 1001, ID_STOCK_GLOW = 3000, ID_SLOT_GLOW = 74000,
        ID_DIALOG_BUTTON1 = 1, ID_DIALOG_BUTTON2 = 2,
    };
    enum { SCREEN_Z = 126, COMPLETE_Z = 130, NO_MORE_CARDS_Z = 140, HELP_PAGE = 7 };
    // The put-aside slot's box and the card's place in it.
    enum { SLOT_X = 237, SLOT_Y = 525, SLOT_X2 = 337, SLOT_Y2 = 675 };

    CSolitaire();
    ~CSolitaire() override;
    CSolitaire(const CSolitaire&) = delete;
    CSolitaire& operator=(const CSolitaire&) = delete;

    // CActivity
    void Start(CMessage* owner, int level) override;
    void OnLButtonDown(double x, double y) override;
    void OnLButtonUp(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void Update(double dt) override;
    bool Skipped() const override { return skip != 0; }
    // CMessage
    void OnMessage(int code, void* sender) override;

    void LoadLayouts();
    // False for a text that is not a suit letter followed by 2 to 10, J, Q, K or A (out is
    // left alone then).
    static bool ParseCardValue(CardValue* out, const char* text);
    // False when the level has no table cards, or none that is not blocked by another (nothing
    // else is set up then).
    bool Deal(int level, bool replay);
    void PlaceCardElements(int base, double x, double y, double angle);

    // Ranks that differ by one, or a two and an ace.
    static bool Adjacent(int a, int b);
    // The C library's shuffle order over the game's rand: for i = 1.., swap with rand() % (i + 1).
    static void ShuffleDeck(std::vector<CardValue>& deck);

    // What the play asks of the cards.
    bool IsFree(const Card& c) const;
    bool FitsPile(int rank) const;
    Card* PileCard() const;
    bool AnyCardFlying() const;
    bool IsPlayable(const Card& c, bool moving) const;

    // ---- fields -------------------------------------------------------------------------------
    int32_t level = 1;
    CHelp* help = nullptr;
    CHint* hint = nullptr;
    uint8_t noSuitableHintShown = 0, aceHintShown = 0;
    int32_t oopsState = 0;             // 0 none, 1 a missed move pending, 2 its hint shown
    double noSuitableTimer = 0.0;
    CPicturesSet* screen = nullptr;
    CPicturesSet* completionDialog = nullptr;
    CPicturesSet* noMoreCardsDialog = nullptr;
    uint8_t replayRequested = 0, leaving = 0;
    CMessage* owner = nullptr;
    LevelLayout layouts[LEVELS];
    std::vector<Card*> cards;
    Card* slotCard = nullptr;
    uint8_t slotArmed = 0;
    // The pictures: value pictures indexed suit x 13 + rank.
    CSprite* backPicture = nullptr;
    CSprite* shadowPicture = nullptr;
    CSprite* jokerPicture = nullptr;
    CSprite* facePicture = nullptr;
    CSprite* faceBlockedPicture = nullptr;
    CSprite* glowPicture = nullptr;
    CSprite* valuePictures[SUITS * RANKS] = {};
    int32_t currentCard = -1;
    std::vector<CardValue> deck;        // the last element is the top of the stock
    std::vector<CardValue> fixedDeck;
    std::vector<Card*> pile;
    int32_t nextZ = 1, nextElementId = FIRST_CARD_ELEMENT;
    struct UndoRecord {
        uint8_t available = 0;
        int32_t card = -1;
        uint8_t wentToPile = 0;
        int32_t previousCurrentCard = -1;
        uint8_t running = 0;
    } undo;
    uint8_t jokerGiven = 0;
    int32_t drawStreak = 0;
    int32_t jokerThreshold = 1;
    int32_t stockElementId = ID_STOCK_SHADOW;
    int32_t pileX = 0, pileY = 0, stockX = 0, stockY = 0;
    uint8_t finished = 0, won = 0;
    double endTimer = 0.0;
    int32_t winStep = 0;
    CSoundEffect* soundFalse = nullptr;
    CSoundEffect* soundUndo = nullptr;
    CSoundEffect* soundTake = nullptr;
    CSoundEffect* soundTakeFromDeck = nullptr;
    CSoundEffect* soundFanfare = nullptr;
    uint8_t skip = 0;
    int32_t moves = 0;
    uint8_t easy = 0;
    double clickCooldown = 0.0;
    CardValue finishCard{-1, -1};
    double tutorialIdleTimer = 0.0;
    uint8_t putAsideHintShown = 0;
    double blinkDelay = 0.0, blinkPhase = 0.0;
    // The deal failed (an empty level): the screen goes and the menu hears of it, nothing else.
    uint8_t dealFailed = 0;

private:
    void LoadPictures();
    void CreateScreen();
    void DeleteCards();
    CSprite* ValuePicture(int suit, int rank) const;
    void AddCardElements(Card& c, bool withAngle);
    void ShowFaceOf(Card& c);
    void RaiseCard(Card& c);
    void ShiftElements(int base);
    void ShiftPileCards();
    void OpenHint(const char* file, int kind = 0);
    bool HintsOn() const;
    bool Tutorial() const { return level == 1 && HintsOn(); }
    bool FinishCardPending() const { return finishCard.suit >= 0; }

    void TableClick(double x, double y);
    void StockClick(double x, double y);
    void Draw();
    void Land(Card& c);
    void UndoMove();
    void PutAside();
    void OpenHelp();
    void SkipDeal();
    void UpdateTutorial(double dt);
    void UpdateCardLooks(bool moving, bool* anyPlayable, bool* aceOnPile);
    void UpdateEnd(double dt, bool moving, bool anyPlayable);
    void UpdateStockGlow(bool moving, bool anyPlayable);
    void Replay();
    void Play(CSoundEffect* sound);
    // A fault of the layouts or the deal, on the engine's log.
    PYX_PRINTF(2, 3) void Log(const char* format, ...);

};

// The running solitaire; null when none.
extern CSolitaire* g_pSolitaire;

// The trunk: a chest of 2 by 2 cells (one item in each) whose top-left item holds the content read
// from the level file. It waits while plain coins remain or the trunks it depends on still stand,
// becomes active, opens when a cell next to it is cleared, sends each of its items on an arc to the
// item's own cell and, once all have arrived, removes itself with its three companions.
#pragma once

#include "match3/items/CM3Item.h"

#include <string>
#include <utility>
#include <vector>

class CBeamSystem;
class CFlyer;

class CM3TrunkItem : public CM3Item {
public:
    // The keywords of the content text, in the order in which equal positions are decided.
    enum Keyword { K_Coin, K_Key, K_Drop, K_Fire, K_Need, K_Bonus, K_Item, K_Stone, K_Button, K_Bomb, K_Box, K_Zhuk, K_COUNT };
    static const char* const kKeywords[K_COUNT];
    // The longest content text read; the rest is ignored.
    static constexpr size_t kMaxParamLength = 9999;

    struct Content {
        int CoinKind = 0;
        int Key = 0;
        int Drop = 0;
        int Fire = 0;
        int Bonus = 0;
        int ItemColour = 0;
        int StoneState = 0;
        int ButtonColour = 0;
        int BombColour = 0;
        int BoxVariant = 0;
        int ZhukKind = 0;
        int x = 0, y = 0;
        int state = 0;              // 0 in the trunk, 1 flying, 2 arrived
        CFlyer* flyer = nullptr;    // owned
    };

    CM3TrunkItem();
    ~CM3TrunkItem() override;
    CM3TrunkItem(const CM3TrunkItem&) = delete;
    CM3TrunkItem& operator=(const CM3TrunkItem&) = delete;

    // Reads the content text; coins other than right halves add to *coinsNeeded when given.
    void ParseParam(std::string param, int* coinsNeeded = nullptr);
    // One content entry for the keyword (Need excluded); false (nothing added) when the value is
    // out of range for the keyword, so that the entry would release nothing.
    bool AddContent(int keyword, int value, int x, int y);
    // Opens an active trunk: every item starts its arc.
    void Open();
    // The item released into one of this trunk's own cells, once (null after that).
    CM3Item* PopReleasedItem();

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    uint8_t Appearing;
    double AppearTime;
    std::vector<Content*> ContentList;  // owned
    std::vector<std::pair<int, int>> NeedCells;
    uint8_t HasContent;
    int State;
    double LockAlpha;
    double JitterTime;
    double Pulse;
    double Glow;
    double PulsePhase;
    double JitterX2, JitterY2;
    double JitterX, JitterY;
    double ActiveFade;
    double TilePulseTime;
    double Tilt;
    double TiltPhase;
    CBeamSystem* ActivationFx;
    CM3Item* ReleasedItem;

private:
    void Release(Content& entry);
    CM3Item* MakeItem(const Content& entry) const;
    void RenderBody(double a);
};

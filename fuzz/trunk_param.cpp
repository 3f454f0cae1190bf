// The trunk's content text on arbitrary bytes: the reading always ends, every entry it keeps lies on
// the grid and releases exactly one thing, and the coins it counts are its coins other than right halves.
#include "fuzz/fuzz_check.h"
#include "match3/M3Defs.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3TrunkItem.h"
#include "match3/items/CM3Zhuk.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CM3TrunkItem trunk;
    int coins = 0;
    trunk.ParseParam(std::string(reinterpret_cast<const char*>(data), size), &coins);
    FUZZ_CHECK(trunk.HasContent == (size > 0));
    int counted = 0;
    for (const CM3TrunkItem::Content* c : trunk.ContentList) {
        FUZZ_CHECK(M3InGrid(c->x, c->y));
        const int fields[] = {c->CoinKind, c->Key, c->Drop, c->Fire, c->Bonus, c->ItemColour, c->StoneState,
                              c->ButtonColour, c->BombColour, c->BoxVariant, c->ZhukKind};
        int set = 0;
        for (int v : fields) set += v != 0;
        FUZZ_CHECK(set == 1);
        FUZZ_CHECK(c->ZhukKind == 0 || IsValidZhukKind(c->ZhukKind));
        FUZZ_CHECK(c->state == 0 && c->flyer == nullptr);
        if (c->CoinKind && c->CoinKind != M3_COIN_RIGHT) ++counted;
    }
    for (const auto& need : trunk.NeedCells) FUZZ_CHECK(M3InGrid(need.first, need.second));
    FUZZ_CHECK(coins == counted);
    return 0;
}

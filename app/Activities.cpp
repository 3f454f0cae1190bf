#include "app/Activities.h"

CCityView* g_pHouse = nullptr;

namespace {
// A kind is not available until a creator is installed for it.
ActivityCreator s_creators[ACTIVITY_KINDS] = {nullptr, nullptr, nullptr, nullptr};
CityCreator s_city = nullptr;
// The game's own creators, what ResetActivityCreators restores.
ActivityCreator s_gameCreators[ACTIVITY_KINDS] = {nullptr, nullptr, nullptr, nullptr};
CityCreator s_gameCity = nullptr;
}  // namespace

CActivity* CreateActivity(int kind) {
    if (kind < 0 || kind >= ACTIVITY_KINDS || !s_creators[kind]) return nullptr;
    return s_creators[kind](kind);
}

bool IsActivityAvailable(int kind) { return kind >= 0 && kind < ACTIVITY_KINDS && s_creators[kind]; }

CCityView* CreateCity() { return s_city ? s_city() : nullptr; }

void SetActivityCreator(int kind, ActivityCreator creator) {
    if (kind >= 0 && kind < ACTIVITY_KINDS) s_creators[kind] = creator;
}

void SetCityCreator(CityCreator creator) { s_city = creator; }

void SetGameActivityCreator(int kind, ActivityCreator creator) {
    if (kind < 0 || kind >= ACTIVITY_KINDS) return;
    s_gameCreators[kind] = creator;
    s_creators[kind] = creator;
}

void SetGameCityCreator(CityCreator creator) {
    s_gameCity = creator;
    s_city = creator;
}

void ResetActivityCreators() {
    for (int k = 0; k < ACTIVITY_KINDS; ++k) s_creators[k] = s_gameCreators[k];
    s_city = s_gameCity;
}

#include "app/Activities.h"

CCityView* g_pHouse = nullptr;

namespace {
// No activity of the game exists yet: every kind starts out not available.
ActivityCreator s_creators[ACTIVITY_KINDS] = {nullptr, nullptr, nullptr, nullptr};
CityCreator s_city = nullptr;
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

void ResetActivityCreators() {
    for (auto& c : s_creators) c = nullptr;
    s_city = nullptr;
}

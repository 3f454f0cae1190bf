/*
 * Keeps two sets of creators: the current ones, which CreateActivity and CreateCity call, and the
 * game's own, which are only stored here and copied back by ResetActivityCreators. Installing a
 * game creator writes both sets, while SetActivityCreator and SetCityCreator replace the current
 * one until the next reset. The CActivity part records why a level cannot be played and reports
 * that end to the owner.
 */
#include "app/Activities.h"

#include "framework/Globals.h"

CCityView* g_pHouse = nullptr;

namespace {
// A kind makes nothing until a creator is installed for it.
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

void CActivity::SetCannotBePlayed(const char* activity, int level, const char* why) {
    // The reason doubles as the flag: an empty string means playable, so a null or empty reason is
    // replaced by a fixed text.
    m_cannotPlay = why && *why ? why : "no reason given";
    if (g_pPyx) g_pPyx->System_Log("%s level %d cannot be played: %s", activity, level, m_cannotPlay.c_str());
}

bool CActivity::EndIfCannotBePlayed(CMessage* owner, int code) {
    if (m_cannotPlay.empty()) return false;
    // Set before the call, since the activity may be gone when OnMessage returns. Later frames
    // send nothing but still get true.
    if (!m_endSent && owner) {
        m_endSent = true;
        owner->OnMessage(code, nullptr);   // may delete this activity
    }
    return true;
}

#include "app/CUpdater.h"

#include "engine/platform/Platform.h"

CUpdater* g_pUpdater = nullptr;

CUpdater::~CUpdater() {
    Purge();
    m_nodes.clear();
}

void CUpdater::Add(CUpdatingObject* obj) { m_nodes.push_back({false, obj}); }

void CUpdater::Remove(CUpdatingObject* obj) {
    for (Node& n : m_nodes)
        if (n.obj == obj) n.removed = true;
}

void CUpdater::Purge() {
    m_nodes.remove_if([](const Node& n) { return n.removed; });
}

void CUpdater::Update(float dt) {
    m_tick = plat::Milliseconds();
    // std::list iterators stay valid while nodes are appended, so objects added during the
    // walk are reached in the same pass; removed ones are only flagged until Purge.
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it)
        if (!it->removed) it->obj->Update(dt);
    Purge();
}

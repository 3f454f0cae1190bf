// Objects updated once per frame outside the widget tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

class CUpdatingObject {
public:
    virtual ~CUpdatingObject() {}
    virtual bool Update(float dt) = 0;   // the result is ignored
};

// Removal only flags a node; flagged nodes are unlinked after the walk, so an object may remove
// itself (or another) while being updated.
class CUpdater {
public:
    ~CUpdater();
    void Add(CUpdatingObject* obj);
    void Remove(CUpdatingObject* obj);
    void Purge();
    void Update(float dt);
    size_t Count() const { return m_nodes.size(); }

private:
    struct Node {
        bool removed;
        CUpdatingObject* obj;
    };
    std::list<Node> m_nodes;
    uint32_t m_tick = 0;
};

extern CUpdater* g_pUpdater;

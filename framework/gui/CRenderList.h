// The ordered list of everything drawn each frame, sorted by layer (ascending). Entries of equal
// layer keep their insertion order. The list does not own the objects.
#pragma once

#include "framework/gui/CMessage.h"

#include <cstddef>
#include <list>

class CRenderList {
public:
    struct Entry {
        CRenderable* object;
        int layer;
        void* param;
    };

    CRenderList() = default;
    CRenderList(const CRenderList&) = delete;
    CRenderList& operator=(const CRenderList&) = delete;

    // After the last entry whose layer is <= layer.
    void Insert(CRenderable* object, int layer, void* param);
    // Every entry equal in all three fields.
    void Remove(CRenderable* object, int layer, void* param);
    // Every entry of that object.
    void RemoveAll(CRenderable* object);
    // Draws every entry front to back (lowest layer first).
    void RenderAll();

    // Live entries in drawing order (entries removed during a draw may show as null objects
    // until it ends).
    const std::list<Entry>& Entries() const { return m_entries; }
    size_t Size() const;

private:
    std::list<Entry>::iterator Drop(std::list<Entry>::iterator it);
    std::list<Entry> m_entries;
    int m_rendering = 0;
    bool m_hasBlanks = false;
};

#include "framework/gui/CRenderList.h"

void CRenderList::Insert(CRenderable* object, int layer, void* param) {
    // From the tail: after the last entry with a layer <= the new one, so equal layers keep
    // their insertion order.
    auto it = m_entries.end();
    while (it != m_entries.begin()) {
        auto prev = std::prev(it);
        if (prev->layer <= layer) break;
        it = prev;
    }
    m_entries.insert(it, Entry{object, layer, param});
}

void CRenderList::Remove(CRenderable* object, int layer, void* param) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->object == object && it->layer == layer && it->param == param)
            it = Drop(it);
        else
            ++it;
    }
}

void CRenderList::RemoveAll(CRenderable* object) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (object && it->object == object)
            it = Drop(it);
        else
            ++it;
    }
}

std::list<CRenderList::Entry>::iterator CRenderList::Drop(std::list<Entry>::iterator it) {
    // While drawing, an entry is only blanked so the walk never loses its place; the blanks
    // are swept once the outermost walk ends.
    if (m_rendering) {
        it->object = nullptr;
        m_hasBlanks = true;
        return std::next(it);
    }
    return m_entries.erase(it);
}

void CRenderList::RenderAll() {
    ++m_rendering;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->object) it->object->Render(it->layer, it->param);
    }
    if (--m_rendering == 0 && m_hasBlanks) {
        m_entries.remove_if([](const Entry& e) { return e.object == nullptr; });
        m_hasBlanks = false;
    }
}

size_t CRenderList::Size() const {
    size_t n = 0;
    for (const Entry& e : m_entries)
        if (e.object) ++n;
    return n;
}

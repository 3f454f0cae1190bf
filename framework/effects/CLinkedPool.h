// A fixed-capacity pool of records linked by 16-bit indices. Live records form a list in order of
// allocation; freed records are reused most recent first. Nothing allocates after Init.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class CLinkedPool {
public:
    static const int kMaxCapacity = 65531;   // indices are 16-bit, four are sentinels

    struct Record {
        uint16_t prev, next;
        T data;
    };

    explicit CLinkedPool(int capacity = 0) { Init(capacity); }

    void Init(int capacity) {
        if (capacity < 0) capacity = 0;
        if (capacity > kMaxCapacity) capacity = kMaxCapacity;
        capacity_ = capacity;
        records_.resize((std::size_t)capacity + 4);
        liveHead_ = (uint16_t)capacity;
        liveTail_ = (uint16_t)(capacity + 1);
        freeHead_ = (uint16_t)(capacity + 2);
        freeTail_ = (uint16_t)(capacity + 3);
        records_[liveHead_].next = liveTail_;
        records_[liveHead_].prev = liveTail_;
        records_[liveTail_].prev = liveHead_;
        records_[liveTail_].next = liveHead_;
        uint16_t prev = freeHead_;
        for (int i = 0; i < capacity; ++i) {
            records_[prev].next = (uint16_t)i;
            records_[i].prev = prev;
            prev = (uint16_t)i;
        }
        records_[prev].next = freeTail_;
        records_[freeTail_].prev = prev;
        records_[freeHead_].prev = freeTail_;
        records_[freeTail_].next = freeHead_;
        count_ = 0;
    }

    // A record moved to the end of the live list, or null when the pool is full.
    T* Alloc() {
        if (count_ >= capacity_) return nullptr;
        uint16_t i = records_[freeHead_].next;
        if (i == freeTail_) return nullptr;
        uint16_t after = records_[i].next;
        records_[freeHead_].next = after;
        // Keep the free list walkable in both directions.
        records_[after].prev = freeHead_;
        uint16_t last = records_[liveTail_].prev;
        records_[i].prev = last;
        records_[i].next = liveTail_;
        records_[last].next = i;
        records_[liveTail_].prev = i;
        ++count_;
        return &records_[i].data;
    }

    // Returns a live record to the free list, where it is the next to be reused.
    void Free(T* item) {
        uint16_t i = IndexOf(item);
        Record& r = records_[i];
        records_[r.prev].next = r.next;
        records_[r.next].prev = r.prev;
        uint16_t first = records_[freeHead_].next;
        r.prev = freeHead_;
        r.next = first;
        records_[first].prev = i;
        records_[freeHead_].next = i;
        --count_;
    }

    // Walking the live list: for (T* p = First(); p; p = Next(p)).
    T* First() { return At(records_[liveHead_].next); }
    T* Next(T* item) { return At(records_[IndexOf(item)].next); }
    const T* First() const { return At(records_[liveHead_].next); }
    const T* Next(const T* item) const { return At(records_[IndexOf(item)].next); }

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    uint16_t IndexOf(const T* item) const {
        const char* base = reinterpret_cast<const char*>(&records_[0]);
        const char* p = reinterpret_cast<const char*>(item) - offsetof(Record, data);
        return (uint16_t)((p - base) / (std::ptrdiff_t)sizeof(Record));
    }

private:
    T* At(uint16_t i) { return i < capacity_ ? &records_[i].data : nullptr; }
    const T* At(uint16_t i) const { return i < capacity_ ? &records_[i].data : nullptr; }

    uint16_t liveHead_ = 0, liveTail_ = 1, freeHead_ = 2, freeTail_ = 3;
    std::vector<Record> records_;
    int count_ = 0;
    int capacity_ = 0;
};

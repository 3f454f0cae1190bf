// A fixed-capacity pool of records linked by 16-bit indices. Live records form a list in order of
// allocation; freed records are reused most recent first. Nothing allocates after Init.
//
// The free list starts as every record in index order. It is kept as the records given back (most
// recent first) followed by those never handed out, which are taken in index order as they are
// needed: the records are not written before that, so a pool costs memory only for as many
// records as it ever held at once (most effects hold a few dozen of their 1500).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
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
        records_[freeHead_].next = freeTail_;
        records_[freeTail_].prev = freeHead_;
        records_[freeHead_].prev = freeTail_;
        records_[freeTail_].next = freeHead_;
        fresh_ = 0;
        count_ = 0;
    }

    // A record moved to the end of the live list, or null when the pool is full.
    T* Alloc() {
        if (count_ >= capacity_) return nullptr;
        uint16_t i = records_[freeHead_].next;
        if (i == freeTail_) {
            if (fresh_ >= capacity_) return nullptr;
            i = (uint16_t)fresh_++;
        } else {
            uint16_t after = records_[i].next;
            records_[freeHead_].next = after;
            // Keep the free list walkable in both directions.
            records_[after].prev = freeHead_;
        }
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

    // Makes records without writing them (the vector would zero each one).
    template <class U>
    struct Unwritten : std::allocator<U> {
        template <class V>
        struct rebind {
            using other = Unwritten<V>;
        };
        Unwritten() = default;
        template <class V>
        Unwritten(const Unwritten<V>&) noexcept {}
        template <class V>
        void construct(V* p) {
            ::new (static_cast<void*>(p)) V;
        }
        template <class V, class... A>
        void construct(V* p, A&&... a) {
            ::new (static_cast<void*>(p)) V(std::forward<A>(a)...);
        }
    };

    uint16_t liveHead_ = 0, liveTail_ = 1, freeHead_ = 2, freeTail_ = 3;
    std::vector<Record, Unwritten<Record>> records_;
    int fresh_ = 0;   // records [fresh_, capacity_) were never handed out since Init
    int count_ = 0;
    int capacity_ = 0;
};

// A pool of at most `capacity` records linked by 16-bit indices. Live records form a list in order
// of allocation; freed records are reused most recent first, and a record never used before is
// taken only when none freed is waiting (so records are handed out in the order 0, 1, 2, ... as
// long as none is freed).
//
// The records are kept in blocks of kBlock, made when the pool first reaches into them: a pool
// holds memory for the most records it has had alive at once, not for its whole capacity (most
// effects never have more than a few dozen particles of their 1500). A block stays until the pool
// goes, so reuse and death never allocate and a record never moves while it lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <class T>
class CLinkedPool {
public:
    static constexpr int kMaxCapacity = 65531;  // indices are 16-bit, four are sentinels
    static constexpr int kBlock = 64;           // records made at a time

    struct Record {
        uint16_t prev, next;
        uint16_t index;   // its own place, so that a payload pointer leads back to it
        T data;
    };

    explicit CLinkedPool(int capacity = 0) { Init(capacity); }

    // Empties the pool (every record free). The blocks already made are kept for reuse.
    void Init(int capacity) {
        if (capacity < 0) capacity = 0;
        if (capacity > kMaxCapacity) capacity = kMaxCapacity;
        if (capacity != capacity_) {
            blocks_.clear();
            blocks_.shrink_to_fit();
            blocks_.reserve(((std::size_t)capacity + kBlock - 1) / kBlock);
        }
        capacity_ = capacity;
        used_ = 0;
        liveHead_ = (uint16_t)capacity;
        liveTail_ = (uint16_t)(capacity + 1);
        freeHead_ = (uint16_t)(capacity + 2);
        freeTail_ = (uint16_t)(capacity + 3);
        for (int k = 0; k < 4; ++k) ends_[k].index = (uint16_t)(capacity + k);
        Link(liveHead_, liveTail_);
        Link(liveTail_, liveHead_);
        // The free list holds the freed records only; those never used follow it implicitly.
        Link(freeHead_, freeTail_);
        Link(freeTail_, freeHead_);
        count_ = 0;
    }

    // A record moved to the end of the live list, or null when the pool is full.
    T* Alloc() {
        if (count_ >= capacity_) return nullptr;
        uint16_t i = Rec(freeHead_).next;
        if (i != freeTail_) {
            // The most recently freed record.
            uint16_t after = Rec(i).next;
            Link(freeHead_, after);
        } else {
            if (used_ >= capacity_) return nullptr;
            i = (uint16_t)used_;
            if ((std::size_t)(used_ / kBlock) >= blocks_.size()) {
                blocks_.emplace_back(new Record[kBlock]());
                Record* b = blocks_.back().get();
                for (int k = 0; k < kBlock; ++k) b[k].index = (uint16_t)(used_ + k);
            }
            ++used_;
        }
        uint16_t last = Rec(liveTail_).prev;
        Link(last, i);
        Link(i, liveTail_);
        ++count_;
        return &Rec(i).data;
    }

    // Returns a live record to the free list, where it is the next to be reused.
    void Free(T* item) {
        uint16_t i = IndexOf(item);
        Record& r = Rec(i);
        Link(r.prev, r.next);
        uint16_t first = Rec(freeHead_).next;
        Link(i, first);
        Link(freeHead_, i);
        --count_;
    }

    // Walking the live list: for (T* p = First(); p; p = Next(p)).
    T* First() { return At(Rec(liveHead_).next); }
    T* Next(T* item) { return At(Rec(IndexOf(item)).next); }
    const T* First() const { return At(Rec(liveHead_).next); }
    const T* Next(const T* item) const { return At(Rec(IndexOf(item)).next); }

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    // Records the pool has memory for (a multiple of kBlock, at most the capacity rounded up).
    int Reserved() const { return (int)blocks_.size() * kBlock; }
    uint16_t IndexOf(const T* item) const {
        const char* p = reinterpret_cast<const char*>(item) - offsetof(Record, data);
        return reinterpret_cast<const Record*>(p)->index;
    }

private:
    Record& Rec(uint16_t i) { return i < capacity_ ? blocks_[i / kBlock][i % kBlock] : ends_[i - capacity_]; }
    const Record& Rec(uint16_t i) const {
        return i < capacity_ ? blocks_[i / kBlock][i % kBlock] : ends_[i - capacity_];
    }
    void Link(uint16_t a, uint16_t b) {
        Rec(a).next = b;
        Rec(b).prev = a;
    }
    T* At(uint16_t i) { return i < capacity_ ? &Rec(i).data : nullptr; }
    const T* At(uint16_t i) const { return i < capacity_ ? &Rec(i).data : nullptr; }

    uint16_t liveHead_ = 0, liveTail_ = 1, freeHead_ = 2, freeTail_ = 3;
    std::vector<std::unique_ptr<Record[]>> blocks_;
    Record ends_[4] = {};   // the sentinels: live head, live tail, free head, free tail
    int used_ = 0;          // records handed out at least once since Init: 0 .. used_ - 1
    int count_ = 0;
    int capacity_ = -1;
};

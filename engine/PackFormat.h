// The layout of "data.bin", shared by the engine's reader (CDataPack) and the packdata tool.
//
//   u32 L                      directory length, plain, 1 .. kMaxDirectory
//   L bytes                    directory, scrambled: u32 count, then count entries of
//                              { u32 offset, u32 size, u32 name length n, n name bytes }
//   data                       every entry's bytes, scrambled, at the offsets the directory gives
//
// All integers little-endian. Scrambling XORs every byte with kPackKey (the same key for the
// zip-pack reader). Names are stored exactly as the game asks for them: relative, backslashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace packfmt {

constexpr uint8_t kPackKey = 0xA7;
constexpr uint32_t kMaxDirectory = 0xFFFFF;
constexpr uint32_t kMaxEntries = 9999;
constexpr uint32_t kMaxNameLength = 999;
constexpr uint32_t kEntryHeader = 12;   // offset, size, name length

inline void Scramble(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] ^= kPackKey;
}

inline uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void AppendU32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(char((v >> (8 * i)) & 0xFF));
}

// One directory entry as it goes into the file. Offsets are filled in by BuildPack.
struct WriterEntry {
    std::string name;
    std::string data;
};

// The plain (unscrambled) directory block for the given entries, with offsets and sizes as given.
// Exposed on its own so that tests can build damaged directories.
struct RawEntry {
    uint32_t offset;
    uint32_t size;
    std::string name;
};
inline std::string BuildDirectory(uint32_t count, const std::vector<RawEntry>& entries) {
    std::string dir;
    AppendU32(&dir, count);
    for (const RawEntry& e : entries) {
        AppendU32(&dir, e.offset);
        AppendU32(&dir, e.size);
        AppendU32(&dir, uint32_t(e.name.size()));
        dir += e.name;
    }
    return dir;
}

// The length word, then the scrambled directory. The caller appends the (scrambled) data.
inline std::string BuildHeader(const std::string& plainDirectory) {
    std::string out;
    AppendU32(&out, uint32_t(plainDirectory.size()));
    std::string dir = plainDirectory;
    Scramble(reinterpret_cast<uint8_t*>(&dir[0]), dir.size());
    out += dir;
    return out;
}

// A whole pack image in memory: entries in the given order, data laid out after the directory.
// Returns false (with a reason) when the entries break the format's limits.
inline bool BuildPack(const std::vector<WriterEntry>& entries, std::string* out, std::string* error) {
    if (entries.empty() || entries.size() > kMaxEntries) {
        if (error) *error = "a pack holds 1 to 9999 entries";
        return false;
    }
    uint64_t dirSize = 4;
    for (const WriterEntry& e : entries) {
        if (e.name.empty() || e.name.size() > kMaxNameLength) {
            if (error) *error = "entry name must be 1 to 999 bytes: " + e.name;
            return false;
        }
        if (e.data.empty()) {
            if (error) *error = "entry must not be empty: " + e.name;
            return false;
        }
        dirSize += kEntryHeader + e.name.size();
    }
    if (dirSize > kMaxDirectory) {
        if (error) *error = "directory too large";
        return false;
    }
    std::vector<RawEntry> raw;
    uint64_t offset = 4 + dirSize;
    for (const WriterEntry& e : entries) {
        if (offset + e.data.size() > 0xFFFFFFFFull) {
            if (error) *error = "pack larger than 4 GB";
            return false;
        }
        raw.push_back({uint32_t(offset), uint32_t(e.data.size()), e.name});
        offset += e.data.size();
    }
    *out = BuildHeader(BuildDirectory(uint32_t(entries.size()), raw));
    for (const WriterEntry& e : entries) {
        size_t at = out->size();
        *out += e.data;
        Scramble(reinterpret_cast<uint8_t*>(&(*out)[at]), e.data.size());
    }
    return true;
}

}  // namespace packfmt

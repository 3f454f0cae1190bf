// The data pack: "data.bin" mapped whole, its directory unscrambled at start-up.
#include "engine/CDataPack.h"

#include "engine/PackFormat.h"
#include "engine/platform/Files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Serves named entries out of one mapped pack file. OpenFile maps the file and has ReadDirectory
// check and unscramble the directory into m_dir; Load then looks a name up there and hands back an
// unscrambled copy of its bytes. Entry data stays scrambled in the mapping until it is asked for,
// so Load finds nothing before a successful OpenFile or after Close.
CDataPack* g_pDataPack = nullptr;

CDataPack::CDataPack() {}

CDataPack::~CDataPack() { Close(); }

bool CDataPack::OpenFile(const std::string& path) {
    Close();
    if (!m_file.Open(path)) {
        fprintf(stderr, "data pack: cannot open %s\n", path.c_str());
        return false;
    }
    std::string error;
    if (!ReadDirectory(m_file.Data(), m_file.Size(), &m_dir, &error)) {
        fprintf(stderr, "data pack: %s: %s\n", path.c_str(), error.c_str());
        // ReadDirectory may fail after filling part of m_dir, so Close drops those entries along
        // with the mapping.
        Close();
        return false;
    }
    m_view = m_file.Data();
    m_size = uint32_t(m_file.Size());
    m_open = true;
    return true;
}

void CDataPack::Close() {
    m_file.Close();
    m_view = nullptr;
    m_size = 0;
    m_open = false;
    m_dir.clear();
}

// The result comes from malloc and is the caller's to free. On a null return *size is left
// untouched.
void* CDataPack::Load(const char* name, uint32_t* size) const {
    if (!m_open || !name) return nullptr;
    auto it = m_dir.find(name);
    if (it == m_dir.end()) return nullptr;
    const Entry& e = it->second;
    // One zero byte after the data, like plain files, for text readers.
    uint8_t* buf = static_cast<uint8_t*>(malloc(size_t(e.size) + 1));
    if (!buf) return nullptr;
    // No bounds check is needed here: ReadDirectory refused any entry reaching past the end of the
    // file.
    memcpy(buf, m_view + e.offset, e.size);
    // The copy is what the caller keeps: the file's pages need not stay resident beside it.
    if (m_view == m_file.Data()) m_file.Forget(e.offset, e.size);
    packfmt::Scramble(buf, e.size);
    buf[e.size] = 0;
    if (size) *size = e.size;
    return buf;
}

bool CDataPack::ReadDirectory(const uint8_t* file, size_t fileSize, Directory* dir, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    dir->clear();
    if (!file || fileSize < 4) return fail("file shorter than the directory length");
    uint32_t L = packfmt::ReadU32(file);
    if (L == 0 || L > packfmt::kMaxDirectory) return fail("directory length out of range");
    if (uint64_t(4) + L > fileSize) return fail("directory extends past the end of the file");
    if (L < 4) return fail("directory too short for its entry count");

    // Unscrambling works in place, so it is done on a copy and the mapping keeps its bytes.
    std::vector<uint8_t> block(file + 4, file + 4 + L);
    packfmt::Scramble(block.data(), block.size());
    const uint8_t* p = block.data();
    uint32_t count = packfmt::ReadU32(p);
    if (count < 1 || count > packfmt::kMaxEntries) return fail("entry count out of range");
    p += 4;
    uint32_t remaining = L - 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (remaining < packfmt::kEntryHeader + 1) return fail("entry past the end of the directory");
        uint32_t offset = packfmt::ReadU32(p);
        uint32_t size = packfmt::ReadU32(p + 4);
        if (size == 0) return fail("entry of size 0");
        // Offsets count from the start of the file. The sum is 64-bit because offset 0xFFFFFFF0
        // with size 0x20 would wrap to 0x10 in 32 bits and pass.
        if (uint64_t(offset) + size > fileSize) return fail("entry data past the end of the file");
        uint32_t n = packfmt::ReadU32(p + 8);
        p += packfmt::kEntryHeader;
        remaining -= packfmt::kEntryHeader;
        // remaining no longer includes this entry's header, so the name must fit in what follows
        // it.
        if (n == 0 || n > packfmt::kMaxNameLength || n > remaining) return fail("entry name length out of range");
        dir->emplace(std::string(reinterpret_cast<const char*>(p), n), Entry{offset, size});   // first wins
        p += n;
        remaining -= n;
    }
    return true;
}

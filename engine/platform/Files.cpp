// File-system services over POSIX (open / mmap / opendir + fnmatch).
#include "engine/platform/Files.h"

#include "engine/platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::string SlashPath(const std::string& name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The colon test catches drive names such as "C:\game". Reading name[1] stays in bounds because a
// non-empty name has at least its terminator there.
bool IsAbsoluteName(const char* name) {
    if (!name || !name[0]) return false;
    return name[0] == '\\' || name[0] == '/' || name[1] == ':';
}

// Each component is judged at the separator or terminator that ends it. "graph\cursor.png" passes;
// "a\..\b" fails on its parent component, and "a\" fails on the empty one after the separator.
bool IsContainedName(const char* name) {
    if (!name || !name[0] || IsAbsoluteName(name)) return false;
    const char* component = name;
    for (const char* p = name;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            const size_t n = size_t(p - component);
            if (n == 0 || (n == 2 && component[0] == '.' && component[1] == '.')) return false;
            if (*p == 0) return true;
            component = p + 1;
        }
    }
}

// stat follows symbolic links, so a link whose target is gone counts as missing.
static bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `want` ignoring ASCII case; empty when none.
// The smallest such name wins so that the choice does not depend on readdir's order.
static std::string FindIgnoringCase(const std::string& folder, const std::string& want) {
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return std::string();
    std::string best;
    while (struct dirent* e = readdir(d)) {
        // Capitals come first in byte order: with both "DATA" and "data" in the folder, a search
        // for "Data" gives "DATA".
        if (strcasecmp(e->d_name, want.c_str()) == 0 && (best.empty() || best > e->d_name)) best = e->d_name;
    }
    closedir(d);
    return best;
}

// Builds the result from left to right in `done`, so each lookup happens in a folder whose real
// spelling is already settled. With "graph/cursor.png" on disk, "Graph/Cursor.PNG" first becomes
// "graph/" and then the full match. Empty, "." and ".." components are copied unchanged, which
// also keeps a trailing slash.
std::string ResolveCase(const std::string& path) {
    if (path.empty() || Exists(path)) return path;
    // Walk the components; keep exact ones, replace missing ones by a case-insensitive match.
    std::string done;
    size_t pos = 0;
    if (path[0] == '/') {
        done = "/";
        pos = 1;
    }
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string comp = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        std::string folder = done;
        if (!comp.empty() && comp != "." && comp != "..") {
            std::string candidate = done + comp;
            if (!Exists(candidate)) {
                std::string match = FindIgnoringCase(folder.empty() ? "." : folder, comp);
                if (match.empty()) return path;   // nothing better: let the caller fail on the original
                candidate = done + match;
            }
            done = candidate;
        } else {
            done += comp;
        }
        if (slash == std::string::npos) break;
        done += '/';
        pos = slash + 1;
    }
    return done;
}

// Opens a file for reading without waiting: a pipe or a device in place of a file must not hold
// the game up (O_NONBLOCK changes nothing for regular files).
static int OpenForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

// The caller owns the buffer and releases it with free. An empty file gives a one-byte buffer and
// size 0, so null means failure alone.
void* ReadWholeFile(const std::string& path, uint32_t* size) {
    int fd = OpenForReading(path);
    if (fd < 0) return nullptr;
    struct stat st;
    // The open descriptor is examined, not the path again, so the check and the read concern the
    // same file. The limit keeps n at 0xFFFFFFFE or less: it fits the 32-bit result, and n + 1
    // cannot wrap even where size_t has 32 bits.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) >= 0xFFFFFFFFull) {
        close(fd);
        return nullptr;
    }
    size_t n = size_t(st.st_size);
    char* buf = static_cast<char*>(malloc(n + 1));
    if (!buf) {
        close(fd);
        return nullptr;
    }
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        // A file that shrank after fstat ends early here, and the length check below then refuses
        // it instead of returning a partly filled buffer.
        if (r <= 0) break;
        got += size_t(r);
    }
    close(fd);
    if (got != n) {
        free(buf);
        return nullptr;
    }
    buf[n] = 0;
    if (size) *size = uint32_t(n);
    return buf;
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    std::string tmp = path + ".XXXXXX";
    // mkstemp replaces the X's in place, so tmp then holds the real name that rename and unlink
    // need. Staying in the target's folder keeps both names on one file system, as rename
    // requires.
    int fd = mkstemp(&tmp[0]);
    if (fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        // write may accept fewer bytes than asked, so the next turn resumes at p + done.
        ssize_t w = write(fd, p + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        done += size_t(w);
    }
    // mkstemp makes 0600; per-user files stay that way, which is what we want for them.
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    // The rename comes last, after the data has been written, flushed and closed without error;
    // until then the old file is still in place.
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) unlink(tmp.c_str());
    return ok;
}

bool MappedFile::Open(const std::string& path) {
    // Reopening drops the former mapping first, so earlier Data() pointers end here even if the
    // new file cannot be opened.
    Close();
    int fd = OpenForReading(path);
    if (fd < 0) return false;
    struct stat st;
    // An empty file is refused up front because mmap does not accept a length of zero.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        uint64_t(st.st_size) > 0xFFFFFFFFull) {
        close(fd);
        return false;
    }
    void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);   // the mapping keeps the file
    if (p == MAP_FAILED) return false;
    m_data = static_cast<const uint8_t*>(p);
    m_size = size_t(st.st_size);
    return true;
}

void MappedFile::Forget(size_t offset, size_t size) const {
    if (!m_data || size == 0 || offset >= m_size) return;
    // Comparing with the remaining length avoids a sum of offset and size that could wrap.
    if (size > m_size - offset) size = m_size - offset;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start. With 4096-byte pages, offset 5000 and size 100 give a
    // range from 4096 to 5100, so bytes sharing that page are dropped too and reload from the
    // file.
    const uintptr_t from = uintptr_t(m_data + offset) & ~(page - 1);
    const uintptr_t to = uintptr_t(m_data + offset + size);
    // A read-only private mapping that was never written: dropping its pages loses nothing.
    madvise(reinterpret_cast<void*>(from), size_t(to - from), MADV_DONTNEED);
}

void MappedFile::Close() {
    if (m_data) munmap(const_cast<uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
}

bool FileSearch::Start(const std::string& pattern) {
    Close();
    size_t slash = pattern.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
    std::string wild = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    folder = ResolveCase(folder);
    DIR* d = opendir(folder.c_str());
    if (!d) return false;
    while (struct dirent* e = readdir(d)) {
        // "*.*" also takes names without a dot, as the game's wildcards expect.
        bool match = wild == "*.*" || fnmatch(wild.c_str(), e->d_name, FNM_CASEFOLD) == 0;
        if (!match) continue;
        struct stat st;
        std::string full = folder + (folder.back() == '/' ? "" : "/") + e->d_name;
        if (stat(full.c_str(), &st) != 0) continue;
        // Files and folders are both collected, and Next picks the kind. As stat follows links, a
        // link to a folder counts as a folder.
        m_items.push_back({e->d_name, S_ISDIR(st.st_mode)});
    }
    closedir(d);
    std::sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
    m_running = true;
    return true;
}

// Entries of the other kind are passed over for good, so one search serves one kind. The returned
// pointer lasts until the next hit overwrites m_found; reaching the end closes the search but
// leaves that text intact.
const char* FileSearch::Next(bool folders) {
    while (m_running && m_pos < m_items.size()) {
        const Item& it = m_items[m_pos++];
        if (it.folder != folders) continue;
        if (folders && (it.name == "." || it.name == "..")) continue;
        m_found = it.name;
        return m_found.c_str();
    }
    Close();
    return nullptr;
}

void FileSearch::Close() {
    m_items.clear();
    m_pos = 0;
    m_running = false;
}

uint32_t FirstUtf8CodePoint(const char* text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    if (!s || !s[0]) return 0;
    unsigned char c = s[0];
    int len;
    uint32_t cp;
    if (c < 0x80) return c;
    if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else return 0xFFFD;
    // Each further byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9. The terminating zero
    // fails the continuation test, so a cut-off sequence is never read past its end.
    for (int k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    return cp;
}

std::wstring Utf8ToWide(const std::string& s) {
    std::wstring out;
    size_t i = 0;
    while (i < s.size()) {
        uint32_t cp = FirstUtf8CodePoint(s.c_str() + i);
        unsigned char c = s[i];
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        // After a damaged sequence only one byte is skipped, so the text behind it survives: the
        // bytes C3 41 give U+FFFD and then "A".
        if (cp == 0xFFFD || i + len > s.size()) len = 1;
        out += wchar_t(cp);
        i += len;
    }
    return out;
}

std::string WideToUtf8(const std::wstring& s) {
    std::string out;
    // The unsigned conversion also turns a negative wchar_t into a value above 0x10FFFF, which is
    // replaced by U+FFFD.
    for (wchar_t w : s) AppendUtf8(out, uint32_t(w) > 0x10FFFF ? 0xFFFD : uint32_t(w));
    return out;
}

}  // namespace plat

std::wstring StringToWide(const char* s) {
    std::wstring out;
    if (!s) return out;
    for (; *s; ++s) {
        // The cast keeps bytes from 0x80 up positive where char is signed.
        uint32_t cp = plat::Cp1252ToUnicode(static_cast<unsigned char>(*s));
        // The five unassigned bytes map to the C1 control of the same value, as Windows does.
        out += wchar_t(cp ? cp : static_cast<unsigned char>(*s));
    }
    return out;
}

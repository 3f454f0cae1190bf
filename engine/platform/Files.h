// File-system services of the platform layer: data names to file-system paths, whole-file
// reads, read-only mappings, wildcard searches, and the text conversions paths need.
//
// Data names use backslashes ("graph\cursor.png"). They become '/' for the file system; when the
// exact path does not exist, each component is matched ignoring ASCII case, so data authored on a
// case-insensitive system still loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Every backslash becomes '/'.
std::string SlashPath(const std::string& name);

// A data name that is absolute: starts with a slash or backslash, or has a colon second.
bool IsAbsoluteName(const char* name);

// A data name that names a file inside the folder it is read from: not absolute, no ".."
// component and no empty one (two separators in a row, a separator at the end); backslash and
// '/' both separate. Names from data files are checked with it before the file system is asked.
bool IsContainedName(const char* name);

// `path` (already with '/') as it exists on disk: unchanged when it exists (or nothing better is
// found), otherwise the components after the longest existing prefix matched ignoring case.
std::string ResolveCase(const std::string& path);

// Reads a whole file into a new malloc'ed buffer (one zero byte is added after the data so text
// readers can rely on it; *size excludes it). Null on failure.
void* ReadWholeFile(const std::string& path, uint32_t* size);

// Writes data to path through a temporary file in the same folder, flushed and renamed over
// the old file. False on failure, the old file then untouched.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

// A whole file mapped read-only.
class MappedFile {
public:
    MappedFile() {}
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool Open(const std::string& path);   // false for missing, unreadable, empty or >= 4 GB files
    void Close();
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // Lets the system take back the pages under [offset, offset + size) once they have been
    // copied out: they stay readable and come back from the file cache when read again.
    void Forget(size_t offset, size_t size) const;
private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// A wildcard search over one folder ("folder/*.png"; '*' and '?' in the last component only,
// matched ignoring case). Names come back in byte order, without their folder.
class FileSearch {
public:
    bool Start(const std::string& pattern);   // false when the folder cannot be read
    // The next name of the wanted kind, or null when none is left. Folders skip "." and "..".
    const char* Next(bool folders);
    void Close();
    bool Running() const { return m_running; }
private:
    struct Item { std::string name; bool folder; };
    std::vector<Item> m_items;
    size_t m_pos = 0;
    bool m_running = false;
    std::string m_found;
};

// The first code point of UTF-8 text (U+FFFD for a damaged sequence, 0 for empty text).
uint32_t FirstUtf8CodePoint(const char* text);

// Wide strings (UTF-32 wchar_t here) <-> UTF-8 file-system paths.
std::wstring Utf8ToWide(const std::string& s);
std::string WideToUtf8(const std::wstring& s);

}  // namespace plat

// The wide string for Windows-1252 text (the game's 8-bit text).
std::wstring StringToWide(const char* s);

// The read-only resource pack "data.bin" beside the program (layout in engine/PackFormat.h).
// Memory-mapped once at start-up; each entry is unscrambled into a fresh buffer on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/platform/Files.h"

class CDataPack {
public:
    struct Entry {
        uint32_t offset;
        uint32_t size;
    };
    typedef std::map<std::string, Entry> Directory;

    CDataPack();
    ~CDataPack();
    CDataPack(const CDataPack&) = delete;
    CDataPack& operator=(const CDataPack&) = delete;

    // Opens "data.bin" in the program folder. False (pack closed) when it is missing or damaged.
    bool Open();
    // Opens a pack by its file-system path (tests, tools).
    bool OpenFile(const std::string& path);
    void Close();
    bool IsOpen() const { return m_open; }

    // The entry's bytes unscrambled into a new buffer (free with PYX::Resource_Free), or null
    // when the pack is closed or has no entry of exactly that name.
    void* Load(const char* name, uint32_t* size = nullptr) const;

    const Directory& GetDirectory() const { return m_dir; }

    // Reads the directory of a whole pack image. False on any damage, with the reason in *error;
    // *dir then holds whatever came before the damage and must not be used.
    static bool ReadDirectory(const uint8_t* file, size_t fileSize, Directory* dir, std::string* error);

private:
    plat::MappedFile m_file;          // the whole file, read-only
    const uint8_t* m_view = nullptr;
    uint32_t m_size = 0;
    bool m_open = false;
    Directory m_dir;
};

extern CDataPack* g_pDataPack;

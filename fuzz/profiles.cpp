// The Profiles.dat reader and the level table reader on arbitrary text. Whatever the reader
// accepts must be written back so that it reads the same again, with every index in range.
#include "app/CProfiles.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);

    CProfiles table;
    // The input has no terminating zero, so the copy adds one; a zero byte inside the input ends
    // the table text early.
    const std::string zeroEnded(text, size);
    if (table.LoadLevelTableFromText(zeroEnded.c_str())) {
        if (table.GetLevelCount() < 0 || table.GetLevelCount() > CProfiles::MAX_LEVELS)
            abort();
        int match3 = 0;
        for (int n = 1; n <= table.GetLevelCount(); ++n) {
            const LevelEntry& e = table.GetLevelEntry(n);
            // Match-3 entries must carry 1, 2, 3 and so on in table order, whatever lies between
            // them: for match-3, other, match-3 the first holds a = 1 and the last a = 2.
            if (e.kind == LEVEL_MATCH3 && e.a != ++match3)
                abort();
            if (e.kind != LEVEL_MATCH3 && (e.a == 0 || e.b != 0))
                abort();
        }
    }

    CProfiles p;
    if (!p.ReadProfiles(text, size)) {
        // A refused text must leave the object empty, with no half-read profiles.
        if (p.GetProfileCount() != 0 || p.GetCurrentIndex() != -1)
            abort();
        return 0;
    }
    const int count = p.GetProfileCount();
    // -1 is valid only for an empty list; with three profiles the index must be 0 to 2.
    if (count == 0 ? p.GetCurrentIndex() != -1 : (p.GetCurrentIndex() < 0 || p.GetCurrentIndex() >= count))
        abort();
    for (int i = 0; i < count; ++i) {
        const CProfile* r = p.GetProfile(i);
        if (r->level < 1 || r->level > CProfiles::MAX_LEVELS)
            abort();
        // Unsigned, because bytes from 0x80 up could be negative as plain char and fail the c <
        // 0x20 test.
        for (unsigned char c : r->name)
            if (c < 0x20 || c == 0x7f)
                abort();
        for (int j = 0; j < i; ++j)
            if (p.GetProfile(j)->name == r->name)
                abort();
    }

    const std::string written = p.WriteProfiles();
    CProfiles q;
    if (!q.ReadProfiles(written.data(), written.size()) || q.GetProfileCount() != count ||
        q.GetCurrentIndex() != p.GetCurrentIndex())
        abort();
    for (int i = 0; i < count; ++i)
        if (q.GetProfile(i)->name != p.GetProfile(i)->name)
            abort();
    // Equal bytes cover whatever else the writer puts out beyond the names and index compared
    // above.
    if (q.WriteProfiles() != written)
        abort();
    return 0;
}

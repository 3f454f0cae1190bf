/*
 * Keeps the list of players, the one now playing and the table of levels, and stores the players
 * in an XML file. Load reads the level table first, since the players' levels are limited by it,
 * and then the profile file. Nearly every getter and setter works on the profile at m_current and
 * falls back to a neutral value, or does nothing, when there is none. AdvanceLevel moves that
 * profile through the table and saves; several counters change only in memory and reach the file
 * with the next Save. An unreadable file is moved aside, and if that fails Save refuses to
 * overwrite it.
 */
#include "app/CProfiles.h"

#include "engine/IniFile.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CProfiles* g_pProfiles = nullptr;

namespace {

const char* const kLevelsFile = "level\\levels.xml";
const char* const kProfilesFile = "Profiles.dat";
const int kMaxCoins = 9999;
// Rejection draws before falling back to one direct pick among the allowed values; the
// generator then cannot keep a player waiting however it behaves.
const int kMaxDraws = 1000;

// GetLevelEntry returns a reference, so a number outside the table needs a real object to refer
// to.
LevelEntry g_zeroEntry;

// ---- numbers in the C locale, range-checked ---------------------------------------------------

const char* SkipSpace(const char* s) {
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') ++s;
    return s;
}

// Leading spaces, an optional sign, digits; whatever follows the digits is ignored. False for no
// digits or a value outside 32 bits.
bool ParseInt(const char* s, int32_t* out) {
    if (!s) return false;
    s = SkipSpace(s);
    // std::from_chars does not accept a plus sign, so one is stepped over. "+-5" keeps its plus
    // and is therefore refused instead of being read as -5.
    if (*s == '+' && s[1] != '-') ++s;
    const char* end = s + strlen(s);
    int32_t v = 0;
    auto r = std::from_chars(s, end, v, 10);
    // Covers both no digits and a value that does not fit. The output is written only after this
    // test, so a failed read leaves the caller's value alone.
    if (r.ec != std::errc()) return false;
    *out = v;
    return true;
}

// Finite doubles only: "nan", "inf" and overflowing values are not numbers here.
bool ParseDouble(const char* s, double* out) {
    if (!s) return false;
    s = SkipSpace(s);
    if (*s == '+' && s[1] != '-') ++s;
    const char* end = s + strlen(s);
    double v = 0;
    auto r = std::from_chars(s, end, v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool IntAttr(const TiXmlElement* el, const char* name, int32_t* out) { return ParseInt(el->Attribute(name), out); }

// A missing or broken attribute leaves the field as it was, so defaults have to be set before the
// call.
void ReadIntAttr(const TiXmlElement* el, const char* name, int32_t* field) {
    int32_t v;
    if (IntAttr(el, name, &v)) *field = v;
}

void ReadDoubleAttr(const TiXmlElement* el, const char* name, double* field) {
    double v;
    if (ParseDouble(el->Attribute(name), &v)) *field = v;
}

// The sum is made in 64 bits and then limited, so a counter at 2147483647 stays there instead of
// wrapping to a negative number.
void AddSaturated(int32_t& v, int64_t d) {
    int64_t r = (int64_t)v + d;
    v = (int32_t)std::clamp<int64_t>(r, INT32_MIN, INT32_MAX);
}

// Control characters never belong in a name: they would not survive the file.
std::string CleanName(const char* s) {
    std::string out;
    for (; s && *s; ++s) {
        // The unsigned cast matters: where char is signed, letters above 127 would be negative and
        // be dropped as control characters.
        unsigned char c = (unsigned char)*s;
        if (c >= 0x20 && c != 0x7f) out += (char)c;
    }
    return out;
}

void AppendEscaped(std::string& out, const std::string& s) {
    for (char ch : s) {
        unsigned char c = (unsigned char)ch;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c >= 0x20 && c != 0x7f) out += ch;
        }
    }
}

void AppendInt(std::string& out, const char* name, int64_t v) {
    char buf[32];
    // std::to_chars ignores the locale and writes no closing zero, so the digits are appended by
    // their end pointer.
    auto r = std::to_chars(buf, buf + sizeof(buf), v);
    out += ' ';
    out += name;
    out += "=\"";
    out.append(buf, r.ptr);
    out += '"';
}

void AppendDouble(std::string& out, const char* name, double v) {
    // ParseDouble refuses infinities and NaN, so writing one would produce an attribute that
    // cannot be read back.
    if (!std::isfinite(v)) v = 0.0;
    char buf[400];   // the largest double in fixed notation with six decimals fits
    auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, 6);
    out += ' ';
    out += name;
    out += "=\"";
    if (r.ec == std::errc()) out.append(buf, r.ptr);
    else out += "0.000000";
    out += '"';
}


// The whole file; false with errno set when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out->clear();
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0) {
            // A signal interrupted the read before any data came; the same read is tried again.
            if (errno == EINTR) continue;
            // close may change errno, and Load decides by errno what to do with the file.
            int e = errno;
            close(fd);
            errno = e;
            return false;
        }
        if (n == 0) break;
        out->append(buf, (size_t)n);
    }
    close(fd);
    return true;
}

// Moves an unreadable profile file out of the way so the next save cannot destroy it.
bool MoveAside(const std::string& path, const char* why) {
    char stamp[32];
    time_t now = time(nullptr);
    struct tm tmv;
    gmtime_r(&now, &tmv);
    strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &tmv);
    std::string target = path + ".corrupt-" + stamp;
    struct stat st;
    // rename would silently replace an existing target, so a free name is looked for: the plain
    // stamp first, then "-2", "-3" and so on. lstat also counts a dangling link as taken.
    for (int i = 2; lstat(target.c_str(), &st) == 0 && i < 1000; ++i)
        target = path + ".corrupt-" + stamp + "-" + std::to_string(i);
    if (rename(path.c_str(), target.c_str()) != 0) {
        fprintf(stderr, "Profiles.dat: %s (%s); could not move it aside (%s), it will not be written\n",
                path.c_str(), why, strerror(errno));
        return false;
    }
    fprintf(stderr, "Profiles.dat: %s (%s); moved aside as %s\n", path.c_str(), why, target.c_str());
    return true;
}

}  // namespace

// ---- CProfile ---------------------------------------------------------------------------------

CProfile::CProfile(const std::string& n, bool timedMode) : TimedMode(timedMode ? 1 : 0), name(n) {}

// ---- life -------------------------------------------------------------------------------------

// No level has been chosen yet: the whole history is -1.
CProfiles::CProfiles() : m_history{-1, -1, -1, -1, -1} {
    // A longer array would get zeros after the five written values, and zero is not the mark for
    // "none chosen".
    static_assert(HISTORY == 5, "one -1 for each entry of the history");
}

CProfiles::~CProfiles() { Clear(); }

// The list owns its profiles, so pointers handed out by GetProfile or GetCurrentProfile are dead
// after this.
void CProfiles::Clear() {
    for (CProfile* p : m_profiles) delete p;
    m_profiles.clear();
    m_current = -1;
}

void CProfiles::SetFolder(const std::string& folder) {
    m_folder = folder;
    // The file name is appended directly to the folder, so the slash must be there. An empty
    // folder stays empty, which makes GetFilePath use the platform's user data folder.
    if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
}

std::string CProfiles::GetFilePath() {
    if (m_folder.empty()) return plat::UserDataFolder() + kProfilesFile;   // makes the folder
    mkdir(m_folder.c_str(), 0700);                                          // failure is fine
    return m_folder + kProfilesFile;
}

// ---- level table ------------------------------------------------------------------------------

bool CProfiles::LoadLevelTable() {
    char* text = CResourceManager::LoadTextResource(kLevelsFile);
    if (!text) {
        fprintf(stderr, "%s: cannot be read\n", kLevelsFile);
        return false;
    }
    bool ok = LoadLevelTableFromText(text);
    free(text);
    if (!ok) fprintf(stderr, "%s: does not parse\n", kLevelsFile);
    return ok;
}

bool CProfiles::LoadLevelTableFromText(const char* text) {
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text, kLevelsFile) || !doc.FirstChildElement()) return false;

    // The old table is wiped only after the new text has parsed, so a failed load leaves the
    // previous one in use.
    for (LevelEntry& e : m_levels) e = LevelEntry();
    int count = 0;
    int match3 = 0;
    bool full = false;
    // The table holds MAX_LEVELS entries; an entry past them is left out, said once.
    auto room = [&]() {
        if (count < MAX_LEVELS) return true;
        if (!full) fprintf(stderr, "%s: more than %d entries; the rest are left out\n", kLevelsFile, (int)MAX_LEVELS);
        full = true;
        return false;
    };
    // Several Levels blocks are read as one continuous table.
    for (const TiXmlElement* levels = doc.FirstChildElement("Levels"); levels && !full;
         levels = levels->NextSiblingElement("Levels")) {
        for (const TiXmlElement* el = levels->FirstChildElement(); el && !full; el = el->NextSiblingElement()) {
            const std::string& tag = el->ValueStr();
            int32_t number = 0;
            bool has = IntAttr(el, "number", &number);
            if (tag == "Level") {
                if (!room()) break;
                m_levels[count].kind = LEVEL_MATCH3;
                // Match-3 entries are numbered by their own order in the file, and the number
                // attribute goes to b. Level, Solitaire with number 4, Level gives a = 1, 4, 2 in
                // table places 1, 2, 3.
                m_levels[count].a = ++match3;
                m_levels[count].b = has ? number : 0;
                ++count;
                continue;
            }
            int kind;
            if (tag == "Solitaire") kind = LEVEL_SOLITAIRE;
            else if (tag == "Mahjong") kind = LEVEL_MAHJONG;
            else if (tag == "Hog") kind = LEVEL_HOG;
            else if (tag == "Ftd") kind = LEVEL_FTD;
            else continue;
            // A zero from the level getters means "another kind", so an entry numbered 0 could
            // never be started and is left out.
            if (!has || number == 0) continue;
            if (!room()) break;
            m_levels[count].kind = kind;
            m_levels[count].a = number;
            m_levels[count].b = 0;
            ++count;
        }
    }
    m_levelCount = count;
    return true;
}

const LevelEntry& CProfiles::GetLevelEntry(int n) const {
    // Levels count from 1 while the array counts from 0.
    if (n < 1 || n > m_levelCount) return g_zeroEntry;
    return m_levels[n - 1];
}

// ---- the file ---------------------------------------------------------------------------------

bool CProfiles::Load() {
    // Must come before ReadProfiles, which limits each player's level by m_levelCount. Its failure
    // does not stop the load.
    LoadLevelTable();
    Clear();
    m_keepFile = false;
    const std::string path = GetFilePath();
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        // No file yet is the normal state of a first run: there is nothing to move aside, and Save
        // may create it.
        if (errno == ENOENT) return false;
        std::string why = std::string("cannot be read: ") + strerror(errno);
        // If the file could not be moved, the flag makes every later Save refuse, so the unread
        // players are not overwritten.
        m_keepFile = !MoveAside(path, why.c_str());
        return false;
    }
    if (!ReadProfiles(text.data(), text.size())) {
        m_keepFile = !MoveAside(path, "does not parse");
        return false;
    }
    return true;
}

bool CProfiles::ReadProfiles(const char* data, size_t size) {
    Clear();
    if (!data) return false;
    std::string text(data, size);
    // A zero byte ends the parser's view of the text: what follows it would be lost on the next
    // save, so such a file is not a readable one.
    if (text.find('\0') != std::string::npos) return false;
    // A UTF-8 byte order mark is dropped so that the text handed to the parser begins with the XML
    // itself.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    // Names are 8-bit text: bytes above 127 are characters of their own, not UTF-8 sequences.
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text.c_str(), kProfilesFile)) return false;

    int32_t active = 0;
    std::set<std::string> taken;              // names read so far
    std::map<std::string, int> nextSuffix;    // per repeated name, the next number to try
    for (const TiXmlElement* el = doc.FirstChildElement(); el; el = el->NextSiblingElement()) {
        const std::string& tag = el->ValueStr();
        if (tag == "meta") {
            // A missing or broken index only loses the choice of player, not the players.
            if (!IntAttr(el, "active", &active)) active = 0;
            continue;
        }
        if (tag != "profile") continue;
        const char* rawName = el->Attribute("name");
        if (!rawName) continue;

        std::string name = CleanName(rawName);
        // The loop below skips suffixes in use. If "A" and "A (2)" are already read, another "A"
        // first tries "A (2)", finds it taken and becomes "A (3)".
        if (taken.count(name)) {
            // Two records with one name: keep both, the later under a new name.
            int& suffix = nextSuffix[name];
            // The map creates a missing entry as 0, so the first renamed copy starts at 2.
            if (suffix < 2) suffix = 2;
            std::string renamed;
            do {
                renamed = name + " (" + std::to_string(suffix++) + ")";
            } while (taken.count(renamed));
            fprintf(stderr, "Profiles.dat: a second player named \"%s\" is kept as \"%s\"\n", name.c_str(),
                    renamed.c_str());
            name = renamed;
        }
        // The final name is recorded, renamed or not, so a later record cannot clash with a
        // made-up name either.
        taken.insert(name);

        int32_t timed = 0;
        ReadIntAttr(el, "TimedMode", &timed);
        CProfile* p = new CProfile(name, timed != 0);
        // The constructor turned the value into 0 or 1; this puts back the number exactly as it
        // was read.
        p->TimedMode = timed;
        // Defaults of a record written before a field existed.
        p->CoinsCount = 30;
        p->CityPosition = 1024;

        ReadIntAttr(el, "EnabledHints", &p->EnabledHints);
        ReadIntAttr(el, "MovesLimitMode", &p->MovesLimitMode);
        ReadIntAttr(el, "Completed", &p->Completed);
        ReadIntAttr(el, "CoinsCount", &p->CoinsCount);
        ReadIntAttr(el, "level", &p->level);
        ReadIntAttr(el, "TotalBonusUsed", &p->TotalBonusUsed);
        ReadIntAttr(el, "SolitaireCompleted", &p->SolitaireCompleted);
        ReadIntAttr(el, "MahjongCompleted", &p->MahjongCompleted);
        ReadIntAttr(el, "HogCompleted", &p->HogCompleted);
        ReadIntAttr(el, "InitStatus", &p->InitStatus);
        ReadIntAttr(el, "ComboCount", &p->ComboCount);
        ReadDoubleAttr(el, "TotalTime", &p->TotalTime);
        ReadDoubleAttr(el, "TimeInLevel", &p->TimeInLevel);
        ReadIntAttr(el, "SkipSolitairesCount", &p->SkipSolitairesCount);
        ReadIntAttr(el, "SkipMahjongCount", &p->SkipMahjongCount);
        ReadIntAttr(el, "AddedTime", &p->AddedTime);
        ReadIntAttr(el, "AddedMoves", &p->AddedMoves);
        ReadIntAttr(el, "OopsHintCount", &p->OopsHintCount);
        ReadIntAttr(el, "OutroStatus", &p->OutroStatus);
        ReadIntAttr(el, "Status", &p->Status);
        ReadIntAttr(el, "CityPosition", &p->CityPosition);
        ReadIntAttr(el, "GreatTimingCounter", &p->GreatTimingCounter);
        ReadIntAttr(el, "BarrelLevelCompleted", &p->BarrelLevelCompleted);
        ReadIntAttr(el, "WasChallengeMode", &p->WasChallengeMode);
        ReadIntAttr(el, "LastBuilding", &p->LastBuilding);
        ReadIntAttr(el, "TotalCoinsCount", &p->TotalCoinsCount);
        ReadIntAttr(el, "Season", &p->Season);
        ReadIntAttr(el, "Clouds", &p->Clouds);
        ReadIntAttr(el, "Rain", &p->Rain);
        ReadIntAttr(el, "Snow", &p->Snow);
        ReadIntAttr(el, "Rainbow", &p->Rainbow);
        ReadIntAttr(el, "Fog", &p->Fog);
        ReadIntAttr(el, "Illumination", &p->Illumination);
        ReadIntAttr(el, "CurrentDate", &p->CurrentDate);
        ReadIntAttr(el, "SnowInM3", &p->SnowInM3);

        // A level outside the table would leave the player with no activity for good.
        const int maxLevel = m_levelCount > 0 ? m_levelCount : MAX_LEVELS;
        p->level = std::clamp<int32_t>(p->level, 1, maxLevel);

        for (const TiXmlElement* c = el->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const std::string& ct = c->ValueStr();
            int32_t key;
            if (ct == "buildings") {
                // The id is used as an array index, so an element without one or outside the range
                // is skipped and the rest of the profile is still read.
                if (!IntAttr(c, "id", &key) || key < 0 || key >= CProfile::BUILDINGS) continue;
                int32_t v = 0;
                ReadIntAttr(c, "value", &v);
                p->buildings[key] = v;
            } else if (ct == "achievement") {
                if (!IntAttr(c, "id", &key) || key < 0 || key >= CProfile::ACHIEVEMENTS) continue;
                int32_t v = 0;
                ReadIntAttr(c, "value", &v);
                // Whatever non-zero value the file holds, an achievement comes in as 2.
                p->achievement[key] = v != 0 ? 2 : 0;
            } else if (ct == "level") {
                // Records are numbered from 1 in the file and stored from index 0, so num 1 lands
                // in place 0.
                if (!IntAttr(c, "num", &key) || key < 1 || key > CProfile::STORED_RECORDS) continue;
                int32_t moves = 0, t = 0;
                ReadIntAttr(c, "moves", &moves);
                ReadIntAttr(c, "time", &t);
                p->bestMoves[key - 1] = moves;
                p->bestTime[key - 1] = t;
            } else {
                // The three flag groups share one form: the tag picks the array, num the place,
                // and the mere presence of the element sets the flag.
                int32_t* flags = ct == "hintstatus"         ? p->hintstatus
                                 : ct == "GhostStatus"      ? p->GhostStatus
                                 : ct == "RandomCoinStatus" ? p->RandomCoinStatus
                                                            : nullptr;
                if (!flags || !IntAttr(c, "num", &key) || key < 0 || key >= CProfile::FLAGS) continue;
                flags[key] = 1;
            }
        }
        m_profiles.push_back(p);
    }
    // Taken over unchecked because the list was not complete when meta was read; Normalise then
    // corrects it. An active of 7 with three players becomes 0.
    m_current = active;
    Normalise();
    return true;
}

std::string CProfiles::WriteProfiles() const {
    std::string out;
    // Only an estimate to save reallocations; longer text still grows the string.
    out.reserve(1024 + m_profiles.size() * 2048);
    out += "<?xml version=\"1.0\" ?>\r\n";
    out += "<meta";
    AppendInt(out, "active", m_current);
    out += " />\r\n";
    for (const CProfile* p : m_profiles) {
        out += "<profile name=\"";
        AppendEscaped(out, p->name);
        out += '"';
        AppendInt(out, "level", p->level);
        if (p->Completed) AppendInt(out, "Completed", 1);
        AppendInt(out, "CoinsCount", p->CoinsCount);
        AppendInt(out, "TotalCoinsCount", p->TotalCoinsCount);
        AppendInt(out, "Status", p->Status);
        AppendInt(out, "TotalBonusUsed", p->TotalBonusUsed);
        AppendInt(out, "CityPosition", p->CityPosition);
        AppendInt(out, "AddedTime", p->AddedTime);
        AppendInt(out, "AddedMoves", p->AddedMoves);
        AppendInt(out, "OopsHintCount", p->OopsHintCount);
        AppendInt(out, "TimedMode", p->TimedMode ? 1 : 0);
        AppendInt(out, "MovesLimitMode", p->MovesLimitMode ? 1 : 0);
        AppendInt(out, "InitStatus", p->InitStatus);
        AppendInt(out, "OutroStatus", p->OutroStatus);
        AppendInt(out, "HogCompleted", p->HogCompleted);
        AppendInt(out, "SolitaireCompleted", p->SolitaireCompleted);
        AppendInt(out, "BarrelLevelCompleted", p->BarrelLevelCompleted);
        AppendInt(out, "GreatTimingCounter", p->GreatTimingCounter);
        AppendInt(out, "ComboCount", p->ComboCount);
        AppendInt(out, "SkipSolitairesCount", p->SkipSolitairesCount);
        AppendInt(out, "SkipMahjongCount", p->SkipMahjongCount);
        AppendInt(out, "WasChallengeMode", p->WasChallengeMode);
        AppendInt(out, "LastBuilding", p->LastBuilding);
        AppendInt(out, "Season", p->Season);
        AppendInt(out, "Clouds", p->Clouds);
        AppendInt(out, "Rain", p->Rain);
        AppendInt(out, "Rainbow", p->Rainbow);
        AppendInt(out, "CurrentDate", p->CurrentDate);
        AppendInt(out, "Fog", p->Fog);
        AppendInt(out, "Illumination", p->Illumination);
        AppendInt(out, "Snow", p->Snow);
        AppendInt(out, "EnabledHints", p->EnabledHints);
        AppendInt(out, "MahjongCompleted", p->MahjongCompleted);
        AppendInt(out, "SnowInM3", p->SnowInM3);
        AppendDouble(out, "TotalTime", p->TotalTime);
        AppendDouble(out, "TimeInLevel", p->TimeInLevel);

        // Collected apart because the profile tag ends with "/>" when it has no children and with
        // ">" when it has some.
        std::string children;
        for (int i = 0; i < CProfile::BUILDINGS; ++i) {
            // Zeros are left out here and in the loops below. On reading, a missing element leaves
            // the place as the new CProfile had it.
            if (!p->buildings[i]) continue;
            children += "    <buildings";
            AppendInt(children, "id", i);
            AppendInt(children, "value", p->buildings[i]);
            children += " />\r\n";
        }
        for (int i = 0; i < CProfile::ACHIEVEMENTS; ++i) {
            if (!p->achievement[i]) continue;
            children += "    <achievement";
            AppendInt(children, "id", i);
            AppendInt(children, "value", p->achievement[i]);
            children += " />\r\n";
        }
        for (int i = 0; i < CProfile::STORED_RECORDS; ++i) {
            // Either half of a record is enough to write it, since the two are kept independently.
            if (!p->bestMoves[i] && !p->bestTime[i]) continue;
            children += "    <level";
            AppendInt(children, "num", i + 1);
            AppendInt(children, "moves", p->bestMoves[i]);
            AppendInt(children, "time", p->bestTime[i]);
            children += " />\r\n";
        }
        const struct {
            const char* tag;
            const int32_t* flags;
        } flagGroups[] = {{"hintstatus", p->hintstatus},
                          {"GhostStatus", p->GhostStatus},
                          {"RandomCoinStatus", p->RandomCoinStatus}};
        for (const auto& g : flagGroups) {
            for (int i = 0; i < CProfile::FLAGS; ++i) {
                if (!g.flags[i]) continue;
                children += "    <";
                children += g.tag;
                AppendInt(children, "num", i);
                children += " />\r\n";
            }
        }
        if (children.empty()) {
            out += " />\r\n";
        } else {
            out += ">\r\n";
            out += children;
            out += "</profile>\r\n";
        }
    }
    return out;
}

bool CProfiles::Save() {
    // With no players nothing is written, so a file already on disk stays as it is, and this
    // counts as success.
    if (m_profiles.empty()) return true;
    const std::string path = GetFilePath();
    if (m_keepFile) {
        fprintf(stderr, "Profiles.dat: not written, %s could not be moved aside\n", path.c_str());
        return false;
    }
    // Written beside the old file, flushed, then renamed over it: a crash or a full disk leaves
    // either the old file or the new one, never a part of either.
    int err = 0;
    if (!WriteFileReplacing(path, WriteProfiles(), &err)) {
        fprintf(stderr, "Profiles.dat: cannot write %s: %s\n", path.c_str(), strerror(err));
        return false;
    }
    return true;
}

// ---- profiles and names -----------------------------------------------------------------------

void CProfiles::Normalise() {
    // An index outside the list falls back to the first player, or to -1 when there are none.
    if (m_current < 0 || m_current >= (int)m_profiles.size()) m_current = m_profiles.empty() ? -1 : 0;
}

// Gives the index of the player who has this name, or -1 when it is free, so a result of 0 or more
// means the name is taken.
int CProfiles::UniqueName(const std::string& name) const {
    for (size_t i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i]->name == name) return (int)i;
    return -1;
}

int CProfiles::AddProfile(const char* name, bool timedMode) {
    // The cleaned name is the one compared and stored, so two names that differ only in control
    // characters count as the same.
    std::string clean = CleanName(name);
    if (UniqueName(clean) >= 0) return -1;
    m_profiles.push_back(new CProfile(clean, timedMode));
    return (int)m_profiles.size() - 1;
}

bool CProfiles::DeleteProfile(int index) {
    if (index < 0 || index >= (int)m_profiles.size()) return false;
    // Removing a player listed before the current one moves the others down by one: with 3
    // current, deleting 1 makes the same player number 2. The change is in memory only until a
    // Save.
    if (index < m_current) --m_current;
    delete m_profiles[index];
    m_profiles.erase(m_profiles.begin() + index);
    return true;
}

bool CProfiles::SelectProfile(int index) {
    if (index < 0 || index >= (int)m_profiles.size()) return false;
    m_current = index;
    return true;
}

bool CProfiles::HasProfile(const char* name) const { return name && UniqueName(name) >= 0; }

// Takes the first free number from 1 to 100: with "Spieler1" and "Spieler3" present it gives
// "Spieler2".
std::string CProfiles::MakeDefaultName() const {
    for (int n = 1; n <= 100; ++n) {
        std::string candidate = "Spieler" + std::to_string(n);
        if (UniqueName(candidate) < 0) return candidate;
    }
    return "Spieler1";
}

// Null for any index outside the list, including the -1 of an empty one. The methods for the
// current player rest on this check.
CProfile* CProfiles::GetProfile(int index) const {
    if (index < 0 || index >= (int)m_profiles.size()) return nullptr;
    return m_profiles[index];
}

CProfile* CProfiles::GetCurrentProfile() const { return GetProfile(m_current); }

// The text belongs to the profile, so the pointer must not be kept beyond the profile's life.
const char* CProfiles::GetCurrentName() const {
    const CProfile* p = GetCurrentProfile();
    return p ? p->name.c_str() : "";
}

// ---- level table and progress -----------------------------------------------------------------

int CProfiles::GetCurrentLevel() const {
    const CProfile* p = GetCurrentProfile();
    return p ? p->level : 1;
}

const LevelEntry& CProfiles::CurrentEntry() const { return GetLevelEntry(GetCurrentLevel()); }

// Returns the running match-3 number, not the place in the table. outNumber receives the number
// attribute and is left untouched when the entry is of another kind.
int CProfiles::GetMatch3Level(int* outNumber) const {
    const LevelEntry& e = CurrentEntry();
    if (e.kind != LEVEL_MATCH3) return 0;
    if (outNumber) *outNumber = e.b;
    return e.a;
}

// Here and in the next three getters 0 means that the current entry is of another kind, so
// StartNextActivity can ask them one after the other.
int CProfiles::GetSolitaireLevel() const { return CurrentEntry().kind == LEVEL_SOLITAIRE ? CurrentEntry().a : 0; }
int CProfiles::GetMahjongLevel() const { return CurrentEntry().kind == LEVEL_MAHJONG ? CurrentEntry().a : 0; }
int CProfiles::GetHogLevel() const { return CurrentEntry().kind == LEVEL_HOG ? CurrentEntry().a : 0; }
int CProfiles::GetFtdLevel() const { return CurrentEntry().kind == LEVEL_FTD ? CurrentEntry().a : 0; }

void CProfiles::AdvanceLevel() {
    if (m_levelCount <= 0) return;   // no table, nowhere to go
    CProfile* p = GetCurrentProfile();
    int cur = p ? std::max(p->level, 0) : 1;
    if (p) {
        // Bought extras fade out over the entries instead of ending at once: 40 becomes 20, then
        // 10, 5, 2, 1 and 0, as integer division drops the half.
        p->AddedTime /= 2;
        p->AddedMoves /= 2;
    }
    int next = cur + 1;
    if (next > m_levelCount) {
        // Going past the last entry finishes the game for this player. The 1 set below is normally
        // replaced by a random match-3 entry, as Completed is now set.
        if (p) p->Completed = 1;
        next = 1;
    }

    if (p && p->Completed) {
        // Finished players replay random match-3 levels, avoiding the last ones chosen. With too
        // few match-3 entries the oldest remembered choices are allowed again, one at a time.
        for (int avoid = HISTORY; avoid >= 0; --avoid) {
            std::vector<int> allowed;
            for (int n = 1; n <= m_levelCount; ++n) {
                if (m_levels[n - 1].kind != LEVEL_MATCH3) continue;
                // The newest choice stands first, so a smaller avoid forgets the oldest. With only
                // entries 4 and 9 being match-3 and a history of 4, 9, 4, 9, 4, nothing is allowed
                // until avoid is 1, and then 9 is.
                if (std::find(m_history, m_history + avoid, n) != m_history + avoid) continue;
                allowed.push_back(n);
            }
            if (allowed.empty()) continue;
            int pick = 0;
            // Drawing from the whole table until an allowed entry comes up is done only on the
            // first pass; once the history has been shortened, the pick is made directly from the
            // allowed list.
            if (g_pPyx && avoid == HISTORY) {
                for (int i = 0; i < kMaxDraws && !pick; ++i) {
                    int r = g_pPyx->Random_Int(1, m_levelCount);
                    if (std::find(allowed.begin(), allowed.end(), r) != allowed.end()) pick = r;
                }
            }
            // Without a generator the first allowed entry is taken, so there is always a result
            // here: the list is not empty.
            if (!pick) pick = allowed[g_pPyx ? g_pPyx->Random_Int(0, (int)allowed.size() - 1) : 0];
            next = pick;
            break;
        }
    } else if (p && next >= 10 && next % 5 == 0) {
        // Reached for unfinished players when they arrive at entry 10, 15, 20 and so on. One
        // RandomCoinStatus flag not yet set is chosen and set; when all are set nothing happens.
        std::vector<int> clear;
        for (int i = 0; i < CProfile::FLAGS; ++i)
            if (!p->RandomCoinStatus[i]) clear.push_back(i);
        if (!clear.empty()) {
            int pick = -1;
            for (int i = 0; g_pPyx && i < kMaxDraws && pick < 0; ++i) {
                int r = g_pPyx->Random_Int(0, CProfile::FLAGS - 1);
                // The range test keeps the draw from indexing outside the array whatever the
                // generator returns.
                if (r >= 0 && r < CProfile::FLAGS && !p->RandomCoinStatus[r]) pick = r;
            }
            if (pick < 0) pick = clear[g_pPyx ? g_pPyx->Random_Int(0, (int)clear.size() - 1) : 0];
            p->RandomCoinStatus[pick] = 1;
        }
    }

    // Copied from the far end so that no value is overwritten before it has moved. The history
    // belongs to this object, not to a profile, and WriteProfiles does not store it.
    for (int i = HISTORY - 1; i > 0; --i) m_history[i] = m_history[i - 1];
    m_history[0] = next;
    if (p) p->level = next;
    // This one save also writes what counters have changed in memory since the last one.
    Save();
}

bool CProfiles::IsCompleted() const {
    const CProfile* p = GetCurrentProfile();
    return p && p->Completed != 0;
}

int CProfiles::GetInitStatus() const {
    const CProfile* p = GetCurrentProfile();
    return p ? p->InitStatus : 0;
}

int CProfiles::ClearInitStatus() {
    CProfile* p = GetCurrentProfile();
    if (!p) return 0;
    p->InitStatus = 0;
    Save();
    // The value returned is the status after clearing, so the caller must read the old one
    // beforehand, as the main menu does.
    return p->InitStatus;
}

bool CProfiles::IsOutroShown() const {
    const CProfile* p = GetCurrentProfile();
    return p && p->OutroStatus > 0;
}

// Two uses in one: true marks the profile and returns false, while false only asks whether it is
// marked. The mark is not saved here.
bool CProfiles::WasChallengeMode(bool set) {
    CProfile* p = GetCurrentProfile();
    if (!p) return false;
    if (set) {
        p->WasChallengeMode = 1;
        return false;
    }
    return p->WasChallengeMode != 0;
}

// ---- modes and hints --------------------------------------------------------------------------

bool CProfiles::IsTimedMode() const {
    const CProfile* p = GetCurrentProfile();
    return p && p->TimedMode != 0;
}

bool CProfiles::IsMovesLimitMode() const {
    const CProfile* p = GetCurrentProfile();
    return p && p->MovesLimitMode != 0;
}

void CProfiles::SetTimedMode(bool on) {
    // Saves at once, as do the two setters below. The timed and moves flags are independent here;
    // keeping just one of them set is up to the caller.
    if (CProfile* p = GetCurrentProfile()) {
        p->TimedMode = on ? 1 : 0;
        Save();
    }
}

void CProfiles::SetMovesLimitMode(bool on) {
    if (CProfile* p = GetCurrentProfile()) {
        p->MovesLimitMode = on ? 1 : 0;
        Save();
    }
}

void CProfiles::SetEnabledHints(bool on) {
    if (CProfile* p = GetCurrentProfile()) {
        p->EnabledHints = on ? 1 : 0;
        Save();
    }
}

bool CProfiles::AreHintsOff() const {
    const CProfile* p = GetCurrentProfile();
    // A finished player has hints off whatever EnabledHints says. Without a profile they count as
    // on.
    return p && (p->Completed != 0 || p->EnabledHints == 0);
}

bool CProfiles::GetHintStatus(int n) const {
    const CProfile* p = GetCurrentProfile();
    return p && n >= 0 && n < CProfile::FLAGS && p->hintstatus[n] != 0;
}

void CProfiles::SetHintStatus(int n) {
    CProfile* p = GetCurrentProfile();
    // A number outside the flags is ignored, and the flag reaches the file only with the next
    // Save.
    if (p && n >= 0 && n < CProfile::FLAGS) p->hintstatus[n] = 1;
}

// ---- coins, bought extras, records and counters -----------------------------------------------

int CProfiles::GetCoins() const {
    const CProfile* p = GetCurrentProfile();
    return p ? p->CoinsCount : 0;
}

void CProfiles::SetCoins(int n) {
    // Only the upper end is limited, so a negative amount is stored as given.
    if (CProfile* p = GetCurrentProfile()) p->CoinsCount = std::min(n, kMaxCoins);
}

void CProfiles::AddCoins(int n) {
    if (CProfile* p = GetCurrentProfile()) {
        // Added in 64 bits before the limit: 9990 + 20 gives 9999. A negative n takes coins away,
        // and the result may fall below zero.
        int64_t v = std::min<int64_t>((int64_t)p->CoinsCount + n, kMaxCoins);
        p->CoinsCount = (int32_t)std::max<int64_t>(v, INT32_MIN);
    }
}

int CProfiles::GetTotalCoins() const {
    const CProfile* p = GetCurrentProfile();
    return p ? p->TotalCoinsCount : 0;
}

void CProfiles::AddTotalCoins(int n) {
    if (CProfile* p = GetCurrentProfile()) AddSaturated(p->TotalCoinsCount, n);
}

int CProfiles::GetAddedTime() const {
    const CProfile* p = GetCurrentProfile();
    return p ? p->AddedTime : 0;
}

int CProfiles::GetAddedMoves() const {
    const CProfile* p = GetCurrentProfile();
    return p ? p->AddedMoves : 0;
}

void CProfiles::AddExtraTime() {
    if (CProfile* p = GetCurrentProfile()) {
        AddSaturated(p->AddedTime, 40);
        // Saved at once, here and in AddExtraMoves, so the extra is not lost if the program ends
        // before the next entry.
        Save();
    }
}

void CProfiles::AddExtraMoves() {
    if (CProfile* p = GetCurrentProfile()) {
        AddSaturated(p->AddedMoves, 5);
        Save();
    }
}

bool CProfiles::GetLevelRecord(int n, int* time, int* moves) const {
    const CProfile* p = GetCurrentProfile();
    if (!p || n < 1 || n > CProfile::LEVEL_RECORDS) return false;
    if (time) *time = p->bestTime[n - 1];
    if (moves) *moves = p->bestMoves[n - 1];
    // True when either half has been recorded. The outputs are filled even when both are 0, but
    // stay untouched if there is no profile or n is out of range.
    return p->bestTime[n - 1] != 0 || p->bestMoves[n - 1] != 0;
}

void CProfiles::SetLevelRecord(int n, int time, int moves) {
    CProfile* p = GetCurrentProfile();
    if (!p || n < 1 || n > CProfile::LEVEL_RECORDS) return;
    int32_t& m = p->bestMoves[n - 1];
    int32_t& t = p->bestTime[n - 1];
    // Zero means no record yet. Moves and time are compared separately, so they may come from
    // different games: a record of 90 seconds and 40 moves followed by a game of 80 and 45 becomes
    // 80 and 40.
    if (m == 0 || moves < m) m = moves;
    if (t == 0 || time < t) t = time;
}

double CProfiles::GetTimeInLevel() const {
    const CProfile* p = GetCurrentProfile();
    return p ? p->TimeInLevel : 0.0;
}

// A non-finite frame time would spoil the sum for good.
void CProfiles::AddTimeInLevel(double dt) {
    CProfile* p = GetCurrentProfile();
    // The sum is tested as well as the step, since two finite numbers can overflow to infinity.
    // AddTotalTime does the same.
    if (p && std::isfinite(dt) && std::isfinite(p->TimeInLevel + dt)) p->TimeInLevel += dt;
}

void CProfiles::ResetTimeInLevel() {
    if (CProfile* p = GetCurrentProfile()) p->TimeInLevel = 0.0;
}

void CProfiles::AddTotalTime(double dt) {
    CProfile* p = GetCurrentProfile();
    if (p && std::isfinite(dt) && std::isfinite(p->TotalTime + dt)) p->TotalTime += dt;
}

void CProfiles::AddComboCount(int n) {
    if (CProfile* p = GetCurrentProfile()) AddSaturated(p->ComboCount, n);
}

void CProfiles::CountGreatTiming(bool reset) {
    CProfile* p = GetCurrentProfile();
    if (!p) return;
    if (reset) p->GreatTimingCounter = 0;
    else AddSaturated(p->GreatTimingCounter, 1);
}

void CProfiles::IncBarrelLevelCompleted() {
    if (CProfile* p = GetCurrentProfile()) AddSaturated(p->BarrelLevelCompleted, 1);
}

void CProfiles::IncTotalBonusUsed() {
    if (CProfile* p = GetCurrentProfile()) AddSaturated(p->TotalBonusUsed, 1);
}

void CProfiles::IncOopsHintCount() {
    if (CProfile* p = GetCurrentProfile()) AddSaturated(p->OopsHintCount, 1);
}

void CProfiles::IncHogCompleted() {
    if (CProfile* p = GetCurrentProfile()) AddSaturated(p->HogCompleted, 1);
}

void CProfiles::IncSolitaireCompleted() {
    if (CProfile* p = GetCurrentProfile()) AddSaturated(p->SolitaireCompleted, 1);
}

int CProfiles::GetOopsHintCount() const {
    const CProfile* p = GetCurrentProfile();
    return p ? p->OopsHintCount : 0;
}

bool CProfiles::CountSkippedSolitaire(bool skipped) {
    CProfile* p = GetCurrentProfile();
    if (!p) return false;
    if (skipped) AddSaturated(p->SkipSolitairesCount, 1);
    else p->SkipSolitairesCount = 0;
    // Only an exact 3 gives true, so the question comes on the third skip in a row and not again
    // on the fourth. A played solitaire starts the count over.
    return p->SkipSolitairesCount == 3;
}

void CProfiles::SetSkipSolitairesDecision(bool skip) {
    // The answer is kept in the skip count itself. 10000 is above the limit in
    // AreSolitairesEnabled and turns solitaires off; -10000 leaves them on and puts the count so
    // far below 3 that further skips do not soon bring the question back. Nothing is saved here.
    if (CProfile* p = GetCurrentProfile()) p->SkipSolitairesCount = skip ? 10000 : -10000;
}

bool CProfiles::AreSolitairesEnabled() const {
    const CProfile* p = GetCurrentProfile();
    // Ordinary counts leave solitaires on; the 10000 stored by a yes answer turns them off.
    // Without a profile they are on.
    return !p || p->SkipSolitairesCount < 1001;
}

// The player profiles ("Profiles.dat" in the per-user folder) and the level table
// ("level\levels.xml"): the fixed sequence of activities every player works through.
//
// Every accessor acts on the current profile and is safe without one: queries return a default
// (0, false, level 1, ""), changes do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
    LEVEL_MATCH3 = 0,
    LEVEL_SOLITAIRE = 1,
    LEVEL_MAHJONG = 2,
    LEVEL_HOG = 3,
    LEVEL_FTD = 4,
};

// One entry of the level table. Match-3: a = running match-3 number, b = level file number.
// Other kinds: a = the element's number, b = 0.
struct LevelEntry {
    int32_t kind = 0;
    int32_t a = 0;
    int32_t b = 0;
};

// One player's record. Defaults are those of a new profile; a profile read from "Profiles.dat"
// takes other defaults for some absent attributes (see CProfiles::ReadProfiles).
class CProfile {
public:
    enum {
        ACHIEVEMENTS = 50,
        BUILDINGS = 100,
        LEVEL_RECORDS = 150,     // kept in memory
        STORED_RECORDS = 100,    // written to and read from the file
        FLAGS = 10,              // hintstatus, GhostStatus, RandomCoinStatus
    };

    CProfile(const std::string& name, bool timedMode);

    int32_t TimedMode = 0;
    int32_t EnabledHints = 1;
    int32_t MovesLimitMode = 0;
    int32_t Completed = 0;
    int32_t CoinsCount = 0;
    int32_t achievement[ACHIEVEMENTS] = {};
    int32_t buildings[BUILDINGS] = {};
    int32_t level = 1;
    int32_t TotalBonusUsed = 0;
    int32_t SolitaireCompleted = 0;
    int32_t MahjongCompleted = 0;
    int32_t HogCompleted = 0;
    int32_t InitStatus = 1;
    int32_t ComboCount = 0;
    double TotalTime = 0.0;
    double TimeInLevel = 0.0;
    int32_t SkipSolitairesCount = 0;
    int32_t SkipMahjongCount = 0;
    int32_t AddedTime = 0;
    int32_t AddedMoves = 0;
    int32_t bestMoves[LEVEL_RECORDS] = {};   // level n in entry n-1; 0 = no record
    int32_t bestTime[LEVEL_RECORDS] = {};
    int32_t OopsHintCount = 0;
    int32_t OutroStatus = 0;
    int32_t Status = 0;
    int32_t CityPosition = 0;
    int32_t hintstatus[FLAGS] = {};
    int32_t GreatTimingCounter = 0;
    int32_t BarrelLevelCompleted = 0;
    int32_t WasChallengeMode = 0;
    std::string name;
    int32_t GhostStatus[FLAGS] = {};
    int32_t LastBuilding = 0;
    int32_t RandomCoinStatus[FLAGS] = {};
    int32_t TotalCoinsCount = 0;
    int32_t Season = 0;
    int32_t Clouds = 0;
    int32_t Rain = 0;
    int32_t Snow = 0;
    int32_t Rainbow = 0;
    int32_t Fog = 0;
    int32_t Illumination = 1;
    int32_t CurrentDate = 1;
    int32_t SnowInM3 = 1;
};

class CProfiles {
public:
    enum { MAX_LEVELS = 200, HISTORY = 5 };

    CProfiles();
    ~CProfiles();
    CProfiles(const CProfiles&) = delete;
    CProfiles& operator=(const CProfiles&) = delete;

    // ---- life and files --------------------------------------------------------------------
    // The level table, then "Profiles.dat". True when "Profiles.dat" was read. A file that
    // exists but cannot be read is moved aside ("Profiles.dat.corrupt-<time>"), never overwritten.
    bool Load();
    // "level\levels.xml" through the resource cache; false (table unchanged) when unreadable.
    bool LoadLevelTable();
    // The same from text already in memory.
    bool LoadLevelTableFromText(const char* text);
    // Writes "Profiles.dat" through a temporary file, fsync and rename. Nothing when the list is
    // empty (true). False when the file could not be written (the old one is then untouched).
    bool Save();
    // Full path of "Profiles.dat"; creates the folder.
    std::string GetFilePath();
    // Keeps "Profiles.dat" in `folder` instead of the per-user folder (tests, portable runs).
    void SetFolder(const std::string& folder);
    // Deletes every record; no current profile.
    void Clear();

    // The reader and writer of the file's text. ReadProfiles replaces the list and the current
    // index; false when the text does not parse (the list is then empty).
    bool ReadProfiles(const char* text, size_t size);
    std::string WriteProfiles() const;

    // ---- profiles and names ----------------------------------------------------------------
    // Appends a record; its index, or -1 when the name exists. Does not select, does not save.
    int AddProfile(const char* name, bool timedMode);
    bool DeleteProfile(int index);
    bool SelectProfile(int index);
    bool HasProfile(const char* name) const;
    std::string MakeDefaultName() const;
    const char* GetCurrentName() const;

    int GetProfileCount() const { return (int)m_profiles.size(); }
    CProfile* GetProfile(int index) const;        // null outside the list
    int GetCurrentIndex() const { return m_current; }
    CProfile* GetCurrentProfile() const;          // null without a current profile

    // ---- level table and progress ----------------------------------------------------------
    int GetLevelCount() const { return m_levelCount; }
    // Entry of 1-based level n; the zero entry outside 1..count.
    const LevelEntry& GetLevelEntry(int n) const;
    const LevelEntry* GetLevelTable() const { return m_levels; }

    int GetCurrentLevel() const;
    int GetMatch3Level(int* outNumber = nullptr) const;
    int GetSolitaireLevel() const;
    int GetMahjongLevel() const;
    int GetHogLevel() const;
    int GetFtdLevel() const;
    void AdvanceLevel();
    bool IsCompleted() const;
    int GetInitStatus() const;
    int ClearInitStatus();
    bool IsOutroShown() const;
    bool WasChallengeMode(bool set);

    // ---- modes and hints -------------------------------------------------------------------
    bool IsTimedMode() const;
    bool IsMovesLimitMode() const;
    void SetTimedMode(bool on);
    void SetMovesLimitMode(bool on);
    void SetEnabledHints(bool on);
    bool AreHintsOff() const;
    bool GetHintStatus(int n) const;
    void SetHintStatus(int n);

    // ---- coins, bought extras, records and counters ----------------------------------------
    int GetCoins() const;
    void SetCoins(int n);
    void AddCoins(int n);
    int GetTotalCoins() const;
    void AddTotalCoins(int n);
    int GetAddedTime() const;
    int GetAddedMoves() const;
    void AddExtraTime();
    void AddExtraMoves();
    bool GetLevelRecord(int n, int* time, int* moves) const;
    void SetLevelRecord(int n, int time, int moves);
    double GetTimeInLevel() const;
    void AddTimeInLevel(double dt);
    void ResetTimeInLevel();
    void AddTotalTime(double dt);
    void AddComboCount(int n);
    void CountGreatTiming(bool reset);
    void IncBarrelLevelCompleted();
    void IncTotalBonusUsed();
    void IncOopsHintCount();
    void IncHogCompleted();
    void IncSolitaireCompleted();
    int GetOopsHintCount() const;
    bool CountSkippedSolitaire(bool skipped);
    void SetSkipSolitairesDecision(bool skip);
    bool AreSolitairesEnabled() const;

    // The last five levels chosen by AdvanceLevel, most recent first (-1 = none).
    const int* GetHistory() const { return m_history; }

private:
    const LevelEntry& CurrentEntry() const;
    int UniqueName(const std::string& name) const;   // index of a record with exactly this name, or -1
    void Normalise();

    LevelEntry m_levels[MAX_LEVELS];
    int m_levelCount = 0;
    int m_current = -1;
    int m_history[HISTORY];
    std::vector<CProfile*> m_profiles;
    std::string m_folder;   // override of the per-user folder, ends with '/'
    bool m_keepFile = false;   // an unreadable file could not be moved aside: never write over it
};

extern CProfiles* g_pProfiles;

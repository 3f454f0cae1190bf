// Ini files with the semantics of the Windows profile functions: sections and keys matched
// ignoring ASCII case, values trimmed of blanks (and one pair of surrounding quotes), lines the
// reader does not understand kept as they are when the file is written back. Numbers are read
// and written in the C locale whatever the process locale is. Save replaces the file atomically
// (temporary file, flush, rename), so a crash never leaves a torn file.
#pragma once

#include <string>
#include <vector>

// Replaces the file at `path` with `text` the way every per-user file is written: into the fixed
// temporary `path` + ".tmp" (mode 0600, never through a link), flushed, renamed over the old
// file, then the folder flushed so that the rename itself is on the disk. A crash leaves the old
// file or the new one and at most that one temporary, which the next save takes over. False
// (temporary removed, old file untouched, errno in *error when given) on failure.
bool WriteFileReplacing(const std::string& path, const std::string& text, int* error = nullptr);

class IniFile {
public:
    IniFile() {}

    // Reads the file. A missing or unreadable file gives an empty ini and false.
    bool Load(const std::string& path);
    // Parses text already in memory (lines end in LF or CR LF).
    void Parse(const std::string& text);
    // Writes the whole ini to `path` with WriteFileReplacing. False on failure (the old file is
    // then untouched).
    bool Save(const std::string& path) const;
    std::string ToText() const;

    // True and the trimmed value when section and key exist.
    bool Get(const char* section, const char* key, std::string* value) const;
    std::string GetString(const char* section, const char* key, const char* def) const;
    // A missing or empty value gives the default; otherwise the leading decimal integer
    // (0 when the value has none; clamped to the int range).
    int GetInt(const char* section, const char* key, int def) const;
    // The same with a leading decimal floating-point number.
    float GetFloat(const char* section, const char* key, float def) const;

    void SetString(const char* section, const char* key, const char* value);
    void SetInt(const char* section, const char* key, int value);       // "%d"
    void SetFloat(const char* section, const char* key, float value);   // "%f", C locale

    // The number parsers used by the getters, for callers that hold a value as text.
    static int LeadingInt(const std::string& s);
    static float LeadingFloat(const std::string& s);
    static std::string FormatFloat(float value);

private:
    std::vector<std::string> m_lines;   // the file's lines without their line ends

    int FindSection(const char* section) const;                 // line index of the header, -1
    int FindKey(int sectionLine, const char* key, std::string* value) const;
};

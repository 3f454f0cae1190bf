// Ini files with Windows profile semantics, read and written in the C locale.
#include "engine/IniFile.h"

#include "engine/platform/Files.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <strings.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A fixed set of characters, so the answer cannot change with the process locale as that of
// isspace can.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a])) ++a;
    while (b > a && IsBlank(s[b - 1])) --b;
    // For an all-blank string a has reached b, so the result is empty.
    return s.substr(a, b - a);
}

// A null name compares as an empty one, so a null section matches a "[]" header.
bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b ? b : "") == 0; }

// "[name]" (blanks allowed around) gives true and the trimmed name.
bool SectionHeader(const std::string& line, std::string* name) {
    std::string t = Trim(line);
    if (t.size() < 2 || t[0] != '[') return false;
    // The first ']' ends the name and the rest of the line is ignored: "[a] ; note" gives "a".
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    *name = Trim(t.substr(1, close - 1));
    return true;
}

// "key = value" gives true, the trimmed key and the trimmed value (one pair of surrounding
// quotes removed). Comment lines (';') are not keys.
bool KeyLine(const std::string& line, std::string* key, std::string* value) {
    std::string t = Trim(line);
    // A '[' line that lacks its ']' is therefore neither header nor key, and stays in m_lines as
    // plain text.
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    // Only the first '=' separates, so "a=b=c" gives the key "a" and the value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(t.substr(0, eq));
    std::string v = Trim(t.substr(eq + 1));
    // The size test keeps a lone quote from counting as both ends of a pair. Blanks inside the
    // quotes survive, since trimming came first.
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
    *value = v;
    return true;
}

}  // namespace

bool IniFile::Load(const std::string& path) {
    m_lines.clear();
    uint32_t size = 0;
    char* data = static_cast<char*>(plat::ReadWholeFile(path, &size));
    if (!data) return false;
    // Built from data and size, so the buffer needs no terminator and zero bytes do not cut the
    // text short.
    Parse(std::string(data, size));
    free(data);
    return true;
}

void IniFile::Parse(const std::string& text) {
    m_lines.clear();
    size_t pos = 0;
    // A final line end adds no empty line: "a\nb" and "a\nb\n" both give two lines.
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        m_lines.push_back(line);
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
}

// Each line gets a bare LF, so CR LF input comes back with LF, and a last line without an end
// gains one.
std::string IniFile::ToText() const {
    std::string out;
    for (const std::string& l : m_lines) {
        out += l;
        out += '\n';
    }
    return out;
}

bool WriteFileReplacing(const std::string& path, const std::string& text, int* error) {
    // Same folder as the target, because rename cannot cross file systems.
    const std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = errno;
        return false;
    }
    bool ok = true;
    const char* p = text.data();
    size_t left = text.size();
    while (ok && left > 0) {
        // write may take only part of the text; p and left then advance by what was taken and the
        // loop goes on.
        ssize_t w = write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        p += w;
        left -= size_t(w);
    }
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // incomplete data.
    if (ok && fsync(fd) != 0) ok = false;
    // Kept now because close and unlink below may overwrite errno.
    int err = errno;
    // A close error counts only when nothing failed earlier, so the first failure is the one
    // reported.
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        if (error) *error = err;
        return false;
    }
    const size_t slash = path.rfind('/');
    // The slash is kept so that "/x.ini" gives "/" and not an empty path.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // From here the new file is already in place, so a failed folder flush does not change the
    // result.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool IniFile::Save(const std::string& path) const { return WriteFileReplacing(path, ToText()); }

// The first matching header wins; a later section of the same name is not searched.
int IniFile::FindSection(const char* section) const {
    std::string name;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (SectionHeader(m_lines[i], &name) && SameName(name, section)) return int(i);
    return -1;
}

// Searches from below the header to the next header of whatever name. The first matching key wins,
// and *value is written only on a match.
int IniFile::FindKey(int sectionLine, const char* key, std::string* value) const {
    std::string k, v, name;
    for (size_t i = size_t(sectionLine) + 1; i < m_lines.size(); ++i) {
        if (SectionHeader(m_lines[i], &name)) break;
        if (KeyLine(m_lines[i], &k, &v) && SameName(k, key)) {
            if (value) *value = v;
            return int(i);
        }
    }
    return -1;
}

bool IniFile::Get(const char* section, const char* key, std::string* value) const {
    int s = FindSection(section);
    return s >= 0 && FindKey(s, key, value) >= 0;
}

std::string IniFile::GetString(const char* section, const char* key, const char* def) const {
    std::string v;
    // A key that exists with an empty value returns "", not the default, unlike GetInt and
    // GetFloat.
    if (Get(section, key, &v)) return v;
    return def ? def : "";
}

int IniFile::LeadingInt(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // The cap is one above INT_MAX so that "-2147483648" still reaches INT_MIN exactly;
        // without a minus sign the clamp below brings it down to 2147483647.
        if (v > 1LL + INT_MAX) v = 1LL + INT_MAX;   // saturate, never overflow
    }
    if (neg) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return int(v);
}

float IniFile::LeadingFloat(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    // from_chars accepts a leading '-' but not a '+', so the plus is skipped here.
    if (i < s.size() && s[i] == '+') ++i;
    // Stays 0 when from_chars finds no number.
    float v = 0.0f;
    // from_chars ignores the process locale: "1.5" reads the same under any LC_NUMERIC.
    std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    return v;
}

std::string IniFile::FormatFloat(float value) {
    // The largest float has 39 digits before the point; with sign, point and six decimals that is
    // 47 characters.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, double(value), std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return "0.000000";
    return std::string(buf, r.ptr);
}

int IniFile::GetInt(const char* section, const char* key, int def) const {
    std::string v;
    if (!Get(section, key, &v) || v.empty()) return def;
    return LeadingInt(v);
}

float IniFile::GetFloat(const char* section, const char* key, float def) const {
    std::string v;
    if (!Get(section, key, &v) || v.empty()) return def;
    return LeadingFloat(v);
}

void IniFile::SetString(const char* section, const char* key, const char* value) {
    // A null section or key changes nothing, while a null value is stored as an empty one.
    if (!section || !key) return;
    // Line breaks would split the entry into lines of their own.
    std::string v = value ? value : "";
    for (char& c : v)
        if (c == '\n' || c == '\r') c = ' ';
    std::string line = std::string(key) + "=" + v;
    int s = FindSection(section);
    if (s < 0) {
        // A blank line sets the new section apart, unless the ini is empty or already ends in one.
        if (!m_lines.empty() && !Trim(m_lines.back()).empty()) m_lines.push_back("");
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(line);
        return;
    }
    int k = FindKey(s, key, nullptr);
    if (k >= 0) {
        // Replaced in place, so the order of lines holds, but the key takes the caller's spelling
        // and the old spacing and quotes go.
        m_lines[size_t(k)] = line;
        return;
    }
    // After the section's last non-blank line.
    size_t end = size_t(s) + 1;
    std::string name;
    // Starts at the header, so a section without entries gets the line directly below it. With
    // "[a]", "x=1", "", "[b]" it ends at 1 and the new line goes in at index 2, before the blank
    // line.
    size_t lastUsed = size_t(s);
    for (; end < m_lines.size() && !SectionHeader(m_lines[end], &name); ++end)
        if (!Trim(m_lines[end]).empty()) lastUsed = end;
    m_lines.insert(m_lines.begin() + long(lastUsed) + 1, line);
}

void IniFile::SetInt(const char* section, const char* key, int value) {
    SetString(section, key, std::to_string(value).c_str());
}

// Six decimals are stored, so 0.0000001 is written as "0.000000" and reads back as 0.
void IniFile::SetFloat(const char* section, const char* key, float value) {
    SetString(section, key, FormatFloat(value).c_str());
}

// The ini module: Windows profile semantics, C locale, atomic writes.
#include "engine/IniFile.h"
#include "engine/pyx.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// Checks ini reading and writing at two levels: IniFile alone, on text in memory and on disk, then
// the engine's Ini_ calls, which work on the file named by the PYX_INIFILE state. Text goes in by
// Parse or Load, is changed by the Set calls, and comes back by the getters, ToText or Save.
// ReadAll and WriteAll open files in binary, so line ends are compared byte for byte. Tests that
// touch the disk work in a folder from TestTempDir.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// The stream is a temporary that is closed at the end of the statement, so the file is complete
// before the caller loads it.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
}  // namespace

TEST(Ini, ReadTable) {
    IniFile ini;
    // The text mixes CRLF and LF line ends on purpose. A value such as "99" only compares equal if
    // the carriage return is taken off with the line end.
    ini.Parse(
        "; a comment line=with an equals sign\r\n"
        "[Audio]\r\n"
        "SoundVol=99\r\n"
        "  musicvol =  62  \r\n"
        "Quoted = \"  spaced  \"\r\n"
        "Empty=\r\n"
        "Letters=abc\r\n"
        "Mixed=12abc\r\n"
        "Neg=-7\r\n"
        "Huge=99999999999\r\n"
        "Float=2.5e1x\r\n"
        "Dup=first\r\n"
        "Dup=second\r\n"
        "not a key line\r\n"
        "[ graphics ]\n"
        "Fullscreen=5\n"
        "[Audio]\n"
        "Late=in the second Audio section\n");
    struct Case {
        const char* section;
        const char* key;
        const char* str;    // GetString with default "def"
        int integer;        // GetInt with default -1
    };
    // Each row is read as text and as a number. The defaults "def" and -1 tell an absent key from
    // one that holds no number: Missing gives -1, while Letters is there and gives 0.
    const Case cases[] = {
        {"Audio", "SoundVol", "99", 99},
        {"AUDIO", "soundvol", "99", 99},              // names ignore case
        {"Audio", "MusicVol", "62", 62},              // key and value trimmed
        {"Audio", "Quoted", "  spaced  ", 0},         // one pair of quotes taken off
        {"Audio", "Empty", "", -1},                   // empty value: the default for numbers
        {"Audio", "Letters", "abc", 0},               // no leading digits: 0, not the default
        {"Audio", "Mixed", "12abc", 12},
        {"Audio", "Neg", "-7", -7},
        {"Audio", "Huge", "99999999999", 2147483647}, // clamped, never wraps
        {"Audio", "Dup", "first", 0},              // the first of equal keys
        {"Graphics", "Fullscreen", "5", 5},           // section name trimmed
        {"Audio", "Late", "def", -1},                 // the first section of a name is the one read
        {"Audio", "Missing", "def", -1},
        {"Nowhere", "SoundVol", "def", -1},
        {"Audio", "; a comment line", "def", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.GetString(c.section, c.key, "def"), c.str) << c.section << "/" << c.key;
        EXPECT_EQ(ini.GetInt(c.section, c.key, -1), c.integer) << c.key;
    }
    // The exponent counts and reading stops at the first character that does not fit: "2.5e1x" is
    // 2.5 times 10, so 25.
    EXPECT_FLOAT_EQ(ini.GetFloat("Audio", "Float", -1.0f), 25.0f);
    EXPECT_FLOAT_EQ(ini.GetFloat("Audio", "Letters", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(ini.GetFloat("Audio", "Missing", -1.0f), -1.0f);
}

TEST(Ini, WritesKeepOtherLinesAndReplaceInPlace) {
    IniFile ini;
    ini.Parse("; settings\n[Audio]\nSoundVol=10\n\n[Graphics]\nFullscreen=0\n# kept as is\n");
    // The lookup ignores case, but the line is rewritten with the caller's spelling of the key.
    // The section header keeps its own, so [Audio] stays while SoundVol becomes SOUNDVOL.
    ini.SetInt("audio", "SOUNDVOL", 99);          // replaces the existing entry
    // The new line has to go before the blank line that parts [Audio] from [Graphics], not after
    // it.
    ini.SetInt("Audio", "MusicVol", 62);          // new key: after the section's last entry
    ini.SetString("Profiles", "Last", "Ann");     // new section at the end
    // Graphics is no longer the last section here, so the entry must be inserted in the middle. It
    // lands after the "# kept as is" comment, which belongs to that section's lines.
    ini.SetString("Graphics", "Name", "two\nlines");   // a line break cannot split the entry
    // Comparing the whole text also catches lost comments, moved lines and missing blank lines,
    // which the getters would not show.
    EXPECT_EQ(ini.ToText(),
              "; settings\n[Audio]\nSOUNDVOL=99\nMusicVol=62\n\n[Graphics]\nFullscreen=0\n# kept as is\n"
              "Name=two lines\n\n[Profiles]\nLast=Ann\n");
    EXPECT_EQ(ini.GetInt("Audio", "SoundVol", 0), 99);
}

TEST(Ini, NumbersUseTheCLocaleWhateverTheProcessLocale) {
    // A null locale only asks for the current one. The answer is copied into a string because
    // later setlocale calls may overwrite the buffer it points to.
    const char* old = setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // A name that is not installed gives null and changes nothing, so the second spelling is tried
    // only when the first fails.
    bool german = setlocale(LC_NUMERIC, "de_DE.UTF-8") || setlocale(LC_NUMERIC, "de_DE");
    IniFile ini;
    ini.SetFloat("S", "F", 1.5f);
    // Going through text and back tests both directions: a German decimal comma would write
    // "1,500000", or stop the reading at the point.
    ini.Parse(ini.ToText());
    EXPECT_EQ(ini.GetString("S", "F", ""), "1.500000");
    EXPECT_FLOAT_EQ(ini.GetFloat("S", "F", 0.0f), 1.5f);
    ini.SetFloat("S", "N", -0.25f);
    EXPECT_EQ(ini.GetString("S", "N", ""), "-0.250000");
    // The locale belongs to the whole process, so it is put back before other tests run.
    setlocale(LC_NUMERIC, saved.c_str());
    if (!german) GTEST_LOG_(INFO) << "no German locale installed: checked in the C locale only";
}

TEST(Ini, SaveReplacesTheFileAtomically) {
    std::string dir = TestTempDir("ini_save");
    std::string path = dir + "/Settings.dat";
    WriteAll(path, "[Audio]\r\nSoundVol=1\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.Load(path));
    ini.SetInt("Audio", "SoundVol", 42);
    ASSERT_TRUE(ini.Save(path));
    // The file was read with CRLF line ends and is written with LF alone.
    EXPECT_EQ(ReadAll(path), "[Audio]\nSoundVol=42\n");
    // Nothing is left beside it.
    int files = 0;
    // Each regular file adds one, so a temporary file left behind by the save would make the count
    // 2.
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // A folder that does not exist: the save fails and reports it.
    EXPECT_FALSE(ini.Save(dir + "/no/such/folder/Settings.dat"));

    // A missing file loads as empty and says so.
    IniFile missing;
    EXPECT_FALSE(missing.Load(dir + "/absent.dat"));
    EXPECT_EQ(missing.GetInt("Audio", "SoundVol", 7), 7);
}

TEST(Ini, ParserHelpers) {
    // The last value is one below the smallest int and is clamped to it. That limit is written as
    // a subtraction because 2147483648 does not fit in an int.
    const std::pair<const char*, int> ints[] = {{"42", 42}, {"  +8", 8}, {"-0", 0}, {"x1", 0}, {"-2147483649", -2147483647 - 1}};
    for (const auto& c : ints) EXPECT_EQ(IniFile::LeadingInt(c.first), c.second) << c.first;
    EXPECT_FLOAT_EQ(IniFile::LeadingFloat("3.25abc"), 3.25f);
    EXPECT_FLOAT_EQ(IniFile::LeadingFloat("+.5"), 0.5f);
    EXPECT_FLOAT_EQ(IniFile::LeadingFloat("abc"), 0.0f);
}

TEST(EngineIni, WithoutAnIniFileSettersDoNothingAndGettersGiveDefaults) {
    PYX* pyx = pyxCreate(PYX_VERSION);
    ASSERT_NE(pyx, nullptr);
    pyx->System_SetStateString(PYX_INIFILE, nullptr);
    std::string dir = TestTempDir("engine_ini_none");
    std::string cwd = std::filesystem::current_path().string();
    // The test moves into an empty folder, so a file made under a relative name would show up
    // there.
    std::filesystem::current_path(dir);
    pyx->Ini_SetInt("S", "K", 5);
    pyx->Ini_SetString("S", "T", "x");
    pyx->Ini_SetFloat("S", "F", 1.0f);
    // An EXPECT goes on after a failure, so the working folder is still restored on the next line.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::current_path(cwd);
    EXPECT_EQ(pyx->Ini_GetInt("S", "K", 9), 9);
    EXPECT_FLOAT_EQ(pyx->Ini_GetFloat("S", "F", 2.5f), 2.5f);
    EXPECT_STREQ(pyx->Ini_GetString("S", "T", "def"), "def");
    pyx->Release();
}

TEST(EngineIni, ReadsAndWritesTheIniFile) {
    PYX* pyx = pyxCreate(PYX_VERSION);
    ASSERT_NE(pyx, nullptr);
    std::string path = TestTempDir("engine_ini") + "/game.ini";
    WriteAll(path, "[Game]\nLetters=abc\nEmpty=\nLong=" + std::string(300, 'L') + "\n");
    pyx->System_SetStateString(PYX_INIFILE, path.c_str());
    pyx->Ini_SetInt("Game", "Level", 12);
    pyx->Ini_SetFloat("Game", "Speed", 0.5f);
    pyx->Ini_SetString("Other", "Name", "Bea");
    EXPECT_EQ(pyx->Ini_GetInt("game", "level", 0), 12);
    EXPECT_EQ(pyx->Ini_GetInt("Game", "Letters", 3), 0);   // no leading digits: 0, not the default
    EXPECT_EQ(pyx->Ini_GetInt("Game", "Empty", 3), 3);
    EXPECT_FLOAT_EQ(pyx->Ini_GetFloat("Game", "Speed", 0.0f), 0.5f);
    EXPECT_STREQ(pyx->Ini_GetString("Other", "Name", ""), "Bea");
    EXPECT_EQ(strlen(pyx->Ini_GetString("Game", "Long", "")), 255u);   // the engine's buffer holds 255
    // The 300 letters are all still in the file: the limit of 255 applies to what the getter
    // returns, not to what is kept. The file is read before Release, so the setters must already
    // have written it.
    EXPECT_EQ(ReadAll(path), "[Game]\nLetters=abc\nEmpty=\nLong=" + std::string(300, 'L') +
                                 "\nLevel=12\nSpeed=0.500000\n\n[Other]\nName=Bea\n");
    pyx->System_SetStateString(PYX_INIFILE, nullptr);
    pyx->Release();
}

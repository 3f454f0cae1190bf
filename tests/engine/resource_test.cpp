// Resource_Load and friends: the data pack first, then plain files beside the program.
#include "engine/CDataPack.h"
#include "engine/PYX_Impl.h"
#include "engine/PackFormat.h"
#include "tests/support/FakePyx.h"

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Creates missing parent folders first. The temporary stream closes at the end of its statement,
// so the file is complete on return, and binary mode keeps the bytes as given.
void WriteAll(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An engine instance whose program folder is a fresh temporary folder, with a pack in it.
class ResourceTest : public ::testing::Test {
protected:
    // Points the engine's program folder and the global pack pointer at this test's own folder and
    // pack, keeping the old values for TearDown. The pack is still closed at this point; a test
    // that wants packed data calls WritePack.
    void SetUp() override {
        pyx = static_cast<PYX_Impl*>(pyxCreate(PYX_VERSION));
        ASSERT_NE(pyx, nullptr);
        dir = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        savedApp = pyx->szAppPath;
        pyx->szAppPath = dir + "/";
        savedPack = g_pDataPack;
        g_pDataPack = &pack;
    }
    // The global pointer must be put back before the fixture goes, as it points at a member of it.
    // Release comes last because pyx is still needed to restore the path.
    void TearDown() override {
        g_pDataPack = savedPack;
        pyx->szAppPath = savedApp;
        pyx->Release();
    }
    // Open takes no path, so the built pack has to lie in the program folder as data.bin before it
    // is called.
    void WritePack(const std::vector<packfmt::WriterEntry>& entries) {
        std::string bytes, error;
        ASSERT_TRUE(packfmt::BuildPack(entries, &bytes, &error)) << error;
        WriteAll(dir + "/data.bin", bytes);
        ASSERT_TRUE(pack.Open());
    }
    // Copies by the reported size, so zero bytes inside a resource survive, and frees the engine's
    // block. A failed load gives "<null>", which keeps it apart from an empty resource.
    std::string Load(const char* name) {
        uint32_t size = 0;
        char* p = static_cast<char*>(pyx->Resource_Load(name, &size));
        if (!p) return "<null>";
        std::string s(p, size);
        pyx->Resource_Free(p);
        return s;
    }

    PYX_Impl* pyx = nullptr;
    std::string dir, savedApp;
    CDataPack pack;
    CDataPack* savedPack = nullptr;
};

}  // namespace

TEST_F(ResourceTest, PackBeforePlainFilesAndPlainFilesAsFallback) {
    WriteAll(dir + "/graph/cursor.png", "plain cursor");
    WriteAll(dir + "/graph/only_plain.png", "plain only");
    // cursor.png exists in both places with different text, so the loaded text tells which source
    // answered.
    WritePack({{"graph\\cursor.png", "packed cursor"}, {"Hints\\a.xml", "packed hint"}});

    struct Case {
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {"graph\\cursor.png", "packed cursor"},      // the pack wins over the plain file
        {"graph\\only_plain.png", "plain only"},     // missing from the pack: the plain file
        {"graph/cursor.png", "plain cursor"},         // the pack matches exact bytes only
        {"GRAPH\\CURSOR.PNG", "plain cursor"},        // ...and exact case; the disk ignores case
        {"Hints\\a.xml", "packed hint"},
        {"hints\\a.xml", "<null>"},                   // no plain file of that name either
        {"nothing.txt", "<null>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.name), c.want) << c.name;
}

TEST_F(ResourceTest, AbsoluteNamesAreNeitherPackedNorPlainFiles) {
    std::string abs = dir + "/abs.txt";
    WriteAll(abs, "from disk");
    // Both names really are in the pack, and the first is on disk too, so a null result means the
    // name was refused and not merely missing.
    WritePack({{abs, "from pack"}, {"C:\\x.txt", "drive in pack"}});
    EXPECT_EQ(Load(abs.c_str()), "<null>");
    EXPECT_EQ(Load("C:\\x.txt"), "<null>");   // a drive letter never looks into the pack
}

// Data names come from data files: the plain files they reach are those of the game folder.
TEST_F(ResourceTest, PlainFilesOnlyInsideTheGameFolder) {
    WriteAll(dir + "/secret.txt", "outside");
    const std::string game = dir + "/game";
    // Moves the program folder one level down, which leaves secret.txt just outside it: a name
    // that managed to climb would find a real file. TearDown restores the path saved in SetUp, not
    // this one.
    pyx->szAppPath = game + "/";
    WriteAll(game + "/a.txt", "a");
    WriteAll(game + "/a..b.txt", "dots in a name");
    WriteAll(game + "/sub/b.txt", "b");
    // Three dots are an ordinary folder name. Only a component that is exactly ".." is refused, so
    // a search for ".." anywhere in the name would be too strict.
    WriteAll(game + "/sub/.../c.txt", "three dots");
    struct Case {
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {"sub\\b.txt", "b"},
        {"sub/b.txt", "b"},
        {"a..b.txt", "dots in a name"},
        {"sub\\...\\c.txt", "three dots"},
        {"..\\secret.txt", "<null>"},
        {"sub\\..\\..\\secret.txt", "<null>"},
        {"sub/../a.txt", "<null>"},              // inside after all, but no name climbs
        {"hog\\../../../../etc/passwd", "<null>"},
        {"..", "<null>"},
        {"sub\\\\b.txt", "<null>"},                // an empty component
        {"sub//b.txt", "<null>"},
        {"sub\\", "<null>"},
        {"", "<null>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.name), c.want) << c.name;
    // The file exists at this absolute path, so the null comes from the rule and not from a miss.
    EXPECT_EQ(Load((dir + "/secret.txt").c_str()), "<null>");
    EXPECT_EQ(Load("/etc/passwd"), "<null>");
    // The refusal says why; a plain miss is left for its caller to report.
    EXPECT_EQ(Load("..\\secret.txt"), "<null>");
    EXPECT_NE(std::string(pyx->System_GetErrorMessage()).find("without \"..\""), std::string::npos)
        << pyx->System_GetErrorMessage();
}

TEST_F(ResourceTest, CaseInsensitiveFallbackPerComponent) {
    // All four components differ in case from the name asked for below, so folders as well as the
    // file must be matched that way.
    WriteAll(dir + "/Graph/M3/Border/Board_Def.xml", "board");
    WriteAll(dir + "/level/001.xml", "exact");
    // Two names differing only in case need a case-sensitive file system; on another one this
    // would overwrite the first file.
    WriteAll(dir + "/level/001.XML", "other case");
    EXPECT_EQ(Load("graph\\m3\\border\\board_def.xml"), "board");
    EXPECT_EQ(Load("level\\001.xml"), "exact");   // an exact match is always taken first
    EXPECT_EQ(Load("level\\001.XML"), "other case");
    EXPECT_EQ(Load("graph\\m3\\missing.xml"), "<null>");
}

TEST_F(ResourceTest, FailureLeavesTheErrorText) {
    // An arbitrary value that shows whether a failed load writes to the caller's size; it must
    // not.
    uint32_t size = 77;
    EXPECT_EQ(pyx->Resource_Load("sound\\none.ogg", &size), nullptr);
    EXPECT_EQ(size, 77u);
    EXPECT_STREQ(pyx->System_GetErrorMessage(), "Can't load resource: sound\\none.ogg");
    // The size pointer may be left out, and a null name fails quietly, as does freeing null on the
    // next line.
    EXPECT_EQ(pyx->Resource_Load(nullptr), nullptr);
    pyx->Resource_Free(nullptr);
}

TEST_F(ResourceTest, ClosedPackFallsBackToPlainFiles) {
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end. The directory it announces is far longer than the four-byte file, so Open must fail.
    WriteAll(dir + "/data.bin", std::string("\x00\x00\x10\x00", 4));   // directory length 0x100000
    EXPECT_FALSE(pack.Open());
    WriteAll(dir + "/a.txt", "plain");
    EXPECT_EQ(Load("a.txt"), "plain");
}

TEST_F(ResourceTest, MakePath) {
    EXPECT_EQ(std::string(pyx->Resource_MakePath()), dir + "/");
    // Backslashes become slashes, and a path with no file behind it is still returned, in the case
    // it was given.
    EXPECT_EQ(std::string(pyx->Resource_MakePath("logo\\a/b.png")), dir + "/logo/a/b.png");
    // A name that starts with a slash is not put under the program folder.
    EXPECT_EQ(std::string(pyx->Resource_MakePath("/etc\\x")), "/etc/x");
    WriteAll(dir + "/Links.TXT", "");
    // Where a file matches in another case, the path carries the spelling found on disk, so it can
    // be opened directly.
    EXPECT_EQ(std::string(pyx->Resource_MakePath("links.txt")), dir + "/Links.TXT");

    wchar_t* w = pyx->Resource_MakePathW(L"");
    EXPECT_EQ(std::wstring(w), plat::Utf8ToWide(dir + "/"));
    // The wide variant hands out an array the caller must delete[]; the narrow results above are
    // not freed by the caller.
    delete[] w;
    w = pyx->Resource_MakePathW(L"sub\\Settings.dat");
    EXPECT_EQ(std::wstring(w), plat::Utf8ToWide(dir + "/sub/Settings.dat"));
    delete[] w;
}

TEST_F(ResourceTest, EnumeratesFilesAndFoldersInNameOrder) {
    WriteAll(dir + "/logo/b.png", "x");
    WriteAll(dir + "/logo/A.PNG", "x");
    WriteAll(dir + "/logo/c.jpg", "x");
    WriteAll(dir + "/logo/sub.png/inner", "x");   // a folder whose name matches
    WriteAll(dir + "/logo/z/inner", "x");
    std::vector<std::string> files;
    // A call with a pattern starts a search and calls without one continue it until null. Names
    // are copied into strings at once, so the list does not depend on the returned pointer staying
    // valid. c.jpg fails the pattern and sub.png is a folder.
    for (char* n = pyx->Resource_EnumFiles("Logo\\*.png"); n; n = pyx->Resource_EnumFiles()) files.push_back(n);
    EXPECT_EQ(files, (std::vector<std::string>{"A.PNG", "b.png"}));
    EXPECT_EQ(pyx->Resource_EnumFiles(), nullptr);   // the search is over

    std::vector<std::string> folders;
    for (char* n = pyx->Resource_EnumFolders("logo\\*"); n; n = pyx->Resource_EnumFolders()) folders.push_back(n);
    // Files are left out although "*" matches them, and so are the "." and ".." entries.
    EXPECT_EQ(folders, (std::vector<std::string>{"sub.png", "z"}));

    EXPECT_EQ(pyx->Resource_EnumFiles("nofolder\\*.png"), nullptr);
}

TEST_F(ResourceTest, ZipPacksOpenThroughTheUnscramblingReader) {
    // A real zip, scrambled byte by byte as the pack reader expects.
    std::string plainZip = dir + "/plain.zip";
    zipFile z = zipOpen(plainZip.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(zipOpenNewFileInZip(z, "a.txt", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(z, "hello", 5), ZIP_OK);
    // The entry must be closed before the archive, and zipClose writes the zip's central
    // directory, so the file can be read back only after both.
    zipCloseFileInZip(z);
    zipClose(z, nullptr);
    std::ifstream in(plainZip, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    packfmt::Scramble(reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size());
    WriteAll(dir + "/extra.pak", bytes);

    EXPECT_FALSE(pyx->Resource_AttachPack("plain.zip"));   // not scrambled: not a pack
    EXPECT_FALSE(pyx->Resource_AttachPack("missing.pak"));
    // The second argument is optional; the later calls leave it out for the same file.
    EXPECT_TRUE(pyx->Resource_AttachPack("extra.pak", "secret"));
    EXPECT_FALSE(pyx->Resource_AttachPack("EXTRA.PAK"));   // names compare upper-cased
    // Removing the pack frees its name, so the attach that was refused a moment ago now works.
    // RemoveAllPacks does the same below, and its last call leaves nothing attached for later
    // tests.
    pyx->Resource_RemovePack("extra.pak");
    EXPECT_TRUE(pyx->Resource_AttachPack("extra.pak"));
    pyx->Resource_RemoveAllPacks();
    EXPECT_TRUE(pyx->Resource_AttachPack("extra.pak"));
    pyx->Resource_RemoveAllPacks();
}

TEST(StringToWide, Windows1252) {
    EXPECT_EQ(StringToWide("abc"), L"abc");
    // These bytes separate Windows-1252 from Latin-1: 0x80 becomes the euro sign U+20AC and 0x9F
    // becomes U+0178, while 0xE9 is the same in both.
    EXPECT_EQ(StringToWide("\x80\xE9\x9F"), std::wstring(L"\u20AC\u00E9\u0178"));
    // Windows-1252 assigns no character to 0x81, so it passes through with its own value.
    EXPECT_EQ(StringToWide("\x81"), std::wstring(1, wchar_t(0x81)));
    EXPECT_EQ(StringToWide(nullptr), L"");
}

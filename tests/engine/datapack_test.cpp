// The data pack reader against packs written by packdata's writer code.
#include "engine/CDataPack.h"
#include "engine/PackFormat.h"
#include "tools/packdata/PackFolders.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using packfmt::RawEntry;

namespace {

// The temporary stream is destroyed at the end of its statement, which flushes and closes the
// file, so the path returned can be opened at once. An existing file of that name is truncated,
// which lets a loop reuse one name for each of its cases.
std::string WriteTemp(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

std::string Pack(const std::vector<packfmt::WriterEntry>& entries) {
    std::string out, error;
    EXPECT_TRUE(packfmt::BuildPack(entries, &out, &error)) << error;
    return out;
}

// Load hands over a malloc'd buffer, which is copied and freed here. The string is built from the
// reported size, so zero bytes inside an entry survive. A null result becomes "<null>", which
// makes a missing entry show up as a readable mismatch.
std::string LoadString(const CDataPack& pack, const char* name) {
    uint32_t size = 0;
    char* p = static_cast<char*>(pack.Load(name, &size));
    if (!p) return "<null>";
    std::string s(p, size);
    free(p);
    return s;
}

// A pack whose directory is given raw, followed by `dataSize` bytes of data.
std::string RawPack(uint32_t count, const std::vector<RawEntry>& entries, size_t dataSize = 64) {
    // Entry offsets count from the start of the file, not from the start of the data, so an entry
    // given here can be put out of range without touching the rest of the pack.
    std::string out = packfmt::BuildHeader(packfmt::BuildDirectory(count, entries));
    out.append(dataSize, 'x');
    return out;
}

// Overwrites the first four bytes, the unscrambled length word, with L in little-endian order:
// 0x100000 becomes 00 00 10 00. The directory behind it stays as it was, so the stated length
// alone is at fault.
std::string WithLength(std::string pack, uint32_t L) {
    for (int i = 0; i < 4; ++i) pack[size_t(i)] = char((L >> (8 * i)) & 0xFF);
    return pack;
}

}  // namespace

TEST(DataPack, MalformedPacksAreRejected) {
    const std::string good = RawPack(1, {{20, 4, "a"}});
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string longName(1000, 'n');
    // Each row breaks one rule of the format. In the overflow row 0xFFFFFFF0 + 0x20 wraps to 0x10
    // in 32 bits, so an end computed that way would look as if it lay inside the file. The row
    // with the 1000-byte name gets 2000 bytes of data, so that the file is not too short for it.
    const Case cases[] = {
        {"empty file", ""},
        {"shorter than the length word", std::string("\x05\x00\x00", 3)},
        {"directory length 0", WithLength(good, 0)},
        {"directory length 0x100000", WithLength(good, 0x100000)},
        {"directory past the end of the file", WithLength(good, uint32_t(good.size()))},
        {"directory too short for its count", WithLength(good, 2)},
        {"count 0", RawPack(0, {})},
        {"count 10000", RawPack(10000, {{20, 4, "a"}})},
        {"count larger than the entries", RawPack(2, {{20, 4, "a"}})},
        {"entry of size 0", RawPack(1, {{20, 0, "a"}})},
        {"entry data past the end", RawPack(1, {{20, 1000, "a"}})},
        {"entry offset overflows", RawPack(1, {{0xFFFFFFF0u, 0x20, "a"}})},
        {"name length 0", RawPack(2, {{20, 4, ""}, {20, 4, "a"}})},
        {"name length 1000", RawPack(1, {{20, 4, longName}}, 2000)},
        {"second entry broken", RawPack(2, {{20, 4, "a"}, {20, 0, "b"}})},
    };
    std::string dir = TestTempDir("datapack_malformed");
    for (const Case& c : cases) {
        CDataPack::Directory d;
        std::string error;
        // Each case goes through the reader twice, first from memory, where a reason must be
        // given, and then from a file, where the failed open must leave a pack that is closed and
        // finds nothing.
        EXPECT_FALSE(CDataPack::ReadDirectory(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &d,
                                              &error))
            << c.what;
        EXPECT_FALSE(error.empty()) << c.what;

        CDataPack pack;
        std::string path = WriteTemp(dir, "data.bin", c.bytes);
        EXPECT_FALSE(pack.OpenFile(path)) << c.what;
        EXPECT_FALSE(pack.IsOpen()) << c.what;
        EXPECT_EQ(pack.Load("a"), nullptr) << c.what;
    }
}

TEST(DataPack, NameLengthInsideDirectoryButPastItsEnd) {
    // n is within 1..999 but longer than what is left of the directory block.
    std::string dirBlock = packfmt::BuildDirectory(1, {{40, 4, "abc"}});
    // The count takes bytes 0 to 3, the entry's offset 4 to 7 and its size 8 to 11, so byte 12 is
    // the low byte of the name length, raised here from 3 to 50. The 64 bytes added behind the
    // directory keep such a name inside the file, so a check against the file size alone would let
    // it through.
    dirBlock[12] = 50;   // name length field of the first entry
    std::string bytes = packfmt::BuildHeader(dirBlock) + std::string(64, 'x');
    CDataPack::Directory d;
    EXPECT_FALSE(CDataPack::ReadDirectory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &d, nullptr));
}

TEST(DataPack, WrittenPackReadsBackExactly) {
    // The explicit length keeps the leading zero byte, which would otherwise end the literal at
    // once and leave an empty entry that the writer refuses.
    std::string bin("\x00\x01\xA7\xFF", 4);
    std::string bytes = Pack({{"graph\\cursor.png", "cursor bytes"}, {"fonts\\fonts.xml", "<Font/>"},
                              {"bin", bin}, {std::string(999, 'z'), "long name"}});
    std::string path = WriteTemp(TestTempDir("datapack_roundtrip"), "data.bin", bytes);
    // The bytes on disk are scrambled.
    EXPECT_EQ(bytes.find("cursor bytes"), std::string::npos);
    EXPECT_EQ(bytes.find("graph\\cursor.png"), std::string::npos);

    CDataPack pack;
    ASSERT_TRUE(pack.OpenFile(path));
    EXPECT_EQ(pack.GetDirectory().size(), 4u);
    EXPECT_EQ(LoadString(pack, "graph\\cursor.png"), "cursor bytes");
    EXPECT_EQ(LoadString(pack, "fonts\\fonts.xml"), "<Font/>");
    EXPECT_EQ(LoadString(pack, "bin"), bin);
    EXPECT_EQ(LoadString(pack, std::string(999, 'z').c_str()), "long name");

    // Lookups match the exact bytes: other case or other slashes miss.
    EXPECT_EQ(pack.Load("Graph\\Cursor.png"), nullptr);
    EXPECT_EQ(pack.Load("graph/cursor.png"), nullptr);
    EXPECT_EQ(pack.Load("cursor.png"), nullptr);

    // Null size pointer is fine; the buffer is zero-terminated after the data.
    char* p = static_cast<char*>(pack.Load("fonts\\fonts.xml"));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "<Font/>");
    free(p);

    pack.Close();
    EXPECT_FALSE(pack.IsOpen());
    EXPECT_EQ(pack.Load("bin"), nullptr);
}

TEST(DataPack, FirstOfEqualNamesWins) {
    std::string bytes = Pack({{"same", "first"}, {"same", "second"}});
    CDataPack pack;
    ASSERT_TRUE(pack.OpenFile(WriteTemp(TestTempDir("datapack_dup"), "data.bin", bytes)));
    EXPECT_EQ(LoadString(pack, "same"), "first");
}

TEST(DataPack, BytesAfterTheLastEntryAreIgnored) {
    // The directory is built twice because an entry's offset depends on the directory's own
    // length. The offset field has a fixed width, so the first build with offset 0 already has the
    // final size; the second puts in the real position, 4 bytes of length word plus the block.
    std::string block = packfmt::BuildDirectory(1, {{0, 3, "k"}}) + "trailing junk";
    uint32_t dataAt = uint32_t(4 + block.size());
    block = packfmt::BuildDirectory(1, {{dataAt, 3, "k"}}) + "trailing junk";
    std::string data = "abc";
    // BuildPack is bypassed here, so the entry's data has to be scrambled by hand, in place, for
    // Load to turn it back into "abc".
    packfmt::Scramble(reinterpret_cast<uint8_t*>(&data[0]), data.size());
    std::string bytes = packfmt::BuildHeader(block) + data;
    CDataPack pack;
    ASSERT_TRUE(pack.OpenFile(WriteTemp(TestTempDir("datapack_trailing"), "data.bin", bytes)));
    EXPECT_EQ(LoadString(pack, "k"), "abc");
}

TEST(DataPack, MissingFileLeavesPackClosed) {
    CDataPack pack;
    EXPECT_FALSE(pack.OpenFile(TestTempDir("datapack_missing") + "/data.bin"));
    EXPECT_FALSE(pack.IsOpen());
}

// A pipe or a folder in the pack's place is no pack; opening it neither waits for a writer nor
// maps anything.
TEST(DataPack, APipeOrAFolderIsNoPack) {
    const std::string dir = TestTempDir("datapack_special");
    const std::string fifo = dir + "/data.bin";
    // The test ends with a folder at this path, and mkfifo fails on a path that exists, so
    // whatever an earlier run left there has to go first.
    std::filesystem::remove_all(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CDataPack pack;
    // A plain blocking open of a pipe for reading waits until someone opens it for writing. Nobody
    // does here, so a reader that opened it that way would hang the test instead of failing it.
    EXPECT_FALSE(pack.OpenFile(fifo));
    EXPECT_EQ(plat::ReadWholeFile(fifo, nullptr), nullptr);
    std::filesystem::remove(fifo);
    std::filesystem::create_directory(fifo);
    EXPECT_FALSE(pack.OpenFile(fifo));
    EXPECT_EQ(plat::ReadWholeFile(fifo, nullptr), nullptr);
    EXPECT_FALSE(pack.IsOpen());
}

TEST(DataPack, WriterRefusesWhatTheReaderWouldReject) {
    std::string out, error;
    // In order: no entries at all, an entry without data, a name one byte over the limit of 999,
    // and an empty name.
    EXPECT_FALSE(packfmt::BuildPack({}, &out, &error));
    EXPECT_FALSE(packfmt::BuildPack({{"empty", ""}}, &out, &error));
    EXPECT_FALSE(packfmt::BuildPack({{std::string(1000, 'n'), "x"}}, &out, &error));
    EXPECT_FALSE(packfmt::BuildPack({{"", "x"}}, &out, &error));
}

TEST(DataPack, PackdataFoldersOverrideInOrder) {
    namespace fs = std::filesystem;
    std::string dir = TestTempDir("datapack_folders");
    fs::create_directories(dir + "/base/graph/City");
    fs::create_directories(dir + "/extra/graph/City");
    WriteTemp(dir, "base/graph/City/house.png", "base house");
    WriteTemp(dir, "base/reslist.xml", "base list");
    WriteTemp(dir, "base/empty.txt", "");
    WriteTemp(dir, "extra/graph/City/house.png", "extra house");
    WriteTemp(dir, "extra/new.xml", "extra new");

    std::vector<packfmt::WriterEntry> entries;
    std::vector<std::string> skipped;
    std::string error;
    ASSERT_TRUE(packdata::CollectFolders({dir + "/base", dir + "/extra"}, &entries, &skipped, &error)) << error;
    EXPECT_EQ(skipped.size(), 1u);
    std::string bytes;
    ASSERT_TRUE(packfmt::BuildPack(entries, &bytes, &error)) << error;
    CDataPack pack;
    ASSERT_TRUE(pack.OpenFile(WriteTemp(dir, "data.bin", bytes)));
    // Five files make four distinct names, and the empty one is skipped because the writer refuses
    // entries without data, which leaves three. The override has to replace the earlier entry, not
    // add a second: the reader takes the first of equal names and would return "base house".
    EXPECT_EQ(pack.GetDirectory().size(), 3u);
    EXPECT_EQ(LoadString(pack, "graph\\City\\house.png"), "extra house");   // the later folder wins
    EXPECT_EQ(LoadString(pack, "reslist.xml"), "base list");
    EXPECT_EQ(LoadString(pack, "new.xml"), "extra new");
    EXPECT_EQ(pack.Load("empty.txt"), nullptr);

    EXPECT_FALSE(packdata::CollectFolders({dir + "/nope"}, &entries, &skipped, &error));
}

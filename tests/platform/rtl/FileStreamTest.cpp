#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/ReadWindow.h"
#include "tests/support/Raises.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using testsupport::Raises;
using testsupport::ReadFile;
using testsupport::TMatch;

namespace {

// GoogleTest builds a new fixture object for each test, so each gets its own dir_ and file names
// such as "w.bin" can be used again.
class FileStreamTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return dir_.Path(name); }

    std::string MakeFile(const std::string& name, const std::string& bytes) const {
        const std::string path = PathOf(name);
        // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file is closed before the path is returned. Binary mode prevents newline
        // translation on Windows.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Bytes that differ from their neighbours and repeat only every 251 bytes, so a read
    // from the wrong place cannot look right.
    static std::string Pattern(std::size_t size) {
        std::string bytes(size, '\0');
        // Byte 0 is 0, byte 1 is 7, and byte 251 is (251 * 7 + 1) % 251 = 1, so the second run of
        // 251 bytes starts one higher than the first.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7 + i / 251) % 251);
        return bytes;
    }

    testsupport::TTempFolder dir_;
};

TEST_F(FileStreamTest, CreateWriteThenReadBack) {
    const std::string path = PathOf("a.bin");
    {
        TFileStream out(path, TFileMode::Create);
        out.WriteBuffer("hello ", 6);
        out.WriteBuffer("world", 5);
        EXPECT_EQ(out.Position(), 11);
        EXPECT_EQ(out.Size(), 11);
        EXPECT_EQ(out.FileName(), path);
    }
    // The writing stream has gone out of scope by now, so this reads the finished file.
    EXPECT_EQ(ReadFile(path), "hello world");

    TFileStream in(path, TFileMode::OpenRead);
    char buffer[32] = {};
    EXPECT_EQ(in.Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 6u);  // counted read: what was left
    EXPECT_EQ(std::string(buffer, 6), " world");
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
    in.SetPosition(6);
    // Only five bytes remain after position 6, so a request for six must throw rather than return
    // a short count.
    EXPECT_THROW(in.ReadBuffer(buffer, 6), EReadError);
    // The position is set again because the failed read may have moved it.
    in.SetPosition(6);
    in.ReadBuffer(buffer, 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
}

TEST_F(FileStreamTest, CreateTruncatesAnExistingFile) {
    const std::string path = MakeFile("t.bin", "old contents");
    TFileStream out(path, TFileMode::Create);
    EXPECT_EQ(out.Size(), 0);
}

TEST_F(FileStreamTest, ReadsInAnyStepSizeMatchTheFile) {
    // Steps that straddle the read-ahead buffer's edge, and reads larger than it.
    const std::string bytes = Pattern(300 * 1024 + 17);
    const std::string path = MakeFile("p.bin", bytes);
    // The file is 307217 bytes long, which no step except 1 divides evenly, so the other steps end
    // with a short read. A step of 400000 gets the whole file in its first read.
    for (std::size_t step : {1u, 7u, 4096u, 65535u, 65536u, 100000u, 400000u}) {
        TFileStream in(path, TFileMode::OpenRead);
        std::string got;
        std::vector<char> chunk(step);
        while (std::size_t n = in.Read(chunk.data(), step)) got.append(chunk.data(), n);
        // Comparing inside EXPECT_TRUE keeps a failure from printing hundreds of kilobytes.
        EXPECT_TRUE(got == bytes) << "step " << step;
        EXPECT_EQ(in.Position(), static_cast<std::int64_t>(bytes.size()));
    }
}

TEST_F(FileStreamTest, SeeksFromEachOrigin) {
    const std::string bytes = Pattern(200 * 1024);
    const std::string path = MakeFile("s.bin", bytes);
    TFileStream in(path, TFileMode::OpenRead);
    // The rows depend on their order, because the loop reads four bytes after each seek. The
    // second row therefore expects 100 + 4 + 50 = 154, the third 154 + 4 - 8 = 150, and the last 3
    // + 4 = 7.
    const struct {
        std::int64_t offset;
        TSeekOrigin origin;
        std::int64_t expected;
    } steps[] = {
        {100, TSeekOrigin::Beginning, 100},
        {50, TSeekOrigin::Current, 154},  // after a 4-byte read
        {-8, TSeekOrigin::Current, 150},
        {-4, TSeekOrigin::End, 200 * 1024 - 4},
        {70000, TSeekOrigin::Beginning, 70000},
        {3, TSeekOrigin::Beginning, 3},
        {0, TSeekOrigin::Current, 7},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(in.Seek(s.offset, s.origin), s.expected);
        EXPECT_EQ(in.Position(), s.expected);
        char got[4];
        in.ReadBuffer(got, 4);
        EXPECT_EQ(std::string(got, 4), bytes.substr(static_cast<std::size_t>(s.expected), 4))
            << s.expected;
    }
    EXPECT_THROW(in.Seek(-1, TSeekOrigin::Beginning), EStreamError);
    // Past the end is a position like any other; reading there gives nothing.
    EXPECT_EQ(in.Seek(10, TSeekOrigin::End), 200 * 1024 + 10);
    char c;
    EXPECT_EQ(in.Read(&c, 1), 0u);
}

TEST_F(FileStreamTest, WritesAreSeenByLaterReads) {
    const std::string bytes = Pattern(100 * 1024);
    const std::string path = MakeFile("w.bin", bytes);
    // This copy receives the same edits in memory and is the reference for both the open stream
    // and the closed file.
    std::string expected = bytes;
    {
        TFileStream io(path, TFileMode::OpenReadWrite);
        char c;
        io.ReadBuffer(&c, 1);  // the read-ahead now holds the start of the file
        // The first write lands near the start, close to the byte just read. The second covers
        // 65530 to 65544 and so crosses 65536. The last starts two bytes before the end and writes
        // five, so the file grows by three.
        const struct {
            std::int64_t at;
            std::string text;
        } writes[] = {{10, "XYZ"}, {65530, "across the edge"}, {0, "S"}, {100 * 1024 - 2, "grows"}};
        for (const auto& w : writes) {
            io.SetPosition(w.at);
            io.WriteBuffer(w.text.data(), w.text.size());
            // std::string::replace cuts the replaced length at the end of the string but inserts
            // the whole text, so the last edit lengthens the copy just as the write lengthens the
            // file.
            expected.replace(static_cast<std::size_t>(w.at), w.text.size(), w.text);
            EXPECT_EQ(io.Position(), w.at + static_cast<std::int64_t>(w.text.size()));
        }
        EXPECT_EQ(io.Size(), static_cast<std::int64_t>(expected.size()));
        io.SetPosition(0);
        // Asking for ten bytes more than the file holds shows that the count stops at the new end.
        std::string got(expected.size() + 10, '\0');
        EXPECT_EQ(io.Read(got.data(), got.size()), expected.size());
        got.resize(expected.size());
        EXPECT_TRUE(got == expected);
    }
    EXPECT_TRUE(ReadFile(path) == expected);
}

TEST_F(FileStreamTest, PositionsBeyondFourGigabytes) {
    const std::string path = PathOf("big.bin");
    // The offset is 4294967306, whose low 32 bits are 10, so code that cut it to 32 bits would
    // land near the start. The cast comes before the shift because shifting a 32-bit int by 32 is
    // undefined.
    const std::int64_t far = (std::int64_t(1) << 32) + 10;
    {
        TFileStream out(path, TFileMode::Create);
        // Moving past the end is allowed, and the single byte written there makes the size far +
        // 1.
        out.SetPosition(far);
        out.WriteBuffer("Z", 1);
        EXPECT_EQ(out.Size(), far + 1);
    }
    TFileStream in(path, TFileMode::OpenRead);
    EXPECT_EQ(in.Seek(-1, TSeekOrigin::End), far);
    char c = 0;
    in.ReadBuffer(&c, 1);
    EXPECT_EQ(c, 'Z');
}

TEST_F(FileStreamTest, WritingAReadOnlyStreamFails) {
    const std::string path = MakeFile("r.bin", "abc");
    for (TFileMode mode : {TFileMode::OpenRead, TFileMode::OpenReadDenyWrite}) {
        TFileStream in(path, mode);
        EXPECT_THROW(in.WriteBuffer("x", 1), EWriteError);
    }
    EXPECT_EQ(ReadFile(path), "abc");
}

TEST_F(FileStreamTest, OpenModesExcludeEachOther) {
    // Where a writer's lock is only advisory, a reader that lets others write ignores it, so
    // it opens beside an exclusive stream that Windows would shut it out from.
#ifdef _WIN32
    constexpr bool kBesideExclusive = false;
#else
    constexpr bool kBesideExclusive = true;
#endif
    using M = TFileMode;
    // Two readers can share a file, but a second stream that writes is refused whatever mode the
    // first one has. A second reader that denies writing is refused beside a writer.
    const struct {
        TFileMode first, second;
        bool secondOpens;
    } cases[] = {
        {M::OpenRead, M::OpenRead, true},
        {M::OpenRead, M::OpenReadDenyWrite, true},
        {M::OpenRead, M::OpenReadWrite, false},
        {M::OpenRead, M::Create, false},
        {M::OpenReadDenyWrite, M::OpenRead, true},
        {M::OpenReadDenyWrite, M::OpenReadDenyWrite, true},
        {M::OpenReadDenyWrite, M::OpenReadWrite, false},
        {M::OpenReadDenyWrite, M::Create, false},
        {M::OpenReadWrite, M::OpenRead, kBesideExclusive},
        {M::OpenReadWrite, M::OpenReadDenyWrite, false},
        {M::OpenReadWrite, M::OpenReadWrite, false},
        {M::Create, M::OpenRead, kBesideExclusive},
        {M::Create, M::OpenReadDenyWrite, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each case gets its own file, so neither contents nor open streams carry over from the
        // one before.
        const std::string path = MakeFile("m" + std::to_string(i++) + ".bin", "keep me");
        TFileStream first(path, c.first);
        // Opening with Create has emptied the file, so its seven bytes are written again. That
        // lets the size check below serve each mode.
        if (c.first == TFileMode::Create) first.WriteBuffer("keep me", 7);
        bool opened = true;
        try {
            TFileStream second(path, c.second);
        } catch (const EFOpenError& e) {
            opened = false;
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix. The reason after it is left unchecked here.
            EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + path + "\". ", 0), 0u)
                << e.what();
        }
        // The counter was already raised when the file was named, so the reported case numbers
        // start at 1.
        EXPECT_EQ(opened, c.secondOpens) << "case " << i;
        // A refused Create must not have truncated the file that is in use.
        EXPECT_EQ(first.Size(), 7) << "case " << i;
    }
    // Once closed, the file opens again in any mode.
    const std::string path = MakeFile("again.bin", "x");
    { TFileStream held(path, TFileMode::OpenReadWrite); }
    EXPECT_NO_THROW(TFileStream(path, TFileMode::OpenReadWrite));
}

// Names are UTF-8 on Windows and bytes elsewhere, which on Linux are UTF-8 too: either way
// the file has the name in its own characters, not in some code page's stand-ins.
TEST_F(FileStreamTest, NamesInAnyLanguage) {
    for (const char* name : {"\xE6\x9D\xB1\xE4\xBA\xAC.bin", "Z\xC3\xBCrich.bin",
                             "g\xC3\xBCterbahn_\xE6\x9D\xB1.bin"}) {
        // Joined by hand: a path made from a narrow name would read it in the ANSI code page.
        const std::string path = dir_.Folder() + char(fs::path::preferred_separator) + name;
        {
            TFileStream out(path, TFileMode::Create);
            out.WriteBuffer(name, std::strlen(name));
        }
        // Reading the name through char8_t makes fs::path treat it as UTF-8 whatever the code
        // page, which checks the name on disk without relying on the library under test.
        EXPECT_TRUE(
            fs::exists(fs::path(dir_.Folder()) / fs::path(reinterpret_cast<const char8_t*>(name))))
            << name;
        EXPECT_TRUE(rtl::FileExists(path)) << name;
        TFileStream in(path, TFileMode::OpenRead);
        std::string got(std::strlen(name), '\0');
        in.ReadBuffer(got.data(), got.size());
        EXPECT_EQ(got, name);
    }
}

TEST_F(FileStreamTest, OpenFailuresNameTheFile) {
    const std::string missing = PathOf("missing.dbf");
    for (TFileMode mode : {TFileMode::OpenRead, TFileMode::OpenReadWrite}) {
        try {
            TFileStream s(missing, mode);
            FAIL() << "opened a missing file";
        } catch (const EFOpenError& e) {
            const std::string prefix = "Cannot open file \"" + missing + "\". ";
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
            // Some text must follow the prefix, but its wording is not fixed.
            EXPECT_GT(text.size(), prefix.size()) << "no reason given";
        }
    }
    EXPECT_THROW(TFileStream(dir_.Folder(), TFileMode::OpenRead), EFOpenError);
    // Create makes the file but not the folders leading to it.
    EXPECT_THROW(TFileStream(PathOf("no/such/folder.bin"), TFileMode::Create), EFOpenError);
}

// What is not a regular file is not opened in any mode, at once: a FIFO would wait for its
// writer and a device would never end, and neither counts as an existing file.
TEST_F(FileStreamTest, OnlyRegularFilesOpen) {
    std::vector<std::pair<const char*, std::string>> cases{{"folder", dir_.Folder()}};
#ifdef _WIN32
    cases.push_back({"device", "NUL"});
    cases.push_back({"device under a file's name", PathOf("CON.dbf")});
#else
    const std::string fifo = PathOf("fifo.shp");
    // ASSERT stops the test if the FIFO cannot be made, since the cases below would then be
    // testing a missing path.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    cases.push_back({"FIFO", fifo});
    cases.push_back({"device", "/dev/zero"});
    const std::string link = PathOf("device.dbf");
    // The link is an ordinary name inside the folder, so the refusal must come from what it points
    // to.
    fs::create_symlink("/dev/null", link);
    cases.push_back({"link to a device", link});
#endif
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        // Create is among the modes because it must refuse these paths too, although it can make a
        // file that does not exist.
        for (TFileMode mode : {TFileMode::OpenRead, TFileMode::OpenReadDenyWrite,
                               TFileMode::OpenReadWrite, TFileMode::Create})
            EXPECT_THROW(TFileStream(path, mode), EFOpenError);
#ifndef _WIN32
        EXPECT_FALSE(rtl::FileExists(path));
#endif
    }
}

TEST_F(FileStreamTest, FileExistsAndNameCase) {
    const std::string path = MakeFile("Roads.DBF", "x");
    EXPECT_TRUE(rtl::FileExists(path));
    EXPECT_FALSE(rtl::FileExists(PathOf("nothing.dbf")));
    EXPECT_FALSE(rtl::FileExists(dir_.Folder()));

    EXPECT_EQ(rtl::ResolveFileNameCase(path), path);
    // A name without a match comes back unchanged, so the caller can still use it in an error
    // message.
    EXPECT_EQ(rtl::ResolveFileNameCase(PathOf("nothing.dbf")), PathOf("nothing.dbf"));
#ifdef _WIN32
    // Windows finds the file under either spelling, so the name is returned as given and not in
    // its stored case.
    EXPECT_EQ(rtl::ResolveFileNameCase(PathOf("roads.dbf")), PathOf("roads.dbf"));
    EXPECT_TRUE(rtl::FileExists(PathOf("roads.dbf")));
#else
    EXPECT_EQ(rtl::ResolveFileNameCase(PathOf("roads.dbf")), path);
    EXPECT_EQ(rtl::ResolveFileNameCase(PathOf("ROADS.dbf")), path);
    MakeFile("roads.Dbf", "y");  // of two candidates the choice is stable
    EXPECT_EQ(rtl::ResolveFileNameCase(PathOf("ROADS.DBF")), path);
    // Only what follows the first characters may differ in case.
    EXPECT_EQ(rtl::ResolveFileNameCase(PathOf("roads.DBF"), 6), PathOf("roads.Dbf"));
    // The count applies to the file name, not the whole path. Both files differ from "ROADS."
    // within the first six characters, so nothing matches and the name is returned as given.
    EXPECT_EQ(rtl::ResolveFileNameCase(PathOf("ROADS.dbf"), 6), PathOf("ROADS.dbf"));
    // A count longer than the name demands an exact match throughout, and "roads.dbf" differs from
    // "roads.Dbf" in one letter.
    EXPECT_EQ(rtl::ResolveFileNameCase(PathOf("roads.dbf"), 99), PathOf("roads.dbf"));
#endif
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The read window: records decoded straight from large blocks, moved over and back.

namespace {

// Bytes 0, 1, 2, ... (mod 251, so no run lines up with the window's sizes).
std::string CountingBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // The value follows from the position alone, so a check needs no copy of the file. Byte 256,
    // for example, is 5.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i % 251);
    return bytes;
}

// Here position is the offset in the file of the first byte at p, and p must have at least count
// readable bytes. A count of 0 is true without touching p.
bool HoldsFileBytes(const unsigned char* p, std::int64_t position, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (p[i] != (unsigned char)((std::uint64_t(position) + i) % 251)) return false;
    return true;
}

}  // namespace

TEST_F(FileStreamTest, ReadWindowGivesEveryByteAtItsPositionAcrossRefills) {
    const std::string path = MakeFile("w.bin", CountingBytes(10000));
    TFileStream stream(path, TFileMode::OpenRead);
    TReadWindow window(stream, 64);
    // Steps of every size up to the window's, so reads straddle each refill.
    std::int64_t position = 0;
    // The step runs from 1 to 64 and then starts again at 1. Four full rounds cover 8320 bytes and
    // steps 1 to 57 another 1653, so the loop stops at 9973, where a step of 58 would pass the
    // end.
    for (std::size_t step = 1; position + std::int64_t(step) <= 10000; step = step % 64 + 1) {
        const unsigned char* p = window.Peek(step);
        // This has to be an ASSERT, because the next line reads through the pointer.
        ASSERT_NE(p, nullptr) << position;
        ASSERT_TRUE(HoldsFileBytes(p, position, step)) << position << " +" << step;
        window.Skip(std::int64_t(step));
        position += std::int64_t(step);
        ASSERT_EQ(window.Position(), position);
    }
    // 27 bytes are left, so this asks for 28. That is well within the window's 64, which means the
    // null result comes from the end of the file and not from the window's size.
    EXPECT_EQ(window.Peek(std::size_t(10000 - position) + 1), nullptr);  // past the end
    EXPECT_EQ(window.Position(), position);                              // nothing consumed
}

TEST_F(FileStreamTest, ReadWindowMovesInsideAndOutsideWhatItHolds) {
    const std::string path = MakeFile("w.bin", CountingBytes(100000));
    TFileStream stream(path, TFileMode::OpenRead);
    stream.SetPosition(100);  // the window starts where the stream stands
    TReadWindow window(stream, 4096);
    ASSERT_TRUE(HoldsFileBytes(window.Peek(8), 100, 8));
    // The window holds 4096 bytes and starts at 100, so 3000 and 200 are within its first span.
    // The later targets jump to the last byte, back to the start and to the middle, and 50001 is a
    // single byte further on.
    for (std::int64_t target : {std::int64_t(3000), std::int64_t(200), std::int64_t(99999),
                                std::int64_t(5), std::int64_t(50000), std::int64_t(50001)}) {
        window.MoveTo(target);
        EXPECT_EQ(window.Position(), target);
        // Position 99999 is the last byte of the file, so only one byte can be asked for there.
        const std::size_t count = target == 99999 ? 1 : 64;
        const unsigned char* p = window.Peek(count);
        ASSERT_NE(p, nullptr) << target;
        EXPECT_TRUE(HoldsFileBytes(p, target, count)) << target;
    }
    window.Skip(60000);  // beyond the end: nothing more to read
    EXPECT_EQ(window.Peek(1), nullptr);
    // Running past the end is not final: moving back makes the window usable again.
    window.MoveTo(0);
    EXPECT_TRUE(HoldsFileBytes(window.Peek(16), 0, 16));
}

// Reads at an offset leave the stream where it stands; a window reads no further than its
// limit, so bytes behind it that change meanwhile are seen as they are then.
TEST_F(FileStreamTest, ReadsAtAnOffsetAndWindowsThatStopAtTheirLimit) {
    const std::string path = MakeFile("w.bin", CountingBytes(10000));
    TFileStream stream(path, TFileMode::OpenReadWrite);
    stream.SetPosition(7);
    unsigned char bytes[16];
    // Only ten bytes lie between 9990 and the end, and ReadAt returns that count instead of
    // throwing.
    EXPECT_EQ(stream.ReadAt(9990, bytes, sizeof bytes), 10u);
    EXPECT_TRUE(HoldsFileBytes(bytes, 9990, 10));
    EXPECT_EQ(stream.ReadAt(20000, bytes, sizeof bytes), 0u);
    EXPECT_EQ(stream.Position(), 7);

    TReadWindow window(stream, 4096);
    window.LimitReadsTo(100);
    // The window begins at 7, where the stream was left, which also confirms that the ReadAt calls
    // did not move it.
    EXPECT_TRUE(HoldsFileBytes(window.Peek(8), 7, 8));
    stream.SetPosition(200);
    // The file's own bytes go up to 250, so 0xFF can come only from this write.
    stream.WriteBuffer("\xFF", 1);
    window.MoveTo(150);
    const unsigned char* p = window.Peek(64);  // wants more than the limit leaves: gets it
    ASSERT_NE(p, nullptr);
    // The window stands at 150, so index 50 is position 200, the byte just changed. Had the
    // earlier Peek read past the limit of 100, the old value 200 could still be held here.
    EXPECT_EQ(p[50], 0xFF);
    EXPECT_TRUE(HoldsFileBytes(p, 150, 50));
}

// A look at any place, far ahead or behind, leaves the window where it stands and its bytes as
// they are; only bytes it does not hold are read, into the caller's room.
TEST_F(FileStreamTest, ReadWindowLooksElsewhereWithoutMoving) {
    const std::string path = MakeFile("w.bin", CountingBytes(100000));
    TFileStream stream(path, TFileMode::OpenRead);
    stream.SetPosition(1000);
    TReadWindow window(stream, 4096);
    const unsigned char* held = window.Peek(4096);
    ASSERT_TRUE(HoldsFileBytes(held, 1000, 4096));
    unsigned char spare[16];
    struct Case {
        std::int64_t at;
        bool fromWindow;
    } cases[] = {{1000, true}, {5080, true},   {9000, false}, {999, false},
                 {0, false},   {60000, false}, {99984, false}};
    for (const Case& c : cases) {
        const unsigned char* p = window.PeekAt(c.at, 16, spare);
        ASSERT_NE(p, nullptr) << c.at;
        EXPECT_TRUE(HoldsFileBytes(p, c.at, 16)) << c.at;
        EXPECT_EQ(p != spare, c.fromWindow) << c.at;
    }
    EXPECT_EQ(window.PeekAt(99985, 16, spare), nullptr);  // past the end
    EXPECT_EQ(window.PeekAt(-1, 16, spare), nullptr);
    EXPECT_EQ(window.Position(), 1000);
    EXPECT_EQ(window.Peek(4096), held);  // nothing read again
    EXPECT_TRUE(HoldsFileBytes(held, 1000, 4096));
}

TEST_F(FileStreamTest, ReadWindowRefusesMoreThanItHoldsAtOnce) {
    const std::string path = MakeFile("w.bin", CountingBytes(1000));
    TFileStream stream(path, TFileMode::OpenRead);
    TReadWindow window(stream, 128);
    // The file has 1000 bytes, so it is the window's size that is exceeded. That raises an error,
    // whereas reaching the end of the file makes Peek return null.
    EXPECT_TRUE(Raises<EReadError>([&] { window.Peek(129); }, path, TMatch::Part));
}

TEST_F(FileStreamTest, ShortReadsAndWritesNameTheFileTheOffsetAndTheCounts) {
    using ::testing::StrEq;
    using ::testing::ThrowsMessage;
    const std::string path = MakeFile("s.bin", CountingBytes(1000));
    TFileStream stream(path, TFileMode::OpenRead);
    unsigned char buffer[16];
    stream.SetPosition(990);
    EXPECT_THAT([&] { stream.ReadBuffer(buffer, 16); },
                ThrowsMessage<EReadError>(StrEq("Stream read error: \"" + path +
                                                "\" at offset 990: 16 bytes wanted, 10 got")));
    // The failed read used up the ten bytes it got, which leaves the stream at 1000, and that is
    // the offset the write error reports.
    EXPECT_THAT(
        [&] { stream.WriteBuffer(buffer, 4); },
        ThrowsMessage<EWriteError>(StrEq("Stream write error: \"" + path +
                                         "\" at offset 1000: 4 bytes to write, 0 written")));

    // The window starts from the stream's position, so the stream is first brought back inside the
    // file.
    stream.SetPosition(0);
    TReadWindow window(stream, 128);
    window.MoveTo(995);
    // Need differs from Peek at the end of the file: it throws with the offset and counts instead
    // of returning null.
    EXPECT_THAT([&] { window.Need(8); },
                ThrowsMessage<EReadError>(StrEq("Stream read error: \"" + path +
                                                "\" at offset 995: 8 bytes wanted, 5 got")));
    EXPECT_EQ(window.Position(), 995);  // nothing consumed
    // From 992 the eight bytes end exactly at the end of the file, so the same request now
    // succeeds.
    window.MoveTo(992);
    EXPECT_TRUE(HoldsFileBytes(window.Need(8), 992, 8));
}

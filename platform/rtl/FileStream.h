#pragma once
// A file opened in one of three modes, read through a read-ahead buffer so that reading a
// file record by record costs about one system call per buffer, not per field.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What this stream may do with the file and what it lets others do meanwhile. On Windows these
// are share modes. Elsewhere they are advisory locks (flock), which bind only the programs
// that take them: the exclusive modes take LOCK_EX, OpenReadDenyWrite LOCK_SH, and OpenRead
// takes LOCK_SH where it can but opens without a lock where another program holds LOCK_EX, so
// no lock ever keeps it out.
enum class TFileMode {
    OpenRead,           // read only; others may read and write
    OpenReadDenyWrite,  // read only; others may read but not write
    OpenReadWrite,      // read and write; nobody else may open the file
    Create,             // create or truncate, read and write, exclusive
};

enum class TSeekOrigin { Beginning, Current, End };

class TFileStream {
public:
    // Raises EFOpenError naming the file when it cannot be opened in that mode, or when it is
    // no regular file: a folder, a FIFO or pipe, a device. File names are UTF-8 on Windows
    // (turned into UTF-16 for the system) and bytes as they are elsewhere.
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Reads up to count bytes and returns how many arrived (0 at the end of the file).
    std::size_t Read(void* buffer, std::size_t count);
    // Reads exactly count bytes or raises EReadError naming the file, the offset and the count.
    void ReadBuffer(void* buffer, std::size_t count);
    // Up to count bytes from offset on, how many arrived (fewer only at the end of the file),
    // without the stream's position or its read-ahead: several threads may read one stream
    // this way at once. A read the system refuses raises EReadError.
    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) const;
    // Writes all count bytes or raises EWriteError naming the file, the offset and the count.
    void WriteBuffer(const void* buffer, std::size_t count);

    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
    std::int64_t Position() const;
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::Beginning); }
    std::int64_t Size() const;
    const std::string& FileName() const { return fileName_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string fileName_;
};

namespace rtl {

// Whether path names a file: not a folder, and where the system tells (not on Windows) not a
// FIFO or a device either; a stream refuses those wherever they pass here.
bool FileExists(const std::string& path);

// What a read or a write that fell short raises: the file, the offset where it began, the
// bytes it wanted and those it got ("Stream read error: \"a.shp\" at offset 100: 8 bytes
// wanted, 3 got").
std::string ReadErrorText(const std::string& fileName, std::int64_t offset, std::size_t wanted,
                          std::size_t got);
std::string WriteErrorText(const std::string& fileName, std::int64_t offset, std::size_t wanted,
                           std::size_t written);

// The path itself when it names an existing file; otherwise, where names are case-sensitive,
// an existing file in the same folder whose name differs only in letter case, after its first
// `sameCaseLength` characters, which must be as given; otherwise the path unchanged. On Windows
// it is the path unchanged: the file system already ignores case.
std::string ResolveFileNameCase(const std::string& path, std::size_t sameCaseLength = 0);

#ifdef _WIN32
// Paths are UTF-8 inside the library, so that a name outside the ANSI code page survives; the
// system takes and gives them as UTF-16. Bytes that are not UTF-8 become U+FFFD.
std::wstring WidePath(const std::string& path);
std::string Utf8Path(const std::wstring& path);
#endif

}  // namespace rtl

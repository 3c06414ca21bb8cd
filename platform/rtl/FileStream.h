#pragma once
// A file opened in one of three modes, read through a read-ahead buffer so that reading a
// file record by record costs about one system call per buffer, not per field.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

enum class TFileMode {
    OpenRead,       // read only; others may read but not write
    OpenReadWrite,  // read and write; nobody else may open the file
    Create,         // create or truncate, read and write, exclusive
};

enum class TSeekOrigin { Beginning, Current, End };

class TFileStream {
public:
    // Raises EFOpenError naming the file when it cannot be opened in that mode.
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Reads up to count bytes and returns how many arrived (0 at the end of the file).
    std::size_t Read(void* buffer, std::size_t count);
    // Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, std::size_t count);
    // Writes all count bytes or raises EWriteError.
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

bool FileExists(const std::string& path);

// The path itself when it names an existing file; otherwise, where names are case-sensitive,
// an existing file in the same folder whose name differs only in letter case, after its first
// `sameCaseLength` characters, which must be as given; otherwise the path unchanged. On Windows
// it is the path unchanged: the file system already ignores case.
std::string ResolveFileNameCase(const std::string& path, std::size_t sameCaseLength = 0);

}  // namespace rtl

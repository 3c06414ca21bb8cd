#include "platform/rtl/FileStream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SystemError.h"

#ifdef _WIN32
#include <windows.h>
#include <winternl.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

constexpr std::size_t kReadAhead = 64 * 1024;
constexpr const char* kNotARegularFile = "It is not a regular file.";

#ifdef _WIN32

using Handle = HANDLE;
const Handle kNoHandle = INVALID_HANDLE_VALUE;

Handle OpenFile(const std::string& name, TFileMode mode, std::string& reason) {
    DWORD access = GENERIC_READ | GENERIC_WRITE, share = 0, disposition = OPEN_EXISTING;
    if (mode == TFileMode::OpenRead) {
        access = GENERIC_READ;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    } else if (mode == TFileMode::OpenReadDenyWrite) {
        access = GENERIC_READ;
        share = FILE_SHARE_READ;
    } else if (mode == TFileMode::Create) {
        disposition = CREATE_ALWAYS;
    }
    Handle h = CreateFileW(rtl::WidePath(name).c_str(), access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == kNoHandle) {
        reason = rtl::LastSystemErrorText();
        return h;
    }
    // A device or a pipe under a file's name ("CON.dbf", or under Wine a Unix FIFO or
    // character device) would give no end or wait for a writer; only files on a disk are read.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        reason = kNotARegularFile;
        return kNoHandle;
    }
    return h;
}

void CloseFile(Handle h) { CloseHandle(h); }

// The offset goes with each read, so reads from several threads never share a file pointer.
OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(std::uint64_t(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(std::uint64_t(offset) >> 32);
    return at;
}

// A read at an offset through ReadFile hands the system an OVERLAPPED, which also asks it to
// post the read's completion to the handle's completion port, if it has one: under Wine that
// question is a round trip to its server after every read. The system's own read at an offset,
// given no completion context, reads the same bytes without asking.
using TNtReadFile = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK,
                                     PVOID, ULONG, PLARGE_INTEGER, PULONG);
constexpr NTSTATUS kEndOfFile = static_cast<NTSTATUS>(0xC0000011L);

TNtReadFile SystemReadFile() {
    static const TNtReadFile read = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll ? reinterpret_cast<TNtReadFile>(
                           reinterpret_cast<void*>(GetProcAddress(ntdll, "NtReadFile")))
                     : nullptr;
    }();
    return read;
}

// The bytes read of one chunk at `offset`, 0 at the end of the file, or -1 on failure.
long long ReadChunkAt(Handle h, std::int64_t offset, void* buffer, DWORD count) {
    if (const TNtReadFile read = SystemReadFile()) {
        IO_STATUS_BLOCK status{};
        LARGE_INTEGER at;
        at.QuadPart = offset;
        const NTSTATUS result =
            read(h, nullptr, nullptr, nullptr, &status, buffer, count, &at, nullptr);
        if (result == kEndOfFile) return 0;
        if (result != 0) return -1;  // not done, or done otherwise than it was asked
        return static_cast<long long>(status.Information);
    }
    DWORD got = 0;
    OVERLAPPED at = At(offset);
    if (!ReadFile(h, buffer, count, &got, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

// Returns the bytes read, or -1 on failure.
long long SystemReadAt(Handle h, std::int64_t offset, void* buffer, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - total, 1u << 30));
        const long long got = ReadChunkAt(h, offset + static_cast<std::int64_t>(total),
                                          static_cast<char*>(buffer) + total, chunk);
        if (got < 0) return total ? static_cast<long long>(total) : -1;
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(total);
}

// Returns the bytes written, all of them unless the write failed.
std::size_t WriteAt(Handle h, std::int64_t offset, const void* buffer, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - total, 1u << 30));
        DWORD put = 0;
        OVERLAPPED at = At(offset + static_cast<std::int64_t>(total));
        if (!WriteFile(h, static_cast<const char*>(buffer) + total, chunk, &put, &at) || put == 0)
            break;
        total += put;
    }
    return total;
}

std::int64_t SizeOf(Handle h) {
    LARGE_INTEGER size;
    return GetFileSizeEx(h, &size) ? size.QuadPart : -1;
}

#else

using Handle = int;
const Handle kNoHandle = -1;

Handle OpenFile(const std::string& name, TFileMode mode, std::string& reason) {
    // Only regular files: opening a FIFO waits for a writer and a device may have effects of
    // its own, so neither is opened at all where the name already says what it is. The open
    // does not wait either, for a name that became a FIFO in between, and what was opened is
    // checked again.
    struct stat info;
    if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : kNotARegularFile;
        return kNoHandle;
    }
    const bool readOnly = mode == TFileMode::OpenRead || mode == TFileMode::OpenReadDenyWrite;
    const int flags = readOnly ? O_RDONLY : mode == TFileMode::Create ? O_RDWR | O_CREAT : O_RDWR;
    const int fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    info = {};
    if (fd < 0) {
        reason = std::strerror(errno);
        return kNoHandle;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : kNotARegularFile;
        ::close(fd);
        return kNoHandle;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Locks of separate open() calls exclude each other even within one process, which gives
    // the same rules as the Windows share modes: readers share, a writer is alone.
    // A file system that keeps no locks (ENOLCK, ENOTSUP) leaves the file usable, only
    // unguarded; only a lock that someone else holds refuses the open. A reader that lets
    // others write is refused by nobody: it keeps its shared lock only where it gets one.
    if (::flock(fd, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && errno == EWOULDBLOCK &&
        mode != TFileMode::OpenRead) {
        reason = "The process cannot access the file because it is being used by another process.";
        ::close(fd);
        return kNoHandle;
    }
    // Truncated only once the lock is held, so a file in use elsewhere is left as it is.
    if (mode == TFileMode::Create && ::ftruncate(fd, 0) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return kNoHandle;
    }
    return fd;
}

void CloseFile(Handle h) { ::close(h); }

long long SystemReadAt(Handle h, std::int64_t offset, void* buffer, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const ssize_t got = ::pread(h, static_cast<char*>(buffer) + total, count - total,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(total)));
        if (got < 0) {
            if (errno == EINTR) continue;
            return total ? static_cast<long long>(total) : -1;
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(total);
}

// Returns the bytes written, all of them unless the write failed.
std::size_t WriteAt(Handle h, std::int64_t offset, const void* buffer, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const ssize_t put = ::pwrite(h, static_cast<const char*>(buffer) + total, count - total,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(total)));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        total += static_cast<std::size_t>(put);
    }
    return total;
}

std::int64_t SizeOf(Handle h) {
    struct stat info;
    return ::fstat(h, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

#endif

}  // namespace

struct TFileStream::Impl {
    Handle handle = kNoHandle;
    std::int64_t position = 0;
    // The bytes of the file from bufferStart on, as far as they were read; kept equal to the
    // file by every write through this stream.
    std::vector<unsigned char> buffer;
    std::int64_t bufferStart = 0;
    std::size_t bufferLength = 0;

    ~Impl() {
        if (handle != kNoHandle) CloseFile(handle);
    }

    bool Fill(std::int64_t at) {
        if (buffer.empty()) buffer.resize(kReadAhead);
        bufferStart = at;
        bufferLength = 0;
        const long long got = SystemReadAt(handle, at, buffer.data(), buffer.size());
        if (got < 0) return false;
        bufferLength = static_cast<std::size_t>(got);
        return true;
    }
};

TFileStream::TFileStream(const std::string& fileName, TFileMode mode)
    : impl_(std::make_unique<Impl>()), fileName_(fileName) {
    std::string reason;
    impl_->handle = OpenFile(fileName, mode, reason);
    if (impl_->handle == kNoHandle)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
}

TFileStream::~TFileStream() = default;

std::size_t TFileStream::ReadAt(std::int64_t offset, void* buffer, std::size_t count) const {
    if (count == 0) return 0;
    if (offset < 0) throw EStreamError("Invalid stream position");
    const long long got = SystemReadAt(impl_->handle, offset, buffer, count);
    if (got < 0)
        throw EReadError("Stream read error: \"" + fileName_ + "\" at offset " +
                         std::to_string(offset) + ": the system refused the read");
    return static_cast<std::size_t>(got);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    Impl& s = *impl_;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t offset = s.position - s.bufferStart;
        if (offset >= 0 && offset < static_cast<std::int64_t>(s.bufferLength)) {
            const std::size_t n =
                std::min(count - done, s.bufferLength - static_cast<std::size_t>(offset));
            std::memcpy(out + done, s.buffer.data() + offset, n);
            done += n;
            s.position += static_cast<std::int64_t>(n);
            continue;
        }
        if (count - done >= kReadAhead) {
            // Large reads go straight to the caller's memory.
            const long long got = SystemReadAt(s.handle, s.position, out + done, count - done);
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
            s.position += got;
            break;
        }
        if (!s.Fill(s.position) || s.bufferLength == 0) break;
    }
    return done;
}

void TFileStream::ReadBuffer(void* buffer, std::size_t count) {
    if (count == 0) return;
    const std::int64_t offset = impl_->position;
    const std::size_t got = Read(buffer, count);
    if (got != count) throw EReadError(rtl::ReadErrorText(fileName_, offset, count, got));
}

void TFileStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count == 0) return;
    Impl& s = *impl_;
    const std::size_t written = WriteAt(s.handle, s.position, buffer, count);
    if (written != count) {
        s.bufferLength = 0;  // part of the write may have reached the file: read it afresh
        throw EWriteError(rtl::WriteErrorText(fileName_, s.position, count, written));
    }
    // Bring the part of the buffer that the write covered up to date.
    const std::int64_t writeEnd = s.position + static_cast<std::int64_t>(count);
    const std::int64_t bufferEnd = s.bufferStart + static_cast<std::int64_t>(s.bufferLength);
    const std::int64_t from = std::max(s.position, s.bufferStart);
    const std::int64_t to = std::min(writeEnd, bufferEnd);
    if (from < to)
        std::memcpy(s.buffer.data() + (from - s.bufferStart),
                    static_cast<const unsigned char*>(buffer) + (from - s.position),
                    static_cast<std::size_t>(to - from));
    s.position = writeEnd;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::Current) base = impl_->position;
    if (origin == TSeekOrigin::End) base = Size();
    const std::int64_t target = base + offset;
    if (target < 0) throw EStreamError("Invalid stream position");
    // The buffer stays: a seek within it, or back to it, is served without reading again.
    impl_->position = target;
    return target;
}

std::int64_t TFileStream::Position() const { return impl_->position; }

std::int64_t TFileStream::Size() const {
    const std::int64_t size = SizeOf(impl_->handle);
    if (size < 0) throw EStreamError("Cannot determine the size of \"" + fileName_ + "\"");
    return size;
}

namespace rtl {

std::string ReadErrorText(const std::string& fileName, std::int64_t offset, std::size_t wanted,
                          std::size_t got) {
    return "Stream read error: \"" + fileName + "\" at offset " + std::to_string(offset) + ": " +
           std::to_string(wanted) + " bytes wanted, " + std::to_string(got) + " got";
}

std::string WriteErrorText(const std::string& fileName, std::int64_t offset, std::size_t wanted,
                           std::size_t written) {
    return "Stream write error: \"" + fileName + "\" at offset " + std::to_string(offset) + ": " +
           std::to_string(wanted) + " bytes to write, " + std::to_string(written) + " written";
}

#ifdef _WIN32

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ResolveFileNameCase(const std::string& path, std::size_t) { return path; }

std::wstring WidePath(const std::string& path) {
    if (path.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                        length);
    return wide;
}

std::string Utf8Path(const std::wstring& path) {
    if (path.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), text.data(), length,
                        nullptr, nullptr);
    return text;
}

#else

bool FileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {
bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        const auto lx = x >= 'A' && x <= 'Z' ? x + 32 : x;
        const auto ly = y >= 'A' && y <= 'Z' ? y + 32 : y;
        if (lx != ly) return false;
    }
    return *a == *b;
}
}  // namespace

std::string ResolveFileNameCase(const std::string& path, std::size_t sameCaseLength) {
    if (FileExists(path)) return path;
    const auto slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || sameCaseLength > name.size()) return path;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return path;
    // Of several candidates the smallest name wins, so the choice does not depend on the
    // order in which the folder lists them.
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, name.c_str(), sameCaseLength) != 0 ||
            !EqualIgnoringCase(entry->d_name + sameCaseLength, name.c_str() + sameCaseLength))
            continue;
        const std::string candidate =
            slash == std::string::npos ? entry->d_name : path.substr(0, slash + 1) + entry->d_name;
        if (FileExists(candidate) && (best.empty() || candidate < best)) best = candidate;
    }
    ::closedir(dir);
    return best.empty() ? path : best;
}

#endif

}  // namespace rtl

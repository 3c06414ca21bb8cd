// The read floor: the main file and the table read front to back in 1 MiB blocks, every byte
// of them summed, the least any import of them must do. It prints the bytes, their sum and the
// rate it read them at. With --copy, the machine's copy bandwidth at a size: as many bytes
// copied from memory into the same block, page by page, and summed alike. Reading from the page
// cache is such a copy and more, so a floor faster than the copy of its bytes read less than it
// says; bench/run refuses one.
//   bench-floor FILE...
//   bench-floor --copy BYTES
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr std::size_t kPage = 4096;
constexpr int kPasses = 5;

// Every byte of the block, in 8-byte words and the bytes after the last whole one.
std::uint64_t Sum(const unsigned char* bytes, std::size_t n) {
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        sum += word;
    }
    for (; i < n; ++i) sum += bytes[i];
    return sum;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The copy: a source of `size` bytes (at least a block), written once so that its pages
// exist, then copied block by block into the block and summed as the reads are; the best of
// kPasses passes, in bytes a second.
double CopyRate(unsigned char* block, std::size_t size, std::uint64_t& sum) {
    size = std::max(size, kBlock);
    std::unique_ptr<unsigned char[]> source(new unsigned char[size]);
    for (std::size_t i = 0; i < size; ++i) source[i] = static_cast<unsigned char>(i * 131);
    double best = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t at = 0; at < size; at += kBlock) {
            const std::size_t n = std::min(kBlock, size - at);
            // Page by page, as the kernel copies from its page cache: a copy of a whole block
            // at once may bypass the caches and then be slower than the read it bounds.
            for (std::size_t page = 0; page < n; page += kPage)
                std::memcpy(block + page, source.get() + at + page, std::min(kPage, n - page));
            sum += Sum(block, n);
        }
        const double s = Seconds(start);
        if (pass == 0 || s < best) best = s;
    }
    return best > 0 ? double(size) / best : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "--copy") == 0 && argc != 3)) {
        std::fprintf(stderr, "usage: bench-floor FILE...\n       bench-floor --copy BYTES\n");
        return 1;
    }
    // Page-aligned: on this kind of machine the kernel copies into a misaligned buffer (as
    // malloc gives for 1 MiB, 16 bytes past a page) at a fifth of the speed.
    alignas(4096) static unsigned char block[kBlock];
    std::uint64_t sum = 0;
    if (std::strcmp(argv[1], "--copy") == 0) {
        const long long size = std::atoll(argv[2]);
        if (size < 0) return 1;
        const double rate = CopyRate(block, std::size_t(size), sum);
        std::printf("copy GB/s %.3f\ncheck %016llx\n", rate / 1e9,
                    static_cast<unsigned long long>(sum));
        return 0;
    }
    long long bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i < argc; ++i) {
        int fd = open(argv[i], O_RDONLY);
        if (fd < 0) {
            std::fprintf(stderr, "bench-floor: cannot open %s\n", argv[i]);
            return 1;
        }
        for (ssize_t n; (n = read(fd, block, kBlock)) > 0;) {
            bytes += n;
            sum += Sum(block, std::size_t(n));
        }
        close(fd);
    }
    const double seconds = Seconds(start);
    std::printf("bytes %lld\nsum %016llx\nread GB/s %.3f\n", bytes,
                static_cast<unsigned long long>(sum),
                seconds > 0 ? double(bytes) / seconds / 1e9 : 0.0);
    return 0;
}

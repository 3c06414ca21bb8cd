// The read floor: the main file and the table read front to back in 1 MiB blocks, the least
// any import of them must do.
//   bench-floor FILE.shp FILE.dbf
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-floor FILE...\n");
        return 1;
    }
    // Page-aligned: on this kind of machine the kernel copies into a misaligned buffer (as
    // malloc gives for 1 MiB, 16 bytes past a page) at a fifth of the speed.
    constexpr std::size_t kBlock = 1 << 20;
    alignas(4096) static unsigned char block[kBlock];
    long long bytes = 0;
    for (int i = 1; i < argc; ++i) {
        int fd = open(argv[i], O_RDONLY);
        if (fd < 0) {
            std::fprintf(stderr, "bench-floor: cannot open %s\n", argv[i]);
            return 1;
        }
        for (ssize_t n; (n = read(fd, block, kBlock)) > 0;) bytes += n;
        close(fd);
    }
    std::printf("bytes %lld\n", bytes);
    return 0;
}

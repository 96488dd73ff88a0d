// The floor of a durable append made by a process of its own: open a file, append 16 KB to it,
// fdatasync it, close it. What any recording command pays at the least.
//   durable_append FILE

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: durable_append FILE\n");
        return 2;
    }
    std::array<char, 16 * 1024> bytes{};
    bytes.fill('a');
    const int fd = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fdatasync(fd) != 0 || ::close(fd) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

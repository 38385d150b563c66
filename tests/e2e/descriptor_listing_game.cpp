// A stand-in for the game program that lists the descriptors it was started with, one per line,
// into "descriptors.txt" (written after the listing, so its own descriptor is not among them), and
// leaves the marker "game-started".

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main() {
    DIR* open = ::opendir("/proc/self/fd");
    if (open == nullptr) return 1;
    std::vector<int> found;
    while (const dirent* entry = ::readdir(open)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd != ::dirfd(open)) found.push_back(fd);
    }
    ::closedir(open);
    std::FILE* list = std::fopen("descriptors.txt", "w");
    if (list == nullptr) return 1;
    for (const int fd : found) std::fprintf(list, "%d\n", fd);
    std::fclose(list);
    std::FILE* marker = std::fopen("game-started", "w");
    return marker != nullptr && std::fclose(marker) == 0 ? 0 : 1;
}

// A compiled stand-in for the game program, the base of the cases that change its ELF header: it
// leaves the folder's marker file and ends at once, as the scripts of the other cases do.

#include <cstdio>

int main() {
    std::FILE* marker = std::fopen("game-started", "w");
    if (marker == nullptr) return 1;
    std::fputs("started\n", marker);
    return std::fclose(marker) == 0 ? 0 : 1;
}

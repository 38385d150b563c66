// A compiled stand-in for the game program: it records its argv[0] exactly as exec passed it (a
// "#!" script only sees the path it was started by), its arguments one per line and the test's
// environment mark, into "record.txt" in the current directory.

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    std::FILE* record = std::fopen("record.txt", "w");
    if (record == nullptr) return 1;
    std::fprintf(record, "argv0=%s\n", argc > 0 ? argv[0] : "");
    for (int i = 1; i < argc; ++i) std::fprintf(record, "arg=[%s]\n", argv[i]);
    const char* mark = std::getenv("ZARIZUDA_TEST_MARK");
    std::fprintf(record, "env=%s\n", mark != nullptr ? mark : "");
    return std::fclose(record) == 0 ? 0 : 1;
}

#pragma once
// For clang 14 builds whose library has no usable std::source_location: the fuzz builds on GCC
// 12's library (forced in by tests/fuzz/fuzz_instrumentation.cmake), whose <source_location> is
// empty without __builtin_source_location (clang gained it in version 15), and the web build on
// emscripten's libc++, which has no such header (web/compat/source_location). This stands in
// with the older builtins clang has; a call site's file and line are all the error stop takes
// from it. (constexpr, not consteval: clang 14 refuses a consteval call
// in a default argument.)

#if defined(__clang__) && !__has_builtin(__builtin_source_location)
#include <cstdint>

namespace std {
struct source_location {
    static constexpr source_location current(const char* file = __builtin_FILE(),
                                             const char* function = __builtin_FUNCTION(),
                                             unsigned line = __builtin_LINE(),
                                             unsigned column = __builtin_COLUMN()) noexcept {
        source_location where;
        where.file_ = file;
        where.function_ = function;
        where.line_ = line;
        where.column_ = column;
        return where;
    }
    constexpr source_location() noexcept = default;
    constexpr std::uint_least32_t line() const noexcept { return line_; }
    constexpr std::uint_least32_t column() const noexcept { return column_; }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    std::uint_least32_t line_ = 0;
    std::uint_least32_t column_ = 0;
};
}  // namespace std
#endif

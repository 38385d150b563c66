# Included by the top-level CMakeLists.txt before the subsystems when ZARIZUDA_FUZZ is on: every
# library of a fuzz build carries libFuzzer's coverage and is checked by AddressSanitizer and
# UndefinedBehaviorSanitizer (a finding stops the run); the fuzz targets link the fuzzer itself.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  return()
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# clang 14 lacks the builtin that GCC 12's <source_location> is made of; the error stop needs it.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-std=c++20")
check_cxx_source_compiles([[
#include <source_location>
int main() { return static_cast<int>(std::source_location::current().line()); }
]] ZARIZUDA_HAVE_SOURCE_LOCATION)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT ZARIZUDA_HAVE_SOURCE_LOCATION)
  add_compile_options(-include ${CMAKE_SOURCE_DIR}/compat/source_location_for_clang14.h)
endif()

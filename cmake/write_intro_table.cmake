# Turns a maker's text source into the table the intro compiles in, run as a script at build time
# so that the native and the web build need nothing but CMake for it:
#
#   cmake -DKIND=credits|tune -DSOURCE=assets/credits.txt -DOUTPUT=credits_records.cpp \
#         -P write_intro_table.cmake
#
# credits: one record a line; a line that begins with a space or a tab goes on with the record
#          above it, joined with one space.
# tune:    "phrase N: PLAY STRING", N from 1 to 4 in order.
# In both, lines that begin with # are notes, empty lines are skipped, and trailing spaces, tabs
# and carriage returns are dropped. The asset tool reads the sources by the same rules
# (tools/assets/maker_sources.cpp) and checks what they say.
cmake_minimum_required(VERSION 3.25)

foreach(name KIND SOURCE OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "write_intro_table.cmake needs -D${name}=...")
  endif()
endforeach()

file(READ "${SOURCE}" text)
# A CMake list would split at ";", hold "[" to "]" together and take "\;" for a semicolon: these
# stand in as marks of their own until the literal is written, "@" first so that no text of the
# source reads as a mark.
string(REPLACE "@" "@a" text "${text}")
string(REPLACE "\\" "@b" text "${text}")
string(REPLACE ";" "@s" text "${text}")
string(REPLACE "[" "@l" text "${text}")
string(REPLACE "]" "@r" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

# The text as a C++ string literal, with the marks turned back.
function(as_literal text out)
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "@b" "\\\\" text "${text}")
  string(REPLACE "@r" "]" text "${text}")
  string(REPLACE "@l" "[" text "${text}")
  string(REPLACE "@s" "\\x3b\"\"" text "${text}")
  string(REPLACE "@a" "@" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(entries "")
set(number 0)
set(next_phrase 1)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(REGEX REPLACE "[ \t\r]+$" "" line "${line}")
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(KIND STREQUAL "credits")
    if(line MATCHES "^[ \t]")
      if(entries STREQUAL "")
        message(FATAL_ERROR "${SOURCE}:${number}: an indented line goes on with the record above it, "
                            "and there is none; start the first record at the beginning of the line")
      endif()
      string(REGEX REPLACE "^[ \t]+" "" line "${line}")
      list(POP_BACK entries record)
      list(APPEND entries "${record} ${line}")
    else()
      list(APPEND entries "${line}")
    endif()
  elseif(KIND STREQUAL "tune")
    if(next_phrase EQUAL 5)
      message(FATAL_ERROR "${SOURCE}:${number}: the tune has four phrases; remove this line")
    endif()
    if(NOT line MATCHES "^phrase ([1-4]):[ \t]*(.*)$" OR NOT CMAKE_MATCH_1 EQUAL next_phrase)
      message(FATAL_ERROR "${SOURCE}:${number}: write the line as \"phrase ${next_phrase}: PLAY STRING\"")
    endif()
    list(APPEND entries "${CMAKE_MATCH_2}")
    math(EXPR next_phrase "${next_phrase} + 1")
  else()
    message(FATAL_ERROR "write_intro_table.cmake: KIND is credits or tune, not '${KIND}'")
  endif()
endforeach()

set(body "")
foreach(entry IN LISTS entries)
  as_literal("${entry}" literal)
  string(APPEND body "        ${literal},\n")
endforeach()

cmake_path(GET SOURCE FILENAME source_name)
set(header "// Made at build time from ${source_name} by cmake/write_intro_table.cmake: edit the source.\n")
if(KIND STREQUAL "credits")
  if(entries STREQUAL "")
    message(FATAL_ERROR "${SOURCE}: holds no record; write the credits one record a line")
  endif()
  string(CONCAT code "${header}\n#include \"text/credits_table.h\"\n\n"
           "const std::vector<std::string>& CreditsTable::ourRecords() {\n"
           "    static const std::vector<std::string> records = {\n${body}    };\n"
           "    return records;\n}\n")
else()
  if(NOT next_phrase EQUAL 5)
    message(FATAL_ERROR "${SOURCE}: the tune has four phrases; add \"phrase ${next_phrase}: PLAY STRING\"")
  endif()
  string(CONCAT code "${header}\n#include \"music/phrase_cycler.h\"\n\n"
           "const std::array<std::string_view, 4> PhraseCycler::phrases = {\n${body}};\n")
endif()

# Written only when it changes, so that an edit of a note in the source rebuilds nothing else.
file(WRITE "${OUTPUT}.new" "${code}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

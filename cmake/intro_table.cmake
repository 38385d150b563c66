# zarizuda_intro_table(credits|tune SOURCE OUTPUT): the maker's text SOURCE turned into OUTPUT, a
# .cpp in the build tree holding the table the intro compiles in, by zarizuda-table (tools/tables),
# which reads the source with the intro's own reader. A cross build such as the web page's runs the
# native build's: give it as ZARIZUDA_TABLE_WRITER (scripts/build-web.sh does); another cross
# build runs its own through its CMAKE_CROSSCOMPILING_EMULATOR.
set(ZARIZUDA_TABLE_WRITER "" CACHE FILEPATH "zarizuda-table of a native build, for a cross build")

# Arguments after OUTPUT go to the writer: "--check" (and for the credits the font's sheet) has it
# refuse a source the asset tool's check refuses, writing no table.
function(zarizuda_intro_table kind source output)
  if(ZARIZUDA_TABLE_WRITER)
    set(writer ${ZARIZUDA_TABLE_WRITER})
  elseif(EMSCRIPTEN OR (CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR))
    message(FATAL_ERROR "a cross build writes its tables with a native zarizuda-table: "
                        "-DZARIZUDA_TABLE_WRITER=build/bin/zarizuda-table (scripts/build-web.sh gives it)")
  else()
    # Run through CMAKE_CROSSCOMPILING_EMULATOR where a cross build has one.
    set(writer zarizuda-table)
  endif()
  set(inputs ${source})
  foreach(argument IN LISTS ARGN)
    if(NOT argument MATCHES "^--")
      list(APPEND inputs ${argument})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${writer} ${kind} ${source} ${output} ${ARGN}
    DEPENDS ${inputs} ${writer}
    COMMENT "Writing the ${kind} table from ${source}"
    VERBATIM)
endfunction()

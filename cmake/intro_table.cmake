# zarizuda_intro_table(credits|tune SOURCE OUTPUT): the maker's text SOURCE turned into OUTPUT, a
# .cpp in the build tree holding the table the intro compiles in. CMake runs the generator itself
# (write_intro_table.cmake), so a cross build such as the web page's needs no host program.
set(zarizuda_intro_table_script ${CMAKE_CURRENT_LIST_DIR}/write_intro_table.cmake)

function(zarizuda_intro_table kind source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DKIND=${kind} -DSOURCE=${source} -DOUTPUT=${output}
            -P ${zarizuda_intro_table_script}
    DEPENDS ${source} ${zarizuda_intro_table_script}
    COMMENT "Writing the ${kind} table from ${source}"
    VERBATIM)
endfunction()

# The README's example of `vokri-level replay` shows what the tool prints for
# it today: the example's command is run from the source folder and its
# output compared with the line shown under it.
#   cmake -DTOOL=... -DSOURCE=... -P readme_replay_example.cmake
foreach(variable TOOL SOURCE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "readme_replay_example.cmake needs -D${variable}=...")
  endif()
endforeach()
file(STRINGS ${SOURCE}/README.md lines)
set(command "")
set(shown "")
foreach(line IN LISTS lines)
  if(command AND NOT shown)
    string(STRIP "${line}" shown)
    break()
  endif()
  if(line MATCHES "^ *build/vokri/vokri-level replay ([^ ]+) ([^ ]+) *$")
    set(command ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
if(NOT command OR NOT shown)
  message(FATAL_ERROR "README.md has no replay example followed by its output")
endif()
execute_process(COMMAND ${TOOL} replay ${command} WORKING_DIRECTORY ${SOURCE}
  OUTPUT_VARIABLE printed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT printed STREQUAL shown)
  message(FATAL_ERROR "README.md shows\n  ${shown}\nbut the tool prints\n  ${printed}")
endif()

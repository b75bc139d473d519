# Replays one recorded play with this build's level tool and with another
# build's, and fails unless this build's reaches the door and both end alike:
# the same frame, score, dots, lives and colours (the tool's whole report).
#   cmake -DTOOL=... -DREFERENCE=... -DLEVEL=... -DPLAY=... -P compare_replays.cmake
foreach(variable TOOL REFERENCE LEVEL PLAY)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "compare_replays.cmake needs -D${variable}=...")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} replay ${LEVEL} ${PLAY}
  RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
execute_process(COMMAND ${REFERENCE} replay ${LEVEL} ${PLAY}
  RESULT_VARIABLE reference_status OUTPUT_VARIABLE reference_report ERROR_VARIABLE reference_errors)
message("this build:      ${report}${errors}reference build: ${reference_report}${reference_errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the play does not reach its door in this build (status ${status})")
endif()
if(NOT reference_status EQUAL 0 OR NOT report STREQUAL reference_report)
  message(FATAL_ERROR "the play ends differently in this build and in the reference build")
endif()

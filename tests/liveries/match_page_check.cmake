# cmake -DPROBE=<vora-probe> -DPAGE=<docs/matching.md> -DDIR=<folder> -P match_page_check.cmake
# Runs the worked example of docs/matching.md as the page says: its list of
# aircraft, matched by vora-probe match (seed 7, depth 4) in the example's
# working folder that the build lays out, must print the page's output byte
# for byte; at depth 2 the lines the page names get no livery and the first
# eight stay as they are. The list is taken from the page again, so that a
# page edited since the build is what is checked.
include(${CMAKE_CURRENT_LIST_DIR}/match_page.cmake)
match_page_blocks(${PAGE} list_text expected)
file(WRITE ${DIR}/aircraft.csv "${list_text}")
foreach(depth 4 2)
  execute_process(COMMAND ${PROBE} match ${DIR} ${DIR}/aircraft.csv --seed 7 --depth ${depth}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out_${depth} ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vora-probe match at depth ${depth}: exit code ${rc}\n${err}")
  endif()
endforeach()
if(NOT out_4 STREQUAL expected)
  message(FATAL_ERROR "docs/matching.md's example prints otherwise now:\n${out_4}")
endif()
string(REPLACE "\n" ";" lines4 "${out_4}")
string(REPLACE "\n" ";" lines2 "${out_2}")
foreach(i RANGE 0 7)
  list(GET lines4 ${i} a)
  list(GET lines2 ${i} b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "at depth 2 line ${i} changes: '${b}'")
  endif()
endforeach()
foreach(callsign DAL9 EZY1 KLM2 KLM3)
  if(NOT out_2 MATCHES " ${callsign} [^\n]*no livery\n")
    message(FATAL_ERROR "at depth 2 ${callsign} should get no livery:\n${out_2}")
  endif()
endforeach()
message(STATUS "docs/matching.md's example: as the page says")

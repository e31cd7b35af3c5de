# A test of the format check itself: the check runs on a tree holding only
# the checkout's .clang-format and one planted file, and must refuse it or,
# with EXPECT "kept", pass.
#   cmake -DSOURCE_DIR=<checkout> -DCLANG_FORMAT=<program> -DWORK=<scratch>
#         -DFILE=core/planted.cpp -DTEXT=<contents> -DEXPECT=refused|kept -P cmake/check_format_planted.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE_DIR CLANG_FORMAT WORK FILE TEXT EXPECT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "check_format_planted: ${required} is required")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE_DIR}/.clang-format DESTINATION ${WORK})
file(WRITE ${WORK}/src/${FILE} "${TEXT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} -DCLANG_FORMAT=${CLANG_FORMAT}
          -P ${CMAKE_CURRENT_LIST_DIR}/check_format.cmake
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(REMOVE_RECURSE ${WORK})

if(EXPECT STREQUAL "kept")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "src/${FILE} should pass the format check, but:\n${output}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "src/${FILE} passed the format check:\n${output}")
elseif(NOT output MATCHES "src/${FILE}")
  message(FATAL_ERROR "the format check failed, but does not name src/${FILE}:\n${output}")
endif()
message(STATUS "src/${FILE}: as expected")

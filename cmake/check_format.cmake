# The format check: every source file of src/ is as clang-format (the
# version scripts/deps installs, with the checkout's .clang-format) writes
# it, so that a change shows only what it changes.
#   cmake -DSOURCE_DIR=<checkout> -DCLANG_FORMAT=<program> -P cmake/check_format.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE_DIR CLANG_FORMAT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "check_format: ${required} is required")
  endif()
endforeach()

# Another version formats some constructs otherwise: a pass or a failure
# would say nothing about the file.
set(pinned_version 14)
execute_process(COMMAND ${CLANG_FORMAT} --version OUTPUT_VARIABLE version_text RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT version_text MATCHES "version ${pinned_version}\\.")
  message(FATAL_ERROR "check_format: ${CLANG_FORMAT} is not clang-format ${pinned_version} "
                      "(scripts/deps installs clang-format-${pinned_version}): ${version_text}")
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
list(SORT files)
set(differing "")
# In slices, so that no command line grows past what a shell takes.
list(LENGTH files count)
set(begin 0)
while(begin LESS count)
  list(SUBLIST files ${begin} 100 slice)
  math(EXPR begin "${begin} + 100")
  execute_process(
    COMMAND ${CLANG_FORMAT} --style=file --dry-run ${slice}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE result
    ERROR_VARIABLE report)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "check_format: clang-format failed:\n${report}")
  endif()
  # One warning per place that differs: "<file>:<line>:<column>: warning: code should be clang-formatted".
  string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: warning: code should be clang-formatted" places "${report}")
  foreach(place IN LISTS places)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: warning.*" "" file "${place}")
    list(APPEND differing ${file})
  endforeach()
endwhile()
list(REMOVE_DUPLICATES differing)

list(LENGTH differing bad)
if(bad GREATER 0)
  list(JOIN differing "\n  " listed)
  message(FATAL_ERROR "The format check found ${bad} files that clang-format would change "
                      "(run clang-format-${pinned_version} -i on them):\n  ${listed}")
endif()
message(STATUS "format: ${count} files of src/ are as clang-format writes them")

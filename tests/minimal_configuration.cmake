cmake_minimum_required(VERSION 3.25)
# cmake -DSOURCE_DIR=... -DWORK_DIR=... -P minimal_configuration.cmake
#
# Configures the project with the window, the tests, the benchmarks, the packaging and the Python
# module switched off, and checks that what the project's own files then look for and run is
# CLI11 and the threads library alone: the core and the runner build on a machine with a C++
# compiler, cmake and CLI11, whatever else a change brings into the full build.
foreach(variable IN ITEMS SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(trace ${WORK_DIR}/trace.json)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build
          -DSEGREGATION_WINDOW=OFF -DBUILD_TESTING=OFF -DSEGREGATION_BUILD_BENCHMARKS=OFF
          -DSEGREGATION_PACKAGING=OFF -DSEGREGATION_PYTHON=OFF
          --trace-expand --trace-format=json-v1 --trace-redirect=${trace}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The minimal configuration failed:\n${output}")
endif()

# Every look-up and outside command of the project's own files, as "command first-argument".
file(STRINGS ${trace} lines
     REGEX "\"cmd\":\"(find_package|find_program|find_library|find_path|find_file|execute_process)\"")
set(found)
foreach(line IN LISTS lines)
  string(JSON file GET "${line}" file)
  string(FIND "${file}" "${SOURCE_DIR}/" at)
  if(NOT at EQUAL 0)
    continue()  # inside CMake's modules or a package's configuration
  endif()
  string(JSON command GET "${line}" cmd)
  string(JSON first GET "${line}" args 0)
  list(APPEND found "${command} ${first}")
endforeach()
list(REMOVE_DUPLICATES found)
list(SORT found)
set(expected "find_package CLI11" "find_package Threads")
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " found_lines "${found}")
  message(FATAL_ERROR "The minimal configuration looks for or runs more than CLI11 and threads:"
                      "\n  ${found_lines}")
endif()
message(STATUS "The minimal configuration needs only: ${found}")

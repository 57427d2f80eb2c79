cmake_minimum_required(VERSION 3.25)
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DGOLDEN=... -P installed_core.cmake
#
# Installs the core's library, headers and package configuration from a build folder into a
# scratch prefix, builds the small project in tests/consumer against it with
# find_package(segregation), runs it and compares the sweep records it writes with the golden
# sweep's: another project finds the core, compiles with its installed headers alone, links it
# and makes the same records for the same sweep seed.
foreach(variable IN ITEMS BUILD_DIR SOURCE_DIR WORK_DIR CXX GOLDEN)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} not given")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run("Installing the core" ${CMAKE_COMMAND} --install ${BUILD_DIR} --component segregation-dev
    --prefix ${prefix})
run("Configuring the project outside the tree" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer
    -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=Release)
run("Building it" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)

# Nothing but the core's headers, library and package files is installed.
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(file IN LISTS installed)
  if(NOT file MATCHES "^(include/segregation/[a-z_P]+\\.h|lib/libsegregation_core\\.a|lib/cmake/segregation/segregation[A-Za-z-]*\\.cmake)$")
    message(FATAL_ERROR "Installed beside the core: ${file}")
  endif()
endforeach()

execute_process(COMMAND ${WORK_DIR}/build/golden_sweep RESULT_VARIABLE status
                OUTPUT_VARIABLE records ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The program built against the installed core failed (${status}):\n${errors}")
endif()
file(READ ${GOLDEN} golden)
if(NOT records STREQUAL golden)
  message(FATAL_ERROR "Its records differ from ${GOLDEN}:\n${records}")
endif()
message(STATUS "The installed core builds, links and makes the golden sweep's records")

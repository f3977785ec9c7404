# Builds the game data a second time, from nothing, in a folder of its own and
# compares the result byte for byte with the data of the main build: the same
# sources must always give the same archives.
#   cmake -DSOURCE=<repo> -DWORK=<scratch> -DREFERENCE=<built data> -DGENERATOR=<gen> -P reproducible_data.cmake
foreach(variable SOURCE WORK REFERENCE GENERATOR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "reproducible_data.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/project)
file(WRITE ${WORK}/project/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.20)\n"
  "project(TavineDataOnly C CXX)\n"
  "set(CMAKE_CXX_STANDARD 20)\n"
  "find_package(ZLIB REQUIRED)\n"
  "add_subdirectory(\"${SOURCE}/data\" data)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/project -B ${WORK}/build -G ${GENERATOR}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the second data build failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target tavine_data
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the second data build failed:\n${output}")
endif()

set(compared 0)
foreach(name ga wa ta type)
  if(NOT EXISTS ${REFERENCE}/${name})
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${REFERENCE}/${name} ${WORK}/build/data/${name}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name} differs between two builds of the same sources")
  endif()
  math(EXPR compared "${compared} + 1")
endforeach()
if(compared EQUAL 0)
  message(FATAL_ERROR "no built data found in ${REFERENCE}")
endif()
message(STATUS "${compared} data files identical")
file(REMOVE_RECURSE ${WORK})

# The browser build (emcmake cmake, into build-web/): the game, the browser
# backend and zlib compiled from its source (TAVINE_ZLIB_SOURCE, which
# scripts/web unpacks from Debian's zlib source package), with the built data
# of a Linux build (TAVINE_DATA_DIR) packed beside the program. No tests,
# benchmarks, tools or packages are made here.
set(TAVINE_SDL OFF CACHE BOOL "" FORCE)
set(TAVINE_TESTS OFF CACHE BOOL "" FORCE)
set(TAVINE_BENCH OFF CACHE BOOL "" FORCE)
set(TAVINE_DATA OFF CACHE BOOL "" FORCE)
set(TAVINE_ZLIB_SOURCE "" CACHE PATH "zlib's source folder for the browser build")
if(NOT EXISTS "${TAVINE_ZLIB_SOURCE}/inflate.c")
  message(FATAL_ERROR "TAVINE_ZLIB_SOURCE must name zlib's source folder (scripts/web unpacks it)")
endif()
set(zlib_names adler32 crc32 inffast inflate inftrees zutil)
set(zlib_sources)
foreach(name ${zlib_names})
  list(APPEND zlib_sources ${TAVINE_ZLIB_SOURCE}/${name}.c)
endforeach()
add_library(tavine_zlib STATIC ${zlib_sources})
target_include_directories(tavine_zlib SYSTEM PUBLIC ${TAVINE_ZLIB_SOURCE})
target_compile_options(tavine_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS tavine_zlib)

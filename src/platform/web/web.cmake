# The browser backend (included from src/platform/CMakeLists.txt in the
# emscripten build only). The shared core without the desktop rasteriser,
# which the page replaces; the page's script is site/tavine-page.js.
set(web_common_names text_utf8 text_mask text_cell text_line_cache song_file file_replace working_folder event_queue
    background_work)
set(web_common_sources)
foreach(name ${web_common_names})
  list(APPEND web_common_sources ${CMAKE_CURRENT_SOURCE_DIR}/common/${name}.cpp)
endforeach()
add_library(tavine_platform_common STATIC ${web_common_sources})
target_include_directories(tavine_platform_common PUBLIC ${CMAKE_SOURCE_DIR}/src)

file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/*.cpp)
add_library(tavine_platform_web STATIC ${web_sources})
target_link_libraries(tavine_platform_web PUBLIC tavine_platform_common)
# Asyncify lets the frame loop, the menus and the message boxes wait for the
# page as they wait for a desktop; the data is packed into tavine.data and
# unpacked into the game's working folder /game before the game starts.
set(web_data_options)
foreach(name ga wa ta type)
  list(APPEND web_data_options "SHELL:--preload-file ${TAVINE_DATA_DIR}/${name}@/game/${name}")
endforeach()
target_link_options(tavine_platform_web INTERFACE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency']"
  ${web_data_options})

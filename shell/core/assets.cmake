# Included by shell/core/CMakeLists.txt after shell_core is defined.

# The hash and the lookup are shared with the build-time table generator,
# which must not pull in the rest of the core.
add_library(shell_assets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/siphash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets.cpp)
target_include_directories(shell_assets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(shell_assets PUBLIC shell_api PRIVATE PkgConfig::BROTLI)

target_sources(shell_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/asset_serving.cpp)
target_link_libraries(shell_core PUBLIC shell_assets)

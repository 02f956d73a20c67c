# Included by tests/host/CMakeLists.txt (GTest and GoogleTest already loaded).

# A small site compiled the way the real export is, under its own name.
tevarion_embed_assets(TARGET fixture_assets
  INPUT ${CMAKE_CURRENT_LIST_DIR}/fixtures/site
  NAME fixture::assets)

add_executable(asset_tests
  ${CMAKE_CURRENT_LIST_DIR}/shell/core/asset_serving_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/core/assets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/core/embedded_assets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/core/siphash_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tools/assetgen/chd_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tools/assetgen/generate_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tools/assetgen/inline_scripts_test.cpp)
target_link_libraries(asset_tests PRIVATE
  shell_core assetgen_core fixture_assets embedded_assets PkgConfig::BROTLI GTest::gtest_main)
get_filename_component(tevarion_web_out_dir "${TEVARION_WEB_OUT}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
target_compile_definitions(asset_tests PRIVATE
  TEVARION_FIXTURE_SITE="${CMAKE_CURRENT_LIST_DIR}/fixtures/site"
  TEVARION_WEB_OUT_DIR="${tevarion_web_out_dir}")
gtest_discover_tests(asset_tests)

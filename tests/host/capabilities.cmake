# Included by tests/host/CMakeLists.txt (GTest and GoogleTest already loaded).
# The capability table, admission against it, and routing to the real plug-ins.
add_executable(capability_tests ${CMAKE_CURRENT_LIST_DIR}/manifest/capabilities_test.cpp)
target_include_directories(capability_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/manifest ${CMAKE_CURRENT_LIST_DIR}/shell/plugins)
target_link_libraries(capability_tests PRIVATE host_test_support manifest shell shell_core GTest::gtest_main)
gtest_discover_tests(capability_tests)

# Included by tests/host/CMakeLists.txt (GTest and GoogleTest already loaded).

# A launch of its own, for the tests that need real processes.
add_executable(single_instance_probe ${CMAKE_CURRENT_LIST_DIR}/shell/plugins/single_instance/probe.cpp)
target_link_libraries(single_instance_probe PRIVATE shell_plugin_single_instance shell_api)
target_include_directories(single_instance_probe PRIVATE ${CMAKE_SOURCE_DIR}/shell/plugins/single_instance)

add_executable(single_instance_tests
  ${CMAKE_CURRENT_LIST_DIR}/shell/plugins/single_instance/guard_test.cpp)
target_link_libraries(single_instance_tests PRIVATE shell_plugin_single_instance shell_api GTest::gtest_main)
target_include_directories(single_instance_tests PRIVATE ${CMAKE_SOURCE_DIR}/shell/plugins/single_instance)
target_compile_definitions(single_instance_tests PRIVATE
  TEVARION_GUARD_PROBE="$<TARGET_FILE:single_instance_probe>")
add_dependencies(single_instance_tests single_instance_probe)
gtest_discover_tests(single_instance_tests)

# Included by tests/host/CMakeLists.txt (GTest and GoogleTest already loaded).
# The shell's own plug-ins and the updater, without GTK: a fake app and window.
set(core_plugin_dir ${CMAKE_CURRENT_LIST_DIR}/shell/plugins)
add_executable(core_plugin_tests
  ${core_plugin_dir}/path_test.cpp
  ${core_plugin_dir}/event_test.cpp
  ${core_plugin_dir}/window_test.cpp
  ${core_plugin_dir}/app_test.cpp)
target_include_directories(core_plugin_tests PRIVATE ${core_plugin_dir})
target_link_libraries(core_plugin_tests PRIVATE host_test_support
  shell_plugins_core shell_plugin_path shell_plugin_event shell_plugin_window
  shell_plugin_webview shell_plugin_app shell_plugin_updater manifest shell_core
  GTest::gtest_main)
gtest_discover_tests(core_plugin_tests)

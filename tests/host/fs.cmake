# The file-system, dialog and opener plug-ins and the file-system scope.
add_executable(fs_plugin_tests
  ${CMAKE_CURRENT_LIST_DIR}/shell/plugins/fs/scope_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/plugins/fs/fs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/plugins/dialog/dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/plugins/opener/opener_test.cpp)
target_link_libraries(fs_plugin_tests PRIVATE
  shell_plugin_fs shell_plugin_dialog shell_plugin_opener shell_fs_scope shell_core GTest::gtest_main)
gtest_discover_tests(fs_plugin_tests)

# Included by tests/host/CMakeLists.txt (GTest and GoogleTest already loaded).
pkg_check_modules(SQL_TEST_SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
add_executable(sql_tests ${CMAKE_CURRENT_LIST_DIR}/shell/plugins/sql/sql_test.cpp)
target_link_libraries(sql_tests PRIVATE host_test_support
  shell_plugin_sql shell_core PkgConfig::SQL_TEST_SQLITE3 GTest::gtest_main)
gtest_discover_tests(sql_tests)
# The storage layer's statements are read from the web sources.
target_compile_definitions(sql_tests PRIVATE
  TEVARION_WEB_STORAGE_DIR="${CMAKE_SOURCE_DIR}/web/lib/storage")

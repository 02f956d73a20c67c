# Included by tests/host/CMakeLists.txt (GTest and GoogleTest already loaded).

# Against a real Secret Service: every test process runs inside a session bus
# of its own with an unlocked gnome-keyring (the wrapper also serves test
# discovery, which it runs directly).
add_executable(credential_tests ${CMAKE_CURRENT_LIST_DIR}/src/lib/credentials_test.cpp)
target_link_libraries(credential_tests PRIVATE host_test_support tevarion_lib PkgConfig::SECRET GTest::gtest_main)
set_target_properties(credential_tests PROPERTIES
  CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/src/lib/keyring-session.sh)
gtest_discover_tests(credential_tests)

# No Secret Service at all, and the serial lane the credential commands use.
add_executable(credential_offline_tests
  ${CMAKE_CURRENT_LIST_DIR}/src/lib/credentials_offline_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/lib/serial_dispatch_test.cpp)
target_link_libraries(credential_offline_tests PRIVATE host_test_support tevarion_lib GTest::gtest)
gtest_discover_tests(credential_offline_tests)

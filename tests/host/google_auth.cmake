# Included by tests/host/CMakeLists.txt (GTest and GoogleTest already loaded).

# The Google sign-in: its readers, the redirect listener on real sockets, and
# the whole command against a loopback fake of Google's endpoints.
add_executable(google_auth_tests
  ${CMAKE_CURRENT_LIST_DIR}/src/google_auth/sign_in_records_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/google_auth/wait_for_redirect_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/google_auth/google_sign_in_test.cpp)
target_link_libraries(google_auth_tests PRIVATE host_test_support tevarion_lib
  tevarion_google_auth GTest::gtest_main)
gtest_discover_tests(google_auth_tests)

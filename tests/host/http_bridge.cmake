# Included by tests/host/CMakeLists.txt (GTest and GoogleTest already loaded).

# The HTTP and local model bridges against loopback servers the tests start.
add_executable(http_bridge_tests
  ${CMAKE_CURRENT_LIST_DIR}/src/http_client/http_client_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/http_proxy/http_proxy_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ollama_proxy/ollama_proxy_test.cpp)
target_link_libraries(http_bridge_tests PRIVATE host_test_support tevarion_lib
  tevarion_http_proxy tevarion_ollama_proxy tevarion_http_client GTest::gtest_main)
gtest_discover_tests(http_bridge_tests)

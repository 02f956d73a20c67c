/*
 * Hands control to the host library and returns its exit status.
 */
#include "tevarion/host.h"

int main() {
  return tevarion::main_entry();
}

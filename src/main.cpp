#include <cstdio>

#include "services/numeric.h"

int main() {
  ripple::InstallFloatingPointEnvironment();
  return 0;
}

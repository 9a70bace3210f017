// The main of every native test program: its process set up as the
// program's executables set up theirs, then the tests.
#include <gtest/gtest.h>

#include "core/process.h"

int main(int argc, char** argv) {
  nuvel::prepare_process();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

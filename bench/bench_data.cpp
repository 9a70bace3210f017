// Makes a data folder for the benchmarks that start the program or the dev
// host on one:
//   nuvel-bench-data year|screens|empty DIR [SCALE]
// DIR must not hold a vuro.db yet. Prints what it wrote.
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "year_data.h"

int main(int argc, char** argv) {
  nuvel::bench::DataProfile profile;
  const int scale = argc == 4 ? std::atoi(argv[3]) : 1;
  if ((argc != 3 && argc != 4) || !nuvel::bench::profile_named(argv[1], profile) || scale < 1) {
    std::cerr << "usage: nuvel-bench-data year|screens|empty DIR [SCALE]\n";
    return 2;
  }
  const std::filesystem::path dir = argv[2];
  if (std::filesystem::exists(dir / "vuro.db")) {
    std::cerr << dir.string() << " already holds a vuro.db\n";
    return 2;
  }
  profile = profile.scaled(scale);
  const auto start = std::chrono::steady_clock::now();
  try {
    nuvel::bench::make_data_folder(dir, profile);
  } catch (const std::exception& e) {
    std::cerr << "nuvel-bench-data: " << e.what() << "\n";
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << argv[1] << ": " << profile.open_tasks << " open and " << profile.done_tasks << " done tasks, "
            << profile.journal << " journal entries, " << profile.focus_sessions << " focus sessions, "
            << profile.work_stretches << " work stretches, " << profile.routines << " routines (" << profile.chronicle()
            << " chronicle entries) in " << seconds << " s\n";
  return 0;
}

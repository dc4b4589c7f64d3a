// Times two commands from exec to exit, in turn (A B A B ...), and gives
// the minimum and the median of each and of the ratio A / B taken pair by
// pair, so that a machine whose speed drifts under other jobs moves the
// ratio as little as it can:
//   exec_pairs LABEL RUNS A... -- B...
// Both commands read an empty standard input and write to /dev/null; a
// command that fails ends the measurement with its status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Summary {
  double min = 0.0;
  double median = 0.0;
};

Summary Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return Summary{values.front(), values[(values.size() - 1) / 2]};
}

// One run of the command, exec to exit, in milliseconds; negative when it
// could not be started or did not end with status 0.
double TimeOnce(const std::vector<char*>& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, command[0], &actions, nullptr, command.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "exec_pairs: %s: %s\n", command[0], std::strerror(spawned));
    return -1.0;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "exec_pairs: %s did not end with status 0\n", command[0]);
    return -1.0;
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const auto separator = std::find_if(
      argv + 3, argv + argc, [](const char* word) { return std::strcmp(word, "--") == 0; });
  if (argc < 6 || separator == argv + argc || separator == argv + 3 ||
      separator + 1 == argv + argc || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: exec_pairs LABEL RUNS A... -- B...\n");
    return 2;
  }
  const std::string label = argv[1];
  const int runs = std::atoi(argv[2]);
  std::vector<char*> a(argv + 3, separator);
  std::vector<char*> b(separator + 1, argv + argc);
  a.push_back(nullptr);
  b.push_back(nullptr);

  // One run of each first, not counted: the file cache and the loader's.
  if (TimeOnce(a) < 0.0 || TimeOnce(b) < 0.0) return 1;
  std::vector<double> times_a;
  std::vector<double> times_b;
  std::vector<double> ratios;
  for (int k = 0; k < runs; ++k) {
    const double time_a = TimeOnce(a);
    const double time_b = TimeOnce(b);
    if (time_a < 0.0 || time_b < 0.0) return 1;
    times_a.push_back(time_a);
    times_b.push_back(time_b);
    ratios.push_back(time_a / time_b);
  }
  const Summary sa = Summarise(times_a);
  const Summary sb = Summarise(times_b);
  const Summary ratio = Summarise(ratios);
  std::printf(
      "%s: %.1f ms min, %.1f ms median against %.1f ms min, %.1f ms median;"
      " ratio min %.2f, median %.2f (%d pairs)\n",
      label.c_str(), sa.min, sa.median, sb.min, sb.median, ratio.min, ratio.median, runs);
  return 0;
}

// Types a key at a steady rate through a tmux control-mode client, as a
// key held down repeats: writes COUNT "send-keys" commands to standard
// output, RATE a second on a fixed schedule (a late one does not push the
// rest back), and appends the steady clock of each, in microseconds, to
// LOG, one a line.
//
//   key_pacer RATE COUNT TARGET KEY LOG | tmux -C attach -t TARGET
#include <time.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::int64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: key_pacer RATE COUNT TARGET KEY LOG\n");
    return 2;
  }
  const double rate = std::atof(argv[1]);
  const int count = std::atoi(argv[2]);
  if (rate <= 0 || count <= 0) {
    std::fprintf(stderr, "key_pacer: RATE and COUNT must be positive\n");
    return 2;
  }
  std::FILE* log = std::fopen(argv[5], "w");
  if (log == nullptr) {
    std::perror(argv[5]);
    return 1;
  }
  const std::string command = std::string("send-keys -t ") + argv[3] + " " + argv[4] + "\n";
  const std::int64_t period_ns = static_cast<std::int64_t>(1e9 / rate);
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (int k = 0; k < count; ++k) {
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    const std::int64_t sent = NowUs();
    if (write(STDOUT_FILENO, command.data(), command.size()) < 0) return 1;
    std::fprintf(log, "%" PRId64 "\n", sent);
    next.tv_nsec += period_ns;
    while (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      ++next.tv_sec;
    }
  }
  std::fclose(log);
  return 0;
}

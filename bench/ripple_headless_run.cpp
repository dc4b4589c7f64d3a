// Runs the program headless for N images (A typed at every wait, then the
// input ends) and reports the time to the first complete image and the
// peak resident memory of the process:
//   ripple_headless_run [images] [--literal]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench_platform.h"
#include "display/machine.h"
#include "display/run_display.h"
#include "services/numeric.h"

int main(int argc, char** argv) {
  // The clock is read before anything else, so the time to the first image includes argument
  // parsing and building the machine, but not exec or the loader.
  const auto start = std::chrono::steady_clock::now();
  ripple::InstallFloatingPointEnvironment();
  long images = 1000;
  bool literal = false;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--literal") == 0) {
      literal = true;
    } else {
      // The last number given wins. Text that is no number, such as a mistyped option, gives 0 and
      // so ends in the usage message below.
      images = std::strtol(argv[k], nullptr, 10);
    }
  }
  if (images < 1) {
    std::fprintf(stderr, "usage: ripple_headless_run [images >= 1] [--literal]\n");
    return 2;
  }

  // The machine is built from links into this platform, so the platform is declared first and
  // destroyed last.
  ripple::bench::ScriptedPlatform platform(static_cast<int>(images));
  auto machine = std::make_unique<ripple::Machine>(ripple::bench::LinksTo(platform));
  if (literal) machine->display.field_path = ripple::FieldPath::kLiteral;
  const ripple::RunOutcome outcome = ripple::RunProgram(*machine);
  // Read before any output, so that printing is not counted.
  const auto end = std::chrono::steady_clock::now();
  if (outcome.exit_status != 0) {
    std::fprintf(stderr, "%s\n", outcome.report.c_str());
    return outcome.exit_status;
  }

  // ru_maxrss is the high-water mark of the whole process, so asking after the run covers set-up
  // and every image. Linux gives it in KiB, hence the single division by 1024.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](auto duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
  };
  std::printf("path                  %s\n", literal ? "literal" : "tabulated");
  std::printf("images drawn          %d\n", platform.images_ended());
  std::printf("first complete image  %.1f ms after main\n",
              ms(platform.first_image_ended() - start));
  // 1,000 images in 2,000 ms print as 1000 * 1000 / 2000 = 500 images/s.
  std::printf("whole run             %.1f ms (%.1f images/s)\n", ms(end - start),
              static_cast<double>(platform.images_ended()) * 1000.0 / ms(end - start));
  std::printf("peak resident memory  %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

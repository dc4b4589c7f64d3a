#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ripple::bench {

// The console output, followed by the ratios of mean times per iteration
// between pairs of benchmarks, each against its goal where it has one.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Ratio {
    std::string label;
    std::string numerator;
    std::string denominator;
    double goal = 0.0;  // at most this much; 0 for none
  };

  // Colours only on a terminal, so that a saved report stays plain text.
  RatioReporter(std::vector<Ratio> ratios, bool colour)
      : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular), ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      Total& total = totals_[run.run_name.function_name];
      total.seconds += run.real_accumulated_time;
      total.iterations += static_cast<double>(run.iterations);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Ratio& ratio : ratios_) {
      const auto top = totals_.find(ratio.numerator);
      const auto bottom = totals_.find(ratio.denominator);
      if (top == totals_.end() || bottom == totals_.end()) continue;
      const double value = top->second.Mean() / bottom->second.Mean();
      std::printf("%-16s %8.2f", ratio.label.c_str(), value);
      if (ratio.goal > 0.0) {
        std::printf("   (goal: at most %.1f, %s)", ratio.goal,
                    value <= ratio.goal ? "met" : "MISSED");
      }
      std::printf("\n");
    }
    std::fflush(stdout);
  }

 private:
  struct Total {
    double seconds = 0.0;
    double iterations = 0.0;
    double Mean() const { return seconds / iterations; }
  };
  std::vector<Ratio> ratios_;
  std::map<std::string, Total> totals_;
};

}  // namespace ripple::bench

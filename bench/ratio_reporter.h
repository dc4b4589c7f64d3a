#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ripple::bench {

// The console output, followed by the ratios of the time per iteration
// between pairs of benchmarks, each against its goal where it has one.
// With --benchmark_enable_random_interleaving the benchmarks take turns,
// one repetition each in a shuffled order per round, so repetition k of the
// numerator and repetition k of the denominator ran close together in time:
// each ratio is taken pair by pair, and its minimum and median are reported,
// which a machine whose speed drifts under other jobs moves much less than
// a ratio of two means measured minutes apart.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Ratio {
    std::string label;
    std::string numerator;
    std::string denominator;
    double goal = 0.0;  // at most this much (by the median); 0 for none
    // When named, the denominator of each pair is the larger of the two
    // benchmarks' repetitions.
    std::string or_larger = "";
  };

  // Colours only on a terminal, so that a saved report stays plain text.
  RatioReporter(std::vector<Ratio> ratios, bool colour)
      : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular), ratios_(std::move(ratios)) {}

  // With repetitions the table shows only their statistics (the minimum
  // among them), and each repetition is kept for the ratios.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
    }
    ConsoleReporter::ReportRuns(shown);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      const auto repetition =
          static_cast<std::size_t>(std::max<std::int64_t>(run.repetition_index, 0));
      std::vector<double>& times = seconds_per_iteration_[run.run_name.function_name];
      if (times.size() <= repetition) times.resize(repetition + 1, 0.0);
      times[repetition] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Ratio& ratio : ratios_) {
      const auto top = seconds_per_iteration_.find(ratio.numerator);
      const auto bottom = seconds_per_iteration_.find(ratio.denominator);
      if (top == seconds_per_iteration_.end() || bottom == seconds_per_iteration_.end()) continue;
      std::vector<double> denominators = bottom->second;
      if (!ratio.or_larger.empty()) {
        const auto other = seconds_per_iteration_.find(ratio.or_larger);
        if (other == seconds_per_iteration_.end()) continue;
        denominators.resize(std::min(denominators.size(), other->second.size()));
        for (std::size_t k = 0; k < denominators.size(); ++k) {
          denominators[k] = std::max(denominators[k], other->second[k]);
        }
      }
      std::vector<double> values;
      const std::size_t pairs = std::min(top->second.size(), denominators.size());
      for (std::size_t k = 0; k < pairs; ++k) {
        if (top->second[k] > 0.0 && denominators[k] > 0.0) {
          values.push_back(top->second[k] / denominators[k]);
        }
      }
      if (values.empty()) continue;
      std::sort(values.begin(), values.end());
      const double median = values[(values.size() - 1) / 2];
      std::printf("%-16s min %6.2f  median %6.2f  (%zu pairs)", ratio.label.c_str(), values.front(),
                  median, values.size());
      if (ratio.goal > 0.0) {
        std::printf("   (goal: at most %.1f, %s)", ratio.goal,
                    median <= ratio.goal ? "met" : "MISSED");
      }
      std::printf("\n");
    }
    std::fflush(stdout);
  }

 private:
  std::vector<Ratio> ratios_;
  // By benchmark, the real time per iteration of each repetition.
  std::map<std::string, std::vector<double>> seconds_per_iteration_;
};

}  // namespace ripple::bench

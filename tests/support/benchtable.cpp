/*
 * Runs the registered benchmarks through a reporter that prints Google Benchmark's usual report
 * and also keeps one result per benchmark name. When all have run, the table's rows are looked up
 * by name in those results, so a row's names must match the run names exactly, "/real_time"
 * included. A missing result travels through the arithmetic as NAN and is printed as "-".
 */
#include "benchtable.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace benchtable {
namespace {

// Seconds an iteration and the counters of one benchmark: its median over
// the repetitions, or its only run.
struct Result {
    double seconds = NAN;
    benchmark::UserCounters counters;
    bool from_median = false;
};

class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Result> results;

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            // A failed run leaves no entry, so its row shows "-" instead of a misleading time.
            if (r.error_occurred) continue;
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            // run_name carries no "_median" suffix, so single runs and their median share one key.
            Result &out = results[r.run_name.str()];
            // Once a median is stored, a single run may not replace it; a median does replace a
            // single run.
            if (out.from_median && !median) continue;
            // The adjusted time is per iteration in the run's own unit: 250 ms divided by 1e3
            // gives 0.25 s.
            out.seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            out.counters = r.counters;
            out.from_median = median;
        }
    }
};

std::string duration(double s) {
    char text[32];
    if (std::isnan(s)) return "-";
    if (s >= 1) std::snprintf(text, sizeof text, "%.3f s", s);
    else if (s >= 1e-3) std::snprintf(text, sizeof text, "%.3f ms", s * 1e3);
    else if (s >= 1e-6) std::snprintf(text, sizeof text, "%.2f us", s * 1e6);
    else std::snprintf(text, sizeof text, "%.1f ns", s * 1e9);
    return text;
}

double seconds_of(const Reporter &rep, const std::string &name) {
    auto it = rep.results.find(name);
    return it == rep.results.end() ? NAN : it->second.seconds;
}

double counter_of(const Reporter &rep, const std::string &name, const std::string &counter) {
    auto it = rep.results.find(name);
    if (it == rep.results.end()) return NAN;
    auto c = it->second.counters.find(counter);
    return c == it->second.counters.end() ? NAN : c->second.value;
}

void print_table(const Reporter &rep, const std::vector<Row> &rows) {
    std::printf("\n%-44s %12s  %-40s %10s  %s\n", "what", "figure", "reference (same run)", "ratio", "goal");
    for (const Row &r : rows) {
        double figure = seconds_of(rep, r.figure);
        if (!r.less.empty()) figure -= seconds_of(rep, r.less);
        // With `per` 2, medians of 30 ms and 10 ms for `figure` and `less` give (30 - 10) / 2 = 10
        // ms.
        figure /= r.per;
        double reference, ratio;
        std::string ref_text;
        if (!r.counter.empty()) {
            reference = counter_of(rep, r.figure, r.counter);
            // 600 console seconds run in 1.5 s give 400x, so more is better here, while in the
            // other branch a larger ratio means a slower figure.
            ratio = reference / figure;
            ref_text = r.counter + " " + duration(reference);
        } else {
            reference = seconds_of(rep, r.reference);
            ratio = figure / reference;
            ref_text = r.reference + " " + duration(reference);
        }
        char ratio_text[32];
        std::snprintf(ratio_text, sizeof ratio_text, std::isnan(ratio) ? "-" : "%.2fx", ratio);
        std::printf("%-44s %12s  %-40s %10s  %s\n", r.label.c_str(), duration(figure).c_str(), ref_text.c_str(),
                    ratio_text, r.goal.c_str());
    }
}

// Compares the beginning of each argument, so "--benchmark_repetitions=3" counts as given and
// keeps the default out.
bool has_flag(int argc, char **argv, const char *flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char **argv, const std::vector<Row> &rows) {
    // Defaults: nine repetitions, interleaved, aggregates shown.
    std::vector<char *> args(argv, argv + argc);
    // Writable arrays, since Initialize takes char pointers that are not const.
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_display_aggregates_only=true";
    if (!has_flag(argc, argv, "--benchmark_repetitions")) args.push_back(repetitions);
    if (!has_flag(argc, argv, "--benchmark_enable_random_interleaving")) args.push_back(interleave);
    if (!has_flag(argc, argv, "--benchmark_display_aggregates_only")) args.push_back(aggregates);
    int n = static_cast<int>(args.size());
    // The null goes in after counting, so n leaves it out, as argc does for argv.
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    // Initialize has removed the flags it knows and lowered n; whatever is left stops the program
    // before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    Reporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    print_table(rep, rows);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchtable

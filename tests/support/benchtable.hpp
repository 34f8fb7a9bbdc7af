// The main of a benchmark program: runs its benchmarks (by default several
// repetitions, interleaved at random, so a figure and its reference are
// measured side by side) and prints, after Google Benchmark's own report, a
// table of figures, each next to its reference from the same run, with the
// ratio of the two medians and the goal.
#pragma once

#include <string>
#include <vector>

namespace benchtable {

// One row of the table. The figure is the median real time of the benchmark
// `figure` (less the median of `less` when named), divided by `per`. The
// reference is either the median time of the benchmark `reference` (ratio =
// figure / reference) or, when `counter` is named, that counter of the
// figure's benchmark taken as seconds (ratio = counter / figure: how many
// times faster than the counter's time the figure is).
struct Row {
    std::string label;
    std::string figure;
    std::string reference;
    std::string goal;
    std::string less = {};
    double per = 1;
    std::string counter = {};
};

int main(int argc, char **argv, const std::vector<Row> &rows);

}  // namespace benchtable

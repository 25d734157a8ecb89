// The totals of estimates of 10, 100 and 2,000 lines: the markup, extension and percentage passes
// and the nine sums. The time should grow linearly with the number of lines.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "data/DataFolders.h"
#include "data/DataStream.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateRateValues.h"
#include "estimates/EstimateTotals.h"
#include "tools/sample/EstimateRecords.h"

namespace {

using kez::sample::SampleEstimateLine;

// An estimate of about `count` lines: data-base groups of two parts and two labor operations,
// hand-typed parts, and a shop-supplies charge on the subtotal.
SampleEstimateLine estimateLines(int count)
{
    SampleEstimateLine root;
    root.heading = 1;
    // Each full round makes five lines: two parts, two labor operations and one typed part. A
    // count of 10 therefore gives two groups of four and two typed parts. The group headings are
    // not counted in made.
    for (int made = 0; made < count;) {
        SampleEstimateLine group;
        group.id = 1000 + made;
        group.heading = 1;
        group.description = "Brakes";
        // The count is tested inside the group as well, so a round can end early: a count of 3
        // gives two parts, one labor operation and no typed part.
        for (int i = 0; i < 2 && made < count; ++i, ++made) {
            SampleEstimateLine part;
            part.id = 2000 + made;
            part.kind = 1;
            part.taxClass = 1;
            part.quantity = "2";
            part.listPrice = std::to_string(10 + made % 90) + ".95";
            group.children.push_back(part);
        }
        for (int i = 0; i < 2 && made < count; ++i, ++made) {
            SampleEstimateLine labor;
            labor.id = 3000 + made;
            labor.kind = 2;
            labor.taxClass = 2;
            labor.quantity = "1";
            // The digit and the letter follow made: the third line, made = 2, gets "1.25" hours
            // and rate letter C.
            labor.listHours = "1." + std::to_string(made % 10) + "5";
            labor.rateLetter = 'A' + made % 3;
            group.children.push_back(labor);
        }
        // This stores a copy, so the children have to be in the group before it is added; a later
        // change to group would not reach root.
        root.children.push_back(group);
        if (made < count) {
            SampleEstimateLine typed;
            typed.kind = 1;
            typed.quantity = "1";
            typed.price = "4.99";
            root.children.push_back(typed);
            ++made;
        }
    }
    // Added after the loop and not counted in made, which is why the estimate has one line more
    // than count.
    SampleEstimateLine supplies;
    supplies.kind = 5;
    supplies.quantity = "1";
    supplies.percent = "5";
    supplies.minimum = "3.00";
    supplies.maximum = "35.00";
    root.children.push_back(supplies);
    return root;
}

void BM_EstimateTotals(benchmark::State& state)
{
    auto folder = std::filesystem::temp_directory_path() / "kez-bench-estimates";
    std::filesystem::create_directories(folder / "estimate");
    kez::setDataBaseFolder(folder.string());

    // The tree takes the way of a stored estimate: it is written to bytes and read back into
    // nodes. None of this is timed.
    kez::sample::TaggedValueWriter record;
    kez::sample::writeEstimateLine(record, estimateLines(static_cast<int>(state.range(0))));
    std::istringstream in(record.bytes());
    // The record starts with a value of its own before the node's data. It has to be taken off the
    // stream first, or root.read would start at the wrong place.
    kez::DataStreamValue marker;
    in >> marker;
    kez::EstimateNode root;
    root.read(in);

    kez::EstimateRateValues rates;
    // Only the first pair is spelled out. It fixes the element type of the list, and the bare
    // braces after it are converted to that type.
    for (auto [index, text] : {std::pair{0, "95"}, {1, "110"}, {2, "135"}, {3, "7"}, {4, "6"},
                               {5, "1.5"}, {6, "35"}, {7, "20"}, {8, "10"}})
        rates.setValueText(index, text);
    kez::EstimateTotals totals(rates, root, nullptr);
    // The same tree is computed again in each iteration, so the loop times the passes alone,
    // without building or reading.
    for (auto _ : state) {
        totals.compute();
        benchmark::DoNotOptimize(totals.value(kez::EstimateTotals::Total));
    }
    // The fit uses the requested count, which leaves out the group headings and the supplies line.
    state.SetComplexityN(state.range(0));
    state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EstimateTotals)->Arg(10)->Arg(100)->Arg(2000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

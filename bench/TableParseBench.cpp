// Parses table data of 1,000, 10,000 and 30,000 cells (rows of 10 columns, a heading row, cells
// with notes) and looks every cell up by its row and column, beside the reference: the same
// parse with the column widths measured through a linear search of the cells for every place,
// as a table without a cell index has to. The indexed parse grows linearly with the cells; the
// reference grows with their square.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/Table.h"
#include "tools/sample/SampleArticles.h"

namespace {

constexpr int kColumns = 10;

const std::string& tableData(int cells)
{
    static std::vector<std::pair<int, std::string>> made;
    for (const auto& [count, data] : made)
        if (count == cells)
            return data;
    kez::sample::TableRecordWriter writer;
    for (int i = 0; i < cells; ++i) {
        int row = i / kColumns, column = i % kColumns;
        std::string text = row == 0 ? "Heading " + std::to_string(column)
                                    : std::to_string(row * 7 % 1000) + "." +
                                          std::to_string(column) + " N.m";
        writer.cell(column + 1, row + 1, row == 0 ? 0x4000 : 0, text,
                    i % 50 == 0 ? std::vector<int>{1} : std::vector<int>{});
    }
    writer.note(1, {"Tighten in sequence.", "Use new bolts."});
    made.emplace_back(cells, writer.tableData(2, 1));
    return made.back().second;
}

kez::Table parse(const std::string& data)
{
    return kez::Table(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

void BM_TableParse(benchmark::State& state)
{
    const std::string& data = tableData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kez::Table table = parse(data);
        benchmark::DoNotOptimize(table.columnWidth(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The reference: the widths measured through a linear search per row and column.
void BM_TableParseLinearSearch(benchmark::State& state)
{
    const std::string& data = tableData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kez::Table table = parse(data);
        const auto& cells = table.cells();
        std::vector<std::int32_t> widths(static_cast<size_t>(table.columnCount()), 0);
        for (std::int32_t row = 1; row < table.rowCount(); ++row)
            for (std::int32_t column = 0; column < table.columnCount(); ++column) {
                auto it = std::find_if(cells.begin(), cells.end(), [&](const kez::TableCell& c) {
                    return c.row() == row && c.column() == column;
                });
                if (it != cells.end())
                    widths[static_cast<size_t>(column)] =
                        std::max(widths[static_cast<size_t>(column)],
                                 static_cast<std::int32_t>(it->text().size()) + 4);
            }
        benchmark::DoNotOptimize(widths.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TableCellLookups(benchmark::State& state)
{
    kez::Table table = parse(tableData(static_cast<int>(state.range(0))));
    for (auto _ : state)
        for (std::int32_t row = 0; row < table.rowCount(); ++row)
            for (std::int32_t column = 0; column < table.columnCount(); ++column)
                benchmark::DoNotOptimize(table.cell(row, column));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_TableParse)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableParseLinearSearch)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableCellLookups)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

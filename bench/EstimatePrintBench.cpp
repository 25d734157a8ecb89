// The printout of a 1,000-line estimate: its markup text built and laid out for a PDF printer
// (the aim is under 100 ms), and beside it the time to write the PDF by running the print queue
// to its end. Counters: build_ms (the text), layout_ms (text and queueing), pdf_ms, pages.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimatePrintout.h"
#include "html/print/PrinterManager.h"
#include "platform/gdi/Print.h"
#include "platform/os/MessageBox.h"

namespace {

using namespace kez;
using Clock = std::chrono::steady_clock;

// Even indexes become parts and odd ones labor, so the estimate holds 500 of each.
constexpr int kLines = 1000;

std::unique_ptr<Estimate> longEstimate()
{
    auto estimate = std::make_unique<Estimate>();
    estimate->info().setCustomerName("Dana Whitfield");
    estimate->setSerialNumber(1042);
    for (int i = 0; i < kLines; ++i) {
        auto node = std::make_unique<EstimateNode>();
        if (i % 2 == 0) {
            node->setKind(EstimateNode::PartKind);
            node->setTaxClass(EstimateNode::PartsTaxed);
            node->setDescription("Front brake pads, set " + std::to_string(i));
            node->setPartNumber("45022-S5A-" + std::to_string(100 + i));
            node->setQuantity("2");
            node->setPrice(std::to_string(10 + i % 90) + ".95", EstimateNode::Marking::Quiet);
            node->setDbDescription("Pad set, front, ceramic");
        } else {
            node->setKind(EstimateNode::LaborKind);
            node->setTaxClass(EstimateNode::LaborTaxed);
            node->setDescription("Replace front pads and rotors " + std::to_string(i));
            node->setQuantity("1");
            node->setRateLetter('A');
            node->setHours("1.50", EstimateNode::Marking::Quiet, EstimateNode::Places::Hundredths);
        }
        estimate->addNode(std::move(node));
    }
    // Called once, after the last node has been added and before any clock is read, so this call
    // is not part of build_ms.
    estimate->totals().compute();
    return estimate;
}

void BM_EstimatePrintout(benchmark::State& state)
{
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kez-bench-estimate-print-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("KEZ_REGISTRY", (folder / "registry.reg").c_str(), 1);
    platform::MessageBoxes::setQuiet(true);
    platform::PrinterInfo printer;
    printer.name = "Bench PDF";
    printer.spoolFolder = (folder / "spool").string();
    platform::Printers::define(printer);
    // The manager below is given no printer name, so the bench printer is made the default before
    // the manager is constructed.
    platform::Printers::setDefault(printer.name);

    auto estimate = longEstimate();
    PrinterManager manager;
    double buildMs = 0, layoutMs = 0, pdfMs = 0, pages = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::string text = estimatePrintoutText(*estimate, 1773480900);
        const auto built = Clock::now();
        manager.printText(text, 0);
        const auto laidOut = Clock::now();
        // The queue has to be read before the loop below works it off. Doing it after laidOut was
        // taken keeps the counting out of layout_ms.
        for (const PrinterCommand& c : manager.printer()->queue())
            pages += c.code == EndPageCommand;
        // A result of 1 means there is more to do; any other value ends the loop.
        while (manager.processQueue() == 1) {
        }
        const auto written = Clock::now();
        buildMs += std::chrono::duration<double, std::milli>(built - start).count();
        // Measured from start, not from built: with the text ready at 20 ms and the queueing done
        // at 50 ms this adds 50, so layout_ms contains build_ms.
        layoutMs += std::chrono::duration<double, std::milli>(laidOut - start).count();
        pdfMs += std::chrono::duration<double, std::milli>(written - laidOut).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["build_ms"] = buildMs / n;
    state.counters["layout_ms"] = layoutMs / n;
    state.counters["pdf_ms"] = pdfMs / n;
    // The sum over the iterations is averaged, then one is added: 60 end-page commands in three
    // iterations report 60 / 3 + 1 = 21.
    state.counters["pages"] = pages / n + 1;
    std::filesystem::remove_all(folder);
}

// The fixed count replaces the library's own search for one; the averages above are taken over
// these three runs.
BENCHMARK(BM_EstimatePrintout)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

/*
 * Builds the file of the shop's jobs and writes it into the estimates folder. Each job is an
 * estimate line of kind 6 that holds its parts, labor or charge as child lines. The jobs are
 * written in the order given, after the version and inside one enclosing record.
 */
#include "tools/sample/SampleShopJobs.h"

#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

namespace {

constexpr std::int16_t kFileRecord = 32003;
constexpr std::int16_t kVersionValue = 1;

// Fills in what the sample's lines have in common; the callers then set prices, hours or another
// quantity.
SampleEstimateLine jobLine(std::int32_t id, int kind, int taxClass, const std::string& description)
{
    SampleEstimateLine line;
    line.id = id;
    line.kind = kind;
    line.taxClass = taxClass;
    line.description = description;
    line.displayText = description;
    line.quantity = "1";
    return line;
}

}  // namespace

std::string shopJobsFile(const std::vector<SampleEstimateLine>& jobs, std::int32_t version)
{
    TaggedValueWriter out;
    beginRecord(out, kFileRecord);
    out.addInt(kVersionValue, version);
    for (const auto& job : jobs)
        writeEstimateLine(out, job);
    endRecord(out, kFileRecord);
    if (version != 1)
        return out.bytes();
    std::string text;
    for (char c : out.bytes()) {
        // Works on the finished bytes, so every line feed gets its CR, including one inside a
        // description.
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

std::vector<SampleEstimateLine> sampleShopJobs()
{
    // A one-line job shows its line's description.
    SampleEstimateLine oil = jobLine(-1, 6, 0, "");
    SampleEstimateLine change = jobLine(-2, 1, 2, "Oil change, up to 5 quarts");
    change.price = change.listPrice = "29.95";
    // The children are copied in, so a child must be complete before this; later changes to it
    // would not reach the job.
    oil.children = {change};

    SampleEstimateLine kit = jobLine(-3, 6, 0, "Brake job, front");
    SampleEstimateLine pads = jobLine(-4, 1, 1, "Pads, front, premium");
    pads.price = pads.listPrice = "54.90";
    SampleEstimateLine hardware = jobLine(-5, 1, 1, "Caliper hardware kit");
    hardware.price = hardware.listPrice = "12.50";
    hardware.quantity = "2";
    SampleEstimateLine fit = jobLine(-6, 2, 2, "Fit pads and hardware");
    fit.hours = fit.listHours = "1.20";
    fit.rateLetter = 'A';
    kit.children = {pads, hardware, fit};

    SampleEstimateLine supplies = jobLine(-7, 6, 0, "Shop supplies");
    SampleEstimateLine charge = jobLine(-8, 3, 1, "Shop supplies");
    charge.percent = "5";
    charge.minimum = "2.00";
    charge.maximum = "25.00";
    supplies.children = {charge};
    return {kit, oil, supplies};
}

void writeShopJobsSample(const SampleInstallation& installation)
{
    writeFile(installation.file("estimate/custom.dat"), shopJobsFile(sampleShopJobs()));
}

}  // namespace kez::sample

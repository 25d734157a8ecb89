#pragma once
// The sample data base for the specification pages' tests, and tables parsed against it.

#include <memory>
#include <string>
#include <string_view>

#include "data/ByteReader.h"
#include "data/DbNode.h"
#include "data/SpecificationData.h"
#include "data/SpecificationNode.h"
#include "tests/data/AdbFixture.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/SampleDataBase.h"

namespace kez::test {

// The sample's units and specification types (NewtonMeters, Torque, ...).
using namespace sample;

class SampleDb {
public:
    SampleDb() : db(files.open(sample::sampleMainDataBase())) {}

    // A table of one column whose rows hold the values, each in its unit.
    std::shared_ptr<SpecificationData> table(
        const std::vector<std::pair<std::string, std::int32_t>>& values)
    {
        sample::AdbSpecification spec;
        spec.version = 3;
        spec.columns.assign(1, {{0, 0, 'C', 0, 0, 0}, {}, ""});
        spec.rows.assign(values.size(), {{0, 0, 'R', 0, 0, 0}, {}, ""});
        for (size_t i = 0; i < values.size(); ++i) {
            sample::AdbSpecCell cell;
            cell.row = static_cast<std::int32_t>(i) + 1;
            cell.column = 1;
            cell.value = values[i].first;
            cell.unitId = values[i].second;
            spec.cells.push_back(cell);
        }
        return parse(spec);
    }

    std::shared_ptr<SpecificationData> parse(const sample::AdbSpecification& spec)
    {
        auto data = std::make_shared<SpecificationData>(db.get());
        TextReader reader(sample::specificationText(spec));
        data->parse(reader);
        return data;
    }

    // The specification node under the vehicle's path of names from root 0 (a name ending in
    // "*": the first child whose name begins with the rest).
    static bool namedAs(const std::string& name, const std::string& wanted)
    {
        if (!wanted.empty() && wanted.back() == '*')
            return name.starts_with(std::string_view(wanted).substr(0, wanted.size() - 1));
        return name == wanted;
    }

    std::shared_ptr<SpecificationNode> node(std::int32_t carId,
                                            const std::vector<std::string>& names)
    {
        db->setCarId(carId);
        DbNode node = db->rootNode(0);
        for (const std::string& name : names) {
            DbNode child = node.firstChild();
            while (!child.empty() && !namedAs(child.name(true), name))
                child = child.sibling(0);
            node = child;
            if (node.empty())
                return nullptr;
        }
        return std::dynamic_pointer_cast<SpecificationNode>(node.getReal());
    }

    AdbFiles files;
    std::unique_ptr<CountingDb> db;
};

}  // namespace kez::test

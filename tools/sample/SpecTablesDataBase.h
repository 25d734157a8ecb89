#pragma once
// A data base of specification tables alone, for measuring the specification page and for
// layouts too tall to show: below the root of feature 0 one contents node holds `tables`
// sibling tables of `rows` rows each, a row being a label (`label` and its number), a torque in
// N.m and a capacity in L. Both units convert to the other unit of their type.

#include <string>
#include <vector>

#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleDataBase.h"

namespace kez::sample {

inline std::string specificationTablesDataBase(int tables, int rows,
                                               const std::string& label = "Fastener")
{
    AdbWriter w("2.3");
    auto cell = [](std::int32_t row, std::int32_t column, const std::string& value,
                   std::int32_t unit) {
        AdbSpecCell c;
        c.row = row;
        c.column = column;
        c.value = value;
        c.unitId = unit;
        c.field4 = column > 1;
        c.extra[0] = c.extra[1] = 1;
        return c;
    };
    std::vector<BlockRef> nodes;
    for (int t = 1; t <= tables; ++t) {
        AdbSpecification spec;
        spec.firstNumber = Torque;
        spec.tableText = "Table " + std::to_string(t);
        spec.rows.assign(static_cast<size_t>(rows), {{0, 0, 'R', 0, 0, 0}, {}, ""});
        spec.columns = {{{0, 0, 'C', 0, 0, 0}, {}, "Component"},
                        {{0, 0, 'C', 0, 0, 0}, {}, "Torque"},
                        {{0, 0, 'C', 0, 0, 0}, {}, "Capacity"}};
        for (int r = 1; r <= rows; ++r) {
            spec.cells.push_back(cell(r, 1, label + " " + std::to_string(r), 0));
            spec.cells.push_back(cell(r, 2, std::to_string(10 + r % 90), NewtonMeters));
            spec.cells.push_back(cell(r, 3, std::to_string(1 + r % 9) + ".5", Liters));
        }
        nodes.push_back(addSpecification(w, spec.tableText, specificationText(spec)));
    }
    AdbHeader header;
    header.itTable = w.itTable({{10, 0, 0, "Specifications"}});
    header.units = w.unitTable({{NewtonMeters, "Newton Meters", "N.m", Torque},
                                {FootPounds, "Foot Pounds", "ft. lbs.", Torque},
                                {Liters, "Liters", "L", Capacity},
                                {Quarts, "Quarts", "qts.", Capacity}});
    header.conversions =
        w.conversionTable({{{1, NewtonMeters, FootPounds}, {0.737562, 0, 0.737562, 0, 0.737562, 0}},
                           {{2, FootPounds, NewtonMeters}, {1.35582, 0, 1.35582, 0, 1.35582, 0}},
                           {{5, Liters, Quarts}, {1.05669, 0, 1.05669, 0, 1.05669, 0}},
                           {{6, Quarts, Liters}, {0.946353, 0, 0.946353, 0, 0.946353, 0}}});
    header.specTypes = w.specTypeTable({{Torque, "Torque", 0}, {Capacity, "Capacity", 0}});
    header.roots = {{0, addToc(w, "Specifications", w.childListForAll(nodes))}};
    w.setHeader(header);
    return w.bytes();
}

}  // namespace kez::sample

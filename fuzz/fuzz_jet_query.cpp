// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a saved query's definition and its WHERE text, as a hostile bank could hold them.
// The first byte picks what is tried: a condition, checked against its own negation on a few
// rows, or a whole definition of tab-separated rows "attribute, flag, expression, name1, name2".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/Fault.h"
#include "readers/access/JetQuery.h"

using kelvoran::readers::Value;

namespace {

using kelvoran::fuzz::fault;

const std::vector<std::vector<std::pair<std::string, Value>>> kRows = {
    {{"Qno", {false, "5"}}, {"Question", {false, "Capital?"}}, {"Flag", {false, "-1"}}},
    {{"Qno", {}}, {"Question", {false, ""}}, {"Flag", {false, "0"}}},
    {{"Qno", {false, "-1.5e3"}}, {"Question", {false, "ÄÖÜ 'x' \"y\""}}, {"Flag", {false, "0"}}},
};

void tryCondition(const std::string& text) {
    auto condition = kelvoran::readers::parseCondition(text, "Questions", "q");
    if (!condition) {
        if (condition.error().empty()) fault("a refused condition without a reason");
        return;
    }
    auto negated = kelvoran::readers::parseCondition("NOT (" + text + ")", "Questions", "q");
    for (const auto& row : kRows) {
        auto value = [&](const std::string& column) {
            for (const auto& [name, v] : row)
                if (kelvoran::readers::sameName(name, column)) return v;
            return Value{};
        };
        const bool kept = kelvoran::readers::passes(**condition, value);
        if (kept != kelvoran::readers::passes(**condition, value)) fault("a condition that changes its mind");
        if (negated && kept && kelvoran::readers::passes(**negated, value))
            fault("a row kept by a condition and by its negation");
    }
}

void tryDefinition(const std::string& text) {
    std::vector<kelvoran::readers::QueryRow> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> parts;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '\t');) parts.push_back(part);
        parts.resize(5);
        rows.push_back({std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()), parts[2], parts[3], parts[4]});
    }
    auto plan = kelvoran::readers::planQuery(rows);
    if (!plan) {
        if (plan.error().empty()) fault("a refused query without a reason");
        return;
    }
    if (plan->table.empty()) fault("a plan without a table");
    if (!plan->allColumns && plan->outputs.empty()) fault("a plan without fields");
    for (const auto& o : plan->outputs)
        if (o.column.empty() || plan->columnFor(o.name).empty()) fault("a field without its column");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        tryCondition(text);
    } else {
        tryDefinition(text);
    }
    return 0;
}

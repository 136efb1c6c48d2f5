// SPDX-License-Identifier: GPL-3.0-or-later
// What a saved Access query asks for, from its rows in the system table of queries.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "readers/access/JetCondition.h"

namespace kelvoran::readers {

// One row of MSysQueries for the query.
struct QueryRow {
    int attribute = 0;
    int flag = 0;
    std::string expression;
    std::string name1;
    std::string name2;
};

// A select query over one table, as this program can run it.
struct QueryPlan {
    std::string table;
    bool allColumns = false;  // SELECT *
    struct Output {
        std::string name;    // as the query names it
        std::string column;  // the table's column
    };
    std::vector<Output> outputs;
    std::unique_ptr<Condition> where;
    struct Order {
        std::string column;
        bool descending = false;
    };
    std::vector<Order> order;

    // The table column behind the query's field `name`; empty when the query has no such field.
    std::string columnFor(std::string_view name) const;
};

// The plan of a query from its rows, or what about it this program cannot run.
std::expected<QueryPlan, std::string> planQuery(const std::vector<QueryRow>& rows);

}  // namespace kelvoran::readers

// SPDX-License-Identifier: GPL-3.0-or-later
// Saved Access queries: their rows in the system table of queries turned into a plan.
#include "readers/access/JetQuery.h"

namespace kelvoran::readers {
namespace {

// Attributes of the rows of MSysQueries.
enum Attribute : int {
    kType = 0,
    kParameter = 2,
    kFlags = 3,
    kInput = 5,
    kColumn = 6,
    kJoin = 7,
    kWhere = 8,
    kGroup = 9,
    kHaving = 10,
    kOrder = 11,
};
// The flag a kType row must carry; a query with any other is refused.
constexpr int kSelectQuery = 1;
constexpr int kSelectAll = 1;  // flag of attribute 3: SELECT *

}  // namespace

std::string QueryPlan::columnFor(std::string_view name) const {
    // With SELECT * the name is passed on unchecked; readJet() then looks for it among the table's
    // columns.
    if (allColumns) return std::string(name);
    // The first output with a matching name wins.
    for (const Output& o : outputs)
        if (sameName(o.name, name)) return o.column;
    return {};
}

// Goes over the rows twice. The first pass refuses what cannot be run and finds the table and its
// alias; the second parses the expressions, which need both. The input row may therefore stand
// anywhere among the rows.
std::expected<QueryPlan, std::string> planQuery(const std::vector<QueryRow>& rows) {
    QueryPlan plan;
    std::string alias;
    int inputs = 0;
    for (const QueryRow& r : rows) {
        switch (r.attribute) {
            case kType:
                if (r.flag != kSelectQuery) return std::unexpected("it is not a select query");
                break;
            case kParameter:
                return std::unexpected("it asks for parameters");
            case kFlags:
                // Clears the SELECT * bit and refuses if anything is left: flag 1 leaves 0 and
                // passes, flag 3 leaves 2 and is refused.
                if ((r.flag & ~kSelectAll) != 0) return std::unexpected("it uses DISTINCT, TOP or another option");
                plan.allColumns = (r.flag & kSelectAll) != 0;
                break;
            case kInput:
                if (++inputs > 1) return std::unexpected("it reads more than one table");
                if (r.name1.empty() || !r.expression.empty()) return std::unexpected("it reads from another query");
                plan.table = r.name1;
                alias = r.name2;
                break;
            case kJoin:
                return std::unexpected("it joins tables");
            case kGroup:
            case kHaving:
                return std::unexpected("it groups rows");
            // Left for the second pass, once the table and alias are known.
            case kColumn:
            case kWhere:
            case kOrder:
                break;
            default:
                // Attributes that only describe the query (its connection, its end) change no row.
                if (r.attribute != 1 && r.attribute != 4 && r.attribute != 255)
                    return std::unexpected("it has a part this program does not know");
                break;
        }
    }
    if (inputs == 0) return std::unexpected("it reads no table");
    for (const QueryRow& r : rows) {
        if (r.attribute == kColumn) {
            auto column = parseColumn(r.expression, plan.table, alias);
            if (!column) return std::unexpected("a field of it is not a field of its table");
            // A field the query does not rename goes by its column's name, without any table
            // prefix: [T].[C] gives C.
            plan.outputs.push_back({r.name1.empty() ? *column : r.name1, *column});
        } else if (r.attribute == kWhere) {
            if (plan.where) return std::unexpected("it has two conditions");
            auto c = parseCondition(r.expression, plan.table, alias);
            // The parser's errors are worded to complete this sentence, as in "its condition uses
            // the operator LIKE".
            if (!c) return std::unexpected("its condition uses " + c.error());
            plan.where = std::move(*c);
        } else if (r.attribute == kOrder) {
            auto column = parseColumn(r.expression, plan.table, alias);
            if (!column) return std::unexpected("it is ordered by something other than a field");
            // Sort keys keep the order of their rows, and readJet() compares the first one first.
            // Anything but D or d means ascending.
            plan.order.push_back({*column, r.name1 == "D" || r.name1 == "d"});
        }
    }
    // Checked last, because the output rows are gathered only in the second pass. That the named
    // columns exist is not checked here; readJet() does that against the table.
    if (plan.outputs.empty() && !plan.allColumns) return std::unexpected("it gives no fields");
    return plan;
}

}  // namespace kelvoran::readers

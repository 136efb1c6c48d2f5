// SPDX-License-Identifier: GPL-3.0-or-later
// The WHERE language of saved Access queries: a condition parsed from its text, and evaluated on a row.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::readers {

// A condition of a WHERE clause, made from the query's own text by a parser that knows only
// comparisons, IS [NOT] NULL, AND, OR, NOT, brackets, field names and constants: no part of the
// text ever reaches an engine that could run anything.
struct Condition {
    enum class Kind { And, Or, Not, Compare, IsNull, IsNotNull, Field, Number, Text, Boolean };
    Kind kind;
    std::string op;     // Compare: "=", "<>", "<", ">", "<=", ">="
    std::string text;   // Field: the table's column; Text: the constant
    double number = 0;  // Number, Boolean (1 or 0)
    std::vector<std::unique_ptr<Condition>> operands;
};

// Parses a WHERE expression against `table` (and its alias, if any).
std::expected<std::unique_ptr<Condition>, std::string> parseCondition(std::string_view text, std::string_view table,
                                                                      std::string_view alias);

// One value of a row for a condition: null, or its text (numbers as their digits).
struct Value {
    bool null = true;
    std::string text;
};

// Whether a row passes `where`; `value(column)` gives the row's value of a table column.
// As in Access, a comparison with a null is not true, and texts compare without regard to case.
bool passes(const Condition& where, const std::function<Value(const std::string&)>& value);

// Orders two values as ORDER BY does: nulls first, numbers by value, texts without regard to case.
int compareValues(const Value& a, const Value& b);

// ASCII case-blind equality, as Access matches names.
bool sameName(std::string_view a, std::string_view b);

// A column of `table` (or of its alias) as an expression names it: `[T].[C]`, `T.C`, `[C]` or `C`.
std::expected<std::string, std::string> parseColumn(std::string_view expression, std::string_view table,
                                                    std::string_view alias);

}  // namespace kelvoran::readers

// SPDX-License-Identifier: GPL-3.0-or-later
// The small WHERE language of saved Access queries: its tokens, a parser with a depth limit, and
// the evaluation of a condition on a row.
#include "readers/access/JetCondition.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace kelvoran::readers {
namespace {

// Turns the text of a WHERE clause into a tree of Condition nodes and decides whether a row passes
// it. parseCondition() and parseColumn() split the whole text into tokens first, then hand them to
// a Parser that lives for that one call. passes() walks the finished tree with truth(), fetching
// field values through the caller's callback. A parse failure comes back as a short phrase that
// planQuery() puts after "its condition uses ". compareValues() works on values as text and serves
// both the comparisons here and the sorting in readJet().
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A default-made token is the End marker, which tokens() relies on to close its list.
struct Token {
    enum class Kind { End, Name, Word, Number, Text, Op, Dot, Open, Close } kind = Kind::End;
    std::string text;  // a name without its brackets, a keyword in upper case, an operator
    double number = 0;
};

// Splits an expression into tokens; anything it does not know makes the whole text unreadable.
std::expected<std::vector<Token>, std::string> tokens(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '[') {
            // A bracketed name skips the keyword test below, so [Not] or [Like] is a field name
            // here. The name ends at the first closing bracket, and an empty [] is refused along
            // with an unclosed one.
            const std::size_t end = s.find(']', i + 1);
            if (end == std::string_view::npos || end == i + 1) return std::unexpected("an unclosed name");
            out.push_back({Token::Kind::Name, std::string(s.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t end = i;
            while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_')) ++end;
            std::string word(s.substr(i, end - i));
            std::string upper;
            for (char w : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(w)));
            const bool keyword = upper == "AND" || upper == "OR" || upper == "NOT" || upper == "IS" ||
                                 upper == "NULL" || upper == "TRUE" || upper == "FALSE" || upper == "YES" ||
                                 upper == "NO";
            if (keyword) {
                // Keywords are stored in upper case because word() compares them exactly; names
                // keep their spelling and are matched later by sameName().
                out.push_back({Token::Kind::Word, upper});
            } else if (upper == "LIKE" || upper == "BETWEEN" || upper == "IN" || upper == "SELECT" ||
                       upper == "EXISTS" || upper == "XOR" || upper == "EQV" || upper == "IMP" || upper == "MOD") {
                // Without this refusal these words would pass for field names, and the user would
                // get a misleading reason.
                return std::unexpected("the operator " + upper);
            } else {
                out.push_back({Token::Kind::Name, word});
            }
            i = end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            double value = 0;
            const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value);
            if (ec != std::errc{} || !std::isfinite(value)) return std::unexpected("a number out of range");
            out.push_back({Token::Kind::Number, {}, value});
            // from_chars stops at the first character that is not part of the number, and scanning
            // resumes there.
            i = static_cast<std::size_t>(end - s.data());
        } else if (c == '"' || c == '\'') {
            std::string text;
            std::size_t j = i + 1;
            for (;; ++j) {
                if (j >= s.size()) return std::unexpected("an unclosed text");
                if (s[j] == c) {
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
                    // The ++j here and the loop's own step over both characters.
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        text += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += s[j];
            }
            out.push_back({Token::Kind::Text, text});
            i = j + 1;
        } else if (c == '<' || c == '>' || c == '=') {
            std::string op(1, c);
            // Takes two-character operators whole, so <= does not become < followed by =. With ==
            // refused below, an Op token is one of the six operators that truth() tests for.
            if (i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) op += s[i + 1];
            if (op == "=<" || op == "=>" || op == "==") return std::unexpected("the operator " + op);
            out.push_back({Token::Kind::Op, op});
            i += op.size();
        } else if (c == '.') {
            out.push_back({Token::Kind::Dot, "."});
            ++i;
        } else if (c == '(') {
            out.push_back({Token::Kind::Open, "("});
            ++i;
        } else if (c == ')') {
            out.push_back({Token::Kind::Close, ")"});
            ++i;
        } else {
            // A minus sign ends up here too, so a condition with a negative constant such as -1 is
            // refused.
            return std::unexpected(std::string("the character '") + c + "'");
        }
    }
    // The closing End token lets the parser look at the current token without checking bounds.
    out.push_back({});
    return out;
}

// A recursive-descent parser over the tokens, with a depth limit so no text can exhaust the stack.
class Parser {
public:
    // The table and alias are held as views, so their strings must outlive the parser.
    Parser(std::vector<Token> t, std::string_view table, std::string_view alias)
        : m_tokens(std::move(t)), m_table(table), m_alias(alias) {}

    // The check for End refuses text that only begins as a condition: Date() reads as the field
    // Date and then stops at the bracket, and A = B = C stops at the second operator.
    std::expected<std::unique_ptr<Condition>, std::string> whole() {
        auto c = orExpr(0);
        if (c && peek().kind != Token::Kind::End) return std::unexpected("more after the end of the condition");
        return c;
    }

    // A column of the table, as `[T].[C]`, `T.C`, `[C]` or `C`.
    std::expected<std::string, std::string> column() {
        if (peek().kind != Token::Kind::Name) return std::unexpected("a value that is not a field");
        std::string first = next().text;
        if (peek().kind != Token::Kind::Dot) return first;
        next();
        // The prefix is checked and then dropped, so a Field node holds the bare column name.
        // Whether the table has that column is left to readJet().
        if (!sameName(first, m_table) && (m_alias.empty() || !sameName(first, m_alias)))
            return std::unexpected("a field of another table");
        if (peek().kind != Token::Kind::Name) return std::unexpected("a field name missing after a dot");
        return next().text;
    }
    bool atEnd() const { return m_tokens[m_at].kind == Token::Kind::End; }

private:
    // One pair of brackets costs five levels, from orExpr() down to primary() and back, and one
    // NOT costs one. Twelve nested pairs reach depth 60 and pass; a thirteenth reaches 65 and is
    // refused.
    static constexpr int kMaxDepth = 64;
    using Result = std::expected<std::unique_ptr<Condition>, std::string>;

    const Token& peek() const { return m_tokens[m_at]; }
    // Never moves past the closing End token, so peek() stays valid however often this is called.
    // The reference returned is to the token just consumed and stays good because the list does
    // not change.
    const Token& next() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
    // Consumes the keyword only when it matches, so callers can try one after another.
    bool word(const char* w) {
        if (peek().kind != Token::Kind::Word || peek().text != w) return false;
        next();
        return true;
    }

    static std::unique_ptr<Condition> node(Condition::Kind kind) {
        auto c = std::make_unique<Condition>();
        c->kind = kind;
        return c;
    }

    // Parses operands joined by the keyword `w` and groups them from the left: A OR B OR C becomes
    // (A OR B) OR C. Each And or Or node therefore has exactly two operands, which truth() reads
    // without checking.
    Result binary(int depth, Condition::Kind kind, const char* w, Result (Parser::*operand)(int)) {
        auto left = (this->*operand)(depth + 1);
        if (!left) return left;
        while (word(w)) {
            auto right = (this->*operand)(depth + 1);
            if (!right) return right;
            auto both = node(kind);
            both->operands.push_back(std::move(*left));
            both->operands.push_back(std::move(*right));
            left = std::move(both);
        }
        return left;
    }

    // The chain orExpr, andExpr, notExpr, compare sets the precedence, loosest first: A OR B AND C
    // is read as A OR (B AND C).
    Result orExpr(int depth) {
        if (depth > kMaxDepth) return std::unexpected("a condition nested too deeply");
        return binary(depth, Condition::Kind::Or, "OR", &Parser::andExpr);
    }
    // Needs no depth test of its own: it is reached only from orExpr(), and notExpr() tests again
    // right below it.
    Result andExpr(int depth) { return binary(depth, Condition::Kind::And, "AND", &Parser::notExpr); }
    Result notExpr(int depth) {
        if (depth > kMaxDepth) return std::unexpected("a condition nested too deeply");
        // NOT binds more loosely than a comparison, so NOT A = 1 means NOT (A = 1).
        if (!word("NOT")) return compare(depth + 1);
        auto inner = notExpr(depth + 1);
        if (!inner) return inner;
        auto n = node(Condition::Kind::Not);
        n->operands.push_back(std::move(*inner));
        return n;
    }
    Result compare(int depth) {
        auto left = primary(depth + 1);
        if (!left) return left;
        if (word("IS")) {
            const bool negated = word("NOT");
            if (!word("NULL")) return std::unexpected("IS without NULL");
            auto n = node(negated ? Condition::Kind::IsNotNull : Condition::Kind::IsNull);
            n->operands.push_back(std::move(*left));
            return n;
        }
        // A value without an operator is returned as it is. This lets a Yes/No field stand alone
        // as a condition, and lets a bracketed condition pass through to AND and OR.
        if (peek().kind != Token::Kind::Op) return left;
        auto n = node(Condition::Kind::Compare);
        n->op = next().text;
        auto right = primary(depth + 1);
        if (!right) return right;
        n->operands.push_back(std::move(*left));
        n->operands.push_back(std::move(*right));
        return n;
    }
    Result primary(int depth) {
        const Token& t = peek();
        switch (t.kind) {
            case Token::Kind::Open: {
                next();
                // Brackets restart at the loosest operator and leave no node of their own; the
                // shape of the tree keeps the grouping.
                auto inner = orExpr(depth + 1);
                if (!inner) return inner;
                if (peek().kind != Token::Kind::Close) return std::unexpected("an unclosed bracket");
                next();
                return inner;
            }
            case Token::Kind::Name: {
                auto name = column();
                if (!name) return std::unexpected(name.error());
                auto n = node(Condition::Kind::Field);
                n->text = *name;
                return n;
            }
            case Token::Kind::Number: {
                auto n = node(Condition::Kind::Number);
                n->number = next().number;
                return n;
            }
            case Token::Kind::Text: {
                auto n = node(Condition::Kind::Text);
                n->text = next().text;
                return n;
            }
            case Token::Kind::Word:
                if (t.text == "TRUE" || t.text == "YES" || t.text == "FALSE" || t.text == "NO") {
                    auto n = node(Condition::Kind::Boolean);
                    const std::string w = next().text;
                    n->number = (w == "TRUE" || w == "YES") ? -1 : 0;  // Access stores True as -1
                    return n;
                }
                // Refused when parsed, because NULL is accepted only after IS, where compare()
                // consumes it before it can get here.
                if (t.text == "NULL") return std::unexpected("a comparison with NULL");
                return std::unexpected("a misplaced " + t.text);
            default:
                return std::unexpected("an incomplete condition");
        }
    }

    std::vector<Token> m_tokens;
    std::size_t m_at = 0;
    std::string_view m_table;
    std::string_view m_alias;
};

// Three-valued logic: Unknown is the outcome of a comparison with a null, and it must stay apart
// from False so that NOT does not turn it into True.
enum class Truth { False, True, Unknown };

// Gives a number only when the whole text is one: "12" and "-1" are, "12a" and "12 " are not, and
// neither is empty text.
std::optional<double> numberOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Value valueOf(const Condition& c, const std::function<Value(const std::string&)>& value) {
    switch (c.kind) {
        case Condition::Kind::Field:
            return value(c.text);
        case Condition::Kind::Text:
            return {false, c.text};
        case Condition::Kind::Number:
        case Condition::Kind::Boolean: {
            char buf[32];
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, c.number);
            return {false, ec == std::errc{} ? std::string(buf, end) : std::string("0")};
        }
        default:
            return {};
    }
}

Truth truth(const Condition& c, const std::function<Value(const std::string&)>& value) {
    switch (c.kind) {
        case Condition::Kind::And: {
            const Truth a = truth(*c.operands[0], value);
            // One False settles an AND even when the other side is Unknown; an Unknown left side
            // still needs the right one evaluated.
            if (a == Truth::False) return a;
            const Truth b = truth(*c.operands[1], value);
            if (b == Truth::False) return b;
            return a == Truth::True && b == Truth::True ? Truth::True : Truth::Unknown;
        }
        case Condition::Kind::Or: {
            const Truth a = truth(*c.operands[0], value);
            // The mirror of AND: one True settles an OR whatever the other side is.
            if (a == Truth::True) return a;
            const Truth b = truth(*c.operands[1], value);
            if (b == Truth::True) return b;
            return a == Truth::False && b == Truth::False ? Truth::False : Truth::Unknown;
        }
        case Condition::Kind::Not: {
            const Truth a = truth(*c.operands[0], value);
            // Unknown stays Unknown, so with A null the row fails both A = 1 and NOT (A = 1).
            return a == Truth::Unknown ? a : a == Truth::True ? Truth::False : Truth::True;
        }
        case Condition::Kind::IsNull:
        case Condition::Kind::IsNotNull: {
            const bool null = valueOf(*c.operands[0], value).null;
            // The null test never gives Unknown. For a null value, IsNull compares true with true
            // and gives True; IsNotNull compares true with false and gives False.
            return (null == (c.kind == Condition::Kind::IsNull)) ? Truth::True : Truth::False;
        }
        case Condition::Kind::Compare: {
            const Value a = valueOf(*c.operands[0], value);
            const Value b = valueOf(*c.operands[1], value);
            // Must come before compareValues(), which treats two nulls as equal and would make
            // null = null true.
            if (a.null || b.null) return Truth::Unknown;
            const int order = compareValues(a, b);
            bool result = false;
            if (c.op == "=") result = order == 0;
            if (c.op == "<>") result = order != 0;
            if (c.op == "<") result = order < 0;
            if (c.op == ">") result = order > 0;
            if (c.op == "<=") result = order <= 0;
            if (c.op == ">=") result = order >= 0;
            return result ? Truth::True : Truth::False;
        }
        default: {
            // A bare value is a condition when it is a number other than 0 (a Yes/No field).
            const Value v = valueOf(c, value);
            if (v.null) return Truth::Unknown;
            if (v.text == "True") return Truth::True;
            if (v.text == "False") return Truth::False;
            const auto n = numberOf(v.text);
            // Text that is no number counts as False, not as Unknown.
            return n && *n != 0 ? Truth::True : Truth::False;
        }
    }
}

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

int compareValues(const Value& a, const Value& b) {
    // Matters for sorting, since truth() handles nulls before it calls here.
    if (a.null || b.null) return a.null == b.null ? 0 : a.null ? -1 : 1;
    const auto x = numberOf(a.text);
    const auto y = numberOf(b.text);
    // Numbers are compared by value only when both texts are numbers: "10" comes after "9", but
    // "10" comes before "9a", because that pair is compared as text.
    if (x && y) return *x < *y ? -1 : *x > *y ? 1 : 0;
    const std::size_t n = std::min(a.text.size(), b.text.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes are compared as unsigned, so those above 127 sort after ASCII whether or not char
        // is signed.
        const auto p = static_cast<unsigned char>(lower(a.text[i]));
        const auto q = static_cast<unsigned char>(lower(b.text[i]));
        if (p != q) return p < q ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first: "Ab" before "abc".
    return a.text.size() < b.text.size() ? -1 : a.text.size() > b.text.size() ? 1 : 0;
}

bool passes(const Condition& where, const std::function<Value(const std::string&)>& value) {
    // False and Unknown both drop the row.
    return truth(where, value) == Truth::True;
}

std::expected<std::unique_ptr<Condition>, std::string> parseCondition(std::string_view text, std::string_view table,
                                                                      std::string_view alias) {
    auto t = tokens(text);
    if (!t) return std::unexpected(t.error());
    return Parser(std::move(*t), table, alias).whole();
}

std::expected<std::string, std::string> parseColumn(std::string_view expression, std::string_view table,
                                                    std::string_view alias) {
    auto t = tokens(expression);
    if (!t) return std::unexpected(t.error());
    Parser p(std::move(*t), table, alias);
    auto column = p.column();
    if (!column) return column;
    // Refuses an expression that only begins with a field, such as [A] = 1.
    if (!p.atEnd()) return std::unexpected("more after the field");
    return column;
}

}  // namespace kelvoran::readers

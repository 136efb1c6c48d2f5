// SPDX-License-Identifier: GPL-3.0-or-later
// The Access reader's work: a bank's rows read through libmdb. The one file that includes
// libmdb's header; it runs in the reader program, never in the quiz.
#include "readers/access/JetRead.h"

// libmdb's header needs glib's first.
#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "readers/access/JetQuery.h"

namespace kelvoran::readers {
namespace {

// The longest text read from one field, in bytes; a longer Memo is cut there, at a character's
// end. libmdb makes a buffer of this size for every text it converts, so a megabyte here would
// cost milliseconds a row.
constexpr std::size_t kBindSize = std::size_t{1} << 16;

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// A column the read needs, bound to a buffer of its own.
struct Bound {
    MdbColumn* column = nullptr;
    std::string buffer;
    int length = 0;
};

struct Handle {
    MdbHandle* mdb = nullptr;
    MdbTableDef* table = nullptr;
    ~Handle() {
        if (table) mdb_free_tabledef(table);
        if (mdb) mdb_close(mdb);
    }
};

// A text cut at the bind size may end inside a character: drop the broken tail.
void trimBrokenTail(std::string& s) {
    std::size_t i = s.size();
    std::size_t back = 0;
    while (i > 0 && back < 4 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++back;
    }
    if (i == 0) return;
    const auto lead = static_cast<unsigned char>(s[i - 1]);
    const std::size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead >= 0x80 && need != back) s.resize(i - 1);
}

template <typename T>
std::string shortest(T value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc{} ? std::string(buf, end) : std::string{};
}

// Currency is a count of ten-thousandths: written exactly, without trailing zeros.
std::string currency(std::int64_t units) {
    const bool negative = units < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    // Appended, not `"-" + ...`: g++ 12 warns falsely of an overlapping copy in operator+.
    std::string out(negative ? "-" : "");
    out += std::to_string(magnitude / 10000);
    std::string fraction = std::to_string(magnitude % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

// The value of a bound column in the row just fetched: its text as the labels show it, and
// whether it is null.
Value valueOf(MdbHandle* mdb, const Bound& b, bool forCondition) {
    const MdbColumn* col = b.column;
    const int start = col->cur_value_start;
    const int size = col->cur_value_len;
    const bool inPage = start >= 0 && size >= 0 && start + size <= static_cast<int>(mdb->fmt->pg_size);
    std::string bound = b.buffer.substr(0, static_cast<std::size_t>(std::clamp(b.length, 0, int(b.buffer.size()))));
    bound.resize(std::strlen(bound.c_str()));
    switch (col->col_type) {
        case MDB_BOOL:
            // Yes/No lives in the row's null mask and is never null.
            if (forCondition) return {false, bound == "1" ? "-1" : "0"};
            return {false, bound == "1" ? "True" : "False"};
        case MDB_FLOAT:
            if (size == 4 && inPage) return {false, shortest(mdb_get_single(mdb->pg_buf, start))};
            break;
        case MDB_DOUBLE:
            if (size == 8 && inPage) return {false, shortest(mdb_get_double(mdb->pg_buf, start))};
            break;
        case MDB_MONEY:
            if (size == 8 && inPage) {
                std::uint64_t raw = 0;
                for (int i = 7; i >= 0; --i) raw = (raw << 8) | mdb->pg_buf[start + i];
                return {false, currency(static_cast<std::int64_t>(raw))};
            }
            break;
        case MDB_TEXT:
        case MDB_MEMO:
            if (bound.size() + 1 >= kBindSize) trimBrokenTail(bound);
            return {bound.empty() && size == 0, bound};
        default:
            break;
    }
    return {bound.empty() && size == 0, bound};
}

// libmdb reads its character sets from the environment: the bank alone decides here.
void settleEnvironment(std::uint16_t codePage) {
    ::unsetenv("MDBICONV");
    ::unsetenv("MDBOPTS");
    if (codePage != 0 && codePage != 1252) {
        const std::string name = "CP" + std::to_string(codePage);
        iconv_t probe = iconv_open("UTF-8", name.c_str());
        if (probe != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(probe);
            ::setenv("MDB_JET3_CHARSET", name.c_str(), 1);
            return;
        }
    }
    ::unsetenv("MDB_JET3_CHARSET");
}

MdbCatalogEntry* findObject(MdbHandle* mdb, const std::string& name, int type) {
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry != nullptr && entry->object_type == type && sameName(entry->object_name, name)) return entry;
    }
    return nullptr;
}

MdbColumn* findColumn(MdbTableDef* table, const std::string& name) {
    if (table->columns == nullptr) return nullptr;
    for (unsigned i = 0; i < table->columns->len; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (col != nullptr && sameName(col->name, name)) return col;
    }
    return nullptr;
}

// Binds `col` (once) and gives its place among the bound columns.
std::size_t bind(std::vector<Bound>& bound, MdbColumn* col) {
    for (std::size_t i = 0; i < bound.size(); ++i)
        if (bound[i].column == col) return i;
    bound.push_back({col, std::string(kBindSize, '\0'), 0});
    return bound.size() - 1;
}

void bindAll(MdbTableDef* table, std::vector<Bound>& bound) {
    for (Bound& b : bound) {
        const int number = b.column->col_num + 1;
        mdb_bind_column(table, number, b.buffer.data(), &b.length);
    }
}

// The table `entry` with its columns, or null when its definition is damaged. A table whose map
// of pages could not be read would make libmdb follow a null pointer at the first row.
MdbTableDef* readTable(MdbCatalogEntry* entry) {
    MdbTableDef* table = mdb_read_table(entry);
    if (table == nullptr) return nullptr;
    if (table->usage_map == nullptr || table->map_sz == 0 || mdb_read_columns(table) == nullptr) {
        mdb_free_tabledef(table);
        return nullptr;
    }
    return table;
}

// Whether the table of objects (MSysObjects, always on page 2) can be read: libmdb reads it for
// the catalogue without checking its map of pages.
bool catalogReadable(MdbHandle* mdb) {
    MdbCatalogEntry objects{};
    objects.mdb = mdb;
    std::strncpy(objects.object_name, "MSysObjects", MDB_MAX_OBJ_NAME);
    objects.object_type = MDB_TABLE;
    objects.table_pg = 2;
    MdbTableDef* table = readTable(&objects);
    if (table == nullptr) return false;
    mdb_free_tabledef(table);
    return true;
}

// The rows of MSysQueries that make up the saved query `entry`.
std::optional<std::vector<QueryRow>> queryRows(MdbHandle* mdb, MdbCatalogEntry* entry) {
    MdbCatalogEntry* system = findObject(mdb, "MSysQueries", MDB_TABLE);
    if (system == nullptr) return std::nullopt;
    Handle queries;
    queries.table = readTable(system);
    if (queries.table == nullptr) return std::nullopt;
    const char* names[] = {"Attribute", "Expression", "Flag", "Name1", "Name2", "ObjectId"};
    std::vector<Bound> bound;
    for (const char* name : names) {
        MdbColumn* col = findColumn(queries.table, name);
        if (col == nullptr) return std::nullopt;
        bind(bound, col);
    }
    bindAll(queries.table, bound);
    auto number = [&](std::size_t i) {
        long long v = 0;
        const Value value = valueOf(mdb, bound[i], false);
        std::from_chars(value.text.data(), value.text.data() + value.text.size(), v);
        return v;
    };
    std::vector<QueryRow> rows;
    mdb_rewind_table(queries.table);
    while (mdb_fetch_row(queries.table)) {
        if ((number(5) & 0xFFFFFF) != static_cast<long long>(entry->table_pg & 0xFFFFFF)) continue;
        rows.push_back({static_cast<int>(number(0)), static_cast<int>(number(2)), valueOf(mdb, bound[1], false).text,
                        valueOf(mdb, bound[3], false).text, valueOf(mdb, bound[4], false).text});
        if (rows.size() > 10000) return std::nullopt;
    }
    return rows;
}

// Whether the file has lost pages: it is no whole number of pages, its catalog lacks the entry
// every Access file's catalog has for itself, or names a page past the file's end.
bool cutShort(MdbHandle* mdb, std::size_t fileSize) {
    const auto pageSize = static_cast<std::size_t>(mdb->fmt->pg_size);
    if (pageSize == 0 || fileSize % pageSize != 0) return true;
    if (findObject(mdb, "MSysObjects", MDB_TABLE) == nullptr) return true;
    const auto pages = static_cast<unsigned long>(fileSize / pageSize);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        const auto* entry = static_cast<const MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry != nullptr && entry->table_pg >= pages) return true;
    }
    return false;
}

}  // namespace

std::span<const char* const> jetEncodings(std::string_view bank) {
    static constexpr std::array<const char*, 1> kJet4 = {"UTF-16LE"};
    static constexpr std::array<const char*, 15> kJet3 = {"CP874",  "CP932",  "CP936",  "CP949",  "CP950",
                                                          "CP1250", "CP1251", "CP1252", "CP1253", "CP1254",
                                                          "CP1255", "CP1256", "CP1257", "CP1258", "CP1361"};
    // The version byte, as libmdb reads it: 0 is Jet 3.
    constexpr std::size_t kVersion = 0x14;
    if (bank.size() > kVersion && bank[kVersion] == 0) return kJet3;
    return kJet4;
}

JetSummary readJet(const JetRequest& want, std::string_view bank, const std::function<void(Row&&)>& emit) {
    const std::string& source = want.source;
    const std::vector<std::string>& fields = want.fields;
    JetSummary answer;
    auto fail = [&](std::string reason) {
        answer.error = std::move(reason);
        return answer;
    };

    Handle h;
    settleEnvironment(0);
    const std::string damaged = want.ace ? kAceUnreadable : kJetDamaged;
    // libmdb reads the bytes through a read-only stream over them (fmemopen) and never writes them.
    void* const buffer = const_cast<char*>(bank.data());
    if (bank.empty()) return fail(damaged);
    h.mdb = mdb_open_buffer(buffer, bank.size(), MDB_NOFLAGS);
    if (h.mdb == nullptr) return fail(damaged);
    if (h.mdb->f->jet_version > MDB_VER_ACCDB_2019) return fail(kAceUnreadable);
    if (h.mdb->f->jet_version == MDB_VER_JET3 && h.mdb->f->code_page != 1252 && h.mdb->f->code_page != 0) {
        // A Jet 3 bank's texts are in its own code page, which libmdb takes from the environment.
        const std::uint16_t page = h.mdb->f->code_page;
        mdb_close(h.mdb);
        settleEnvironment(page);
        h.mdb = mdb_open_buffer(buffer, bank.size(), MDB_NOFLAGS);
        if (h.mdb == nullptr) return fail(kJetDamaged);
    }
    mdb_set_bind_size(h.mdb, kBindSize);
    mdb_set_date_fmt(h.mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(h.mdb, "%Y-%m-%d");
    mdb_set_boolean_fmt_numbers(h.mdb);
    if (!catalogReadable(h.mdb) || mdb_read_catalog(h.mdb, MDB_ANY) == nullptr) return fail(damaged);

    const std::string noSource = "there is no table or view " + quoted(source);
    QueryPlan plan;
    std::string where = "the table or view " + quoted(source);
    MdbCatalogEntry* entry = findObject(h.mdb, source, MDB_TABLE);
    if (entry == nullptr) {
        if (findObject(h.mdb, source, MDB_LINKED_TABLE) != nullptr)
            return fail("the bank's " + quoted(source) +
                        " is a table linked from another database, which this program does not follow");
        MdbCatalogEntry* query = findObject(h.mdb, source, MDB_QUERY);
        // A file cut short can leave a catalog without the entry its table has.
        if (query == nullptr) return fail(cutShort(h.mdb, bank.size()) ? damaged : noSource);
        const std::string cannot = "the bank's " + quoted(source) + " is a saved query that this program cannot run";
        auto rows = queryRows(h.mdb, query);
        if (!rows) return fail(kJetDamaged);
        auto planned = planQuery(*rows);
        if (!planned) return fail(cannot + ": " + planned.error());
        plan = std::move(*planned);
        entry = findObject(h.mdb, plan.table, MDB_TABLE);
        if (entry == nullptr) return fail(cannot + ": its table " + quoted(plan.table) + " is missing");
    }
    h.table = readTable(entry);
    if (h.table == nullptr) return fail(kJetDamaged);

    std::vector<Bound> bound;
    bound.reserve(fields.size() + 8);
    std::vector<std::size_t> shown;
    for (const std::string& field : fields) {
        const std::string name = plan.table.empty() ? field : plan.columnFor(field);
        MdbColumn* col = name.empty() ? nullptr : findColumn(h.table, name);
        if (col == nullptr) return fail(where + " has no field " + quoted(field));
        shown.push_back(bind(bound, col));
    }
    // The columns the condition and the order read, bound alongside.
    std::vector<std::pair<std::string, std::size_t>> named;
    std::function<bool(const Condition&)> collect = [&](const Condition& c) {
        if (c.kind == Condition::Kind::Field) {
            MdbColumn* col = findColumn(h.table, c.text);
            if (col == nullptr) return false;
            named.emplace_back(c.text, bind(bound, col));
        }
        for (const auto& o : c.operands)
            if (!collect(*o)) return false;
        return true;
    };
    if (plan.where && !collect(*plan.where))
        return fail("the bank's " + quoted(source) +
                    " is a saved query that this program cannot run: its condition names a field its table lacks");
    std::vector<std::pair<std::size_t, bool>> order;
    for (const auto& o : plan.order) {
        MdbColumn* col = findColumn(h.table, o.column);
        if (col == nullptr)
            return fail("the bank's " + quoted(source) +
                        " is a saved query that this program cannot run: it is ordered by a field its table lacks");
        order.emplace_back(bind(bound, col), o.descending);
    }
    bindAll(h.table, bound);

    auto conditionValue = [&](const std::string& column) {
        for (const auto& [name, i] : named)
            if (sameName(name, column)) return valueOf(h.mdb, bound[i], true);
        return Value{};
    };
    auto shownRow = [&] {
        Row row;
        row.reserve(shown.size());
        for (std::size_t i : shown) row.push_back(valueOf(h.mdb, bound[i], false).text);
        return row;
    };

    // One past the last row wanted.
    const long long last = want.limit < 0 ? std::numeric_limits<long long>::max() : want.first + want.limit;
    long long index = 0;
    mdb_rewind_table(h.table);
    if (order.empty()) {
        while (mdb_fetch_row(h.table)) {
            if (plan.where && !passes(*plan.where, conditionValue)) continue;
            if (index >= last && !want.count) return answer;
            if (index >= want.first && index < last) emit(shownRow());
            ++index;
        }
    } else {
        // Ordered rows can only be known once every row has been read.
        std::vector<std::pair<std::vector<Value>, Row>> all;
        while (mdb_fetch_row(h.table)) {
            if (plan.where && !passes(*plan.where, conditionValue)) continue;
            std::vector<Value> keys;
            for (const auto& [i, descending] : order) keys.push_back(valueOf(h.mdb, bound[i], false));
            all.emplace_back(std::move(keys), shownRow());
        }
        std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) {
            for (std::size_t k = 0; k < order.size(); ++k) {
                const int c = compareValues(a.first[k], b.first[k]);
                if (c != 0) return order[k].second ? c > 0 : c < 0;
            }
            return false;
        });
        index = static_cast<long long>(all.size());
        for (long long i = want.first; i < last && i < index; ++i)
            emit(std::move(all[static_cast<std::size_t>(i)].second));
    }
    answer.end = true;
    answer.count = index;
    return answer;
}

}  // namespace kelvoran::readers

// SPDX-License-Identifier: GPL-3.0-or-later
// The data control: a hidden element holding a read-only view of a record source with one
// current row; labels bound to its fields show that row.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Element.h"
#include "toolkit/RecordSource.h"

namespace kelvoran::toolkit {

class DataControl final : public Element {
public:
    DataControl(Form& form, const ElementDesign& design);
    ~DataControl() override;

    // What opens the record source; the form sets it before it loads. With none, nothing opens.
    void setOpener(RecordSourceOpener opener) { m_opener = std::move(opener); }

    // Opens the record source and makes its first row current. A failure is reported through
    // the application in one message naming the file and the reason; no row becomes current.
    void open();
    void close();
    bool isOpen() const { return m_source != nullptr; }

    // Opens once the form's Load handler has returned; closes as the form unloads.
    void formLoaded() override { open(); }
    void formUnloading() override { close(); }

    // The current position, counted from 0; none when no row is current.
    std::optional<long long> position() const { return m_position; }
    // Makes the first row current; false when there is none.
    bool moveFirst();
    // A read that fails is reported (once for a run of failures), keeps the current row and
    // leaves the view open, so that the next moveFirst or moveTo reads again; until one of them
    // succeeds, move and recordCount do not read (false, 0).
    // Moves `rows` forward from the current row; when there is no such row it stays and says so.
    bool move(long long rows);
    // Makes the row at `position` current; false (staying put) when there is no such row.
    bool moveTo(long long position);
    // The number of rows; reads the whole source, so only for the rare case that needs it.
    long long recordCount();

    // One move made of several reads (moveFirst, then move(n)), for as long as it lives: when a
    // read of it fails, the row current before it began is current again and shown, so the move
    // fails as a whole; and a run of failed moves is reported once, even when some of their reads
    // worked (a run ends with a move whose reads all work).
    class Move {
    public:
        explicit Move(DataControl& data);
        ~Move();
        Move(const Move&) = delete;
        Move& operator=(const Move&) = delete;

    private:
        DataControl& m_data;
    };

private:
    void bindLabels();
    void showRow(const std::vector<std::string>& values);
    void fail(const DataError& error);

    RecordSourceOpener m_opener;
    std::unique_ptr<RecordSource> m_source;
    std::optional<long long> m_position;
    std::vector<std::string> m_fields;
    std::vector<Label*> m_bound;
    bool m_readFailed = false;         // the last read failed: move and recordCount do not read
    bool m_reported = false;           // a failure was reported, and no read (or move) has worked since
    std::vector<std::string> m_shown;  // the current row's values, as its labels show them
    // The move under way, if any: the row current when it began, and whether a read of it failed.
    bool m_inMove = false;
    bool m_moveFailed = false;
    std::optional<long long> m_positionBefore;
    std::vector<std::string> m_shownBefore;
};

}  // namespace kelvoran::toolkit

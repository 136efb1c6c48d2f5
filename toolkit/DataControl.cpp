// SPDX-License-Identifier: GPL-3.0-or-later
// The data control: one current row of a record source, shown by the labels bound to it.
#include "toolkit/DataControl.h"

#include "toolkit/Form.h"

namespace kelvoran::toolkit {

DataControl::DataControl(Form& form, const ElementDesign& design) : Element(form, design) {}

DataControl::~DataControl() = default;

void DataControl::bindLabels() {
    m_fields.clear();
    m_bound.clear();
    for (const auto& e : form().elements()) {
        auto* label = dynamic_cast<Label*>(e.get());
        if (label == nullptr || label->field().empty()) continue;
        m_bound.push_back(label);
        m_fields.emplace_back(label->field());
    }
}

void DataControl::open() {
    close();
    m_readFailed = false;
    m_reported = false;
    bindLabels();
    if (!m_opener) return;
    auto source = m_opener(std::string(design().recordSource), m_fields);
    if (!source) {
        fail(source.error());
        return;
    }
    m_source = std::move(*source);
    moveFirst();
}

void DataControl::close() {
    m_source.reset();
    m_position.reset();
    m_shown.clear();
}

void DataControl::fail(const DataError& error) {
    // One report for a run of failed reads: a quiz's move is several reads, and each would fail
    // alike while the bank stays unreadable. The run ends at the next row that reads, or with the
    // next move whose reads all work.
    if (!m_reported) form().app().reportError(form(), error.message());
    m_reported = true;
    m_readFailed = true;
    if (!m_inMove) return;
    m_moveFailed = true;
    // The move fails as a whole: what its earlier reads showed gives way to the row before it.
    if (m_position != m_positionBefore || m_shown != m_shownBefore) {
        m_position = m_positionBefore;
        showRow(m_shownBefore);
    }
}

void DataControl::showRow(const std::vector<std::string>& values) {
    m_shown = values;
    for (std::size_t i = 0; i < m_bound.size() && i < values.size(); ++i) m_bound[i]->setCaption(values[i]);
}

DataControl::Move::Move(DataControl& data) : m_data(data) {
    m_data.m_inMove = true;
    m_data.m_moveFailed = false;
    m_data.m_positionBefore = m_data.m_position;
    m_data.m_shownBefore = m_data.m_shown;
}

DataControl::Move::~Move() {
    m_data.m_inMove = false;
    if (!m_data.m_moveFailed && !m_data.m_readFailed) m_data.m_reported = false;
    m_data.m_shownBefore.clear();
}

bool DataControl::moveTo(long long position) {
    if (!m_source || position < 0) return false;
    auto row = m_source->row(position);
    if (!row) {
        // A read that fails (a lock held too long, a damaged page, a view that takes too long)
        // leaves the current row on screen; the view stays open, so the next move tries again.
        fail(row.error());
        return false;
    }
    m_readFailed = false;
    if (!m_inMove) m_reported = false;
    if (!row->has_value()) return false;
    m_position = position;
    showRow(**row);
    return true;
}

bool DataControl::moveFirst() { return moveTo(0); }

bool DataControl::move(long long rows) {
    // After a failed read the row to count from is not the one asked for; and each read of a
    // locked bank waits for the lock, so none is made that cannot help.
    if (!m_position || m_readFailed) return false;
    return moveTo(*m_position + rows);
}

long long DataControl::recordCount() {
    if (!m_source || m_readFailed) return 0;
    auto n = m_source->count();
    if (!n) {
        fail(n.error());
        return 0;
    }
    // A count says nothing of whether rows read again, so it leaves a run of failures going.
    return *n;
}

}  // namespace kelvoran::toolkit

// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes for the Qt backend that answer at once and note what they were asked.
#pragma once

#include <string>
#include <vector>

#include "toolkit/qt/MessageBoxes.h"

namespace kelvoran::test {

class RecordingBoxes final : public toolkit::qt::MessageBoxes {
public:
    RecordingBoxes(std::vector<std::string>& asked, std::vector<std::string>& errors, toolkit::Answer answer)
        : m_asked(asked), m_errors(errors), m_answer(answer) {}
    toolkit::Answer askYesNo(QWidget*, const QString&, const QString& prompt) override {
        m_asked.push_back(prompt.toStdString());
        return m_answer;
    }
    void showError(QWidget*, const QString&, const QString& message) override {
        m_errors.push_back(message.toStdString());
    }

private:
    std::vector<std::string>& m_asked;
    std::vector<std::string>& m_errors;
    toolkit::Answer m_answer;
};

}  // namespace kelvoran::test

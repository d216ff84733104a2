// tests/support/AnsweringAlerts.hpp
//
// Alerts that record every notice and question and answer each question with `answer`.
// Header-only, for the application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "Vantrel/Foundation/Alerts.hpp"

namespace vantrel::testing {

class AnsweringAlerts final : public app::Alerts {
public:
    void notice(const QString& title, const QString& message) override {
        notices.emplace_back(title, message);
    }
    bool confirm(const QString& title, const QString& message, const QString& actionTitle,
                 Role role) override {
        questions.push_back({title, message, actionTitle, role});
        return answer;
    }
    struct Question {
        QString title, message, action;
        Role role;
    };
    bool answer = false;
    std::vector<Question> questions;
    std::vector<std::pair<QString, QString>> notices;
};

}  // namespace vantrel::testing

// tests/support/ManualScheduler.hpp
//
// A Scheduler whose time moves only when a test calls advance(): due calls run in order of their due
// time (then of scheduling), each only while its context object lives. Calls scheduled by a running
// call run in the same advance when they fall due within it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include <QObject>
#include <QPointer>

#include "Vantrel/Foundation/Scheduler.hpp"

namespace vantrel::testing {

class ManualScheduler final : public app::Scheduler {
public:
    Token after(int milliseconds, QObject* context, std::function<void()> call) override {
        const Token token = ++next_;
        pending_[token] = {now_ + std::max(0, milliseconds), QPointer<QObject>(context), std::move(call)};
        return token;
    }
    void cancel(Token token) override { pending_.erase(token); }

    void advance(long long milliseconds) {
        const long long end = now_ + milliseconds;
        for (;;) {
            auto due = pending_.end();
            for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                if (it->second.at <= end && (due == pending_.end() || it->second.at < due->second.at))
                    due = it;
            }
            if (due == pending_.end())
                break;
            auto entry = std::move(due->second);
            pending_.erase(due);
            now_ = std::max(now_, entry.at);
            if (entry.context)
                entry.call();
        }
        now_ = end;
    }
    long long now() const { return now_; }
    std::size_t pendingCount() const { return pending_.size(); }

private:
    struct Entry {
        long long at = 0;
        QPointer<QObject> context;
        std::function<void()> call;
    };
    long long now_ = 0;
    Token next_ = 0;
    std::map<Token, Entry> pending_;
};

}  // namespace vantrel::testing

#pragma once
// Two machines in one test: a link as a pair of line queues in memory, which the test may cut
// (each end then reads Closed, as a socket reset says) and join again.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "net/remote.h"

namespace kalmiro::test {

// One direction of a link. A link may be cut after so many lines: both directions close, and
// what was on its way is lost, as a pulled cable loses it.
struct LineQueue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::string> lines;
    bool closed = false;
    long cutAfter = -1;
    long sent = 0;
};

class MemoryWire : public net::Wire {
public:
    MemoryWire(std::shared_ptr<LineQueue> in, std::shared_ptr<LineQueue> out, std::string peer)
        : in_(std::move(in)), out_(std::move(out)), peer_(std::move(peer)) {}
    ~MemoryWire() override { Close(); }
    bool Send(std::string_view line) override {
        {
            std::lock_guard lock(out_->mutex);
            if (out_->closed) return false;
            if (out_->cutAfter < 0 || out_->sent++ < out_->cutAfter) {
                out_->lines.emplace_back(line);
                out_->arrived.notify_all();
                return true;
            }
        }
        Cut();
        return true;
    }
    // Both directions closed, and what had not been read lost.
    void Cut() {
        for (auto* queue : {in_.get(), out_.get()}) {
            std::lock_guard lock(queue->mutex);
            queue->lines.clear();
            queue->closed = true;
            queue->arrived.notify_all();
        }
    }
    void Flush(double) override {}
    Status Receive(std::string& line, double seconds) override {
        std::unique_lock lock(in_->mutex);
        in_->arrived.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return !in_->lines.empty() || in_->closed; });
        if (!in_->lines.empty()) {
            line = std::move(in_->lines.front());
            in_->lines.pop_front();
            return Status::Line;
        }
        return in_->closed ? Status::Closed : Status::Nothing;
    }
    void Close() override {
        for (auto* queue : {in_.get(), out_.get()}) {
            std::lock_guard lock(queue->mutex);
            queue->closed = true;
            queue->arrived.notify_all();
        }
    }
    std::string Peer() const override { return peer_; }

private:
    std::shared_ptr<LineQueue> in_, out_;
    std::string peer_;
};

// The host's port: each Connect makes a new link, which the host's next dial takes. The first
// link may be cut after the host has sent so many lines.
class MemoryPort {
public:
    explicit MemoryPort(long cutAfter = -1) : cutAfter_(cutAfter) {}
    std::unique_ptr<net::Wire> Connect() {
        auto toHost = std::make_shared<LineQueue>(), toJoiner = std::make_shared<LineQueue>();
        toJoiner->cutAfter = std::exchange(cutAfter_, -1);
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::make_unique<MemoryWire>(toHost, toJoiner, "joiner"));
        return std::make_unique<MemoryWire>(toJoiner, toHost, "host");
    }
    std::unique_ptr<net::Wire> Accept() {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) return nullptr;
        auto wire = std::move(waiting_.front());
        waiting_.pop_front();
        return wire;
    }

private:
    long cutAfter_;
    std::mutex mutex_;
    std::deque<std::unique_ptr<net::Wire>> waiting_;
};

}  // namespace kalmiro::test

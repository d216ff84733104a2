// Core/Foundation/Descriptor.hpp
//
// Owns one file descriptor and closes it on every path out of a scope; -1 owns nothing.
//
// Thread-safety: one owner at a time.
#pragma once

#include <unistd.h>

#include <utility>

namespace vantrel {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Gives the descriptor up, for a caller that closes it itself.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace vantrel

#pragma once

#include <utility>

// An open file descriptor that closes itself; -1 holds none. A close's
// error is not looked at: every file the door must see written is synced
// or checked before its descriptor goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    // Hands the descriptor to an owner that closes it itself.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

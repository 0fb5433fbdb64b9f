/*
 * Gives a descriptor one owner at a time: a move leaves -1 behind, so the number is closed once.
 */
#include "platform/files/Descriptor.h"

#include <unistd.h>
#include <utility>

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this check a self-move would close the descriptor being kept.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() { Close(); }

void Descriptor::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

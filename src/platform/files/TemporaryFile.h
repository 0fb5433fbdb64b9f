#pragma once

#include "platform/files/Descriptor.h"

#include <string>

// A file this process has just created, open for writing, whose name goes
// away again unless kept: a failure anywhere before Keep() leaves nothing
// of it behind. Keep() once the file is whole under its own name, or once
// a rename has taken the name away; a file linked into place keeps its
// other name, and this one still goes.
class TemporaryFile {
public:
    TemporaryFile(Descriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_.Get(); }
    const std::string& Path() const { return path_; }
    // The writing is done; the file stays until it is kept or this goes.
    void CloseDescriptor() { fd_.Close(); }
    void Keep() { kept_ = true; }

private:
    Descriptor fd_;
    std::string path_;
    bool kept_ = false;
};

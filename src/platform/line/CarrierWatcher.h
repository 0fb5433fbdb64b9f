#pragma once

#include "platform/files/Descriptor.h"

#include <atomic>
#include <thread>

// Sleeps in the kernel until a serial line's carrier detect changes
// (TIOCMIWAIT, in a thread of its own) and then makes its wait handle
// readable, so that a wait on the line needs no timer to see a hang-up.
class CarrierWatcher {
public:
    CarrierWatcher() = default;
    CarrierWatcher(const CarrierWatcher&) = delete;
    CarrierWatcher& operator=(const CarrierWatcher&) = delete;
    ~CarrierWatcher() { Stop(); }

    // Watches the line `fd`, which must stay open until Stop.
    void Start(int fd);
    void Stop();
    // Readable after a change, until Drain; -1 when not watching.
    int WaitHandle() const { return Watching() ? wakeFd_.Get() : -1; }
    void Drain() const;
    // False when the line cannot be waited on (no TIOCMIWAIT): its carrier
    // must then be looked at now and then.
    bool Watching() const { return running_ && !failed_; }

private:
    void Run(int fd);

    std::thread thread_;
    Descriptor wakeFd_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> finished_{false};
};

#pragma once

#include <cstddef>

// How long the line stays open after the door's last output, for a board
// that passes output on only while the door runs. It counts what the door
// wrote since the caller last sent a byte (what went before has reached him,
// or he would not have answered), less what the line's speed has passed on
// since, and adds a margin. A line that reports its own queue is waited on
// for that queue; a pseudo-terminal or socket reports none, and there the
// wait is bounded, since its speed is only the board's say.
class OutputPace {
public:
    explicit OutputPace(double bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {}
    void SetSpeed(double bytesPerSecond) { bytesPerSecond_ = bytesPerSecond; }
    void Sent(std::size_t bytes, double now);
    void InputTaken() { queued_ = 0; }
    // Seconds to keep the line open from `now`; `reportedQueue` is the
    // line's own count of bytes not yet sent, or negative for none.
    double LingerSeconds(double now, int reportedQueue) const;

private:
    double Unsent(double now) const;

    double bytesPerSecond_;
    double queued_ = 0;
    double queuedAt_ = 0;
};

// The margin past the output's own time, and the most a line without a
// queue of its own is kept open.
inline constexpr double LingerMargin = 0.25;
inline constexpr double LongestUncountedLinger = 1.0;

#pragma once

#include <string>

class CallEvents;
class TextScreen;

// The time of day as DOS gives it, and the wait that stands in for a busy
// loop. The clock is seconds since midnight with fractions, read once from
// the time of day and then carried on by a steady clock, so that it goes on
// counting past 86400 and elapsed times stay right across midnight.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() = 0;
    virtual std::string DateText() = 0;  // mm-dd-yyyy
    virtual std::string TimeText() = 0;  // hh:mm:ss, 24-hour
};

// The port number of a local call: no port is touched, a send does nothing
// and no byte is ever waiting.
inline constexpr int LocalPort = 0;

// The flow control OpenPort sets on the line.
enum class Handshake { kNone = 0, kRtsCts = 2 };

// What the kit does when the carrier drops: nothing, or raise the
// carrier-loss event from the flush or the character-waiting query that
// finds it gone.
enum class CarrierWatch { kIgnore = 1, kRaiseEvent = 2 };

// The serial-port kit: the eight operations the door calls. The line keeps
// the speed and framing the board set.
class SerialKit {
public:
    virtual ~SerialKit() = default;
    virtual void OpenPort(int port, Handshake handshake) = 0;
    // The line the board handed over as an open descriptor (a socket, or a
    // terminal), speaking telnet on it when `telnet`; the board keeps it.
    virtual void OpenHandle(int handle, bool telnet) = 0;
    virtual void SetCarrierWatch(CarrierWatch mode) = 0;
    // Queues bytes for the caller; they go to the line at the next Flush, or
    // as the queue fills. A send never ends the call.
    virtual void SendString(const std::string& bytes) = 0;
    // Hands what is queued to the line, in as few writes as the line takes;
    // a lost carrier it meets raises the event and the rest is dropped.
    // Every wait flushes first, and so does closing the port.
    virtual void Flush() = 0;
    // When bytes last went to the line, by the clock; negative for never.
    virtual double SentAt() const = 0;
    virtual bool CharWaiting() = 0;
    virtual int ReadChar() = 0;
    virtual void PurgeInput() = 0;
    // Fails (as every device operation does) when the device refuses to set
    // DTR. A line without DTR is hung up as it can be: a socket is shut, a
    // pseudo-terminal or standard I/O is given back when the port closes.
    virtual void SetDtr(int on) = 0;
    virtual void ClosePort() = 0;
    // The descriptor to wait on for received bytes or a hang-up; -1 for none.
    virtual int WaitHandle() const = 0;
    // Readable when the carrier may have changed on a line whose modem lines
    // are watched; -1 for none.
    virtual int CarrierWaitHandle() const = 0;
    // True when the carrier is watched on modem lines that can say nothing
    // to a wait: then a wait looks at them at least once a second.
    virtual bool CarrierNeedsLooking() const = 0;
};

// The local keyboard. Keys come back as DOS gives them: one character, or a
// zero byte and the scan code for an extended key. F1 to F4 never come back:
// they raise the sysop-key events.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual std::string ReadKey() = 0;  // empty when no key is pressed
    // Takes what the terminal has sent into the key queue, raising the
    // sysop-key events on the way.
    virtual void Pump() = 0;
    virtual int WaitHandle() const = 0;
    // True when the terminal the keys come from has hung up, now or in the
    // last moments, so that a SIGHUP now is the one that came with it. The
    // console shows nothing more after a hang-up.
    virtual bool JustHungUp() { return false; }
};

// Shows the sysop's screen on a real terminal, or nowhere.
class Display {
public:
    virtual ~Display() = default;
    // Shows what changed since the last showing, now.
    virtual void Show(const TextScreen& screen) = 0;
    // True in the middle of work that does not wait once changes have gone
    // unshown for a while: then they are to be shown, so that a burst of
    // them is shown as one.
    virtual bool ShowDue(const TextScreen& screen) = 0;
    // The descriptor to wait on for room while a redraw waits for the
    // terminal to take it; -1 when none waits.
    virtual int OutputHandle() const { return -1; }
    // False when nothing is ever shown (no terminal).
    virtual bool Shows() const { return false; }
};

// Blocks until input may be there (caller's line or local keyboard), a
// signal comes, or the clock has reached `until`, whichever comes first.
// Both waits hand what is queued for the caller to the line first.
class Waiter {
public:
    virtual ~Waiter() = default;
    virtual void WaitForInput(double until) = 0;
    // Gives the processor away for a while, whatever arrives meanwhile.
    virtual void Pause(double seconds) = 0;
    // The same, ended early once `wakeHandle` is readable (a watch that says
    // what the pause waits for has come); a waiter that watches nothing
    // pauses the whole while.
    virtual void PauseUnlessReadable(double seconds, int /*wakeHandle*/) { Pause(seconds); }
};

struct Platform {
    Clock* clock = nullptr;
    SerialKit* port = nullptr;
    Keyboard* keyboard = nullptr;
    Display* display = nullptr;
    Waiter* waiter = nullptr;
    TextScreen* screen = nullptr;
    CallEvents* events = nullptr;
};

extern Platform platform;

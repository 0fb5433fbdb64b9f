#pragma once

#include "platform/Platform.h"
#include "platform/line/Events.h"
#include "platform/console/TextScreen.h"

#include <deque>
#include <functional>
#include <limits>
#include <string>

// A whole platform for in-process tests: a clock the test moves, a caller's
// line that records what is sent and hands out bytes at given clock times,
// the local keyboard with keys (F1 to F4 among them) at given times, and the
// sysop's screen as cells. Waiting moves the clock to the next scripted
// moment. Installs itself as the platform for its lifetime.
class ScriptedPlatform : public Clock, public SerialKit, public Keyboard, public Display,
                         public Waiter {
public:
    ScriptedPlatform();
    ~ScriptedPlatform() override;

    // Script.
    void CallerSends(double at, const std::string& bytes);
    void CallerHangsUp(double at) { hangupAt_ = at; }
    void SysopTypes(double at, const std::string& key);
    void SysopPresses(double at, int functionKey);  // 1 to 4
    // Runs `action` once the clock has reached `at` in a wait.
    void Do(double at, std::function<void()> action);

    // Clock.
    double now = 10 * 3600.0;  // 10:00:00 a.m.
    std::string date = "01-05-1993";
    double Now() override { return now; }
    std::string DateText() override { return date; }
    std::string TimeText() override;

    // What happened on the line.
    std::string sent;
    int openedPort = -1;
    int openedHandle = -1;
    bool openedTelnet = false;
    CarrierWatch carrierWatch{};
    Handshake handshake{};
    bool dtrDropped = false;
    bool closed = false;
    int purges = 0;
    int waits = 0;  // how often the door slept

    TextScreen screen;

    // SerialKit
    void OpenPort(int port, Handshake shake) override;
    void OpenHandle(int handle, bool telnet) override {
        openedHandle = handle;
        openedTelnet = telnet;
    }
    void SetCarrierWatch(CarrierWatch mode) override { carrierWatch = mode; }
    void SendString(const std::string& bytes) override;
    bool CharWaiting() override;
    int ReadChar() override;
    void PurgeInput() override;
    void SetDtr(int on) override { dtrDropped = dtrDropped || on == 0; }
    void ClosePort() override { closed = true; }
    int WaitHandle() const override { return -1; }
    int CarrierWaitHandle() const override { return -1; }
    bool CarrierNeedsLooking() const override { return false; }
    // What is sent is recorded at once: nothing is ever queued.
    void Flush() override {}
    double SentAt() const override { return -1; }

    // Keyboard
    std::string ReadKey() override;
    void Pump() override;

    // Display
    void Show(const TextScreen&) override {}
    bool ShowDue(const TextScreen&) override { return false; }

    // Waiter
    void WaitForInput(double until) override;
    // A pause runs the actions that fall due in it, as a wait does.
    void Pause(double seconds) override;
    // The same, each action at its own moment; the first after which
    // `wakeHandle` is readable ends the pause there, as a real wake-up does.
    void PauseUnlessReadable(double seconds, int wakeHandle) override;

private:
    struct Timed {
        double at;
        std::string bytes;
        int functionKey = 0;
    };
    bool CarrierGone() const { return carrierWatch == CarrierWatch::kRaiseEvent && now >= hangupAt_; }
    void Deliver();
    void RunDueActions();

    CallEvents events_;
    std::deque<std::pair<double, std::function<void()>>> actions_;
    std::deque<Timed> callerInput_;
    std::deque<Timed> sysopInput_;
    std::deque<unsigned char> received_;
    std::deque<std::string> keys_;
    double hangupAt_ = std::numeric_limits<double>::infinity();
    int spins_ = 0;  // waits in a row that could not sleep
};

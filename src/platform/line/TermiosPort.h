#pragma once

#include "platform/Platform.h"
#include "platform/files/Descriptor.h"
#include "platform/line/OutputPace.h"
#include "platform/line/Telnet.h"
#include "platform/line/CarrierWatcher.h"

#include <deque>
#include <termios.h>

// The serial-port kit over termios. COM1 to COM4 are /dev/ttyS0 to
// /dev/ttyS3 unless the kit's device map, DAUBRITE_COM1 to DAUBRITE_COM4,
// points them elsewhere: at another device, or with the value "stdio" at the
// door's standard input and output, where boards on Linux put the caller.
// A line the board hands over as a descriptor (DOOR32.SYS) is used as it
// is, with telnet spoken on a telnet socket. LocalPort sends nothing and
// never has a byte waiting. A send that waits
// for room measures its time on `clock` and keeps an eye on `keyboard`, when
// there is one, for the sysop's keys.
class TermiosPort : public SerialKit {
public:
    TermiosPort(Clock& clock, const Keyboard* keyboard) : clock_(clock), keyboard_(keyboard) {}
    ~TermiosPort() override;
    void OpenPort(int port, Handshake handshake) override;
    void OpenHandle(int handle, bool telnet) override;
    void SetCarrierWatch(CarrierWatch mode) override;
    void SendString(const std::string& bytes) override;
    void Flush() override;
    double SentAt() const override { return sentAt_; }
    bool CharWaiting() override;
    int ReadChar() override;
    void PurgeInput() override;
    void SetDtr(int on) override;
    void ClosePort() override;
    int WaitHandle() const override { return inFd_; }
    int CarrierWaitHandle() const override { return carrierWatcher_.WaitHandle(); }
    bool CarrierNeedsLooking() const override {
        return haveModemLines_ && watch_ == CarrierWatch::kRaiseEvent && !carrierWatcher_.Watching();
    }

    // The device a port number stands for, after the device map.
    static std::string DevicePath(int port);

    // True when a port of the device map is the door's standard I/O.
    static bool CallerOnStandardIo();

private:
    void OpenDevice(const std::string& device, Handshake handshake);
    void TakeTerminal(Descriptor fd, const std::string& device, Handshake handshake);
    void CloseDescriptors();
    void OpenStreams();
    bool CarrierPresent();
    void Take(bool keep);
    void Fill();
    void LoseCarrier();
    void WaitForRoom();
    void Write(const std::string& bytes);
    void LetTheLineEmpty();

    Clock& clock_;
    const Keyboard* keyboard_;
    int inFd_ = -1;
    int outFd_ = -1;
    bool isTerminal_ = false;
    // A descriptor that shares its file flags with the board's: the flags to
    // give back.
    bool sharedFlags_ = false;
    int savedInFlags_ = 0;
    int savedOutFlags_ = 0;
    CarrierWatch watch_ = CarrierWatch::kIgnore;
    termios saved_{};
    bool haveModemLines_ = false;
    bool dtrDropped_ = false;
    bool hungUp_ = false;
    bool stalled_ = false;  // output was dropped for an ending under way
    bool telnet_ = false;
    TelnetReader telnetIn_;
    // A socket the board handed over: the board sends on it what the door
    // wrote, after the door too.
    bool boardKeepsLine_ = false;
    // The line's speed in bytes a second, and what it may not have passed
    // on yet of the last output: a pseudo-terminal keeps no count of what
    // the board has still to read.
    double bytesPerSecond_ = 3840;
    OutputPace pace_{bytesPerSecond_};
    unsigned signalsAtOpen_ = 0;
    std::deque<unsigned char> received_;
    std::string outgoing_;  // sent by the door, not yet handed to the line
    CarrierWatcher carrierWatcher_;
    double sentAt_ = -1;
};

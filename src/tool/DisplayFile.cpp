/*
 * Renders the wall into a string by putting a recording port in the place of the caller's line and
 * running the door's own drawing code against it.
 */
#include "tool/DisplayFile.h"

#include "io/Output.h"
#include "platform/Platform.h"
#include "state/CallState.h"
#include "tool/WallToShow.h"
#include "wall/ShowWall.h"

namespace {

// A caller's line that keeps what the door sends.
class KeptLine : public SerialKit {
public:
    std::string bytes;
    void OpenPort(int, Handshake) override {}
    void SetCarrierWatch(CarrierWatch) override {}
    void SendString(const std::string& sent) override { bytes += sent; }
    bool CharWaiting() override { return false; }
    int ReadChar() override { return -1; }
    void PurgeInput() override {}
    void SetDtr(int) override {}
    void ClosePort() override {}
    int WaitHandle() const override { return -1; }
    bool CarrierNeedsLooking() const override { return false; }
};

}  // namespace

std::string DisplayFile(bool colour) {
    auto lines = WallToShow();
    KeptLine line;
    // The port is a local object, so the shared pointer must be cleared before this function
    // returns.
    platform.port = &line;
    // This mode stays in the shared call record after the return.
    call.caller.graphicsMode = colour ? "GR" : "";
    DrawTextWall(lines, SendText, [] {});
    platform.port = nullptr;
    return line.bytes;
}

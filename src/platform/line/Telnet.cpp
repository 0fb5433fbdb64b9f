#include "platform/line/Telnet.h"

namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kSubEnd = 240;
constexpr unsigned char kSubBegin = 250;
constexpr unsigned char kWill = 251;  // WILL, WONT, DO and DONT (to 254) name an option
constexpr unsigned char kCr = '\r';

}  // namespace

std::string TelnetEscaped(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        out += c;
        if (static_cast<unsigned char>(c) == kIac) out += c;
    }
    return out;
}

void TelnetReader::Take(const unsigned char* bytes, std::size_t count, std::string& keys) {
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char b = bytes[i];
        switch (state_) {
        case State::kCarriageReturn:
            state_ = State::kData;
            // The NUL or LF after a CR is Enter's own; anything else is a key.
            if (b == 0 || b == '\n') break;
            [[fallthrough]];
        case State::kData:
            if (b == kIac) state_ = State::kCommand;
            else {
                keys += static_cast<char>(b);
                if (b == kCr) state_ = State::kCarriageReturn;
            }
            break;
        case State::kCommand:
            if (b == kIac) {
                keys += static_cast<char>(b);
                state_ = State::kData;
            } else if (b == kSubBegin) state_ = State::kSub;
            else if (b >= kWill) state_ = State::kOption;
            else state_ = State::kData;
            break;
        case State::kOption:
            state_ = State::kData;
            break;
        case State::kSub:
            // What a subnegotiation says goes nowhere: nothing of it is kept.
            if (b == kIac) state_ = State::kSubCommand;
            break;
        case State::kSubCommand:
            state_ = b == kSubEnd ? State::kData : State::kSub;
            break;
        }
    }
}

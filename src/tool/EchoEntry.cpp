#include "tool/EchoEntry.h"

#include "io/LineEditor.h"
#include "state/CallState.h"
#include "state/Text.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// A signature of 30 or more pushes the date onto a line of its own; one
// blank short of that keeps it apart from the date.
constexpr std::size_t kSignatureWidth = 29;
// The least of a board's name a signature keeps, when the sender's name is long.
constexpr std::size_t kLeastBoardWidth = 10;
constexpr std::size_t kMostIdLength = 128;
constexpr char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string ProductText() { return Trim(std::string(ProgramName) + ProgramVersion); }

bool StartsWith(const std::string& text, const char* opening) {
    return text.compare(0, std::strlen(opening), opening) == 0;
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// The text without terminal sequences (ESC, "[", parameters, a final
// letter) and without control bytes: nothing a caller's terminal obeys.
std::string ShowableText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && (text[i] < '@' || text[i] > '~')) ++i;
            continue;
        }
        out += text[i];
    }
    return WithoutControlBytes(out);
}

// Words joined by single blanks.
std::string OneLine(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        for (char c : part) {
            bool blank = c == ' ' || c == '\t';
            if (blank && (joined.empty() || joined.back() == ' ')) continue;
            joined += blank ? ' ' : c;
        }
        if (!joined.empty() && joined.back() != ' ') joined += ' ';
    }
    return Trim(joined);
}

// "name @ board", cut to the signature's width; the board keeps at least a
// few letters when the name is long.
std::string SignatureOf(const std::string& name, const std::string& board) {
    if (board.empty() || name.empty()) return (name.empty() ? board : name).substr(0, kSignatureWidth);
    std::string joint = " @ ";
    std::size_t room = kSignatureWidth - joint.size();
    std::size_t boardWidth = std::min(board.size(), std::max(kLeastBoardWidth, room - std::min(room, name.size())));
    std::size_t nameWidth = room - boardWidth;
    return Trim(name.substr(0, nameWidth)) + joint + Trim(board.substr(0, boardWidth));
}

// The date of "21 Dec 26  02:08:07", or of "Sun 21 Dec 26 02:08", as the
// wall writes it.
std::string WallDateOf(const std::string& dateTime) {
    std::vector<std::string> words;
    std::string word;
    for (char c : dateTime + ' ') {
        if (c == ' ') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        for (int m = 0; m < 12; ++m) {
            if (strcasecmp(words[i].c_str(), kMonths[m]) != 0) continue;
            const std::string& day = words[i - 1];
            const std::string& year = words[i + 1];
            bool digits = day.size() <= 2 && year.size() == 2 &&
                          (day + year).find_first_not_of("0123456789") == std::string::npos;
            if (!digits || std::stoi(day) < 1 || std::stoi(day) > 31) return {};
            // Two-digit years: 80 to 99 are the last century's.
            std::string century = std::stoi(year) >= 80 ? "19" : "20";
            char text[11];
            std::snprintf(text, sizeof text, "%02d-%02d-%s%s", m + 1, std::stoi(day), century.c_str(),
                          year.c_str());
            return text;
        }
    }
    return {};
}

// The origin line's board, " * Origin: Board B, Sometown (99:1/2)".
void ReadOrigin(const std::string& line, std::string& board, std::string& address) {
    std::string rest = line.substr(std::strlen(" * Origin:"));
    auto open = rest.rfind('(');
    auto close = rest.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
        address = rest.substr(open + 1, close - open - 1);
        rest.erase(open);
    }
    board = Trim(ShowableText(rest));
}

}  // namespace

StoredMessage EchoMessageOf(const WallPiece& entry, const NetSettings& settings,
                            const std::string& serial, const std::string& dateTime) {
    std::string here = AddressText(settings.address);
    StoredMessage message;
    message.from = entry.signature;
    message.to = "All";
    message.subject = EchoSubject;
    message.dateTime = dateTime;
    message.origNet = static_cast<std::uint16_t>(settings.address.net);
    message.origNode = static_cast<std::uint16_t>(settings.address.node);
    message.attributes = kMessageLocal;
    message.text = "\x01MSGID: " + here + " " + serial + "\r" +
                   "\x01PID: " + ProductText() + "\r" +
                   "\x01" "CHRS: CP437 2\r" +
                   Trim(entry.text) + "\r" +
                   "--- " + ProductText() + "\r" +
                   " * Origin: " + settings.origin + " (" + here + ")\r";
    return message;
}

IncomingEntry IncomingEntryOf(const StoredMessage& message, const NetAddress& here) {
    IncomingEntry incoming;
    std::vector<std::string> body;
    std::string board, originAddress, idAddress;
    for (const auto& line : TextLines(message.text)) {
        if (StartsWith(line, "\x01MSGID:")) {
            incoming.messageId = Trim(WithoutControlBytes(line.substr(7))).substr(0, kMostIdLength);
            idAddress = incoming.messageId.substr(0, incoming.messageId.find(' '));
        } else if (StartsWith(line, " * Origin:")) {
            ReadOrigin(line, board, originAddress);
        } else if (!(StartsWith(line, "\x01") || StartsWith(line, "AREA:") ||
                     StartsWith(line, "SEEN-BY:") || line == "---" || StartsWith(line, "--- "))) {
            body.push_back(ShowableText(line));
        }
    }
    NetAddress sender;
    bool fromId = ParseAddress(idAddress, sender);
    if (!fromId && ParseAddress(originAddress, sender)) fromId = true;
    incoming.fromHere = fromId && AddressText(sender) == AddressText(here);
    if (board.empty() && fromId) board = AddressText(sender);
    incoming.text = Trim(OneLine(body).substr(0, LineLimit));
    incoming.signature = SignatureOf(Trim(ShowableText(message.from)), board);
    incoming.date = WallDateOf(message.dateTime);
    return incoming;
}

std::string MessageDateOf(const std::string& wallDate, const std::string& timeText) {
    int month = std::stoi(wallDate.substr(0, 2));
    return wallDate.substr(3, 2) + " " + kMonths[(month + 11) % 12] + " " + wallDate.substr(8, 2) +
           "  " + timeText;
}

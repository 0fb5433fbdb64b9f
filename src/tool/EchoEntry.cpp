#include "tool/EchoEntry.h"

#include "io/LineEditor.h"
#include "state/CallState.h"
#include "state/Text.h"
#include "tool/EchoCharset.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

int DaysIn(int month, int year) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month] + (month == 1 && leap ? 1 : 0);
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
            // Two-digit years: 80 to 99 are the last century's.
            std::string century = digits && std::stoi(year) >= 80 ? "19" : "20";
            if (!digits || std::stoi(day) < 1 || std::stoi(day) > DaysIn(m, std::stoi(century + year))) return {};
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

bool IsTearLine(const std::string& line) { return line == "---" || StartsWith(line, "--- "); }

// What a reader or tosser could take for a line of the network's own, or
// for the blank that shields one.
bool NeedsShield(const std::string& text) {
    return text.empty() || text[0] == ' ' || StartsWith(text, "---") || StartsWith(text, "SEEN-BY") ||
           StartsWith(text, "AREA:");
}

// The offset of local time from UTC as the TZUTC kludge writes it, "0100"
// or "-0500".
std::string UtcOffsetText() {
    time_t now = std::time(nullptr);
    tm local {};
    localtime_r(&now, &local);
    // Offsets are within a day; the bound keeps the text in its four digits.
    int minutes = static_cast<int>(std::clamp(local.tm_gmtoff / 60, -1439L, 1439L));
    char text[16];
    std::snprintf(text, sizeof text, "%s%02d%02d", minutes < 0 ? "-" : "", std::abs(minutes) / 60,
                  std::abs(minutes) % 60);
    return text;
}

// The body without its kludges, area, tear, origin and seen-by lines;
// `origin` gets the origin line. Only what ends the message is taken for
// tear, origin and seen-by lines.
std::vector<std::string> BodyLines(const std::vector<std::string>& lines, std::string& origin) {
    std::size_t end = lines.size();
    while (end > 0 && (lines[end - 1].empty() || StartsWith(lines[end - 1], "SEEN-BY:") ||
                       StartsWith(lines[end - 1], "\x01")))
        --end;
    if (end > 0 && StartsWith(lines[end - 1], " * Origin:")) origin = lines[--end];
    if (end > 0 && IsTearLine(lines[end - 1])) --end;
    // The area line, when a tosser leaves one, is the text's first line
    // past the kludges.
    std::vector<std::string> body;
    bool opened = false;
    for (std::size_t i = 0; i < end; ++i) {
        if (StartsWith(lines[i], "\x01")) continue;
        bool areaLine = !opened && StartsWith(lines[i], "AREA:");
        opened = true;
        if (!areaLine && !Trim(lines[i]).empty()) body.push_back(lines[i]);
    }
    return body;
}

// The body as one line: a line of its own, as a caller typed it (less the
// shielding blank), or the lines' words joined by single blanks.
std::string BodyText(const std::vector<std::string>& body) {
    if (body.size() != 1) return OneLine(body);
    const std::string& line = body[0];
    return line[0] == ' ' ? line.substr(1) : line;
}

}  // namespace

StoredMessage EchoMessageOf(const OutboundPost& post, const NetSettings& settings, const std::string& dateTime) {
    std::string here = AddressText(settings.address);
    char serial[9];
    std::snprintf(serial, sizeof serial, "%08x", static_cast<unsigned>(post.serial));
    StoredMessage message;
    message.from = post.signature;
    message.to = "All";
    message.subject = EchoSubject;
    message.dateTime = dateTime;
    message.origNet = static_cast<std::uint16_t>(settings.address.net);
    message.origNode = static_cast<std::uint16_t>(settings.address.node);
    message.attributes = kMessageLocal;
    const std::string& text = post.text;
    message.text = "\x01MSGID: " + here + " " + serial + "\r" +
                   "\x01PID: " + ProductText() + "\r" +
                   "\x01" "CHRS: CP437 2\r" +
                   "\x01TZUTC: " + UtcOffsetText() + "\r" +
                   (NeedsShield(text) ? " " : "") + text + "\r" +
                   "--- " + ProductText() + "\r" +
                   " * Origin: " + settings.origin + " (" + here + ")\r";
    return message;
}

IncomingEntry IncomingEntryOf(const StoredMessage& message, const NetAddress& here) {
    IncomingEntry incoming;
    auto lines = TextLines(message.text);
    std::string idAddress, originLine, board, originAddress;
    EchoCharset charset = EchoCharset::Cp437;
    for (const auto& line : lines) {
        if (StartsWith(line, "\x01MSGID:")) {
            incoming.messageId = Trim(WithoutControlBytes(line.substr(7))).substr(0, kMostIdLength);
            idAddress = incoming.messageId.substr(0, incoming.messageId.find(' '));
        } else if (StartsWith(line, "\x01" "CHRS:") || StartsWith(line, "\x01" "CHARSET:")) {
            charset = EchoCharsetOf(line.substr(line.find(':') + 1), false);
        } else if (StartsWith(line, "\x01" "CODEPAGE:")) {
            charset = EchoCharsetOf(line.substr(line.find(':') + 1), true);
        }
    }
    std::vector<std::string> body;
    for (const auto& line : BodyLines(lines, originLine)) body.push_back(ShowableText(Cp437Of(line, charset)));
    if (!originLine.empty()) ReadOrigin(Cp437Of(originLine, charset), board, originAddress);
    NetAddress sender, claimed;
    bool fromId = ParseAddress(idAddress, sender);
    bool originHere = ParseAddress(originAddress, claimed) && AddressText(claimed) == AddressText(here);
    if (!fromId && ParseAddress(originAddress, sender)) fromId = true;
    incoming.fromHere = fromId && AddressText(sender) == AddressText(here);
    // Another board's message never goes on the wall under this board's name.
    if (originHere && !incoming.fromHere) board.clear();
    if (board.empty() && fromId) board = AddressText(sender);
    incoming.text = BodyText(body).substr(0, LineLimit);
    incoming.signature = SignatureOf(Trim(ShowableText(Cp437Of(message.from, charset))), board);
    incoming.date = WallDateOf(message.dateTime);
    return incoming;
}

std::string MessageDateOf(const std::string& wallDate, const std::string& timeText) {
    int month = std::stoi(wallDate.substr(0, 2));
    return wallDate.substr(3, 2) + " " + kMonths[(month + 11) % 12] + " " + wallDate.substr(8, 2) +
           "  " + timeText;
}

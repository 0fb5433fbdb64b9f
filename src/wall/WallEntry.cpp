#include "wall/WallEntry.h"

namespace {

constexpr std::size_t kDateColumn = 37;
constexpr std::size_t kSignatureColumn = 7;
constexpr std::size_t kDateLength = 10;

bool IsDate(const std::string& text) {
    if (text.size() != kDateLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool hyphen = i == 2 || i == 5;
        if (hyphen ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
    }
    return true;
}

bool BlankThrough(const std::string& line, std::size_t count) {
    return line.size() >= count && line.find_first_not_of(' ') >= count;
}

// A line that ends an entry: six blanks, then the signature filled to
// column 36, or blanks alone, and the date at column 37 closing the line.
bool IsDateLine(const std::string& line) {
    return line.size() == kDateColumn - 1 + kDateLength &&
           BlankThrough(line, kSignatureColumn - 1) && IsDate(line.substr(kDateColumn - 1));
}

// A signature too long to leave room for the date: six blanks, then a
// signature that reaches column 37.
bool IsLongSignatureLine(const std::string& line) {
    return line.size() >= kDateColumn && BlankThrough(line, kSignatureColumn - 1) &&
           line[kSignatureColumn - 1] != ' ';
}

std::string WithoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

std::vector<std::string> WallEntryLines(const std::string& text, const std::string& signature,
                                        const std::string& dateText) {
    std::string signed_ = std::string(6, ' ') + signature;
    if (signed_.size() < kDateColumn) {
        signed_.resize(kDateColumn - 1, ' ');
        return {" " + text, signed_ + dateText};
    }
    return {" " + text, signed_, std::string(kDateColumn - 1, ' ') + dateText};
}

std::vector<std::string> TrimmedWall(std::vector<std::string> oldLines,
                                     const std::vector<std::string>& entry) {
    auto pieces = SplitWall(oldLines);
    std::size_t next = 0;  // the first piece kept
    auto dropped = [&] { return next < pieces.size() ? pieces[next].firstLine : oldLines.size(); };
    // What is left of an entry whose top was cut away (loose lines before
    // the first entry, ending at a date line) goes first.
    for (std::size_t k = 0; k < pieces.size() && !pieces[k].isEntry; ++k)
        if (IsDateLine(oldLines[pieces[k].firstLine])) next = k + 1;
    // Then whole entries leave from the top, loose lines (a blank wall's
    // empty lines) two at a time, until the wall is short enough.
    while (next < pieces.size() && oldLines.size() - dropped() + entry.size() > MostWallLines) {
        bool loose = !pieces[next].isEntry;
        ++next;
        if (loose && next < pieces.size() && !pieces[next].isEntry) ++next;
    }
    std::vector<std::string> wall(oldLines.begin() + static_cast<long>(dropped()), oldLines.end());
    wall.insert(wall.end(), entry.begin(), entry.end());
    return wall;
}

std::vector<WallPiece> SplitWall(const std::vector<std::string>& lines) {
    std::vector<WallPiece> pieces;
    for (std::size_t i = 0; i < lines.size();) {
        const std::string& text = lines[i];
        std::string body = text.empty() ? text : text.substr(1);
        WallPiece piece{i, 1, false, "", "", ""};
        if (i + 2 < lines.size() && IsLongSignatureLine(lines[i + 1]) && IsDateLine(lines[i + 2]) &&
            BlankThrough(lines[i + 2], kDateColumn - 1)) {
            piece = {i, 3, true, body, lines[i + 1].substr(kSignatureColumn - 1),
                     lines[i + 2].substr(kDateColumn - 1)};
        } else if (i + 1 < lines.size() && IsDateLine(lines[i + 1]) && !IsLongSignatureLine(text)) {
            // An empty signature leaves the date line all blanks before the
            // date; a long signature's own line is never taken for a text.
            const std::string& signed_ = lines[i + 1];
            piece = {i, 2, true, body,
                     WithoutTrailingBlanks(signed_.substr(kSignatureColumn - 1, kDateColumn - kSignatureColumn)),
                     signed_.substr(kDateColumn - 1)};
        }
        i += piece.lineCount;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

bool InWallLayout(const std::vector<std::string>& lines) {
    bool entrySeen = false;
    for (const WallPiece& piece : SplitWall(lines)) {
        if (!piece.isEntry && (entrySeen || !lines[piece.firstLine].empty())) return false;
        if (piece.isEntry && lines[piece.firstLine].rfind(' ', 0) != 0) return false;
        entrySeen = entrySeen || piece.isEntry;
    }
    return true;
}

/*
 * Reads the number of one line through a shared template, which is handed the range conversion to
 * apply.
 */
#include "call/LineNumbers.h"

#include "state/NumberReader.h"
#include "platform/Failure.h"

namespace {

template <typename Convert>
auto OfLine(const std::vector<std::string>& lines, int number, Convert convert) {
    const std::string& line = lines[static_cast<std::size_t>(number - 1)];
    try {
        return convert(LeadingNumber(line));
    } catch (DoorFailure& failure) {
        failure.reason = "line " + std::to_string(number) + " \"" + line + "\" is out of range";
        throw;
    }
}

}  // namespace

int ShortOfLine(const std::vector<std::string>& lines, int number) { return OfLine(lines, number, Int16Of); }

long LongOfLine(const std::vector<std::string>& lines, int number) { return OfLine(lines, number, Int32Of); }

/*
 * Builds readable date and time texts by cutting the input at set positions and taking its leading
 * number as the month or the hour.
 */
#include "state/DateTexts.h"

#include "state/NumberReader.h"

namespace {

const char* const kMonths[12] = {"January", "February", "March",     "April",
                                 "May",     "June",     "July",      "August",
                                 "September", "October", "November", "December"};

}  // namespace

std::string LongDateOf(const std::string& dateText) {
    int month = static_cast<int>(LeadingNumber(dateText));
    std::string day = dateText.substr(3, 2);
    // Without its zero, "01" matches the "1" tested below.
    if (day[0] == '0') day = day.substr(1);
    std::string suffix = "th, ";
    if (day == "1" || day == "21" || day == "31") suffix = "st, ";
    else if (day == "2" || day == "22") suffix = "nd, ";
    else if (day == "3" || day == "23") suffix = "rd, ";
    // Month 1 gives (1 + 11) % 12 = 0, January; a month read as 0 gives 11, December, still inside
    // the table.
    return std::string(kMonths[(month + 11) % 12]) + " " + day + suffix +
           dateText.substr(dateText.size() - 4);
}

std::string ClockTextOf(const std::string& timeText) {
    auto colon = timeText.find(':');
    int hour = static_cast<int>(LeadingNumber(timeText.substr(0, colon)));
    // Chosen before the hour is folded: 15 becomes 3 p.m., and 0 becomes 12 a.m.
    std::string suffix = hour < 12 ? " a.m." : " p.m.";
    if (hour > 12) hour -= 12;
    if (hour == 0) hour = 12;
    std::string minutes = colon == std::string::npos ? "" : timeText.substr(colon, 3);
    return " " + std::to_string(hour) + minutes + suffix;
}

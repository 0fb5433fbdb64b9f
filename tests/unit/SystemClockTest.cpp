// The platform's clock on the real time of day.
#include "platform/SystemClock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <thread>

namespace {

std::string TimeOfDay() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[16];
    strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

// The time text is laid out once a second, and still follows the time of
// day from one second to the next.
TEST(SystemClock, TheTimeTextFollowsTheTimeOfDay) {
    SystemClock clock;
    for (int second = 0; second < 3; ++second) {
        std::string before = TimeOfDay();
        std::string text = clock.TimeText();
        std::string after = TimeOfDay();
        EXPECT_TRUE(text == before || text == after) << text << " between " << before << " and " << after;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
}

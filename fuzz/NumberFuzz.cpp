// The number reader over any text: a number, 0, or the overflow failure,
// and nothing else.
#include "FuzzSupport.h"
#include "platform/Failure.h"
#include "state/NumberReader.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    double value = LeadingNumber(text);
    try {
        int small = Int16Of(value);
        FUZZ_CHECK(small >= -32768 && small <= 32767);
        // The result may be off by rounding only: 2.5 may give 2 or 3, but not 1.
        FUZZ_CHECK(std::fabs(value - small) <= 0.5);
    } catch (const DoorFailure& failure) {
        FUZZ_CHECK(failure.number == kOverflowFailure);
        // Written as a negation so that a NaN, which compares false with everything, may overflow
        // too. At 32767.4 both the overflow and a result of 32767 pass.
        FUZZ_CHECK(!(std::fabs(value) < 32767));
    }
    // A separate try, so that a 16-bit overflow does not keep the 32-bit conversion from being
    // tried.
    try {
        long big = Int32Of(value);
        FUZZ_CHECK(big >= INT32_MIN && big <= INT32_MAX);
    } catch (const DoorFailure& failure) {
        FUZZ_CHECK(failure.number == kOverflowFailure);
    }
    std::string shown = NumberText(static_cast<long>(text.size()));
    FUZZ_CHECK(shown.front() == ' ' && shown.back() == ' ');
    return 0;
}

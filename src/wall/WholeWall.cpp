#include "wall/WholeWall.h"

#include "platform/Failure.h"
#include "platform/files/DosReaders.h"
#include "platform/Platform.h"
#include "wall/WallStore.h"

namespace {

constexpr int kReadTries = 50;
constexpr double kTryPause = 0.02;

std::vector<std::string> ReadWholeTries(WholeRead (*reader)(const std::string&, std::size_t), std::size_t limit,
                                        const std::function<void()>& eachPause) {
    for (int tries = 1;; ++tries) {
        WholeRead read = reader(WallFileName, limit);
        if (read.failure.number == 0) return std::move(read.lines);
        if (tries == kReadTries) throw read.failure;
        platform.waiter->Pause(kTryPause);
        if (eachPause) eachPause();
    }
}

}  // namespace

std::vector<std::string> ReadWholeWall(std::size_t limit, const std::function<void()>& eachPause) {
    return ReadWholeTries(ReadWholeLastLines, limit, eachPause);
}

std::vector<std::string> ReadWallTop(std::size_t limit, const std::function<void()>& eachPause) {
    return ReadWholeTries(ReadWholeFirstLines, limit, eachPause);
}

#include "platform/files/LockQueue.h"

#include "platform/Failure.h"
#include "platform/files/DirectoryListing.h"
#include "platform/files/DosNames.h"
#include "platform/files/Leftovers.h"
#include "platform/files/PathParts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kTicketMark[] = ".q";
constexpr int kNumberWidth = 9;
constexpr long kMostNumber = 999999999;
constexpr int kMostTries = 1000;
// A ticket unchanged for this long by its time stamp is a left-over, however
// briefly this waiter has watched it.
constexpr double kLongLeftSeconds = 300;

std::string NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TicketPath(const std::string& lockPath, long number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*ld", kNumberWidth, number);
    return lockPath + kTicketMark + digits;
}

// The numbers of the tickets beside `lockPath` among `names`, lowest first.
std::vector<long> Tickets(const std::string& lockPath, const std::vector<ListedName>& names) {
    std::string prefix = NameOf(lockPath) + kTicketMark;
    std::vector<long> numbers;
    for (const auto& listed : names) {
        const char* name = listed.name.c_str();
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char* digits = name + prefix.size();
        if (std::strlen(digits) != kNumberWidth || std::strspn(digits, "0123456789") != kNumberWidth)
            continue;
        numbers.push_back(std::atol(digits));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The tickets as the directory lists them now.
std::vector<long> TicketsNow(const std::string& lockPath) {
    return Tickets(lockPath, ListNow(DirectoryOf(lockPath)));
}

}  // namespace

LockQueue::LockQueue(const std::string& lockDosName) : lockPath_(ResolvePath(lockDosName)) {}

LockQueue::LockQueue(const LockFile& lock) : lockPath_(lock.Path()) {}

LockQueue::~LockQueue() = default;

bool LockQueue::NoneWaiting() const { return Tickets(lockPath_, NamesIn(DirectoryOf(lockPath_))).empty(); }

void LockQueue::Join() {
    joined_ = true;
    try {
        auto before = TicketsNow(lockPath_);
        long number = before.empty() || before.back() >= kMostNumber ? 0 : before.back() + 1;
        for (int tries = 0; tries < kMostTries && !ticket_; ++tries, ++number) {
            auto ticket = std::make_unique<LockFile>(TicketPath(lockPath_, number));
            if (ticket->TryCreate()) ticket_ = std::move(ticket);
        }
        if (!ticket_) return;
        --number;
        // Listed again now that this waiter's ticket stands: a network
        // client lists afresh after its own create.
        for (long other : TicketsNow(lockPath_))
            if (other < number) ahead_.push_back({std::make_unique<LockFile>(TicketPath(lockPath_, other)), {}, -1});
    } catch (const DoorFailure&) {
        // A directory that takes no ticket leaves the waiters unordered;
        // the lock's own create still keeps them apart.
        ticket_.reset();
        ahead_.clear();
    }
}

// Whether the ticket `ahead` has gone, taking away a left-over one.
bool LockQueue::Gone(Ahead& ahead, double now) {
    LockSight look = ahead.ticket->Look();
    if (!look.present) return true;
    if (ahead.since < 0 || !SameLock(look, ahead.seen)) {
        ahead.seen = look;
        ahead.since = now;
    }
    bool leftOver = !look.isFile || look.age > kLongLeftSeconds ||
                    now - ahead.since > kStaleSeconds ||
                    (look.isFile && LockFile::WhoHolds(look.content) == LockFile::Holder::EndedHere);
    return leftOver && ahead.ticket->TakeOver(look);
}

bool LockQueue::IsFirst(double now) {
    if (!joined_) Join();
    if (!ticket_) return true;
    // A waiter paused past its beat may have had its ticket taken away as a
    // left-over: it asks again, at the end of the queue.
    if (now - lastLook_ >= 1) {
        lastLook_ = now;
        if (!ticket_->StillHeld()) {
            Leave();
            Join();
            if (!ticket_) return true;
        }
    }
    while (!ahead_.empty() && Gone(ahead_.back(), now)) ahead_.pop_back();
    return ahead_.empty();
}

const std::string& LockQueue::Awaited() const {
    return ahead_.empty() ? lockPath_ : ahead_.back().ticket->Path();
}

void LockQueue::Leave() {
    ahead_.clear();
    if (!ticket_) return;
    try {
        ticket_->Release();
    } catch (const DoorFailure&) {
        // Taken away already; nothing of this waiter's is left.
    }
    ticket_.reset();
}

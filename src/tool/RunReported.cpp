/*
 * Turns the outcome of one run into an exit code and, when it fails, a line of text. RunReported
 * catches what the run throws and has RefusalOf rethrow it to sort it by type; a failed write of
 * the output ends the same way, with its reason from errno.
 */
#include "tool/RunReported.h"

#include "platform/Failure.h"
#include "platform/FailureDetail.h"
#include "tool/BadUse.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

namespace {

// The line for what a run threw, as the door's failure texts say it.
std::string RefusalOf(std::exception_ptr thrown) {
    // Stands for a throw of no known type: the last handler leaves it as it is.
    DoorFailure failure{kInternalFailure, {}, {}, "an exception of unknown type"};
    try {
        std::rethrow_exception(thrown);
    } catch (const BadUse& refusal) {
        return refusal.message;
    } catch (const DoorFailure& caught) {
        failure = caught;
    } catch (const std::bad_alloc&) {
        failure = {kOutOfMemoryFailure, {}, {}, "out of memory"};
    } catch (const std::exception& error) {
        failure.reason = error.what();
    } catch (...) {
    }
    std::string detail = FailureDetail(failure);
    return FailureTextOf(failure.number).message + (detail.empty() ? "" : " " + detail);
}

}  // namespace

int RunReported(const std::function<std::string()>& run, std::FILE* out, std::FILE* err) {
    std::string said;
    try {
        std::string bytes = run();
        // The stream may hold bytes back, so a full disk can show only at the flush; both must
        // succeed.
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0)
            return 0;
        said = std::string("cannot write the output: ") + std::strerror(errno);
    } catch (...) {
        // Telling what was thrown may itself run out of memory.
        try {
            said = RefusalOf(std::current_exception());
        } catch (...) {
            said = "out of memory";
        }
    }
    std::fprintf(err, "daubrite-wall: %s\n", said.c_str());
    return 2;
}

/*
 * Reads and lists files by plain POSIX paths and publishes new ones whole. Reading opens first and
 * checks the type on the open descriptor, so the file checked is the file read. Publishing fills a
 * temporary file beside the target, then links it to the final name.
 */
#include "platform/files/ForeignFiles.h"

#include "platform/Failure.h"
#include "platform/files/Descriptor.h"
#include "platform/files/DosWriters.h"
#include "platform/files/TemporaryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// umask can only be read by setting it, so it is set to 0 and put back at once. A mask of 022
// gives 0644.
mode_t CreationMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string ReadFileBytes(const std::string& path, std::size_t limit) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; the type check below then
    // refuses it.
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        int err = errno;
        FailOn(path, err == ELOOP ? kNoFileAccessFailure : FailureFromErrno(err, path), std::strerror(err));
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        FailOn(path, kNoFileAccessFailure, "not a regular file");
    std::string bytes;
    char buf[4096];
    while (bytes.size() < limit) {
        // With a limit of 5000, a full first read of 4096 leaves 904 to ask for.
        ssize_t n = read(fd.Get(), buf, std::min(sizeof buf, limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailOn(path, errno);
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::vector<std::string> DirectoryNames(const std::string& path) {
    // Closed however the listing ends, running out of memory included.
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(path.c_str()), closedir);
    if (!d) FailOn(path, errno);
    std::vector<std::string> names;
    while (dirent* e = readdir(d.get())) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

bool PublishNewFile(const std::string& path, const std::string& bytes) {
    std::string name = path + ".tmp.XXXXXX";
    Descriptor fd(mkostemp(name.data(), O_CLOEXEC));
    if (!fd.IsOpen()) FailOn(name, errno);
    // The name beside goes again whatever comes; a link keeps the file.
    TemporaryFile temp(std::move(fd), name);
    // mkostemp creates the file with mode 0600, which would shut out other users' programs.
    if (fchmod(temp.Fd(), CreationMode()) != 0) FailOn(name, errno);
    WriteAll(temp.Fd(), bytes, name);
    if (fsync(temp.Fd()) != 0) FailOn(name, errno);
    // link() takes the name only when it is free, in one step.
    bool placed = link(name.c_str(), path.c_str()) == 0;
    // A taken name is an answer, false, not a failure.
    if (!placed && errno != EEXIST) FailOn(path, errno);
    return placed;
}

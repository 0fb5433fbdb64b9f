/*
 * Examines the current directory as a door directory and lists what would hinder calls or posts,
 * each finding weighted as ok, note or problem. CheckDirectory takes the directory's own status
 * once and hands it to the checks of the shared files, which compare each file's group and mode
 * with it through CheckShared. The findings gather in one list in the order of the checks, and
 * some checks compare its length before and after to learn whether anything was reported. A
 * DoorFailure from reading the canned lines or the wall becomes a problem finding, so the
 * remaining checks still run.
 */
#include "call/DirectoryCheck.h"

#include "log/ActivityLog.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "platform/files/DosWriters.h"
#include "platform/files/FileStatus.h"
#include "platform/files/Leftovers.h"
#include "platform/files/LockFile.h"
#include "wall/ChangeWall.h"
#include "wall/DisplayFiles.h"
#include "wall/WallEntry.h"
#include "wall/WallStore.h"
#include "wall/WholeWall.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ModeText(unsigned mode) {
    char text[16];
    // The mask drops the file type but keeps setuid, setgid and sticky beside the permissions: a
    // directory's 042775 shows as 2775, a plain file's 0100664 as 0664.
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// A file every node writes: this user may, and so may the directory's group
// when the directory is shared.
void CheckShared(const std::string& name, const FileStatus& file, const FileStatus& dir,
                 SetupFindings& found) {
    // A link or a special file ends the check with a single finding, since its group and mode
    // would tell nothing useful.
    if (file.isLink) {
        found.push_back(
            {Weight::problem, name + " is a symbolic link; the door's files must be plain files"});
        return;
    }
    if (!file.isRegular) {
        found.push_back({Weight::problem, name + " is no plain file"});
        return;
    }
    // There is no return here, so one file can get a finding for this user and a second for the
    // group.
    if (!file.writable) found.push_back({Weight::problem, name + " may not be written by " + UserName()});
    // Without group write on the directory, its group cannot create files there, so the file's
    // group access is not examined.
    if (!(dir.mode & S_IWGRP)) return;
    if (file.group != dir.group) {
        found.push_back({Weight::problem, name + " belongs to group " + file.groupName +
                                              ", not the directory's " + dir.groupName +
                                              ": other users' nodes cannot use it"});
    } else if ((file.mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) {
        // Both bits are required: mode 0640 masked with 0060 leaves 0040 and is reported, while
        // 0664 leaves 0060 and passes.
        found.push_back({Weight::problem, name + " (mode " + ModeText(file.mode) +
                                              ") is not readable and writable by group " + file.groupName +
                                              ": other users' nodes cannot use it (chmod g+rw)"});
    }
}

void CheckDirectoryItself(const FileStatus& dir, SetupFindings& found) {
    std::string where = "The door directory " + AbsolutePath(".");
    if (!dir.writable) {
        found.push_back({Weight::problem, where + " may not be written by " + UserName() +
                                              ": the lock, the wall's new versions and the log go there"});
    } else if (!(dir.mode & S_IWGRP)) {
        found.push_back({Weight::note, where + " is " + UserName() +
                                           "'s alone; nodes of other users need it shared with a group"});
    } else {
        found.push_back({Weight::ok, where + " is shared with group " + dir.groupName + " (mode " +
                                         ModeText(dir.mode) + ")"});
        // In a setgid directory new files take the directory's group by themselves, which is why
        // its absence is worth a note only when the directory is shared.
        if (!(dir.mode & S_ISGID)) {
            found.push_back({Weight::note, where + " is not setgid: the door gives its new files to group " +
                                               dir.groupName +
                                               " only where their user belongs to it (chmod g+s)"});
        }
    }
}

void CheckCannedLines(SetupFindings& found) {
    try {
        // The lines read are dropped; the call is made only to see whether it throws.
        ReadLines(CannedFileName, CannedLineCount);
        found.push_back({Weight::ok, std::string(CannedFileName) + ": ten canned lines"});
    } catch (const DoorFailure& failure) {
        found.push_back({Weight::problem, std::string(CannedFileName) + ": " + FailureWords(failure)});
    }
}

// What a link leads to is a plain file this user may read.
bool ReadsAsAFile(const std::string& name) {
    std::string path = ResolvePath(name);
    struct stat st {};
    // stat follows links, so the target's type is judged, and a link that leads nowhere fails
    // here.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

void CheckWall(const FileStatus& dir, SetupFindings& found) {
    std::string name = WallFileName;
    FileStatus wall = StatusOf(ResolvePath(name));
    if (!wall.exists) {
        found.push_back({Weight::ok, name + ": none yet; the first call makes a blank wall"});
        return;
    }
    // Remembered so that the closing ok is given only if nothing was added since; the note about a
    // link counts as well, so a linked wall gets no ok.
    std::size_t before = found.size();
    if (wall.isLink && ReadsAsAFile(name)) {
        // A call reads through the link; a post writes a new file in its place.
        found.push_back({Weight::note, name + " is a symbolic link; calls read the wall through it, and the "
                                              "first post replaces the link with a plain file"});
    } else {
        CheckShared(name, wall, dir, found);
        // CheckShared has already reported these. A link gets this far only if it does not lead to
        // a readable plain file, and opening something like a pipe could block.
        if (wall.isLink || !wall.isRegular) return;
    }
    try {
        auto lines = ReadAllLines(name, WallRewriteLines);
        // The sum comes before the layout because a mismatch stops posts while a strange layout is
        // only worth a note; a wall with both faults gets just the first finding.
        if (!WallMatchesItsSum()) {
            found.push_back({Weight::problem, name + " is not the wall " + WallSumName +
                                                  " names (edited by hand?): a post would fail on it until " +
                                                  WallSumName + " is deleted"});
        } else if (!InWallLayout(lines)) {
            found.push_back(
                {Weight::note, name + " is not in the layout the door writes; callers see it as it is"});
        } else if (found.size() == before) {
            found.push_back({Weight::ok, name + ": a wall in the door's layout"});
        }
    } catch (const DoorFailure& failure) {
        found.push_back({Weight::problem, name + ": " + FailureWords(failure)});
    }
}

// Whether a live node holds the lock: a process of this machine that lives,
// or another machine's whose beat has changed the file lately.
bool HeldByALiveNode(const std::string& name) {
    LockSight seen = LockFile(name).Look();
    switch (LockFile::WhoHolds(seen.content)) {
    case LockFile::Holder::LiveHere: return true;
    case LockFile::Holder::EndedHere: return false;
    case LockFile::Holder::Elsewhere: break;
    }
    // Only a holder on another machine gets here. Its process cannot be looked up from this one,
    // so the time since the file last changed decides, and an age of exactly kStaleSeconds already
    // counts as ended.
    return seen.age < kStaleSeconds;
}

void CheckLock(const FileStatus& dir, SetupFindings& found) {
    std::string name = LockFileName;
    std::string path = ResolvePath(name);
    FileStatus lock = StatusOf(path);
    // No lock is the normal state between posts and yields no finding, not even an ok.
    if (!lock.exists) return;
    // A link or special file is reported without its content being looked at for a holder.
    if (lock.isLink || !lock.isRegular) {
        CheckShared(name, lock, dir, found);
        return;
    }
    if (HeldByALiveNode(name)) {
        found.push_back({Weight::note, name + ": a node is posting now"});
        return;
    }
    found.push_back(
        {Weight::note, name + " was left behind by a node that ended; the next post takes it over"});
    // A leftover lock has to be usable by whichever node posts next, so its group and mode matter
    // here, unlike those of a lock held by a live node.
    CheckShared(name, lock, dir, found);
}

void CheckLog(const FileStatus& dir, SetupFindings& found) {
    std::string name = ActivityLogName;
    FileStatus log = StatusOf(ResolvePath(name));
    if (!log.exists) {
        found.push_back({Weight::ok, name + ": none yet; the first call starts it"});
        return;
    }
    std::size_t before = found.size();
    CheckShared(name, log, dir, found);
    // WhyNotAppended is asked only once the shared-file checks have found nothing, so one fault is
    // not reported twice; an empty answer means the log can be appended to.
    if (found.size() != before) return;
    std::string refusal = WhyNotAppended(name);
    if (!refusal.empty())
        found.push_back({Weight::problem, name + " is " + refusal + "; the door appends only to a file of its own"});
    else
        found.push_back({Weight::ok, name + ": the calls are logged there"});
}

// A display file that posts cannot replace costs no call, so what would be a
// problem for the other shared files is worth a note here.
void CheckDisplayFile(const std::string& name, const FileStatus& dir, SetupFindings& found) {
    FileStatus file = StatusOf(ResolvePath(name));
    if (!file.exists) {
        // The call that makes the blank wall makes its display files too.
        found.push_back({Weight::ok, name + (FileExists(WallFileName) ? ": none yet; the next post makes it"
                                                                      : ": none yet; the first call makes it")});
        return;
    }
    // A list of its own lets the faults be lowered: each keeps its text but enters the real list
    // as a note, and an empty list earns the ok.
    SetupFindings faults;
    CheckShared(name, file, dir, faults);
    for (auto& fault : faults)
        found.push_back({Weight::note, fault.text + "; posts go on, but the board's logon shows the wall "
                                                    "as it was"});
    if (faults.empty()) found.push_back({Weight::ok, name + ": the wall for the board's logon"});
}

}  // namespace

SetupFindings CheckDirectory() {
    SetupFindings found;
    // The directory examined is the current one, so the caller must have changed into the door
    // directory first.
    FileStatus dir = StatusOf(".");
    CheckDirectoryItself(dir, found);
    CheckCannedLines(found);
    CheckWall(dir, found);
    CheckLock(dir, found);
    CheckLog(dir, found);
    CheckDisplayFile(AnsiDisplayName, dir, found);
    CheckDisplayFile(PlainDisplayName, dir, found);
    return found;
}

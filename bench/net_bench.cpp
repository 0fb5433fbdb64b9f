// The sysop's exchange with the echo area against the floor, the least work
// the same job needs, at areas of 10 and 10,000 messages: an export of 10
// new posts, an export with nothing new, an import of 10 new messages. The
// tool and the floor run as programs of their own, taken in turns, so that
// the machine's swings fall on both; it prints their medians and ratio.
// Run: build/net_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shared by Outbound, ArriveTen and the step of nextSerial in Bench, so an export and an import
// carry the same load. The labels passed to Report spell the 10 out and must follow a change here.
constexpr int kNew = 10;

// A file that cannot be opened gives an empty string, which FloorImport relies on when there is no
// state file yet.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// PutAged sets its times.
void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A message of another board as a tosser stores it, written a while ago.
std::string ForeignMessage(int serial) {
    // Each replace below puts in as many bytes as it takes out, so the header stays 190 bytes long
    // and the text starts at offset 190, where FloorImport cuts it. A literal of another length
    // would shift all that follows.
    std::string header(190, '\0');
    header.replace(0, 3, "Bob");
    header.replace(36, 3, "All");
    header.replace(72, 17, "The Daubrite Wall");
    header.replace(144, 19, "05 Nov 26  10:00:00");
    char text[160];
    std::snprintf(text, sizeof text,
                  "AREA:DAUBRITE\r\x01MSGID: 99:1/2 %08x\rLine %d from afar\r--- Other 1.0\r"
                  " * Origin: Far Board (99:1/2)\rSEEN-BY: 1/1 1/2\r\x01PATH: 1/2\r",
                  serial, serial);
    // Appending `text` stops before its terminator, so the closing null byte is added by hand.
    return header + text + '\0';
}

void PutAged(const std::string& path, const std::string& bytes) {
    Put(path, bytes);
    // Both times go back 60 seconds, and only after the write, which would otherwise set the
    // modification time to now.
    struct timespec times[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string Outbound(int first) {
    std::string lines;
    for (int k = 0; k < kNew; ++k) {
        char line[96];
        // Every line ends in one newline, which FloorExport counts as one post. With `first` at 10
        // the keys run from f000000a to f0000013.
        std::snprintf(line, sizeof line, "%08x 12-01-2026 10:00:00\tJOHN SMITH\tA line of this board, %d\r\n",
                      0xf0000000u + static_cast<unsigned>(first + k), first + k);
        lines += line;
    }
    return lines;
}

double Seconds(const std::function<void()>& job) {
    auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Only standard output is silenced; errors still show. The wait is part of the measured time, and
// so are fork and exec, for the tool and the floor alike. A failed exec ends as status 127, and
// any status but 0, or death by a signal, stops the whole bench.
void RunProgram(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        // The pointers borrow from `args`, which outlives the exec, and execv needs the null
        // pointer as the list's end.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "net_bench: %s %s failed\n", args[0].c_str(), args.back().c_str());
        std::exit(1);
    }
}

// ---- The floor: what any exchange must do, and no more. ----

void Durable(const std::string& path, const std::string& bytes) {
    // The temporary lies in the same directory so that the rename can replace the old file in one
    // step. The fsync comes before the rename, so the name does not pass to contents that are not
    // yet on the disk.
    std::string temp = path + ".new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fsync(fd) != 0)
        std::exit(1);
    close(fd);
    rename(temp.c_str(), path.c_str());
}

std::vector<unsigned> Numbers(const std::string& area) {
    std::vector<unsigned> numbers;
    DIR* d = opendir(area.c_str());
    while (dirent* e = readdir(d))
        if (unsigned n = static_cast<unsigned>(std::atoi(e->d_name))) numbers.push_back(n);
    closedir(d);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The exclusive create fails if the lock file is already there, and the program then exits instead
// of waiting. A `return` inside a job leaves only the lambda, so the unlink still runs.
void Locked(const std::string& door, const std::function<void()>& job) {
    std::string lock = door + "/WORKING.TMP";
    int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) std::exit(1);
    close(fd);
    job();
    unlink(lock.c_str());
}

// The posts read, the area listed once, each message written and linked
// under the next number, the list cleared.
void FloorExport(const std::string& door, const std::string& area) {
    Locked(door, [&] {
        std::string list = Slurp(door + "/WALLNET.OUT");
        std::size_t posts = static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n'));
        if (posts == 0) return;
        auto numbers = Numbers(area);
        // In an area holding 2 to 11 the first post becomes 12. `next` is not raised after a
        // success: the second post finds 12 taken, its link fails, and it moves on to 13. link
        // never replaces an existing message, unlike rename.
        unsigned next = numbers.empty() ? 2 : numbers.back() + 1;
        for (std::size_t k = 0; k < posts; ++k) {
            std::string temp = area + "/out.tmp";
            int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            std::string bytes = ForeignMessage(static_cast<int>(k));
            if (fd < 0 || write(fd, bytes.data(), bytes.size()) < 0 || fsync(fd) != 0) std::exit(1);
            close(fd);
            while (link(temp.c_str(), (area + "/" + std::to_string(next) + ".msg").c_str()) != 0) ++next;
            // The temporary's name must be free again, because the next round creates it with
            // O_EXCL.
            unlink(temp.c_str());
        }
        Durable(door + "/WALLNET.OUT", "f0000000\r\n");
    });
}

// The state read, the area listed once, the new messages read, the wall,
// its display files and the state written.
void FloorImport(const std::string& door, const std::string& area) {
    Locked(door, [&] {
        std::string seen = Slurp(door + "/WALLNET.DAT");
        std::string wall = Slurp(door + "/DAUBRITE.DAT");
        // The state's first line is the highest message number already imported. Without a state
        // file this is 0, and every message counts as new.
        unsigned mark = static_cast<unsigned>(std::atoi(seen.c_str()));
        auto numbers = Numbers(area);
        std::string texts;
        for (unsigned n : numbers)
            if (n > mark) texts += Slurp(area + "/" + std::to_string(n) + ".msg").substr(190, 80);
        if (texts.empty()) return;
        Durable(door + "/DAUBRITE.DAT", wall.substr(0, wall.size() / 2) + texts.substr(0, wall.size() / 2));
        Put(door + "/DAUBRITE.ANS", wall);
        Put(door + "/DAUBRITE.ASC", wall);
        // The mark is written last, so a run that stops earlier reads the same messages again.
        // Only the first line changes; if there is no newline, npos + 1 wraps to 0 and the old
        // contents are kept whole.
        Durable(door + "/WALLNET.DAT", std::to_string(numbers.back()) + "\r\n" + seen.substr(seen.find('\n') + 1));
    });
}

// ---- The bench. ----

struct Board {
    std::string door, area;
    // nextMessage is one past the last message put here by the board itself: 12 after a start with
    // 10 messages, numbered 2 to 11. Whatever has that number or a higher one came from an export.
    int nextSerial = 0, nextMessage = 0;
    explicit Board(int messages) {
        char pattern[] = "/tmp/daubrite-netbench-XXXXXX";
        door = mkdtemp(pattern);
        area = door + "-area";
        fs::create_directory(area);
        Put(door + "/WALLNET.CFG", "AREA " + area + "\nADDRESS 99:1/1\nORIGIN Bench Board\n");
        for (nextMessage = 2; nextMessage < messages + 2; ++nextMessage)
            PutAged(area + "/" + std::to_string(nextMessage) + ".msg", ForeignMessage(nextMessage));
    }
    ~Board() {
        fs::remove_all(area);
        fs::remove_all(door);
    }
    // Brings the area back to its size after an export.
    void DropExported() {
        // Names without a leading number read as 0 and stay.
        for (const auto& e : fs::directory_iterator(area))
            if (std::atoi(e.path().filename().c_str()) >= nextMessage) fs::remove(e.path());
    }
    // Call it after DropExported, or the new messages would overwrite exported ones of the same
    // numbers. They stay in the area, so 21 runs take it from 10 messages to 220, while Report
    // prints the starting size.
    void ArriveTen() {
        for (int k = 0; k < kNew; ++k, ++nextMessage)
            PutAged(area + "/" + std::to_string(nextMessage) + ".msg", ForeignMessage(nextMessage));
    }
};

// Takes a copy to sort and needs at least one value. Of 21 times it gives the 11th; of an even
// count, the upper of the middle two.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Report(const char* what, int messages, const std::vector<double>& tool, const std::vector<double>& floor) {
    double t = Median(tool) * 1000, f = Median(floor) * 1000;
    std::printf("%-28s %6d   %8.2f ms  %8.2f ms  %5.2f\n", what, messages, t, f, t / f);
}

void Bench(int messages, int runs, const std::string& self) {
    Board tool(messages), floor(messages);
    // These first imports are not timed. On the floor's side they move the mark past the starting
    // messages, so that the timed imports find only the ten that arrive in each run.
    RunProgram({TOOL_BINARY, "-C", tool.door, "net", "import"});
    RunProgram({self, "--floor-import", floor.door, floor.area});
    std::vector<double> t1, f1, t2, f2, t3, f3;
    for (int run = 0; run < runs; ++run) {
        // The serial is raised before its use, so the first run posts 10 to 19 and the second 20
        // to 29, with no key repeated.
        Put(tool.door + "/WALLNET.OUT", Outbound(tool.nextSerial += kNew));
        Put(floor.door + "/WALLNET.OUT", Outbound(floor.nextSerial += kNew));
        t1.push_back(Seconds([&] { RunProgram({TOOL_BINARY, "-C", tool.door, "net", "export"}); }));
        f1.push_back(Seconds([&] { RunProgram({self, "--floor-export", floor.door, floor.area}); }));
        tool.DropExported();
        floor.DropExported();
        t2.push_back(Seconds([&] { RunProgram({TOOL_BINARY, "-C", tool.door, "net", "export"}); }));
        // FloorExport leaves one line in the list, which it would count as a post, so the list is
        // emptied to time the case with nothing new.
        Put(floor.door + "/WALLNET.OUT", "");
        f2.push_back(Seconds([&] { RunProgram({self, "--floor-export", floor.door, floor.area}); }));
        tool.ArriveTen();
        floor.ArriveTen();
        t3.push_back(Seconds([&] { RunProgram({TOOL_BINARY, "-C", tool.door, "net", "import"}); }));
        f3.push_back(Seconds([&] { RunProgram({self, "--floor-import", floor.door, floor.area}); }));
    }
    Report("export, 10 new", messages, t1, f1);
    Report("export, nothing new", messages, t2, f2);
    Report("import, 10 new", messages, t3, f3);
}

}  // namespace

int main(int argc, char** argv) {
    std::string self = fs::canonical("/proc/self/exe");
    // These are the calls that RunProgram makes back into this program. They must be tested before
    // argv[1] is read as a number of runs.
    if (argc == 4 && std::string(argv[1]) == "--floor-export") return FloorExport(argv[2], argv[3]), 0;
    if (argc == 4 && std::string(argv[1]) == "--floor-import") return FloorImport(argv[2], argv[3]), 0;
    int runs = argc > 1 ? std::atoi(argv[1]) : 21;
    std::printf("%-28s %6s   %11s  %11s  %5s\n", "", "area", "tool", "floor", "ratio");
    for (int messages : {10, 10000}) Bench(messages, runs, self);
    return 0;
}

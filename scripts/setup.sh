#!/usr/bin/env bash
# Installs with apt-get what is missing (Debian and its kin) for the given
# jobs, by default the door alone:
#   door    the compiler, CMake and ncursesw: the door, the wall tool, demo.sh
#   remote  tmux and Python 3 as well, for demo-remote.sh
#   tests   GoogleTest, Python 3, tmux, the terminal descriptions, dpkg-dev,
#           crashmail and binkd, sshfs and sshd, strace, for the suite, the
#           benchmarks, the install and package checks, the two-board
#           exchange and the nodes sharing one wall over sshfs
#   fuzz    clang++ and its libFuzzer runtime, for fuzz.sh
# Runs as root, or through sudo for another user.
set -euo pipefail
jobs=("${@:-door}")
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

updated=""
Update() {
  [ -n "$updated" ] || $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  updated=yes
}
Install() {  # Install PACKAGE...
  [ $# -gt 0 ] || return 0
  Update
  $SUDO env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$@"
}

need=()
for job in "${jobs[@]}"; do
  case $job in
    door|remote|tests|fuzz) ;;
    *) echo "setup.sh: no job '$job' (door, remote, tests, fuzz)" >&2; exit 2 ;;
  esac
  command -v cmake >/dev/null || need+=(cmake)
  command -v make >/dev/null || need+=(make)
  command -v g++ >/dev/null || need+=(g++)
  [ -e /usr/include/ncursesw/curses.h ] || [ -e /usr/include/curses.h ] || need+=(libncurses-dev)
  if [ "$job" = remote ] || [ "$job" = tests ]; then
    command -v python3 >/dev/null || need+=(python3)
    command -v tmux >/dev/null || need+=(tmux)
  fi
  if [ "$job" = tests ]; then
    [ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
    [ -e /usr/share/terminfo/x/xterm ] || [ -e /lib/terminfo/x/xterm ] || need+=(ncurses-base)
    # The package check: cpack finds the libraries the door needs with
    # dpkg-shlibdeps; readelf looks for symbols left in, nm at what the
    # wall tool links.
    command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
    command -v readelf >/dev/null && command -v nm >/dev/null || need+=(binutils)
    # A locale of other month names for the console, built in the test.
    command -v localedef >/dev/null && [ -e /usr/share/i18n/locales/fr_FR ] || need+=(locales)
    # A tosser and a mailer, for the test of two boards sharing the wall.
    command -v crashmail >/dev/null || need+=(crashmail)
    command -v binkd >/dev/null && [ -x /usr/sbin/binkd ] || need+=(binkd)
    # sshfs and a private sshd, for the test of nodes sharing one wall over
    # the network.
    command -v sshfs >/dev/null || need+=(sshfs)
    [ -x /usr/sbin/sshd ] || need+=(openssh-server)
    # The door benchmark counts the system calls of a cycle with strace.
    command -v strace >/dev/null || need+=(strace)
  fi
  if [ "$job" = fuzz ]; then
    command -v clang++ >/dev/null || need+=(clang)
  fi
done
Install $(printf '%s\n' "${need[@]}" | sort -u)

# libFuzzer comes apart from clang, in the runtime package of clang's own
# major version (libclang-rt-N-dev; once in libclang-common-N-dev).
if [[ " ${jobs[*]} " == *" fuzz "* ]]; then
  FuzzerLinks() {
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
      clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null
  }
  if ! FuzzerLinks; then
    major=$(clang++ -dumpversion | cut -d. -f1)
    Update
    for runtime in "libclang-rt-$major-dev" "libclang-common-$major-dev"; do
      if apt-cache show "$runtime" >/dev/null 2>&1; then Install "$runtime"; break; fi
    done
    FuzzerLinks || { echo "setup.sh: no libFuzzer runtime for clang $major" >&2; exit 1; }
  fi
fi

#!/usr/bin/env bash
# Nodes on one wall from several machines' views of one directory: a private
# sshd on a high loopback port exports a directory, sshfs mounts it twice
# (its defaults), and wall_nodes posts from four nodes on each mount and four
# on the server's own path, each path's nodes under a host name of their own
# where a UTS namespace can be had (as root). Then nothing may be left beside
# the wall, its sum and its display files.
#
#   network-wall.sh WALL_NODES SECONDS HOLD [WALL_NODES OPTIONS...]
#
# Exits 77 (a skip) when sshfs, sshd or FUSE cannot be had here.
set -uo pipefail
nodes_bin=$1 seconds=$2 hold=$3
shift 3
options=("$@")

skip() {
  echo "SKIPPED: $*"
  exit 77
}

sshd_bin=$(command -v sshd || echo /usr/sbin/sshd)
command -v sshfs >/dev/null || skip "no sshfs here (apt-get install sshfs)"
[ -x "$sshd_bin" ] || skip "no sshd here (apt-get install openssh-server)"
command -v fusermount3 >/dev/null || command -v fusermount >/dev/null || skip "no fusermount"
[ -c /dev/fuse ] || skip "no /dev/fuse"
unmount=$(command -v fusermount3 || command -v fusermount)

work=$(mktemp -d /tmp/daubrite-net-XXXXXX)
made_run_sshd=""
sshd_pid=""
cleanup() {
  for m in "$work/mount1" "$work/mount2"; do
    mountpoint -q "$m" 2>/dev/null && { "$unmount" -u "$m" 2>/dev/null || umount -l "$m" 2>/dev/null; }
  done
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null && wait "$sshd_pid" 2>/dev/null
  rm -rf "$work"
  [ -n "$made_run_sshd" ] && rmdir /run/sshd 2>/dev/null
  return 0
}
trap cleanup EXIT

mkdir -p "$work/export" "$work/mount1" "$work/mount2"
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key" || skip "ssh-keygen failed"
ssh-keygen -q -t ed25519 -N '' -f "$work/user_key" || skip "ssh-keygen failed"
cp "$work/user_key.pub" "$work/authorized_keys"
chmod 600 "$work/authorized_keys"
# Privilege separation wants its empty directory when sshd runs as root.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
  mkdir -p /run/sshd && made_run_sshd=yes
fi

started=""
for try in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  cat >"$work/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
Subsystem sftp internal-sftp
PidFile none
EOF
  "$sshd_bin" -D -f "$work/sshd_config" -E "$work/sshd.log" &
  sshd_pid=$!
  for _ in $(seq 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then started=yes; break; fi
    kill -0 "$sshd_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$started" ] && break
  kill "$sshd_pid" 2>/dev/null; wait "$sshd_pid" 2>/dev/null; sshd_pid=""
done
[ -n "$started" ] || skip "sshd would not start: $(tail -2 "$work/sshd.log" 2>/dev/null)"

for m in mount1 mount2; do
  sshfs -p "$port" -o IdentityFile="$work/user_key" -o StrictHostKeyChecking=no \
    -o UserKnownHostsFile=/dev/null -o BatchMode=yes -o LogLevel=ERROR \
    "$(id -un)@127.0.0.1:$work/export" "$work/$m" 2>"$work/sshfs.log" ||
    skip "sshfs could not mount: $(tail -2 "$work/sshfs.log")"
done

printf '\r\n%.0s' $(seq 20) >"$work/export/DAUBRITE.DAT"
if unshare -u true 2>/dev/null; then
  options=(--hosts "${options[@]}")
else
  echo "note: no UTS namespace here; every path's nodes look like one machine"
fi
"$nodes_bin" "${options[@]}" "$seconds" "$hold" "$work/mount1:4" "$work/mount2:4" "$work/export:4"
verdict=$?

# Nothing beside the wall, its sum and its display files: no lock, no
# ticket, no temporary, nothing a client hid.
for m in mount1 mount2; do "$unmount" -u "$work/$m" || verdict=1; done
left=$(cd "$work/export" && ls -A | grep -vx -e DAUBRITE.DAT -e DAUBRITE.ANS -e DAUBRITE.ASC -e DAUBRITE.SUM)
if [ -n "$left" ]; then
  echo "left behind: $left"
  verdict=1
fi
[ "$verdict" -eq 0 ] && echo "nothing left behind; passed"
exit "$verdict"

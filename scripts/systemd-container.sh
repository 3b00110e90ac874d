#!/usr/bin/env bash
# The Debian package under a real service manager: boots systemd in a
# container (systemd-nspawn --boot on a Debian root that debootstrap makes
# once and keeps in a cache), installs the package in it, and runs the
# nights an operator would: refused, made by hand past the limit, quiet,
# started by a new list, with a drop-in that forgot ReadWritePaths=, with no
# conf; reads the journal; removes and purges the package.
#   scripts/systemd-container.sh          the package from build-package/
# Where the machine cannot boot a container (no root, no namespaces, no
# packages), it says why and skips (exit 0). KX_CONTAINER_CACHE names the
# cache (default /var/cache/kx-desc-tests).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

skip() { echo "skipped: $*"; exit 0; }
fail() { echo "FAILED: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "booting a container needs root"
missing=()
command -v systemd-nspawn >/dev/null 2>&1 || missing+=(systemd-container)
command -v debootstrap >/dev/null 2>&1 || missing+=(debootstrap)
command -v nsenter >/dev/null 2>&1 || missing+=(util-linux)
if [ ${#missing[@]} -gt 0 ]; then
  { apt-get update -q && DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -q "${missing[@]}"; } >/dev/null 2>&1 ||
    skip "could not install ${missing[*]}"
fi

deb=$(ls build-package/kx-desc_*_*.deb 2>/dev/null | head -1 || true)
if [ -z "$deb" ]; then
  bash scripts/package.sh >/dev/null
  deb=$(ls build-package/kx-desc_*_*.deb | head -1)
fi

# The root: made once, then copied for each run, so that every run starts
# from the same clean system.
cache=${KX_CONTAINER_CACHE:-/var/cache/kx-desc-tests}
root=$cache/root-bookworm
mkdir -p "$cache"
if [ ! -x "$root/usr/bin/systemctl" ]; then
  rm -rf "$cache/root-new"
  timeout 900 debootstrap --variant=minbase \
      --include=systemd,systemd-sysv,dbus,libstdc++6,logrotate \
      bookworm "$cache/root-new" >"$cache/debootstrap.log" 2>&1 ||
    skip "debootstrap could not make a Debian root (see $cache/debootstrap.log)"
  mv "$cache/root-new" "$root"
fi

work=$(mktemp -d)
nspawn=
cleanup() {
  if [ -n "$nspawn" ] && kill -0 "$nspawn" 2>/dev/null; then
    kill "$nspawn" 2>/dev/null || true
    wait "$nspawn" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
ctr=$work/root
cp -a "$root" "$ctr"

# The system as an operator sets it up: the package, a user of the suite
# whose files belong to a group of their own, the example suite and list,
# the suite's conf and drop-in, the timer and the path unit enabled.
cp "$deb" "$ctr/tmp/kx-desc.deb"
chroot "$ctr" dpkg -i /tmp/kx-desc.deb >"$work/dpkg-install.log" 2>&1 ||
  fail "the package does not install: $(cat "$work/dpkg-install.log")"
chroot "$ctr" groupadd fido
chroot "$ctr" useradd --system --no-create-home --groups fido bbs
mkdir -p "$ctr/srv/suite" "$ctr/var/spool/kx-desc/main"
cp examples/suite/AREAFILE.KX examples/suite/AREAFILE.KXX "$ctr/srv/suite/"
chroot "$ctr" chown -R bbs:fido /srv/suite
chmod 0775 "$ctr/srv/suite"
chmod 0664 "$ctr/srv/suite/AREAFILE.KX" "$ctr/srv/suite/AREAFILE.KXX"
cp examples/FILEBONE.NA "$ctr/var/spool/kx-desc/main/FILEBONE.NA"
conf() {
  sed -e "s|^KESTRIX=.*|KESTRIX=/srv/suite|" \
      -e "s|^LIST=.*|LIST=/var/spool/kx-desc/main/FILEBONE.NA|" \
      "$ctr/etc/kx-desc/example.conf"
}
conf >"$ctr/etc/kx-desc/main.conf"
conf >"$ctr/etc/kx-desc/bare.conf"
conf >"$ctr/etc/kx-desc/ro.conf"
mkdir -p "$ctr/etc/systemd/system/kx-desc@ro.service.d"
printf '[Service]\nUser=bbs\n' \
  >"$ctr/etc/systemd/system/kx-desc@ro.service.d/override.conf"
mkdir -p "$ctr/etc/systemd/system/kx-desc@main.service.d"
printf '[Service]\nUser=bbs\nReadWritePaths=/srv/suite\n' \
  >"$ctr/etc/systemd/system/kx-desc@main.service.d/override.conf"
chroot "$ctr" systemctl enable kx-desc@main.timer kx-desc@main.path \
  >/dev/null 2>&1

# Boot it, and wait for the system to be up.
systemd-nspawn -q -D "$ctr" --boot --register=no --keep-unit \
  --machine="kxtest$$" --console=passive </dev/null >"$work/console.log" 2>&1 &
nspawn=$!
leader=
for _ in $(seq 1 300); do
  kill -0 "$nspawn" 2>/dev/null ||
    skip "systemd-nspawn could not boot the container: $(tail -3 "$work/console.log")"
  for pid in $(pgrep -P "$nspawn" || true); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = systemd ] && leader=$pid
  done
  [ -n "$leader" ] && break
  sleep 0.2
done
[ -n "$leader" ] || skip "the container's systemd did not start"
inside() { timeout 120 nsenter -t "$leader" -m -u -i -n -p -- "$@"; }
state=
for _ in $(seq 1 300); do
  state=$(inside systemctl is-system-running 2>/dev/null || true)
  case "$state" in running|degraded) break ;; esac
  sleep 0.2
done
case "$state" in running|degraded) ;; *) skip "the container did not come up ($state)" ;; esac
echo "booted: $(inside systemctl --version | head -1)"
log=/var/log/kx-desc/main.log
holds() { inside grep -qF -- "$2" "$1"; }

# 1. The example's first night changes more than its 25% allow: the gate
# refuses it, and the unit fails, visibly, with the reason in the log and
# in the journal, under the gate's own name, as a warning or worse.
if inside systemctl start kx-desc@main.service 2>/dev/null; then
  fail "a night over the limit started"
fi
[ "$(inside systemctl is-failed kx-desc@main.service || true)" = failed ] ||
  fail "a refused night does not fail the unit"
inside systemctl --failed --no-legend | grep -q 'kx-desc@main.service' ||
  fail "systemctl --failed does not show the refused night"
holds "$log" "kx_areas refused: a run would give 9 areas a new description, over the limit of 3, exit 1" ||
  fail "the log has no line for the refused night: $(inside cat "$log")"
journal=$(inside journalctl -u kx-desc@main.service -p warning --no-pager -o short)
grep -q ' kx_areas\[[0-9]*\]: kx_areas: a run would give 9 areas' <<<"$journal" ||
  fail "journalctl -p warning does not find the gate's reason: $journal"
echo "1. a night over the limit fails the unit and is logged"

# 2. The first run past the limit, by hand, as the README says.
inside runuser -u bbs -- env KESTRIX=/srv/suite kx_desc -c -v \
  --backups /var/lib/kx-desc/main --log "$log" \
  /var/spool/kx-desc/main/FILEBONE.NA >"$work/first.out" 2>&1 ||
  fail "the first run by hand failed: $(cat "$work/first.out")"
echo "2. the first run by hand"

# 3. A quiet night passes the gate, succeeds and writes nothing; its count
# line is text in the journal, the mark as UTF-8, no blob, no bare CR.
inside systemctl reset-failed kx-desc@main.service
inside systemctl start kx-desc@main.service || fail "a quiet night failed"
journal=$(inside journalctl -u kx-desc@main.service --no-pager -o cat)
grep -q '^■ 0 FILEBONE areas found and changed$' <<<"$journal" ||
  fail "the journal does not show the count line as text: $journal"
if grep -q 'blob data' <<<"$journal"; then fail "the journal holds blobs"; fi
if grep -q $'\r' <<<"$journal"; then fail "the journal holds carriage returns"; fi
holds "$log" "0 written, 0 changed, backup none, exit 0" ||
  fail "the quiet night is not in the log"
echo "3. a quiet night succeeds, and the journal reads as text"

# 4. A new list renamed into the spool starts the run; the run's backup,
# made under the service's sandbox, keeps the records' group.
runs=$(inside grep -c 'kx_desc ended:' "$log")
sed 's/Disk and file tools/Disk and file tools too/' \
  examples/FILEBONE.NA >"$ctr/var/spool/kx-desc/main/.FILEBONE.new"
inside mv /var/spool/kx-desc/main/.FILEBONE.new /var/spool/kx-desc/main/FILEBONE.NA
for _ in $(seq 1 150); do
  [ "$(inside grep -c 'kx_desc ended:' "$log")" -gt "$runs" ] && break
  sleep 0.2
done
holds "$log" '"Disk and file tools" -> "Disk and file tools too"' ||
  fail "a new list did not start the run: $(inside cat "$log")"
# The newest folder is this run's (the first run's, by hand, is older).
made=$(inside sh -c 'ls -1 /var/lib/kx-desc/main | tail -1')
group=$(inside stat -c %G "/var/lib/kx-desc/main/$made/AREAFILE.KX")
[ "$group" = fido ] || fail "the service's backup lost the records' group: $group"
inside systemctl list-timers --all --no-legend | grep -q 'kx-desc@main.timer' ||
  fail "the timer is not listed"
echo "4. a new list starts the run; the backup keeps the group fido; the timer is listed"

# 5. A drop-in that forgot ReadWritePaths= (the suite is read-only under
# the sandbox) or User= (the suite is not root's to write without
# capabilities): the gate refuses, the unit fails, and the log says why.
for case in "ro:Read-only file system" "bare:Permission denied"; do
  instance=${case%%:*}
  reason=${case#*:}
  if inside systemctl start "kx-desc@$instance.service" 2>/dev/null; then
    fail "a night of kx-desc@$instance started"
  fi
  holds "/var/log/kx-desc/$instance.log" "kx_areas refused: a run would be refused: /srv/suite/" ||
    fail "kx-desc@$instance's night is not logged"
  holds "/var/log/kx-desc/$instance.log" "$reason" ||
    fail "kx-desc@$instance's log does not say \"$reason\": $(inside cat "/var/log/kx-desc/$instance.log")"
done
# And a suite with no conf fails before anything runs.
if inside systemctl start kx-desc@none.service 2>/dev/null; then
  fail "a suite without a conf started"
fi
echo "5. a drop-in without ReadWritePaths= or User=, and a missing conf, fail the unit"

# 6. Removing the package stops the timer and the path unit; purging
# disables them and keeps the suites' backups and logs, saying where.
inside dpkg -r kx-desc >"$work/remove.log" 2>&1 || fail "the package does not remove"
for unit in kx-desc@main.timer kx-desc@main.path; do
  [ "$(inside systemctl is-active "$unit" || true)" != active ] ||
    fail "$unit still runs after the removal"
done
if inside systemctl list-timers --no-legend | grep -q kx-desc; then
  fail "a kx-desc timer is still listed after the removal"
fi
inside dpkg --purge kx-desc >"$work/purge.log" 2>&1 || fail "the package does not purge"
if inside sh -c 'ls /etc/systemd/system/*.wants/ 2>/dev/null' | grep -q kx-desc; then
  fail "the purge left the units enabled"
fi
grep -q "/var/lib/kx-desc is kept" "$work/purge.log" ||
  fail "the purge does not say where the backups are: $(cat "$work/purge.log")"
inside test -d /var/lib/kx-desc/main || fail "the purge removed the backups"
echo "6. removal stops the units; purge disables them and keeps the backups"

inside systemctl poweroff >/dev/null 2>&1 || true
wait "$nspawn" 2>/dev/null || true
nspawn=
echo "the package works under systemd as the README says"

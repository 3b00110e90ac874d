#!/usr/bin/env bash
# Installs the build into a scratch root, as the README's source install
# does, and checks its systemd units with systemd-analyze: verify (with the
# programs and their manual pages there), the timer's calendar, and the
# units' paths, which must be the prefix's. Then runs the manual page's
# cron line with cron's PATH against the programs installed there.
#   systemd_test.sh BUILD_DIR
set -euo pipefail
build=$1
command -v systemd-analyze >/dev/null 2>&1 ||
  { echo "systemd-analyze is not installed"; exit 77; }
. "$(dirname "$0")/manifest_kept.sh"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
units=$prefix/lib/systemd/system
for file in "$units/kx-desc@.service" "$units/kx-desc@.timer" \
            "$units/kx-desc@.path" "$prefix/etc/kx-desc/example.conf" \
            "$prefix/etc/logrotate.d/kx-desc"; do
  [ -f "$file" ] || { echo "not installed: $file"; exit 1; }
done
# Nothing outside the prefix.
if grep -nE '(^|[= ])/usr/(local/)?bin/|(^|[= ])/etc/kx-desc' "$units/kx-desc@.service"; then
  echo "the service names paths outside the prefix $prefix"; exit 1
fi
grep -q "^ExecStart=$prefix/bin/kx_desc " "$units/kx-desc@.service"
grep -q "^EnvironmentFile=$prefix/etc/kx-desc/%i.conf$" "$units/kx-desc@.service"

# An instance of each template, as systemctl would make it.
check=$work/check
mkdir "$check"
cp "$units/kx-desc@.service" "$check/kx-desc@example.service"
cp "$units/kx-desc@.timer" "$check/kx-desc@example.timer"
cp "$units/kx-desc@.path" "$check/kx-desc@example.path"
MANPATH=$prefix/share/man SYSTEMD_LOG_LEVEL=notice \
  systemd-analyze verify "$check/kx-desc@example.service" \
                         "$check/kx-desc@example.timer" \
                         "$check/kx-desc@example.path"
# The gate fails the unit: it is no condition that would skip the night.
grep -q "^ExecStartPre=$prefix/bin/kx_areas --check " "$units/kx-desc@.service"
if grep -n '^ExecCondition=' "$units/kx-desc@.service"; then
  echo "the gate must fail the unit, not skip the night"; exit 1
fi
echo "the units verify"
schedule=$(sed -n 's/^OnCalendar=//p' "$units/kx-desc@.timer")
systemd-analyze calendar "$schedule" >/dev/null
grep -q '^Persistent=true$' "$units/kx-desc@.timer"
grep -q '^RandomizedDelaySec=' "$units/kx-desc@.timer"
echo "the timer's schedule is $schedule"
exposure=$(systemd-analyze security --offline=yes "$check/kx-desc@example.service" 2>&1 |
           sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
echo "exposure: $exposure"
awk -v e="$exposure" 'BEGIN { exit !(e != "" && e + 0 <= 1.0) }' ||
  { echo "the service is exposed more than 1.0"; exit 1; }

# The manual page's cron lines, with the programs of this prefix, run as
# cron runs them: PATH=/usr/bin:/bin, from sh. The example's first night
# changes more than the limit allows: the gate refuses it and logs why;
# the first run by hand, as the page describes it, makes it; the next
# night passes the gate and changes nothing.
page=$(dirname "$0")/../man/kx_desc.1
job=$(sed -n 's/^30 2 \* \* \* //p' "$page" | head -1)
[ -n "$job" ] || { echo "no cron line in the manual page"; exit 1; }
first=$(sed -n 's/^\.Dl \(cd \/srv\/lists .*kx_desc.*\)$/\1/p' "$page" | head -1)
[ -n "$first" ] || { echo "no first run in the manual page"; exit 1; }
crontab_path=$(sed -n 's/^PATH=//p' "$page" | head -1)
mkdir -p "$work/srv/lists" "$work/srv/suite"
cp "$(dirname "$0")/../examples/suite/"* "$work/srv/suite/"
cp "$(dirname "$0")/../examples/FILEBONE.NA" "$work/srv/lists/"
# The page's roff escapes as the page shows them; cron hands "\%" to sh,
# which makes it "%".
job=${job//\\e/\\}
first=${first//\\-/-}
for name in job first; do
  line=${!name}
  line=${line//\/srv/$work/srv}
  line=${line//\/usr\/local/$prefix}
  printf -v "$name" '%s' "$line"
done
crontab_path=${crontab_path//\/usr\/local/$prefix}
cron() {
  env -i HOME="$work" PATH=/usr/bin:/bin ${crontab_path:+PATH=$crontab_path} \
    /bin/sh -c "$1" </dev/null
}
if cron "$job"; then echo "the first night was not refused"; exit 1; fi
grep -q "kx_areas refused: a run would give 9 areas a new description, over the limit of 3, exit 1" \
  "$work/srv/lists/kx-desc.log" ||
  { echo "the first night was not refused and logged:"; cat "$work/srv/lists/kx-desc.log" "$work/srv/lists/desc.log"; exit 1; }
cron "$first" > "$work/first.out" 2>&1 ||
  { echo "the first run by hand failed:"; cat "$work/first.out"; exit 1; }
cron "$job"
grep -q "0 FILEBONE areas found and changed" "$work/srv/lists/desc.log" ||
  { echo "the cron job did not run:"; cat "$work/srv/lists/desc.log"; exit 1; }
grep -q "kx_desc ended: list \"FILEBONE.NA\", 0 written, 0 changed, backup none, exit 0" \
  "$work/srv/lists/kx-desc.log" ||
  { echo "the cron job's run is not in its log:"; cat "$work/srv/lists/kx-desc.log"; exit 1; }
if grep -q "not found" "$work/srv/lists/desc.log"; then
  echo "the cron job did not find the programs:"; cat "$work/srv/lists/desc.log"; exit 1
fi
echo "the cron lines run with cron's PATH"

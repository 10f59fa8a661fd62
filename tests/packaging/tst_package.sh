#!/usr/bin/env bash
# Makes the .deb of the build tree, unpacks it into a temporary root as dpkg would lay it out
# (no root needed, nothing of the system touched) and runs the installed programs from there,
# without a window system.
set -euo pipefail
build=$1
cpack=$2
source=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The packaging folder's install script holds every install rule; run instead of the top-level
# one, it writes no manifest into the build tree and builds nothing.
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$tmp/out" \
  -D CPACK_INSTALL_CMAKE_PROJECTS= -D CPACK_INSTALL_SCRIPTS="$build/packaging/cmake_install.cmake" \
  -D CPACK_INSTALL_PREFIX=/usr -D CMAKE_INSTALL_DO_STRIP=1 >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  fail "cpack made no package"
fi
debs=("$tmp"/out/velindo_*.deb)
[ -f "${debs[0]}" ] || fail "no velindo_*.deb in $(ls "$tmp/out")"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = velindo ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
# What the program links and what it only loads or runs must both come with it.
depends=", $(dpkg-deb -f "$deb" Depends)"
for needed in libqt6widgets6 libqt6sql6 libqt6sql6-ibase libfbclient2 firebird3.0-server-core \
  firebird3.0-utils libxlsxwriter liborcus- libcrypt1 qt6-translations-l10n fonts-dejavu-core; do
  case $depends in
    *", $needed"*) ;;
    *) fail "Depends lacks $needed:$depends" ;;
  esac
done

# The build machine has every runtime package the program needs, so a name it does not know is a
# misspelt dependency, which apt would refuse when the package is installed.
IFS=, read -ra relations <<<"$(dpkg-deb -f "$deb" Depends)"
for relation in "${relations[@]}"; do
  name=$(sed -E 's/^ *//; s/[ (|].*//' <<<"$relation")
  dpkg-query -W "$name" >/dev/null 2>&1 || fail "Depends names $name, which dpkg does not know"
done

dpkg-deb -x "$deb" "$tmp/root"
usr=$tmp/root/usr
for program in velindo velindo-terminal-emulator; do
  [ -x "$usr/bin/$program" ] || fail "usr/bin/$program missing"
  # A run path into the build tree would let the test pass and the installed program fail.
  if readelf -d "$usr/bin/$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "$program looks for libraries in the build tree"
  fi
done
cmp "$usr/share/velindo/schema.sql" "$source/src/data/schema.sql" || fail "schema.sql differs"

desktop=$usr/share/applications/velindo.desktop
[ -f "$desktop" ] || fail "no desktop entry"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$usr/bin/$exec_program" ] || fail "desktop entry runs '$exec_program', which is not installed"
icon=$(sed -n 's/^Icon=//p' "$desktop")
compgen -G "$usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null || fail "no icon '$icon'"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop entry is not valid"
fi

# The passage service: its unit, registered by the maintainer scripts and never enabled by them.
unit=$usr/lib/systemd/system/velindo.service
[ -f "$unit" ] || fail "no usr/lib/systemd/system/velindo.service"
unit_value() { sed -n "s/^$1=//p" "$unit"; }
exec_start=$(unit_value ExecStart)
read -r exec_program _ <<<"$exec_start"
[ "$exec_program" = /usr/bin/velindo ] && [ -x "$tmp/root$exec_program" ] \
  || fail "the unit runs '$exec_program', which the package does not install"
case " $exec_start " in
  *" --serve "*" "* | *" --serve ") ;;
  *) fail "the unit does not run --serve: $exec_start" ;;
esac
grep -qE -- '--settings /var/lib/velindo/[^ ]+' <<<"$exec_start" || fail "no settings file of its own: $exec_start"
[ "$(unit_value User)" = velindo ] || fail "the service runs as '$(unit_value User)'"
[ "$(unit_value Restart)" = on-failure ] || fail "Restart=$(unit_value Restart)"
# Every process on a database must see one lock folder; a private /tmp would give it another.
case $(unit_value PrivateTmp) in "" | no | false | 0) ;; *) fail "PrivateTmp=$(unit_value PrivateTmp)" ;; esac
case $(unit_value StandardError) in "" | journal | journal+console | inherit) ;;
  *) fail "StandardError=$(unit_value StandardError): the <N> prefixes need the journal" ;;
esac
case $(unit_value SyslogLevelPrefix) in "" | yes | true | 1) ;; *) fail "SyslogLevelPrefix is off" ;; esac
# Not enabled by default: no link of the package's own starts it.
if find "$tmp/root" -path '*/systemd/system/*.wants/*' | grep -q .; then
  fail "the package enables units by itself: $(find "$tmp/root" -path '*/systemd/system/*.wants/*')"
fi

# The nightly backup: a timer that runs `velindo --backup` as the service's user on the service's
# settings (so on its database), beside the service.
timer=$usr/lib/systemd/system/velindo-backup.timer
backup_unit=$usr/lib/systemd/system/velindo-backup.service
[ -f "$timer" ] || fail "no usr/lib/systemd/system/velindo-backup.timer"
[ -f "$backup_unit" ] || fail "no usr/lib/systemd/system/velindo-backup.service"
key_of() { sed -n "s/^$2=//p" "$1"; }
grep -qE '^OnCalendar=' "$timer" || fail "the timer has no OnCalendar"
[ -z "$(key_of "$timer" Unit)" ] || [ "$(key_of "$timer" Unit)" = velindo-backup.service ] \
  || fail "the timer starts $(key_of "$timer" Unit)"
[ "$(key_of "$timer" WantedBy)" = timers.target ] || fail "the timer is not wanted by timers.target"
backup_start=$(key_of "$backup_unit" ExecStart)
case " $backup_start " in
  *" --backup "*) ;;
  *) fail "velindo-backup.service does not run --backup: $backup_start" ;;
esac
for key in User Group WorkingDirectory UMask; do
  [ "$(key_of "$backup_unit" $key)" = "$(unit_value $key)" ] \
    || fail "velindo-backup.service $key=$(key_of "$backup_unit" $key), velindo.service $key=$(unit_value $key)"
done
[ "$(grep -oE -- '--settings [^ ]+' <<<"$backup_start")" = "$(grep -oE -- '--settings [^ ]+' <<<"$exec_start")" ] \
  || fail "the backup reads other settings than the service: $backup_start"
case $(key_of "$backup_unit" PrivateTmp) in "" | no | false | 0) ;; *) fail "the backup has a private /tmp" ;; esac
case $(key_of "$backup_unit" SyslogLevelPrefix) in "" | yes | true | 1) ;; *) fail "the backup's SyslogLevelPrefix is off" ;; esac

if command -v systemd-analyze >/dev/null; then
  # Checked as the machine would read them; the program they run is the unpacked one, since this
  # machine need not have the package installed.
  for file in "$unit" "$backup_unit" "$timer"; do
    sed "s#^ExecStart=/usr/bin/velindo#ExecStart=$usr/bin/velindo#" "$file" >"$tmp/$(basename "$file")"
  done
  # A key it does not know is only a warning there, and one here.
  if ! systemd-analyze verify "$tmp/velindo.service" "$tmp/velindo-backup.service" \
    "$tmp/velindo-backup.timer" >"$tmp/verify.log" 2>&1 || [ -s "$tmp/verify.log" ]; then
    fail "systemd-analyze verify: $(cat "$tmp/verify.log")"
  fi
fi

dpkg-deb -e "$deb" "$tmp/control"
for script in postinst prerm postrm; do
  [ -x "$tmp/control/$script" ] || fail "no $script maintainer script"
  sh -n "$tmp/control/$script" || fail "$script is not valid sh"
done
# Each unit with an [Install] section is registered through deb-systemd-helper (the backup's
# service is started by its timer only).
units_loop=$(sed -n 's/^for unit in \(.*\); do$/ \1 /p' "$tmp/control/postinst")
for registered in velindo.service velindo-backup.timer; do
  grep -qF "update-state '$registered'" "$tmp/control/postinst" \
    || { [[ "$units_loop" == *" $registered "* ]] \
      && grep -qF 'deb-systemd-helper update-state "$unit"' "$tmp/control/postinst"; } \
    || fail "postinst does not register $registered through deb-systemd-helper"
  grep -q "deb-systemd-invoke stop .*'$registered'" "$tmp/control/prerm" || fail "prerm does not stop $registered"
  grep -q "deb-systemd-helper purge '$registered'" "$tmp/control/postrm" \
    || fail "postrm does not forget $registered on purge"
done
# Enabled only where the administrator had enabled it before (an upgrade): every enable line
# follows a was-enabled test.
awk '/^[[:space:]]*(#|$)/ { next }
     /deb-systemd-helper enable/ && previous !~ /was-enabled/ { bad = 1 }
     { previous = $0 }
     END { exit bad }' "$tmp/control/postinst" || fail "postinst enables velindo.service"
grep -q 'adduser --system' "$tmp/control/postinst" || fail "postinst makes no system user"
if command -v lintian >/dev/null; then
  # Debian's checks: not one error or warning.
  lintian --allow-root --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || true
  complaints=$(grep -E '^[EW]: ' "$tmp/lintian.log" || true)
  [ -z "$complaints" ] || fail "lintian: $complaints"
fi
# The manual pages and the changelog as Debian wants them: compressed, and the changelog names the
# package's version.
for page in velindo velindo-terminal-emulator; do
  gzip -t "$usr/share/man/man1/$page.1.gz" 2>/dev/null || fail "no manual page for $page"
done
[ -f "$usr/share/doc/velindo/copyright" ] || fail "no copyright file"
changelog_head=$(gzip -dc "$usr/share/doc/velindo/changelog.gz" | head -1) || fail "no changelog"
grep -qF "velindo ($(dpkg-deb -f "$deb" Version))" <<<"$changelog_head" \
  || fail "the changelog starts: $changelog_head"

# As installed: no display, a home of the test's own, the programs started from the root.
mkdir -p "$tmp/home" "$tmp/data"
printf '[General]\nDatabasePath=%s\n' "$tmp/data/DENEME.GDB" >"$tmp/velindo.ini"
installed() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
    HOME="$tmp/home" "$@"
}
help=$(installed "$usr/bin/velindo" --help) || fail "velindo --help failed: $help"
grep -qF "Velindo Tuvalet Takip Programı" <<<"$help" || fail "velindo --help says: $help"
# The help speaks Turkish, Qt's own words included, and names the report and list kinds.
for words in "Kullanım:" "Seçenekler:" "TÜR: 0 günlük geçiş listesi" "TÜR: 1 personel listesi" \
  "--from <gg.aa.yyyy>"; do
  grep -qF -- "$words" <<<"$help" || fail "velindo --help lacks \"$words\": $help"
done
! grep -qE "Usage:|Options:|için değer" <<<"$help" || fail "velindo --help is not all Turkish: $help"
version=$(installed "$usr/bin/velindo" --version) || fail "velindo --version failed: $version"
grep -qE "^Velindo Tuvalet Takip Programı [0-9]+\.[0-9]+" <<<"$version" \
  || fail "velindo --version says: $version"
if unknown=$(installed "$usr/bin/velindo" --no-such-option 2>&1); then
  fail "an unknown option was accepted"
fi
grep -qF -- "velindo --help" <<<"$unknown" || fail "an unknown option says: $unknown"
# The schema inside the program and the embedded engine of the dependencies make a database.
installed "$usr/bin/velindo" --settings "$tmp/velindo.ini" --create-database "$tmp/data/DENEME.GDB" \
  || fail "velindo --create-database failed"
[ -s "$tmp/data/DENEME.GDB" ] || fail "no database made"
installed "$usr/bin/velindo" --settings "$tmp/velindo.ini" --check \
  || fail "velindo --check refused the database it made"
# What the timer runs: a backup set of that database, with the package's nbackup.
mkdir "$tmp/yedek"
backup=$(installed "$usr/bin/velindo" --settings "$tmp/velindo.ini" --backup --to "$tmp/yedek" 2>&1) \
  || fail "velindo --backup failed: $backup"
compgen -G "$tmp/yedek/DERNAMOYEDEK-*.GDB" >/dev/null || fail "velindo --backup made no copy: $backup"
usage=$(installed "$usr/bin/velindo-terminal-emulator" 2>&1 || true)
grep -qF "serve --family" <<<"$usage" || fail "velindo-terminal-emulator says: $usage"
echo "PASS: $(basename "$deb"), $(du -k "$deb" | cut -f1) KB"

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
usage=$(installed "$usr/bin/velindo-terminal-emulator" 2>&1 || true)
grep -qF "serve --family" <<<"$usage" || fail "velindo-terminal-emulator says: $usage"
echo "PASS: $(basename "$deb"), $(du -k "$deb" | cut -f1) KB"

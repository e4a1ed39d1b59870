#!/usr/bin/env bash
# Builds the Debian package from the finished build, unpacks it into a
# temporary root and checks it the way a user's system would meet it: the
# files, the control fields, the desktop entry and metadata, lintian, and two
# starts of the unpacked program with a fresh home, driven from inside by the
# start hook (accept the agreement, then change an input and save).
#
#   packagetest.sh CPACK CPACK_CONFIG START_HOOK WITH_SIM VERSION
set -Eeuo pipefail

cpack=$1 config=$2 hook=$3 version=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A command that stops the script says where.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# The first line a command prints (read whole: no broken pipe).
first_line() {
  local out
  out=$("$@")
  printf '%s\n' "${out%%$'\n'*}"
}
# Runs a command quietly; on failure shows what it said.
quiet() {
  local log="$work/quiet.log"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    return 1
  fi
}

# --- build and unpack ------------------------------------------------------
quiet "$cpack" -G DEB --config "$config" -B "$work/out" || { echo "FAIL: cpack" >&2; exit 1; }
debs=("$work"/out/volmira_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: expected one volmira_*.deb, found ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
[[ $(basename "$deb") == "volmira_${version}_$(dpkg --print-architecture).deb" ]] || fail "package file name $(basename "$deb")"
root="$work/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"

# --- control fields --------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == volmira ]] || fail "Package is $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version is $(field Version)"
[[ $(field Maintainer) == *"<"*"@"*">" ]] || fail "Maintainer is '$(field Maintainer)'"
[[ $(field Description | wc -l) -ge 3 ]] || fail "Description has no long text"
depends=$(field Depends)
# By hand: what the program needs but does not link. From dpkg-shlibdeps: the
# libraries the binaries do link.
for dependency in fonts-noto-cjk qt6-translations-l10n fonts-dejavu-core libqt6widgets6 libqt6core6 libchm1 libc6 \
  libqt6charts6 libqt6svg6 libngspice0; do
  [[ ", $depends," == *", $dependency"[\ ,]* ]] || fail "Depends lacks $dependency: $depends"
done

# --- files -----------------------------------------------------------------
lib="$root/usr/lib/volmira"
programs=(volmira volmira-calc volmira-sim)
for program in "${programs[@]}"; do
  [[ -f $lib/$program && -x $lib/$program ]] || { fail "no program $program in /usr/lib/volmira"; continue; }
  sections=$(readelf -S --wide "$lib/$program")
  if grep -Eq '\.(symtab|debug_info)' <<<"$sections"; then
    fail "$program is not stripped"
  fi
done
for command in volmira volmira-calc; do
  link="$root/usr/bin/$command"
  [[ -L $link && $(readlink "$link") != /* && $(realpath "$link") == "$lib/$command" ]] ||
    fail "/usr/bin/$command does not lead to /usr/lib/volmira/$command"
done
# The report's faces, derived at build time, beside the programs.
report_fonts=(VolmiraReportSans-Regular.otf VolmiraReportSans-Regular-Alternates.ttc
  VolmiraReportSans-Bold.otf VolmiraReportSans-Bold-Alternates.ttc)
for file in Cini.dat VmHelp.chm installed "${report_fonts[@]}"; do
  [[ -f $lib/$file ]] || fail "no $file in /usr/lib/volmira"
done
[[ $(stat -c %s "$lib/Cini.dat") == 2360 ]] || fail "the shipped Cini.dat is not one 2360-byte record"
unexpected=$(find "$lib" -mindepth 1 -not -name volmira -not -name volmira-calc -not -name volmira-sim \
  -not -name Cini.dat -not -name VmHelp.chm -not -name installed -not -name 'VolmiraReportSans-*')
[[ -z $unexpected ]] || fail "unexpected files in /usr/lib/volmira: $unexpected"

share="$root/usr/share"
for size in 16 22 24 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/volmira.png"
  if [[ ! -f $icon ]]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  # Width and height from the PNG header.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [[ $width == "$size" && $height == "$size" ]] || fail "the ${size}x${size} icon is ${width}x${height}"
done

doc="$share/doc/volmira"
grep -q '^License: GPL-3+$' "$doc/copyright" || fail "copyright names no GPL-3+ licence"
grep -q 'CHMLIB' "$doc/copyright" || fail "copyright lacks the third-party notices"
# Compressed as Debian wants: best compression (XFL 2), no name, no time.
for gz in "$doc/changelog.gz" "$share/man/man1/volmira.1.gz" "$share/man/man1/volmira-calc.1.gz"; do
  if [[ ! -f $gz ]]; then
    fail "no ${gz#"$root"}"
    continue
  fi
  header=$(od -An -tx1 -N10 "$gz" | tr -d ' \n')
  [[ $header == 1f8b0800000000000203 ]] || fail "${gz#"$root"} is not gzip -9n (header $header)"
done
zcat "$doc/changelog.gz" >"$work/changelog"
[[ $(dpkg-parsechangelog -l "$work/changelog" -S Version) == "$version" ]] ||
  fail "the changelog's version is not $version"
for page in volmira volmira-calc; do
  text=$(zcat "$share/man/man1/$page.1.gz")
  for section in OPTIONS "EXIT STATUS" FILES; do
    grep -Eq "^\.SH \"?$section\"?\$" <<<"$text" || fail "man page $page has no $section"
  done
  grep -q 'local/share/volmira' <<<"$text" || fail "man page $page does not say where the settings live"
done

# --- desktop entry and metadata --------------------------------------------
desktop="$share/applications/org.example.volmira.desktop"
metainfo="$share/metainfo/org.example.volmira.metainfo.xml"
quiet desktop-file-validate "$desktop" || fail "desktop-file-validate"
for key in 'Name\[zh_CN\]' 'Comment\[zh_CN\]' 'Name' 'Comment'; do
  grep -q "^$key=" "$desktop" || fail "the desktop entry has no ${key//\\/}"
done
grep -qx 'Categories=Education;Engineering;Electronics;' "$desktop" || fail "the desktop entry's categories"
grep -qx 'Exec=volmira' "$desktop" || fail "the desktop entry does not start volmira"
quiet appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
# The tree as a whole: the launchable names the desktop entry that is there.
quiet appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

# Warnings count as much as errors: the package should give none.
quiet lintian --fail-on error,warning "$deb" || fail "lintian"

# --- the installed program, per user ---------------------------------------
home="$work/home"
user="$home/.local/share/volmira"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
# The tree as unpacked, to prove that no start writes into it.
snapshot() { (cd "$root" && find . -printf '%p %y %s %m %T@\n' | sort); }
snapshot >"$work/tree.before"

# A fresh home and the user's data folder from it; a private lock folder.
as_user() {
  env -u XDG_DATA_HOME HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work/runtime" "$@"
}
start() {
  as_user QT_QPA_PLATFORM=offscreen VOLMIRA_START_HOOK="$1" \
    timeout 60 env LD_PRELOAD="$hook" "$root/usr/bin/volmira"
}
marker_bytes=22bdd3cadc220d0a

# `settings` reads the shipped default while the user has none.
calc="$root/usr/bin/volmira-calc"
shown=$(first_line as_user "$calc" settings)
[[ $shown == *" $lib/Cini.dat" ]] || fail "volmira-calc settings before the first start shows: $shown"
# Reading must not make the folder: that would rob the first start of its copy.
[[ ! -e $user ]] || fail "volmira-calc settings made $user"

# First start: the folder and the user's Cini.dat appear; accepting writes
# the agreement marker there.
if start accept; then
  if [[ ! -f $user/Cini.dat ]]; then
    fail "the first start made no $user/Cini.dat"
  else
    cmp -s "$user/Cini.dat" "$lib/Cini.dat" || fail "the first start's Cini.dat is not the shipped default"
  fi
  [[ $(stat -c %a "$user" 2>/dev/null) == 700 ]] || fail "the user's data folder is not private"
  [[ $(od -An -tx1 "$user/Protocol.dat" 2>/dev/null | tr -d ' \n') == "$marker_bytes" ]] ||
    fail "accepting wrote no agreement marker in the user's folder"
else
  fail "the first start ended with status $?"
fi

# Second start: the marker is there, the main window opens at once, and the
# save changes the user's file: 230 V rated input voltage at offset 612.
if start save; then
  saved=$(od -An -tf4 -j612 -N4 "$user/Cini.dat" 2>/dev/null | tr -d ' ' || true)
  [[ $saved == 230 ]] || fail "the save left rated voltage $saved in the user's Cini.dat"
  # Every other input and preset goes back as it was read.
  changed=$({ cmp -l "$user/Cini.dat" "$lib/Cini.dat" || true; } | awk '$1 < 613 || $1 > 616 { print $1 - 1; if (++n == 5) exit }' | xargs)
  [[ -z $changed ]] || fail "the save also changed the bytes at offsets $changed"
else
  fail "the second start ended with status $?"
fi

snapshot >"$work/tree.after"
diff "$work/tree.before" "$work/tree.after" >&2 || fail "the starts changed the unpacked tree"
(cd "$root" && quiet md5sum --check --quiet "$work/control/md5sums") || fail "the unpacked files differ from the package"

shown=$(first_line as_user "$calc" settings)
[[ $shown == *" $user/Cini.dat" ]] || fail "volmira-calc settings after the save shows: $shown"
table=$(as_user "$calc" settings)
grep -Eq '^RatedVoltageList +230 ' <<<"$table" ||
  fail "volmira-calc settings does not show the saved 230 V"
# A folder named on the command line means the file in it.
shown=$(first_line as_user "$calc" settings "$lib")
[[ $shown == *" $lib/Cini.dat" ]] || fail "volmira-calc settings $lib shows: $shown"

# The installed command finds its worker beside it and simulates.
report="$work/report.pdf"
verified=$(as_user "$calc" verify power --settings "$lib" --va 30 --secondary 12 --jobs 1 --json --report "$report") ||
  fail "volmira-calc verify from the package failed"
grep -q '"status":"completed"' <<<"$verified" || fail "volmira-calc verify from the package completed no corner"
# Its report's text is what it drew: the installed program finds the derived
# faces, and no radical stands for the character (额定电网 read 额定电⽹).
text=$(pdftotext "$report" - 2>/dev/null || true)
grep -q '额定电网' <<<"$text" || fail "the report's text from the package lacks 额定电网"
if LC_ALL=C.UTF-8 grep -qP '[\x{2E80}-\x{2FDF}]' <<<"$text"; then
  fail "the report's text from the package has radicals: $(LC_ALL=C.UTF-8 grep -oP '[\x{2E80}-\x{2FDF}]' <<<"$text" | sort -u | tr -d '\n')"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") passed"

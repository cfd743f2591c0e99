#!/usr/bin/env bash
# The installed tree: `cmake --install` of the build into a temporary prefix,
# then every installed file checked with the tool a desktop, a shell or man
# uses on it. Writes nothing outside its temporary folder and needs no root.
#
#   install_test.sh BUILD_DIR VERSION APP_ID
set -uo pipefail
build=$1 version=$2 id=$3
here=$(cd "$(dirname "$0")" && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# The programs run as on a machine without a display.
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

if ! env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

# The window program's translations: a .qm of the template and of each
# language's .ts in i18n/.
translations=$(for ts in "$here/../../i18n"/mosaiker*.ts; do
    echo "share/mosaiker/translations/$(basename "${ts%.ts}").qm"
done)

# Exactly these files: nothing of the tests or the benchmark.
expected=$(
    sort <<EOF2
$translations
bin/mosaiker
bin/mosaiker-update
share/applications/$id.desktop
share/bash-completion/completions/mosaiker-update
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/doc/mosaiker/changelog.gz
share/doc/mosaiker/copyright
share/man/man1/mosaiker-update.1.gz
share/man/man1/mosaiker.1.gz
share/metainfo/$id.metainfo.xml
EOF2
)
actual=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "installed files differ from the list:
$(diff <(echo "$expected") <(echo "$actual"))"

# Each translation is one Qt can load: it starts with the .qm magic.
for qm in $translations; do
    magic=$(od -An -tx1 -N16 "$prefix/$qm" 2>/dev/null | tr -d ' \n')
    [ "$magic" = "3cb86418caef9c95cd211cbf60a1bddd" ] || fail "$qm is not a Qt translation"
done

# Both programs name the build's version, without a display; the window
# program also answers --help and refuses an unknown option there.
for program in mosaiker mosaiker-update; do
    out=$(nodisplay "$prefix/bin/$program" --version 2>&1)
    status=$?
    [ $status -eq 0 ] && [ "$out" = "$program $version" ] ||
        fail "$program --version: status $status, printed '$out'"
done
out=$(nodisplay "$prefix/bin/mosaiker" --help 2>&1)
status=$?
[ $status -eq 0 ] && [ "$(head -n 1 <<<"$out")" = "Usage: mosaiker [options]" ] ||
    fail "mosaiker --help: status $status, printed '$out'"
nodisplay "$prefix/bin/mosaiker" --no-such-option >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || fail "mosaiker --no-such-option: status $status, not 2"

# The desktop entry: valid, naming the installed program and the icon.
desktop=$prefix/share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1)
status=$?
[ $status -eq 0 ] && [ -z "$out" ] || fail "desktop-file-validate: status $status: $out"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Icon)" = "$id" ] || fail "desktop entry: Icon=$(key Icon), not $id"
[ -x "$prefix/bin/$(key Exec | cut -d' ' -f1)" ] || fail "desktop entry: Exec=$(key Exec) is not installed"
# On X11 Qt names the window's class after the program, and desktops match
# the window to the entry by it.
[ "$(key StartupWMClass)" = "$(key Exec | cut -d' ' -f1)" ] ||
    fail "desktop entry: StartupWMClass=$(key StartupWMClass) is not the program's name"

# The metainfo: valid, launching the desktop entry, its newest release the
# build's version.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
out=$(appstreamcli validate --no-net "$metainfo" 2>&1)
status=$?
[ $status -eq 0 ] || fail "appstreamcli validate: status $status: $out"
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo: its id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo: it does not launch $id.desktop"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "metainfo: the newest release is '$newest', not $version"

# The man pages render without a warning, in their version, with every option
# that --help lists and the sections --help does not hold.
for program in mosaiker mosaiker-update; do
    page=$prefix/share/man/man1/$program.1.gz
    LC_ALL=C MANWIDTH=80 man --warnings -l "$page" >"$tmp/page.txt" 2>"$tmp/warnings.txt"
    status=$?
    [ $status -eq 0 ] && [ ! -s "$tmp/warnings.txt" ] ||
        fail "man -l $program.1: status $status: $(cat "$tmp/warnings.txt")"
    grep -q "$program $version" "$tmp/page.txt" || fail "$program.1 does not name version $version"
    for section in NAME SYNOPSIS OPTIONS FILES "REPORTING BUGS" "SEE ALSO"; do
        grep -q "^$section" "$tmp/page.txt" || fail "$program.1 has no $section"
    done
    for option in $(nodisplay "$prefix/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option" "$tmp/page.txt" || fail "$program.1 does not mention $option"
    done
done
LC_ALL=C MANWIDTH=80 man -l "$prefix/share/man/man1/mosaiker-update.1.gz" 2>/dev/null >"$tmp/page.txt"
grep -q "^EXAMPLES" "$tmp/page.txt" || fail "mosaiker-update.1 has no EXAMPLES"
grep -q "Exit status" "$tmp/page.txt" || fail "mosaiker-update.1 has no exit status"

# Both programs say where to report bugs, and their man pages say it too.
for program in mosaiker mosaiker-update; do
    nodisplay "$prefix/bin/$program" --help | grep -q "^Report bugs to: https://" ||
        fail "$program --help does not say where to report bugs"
done
# The copyright file is in the machine-readable format; the changelog names this version.
head -n 1 "$prefix/share/doc/mosaiker/copyright" |
    grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "copyright: not in the machine-readable format"
zcat "$prefix/share/doc/mosaiker/changelog.gz" | head -n 1 | grep -q "^mosaiker ($version)" ||
    fail "changelog.gz: its first entry is not of $version"

# The icons.
python3 "$here/check_icons.py" "$prefix/share/icons/hicolor" "$id" || fail "icons"

# The completion, found where bash-completion looks for it in the prefix's
# data folder, completing as --help and the option before the word say.
mkdir -p "$tmp/work/site"
touch "$tmp/work/menu.js"
completions=$(
    cd "$tmp/work" &&
        PATH=$prefix/bin:$PATH XDG_DATA_DIRS=$prefix/share BASH_COMPLETION_USER_DIR=$tmp/none bash --norc --noprofile -c '
        . /usr/share/bash-completion/bash_completion
        __load_completion mosaiker-update || { echo "not found"; exit; }
        complete() {
            COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
            COMPREPLY=()
            _mosaiker_update mosaiker-update "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
            echo "$*|$(printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")"
        }
        complete mosaiker-update --ch
        complete mosaiker-update --folder ""
        complete mosaiker-update --script ""
        complete mosaiker-update --extensions ""
        complete mosaiker-update --quiet ""
        complete mosaiker-update --
    ' 2>&1
)
all_options=$(nodisplay "$prefix/bin/mosaiker-update" --help | sed -n 's/^  \(--[a-z][a-z-]*\).*/\1/p' | sort | tr '\n' ' ')
expected_completions="mosaiker-update --ch|--check 
mosaiker-update --folder |site 
mosaiker-update --script |menu.js site 
mosaiker-update --extensions | 
mosaiker-update --quiet |$all_options
mosaiker-update --|$all_options"
[ "$completions" = "$expected_completions" ] || fail "completion:
$(diff <(echo "$expected_completions") <(echo "$completions"))"

if [ $failures -ne 0 ]; then
    echo "$failures check(s) of the installed tree failed"
    exit 1
fi
echo "the installed tree under a temporary prefix passed every check"

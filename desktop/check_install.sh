#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install` does for a user, and
# checks what a desktop reads there: the menu entry, the icon in every theme size and the
# software centre's description, each with its standard validator.
# With --package, builds the Debian package instead and runs lintian on it.
# Exit 77 (skipped) when a validator is not installed.
set -euo pipefail
build=$1
app_id=$2
mode=${3:-install}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumitera-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

need() {
    if ! command -v "$1" >/dev/null; then
        echo "skipped: $1 is not installed (tools/install-deps.sh installs it)"
        exit 77
    fi
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [[ $mode == --package ]]; then
    need lintian
    need dpkg-shlibdeps
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
    deb=$(ls "$work"/*.deb)
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    for p in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libpng16-16 fonts-noto-cjk; do
        [[ $depends == *"$p"* ]] || fail "the package does not depend on $p"
    done
    # Errors fail; warnings are shown.
    rc=0
    report=$(lintian --fail-on error "$deb" 2>&1) || rc=$?
    grep -v 'running with root privileges' <<<"$report" || true
    ((rc == 0)) || fail "lintian reports errors on $(basename "$deb")"
    echo "lintian: no errors"
    exit 0
fi

need desktop-file-validate
need appstreamcli
cmake --install "$build" --prefix "$work/usr" >/dev/null
share=$work/usr/share
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
[[ -f $desktop ]] || fail "no menu entry at share/applications/$app_id.desktop"
[[ -f $metainfo ]] || fail "no description at share/metainfo/$app_id.metainfo.xml"

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $(basename "$desktop")"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $(basename "$metainfo")"

# The entry starts the installed program and names the installed icon.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -x $work/usr/bin/$exec_name ]] || fail "Exec=$exec_name is not an installed program"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the description does not name the menu entry $app_id.desktop"
for size in 16 22 24 32 48 64 128 256 512; do
    png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
    [[ -f $png ]] || fail "no ${size}x${size} icon at ${png#"$work"/}"
    # The PNG header's width and height, big-endian, at bytes 16..23.
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [[ $w == "$size" && $h == "$size" ]] || fail "${png#"$work"/} is ${w}x${h}"
done
# The story data the program plays, without the writers' bible beside it; the
# installed program finds it and passes its own check of it.
data=$share/lumitera/data
[[ -f $data/Bun01.txt && -d $data/layouts ]] || fail "no story data at share/lumitera/data"
[[ ! -e $data/story ]] || fail "the writers' bible is installed (share/lumitera/data/story)"
"$work/usr/bin/lumitera" check >"$work/check.log" 2>&1 ||
    { cat "$work/check.log"; fail "the installed lumitera refuses its installed data"; }
echo "menu entry, description, icons and story data installed and valid"

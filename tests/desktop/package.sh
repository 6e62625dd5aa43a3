#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package as scripts/package does, in a build folder of its own beside
# BUILD_DIR, and checks it: lintian, pedantic, finds nothing, the program is hardened and
# stripped, BUILD_DIR's install manifest stays as it was, a second build from nothing in another
# folder gives the same bytes, and, unpacked with dpkg -x, the files are where the desktop and
# man look for them, the package declares what the program needs, and the installed program
# says in one line that it has no display.
# Usage: package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }
id=io.github.quillmere.Quillmere

# The user's `cmake --install` manifest, to be left alone.
manifest=$build/install_manifest.txt
manifest_before=$(cat "$manifest" 2>/dev/null || echo "(none)")

deb=$(QM_JOBS=${QM_JOBS:-3} "$source/scripts/package" "$build/debian-package") ||
  fail "scripts/package failed"
[ -f "$deb" ] || fail "scripts/package printed no package: $deb"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "quillmere_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"
[ "$(cat "$manifest" 2>/dev/null || echo "(none)")" = "$manifest_before" ] ||
  fail "making the package changed $manifest"

# Reproducible: the same sources, built from nothing at another path and at another time, give
# the same package byte for byte.
again=$(QM_JOBS=${QM_JOBS:-3} "$source/scripts/package" "$work/again") ||
  fail "scripts/package failed in a second folder"
if ! cmp -s "$deb" "$again"; then
  (cd "$work" && mkdir -p one two && dpkg-deb -R "$deb" one && dpkg-deb -R "$again" two &&
    diff -r one two | head -n 20) >&2 || true
  fail "two builds of the same sources give different packages"
fi

# Errors and warnings fail; of the informational tags, those that say the program lacks
# Debian's hardening or stripping fail too.
lintian --pedantic --display-info --fail-on error,warning,pedantic "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian finds errors or warnings"; }
if grep -E '^[EWI]: .*(hardening-|binary-has-unneeded-section|unstripped-binary)' "$work/lintian.log" >&2; then
  fail "the program is not hardened or not stripped as Debian builds it"
fi
[ "$(dpkg-deb -f "$deb" Homepage)" = "https://quillmere.github.io/" ] || fail "no Homepage"
[[ "$(dpkg-deb -f "$deb" Maintainer)" == Quillmere* ]] || fail "the Maintainer does not name the project"

dpkg -x "$deb" "$work/root"
usr=$work/root/usr
[ -x "$usr/bin/quillmere" ] || fail "no usr/bin/quillmere"
entry=$usr/share/applications/$id.desktop
metainfo=$usr/share/metainfo/$id.metainfo.xml
for file in "$entry" "$metainfo" "$usr/share/icons/hicolor/scalable/apps/$id.svg" \
  "$usr/share/man/man1/quillmere.1.gz" "$usr/share/man/ja/man1/quillmere.1.gz" \
  "$usr/share/doc/quillmere/copyright" "$usr/share/doc/quillmere/changelog.gz"; do
  [ -f "$file" ] || fail "missing ${file#"$work/root"}"
done
for size in 16 24 32 48 64 128 256; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "missing ${png#"$work/root"}"
  width=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  height=$(od -An -tu1 -j20 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "${png#"$work/root"} is $width x $height"
done

desktop-file-validate --no-hints "$entry" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "metainfo does not validate"; }
# The entry starts the installed program with the file and shows the installed icon.
[ "$(sed -n 's/^Exec=//p' "$entry")" = "quillmere %F" ] || fail "Exec is not 'quillmere %F'"
[ "$(sed -n 's/^Icon=//p' "$entry")" = "$id" ] || fail "Icon is not $id"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"

# The help pages are where the installed program looks for them.
if [ -d "$source/resources/help" ]; then
  for page in "$source"/resources/help/*; do
    [ -f "$usr/share/quillmere/$(basename "$page")" ] ||
      fail "missing /usr/share/quillmere/$(basename "$page")"
  done
fi

# Declared: every package whose library the program links, and what it needs unlinked.
depends=" $(dpkg-deb -f "$deb" Depends | tr -d ' ' | tr ',' ' ' | sed 's/([^)]*)//g') "
needed=(qt6-qpa-plugins qt6-translations-l10n fonts-ipafont-gothic)
# A user's PATH has no /sbin.
ldconfig=$(command -v ldconfig || echo /sbin/ldconfig)
for lib in $(objdump -p "$usr/bin/quillmere" | awk '$1 == "NEEDED" {print $2}'); do
  path=$("$ldconfig" -p | awk -v lib="$lib" '$1 == lib && !found {print $NF; found = 1}')
  [ -n "$path" ] || fail "library $lib not found on this system"
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null ||
    dpkg -S "/usr$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null) ||
    fail "no package owns $path"
  needed+=("${owner%%[:,]*}")
done
for package in "${needed[@]}"; do
  [[ "$depends" == *" $package "* ]] || fail "Depends lacks $package: $depends"
done
# ブラウザ表示 and the live preview open the browser through xdg-open.
recommends=" $(dpkg-deb -f "$deb" Recommends | tr -d ' ' | tr ',' ' ') "
[[ "$recommends" == *" xdg-utils "* ]] || fail "Recommends lacks xdg-utils: $recommends"

bash "$(dirname "$0")/nodisplay.sh" "$usr/bin/quillmere" || fail "the installed program, without a display"
echo "package: $(basename "$deb") installs bin, desktop entry, metainfo and icons"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from the build, unpacks it into a scratch root with dpkg -x and
# checks that the files are where the desktop looks for them and that the package declares
# what the program needs.
# Usage: package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }
id=io.github.quillmere.Quillmere

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
  >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/quillmere_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single quillmere_*.deb made"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "quillmere_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"

dpkg -x "$deb" "$work/root"
usr=$work/root/usr
[ -x "$usr/bin/quillmere" ] || fail "no usr/bin/quillmere"
entry=$usr/share/applications/$id.desktop
metainfo=$usr/share/metainfo/$id.metainfo.xml
for file in "$entry" "$metainfo" "$usr/share/icons/hicolor/scalable/apps/$id.svg"; do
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
for lib in $(objdump -p "$usr/bin/quillmere" | awk '$1 == "NEEDED" {print $2}'); do
  path=$(ldconfig -p | awk -v lib="$lib" '$1 == lib && !found {print $NF; found = 1}')
  [ -n "$path" ] || fail "library $lib not found on this system"
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null ||
    dpkg -S "/usr$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null) ||
    fail "no package owns $path"
  needed+=("${owner%%[:,]*}")
done
for package in "${needed[@]}"; do
  [[ "$depends" == *" $package "* ]] || fail "Depends lacks $package: $depends"
done
echo "package: $(basename "$deb") installs bin, desktop entry, metainfo and icons"

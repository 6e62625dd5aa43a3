#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file, build file, script or other file whose format holds a comment (help
# pages, pictures' SVG, desktop entry, resource list, READMEs, dotfiles) does not carry the
# licence's SPDX line in its first five lines; the AppStream metadata names CC0-1.0 instead.
# Files that cannot hold one (the licence, JSON, the Debian changelog and copyright file, the
# test fixtures' exact bytes) are covered by the copyright file.
set -euo pipefail
root=${1:?usage: spdx.sh SOURCE_DIR}
cd "$root"
status=0
while IFS= read -r -d '' f; do
    licence=GPL-3.0-or-later
    [[ "$f" == *.metainfo.xml.in ]] && licence=CC0-1.0
    if ! head -n 5 "$f" | grep -q "SPDX-License-Identifier: $licence"; then
        echo "$f: no SPDX-License-Identifier line"
        status=1
    fi
done < <(find src tests bench fuzz cmake scripts hooks .ci CMakeLists.txt resources README.md \
    README.ja.md .clang-format .gitignore -path tests/fixtures -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.py' -o -name '*.cmake' \
       -o -name CMakeLists.txt -o -path 'scripts/*' -o -path 'hooks/*' -o -path '.ci/*' \
       -o -path 'resources/help/*' -o -name '*.svg' -o -name '*.desktop' \
       -o -name '*.metainfo.xml.in' -o -name '*.qrc' -o -name lintian-overrides -o -name '*.md' \
       -o -name '.clang-format' -o -name '.gitignore' -o -path 'resources/man/*' \) -print0)
[ "$status" -eq 0 ] && echo "spdx: every file that holds a comment names its licence"
exit "$status"

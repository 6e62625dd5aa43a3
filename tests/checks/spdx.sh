#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file, build file or script does not carry the licence's SPDX line near
# its top.
set -euo pipefail
root=${1:?usage: spdx.sh SOURCE_DIR}
cd "$root"
status=0
while IFS= read -r -d '' f; do
    if ! head -n 3 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
        echo "$f: no SPDX-License-Identifier line"
        status=1
    fi
done < <(find src tests bench fuzz cmake scripts hooks .ci CMakeLists.txt \
    -path tests/fixtures -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.py' -o -name '*.cmake' \
       -o -name CMakeLists.txt -o -path 'scripts/*' -o -path 'hooks/*' -o -path '.ci/*' \) -print0)
[ "$status" -eq 0 ] && echo "spdx: every source file names its licence"
exit "$status"

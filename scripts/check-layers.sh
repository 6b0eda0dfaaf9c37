#!/usr/bin/env bash
# Checks that no folder of the program includes a header of a folder above it, nor of a folder beside it
# (login, feedback and support stand side by side). A folder's ui/ subfolder belongs to the folder; tests/,
# bench/ and tools/ may include anything, and no folder of the program includes theirs.
#   usage: check-layers.sh [SOURCE-TREE]   (the tree this script lies in by default)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
folders=(platform model storage service widgets results manual login feedback support events app)
present=()
for folder in "${folders[@]}"; do [[ -d $folder ]] && present+=("$folder"); done
{ grep -rnHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^/">]+/' "${present[@]}" \
       --include='*.h' --include='*.cpp' || true; } | awk '
BEGIN {
    # A folder may include the folders of a lower height only.
    n = split("platform 0 model 1 storage 2 service 3 widgets 4 results 5 manual 6 " \
              "login 7 feedback 7 support 7 events 8 app 9 tests 10 bench 10 tools 10", w, " ")
    for (i = 1; i < n; i += 2) height[w[i]] = w[i + 1]
    status = 0
}
{
    split($0, path, "/"); from = path[1]
    text = $0; sub(/^[^:]*:[0-9]+:/, "", text)
    to = text; sub(/^[^"<]*["<]/, "", to); sub(/\/.*/, "", to)
    if (!(to in height) || to == from || height[to] < height[from]) next
    where = height[to] == height[from] ? "beside" : "above"
    split($0, parts, ":")
    printf "%s:%s: %s/ includes %s/, a folder %s it: %s\n", parts[1], parts[2], from, to, where, text > "/dev/stderr"
    status = 1
}
END {
    if (status == 0) print "layers: no folder includes a header of a folder above or beside it"
    exit status
}'

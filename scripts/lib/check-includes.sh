#!/usr/bin/env bash
# Checks that the library's layers only look down: every #include "..." of a source folder names a file
# of its own folder or of a folder it may use (the Layout table of README.md). Prints each offending
# file:line and exits non-zero. Tests, benchmarks and fuzz targets may include anything.
#
#   scripts/lib/check-includes.sh [SOURCE ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

platform="platform/core platform/db platform/serial platform/ui platform/print"
# What the files of each folder may include besides their own folder; a folder of sources without an
# entry here fails the check, so that a new folder gets its place.
declare -A may=(
  [platform/core]=""
  [platform/db]="platform/core"
  [platform/serial]="platform/core"
  [platform/ui]="platform/core platform/db"
  [platform/print]="platform/core platform/db"
  [session]="$platform"
  [framework]="$platform session"
  [devices]="$platform session framework"
  [labels]="$platform session framework devices"
  [ph]="$platform session framework devices labels"
  [plugin]="$platform session framework devices labels ph"
  # The host program uses the library through its exports only, plus two small units it shares.
  [host]="session/Configuracao.h platform/db/ConnInfo.h"
  # The printer simulator draws what it receives with the label renderer, a unit of Qt and libzint only.
  [sim]="platform/print/ZplRenderer.h"
)

# Sets `folder` to the folder whose rule applies to a path: platform/<part> or the first folder.
folder_of() {
  local rest
  case $1 in
    platform/*/*) rest=${1#platform/}; folder=platform/${rest%%/*} ;;
    */*) folder=${1%%/*} ;;
    *) folder=. ;;
  esac
}

mapfile -d '' files < <(find . \( -path ./.git -o -path './build*' -o -path ./tests -o -path ./bench -o -path ./fuzz \
                                -o -path ./scripts -o -path ./server \) -prune -o \
                           -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -printf '%P\0' | sort -z)

status=0
for file in "${files[@]}"; do
  folder_of "$file"
  if [[ -z ${may[$folder]+set} ]]; then
    echo "$file: the folder $folder has no rule in scripts/lib/check-includes.sh"
    status=1
  fi
done

while IFS=: read -r file line text; do
  [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
  name=${BASH_REMATCH[1]}
  folder_of "$file"
  own=$folder
  [[ -n ${may[$own]+set} ]] || continue
  # An include is found beside the file first, then from the source root; others are generated.
  if [[ -f ${file%/*}/$name ]]; then
    target=${file%/*}/$name
  elif [[ -f $name ]]; then
    target=$name
  else
    continue
  fi
  [[ $target == *..* ]] && target=$(realpath -m --relative-to=. "$target")
  folder_of "$target"
  [[ $folder == "$own" ]] && continue
  allowed=0
  for use in ${may[$own]}; do
    if [[ $target == "$use" || $target == "$use"/* ]]; then
      allowed=1
      break
    fi
  done
  if [[ $allowed -eq 0 ]]; then
    echo "$file:$line: #include \"$name\" reaches $folder, which $own may not use (it may use: ${may[$own]:-nothing else})"
    status=1
  fi
done < <(printf '%s\0' "${files[@]}" | xargs -0 grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true)

if [[ $status -eq 0 ]]; then
  echo "Includes look down only."
fi
exit $status

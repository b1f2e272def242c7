#!/usr/bin/env bash
# Fails when host or setup code outside a win32/ folder (or graphics/d3d9/, the graphics card's own
# layer) includes a system header: everything else must build natively, without Windows.
# Usage: check-system-headers.sh [ROOT]   (ROOT defaults to the checkout this script is in)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

# The language's own headers, which every build has.
standard='assert|ctype|errno|float|inttypes|limits|math|setjmp|stdalign|stdarg|stdatomic|stdbool|stddef|stdint|stdio|stdlib|string|wchar'
standard+='|algorithm|array|atomic|bit|cassert|cfloat|climits|cmath|cstdarg|cstddef|cstdint|cstdio|cstdlib|cstring'
standard+='|initializer_list|limits|new|numbers|type_traits|utility'
# zlib, the setup's one library, builds everywhere.
standard+='|zlib'

status=0
for folder in host setup; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r -d '' file; do
    relative="${file#"$root"/}"
    case "/$relative" in
      */win32/* | /host/graphics/d3d9/*) continue ;;
    esac
    while IFS= read -r line; do
      number="${line%%:*}"
      header="$(sed -E 's/^[^<"]*[<"]([^>"]+)[>"].*/\1/' <<<"${line#*:}")"
      name="${header%.h}"
      if [[ "$line" == *"<"* ]]; then
        [[ "$name" =~ ^($standard)$ ]] && continue
      else
        # A quoted include is the tree's own header unless it names no file of the tree.
        [ -f "$(dirname "$file")/$header" ] || [ -f "$root/host/$header" ] || [ -f "$root/$folder/$header" ] && continue
      fi
      echo "$relative:$number: system header <$header> outside a win32/ folder" >&2
      status=1
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
  done < <(find "$root/$folder" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.S' -o -name '*.inc' \) -print0)
done
[ $status -eq 0 ] && echo "system headers: only in win32/ folders"
exit $status

#!/usr/bin/env bash
# The text engine carries no C runtime: every symbol its library needs is one it defines itself
# (or the sanitizers' own, in the native build). A call to memcpy, malloc or sqrtf fails here.
set -euo pipefail
library="$1"
defined="$(nm --defined-only "$library" | awk 'NF == 3 { print $3 }' | sort -u)"
needed="$(nm -u "$library" | awk '{ print $2 }' | grep -v -E '^(__asan|__ubsan|__sanitizer)' | sort -u || true)"
missing="$(comm -23 <(printf '%s\n' "$needed" | sed '/^$/d') <(printf '%s\n' "$defined"))"
if [ -n "$missing" ]; then
  echo "FAIL: the text engine needs symbols from outside itself:"
  printf '%s\n' "$missing" | c++filt
  exit 1
fi
echo "text engine: no runtime symbols"

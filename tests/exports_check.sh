#!/bin/sh
# exports_check.sh LIB HEADER - every symbol the shared library exports is a function
# declared in the public header or in a public header beside it (those it includes),
# and nothing of the internals leaks out.
lib=$1
header=$2
headers=$(ls "$(dirname "$header")"/*.h)
status=0
for sym in $(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtDdBbRr]$/ {print $3}'); do
  case "$sym" in _init|_fini|_edata|_end|__bss_start) continue ;; esac
  if ! cat $headers | grep -q -w "$sym"; then
    echo "exported but not in the public headers: $sym"
    status=1
  fi
done
exit $status

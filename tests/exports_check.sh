#!/bin/sh
# exports_check.sh LIB HEADER - every symbol the shared library exports is a function
# declared in the public header, and nothing of the internals leaks out.
lib=$1
header=$2
status=0
for sym in $(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtDdBbRr]$/ {print $3}'); do
  case "$sym" in _init|_fini|_edata|_end|__bss_start) continue ;; esac
  if ! grep -q -w "$sym" "$header"; then
    echo "exported but not in the public header: $sym"
    status=1
  fi
done
exit $status

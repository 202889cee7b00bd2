#!/bin/sh
# Fails when a file of lib/ includes a header of a layer above its own. Layers, lowest
# first: core; hw (with the service and the platform interface); the two platforms;
# boards and direct (direct may use the boards' shared pieces); frame, the API layer.
# The simulated machine (sim/) may be reached only by the simulated platform and the
# API layer's platform choice.
root=${1:-.}
cd "$root/lib" || exit 2
status=0

rank() {
  case "$1" in
    core/*) echo 0 ;;
    hw/platform/sim_*|hw/platform/native_*) echo 2 ;;
    hw/*) echo 1 ;;
    boards/*) echo 3 ;;
    direct/*) echo 4 ;;
    frame/*) echo 5 ;;
    sim/*) echo sim ;;
    *) echo none ;;
  esac
}

for file in $(find core hw boards direct frame -name '*.cpp' -o -name '*.h' -o -name '*.inc'); do
  dir=$(dirname "$file")
  own=$(rank "$file")
  for inc in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    case "$inc" in brdlib.h) continue ;; esac
    # A bare name is the file's own folder; a path is from lib/ (or the project for sim/).
    case "$inc" in */*) target=$inc ;; *) target=$dir/$inc ;; esac
    their=$(rank "$target")
    if [ "$their" = sim ]; then
      case "$own" in 2|5) continue ;; esac
      echo "layers: $file includes $inc (the simulated machine)"; status=1; continue
    fi
    [ "$their" = none ] && continue
    if [ "$their" -gt "$own" ]; then
      echo "layers: $file includes $inc, a layer above its own"; status=1
    fi
  done
done
exit $status

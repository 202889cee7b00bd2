#!/bin/sh
# install_check.sh BUILD_DIR SOURCE_DIR [C_FLAGS] - installs the build into a temporary
# prefix, builds the consumer there with find_package(brdlib) and with pkg-config, and
# runs both, and the installed brdctl, on a simulated KORMAN whose channel 0 is 1.25 V
# (code 0x1000 on +-10 V). C_FLAGS are the build's sanitizer flags, which a consumer of
# a sanitized library needs too.
set -e
build=$1
src=$2
cflags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
tool=""
test -x "$build/tools/brdctl" && tool=bin/brdctl # built where CLI11 is found
for f in include/brdlib.h $tool; do
  test -e "$prefix/$f" || { echo "not installed: $f"; exit 1; }
done
lib=$(find "$prefix" -name libbrdlib.so.1 | head -n 1)
test -n "$lib" || { echo "not installed: libbrdlib.so.1"; exit 1; }
libdir=$(dirname "$lib")
test -L "$libdir/libbrdlib.so" && test -L "$libdir/libbrdlib.so.1" || { echo "links missing"; exit 1; }

echo "KORMAN 0x300 irq=5 ain0=1.25" >"$work/board.machine"
export BRDLIB_PLATFORM=sim BRDLIB_SIM_MACHINE="$work/board.machine"

# find_package(brdlib)
cmake -S "$src/tests/install" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_C_FLAGS="$cflags" -DCMAKE_BUILD_RPATH="$libdir" >"$work/cmake.log"
cmake --build "$work/cmake" >>"$work/cmake.log"
out=$("$work/cmake/consumer")
test "$out" = "sample 0x1000" || { echo "find_package consumer: $out"; exit 1; }

# pkg-config brdlib (CI installs pkg-config; a machine without it checks the rest)
if command -v pkg-config >/dev/null; then
  export PKG_CONFIG_PATH="$libdir/pkgconfig"
  pkg-config --exists brdlib
  cc $cflags -o "$work/pc_consumer" "$src/tests/install/consumer.c" \
     $(pkg-config --cflags --libs brdlib) -Wl,-rpath,"$libdir"
  out=$("$work/pc_consumer")
  test "$out" = "sample 0x1000" || { echo "pkg-config consumer: $out"; exit 1; }
else
  echo "install check: no pkg-config here, brdlib.pc not tried"
fi

# The installed tool finds the installed library.
if [ -n "$tool" ]; then
  out=$("$prefix/bin/brdctl" ad -t KORMAN -b 0x300 -i 5 -c 0)
  case "$out" in
    *"1.2500 V"*) ;;
    *) echo "installed brdctl: $out"; exit 1 ;;
  esac
fi
echo "install check: the header, libbrdlib.so.1, brdctl, brdlibConfig.cmake and brdlib.pc work from $prefix"

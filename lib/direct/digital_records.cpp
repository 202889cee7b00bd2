// digital_records.cpp - the layouts of the NAVIMAX, ZANDER and WISPDIOQ records as applications
// pass them: packed, 32-bit fields; a pointer is as wide as the build's (4 bytes in the
// 32-bit library, whose offsets tests/layout/layout32.cpp checks).
#include "brdlib.h"

#include <cstddef>

namespace {

constexpr size_t kPtr = sizeof(void *);

static_assert(sizeof(ZANDERINFO) == 40);
static_assert(offsetof(ZANDERINFO, FpgaVersion) == 12);
static_assert(offsetof(ZANDERINFO, IdReg126) == 36);
static_assert(sizeof(ZANDERCOUNTER) == 44);
static_assert(offsetof(ZANDERCOUNTER, Rate) == 4);
static_assert(offsetof(ZANDERCOUNTER, CommandData) == 36);
static_assert(sizeof(NAVIMAXUSERINT) == kPtr + 8);
static_assert(offsetof(NAVIMAXUSERINT, Source) == kPtr + 4);
static_assert(sizeof(WISPDIOQINFO) == 36);
static_assert(offsetof(WISPDIOQINFO, DioDirect) == 28);
static_assert(sizeof(WISPDIOQDINT) == kPtr + 28);
static_assert(offsetof(WISPDIOQDINT, IntConfig) == kPtr + 12);

} // namespace

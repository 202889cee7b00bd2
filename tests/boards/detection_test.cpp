// detection_test.cpp - each module's detection and defaults on a scripted register
// file: the register traffic of a board that answers, and of one that does not, whose
// slot is free again afterwards.
#include "boards_fixture.h"

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

using brdtest::BoardTest;
using brdtest::expect_error;
using brdtest::rd;
using brdtest::W;
using brdtest::wr;
using Log = std::vector<sim::RegisterFile::Access>;
using Setup = std::function<void(sim::RegisterFile &)>;

// Runs one parameterised test over a table of board types. Each case scripts a simulated register
// file, initialises the board on it and compares the complete, ordered access log with the
// expected one; then the board record must show either a registered board or a released slot. The
// expected logs are joined from shared fragments, so a change to a common detection sequence is
// made in one fragment and reaches the cases built from it. The script has to be in place before
// the initialisation, which reads it.
constexpr uint16_t B = 0x300;

struct Case {
  const char *name;
  uint8_t type;
  // Runs on the fresh register file before the board is initialised.
  Setup setup;
  Log log; // every access to the board's registers during the initialisation
  // When false, the case expects error 1 and a slot that can be allocated again.
  bool detected;
};

// GoogleTest finds this overload by its name and argument type and shows the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

// Register values the cases start from.
void analog_core(sim::RegisterFile &f, std::vector<uint32_t> offset11_reads) {
  f.set(11, 0x35);
  // Scripted values answer the reads in order and win over the value just written. Offsets without
  // a script read back the last value set or written.
  f.script(11, std::move(offset11_reads));
  f.set(15, 0x42); // FPGA revision behind page 3
  f.set(7, 0x3E);  // FIFO control: scan and FIFO enable set, other bits too
}
// Init block bytes 46..48 = 1, 0, 1 give clock options 0xA0.
void single_board(sim::RegisterFile &f) {
  // Stands for contents the presence check must put back: 0x12 is the last value written in
  // kPresence.
  f.set(2, 0x12);
  // The high nibble is set so that clearing it shows: ZELD and VANTIS write 0xF5 back as 0x05.
  f.set(3, 0xF5);
  f.set(15, 0x21);
}

// The old value 0x35 is read first and restored last. In between 0x0A is written and 0x7A comes
// back: the low nibble matches and the differing high nibble does not matter.
const Log kCoreDetect = {rd(W::W8, B + 11, 0x35), wr(W::W8, B + 11, 0x0A), rd(W::W8, B + 11, 0x7A),
                         wr(W::W8, B + 11, 0x35)};
// With 0x05 the low nibble is wrong, and the sequence ends at that read, without the restoring
// write.
const Log kCoreRefused = {rd(W::W8, B + 11, 0x35), wr(W::W8, B + 11, 0x0A),
                          rd(W::W8, B + 11, 0x05)};
// Page 3 is selected to read the revision, then page 1. Offset 7 is changed by read and write
// back: 0x3E with bits 4 and 5 cleared gives 0x0E, so the other bits must survive.
const Log kFifoDefaults = {wr(W::W8, B + 8, 3), rd(W::W8, B + 15, 0x42), wr(W::W8, B + 8, 1),
                           rd(W::W8, B + 7, 0x3E), wr(W::W8, B + 7, 0x0E)};
// Follows the FIFO defaults on KORMANE, RUFEL, KORMANI and ARGOLA; a plain KORMAN ends without it.
const Log kEnhanced = {wr(W::W8, B + 8, 3), wr(W::W8, B + 15, 0xA6), wr(W::W8, B + 8, 4),
                       wr(W::W8, B + 14, 0x10)};
// 0x55 and 0xAA are complements, so every bit has to echo both as 0 and as 1. The old value 0x12
// is restored at the end.
const Log kPresence = {wr(W::W8, B + 0, 6),    rd(W::W8, B + 2, 0x12), wr(W::W8, B + 2, 0x55),
                       rd(W::W8, B + 2, 0x55), wr(W::W8, B + 2, 0xAA), rd(W::W8, B + 2, 0xAA),
                       wr(W::W8, B + 2, 0x12)};
// The first pattern comes back as 0x54, one bit off, so the second is not tried.
const Log kPresenceRefused = {wr(W::W8, B + 0, 6), rd(W::W8, B + 2, 0x12), wr(W::W8, B + 2, 0x55),
                              rd(W::W8, B + 2, 0x54)};

// Takes the left log by value, so the shared constants stay unchanged. A braced list needs an
// explicit Log type to be an operand.
Log operator+(Log a, const Log &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Must stay below the log constants: objects in one source file are initialised in the order of
// their definition, and the rows copy from those logs.
const Case kCases[] = {
    {"HALBEN",
     BRD_HALBEN,
     [](auto &f) { f.set(1, 0xA5); },
     {wr(W::W8, B + 0, 0xA5), rd(W::W8, B + 1, 0xA5)},
     true},
    {"HALBEN refused",
     BRD_HALBEN,
     [](auto &f) { f.set(1, 0xA4); },
     {wr(W::W8, B + 0, 0xA5), rd(W::W8, B + 1, 0xA4)},
     false},
    {"WISPA",
     BRD_WISPA,
     [](auto &f) { f.set(1, 0x24); },
     {wr(W::W8, B + 0, 0), rd(W::W8, B + 1, 0x24)},
     true},
    {"WISPA refused",
     BRD_WISPA,
     [](auto &f) { f.set(1, 0x20); },
     {wr(W::W8, B + 0, 0), rd(W::W8, B + 1, 0x20)},
     false},
    {"KORSIL", BRD_KORSIL, [](auto &) {}, {wr(W::W8, B + 2, 0xA5), rd(W::W8, B + 2, 0xA5)}, true},
    {"KORSIL refused",
     BRD_KORSIL,
     [](auto &f) { f.script(2, {0x25}); },
     {wr(W::W8, B + 2, 0xA5), rd(W::W8, B + 2, 0x25)},
     false},
    {"HASKO, high bits ignored",
     BRD_HASKO,
     [](auto &f) { f.script(4, {0xFF}); },
     {wr(W::W8, B + 4, 7), rd(W::W8, B + 4, 0xFF)},
     true},
    {"HASKO refused",
     BRD_HASKO,
     [](auto &f) { f.script(4, {0xFB}); },
     {wr(W::W8, B + 4, 7), rd(W::W8, B + 4, 0xFB)},
     false},
    {"JANTOR",
     BRD_JANTOR,
     [](auto &f) {
       // The first read is the value restored later; the second carries the low nibble 0x0A that
       // was written, under a different high nibble.
       f.set(8, 0x51), f.script(8, {0x51, 0xFA});
     },
     {rd(W::W8, B + 8, 0x51), wr(W::W8, B + 8, 0x0A), rd(W::W8, B + 8, 0xFA),
      wr(W::W8, B + 8, 0x51)},
     true},
    {"JANTOR refused",
     BRD_JANTOR,
     [](auto &f) {
       f.script(8, {0x51, 0x55});
     },
     {rd(W::W8, B + 8, 0x51), wr(W::W8, B + 8, 0x0A), rd(W::W8, B + 8, 0x55)},
     false},
    {"KORMAN", BRD_KORMAN,
     [](auto &f) {
       analog_core(f, {0x35, 0x7A});
     },
     kCoreDetect + kFifoDefaults, true},
    {"KORMAN refused", BRD_KORMAN,
     [](auto &f) {
       analog_core(f, {0x35, 0x05});
     },
     kCoreRefused, false},
    {"KORMANE", BRD_KORMANE,
     [](auto &f) {
       analog_core(f, {0x35, 0x7A});
     },
     kCoreDetect + kFifoDefaults + kEnhanced, true},
    {"RUFEL", BRD_RUFEL,
     [](auto &f) {
       analog_core(f, {0x35, 0x7A});
     },
     kCoreDetect + kFifoDefaults + kEnhanced, true},
    {"KORMANI", BRD_KORMANI,
     [](auto &f) {
       analog_core(f, {0x35, 0x7A});
     },
     kCoreDetect + kFifoDefaults + kEnhanced, true},
    {"ARGOLA", BRD_ARGOLA,
     [](auto &f) {
       analog_core(f, {0x35, 0x7A});
     },
     kCoreDetect + kFifoDefaults + kEnhanced, true},
    {"ARGOLA refused", BRD_ARGOLA,
     [](auto &f) {
       analog_core(f, {0x35, 0x05});
     },
     kCoreRefused, false},
    {"KORVELB", BRD_KORVELB,
     [](auto &f) {
       // Offset 7 is prepared here too, but the expected log does not touch it: this type only
       // reads the revision and returns to page 1.
       analog_core(f, {0x35, 0x7A});
     },
     kCoreDetect + Log{wr(W::W8, B + 8, 3), rd(W::W8, B + 15, 0x42), wr(W::W8, B + 8, 1)}, true},
    {"KORVELB refused", BRD_KORVELB,
     [](auto &f) {
       analog_core(f, {0x35, 0x05});
     },
     kCoreRefused, false},
    {"KORVAB", BRD_KORVAB,
     [](auto &f) {
       // Offset 10 has no script, so it echoes 0x33 and the detection goes on to the nibble check.
       analog_core(f, {0x35, 0x7A});
     },
     Log{wr(W::W8, B + 10, 0x33), rd(W::W8, B + 10, 0x33)} + kCoreDetect, true},
    {"KORVAB without the 0x33 echo",
     BRD_KORVAB,
     [](auto &f) { f.script(10, {0x30}); },
     {wr(W::W8, B + 10, 0x33), rd(W::W8, B + 10, 0x30)},
     false},
    {"KORVAB without the nibble", BRD_KORVAB,
     [](auto &f) {
       // The 0x33 echo succeeds, so the refusal comes from the second stage.
       analog_core(f, {0x35, 0x05});
     },
     Log{wr(W::W8, B + 10, 0x33), rd(W::W8, B + 10, 0x33)} + kCoreRefused, false},
    {"KORVA",
     BRD_KORVA,
     [](auto &f) { f.script(10, {0}), f.set(11, 0x10); },
     {wr(W::W8, B + 9, 0x50), rd(W::W8, B + 9, 0x50), wr(W::W8, B + 10, 0x33), rd(W::W8, B + 10, 0),
      wr(W::W8, B + 2, 0xA5), rd(W::W8, B + 2, 0xA5), rd(W::W8, B + 11, 0x10)},
     true},
    {"KORVA without the level echo",
     BRD_KORVA,
     [](auto &f) { f.script(9, {0xB0}); },
     {wr(W::W8, B + 9, 0x50), rd(W::W8, B + 9, 0xB0)},
     false},
    {"KORVA without the scratch echo",
     BRD_KORVA,
     [](auto &f) { f.script(10, {0}), f.script(2, {0x5A}); },
     {wr(W::W8, B + 9, 0x50), rd(W::W8, B + 9, 0x50), wr(W::W8, B + 10, 0x33), rd(W::W8, B + 10, 0),
      wr(W::W8, B + 2, 0xA5), rd(W::W8, B + 2, 0x5A)},
     false},
    {"ZELD", BRD_ZELD, single_board,
     kPresence + Log{wr(W::W8, B + 5, 0), rd(W::W8, B + 5, 0), wr(W::W8, B + 0, 6),
                     wr(W::W8, B + 4, 0xA0), rd(W::W8, B + 3, 0xF5), wr(W::W8, B + 3, 0x05),
                     rd(W::W8, B + 15, 0x21), wr(W::W8, B + 0, 0x10)},
     true},
    {"ZELD without the threshold echo", BRD_ZELD,
     [](auto &f) { single_board(f), f.script(5, {1}); },
     kPresence + Log{wr(W::W8, B + 5, 0), rd(W::W8, B + 5, 1)}, false},
    {"ZELD refused",
     BRD_ZELD,
     [](auto &f) { single_board(f), f.script(2, {0x12, 0x55, 0xAB}); },
     {wr(W::W8, B + 0, 6), rd(W::W8, B + 2, 0x12), wr(W::W8, B + 2, 0x55), rd(W::W8, B + 2, 0x55),
      wr(W::W8, B + 2, 0xAA), rd(W::W8, B + 2, 0xAB)},
     false},
    {"VANTIS", BRD_VANTIS, single_board,
     kPresence + Log{wr(W::W8, B + 0, 6), wr(W::W8, B + 1, 0xA5), wr(W::W8, B + 4, 0xA0),
                     rd(W::W8, B + 15, 0x21), wr(W::W8, B + 0, 0x10), rd(W::W8, B + 3, 0xF5),
                     wr(W::W8, B + 3, 0x05)},
     true},
    {"VANTIS refused, released", BRD_VANTIS,
     [](auto &f) { single_board(f), f.script(2, {0x12, 0x54}); },
     kPresenceRefused + Log{wr(W::W8, B + 1, 0xA6)}, false},
    {"QUILLA", BRD_QUILLA, single_board,
     kPresence + Log{wr(W::W8, B + 0, 6), wr(W::W8, B + 4, 0xA0), wr(W::W8, B + 1, 0),
                     rd(W::W8, B + 15, 0x21), wr(W::W8, B + 0, 0x10)},
     true},
    {"QUILLA refused, released", BRD_QUILLA,
     [](auto &f) { single_board(f), f.script(2, {0x12, 0x54}); },
     kPresenceRefused + Log{wr(W::W8, B + 1, 0xA6)}, false},
};

class Detection : public BoardTest, public testing::WithParamInterface<Case> {};

TEST_P(Detection, RegisterTrafficAndOutcome) {
  const Case &c = GetParam();
  sim::RegisterFile &file = add_register_file(B, 32);
  c.setup(file);
  BRDINITPARAMS params = block(B, 5);
  // Settings begins at byte 6 of the init block, so bytes 46 and 48 are elements 40 and 42. Bits
  // 1, 0, 1 at the top of a byte make 0xA0.
  params.Settings[46 - 6] = 1; // clock options of the single-board computers
  params.Settings[48 - 6] = 1;
  BRDERROR rc = init(c.type, params);
  // Checked before the outcome and without stopping, so a wrong access is reported even when the
  // return code is wrong too.
  EXPECT_EQ(file.log(), c.log);

  BoardInfo *board = brd::board_info(params.Handle);
  ASSERT_NE(board, nullptr) << int(rc) << " " << brd::last_error_text();
  if (c.detected) {
    ASSERT_EQ(rc, 0) << brd::last_error_text();
    EXPECT_EQ(board->InUse, 1);
    EXPECT_EQ(board->LowChannel, 199);
    EXPECT_EQ(board->HighChannel, 199);
    EXPECT_NE(board->IntDisableHook, nullptr);
    return;
  }
  expect_error(rc, 1, "HARDWARE FAILURE");
  EXPECT_EQ(board->InUse, 0);
  EXPECT_EQ(board->DriverContext, nullptr); // registration released
  // The next allocation has to hand out the very slot the refused board had. The unary plus passes
  // a copy of the value instead of a reference to the struct's member.
  EXPECT_EQ(brd::allocate_slot(), +params.Handle);
}

INSTANTIATE_TEST_SUITE_P(Modules, Detection, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so blanks and commas are dropped. Names must still differ
                           // after that, or the registration fails.
                           std::string name;
                           for (const char *p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

} // namespace

// dio_test.cpp - digital I/O at register level: every module's port placement, port
// checks and configuration bytes from one table; how each kind of board writes a single
// bit; the FIFO family's page 1, fourth ARGOLA port and auxiliary lines; KORSIL relays.
#include "regs_fixture.h"

#include <cstring>

#include <string>

namespace {

using brdtest::expect_error;
using brdtest::Writes;

// Checks digital I/O by sending commands to a simulated board and comparing the register accesses
// they cause. One table-driven test covers port addresses, refused port numbers and configuration
// bytes for every listed type; the tests after it cover behaviour that differs between families.
// Accesses are collected from the board's own registers and from a second register file at 0x78,
// which two of the types also use. The logs accumulate, so a test clears them after its
// preparation and before the command it examines.
constexpr uint32_t B = brdtest::kRegsBase;

struct Port {
  uint8_t port;
  uint32_t address; // absolute I/O address
};

// A row that gives only a type and its ports, such as BRD_NEDRA, relies on the defaults: no port
// number is refused, and the configuration command must fail with error 4.
struct Placement {
  uint8_t type;
  std::vector<Port> out;
  std::vector<Port> in; // empty: the type has no input commands
  int bad_out = -1;     // first refused output port, -1: every number is accepted
  int bad_in = -1;
  // Expected for byte and bit commands alike; BRD_TORNEL is the row with 14 instead of 5.
  BRDERROR code = 5;
  // Byte and bit commands have separate texts because some types word them differently: BRD_FENDA
  // answers INVALID PORT NUMBER to a byte and INVALID PORT to a bit.
  const char *byte_text = nullptr;
  const char *bit_text = nullptr;
  // Pairs of offset and value. One configuration byte goes to each listed offset, in order, so
  // BRD_FENDA takes two bytes and BRD_ROTHA six.
  Writes config = {};      // of configuration bytes 0xA1, 0xA2, ...; empty: not supported
  bool own_config = false; // the configuration has a test of its own
};

// The first and last port are enough to fix a consecutive layout: port n is at B + 12 + n.
const std::vector<Port> kVorinPorts = {{0, B + 12}, {2, B + 14}};
const std::vector<Port> kSbcPorts = {{0, B + 8}, {2, B + 10}};
const std::vector<Port> kKorvaPorts = {{0, B + 3}, {5, B + 3}}; // the port number is ignored
// Every fourth offset is skipped, so port n is at B + n + n / 3. Port 5 gives 5 + 1 = 6. On
// BRD_FENDA the skipped offsets 3 and 7 take the configuration bytes.
const std::vector<Port> kGroupedSix = {{0, B + 0}, {2, B + 2}, {3, B + 4}, {5, B + 6}};
constexpr const char *kSpecified = "INVALID PORT SPECIFIED";
constexpr const char *kNumber = "INVALID PORT NUMBER";

// Where ports are limited, the first refused number is one past the highest port. BRD_ROTHA ends
// at port 17, at offset 17 + 17 / 3 = 22, and refuses 18.
const Placement kPlacements[] = {
    {BRD_VORIN, kVorinPorts, kVorinPorts, 3, 3, 5, kSpecified, kSpecified, {{15, 0xA1}}},
    {BRD_NEDRA, {{0, B}, {7, B}}, {{0, B}, {7, B}}},
    {BRD_KORVA, kKorvaPorts, kKorvaPorts},
    {BRD_ROTHA,
     {{0, B + 0}, {2, B + 2}, {3, B + 4}, {6, B + 8}, {17, B + 22}},
     {{5, B + 6}, {17, B + 22}},
     18,
     18,
     5,
     kNumber,
     kNumber,
     {{3, 0xA1}, {7, 0xA2}, {11, 0xA3}, {15, 0xA4}, {19, 0xA5}, {23, 0xA6}}},
    {BRD_HASKO, kSbcPorts, kSbcPorts, 3, 3, 5, kSpecified, kSpecified, {{11, 0xA1}}},
    {BRD_LUVEN, {{0, B}, {1, B + 1}}, {}, 2, -1, 5, "INVALID PORT", "INVALID PORT"},
    {BRD_FENDA, kGroupedSix, kGroupedSix, 6, 6, 5, kNumber, "INVALID PORT", {{3, 0xA1}, {7, 0xA2}}},
    {BRD_VORINTA, kVorinPorts, kVorinPorts, 3, 3, 5, kSpecified, kSpecified, {{15, 0xA1}}},
    {BRD_WISPDIO, {{0, B}, {5, B + 5}}, {{5, B + 5}}, 6, 6, 5, kNumber, kNumber},
    {BRD_VORINSE,
     {{0, B + 4}, {2, B + 6}},
     {{1, B + 5}},
     3,
     3,
     5,
     kSpecified,
     kSpecified,
     {{7, 0xA1}}},
    {BRD_KORVAB, kKorvaPorts, kKorvaPorts},
    {BRD_KORVELB, kKorvaPorts, kKorvaPorts},
    {BRD_TORNEL, {{0, B}, {2, B + 2}}, kGroupedSix, 3, 6, 14, "INVALID PORT", "INVALID PORT"},
    {BRD_ZELD, kSbcPorts, kSbcPorts, 3, 3, 5, kSpecified, kSpecified, {{11, 0xA1}}},
    {BRD_MIRADA, kSbcPorts, kSbcPorts, 3, 3, 5, kSpecified, kSpecified, {{11, 0xA1}}},
    {BRD_MIRADAII, kSbcPorts, kSbcPorts, 3, 3, 5, kSpecified, kSpecified, {{11, 0xA1}}},
    {BRD_MIRADAIII, kSbcPorts, kSbcPorts, 3, 3, 5, kSpecified, kSpecified, {{11, 0xA1}}},
    // Type 40: port 0 and the two others at the chipset's ports 0x78 and 0x79.
    {40,
     {{0, 0x78}, {1, 0x79}, {2, 0x79}},
     {{0, 0x78}, {1, 0x79}, {2, 0x79}},
     3,
     3,
     5,
     "INVALID DIO PORT..",
     "INVALID DIO PORT..",
     {},
     true},
    {BRD_JANTOR,
     {{0, B + 16}, {4, B + 20}},
     {{3, B + 19}},
     5,
     5,
     5,
     kSpecified,
     kSpecified,
     {{22, 0xA1}}},
    {BRD_KORSIL, {{0, B + 5}, {3, B + 5}}, {{0, B + 5}, {3, B + 5}}},
    {BRD_SELWIN, {{0, B}, {2, B + 2}}, {{1, B + 1}}, 3, 3, 5, kNumber, "INVALID PORT", {{3, 0xA1}}},
    {BRD_VANTIS, kSbcPorts, kSbcPorts, 3, 3, 5, kSpecified, kSpecified, {{11, 0xA1}}},
    {BRD_QUILLA,
     {{0, B + 8}, {2, B + 10}, {3, 0x78}, {4, 0x79}},
     {{1, B + 9}, {4, 0x79}},
     5,
     5,
     5,
     "INVALID DIO PORT..",
     "INVALID DIO PORT..",
     {},
     true},
};

// Adds the fixed chipset ports to the register fixture, so that an access landing there instead of
// on the board is seen as well.
class Dio : public brdtest::RegsTest {
protected:
  void SetUp() override {
    RegsTest::SetUp();
    chipset_ = &add_register_file(0x78, 3); // QUILLA's fixed ports 0x78-0x7A
    add_register_file(0x98, 3);
  }
  // The value comes before the bit number: params(1, 1, 6) sets bit 6 of port 1. Fields not named
  // here are zero.
  static BRDDIOPARAMS params(uint8_t port, uint8_t value = 0, uint8_t bit = 0) {
    BRDDIOPARAMS dio{};
    dio.Port = port;
    dio.Value = value;
    dio.Bit = bit;
    return dio;
  }
  // Accesses of the board's registers and of QUILLA's fixed ports since clear().
  std::vector<sim::RegisterFile::Access> accesses() {
    // The board's accesses come first, whatever the real order between the two files. That is
    // enough for commands expected to make a single access.
    auto a = regs().log();
    auto b = chipset_->log();
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  void clear() {
    regs().clear_log();
    chipset_->clear_log();
  }
  sim::RegisterFile *chipset_ = nullptr;
};

TEST_F(Dio, EveryModulePlacesChecksAndConfiguresItsPortsAsItsTableSays) {
  for (const Placement &p : kPlacements) {
    SCOPED_TRACE("type " + std::to_string(p.type));
    board(p.type);
    for (const Port &port : p.out) {
      // Each port starts with empty logs, so a stray second access fails the comparison too.
      clear();
      BRDDIOPARAMS dio = params(port.port, 0x5A);
      ASSERT_EQ(command(BRDCMD_DIOOUTPUTBYTE, &dio), 0);
      EXPECT_EQ(accesses(), (std::vector<sim::RegisterFile::Access>{
                                brdtest::wr(sim::Width::W8, port.address, 0x5A)}))
          << "output port " << int(port.port);
    }
    for (const Port &port : p.in) {
      clear();
      BRDDIOPARAMS dio = params(port.port);
      ASSERT_EQ(command(BRDCMD_DIOINPUTBYTE, &dio), 0);
      auto log = accesses();
      // Stops the test on any other count, since the next lines use the first entry.
      ASSERT_EQ(log.size(), 1u) << "input port " << int(port.port);
      EXPECT_FALSE(log[0].write);
      EXPECT_EQ(log[0].port, port.address) << "input port " << int(port.port);
    }
    if (p.bad_out >= 0) {
      // Value and bit number are zero, so only the port number can be the reason for the refusal.
      BRDDIOPARAMS dio = params(static_cast<uint8_t>(p.bad_out));
      expect_error(command(BRDCMD_DIOOUTPUTBYTE, &dio), p.code, p.byte_text);
      expect_error(command(BRDCMD_DIOOUTPUTBIT, &dio), p.code, p.bit_text);
    }
    if (p.bad_in >= 0 && !p.in.empty()) {
      BRDDIOPARAMS dio = params(static_cast<uint8_t>(p.bad_in));
      expect_error(command(BRDCMD_DIOINPUTBYTE, &dio), p.code, p.byte_text);
      expect_error(command(BRDCMD_DIOINPUTBIT, &dio), p.code, p.bit_text);
    }
    // Type 40 and BRD_QUILLA take a selector and a value instead of plain configuration bytes.
    if (p.own_config) continue;
    clear();
    // Long enough for BRD_ROTHA, which uses all six; the command gets no length, and other types
    // take only the first bytes.
    uint8_t config[6] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
    BRDERROR rc = command(BRDCMD_DIOSETCONFIG, config);
    if (p.config.empty()) {
      expect_error(rc, 4, "OPERATION NOT SUPPORTED BY SOFTWARE");
      continue;
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(written(), p.config);
  }
}

// Byte 0x0F, then bit 6 set, with the port reading 0x30.
TEST_F(Dio, BitOutputStartsFromTheShadowTheReadBackOrIsACommandByte) {
  // The byte written earlier and the value the port reads differ, so the result tells which one
  // the bit was added to: 0x0F with 0x40 is 0x4F, 0x30 with 0x40 is 0x70. BRD_JANTOR sends a
  // command byte instead: 0x80, port 1 times 16, bit 6 times 2, plus the level 1, together 0x9D.
  struct Case {
    uint8_t type;
    uint32_t offset;   // of port 1 (port 0 where the number is ignored)
    Writes bit_writes; // of the bit output
  };
  const Case cases[] = {
      {BRD_KORMAN, 13, {{8, 1}, {13, 0x4F}}},         // shadow
      {BRD_SELWIN, 1, {{1, 0x4F}}},                   // shadow
      {BRD_TORNEL, 1, {{1, 0x4F}}},                   // shadow
      {BRD_KORVA, 3, {{3, 0x4F}}},                    // shadow of port 0
      {BRD_ARGOLA, 13, {{8, 1}, {8, 1}, {13, 0x70}}}, // what the port reads
      {BRD_KORSIL, 5, {{5, 0x70}}},                   // what the port reads
      {BRD_JANTOR, 17, {{22, 0x80 + 16 + 12 + 1}}},   // one bit command
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    board(c.type);
    // Starts from an empty shadow, so whatever it holds at the bit output comes from the byte
    // output below.
    std::memset(brd::board_info(0)->DioShadow, 0, sizeof BoardInfo{}.DioShadow);
    BRDDIOPARAMS dio = params(1, 0x0F);
    ASSERT_EQ(command(BRDCMD_DIOOUTPUTBYTE, &dio), 0);
    // Scripted after the byte output, because otherwise the port would read back the 0x0F just
    // written.
    regs().script(c.offset, {0x30});
    // Drops the byte output's own writes, leaving those of the bit output.
    clear();
    dio = params(1, 1, 6);
    ASSERT_EQ(command(BRDCMD_DIOOUTPUTBIT, &dio), 0);
    EXPECT_EQ(written(), c.bit_writes);
  }
}

TEST_F(Dio, BitNumbersAboveSevenChangeNothingAndReadZero) {
  board(BRD_KORMAN);
  BRDDIOPARAMS dio = params(1, 0x0F);
  ASSERT_EQ(command(BRDCMD_DIOOUTPUTBYTE, &dio), 0);
  clear();
  dio = params(1, 1, 9);
  ASSERT_EQ(command(BRDCMD_DIOOUTPUTBIT, &dio), 0);
  EXPECT_EQ(written(), (Writes{{8, 1}, {13, 0x0F}})); // rewritten unchanged
  // All bits read as 1, so the 0 returned for bit 8 comes from the bit number and not from the
  // port.
  regs().script(13, {0xFF});
  dio = params(1, 0, 8);
  ASSERT_EQ(command(BRDCMD_DIOINPUTBIT, &dio), 0);
  EXPECT_EQ(dio.Value, 0);
  // Bit 7 is the highest valid number. The result is 1, not the mask 0x80.
  regs().script(13, {0x80});
  dio = params(1, 0, 7);
  ASSERT_EQ(command(BRDCMD_DIOINPUTBIT, &dio), 0);
  EXPECT_EQ(dio.Value, 1);

  board(BRD_JANTOR); // a bit number above 7 would name the next port: nothing is sent
  clear();
  dio = params(1, 1, 8);
  ASSERT_EQ(command(BRDCMD_DIOOUTPUTBIT, &dio), 0);
  EXPECT_TRUE(written().empty());
}

TEST_F(Dio, FifoPortsAreOnPage1AndOnlyTheArgolaHasAFourth) {
  board(BRD_KORMAN);
  // The same parameters serve both boards: port 3 is refused on the first and written on the
  // second.
  BRDDIOPARAMS dio = params(3, 1);
  expect_error(command(BRDCMD_DIOOUTPUTBYTE, &dio), 5, "INVALID PORT SPECIFIED");
  expect_error(command(BRDCMD_DIOINPUTBIT, &dio), 5, "INVALID PORT SPECIFIED");
  board(BRD_ARGOLA);
  clear();
  ASSERT_EQ(command(BRDCMD_DIOOUTPUTBYTE, &dio), 0);
  // Page 1 is selected first, then port 3 is written at offset 12 + 3 = 15.
  EXPECT_EQ(written(), (Writes{{8, 1}, {15, 1}}));
  EXPECT_EQ(brd::board_info(0)->DioShadow[3], 1);
  dio = params(4);
  expect_error(command(BRDCMD_DIOOUTPUTBIT, &dio), 5, "INVALID PORT SPECIFIED");
}

TEST_F(Dio, FifoConfigurationLeavesPage0ExceptOnTheRufel) {
  uint8_t config[1] = {0x80};
  board(BRD_KORMAN);
  ASSERT_EQ(command(BRDCMD_DIOSETCONFIG, config), 0);
  // The last write puts the page register back to 0. On BRD_RUFEL below it is missing, so page 1
  // stays selected there.
  EXPECT_EQ(written(), (Writes{{8, 1}, {8, 1}, {15, 0x80}, {8, 0}}));
  board(BRD_RUFEL);
  clear();
  ASSERT_EQ(command(BRDCMD_DIOSETCONFIG, config), 0);
  EXPECT_EQ(written(), (Writes{{8, 1}, {15, 0x80}}));
}

TEST_F(Dio, AuxiliaryLinesOfferFourInputBits) {
  board(BRD_KORMANI);
  // All eight bits are set, but the input byte returns only the lower four, 0x0F. The output byte
  // below is passed on whole.
  regs().set(4, 0xFF);
  BRDDIOPARAMS dio = params(2);
  ASSERT_EQ(command(BRDCMD_KORMANDIOINPUTBYTE, &dio), 0);
  EXPECT_EQ(dio.Value, 0x0F);
  dio = params(0, 0xC3);
  ASSERT_EQ(command(BRDCMD_KORMANDIOOUTPUTBYTE, &dio), 0);
  EXPECT_EQ(regs().value(1), 0xC3u);
  dio = params(3);
  expect_error(command(BRDCMD_KORMANDIOINPUTBYTE, &dio), 5, "INVALID PORT SPECIFIED");
  board(BRD_RUFEL);
  // The parameters still name the invalid port 3, yet the answer is error 4: on this type the
  // command is refused whatever the port.
  expect_error(command(BRDCMD_KORMANDIOINPUTBYTE, &dio), 4, "OPERATION NOT SUPPORTED BY SOFTWARE");
}

TEST_F(Dio, QuillaConfigurationSelector) {
  board(BRD_QUILLA);
  // Byte 0 selects the target and byte 1 is the value. ID 0 passes the value unchanged to the
  // board's offset 11.
  uint8_t own[2] = {0, 0x92};
  ASSERT_EQ(command(BRDCMD_DIOSETCONFIG, own), 0);
  EXPECT_EQ(written(), (Writes{{11, 0x92}}));
  chipset_->set(2, 0x03); // 0x7A: both on-board ports inputs
  // ID 2 stands for bit 1 of 0x7A, and a value of 1 makes the port an output by clearing that bit:
  // 0x03 becomes 0x01, leaving the other port an input.
  uint8_t second_output[2] = {2, 1};
  ASSERT_EQ(command(BRDCMD_DIOSETCONFIG, second_output), 0);
  EXPECT_EQ(chipset_->value(2), 0x01u); // bit 1 cleared
  uint8_t bad[2] = {3, 0};
  expect_error(command(BRDCMD_DIOSETCONFIG, bad), 5,
               "Invalid Port ID. For Quilla only ID 0,1 or 2 can be used");
  expect_error(command(BRDCMD_DIOSETCONFIG, nullptr), 5, "Configuration Array can not be NULL!!");
}

// Type 40: IDs 1 and 2 set the direction of the chipset's ports; a port's output byte
// is kept in the shadow of its own number, although ports 1 and 2 share an address.
TEST_F(Dio, Type40ConfiguresTheChipsetPortsOnly) {
  board(40);
  chipset_->set(2, 0x00); // 0x7A: both ports outputs
  // A value of 0 makes the port an input, which sets its bit: ID 1 turns 0x00 into 0x01.
  uint8_t first_input[2] = {1, 0};
  ASSERT_EQ(command(BRDCMD_DIOSETCONFIG, first_input), 0);
  EXPECT_EQ(chipset_->value(2), 0x01u); // bit 0 set
  EXPECT_EQ(regs().writes(), (std::vector<sim::RegisterFile::Access>{}));
  // ID 0, which BRD_QUILLA accepts, is refused here with a text different from the one for ID 3.
  uint8_t none[2] = {0, 1};
  expect_error(command(BRDCMD_DIOSETCONFIG, none), 5,
               "Invalid Port ID. For QUILLAZ only ID 1 or 2 can be used.");
  uint8_t bad[2] = {3, 1};
  expect_error(command(BRDCMD_DIOSETCONFIG, bad), 5,
               "Invalid Port ID. For QUILLAZ only ID 0,1 or 2 can be used");
  expect_error(command(BRDCMD_DIOSETCONFIG, nullptr), 5, "Configuration Array can not be NULL!!");

  BRDDIOPARAMS dio = params(2, 0x3C);
  ASSERT_EQ(command(BRDCMD_DIOOUTPUTBYTE, &dio), 0);
  // Port 2 is at 0x79, offset 1 of the chipset's register file.
  EXPECT_EQ(chipset_->value(1), 0x3Cu);
  EXPECT_EQ(brd::board_info(0)->DioShadow[2], 0x3C);
  EXPECT_EQ(brd::board_info(0)->DioShadow[1], 0);
  dio = params(1, 1, 0);
  ASSERT_EQ(command(BRDCMD_DIOOUTPUTBIT, &dio), 0);
  // Port 1's shadow is still 0, so setting bit 0 writes 0x01 and replaces the 0x3C at the shared
  // address. Port 2's shadow keeps 0x3C, so it no longer matches what the address holds.
  EXPECT_EQ(chipset_->value(1), 0x01u); // from port 1's own shadow
  EXPECT_EQ(brd::board_info(0)->DioShadow[2], 0x3C);
}

TEST_F(Dio, KorsilRelaysAreTheBitsOfOffset3) {
  board(BRD_KORSIL);
  regs().set(3, 0x81);
  // The port field carries the relay number. Relay 2 is bit 2, so 0x81 becomes 0x85 and the relays
  // already on stay on.
  BRDDIOPARAMS dio = params(2, 1);
  ASSERT_EQ(command(BRDCMD_SETRELAY, &dio), 0);
  EXPECT_EQ(regs().value(3), 0x85u);
  // Relay 7 is the top bit of 0x85, returned as 1.
  dio = params(7);
  ASSERT_EQ(command(BRDCMD_GETRELAY, &dio), 0);
  EXPECT_EQ(dio.Value, 1);
  // The multi commands handle all eight relays as one byte, so 0x3C replaces the earlier 0x85
  // completely.
  dio = params(0, 0x3C);
  ASSERT_EQ(command(BRDCMD_SETRELAYMULTI, &dio), 0);
  ASSERT_EQ(command(BRDCMD_GETRELAYMULTI, &dio), 0);
  EXPECT_EQ(dio.Value, 0x3C);
}

} // namespace

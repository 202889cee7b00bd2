// paged_cal_test.cpp - the TAVOR and PELLAR calibration exports against the model: the
// calibration multiplexer register by register, the checks of the four calibration
// records in their order (nothing touched before the last passes), and the tolerance in
// whole LSB.
#include "core/progress.h"
#include "direct/direct_cal.h"
#include "direct_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace brdtest {
namespace {

using sim::DirectBoard;

class PagedCal : public DirectTest {
protected:
  // The log is emptied after the board is created, so the tests see the traffic of the calibration
  // calls alone. It also sets model_, which expect_refused() needs.
  BoardInfo *board(bool pellar) {
    BoardInfo *b = pellar ? DirectTest::pellar(&model_) : tavor(&model_);
    model_->clear_log();
    model_->keep_log(true);
    return b;
  }
  // The log is not cleared between calls, so a register touched by an earlier refused call fails
  // here as well. Use it only while no successful operation has been logged since the last clear.
  // Every refusal checked this way returns code 5.
  void expect_refused(BRDERROR rc, const char *text) {
    EXPECT_EQ(rc, 5);
    EXPECT_STREQ(brd::last_error_text(), text);
    EXPECT_TRUE(model_->log().empty()) << text; // refused before any register
  }
  DirectBoard *model_ = nullptr;
};

TEST_F(PagedCal, CalMuxSwitchesOnWithPolarityAndTheChannelRange) {
  for (bool pellar : {false, true}) {
    BoardInfo *b = board(pellar);
    // Both exports take the same record type, so one pointer serves for either and the loop
    // differs only in what it expects at the end.
    auto set = pellar ? PELLARSetCalMux : TAVORSetCalMux;
    TAVORCALMUX on{1, 1, 3};
    ASSERT_EQ(set(b, &on), 0);
    // Reads of register 3 on page 0 are taken out because their number is not part of what is
    // checked. The rest has to match exactly, in order.
    std::vector<Reg> regs = without(regs_of(*model_), Rd(0, 3));
    EXPECT_EQ(regs, (std::vector<Reg>{Pg(0, 5), Wr(5, 7, 3), Pg(5, 0), Wr(0, 2, 0x33)}));
    model_->clear_log();
    // Polarity and channel are still set, but with Enable 0 they have no effect: register 7 of
    // page 5 gets 0, and register 2 of page 0 is not written at all.
    TAVORCALMUX off{0, 1, 3};
    ASSERT_EQ(set(b, &off), 0);
    // PELLAR ends on page 0; TAVOR leaves page 5 selected.
    std::vector<Reg> want{Pg(0, 5), Wr(5, 7, 0)};
    if (pellar) want.push_back(Pg(5, 0));
    EXPECT_EQ(regs_of(*model_), want);
    EXPECT_EQ(model_->page(), pellar ? 0 : 5);
    // Each pass opens a board of its own, so this one is freed before the next is created.
    ASSERT_EQ(TAVORFreeBoard(b->Config.Handle), 0);
  }
}

TEST_F(PagedCal, CalMuxChecksItsFieldsInOrder) {
  BoardInfo *b = board(false);
  struct Case {
    TAVORCALMUX mux;
    const char *text;
  };
  // Each of the first three cases has a single fault at the edge of a range. The last has all
  // three fields wrong and reports Enable, which shows that this check comes first.
  static const Case kCases[] = {
      {{2, 0, 0}, "Invalid Enable value specified. The valid values are 0-1"},
      {{1, -1, 0}, "Invalid Polarity value specified. The valid values are 0-1"},
      {{1, 0, 8}, "Invalid Channel value specified. The valid values are 0-7"},
      {{9, 9, 9}, "Invalid Enable value specified. The valid values are 0-1"},
  };
  for (const Case &c : kCases) {
    TAVORCALMUX m = c.mux;
    expect_refused(TAVORSetCalMux(b, &m), c.text);
  }
  // With both pointers null the board is the one reported. With a board present, the text names
  // the record after the export that was called.
  expect_refused(TAVORSetCalMux(nullptr, nullptr), "BoardInfo POINTER IS NULL");
  expect_refused(TAVORSetCalMux(b, nullptr), "TAVORCALMUX POINTER IS NULL");
  expect_refused(PELLARSetCalMux(b, nullptr), "PELLARCALMUX POINTER IS NULL");
}

TEST_F(PagedCal, AdCalibrationChecksItsRecordInOrder) {
  BoardInfo *b = board(true);
  float errors[8] = {};
  struct Case {
    int32_t range, boot_set, boot_range, express;
    bool verify;
    const char *text;
  };
  // Later fields may only be wrong once the earlier ones pass. BootRange 8 needs BootSet 1 to be
  // looked at, and the Express case has the highest valid BootRange, 7, in front of it. The verify
  // flag picks the export, so the range check is seen in both.
  static const Case kCases[] = {
      {-2, 0, 0, 0, false,
       "Invalid Range value specified!.The valid values are 0-7 for single range or -1 for all "
       "ranges "},
      {8, 0, 0, 0, true,
       "Invalid Range value specified!.The valid values are 0-7 for single range or -1 for all "
       "ranges "},
      {0, 2, 0, 0, false, "Invalid BootSet value specified!.The valid values are 0-1"},
      {0, 1, 8, 0, false, "Invalid BootRange value specified!.The valid values are 0-7"},
      {0, 1, 7, 2, false, "Invalid Express value specified!.The valid values are 0-1"},
  };
  for (const Case &c : kCases) {
    TAVORADCAL r{};
    r.Range = c.range;
    r.BootSet = c.boot_set;
    r.BootRange = c.boot_range;
    r.Express = c.express;
    // Both arrays are given so that a null pointer cannot be the reason for the refusal.
    r.OffsetErrors = r.FullScaleErrors = errors;
    expect_refused(c.verify ? PELLARADCalVerify(b, &r) : PELLARADAutoCal(b, &r), c.text);
  }
  // BootSet is 0, so 99 passes and Express is what the automatic calibration reports. The verify
  // gets past both values and stops at the missing arrays, full scale before offset.
  TAVORADCAL r{};
  r.BootRange = 99; // not looked at without BootSet
  r.Express = 5;
  expect_refused(PELLARADAutoCal(b, &r), "Invalid Express value specified!.The valid values are 0-1");
  expect_refused(PELLARADCalVerify(b, &r), "FullScaleErrors pointer can not be null!");
  r.FullScaleErrors = errors;
  expect_refused(PELLARADCalVerify(b, &r), "OffsetErrors pointer can not be null!");
  expect_refused(PELLARADAutoCal(nullptr, &r), "ARGUMENT CANNOT BE NULL!");
  expect_refused(PELLARADAutoCal(b, nullptr), "PELLARADCAL pointer can not be null!");
  // The presence flags are the model's: a TAVOR of its own for the TAVOR text.
  BoardInfo *t = tavor(&model_, 0x200);
  model_->clear_log();
  expect_refused(TAVORADCalVerify(t, nullptr), "TAVORADCAL pointer can not be null!");
}

TEST_F(PagedCal, DaCalibrationChecksItsRecordInOrder) {
  BoardInfo *b = board(true);
  float errors[32] = {};
  // A record that passes every check. ChannelB has to be set to 4 because the zero from the
  // initialisation lies outside group B's 4-7, while zero is valid for ChannelA.
  auto valid = [&] {
    PELLARDACALPARAMS p{};
    p.OffsetErrorsA = p.OffsetErrorsB = p.FullScaleErrorsA = p.FullScaleErrorsB = errors;
    p.ChannelB = 4;
    return p;
  };
  struct Case {
    void (*change)(PELLARDACALPARAMS &);
    // True where the verify is expected to refuse the record with the same text; the other cases
    // are tried on the automatic calibration only.
    bool verify_too;
    const char *text;
  };
  // The rows follow the order of the checks. A boot range counts only with its boot set at 1, so
  // those two rows set both. The lambdas capture nothing, which lets them be stored as plain
  // function pointers.
  static const Case kCases[] = {
      {[](PELLARDACALPARAMS &p) { p.Range = 4; }, true,
       "Invalid Range value specified!.The valid values are 0-3 and 5-7 for single range or -1 "
       "for all ranges "},
      {[](PELLARDACALPARAMS &p) { p.Range = -2; }, true,
       "Invalid Range value specified!.The valid values are 0-3 and 5-7 for single range or -1 "
       "for all ranges "},
      {[](PELLARDACALPARAMS &p) { p.ChannelA = 4; }, false,
       "Invalid channel value specified for Group - A!.The valid values are 0-3"},
      {[](PELLARDACALPARAMS &p) { p.ChannelB = 3; }, false,
       "Invalid channel value specified for Group - B!.The valid values are 4-7"},
      {[](PELLARDACALPARAMS &p) { p.BootSetA = 2; }, false,
       "Invalid BootSetA value specified!.The valid values are 0-1 "},
      {[](PELLARDACALPARAMS &p) { p.BootSetB = -1; }, false,
       "Invalid BootSetB value specified!.The valid values are 0-1 "},
      {[](PELLARDACALPARAMS &p) { p.BootSetA = 1, p.BootRangeA = 4; }, false,
       "Invalid BootRangeA value specified!.The valid values are 0-3 and 5-7 "},
      {[](PELLARDACALPARAMS &p) { p.BootSetB = 1, p.BootRangeB = 8; }, false,
       "Invalid BootRangeB value specified!.The valid values are 0-3 and 5-7 "},
      {[](PELLARDACALPARAMS &p) { p.OffsetErrorsA = nullptr; }, true,
       "OffsetErrorsA pointer can not be null!"},
      {[](PELLARDACALPARAMS &p) { p.OffsetErrorsB = nullptr; }, true,
       "OffsetErrorsB pointer can not be null!"},
      {[](PELLARDACALPARAMS &p) { p.FullScaleErrorsA = nullptr; }, true,
       "FullScaleErrorsA pointer can not be null!"},
      {[](PELLARDACALPARAMS &p) { p.FullScaleErrorsB = nullptr; }, true,
       "FullScaleErrorsB pointer can not be null!"},
      {[](PELLARDACALPARAMS &p) { p.Express = 2; }, false,
       "Invalid Express value specified!.The valid values are 0-1 "},
  };
  for (const Case &c : kCases) {
    // Built anew for each row, so one row's change does not reach the next.
    PELLARDACALPARAMS p = valid();
    c.change(p);
    expect_refused(PELLARDAAutoCal(b, &p), c.text);
    if (c.verify_too) expect_refused(PELLARDACalVerify(b, &p), c.text);
  }
  PELLARDACALPARAMS p = valid();
  expect_refused(PELLARDAAutoCal(nullptr, &p), "BoardInfo pointer can not be null!");
  expect_refused(PELLARDACalVerify(b, nullptr), "PELLARDACALPARAMS pointer can not be null!");
}

TEST_F(PagedCal, ConvertersNotFittedAreTheFirstCheck) {
  BoardInfo *b = DirectTest::pellar(&model_, kBase, tavor_config(false, false));
  model_->clear_log();
  model_->keep_log(true);
  // Null board and null record give 3 and not 5, so the converter is looked for before any
  // argument. The text read afterwards is that of the last call.
  EXPECT_EQ(PELLARADAutoCal(nullptr, nullptr), 3);
  EXPECT_STREQ(brd::last_error_text(), "A/D converter is not present in this board");
  EXPECT_EQ(PELLARADCalVerify(b, nullptr), 3);
  EXPECT_EQ(PELLARDAAutoCal(nullptr, nullptr), 3);
  EXPECT_STREQ(brd::last_error_text(), "D/A converter is not present in this board");
  EXPECT_EQ(PELLARDACalVerify(b, nullptr), 3);
  EXPECT_TRUE(model_->log().empty());
}

// Every measured point of a verify is one progress step, from 0 to the count.
TEST_F(PagedCal, VerifiesReportTheirProgressPointByPoint) {
  // The reports go to a directory of the test's own, made the current one.
  char dir[] = "/tmp/brdcal_progress_XXXXXX";
  // mkdtemp replaces the six X in place, which is why the name is a writable array and not a
  // literal.
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  BoardInfo *b = board(true);
  struct Heard {
    int operation, step, steps;
  };
  // Static, because the progress function is a plain function pointer and its lambda cannot
  // capture a local. It is cleared since it would keep its contents if the test ran again in the
  // same process.
  static std::vector<Heard> heard;
  heard.clear();
  brd::set_progress_function(
      [](int operation, int step, int steps, void *) { heard.push_back({operation, step, steps}); },
      nullptr);
  float errors[128] = {};
  TAVORADCAL c{};
  c.Range = 3;
  c.OffsetErrors = c.FullScaleErrors = errors;
  ::testing::internal::CaptureStdout(); // the verify's console lines
  // The calls up to the clean-up use EXPECT, not ASSERT: an early return would leave the progress
  // function installed, the output captured and the current directory changed.
  EXPECT_EQ(PELLARADCalVerify(b, &c), 0);
  PELLARDACALPARAMS p{};
  p.Range = 2;
  p.OffsetErrorsA = p.OffsetErrorsB = p.FullScaleErrorsA = p.FullScaleErrorsB = errors;
  EXPECT_EQ(PELLARDACalVerify(b, &p), 0);
  ::testing::internal::GetCapturedStdout();
  brd::set_progress_function(nullptr, nullptr);
  // The old directory is made current again before the temporary one is deleted, so the process
  // does not sit in a removed directory.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  // A verify reports step 0 and then each point, one report more than its count: 2 points give 3
  // reports for the single A/D range, and 8 outputs give 9 for the D/A.
  ASSERT_EQ(heard.size(), 3u + 9u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(heard[k].operation, 2); // A/D verify
    EXPECT_EQ(heard[k].step, k);
    EXPECT_EQ(heard[k].steps, 2);
  }
  // The D/A reports follow the three of the A/D verify in the same list, hence the offset of 3.
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(heard[3 + k].operation, 4); // D/A verify: one step per output
    EXPECT_EQ(heard[3 + k].step, k);
    EXPECT_EQ(heard[3 + k].steps, 8);
  }
}

// Zero selects the default passed as the second argument. Other values lose their fraction towards
// zero, so 2.9 gives 2, -3.5 gives -3, and 0.4 gives 0 and not the default. Converting 1e20,
// infinity or NaN to int is undefined in C++, so these have to come out as 65536 instead.
TEST(CalTolerance, IsTheWholeNumberOfLsbAndNeverUndefined) {
  struct Case {
    float value;
    int otherwise, whole;
  };
  static const Case kCases[] = {
      {0.0f, 2, 2}, {0.0f, 4, 4}, {2.9f, 2, 2}, {-3.5f, 2, -3}, {0.4f, 2, 0},
      {1e20f, 2, 65536}, {NAN, 2, 65536}, {INFINITY, 4, 65536},
  };
  for (const Case &c : kCases)
    EXPECT_EQ(brd::direct::cal::whole_tolerance(c.value, c.otherwise), c.whole) << c.value;
}

} // namespace
} // namespace brdtest

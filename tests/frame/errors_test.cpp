// errors_test.cpp - the generic error table and the last-error record.
#include "core/errors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Writes what brdGetLastError gives and ends the process.
[[noreturn]] void report_last_error() {
  BRDLASTERROR last{99, nullptr};
  BRDERROR rc = brdGetLastError(&last);
  const char *text = last.Text; // the record is packed
  std::fprintf(stderr, "rc %d code %d text [%s]", rc, last.Code, text ? text : "(null)");
  std::_Exit(0);
}

// The record as the library loads it, read in a process of its own: any test that ran
// before in this one may have recorded an error. The "threadsafe" style runs this test
// again in a new process of the program, where nothing else has run.
TEST(LastError, StartsEmpty) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(report_last_error(), ::testing::ExitedWithCode(0), "^rc 0 code 0 text \\[\\]$");
}

TEST(ErrorString, WholeTable) {
  static const struct {
    int code;
    const char *text;
  } cases[] = {
      {0, "NO ERRORS REPORTED"},
      {1, "HARDWARE FAILURE"},
      {2, "SOFTWARE FAILURE"},
      {3, "OPERATION NOT SUPPORTED BY HARDWARE"},
      {4, "OPERATION NOT SUPPORTED BY SOFTWARE"},
      {5, "INVALID PARAMETER"},
      {6, "ALTERNATE INTERRUPT OPERATION IN PROGRESS"},
      {7, "NO INTERRUPT OPERATION IN PROGRESS"},
      {8, "POINTER + SIZE OF DATA OVERRUN BUFFER"},
      {9, "UNKNOWN ERROR"},
      {10, "OPERATION ALREADY PAUSED"},
      {11, "AM9513A COUNTER FUNCTION OVERFLOWED OR BUFFER OVERFLOW"},
      {12, "INVALID FUNCTION FOR SELECTED BOARD"},
      {13, "LIBRARY HEADER VERSION MISMATCH"},
      {14, "INVALID BOARD TYPE SPECIFIED"},
      {15, "MAXIMUM NUMBER OF BOARDS REACHED"},
      {16, "ATTEMPT TO ACQUIRE BOARD TIMED OUT"},
      {17, "INVALID WINDRIVER HANDLE RETURNED"},
      {18, "INVALID WINDRIVER VERSION"},
      {19, "WINDRIVER BOARD INITIALIZATION FAILURE"},
      {20, "OPERATION TIMED OUT"},
      {21, "KERNEL PLUGIN INITIALIZATION FAILURE"},
      {22, "THREAD INITIALIZATION FAILURE"},
      {23, "UNKNOWN ERROR"},
      {100, "UNKNOWN ERROR"},
      {255, "UNKNOWN ERROR"},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(brdGetErrorString(static_cast<BRDERROR>(c.code)), c.text) << c.code;
}

TEST(ErrorString, SharesOneBufferAndLeavesLastErrorAlone) {
  brd::set_error(5, "ARGUMENT CANNOT BE NULL!");
  char *first = brdGetErrorString(5);
  EXPECT_STREQ(first, "INVALID PARAMETER");
  char *second = brdGetErrorString(0);
  EXPECT_EQ(first, second); // each call overwrites the previous text
  EXPECT_STREQ(first, "NO ERRORS REPORTED");
  BRDLASTERROR last;
  brdGetLastError(&last);
  EXPECT_EQ(last.Code, 5);
  EXPECT_STREQ(last.Text, "ARGUMENT CANNOT BE NULL!");
}

TEST(LastError, SetErrorReturnsCodeAndTheTextPointerFollowsLaterFailures) {
  EXPECT_EQ(brd::set_error(20, "WAIT BIT TIMED OUT"), 20);
  BRDLASTERROR last;
  ASSERT_EQ(brdGetLastError(&last), 0);
  EXPECT_EQ(last.Code, 20);
  EXPECT_STREQ(last.Text, "WAIT BIT TIMED OUT");
  brd::set_error(1, "HARDWARE FAILURE");
  EXPECT_STREQ(last.Text, "HARDWARE FAILURE"); // same buffer, new text
}

TEST(LastError, LongTextIsCutAt149) {
  std::string long_text(200, 'x');
  long_text[148] = 'y';
  long_text[149] = 'z';
  brd::set_error(5, long_text.c_str());
  BRDLASTERROR last;
  brdGetLastError(&last);
  EXPECT_EQ(std::string(last.Text), std::string(148, 'x') + "y");
}

TEST(LastError, FormattedText) {
  brd::set_error_fmt(5, "FIFO DEPTH MUST BE LESS THAN %d", 2048);
  EXPECT_STREQ(brd::last_error_text(), "FIFO DEPTH MUST BE LESS THAN 2048");
}

TEST(LastError, NullRecordRefused) {
  brd::set_error(1, "HARDWARE FAILURE");
  EXPECT_EQ(brdGetLastError(nullptr), 5);
  EXPECT_EQ(brd::last_error_code(), 5);
  EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!");
}

} // namespace

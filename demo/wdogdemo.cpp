// wdogdemo.cpp - the watchdog demo: drives the watchdog timer of a single-board
// computer by writing its register block itself, through a raw board at 0x500.
#include "brdlib.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kPageRegister = 0x50C;
constexpr uint32_t kCounter0 = 0x500; // bits 0-7, 8-15, 16-23 at 0x500..0x502
constexpr uint32_t kCounter1 = 0x504; // at 0x504..0x506
constexpr uint32_t kControl = 0x518;  // 0 stops the watchdog, 2 starts it
constexpr uint32_t kReload = 0x50D;
constexpr uint8_t kRawBoard = 127;

BRDINITPARAMS g_params;
BRDHANDLE g_handle;
BRDLASTERROR g_last_error;
char g_line[20];
int32_t g_counter0;
int32_t g_counter1;

void report(const char *format) {
  brdGetLastError(&g_last_error);
  std::fprintf(stderr, format, brdGetErrorString(g_last_error.Code), g_last_error.Text);
}

void prompt(const char *text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Every register write is preceded by the page pair.
void write_register(uint32_t port, uint32_t value) {
  brdOutp(kPageRegister, 0x80);
  brdOutp(kPageRegister, 0x86);
  brdOutp(port, value);
}

void read_counter(const char *text, int32_t *counter) {
  prompt(text);
  // At the end of input the buffer keeps the previous line.
  if (!std::fgets(g_line, sizeof g_line, stdin)) std::clearerr(stdin);
  if (g_line[0] == '\n')
    *counter = 60;
  else
    std::sscanf(g_line, "%d", counter); // nothing parsed: the counter keeps its value
  // Any value is taken; only its low 24 bits reach the board, so wrap instead of overflow.
  *counter = static_cast<int32_t>(static_cast<uint32_t>(*counter) * 1000u);
}

void write_counter(uint32_t port, int32_t counter) {
  uint32_t value = static_cast<uint32_t>(counter);
  write_register(port, value & 0xFF);
  write_register(port + 1, (value >> 8) & 0xFF);
  write_register(port + 2, (value >> 16) & 0xFF);
}

void set_counters() {
  read_counter("\nEnter value for counter 0(maximum of 1024 seconds,minimum-5 Default-60):",
               &g_counter0);
  read_counter("Enter value for counter 1(maximum of 1024 seconds,minimum-5 Default-60):",
               &g_counter1);
  write_counter(kCounter0, g_counter0);
  write_counter(kCounter1, g_counter1);
}

void wait_key(const char *text) {
  prompt(text);
  std::getchar();
}

} // namespace

int main() {
  // The dialogue is the demo's own: the library's notes on why no board can be reached
  // stay back unless the user asks for them (BRDLIB_QUIET=0).
  setenv("BRDLIB_QUIET", "1", 0);
  if (brdInit(BRDLIB_HEADER_VERSION)) {
    report("brdInit error: %s %s\n");
    return 0;
  }
  g_params.BaseAddress = 0x500;
  if (brdInitBoard(kRawBoard, &g_params, &g_handle)) {
    report("brdInitBoard error: %s %s\n");
    return 0;
  }
  prompt("\nMirada III Watch Dog Timer Demo");
  write_register(kControl, 0);
  set_counters();

  wait_key("\nPress any to key to start the watch dog timer");
  write_register(kControl, 2);

  wait_key("\nPress any to key to reload the counters");
  prompt("Inside Reload\n");
  write_register(kReload, 1);

  wait_key("\nPress any to key to stop the watch dog timer");
  write_register(kControl, 0);

  brdFree();
  prompt("\nMirada III Watch Dog Timer Demo Completed");
  return 0;
}

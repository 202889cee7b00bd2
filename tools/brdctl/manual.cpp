// manual.cpp - `brdctl help`: the manual page.
#include "commands.h"

#include <cstdio>

namespace brdctl {

// Holds the whole manual page as one string literal and registers the subcommand that prints it.
// Nothing in the text is generated from the option definitions or the library's constants:
// defaults, limits such as 2048 samples, type codes and the exit statuses 4, 5, 11 and 130 are
// typed by hand. A change to a command's options or behaviour therefore needs a matching edit
// here. The raw literal ends only at its MAN delimiter, so quotes, parentheses and line breaks in
// the page need no escapes. The text starts right after the opening parenthesis, which keeps a
// blank line from heading the output.
const char *const kManual =
    R"MAN(BRDCTL(1)                        brdlib tools                        BRDCTL(1)

NAME
    brdctl - list, probe and exercise PC/104 boards through brdlib

SYNOPSIS
    brdctl [--sim FILE] COMMAND [OPTIONS]
    brdctl COMMAND --help

DESCRIPTION
    brdctl drives every board type that brdlib drives, through the library's
    public calls. Each command opens the library, initialises the board named by
    the board options, does its work and lets everything go again.

MACHINE
    By default the library drives the real ports (BRDLIB_PLATFORM=native).
    --sim FILE runs on the simulated machine that FILE describes, the same as
    BRDLIB_PLATFORM=sim BRDLIB_SIM_MACHINE=FILE, and on its virtual clock
    (BRDLIB_SIM_CLOCK=virtual): waits, time-outs and settling cost no wall time,
    so a calibration takes seconds, not minutes. acquire is the exception: it
    promises scans paced in real time, so with --sim it keeps the wall clock and
    its progress bar shows the real rate. A BRDLIB_SIM_CLOCK the user sets (real
    or virtual) holds for every command; BRDLIB_SIM_CLOCK=virtual makes a long
    acquisition take no wall time. BRDLIB_SIM_TRACE=1 works as for any program
    linked with the library.

BOARD OPTIONS
    -t, --type TYPE     type code or macro name: 12, KORMAN or BRD_KORMAN
    -b, --base ADDR     base I/O address, 0x300
    -i, --irq N         interrupt level
    --slot N            a PCI card's slot (brdPCIInitBoard instead of brdInitBoard)
    --setting OFF=VAL   a byte of the initialisation block (repeatable)

DIRECT BOARDS
    TAVOR and PELLAR are driven through their own exports (TAVOR..., PELLAR...):
    -t TAVOR or -t PELLAR (BRD_PELLAR, 41: both initialise as type 41, which
    names PELLAR). probe prints the initialisation's information record; ad
    takes --range as the range index (polarity x 4 + gain: 0 is +-10 V, 4 is
    0-10 V); da takes --code; dio, counter (eight 32-bit counters), eeprom and
    acquire work as below. acquire paces the scans with counter 0 and uses the
    board's interrupt acquisition (--depth: samples per interrupt, whole scans,
    at most 2048; by default at most 256, whole scans dividing the acquisition);
    its bar shows no overflow count, which the boards' status does not give.
    calibrate runs TAVOR's and PELLAR's A/D calibration (--mode: one range 0-7)
    and PELLAR's D/A calibration, then their verifies; the boards write their
    report files into the current directory. The D/A calibration measures with
    the A/D converter and its stored values: calibrate the A/D first (on the
    simulated machine keep the EEPROM across runs with eeprom=PATH).
    watchdog answers 4: the library
    has none for these boards.

    The later direct boards work the same way, each through its own exports;
    the PCI cards are found by --slot (their base and interrupt are the ones
    the bus gave, as probe prints them), the ISA boards by --base and --irq:
      NAVIMAX --slot N   dio (ports 0-11), counter (eight)
      ZANDER --slot N    probe's identification record, dio (ports 0-5), counter
      WISPDIOQ -b ADDR   probe's identification record, dio (ports 0-5), eeprom
                         (0-255); also -t 49
      HOLTAN --slot N    ad (channels 0-7, --range 0-1 and 4-5), acquire, da
                         --code, dio (ports 0-2), counter; also -t 47
      VORINHEX -b ADDR   probe's page-7 identification, da --code (channels
                         0-15, each read back from its converter), dio (ports
                         0-5), counter (four), eeprom (0-255 written, 0-511
                         read); also -t 44
      VORINHEXB --slot N VORINHEX's PCI variant; also -t 45, or -t VORINHEX
                         with --slot
    What a board's exports lack (NAVIMAX's A/D, WISPDIOQ's counters...) answers
    4. -t NAVIMAXE (38), the code both NAVIMAX and ZANDER initialise as, answers
    4 and names the two.

COMMANDS
    types [TYPE] [--brief]
        Every type code the library knows, its macro names, how the library
        drives it, its family and the commands it accepts.
    probe
        Initialises the board and prints what the library reports: type,
        resources, presence and FPGA revision.
    ad [-c CH|LO-HI] [-n COUNT] [--range R] [--gain G] [--polarity P]
        A sample of one channel, or a scan of a range, in codes and volts.
    da -c CH (--code C | --volts V) [--polarity P] [--span V]
        Writes a D/A output.
    dio -p PORT [--bit B] [-w VALUE] [--config C]
        Reads a digital port or bit, or writes it with -w.
    counter [--rate HZ [--single N]] [--control C --data D --counter N]
        Sets the pacer's (or one counter's) rate, loads a counter, and prints
        the counters read back.
    counter --frequency [--source S] [--gate G] | --period [--timebase T]
        The AM9513 boards (MERLO, NAVILAB): the frequency of input S (1-9)
        counted over gate interval G (0-4: 1 ms to 10 s), or one period of the
        gate signal, after setting chip 1's master mode to its BCD scaler.
    eeprom -a ADDR [-w BYTE]
        Reads a byte of the board's EEPROM, or writes it with -w.
    watchdog enable|trigger|disable [--timer1 T] [--timer2 T] [--options O]
        Drives a board's watchdog timer.
    acquire -c LO-HI -r HZ (-n SCANS | -d SECONDS) -o FILE [--cycle] [-f csv|raw]
        An interrupt-driven scan paced at HZ scans per second. CSV: a header
        "time_s,chLO,...", then one line per scan, the time in seconds and
        each channel in volts. raw: the 16-bit codes, little-endian, channel
        after channel. --cycle runs the board continuously on a ring buffer and
        streams it to the file until it holds the scans asked for. A progress
        bar with the rate and the overflow count is drawn on a terminal; plain
        lines are written otherwise. Ctrl-C stops early, keeping what came in.
    plot CSV -o PNG [--width W] [--height H]
        Draws a CSV from acquire: volts over time, one trace per channel.
    calibrate [ad|da] [--mode M] [--boot B] [--da-range V]
        Runs the board's auto-calibration (every mode unless --mode), with a
        progress bar, then its verify, printing the errors of each mode.
    help
        This page.

EXIT STATUS
    0 on success; otherwise the library's error code, its text on standard
    error ("brdctl: TEXT (error N)"). A command line brdctl cannot read gives
    5, as the library's invalid parameter; an acquisition stopped by Ctrl-C
    gives 130; one whose board overflowed its FIFO gives 11 after the file is
    written.

EXAMPLES
    brdctl types --brief
    brdctl --sim demo.machine probe -t KORMAN -b 0x300
    brdctl --sim demo.machine ad -t KORMAN -b 0x300 -c 0-7
    brdctl --sim demo.machine acquire -t KORMAN -b 0x300 -i 5 -c 0-3 -r 10000 -n 5000 -o scan.csv
    brdctl plot scan.csv -o scan.png
    brdctl --sim demo.machine probe -t TAVOR -b 0x300 -i 5
    brdctl --sim demo.machine ad -t HOLTAN --slot 6 -c 0-3
    brdctl --sim demo.machine da -t VORINHEX -b 0x280 -i 5 -c 11 --code 0xBEEF
    brdctl --sim demo.machine counter -t MERLO -b 0x320 -i 3 --frequency --source 2
)MAN";

// Registers the command only; the page is printed later, when app.parse meets the word help. The
// command takes no board options and creates no Session, so the manual can be read without a
// board, a machine file or a library that initialises.
void add_help(CLI::App &app, int &status) {
  // This is an ordinary subcommand, so it satisfies the requirement of one subcommand in main. It
  // is separate from the --help flag, which CLI11 answers by throwing CallForHelp and listing the
  // options it knows, not this text.
  auto *cmd = app.add_subcommand("help", "print the manual");
  // The callback runs after add_help has returned. Capturing status by reference still works
  // because it refers to the variable in main, which outlives the parse; a reference to a local of
  // this function would dangle.
  cmd->callback([&status] {
    // fputs writes the text as it stands, so a percent sign added to the page needs no doubling,
    // as it would in a printf format. It adds no newline either; the literal ends with its own.
    // The page goes to standard output, where it can be piped to a pager, while errors go to
    // standard error.
    std::fputs(kManual, stdout);
    // main returns this value as the exit status once the parse ends without an exception.
    status = 0;
  });
}

} // namespace brdctl

// cmd_plot.cpp - `plot`: a PNG of a CSV that `acquire` wrote, one trace per channel,
// volts over time, with labelled axes and a legend.
#include "commands.h"
#include "session.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace brdctl {
namespace {

// Turns a CSV with time in its first column into a line chart written as a PNG through cairo. The
// callback registered by add_plot hands the result of read_csv straight to draw. read_csv either
// throws Failure or returns a Table with at least one channel, at least one row and value vectors
// as long as the time vector; draw relies on this when it takes front() and back() or indexes
// channels by row. Status becomes 0 only once the PNG is written, since a Failure leaves the
// callback earlier.
struct Table {
  std::vector<std::string> names;          // the channels' column names
  std::vector<double> time;                // seconds
  std::vector<std::vector<double>> values; // volts, one vector per channel
};

Table read_csv(const std::string &path) {
  std::ifstream in(path);
  if (!in) throw Failure{BRDERR_INVALID_PARAMETER, "cannot read " + path};
  Table t;
  std::string line, cell;
  if (!std::getline(in, line)) throw Failure{BRDERR_INVALID_PARAMETER, path + ": empty file"};
  std::istringstream head(line);
  // The time column's title is read and dropped, so names[c] belongs to cell c + 1 of each row.
  std::getline(head, cell, ','); // the time column
  while (std::getline(head, cell, ','))
    t.names.push_back(cell);
  if (t.names.empty()) throw Failure{BRDERR_INVALID_PARAMETER, path + ": no channel columns"};
  t.values.resize(t.names.size());
  for (int row = 2; std::getline(in, line); ++row) {
    if (line.empty()) continue;
    std::istringstream cells(line);
    std::vector<double> numbers;
    while (std::getline(cells, cell, ',')) {
      char *end = nullptr;
      double v = std::strtod(cell.c_str(), &end);
      // strtod leaves end at the start when it converts nothing. It does accept "nan" and "inf",
      // which would spoil the minimum and maximum in draw, hence isfinite. Text after the number
      // is ignored, so the carriage return of a CRLF file does no harm.
      if (end == cell.c_str() || !std::isfinite(v))
        throw Failure{BRDERR_INVALID_PARAMETER,
                      path + ":" + std::to_string(row) + ": not a number: " + cell};
      numbers.push_back(v);
    }
    // Tested before anything is appended, so a row goes in whole or not at all and the vectors
    // stay equally long.
    if (numbers.size() != t.names.size() + 1)
      throw Failure{BRDERR_INVALID_PARAMETER, path + ":" + std::to_string(row) + ": " +
                                                  std::to_string(t.names.size() + 1) +
                                                  " columns expected"};
    t.time.push_back(numbers[0]);
    for (size_t c = 0; c < t.names.size(); ++c)
      t.values[c].push_back(numbers[c + 1]);
  }
  if (t.time.empty()) throw Failure{BRDERR_INVALID_PARAMETER, path + ": no samples"};
  return t;
}

// A round step for about `ticks` divisions of `span`.
double tick_step(double span, int ticks) {
  // The result is the first of 1, 2, 5 or 10 times a power of ten that is not below span / ticks.
  // A span of 3.3 with 6 ticks gives raw 0.55 and power 0.1; 0.1, 0.2 and 0.5 are too small, so
  // the step is 1. The span must be above zero for the logarithm.
  double raw = span / ticks;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * power) return m * power;
  // Reached only if rounding in log10 or pow leaves raw just above 10 * power.
  return 10 * power;
}

struct Colour {
  double r, g, b;
};
const Colour kColours[] = {{0.12, 0.47, 0.71}, {1.0, 0.5, 0.05},  {0.17, 0.63, 0.17},
                           {0.84, 0.15, 0.16}, {0.58, 0.4, 0.74}, {0.55, 0.34, 0.29},
                           {0.89, 0.47, 0.76}, {0.5, 0.5, 0.5}};

void draw(const Table &t, const std::string &output, int width, int height) {
  // The surface is declared before the context and so outlives it; both are released when a
  // Failure is thrown too.
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t *)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
  std::unique_ptr<cairo_t, void (*)(cairo_t *)> context(cairo_create(surface.get()), cairo_destroy);
  cairo_t *cr = context.get();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  double t0 = t.time.front(), t1 = t.time.back();
  // A single row has t1 equal to t0. The one-second axis keeps the divisor in px and the span for
  // tick_step above zero.
  if (t1 <= t0) t1 = t0 + 1;
  double v0 = INFINITY, v1 = -INFINITY;
  for (const auto &channel : t.values)
    for (double v : channel) {
      v0 = std::min(v0, v);
      v1 = std::max(v1, v);
    }
  // Adds 5% of the range at each end, but at least 0.1 V, so a constant 2.5 V trace gets an axis
  // from 2.4 to 2.6 instead of a zero range.
  double pad = std::max((v1 - v0) * 0.05, 0.1);
  v0 -= pad;
  v1 += pad;

  const double left = 70, right = width - 20.0, top = 30, bottom = height - 50.0;
  auto px = [&](double time) { return left + (time - t0) / (t1 - t0) * (right - left); };
  // Cairo's y grows downwards, so higher voltages are subtracted from the bottom edge.
  auto py = [&](double volts) { return bottom - (volts - v0) / (v1 - v0) * (bottom - top); };

  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_set_line_width(cr, 1);
  char text[64];
  // Grid and tick labels.
  double ts = tick_step(t1 - t0, 8), vs = tick_step(v1 - v0, 6);
  // Starts at the first multiple of the step inside the range: t0 = 0.3 with a step of 0.5 starts
  // at 0.5. The tiny slack keeps the last tick when repeated addition overshoots t1 by a rounding
  // error.
  for (double x = std::ceil(t0 / ts) * ts; x <= t1 + ts * 1e-9; x += ts) {
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, px(x), top);
    cairo_line_to(cr, px(x), bottom);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Summed steps can miss zero by something like 1e-17, and ceil can yield -0; both are printed
    // as 0.
    std::snprintf(text, sizeof text, "%g", std::fabs(x) < ts * 1e-6 ? 0.0 : x);
    cairo_move_to(cr, px(x) - 10, bottom + 16);
    cairo_show_text(cr, text);
  }
  for (double y = std::ceil(v0 / vs) * vs; y <= v1 + vs * 1e-9; y += vs) {
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, left, py(y));
    cairo_line_to(cr, right, py(y));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    std::snprintf(text, sizeof text, "%g", std::fabs(y) < vs * 1e-6 ? 0.0 : y);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_move_to(cr, left - 6 - extents.x_advance, py(y) + 4);
    cairo_show_text(cr, text);
  }
  // Axes and their labels.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_stroke(cr);
  cairo_move_to(cr, (left + right) / 2 - 30, height - 12.0);
  cairo_show_text(cr, "time (s)");
  // Confines the quarter turn to this label; without the restore the traces would be drawn
  // rotated.
  cairo_save(cr);
  cairo_move_to(cr, 16, (top + bottom) / 2 + 30);
  cairo_rotate(cr, -M_PI / 2);
  cairo_show_text(cr, "volts (V)");
  cairo_restore(cr);

  // One trace per channel, and its name in the legend.
  cairo_set_line_width(cr, 1.5);
  for (size_t c = 0; c < t.values.size(); ++c) {
    // Colours repeat after the eighth channel.
    const Colour &k = kColours[c % std::size(kColours)];
    cairo_set_source_rgb(cr, k.r, k.g, k.b);
    for (size_t i = 0; i < t.time.size(); ++i) {
      if (i == 0)
        cairo_move_to(cr, px(t.time[i]), py(t.values[c][i]));
      else
        cairo_line_to(cr, px(t.time[i]), py(t.values[c][i]));
    }
    // One point makes no visible line, so a lone sample is drawn as a level across the whole plot.
    if (t.time.size() == 1) cairo_rel_line_to(cr, right - left, 0);
    cairo_stroke(cr);
    // The trace's colour is still set, so the coloured name is itself the legend key.
    cairo_move_to(cr, left + 10 + 60.0 * static_cast<double>(c), top - 10);
    cairo_show_text(cr, t.names[c].c_str());
  }
  cairo_surface_flush(surface.get());
  if (cairo_surface_write_to_png(surface.get(), output.c_str()) != CAIRO_STATUS_SUCCESS)
    throw Failure{BRDERR_SOFTWARE_FAILURE, "cannot write " + output};
}

// Lets cairo's and fontconfig's caches go, so that a leak checker sees only real leaks.
struct FontCaches {
  // The callback declares this object before it calls draw, so it is destroyed after draw's
  // surface and context. Cairo's reset needs that, as no cairo object may be in use then.
  ~FontCaches() {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

} // namespace

void add_plot(CLI::App &app, int &status) {
  auto *cmd = app.add_subcommand("plot", "draw a CSV from acquire as a PNG: volts over time");
  struct PlotOptions {
    std::string input, output;
    int width = 800, height = 480;
  };
  // The callback runs during parsing, after add_plot has returned, so it shares ownership of the
  // options.
  auto o = std::make_shared<PlotOptions>();
  cmd->add_option("csv", o->input, "CSV file written by acquire")->required();
  cmd->add_option("-o,--output", o->output, "PNG file to write")->required();
  cmd->add_option("--width", o->width, "width in pixels")->check(CLI::Range(200, 8000));
  cmd->add_option("--height", o->height, "height in pixels")->check(CLI::Range(150, 8000));
  cmd->callback([o, &status] {
    FontCaches caches;
    draw(read_csv(o->input), o->output, o->width, o->height);
    std::printf("plot: %s (%dx%d)\n", o->output.c_str(), o->width, o->height);
    status = 0;
  });
}

} // namespace brdctl

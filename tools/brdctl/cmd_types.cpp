// cmd_types.cpp - `types` (every type the library knows) and `probe` (one board's
// initialisation and what the library then reports of it).
#include "board_types.h"
#include "cmd_direct.h"
#include "commands.h"
#include "families.h"
#include "session.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace brdctl {

// Prints what is known of the board types and, for one board, what its initialisation reports.
// Each function only registers options and a callback, which runs later during parsing, so the
// options live on the heap and the callback shares them. `types` works from the type table and the
// direct models without opening a session, while `probe` opens one and lets direct_probe take over
// if the board is driven by its own exports.
void add_types(CLI::App &app, int &status) {
  auto *cmd = app.add_subcommand("types", "list the board types: codes, macro names, commands");
  auto type = std::make_shared<std::string>();
  auto brief = std::make_shared<bool>(false);
  cmd->add_option("type", *type, "only this type (code or macro name)");
  cmd->add_flag("--brief", *brief, "codes and macro names only");
  cmd->callback([type, brief, &status] {
    int only = -1;
    const DirectModel *model = type->empty() ? nullptr : find_direct(*type);
    if (!type->empty() && !model) only = parse_type(*type); // the library's names, open or not
    if (model && model->code) only = model->code;
    for (const TypeEntry &t : board_types()) {
      // Without a type argument neither test applies and every entry is printed. A direct model
      // with no code has no entry here, so the whole table is skipped and the loop over
      // direct_models prints its line.
      if ((only >= 0 && t.code != only) || (model && !model->code)) continue;
      const Family &family = family_of(t.code);
      const DirectModel *own = find_direct(std::to_string(t.code));
      std::string exports =
          own ? std::string(", its own exports (brdctl: -t ") + own->name + ")" : "";
      std::printf("%3u  %-28s %s%s%s%s\n", t.code, *t.macros ? t.macros : "(no macro name)", t.kind,
                  *family.name ? ", " : "", family.name, exports.c_str());
      if (*brief) continue;
      // The commands are hexadecimal codes separated by white space, which the stream extraction
      // splits.
      std::istringstream codes(t.commands);
      std::string hex, line = "     commands:";
      while (codes >> hex) {
        std::string name = command_name(static_cast<uint16_t>(std::stoul(hex, nullptr, 16)));
        // Starts a new line before a name that would take this one past 88 characters; the 1 is
        // the space in front of the name.
        if (line.size() + name.size() + 1 > 88) {
          std::printf("%s\n", line.c_str());
          line = "              ";
        }
        line += " " + name;
      }
      std::printf("%s\n", line.c_str());
    }
    // The direct models without a code of their own, which -t names by name.
    for (const DirectModel &m : direct_models())
      if (!m.code && (type->empty() || model == &m))
        std::printf("  -  %-28s direct API, initialised as type %u (brdctl: -t %s)\n", m.name,
                    m.block_type, m.name);
    status = 0;
  });
}

void add_probe(CLI::App &app, int &status) {
  struct Options {
    BoardOptions board;
  };
  auto [cmd, options] =
      board_command<Options>(app, "probe", "initialise a board and print what the library reports");
  cmd->callback([options = options, &status] {
    const BoardOptions *o = &options->board;
    Session session;
    BRDPCIINITPARAMS pci{};
    BRDHANDLE h = session.open(*o, &pci);
    if (const DirectBoard *d = session.direct()) {
      direct_probe(*d, *o);
      status = 0;
      return;
    }
    const TypeEntry *t = find_type(session.type());
    std::printf("type:        %u %s\n", session.type(), t && *t->macros ? t->macros : "");
    // A slot of 0 or more means a PCI card, whose resources are read from the block passed to
    // open. Otherwise base and irq are the values from the options.
    if (o->slot >= 0) {
      std::printf("PCI slot:    %d\n", o->slot);
      std::printf("card:        vendor 0x%04x device 0x%04x\n", pci.VendorId, pci.DeviceId);
      for (int i = 0; i < 6; ++i)
        if (pci.IoBase[i]) std::printf("I/O range %d: 0x%x\n", i, pci.IoBase[i]);
      if (pci.Interrupt[0]) std::printf("interrupt:   %u\n", pci.Interrupt[0]);
    } else {
      std::printf("base:        0x%x\n", o->base);
      std::printf("irq:         %u\n", o->irq);
    }
    std::printf("handle:      %u\n", h);
    std::printf("present:     yes (the initialisation found the board)\n");
    // 0xFFFF doubles as the mark for "no revision". It is set beforehand because the not-supported
    // error is let through below and should end in "none", while any other result goes to check.
    uint16_t rev = 0xFFFF;
    BRDERROR err = brdGetFPGARev(h, &rev);
    if (err != BRDERR_NOT_SUPPORTED_BY_SOFTWARE) check(err); // 4: a type without one
    if (rev == 0xFFFF)
      std::printf("FPGA:        none\n");
    else
      std::printf("FPGA:        revision %u (0x%02x)\n", rev, rev);
    status = 0;
  });
}

} // namespace brdctl

#!/usr/bin/env python3
"""scripts/check-includes fails on each kind of offence, planted in a small tree of its own.

Usage: check_includes_test.py PATH_TO_CHECK_INCLUDES
"""
import json
import os
import runpy
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None

# A tree that keeps the layering: one file in most rooms, each including what it may.
CLEAN = {
    "src/core/util/hexutil.h": "#pragma once\n#include <QString>\n",
    "src/core/util/savefile.h": '#pragma once\n#include "hexutil.h"\n',
    "src/core/log/logging.h": '#pragma once\n#include "util/hexutil.h"\n',
    "src/core/lang/strings.h": '#pragma once\n#include "../util/hexutil.h"\n',
    "src/core/link/framelink.h": '#pragma once\n#include "lang/strings.h"\n#include <log/logging.h>\n',
    "src/core/indication/scenstore.h": '#pragma once\n#include "lang/strings.h"\n',
    "src/core/settings/optiontable.h": '#pragma once\n#include "indication/scenstore.h"\n',
    "src/core/sound/samples.h": "#pragma once\n#include <vector>\n",
    "src/core/devices/devlist.h": '#pragma once\n#include "link/framelink.h"\n',
    "src/core/protocol/request.h": '#pragma once\n#include "link/framelink.h"\n#include "settings/optiontable.h"\n',
    "src/core/control/readercontroller.h": '#pragma once\n#include "protocol/request.h"\n#include "devices/devlist.h"\n',
    "src/core/control/readercontroller.cpp": '#include "readercontroller.h"\n#include <QObject>\n',
    "src/emulator/readeremulator.h": '#pragma once\n#include "protocol/request.h"\n',
    "src/gui/mainwindow.h": '#pragma once\n#include <QWidget>\n#include "control/readercontroller.h"\n'
    '#include "readeremulator.h"\n#include "ui_mainwindow.h"\n',
    "src/cli/cli.h": '#pragma once\n#include "control/readercontroller.h"\n',
    "src/app/tlconf.cpp": '#include "mainwindow.h"\n',
    "src/app/tlctl.cpp": '#include "cli.h"\n',
}

# Each kind of offence once: files added to (or replacing files of) the clean tree, and a
# piece of the line the script must print.
OFFENCES = [
    ("model room reaches the link by <>", {"src/core/settings/bad.h": "#include <link/framelink.h>\n"},
     "settings includes src/core/link/framelink.h (link)"),
    ("model room reaches the link by ../", {"src/core/sound/bad.h": '#include "../link/framelink.h"\n'},
     "sound includes src/core/link/framelink.h (link)"),
    ("link reaches a model room", {"src/core/link/bad.h": '#include "settings/optiontable.h"\n'},
     "link includes src/core/settings/optiontable.h"),
    ("a room below reaches control by a bare name beside it",
     {"src/core/control/clock.h": "#pragma once\n", "src/core/protocol/clock.h": '#include "control/clock.h"\n'},
     "protocol includes src/core/control/clock.h (control)"),
    ("core reaches gui by ../../", {"src/core/control/bad.cpp": '#include "../../gui/mainwindow.h"\n'},
     "control includes src/gui/mainwindow.h (gui)"),
    ("core includes a widget header", {"src/core/lang/bad.cpp": "#include <QtWidgets/QLabel>\n"},
     "includes the widget header <QtWidgets/QLabel>"),
    ("core includes a bare widget class", {"src/core/control/bad.cpp": "#include <QMessageBox>\n"},
     "includes the widget header <QMessageBox>"),
    ("emulator reaches control", {"src/emulator/bad.cpp": '#include "control/readercontroller.h"\n'},
     "emulator includes src/core/control/readercontroller.h (control)"),
    ("gui reaches cli", {"src/gui/bad.cpp": '#include "../cli/cli.h"\n'},
     "gui includes src/cli/cli.h (cli)"),
    ("circle of bare names in one room",
     {"src/core/util/a.h": '#include "b.h"\n', "src/core/util/b.h": '#include "a.h"\n'},
     "include circle: src/core/util/a.h -> src/core/util/b.h -> src/core/util/a.h"),
    ("circle between the ground rooms",
     {"src/core/util/a.h": '#include "log/logging.h"\n', "src/core/log/logging.h": '#include "util/a.h"\n'},
     "include circle:"),
    ("quoted include found nowhere", {"src/cli/bad.cpp": '#include "mainwindow.h"\n'},
     '"mainwindow.h" is found neither beside the file nor in its include folders'),
    ("file outside every room", {"src/core/extra/thing.h": "#pragma once\n"},
     "src/core/extra/thing.h: outside every room"),
]


def plant(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run(root, *extra):
    """The script as a program: its exit code and what it prints."""
    done = subprocess.run([sys.executable, SCRIPT, root, *extra], capture_output=True, text=True)
    return done.returncode, done.stdout


def offences(root):
    """The script's check, called in this process (many trees, one interpreter)."""
    check = runpy.run_path(SCRIPT, run_name="check_includes")["check"]
    return "\n".join(check(root))


class CheckIncludes(unittest.TestCase):
    def test_clean_tree_passes_and_an_offence_fails(self):
        with tempfile.TemporaryDirectory() as root:
            plant(root, CLEAN)
            self.assertEqual(run(root), (0, ""))
            plant(root, OFFENCES[0][1])
            code, out = run(root)
            self.assertEqual(code, 1, out)
            self.assertIn(OFFENCES[0][2], out)

    def test_each_offence_fails(self):
        for name, files, expected in OFFENCES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                plant(root, CLEAN)
                plant(root, files)
                self.assertIn(expected, offences(root))

    def test_build_folders_are_used_and_checked(self):
        # The build's folders decide: a core file given the gui folder resolves a bare name
        # there (an offence the table alone would call "not found"), and the table is told
        # that it no longer matches the build.
        with tempfile.TemporaryDirectory() as root:
            plant(root, CLEAN)
            plant(root, {"src/core/control/bad.cpp": '#include "mainwindow.h"\n'})
            build = os.path.join(root, "build")
            os.makedirs(build)
            entries = [{"directory": build, "file": os.path.join(root, "src/core/control/bad.cpp"),
                        "command": f"c++ -I{root}/src/core -I{root}/src/gui -c bad.cpp"}]
            with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
                json.dump(entries, f)
            code, out = run(root, build)
            self.assertEqual(code, 1, out)
            self.assertIn("control includes src/gui/mainwindow.h (gui)", out)
            self.assertIn("the build gives the include folders", out)


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main(verbosity=1)

#!/usr/bin/env python3
"""The layer check: it passes on the repository and fails on a planted include
that looks up or sideways, naming the include and the rule."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(REPO, "scripts", "check_layers.py")

# Headers of a small tree, one or two per layer, that planted units include.
FIXTURE = [
    "platform/NamedLock.h",
    "core/IniFile.h",
    "libs/renvo/Renvo.h",
    "libs/lintar/Lintar.h",
    "catalog/mdlFtnTable.h",
    "printer/PrtCmd.h",
    "app/mdlQarnVar.h",
    "settings/Rows.h",
    "transfer/Frames.h",
    "mainwindow/frm_SetTool.h",
    "startup/uAppCreateF.h",
    "sim/PrinterSim.h",
]


def run(root):
    r = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=60)
    return r.returncode, r.stdout + r.stderr


class LayerCheck(unittest.TestCase):
    def test_the_repository_keeps_the_layers(self):
        code, out = run(REPO)
        self.assertEqual(code, 0, out)

    def test_planted_includes(self):
        # (planted file, its text, passes, words the report must hold)
        cases = [
            ("printer/Dev.cpp", '#include "app/mdlQarnVar.h"\n', False, ["printer/Dev.cpp:1", "app/mdlQarnVar.h", "looks up"]),
            ("catalog/Oem.cpp", '#include "app/mdlQarnVar.h"\n', False, ["looks up", "catalog/ (the model catalogue) may include only itself"]),
            ("app/Lang.cpp", '#include <QString>\n#include "startup/uAppCreateF.h"\n', False, ["app/Lang.cpp:2", "startup/ is above it"]),
            ("app/Rel.cpp", '#include "../startup/uAppCreateF.h"\n', False, ["startup/ is above it"]),
            ("settings/Page.cpp", '#include "transfer/Frames.h"\n', False, ["sideways", "transfer/"]),
            ("libs/renvo/List.cpp", '#include "libs/lintar/Lintar.h"\n', False, ["looks up"]),
            ("platform/NamedLock.cpp", '#include "core/IniFile.h"\n', False, ["looks up"]),
            # The libraries sit above the ground: the ground never sees them.
            ("core/Port.cpp", '#include "libs/renvo/Renvo.h"\n', False, ["core/Port.cpp:1", "looks up", "libs/renvo/"]),
            ("platform/Seam.cpp", '#include "libs/lintar/Lintar.h"\n', False, ["looks up"]),
            ("libs/other/Lib.cpp", "int y;\n", False, ["libs/other/ is not in the table"]),
            ("printer/Sim.cpp", '#include "sim/PrinterSim.h"\n', False, ["sim/ is not a layer"]),
            ("sim/Parse.cpp", '#include "printer/PrtCmd.h"\n', False, ["sim/ may include only itself"]),
            ("mainwindow/Bad.ui", "<ui><header>startup/uAppCreateF.h</header></ui>\n", False, ["startup/ is above it"]),
            ("elsewhere/Unit.cpp", "int x;\n", False, ["elsewhere/ is not in the table"]),
            ("libs/lintar/Port.cpp", '#include "core/IniFile.h"\n#include "libs/renvo/Renvo.h"\n', True, []),
            ("core/Lock.cpp", '#include "platform/NamedLock.h"\n#include "IniFile.h"\n#include <vector>\n', True, []),
            ("mainwindow/Shell.cpp", '#include "settings/Rows.h"\n#include "transfer/Frames.h"\n#include "app/mdlQarnVar.h"\n', True, []),
            ("startup/main.cpp", '#include "mainwindow/frm_SetTool.h"\n', True, []),
            ("sim/Codec.cpp", '#include "core/IniFile.h"\n', True, []),
            ("tests/app/test_x.cpp", '#include "startup/uAppCreateF.h"\n#include "sim/PrinterSim.h"\n', True, []),
            ("app/Comment.cpp", '// #include "startup/uAppCreateF.h"\n', True, []),
            # The port library is called through the printer layer's gate only.
            ("transfer/Xfer.cpp", '#include "libs/lintar/Lintar.h"\n', False,
             ["transfer/Xfer.cpp:1", "libs/lintar/ is called only from", "printer/"]),
            ("mainwindow/Port.cpp", '#include "libs/lintar/Lintar.h"\n', False, ["is called only from"]),
            ("tests/tools/test_y.cpp", '#include "libs/lintar/Lintar.h"\n', False, ["is called only from"]),
            ("printer/Port.cpp", '#include "libs/lintar/Lintar.h"\n', True, []),
            ("tests/printer/test_z.cpp", '#include "libs/lintar/Lintar.h"\n', True, []),
        ]
        with tempfile.TemporaryDirectory() as root:
            for rel in FIXTURE:
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                open(os.path.join(root, rel), "w").close()
            code, out = run(root)
            self.assertEqual(code, 0, out)
            for rel, text, passes, words in cases:
                with self.subTest(unit=rel, text=text):
                    path = os.path.join(root, rel)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "w") as f:
                        f.write(text)
                    try:
                        code, out = run(root)
                    finally:
                        os.remove(path)
                    self.assertEqual(code, 0 if passes else 1, out)
                    for w in words:
                        self.assertIn(w, out)

    def test_a_form_header_belongs_to_the_folder_of_its_form(self):
        with tempfile.TemporaryDirectory() as root:
            for rel in ["mainwindow/PageSystem.ui", "app/FormTestCfg.ui"]:
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                open(os.path.join(root, rel), "w").close()
            with open(os.path.join(root, "app/FormTestCfg.cpp"), "w") as f:
                f.write('#include "ui_FormTestCfg.h"\n')
            self.assertEqual(run(root)[0], 0)
            with open(os.path.join(root, "app/Other.cpp"), "w") as f:
                f.write('#include "ui_PageSystem.h"\n')
            code, out = run(root)
            self.assertEqual(code, 1, out)
            self.assertIn("ui_PageSystem.h", out)
            self.assertIn("mainwindow/ is above it", out)


if __name__ == "__main__":
    unittest.main()

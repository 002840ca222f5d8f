#!/usr/bin/env python3
"""Checks that every include looks only down the table of layers.

A unit includes its own folder and the folders of lower rows. Folders in one
row stand side by side and never include each other. The simulator stands
apart; tests may include anything. Prints each offending include with the rule
it breaks and exits with 1; exits with 0 when the tree keeps the rule.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository)
"""
import os
import re
import sys

# Bottom to top. A folder of a row may include the folders of every row below.
LAYERS = [
    ("the operating-system seam", ["platform"]),
    ("the ground", ["core"]),
    ("the USB list and the plug-in libraries", ["libs/renvo", "libs/cendrix", "libs/lexomi"]),
    ("the printer-port library", ["libs/lintar"]),  # it opens USB printers from the list
    ("the model catalogue", ["catalog"]),
    ("the printer", ["printer"]),
    ("the program's state", ["app"]),
    ("the pages", ["settings", "transfer", "tools"]),
    ("the main window", ["mainwindow"]),
    ("start-up", ["startup"]),
]

# Folders outside the program, with what they may include.
# The simulator parses the printer's side itself: it never reuses the program's
# encoders, so it sees nothing above the ground.
APART = {
    "sim": {"sim", "core", "platform"},
    "tests": None,  # anything
}

# Libraries that only some folders may call, though the layers would let
# more see them. The printer-port library is called only through the printer
# layer, whose gate refuses a thread that does not act for the job holding the
# port: a call from anywhere else would go around that gate. Tests other than
# its own, the printer layer's and the simulator's go through the printer layer
# too.
RESTRICTED = {
    "libs/lintar": {"libs/lintar", "printer", "tests/libs", "tests/printer", "tests/sim",
                        "tests/fuzz"},
}

# Folders without sources of the program.
IGNORED = {"data", "scripts", "catalog/gen", ".ci", ".git"}

SOURCE_EXT = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
UI_HEADER_RE = re.compile(r"<header>\s*([^<]+?)\s*</header>")

RANK = {folder: rank for rank, (_, folders) in enumerate(LAYERS) for folder in folders}
ROW = {folder: name for name, folders in LAYERS for folder in folders}
KNOWN = set(RANK) | set(APART)
TOP_FOLDERS = {f.split("/")[0] for f in KNOWN}


def folder_of(rel_dir):
    """The folder of the table a directory belongs to, or None."""
    if rel_dir in KNOWN:
        return rel_dir
    parts = rel_dir.split("/")
    for n in range(len(parts) - 1, 0, -1):
        head = "/".join(parts[:n])
        # libs/ only groups the libraries; each of its folders is a row of its own.
        if head in KNOWN and head != "libs":
            return head
    return None


def ignored(rel_dir):
    return any(rel_dir == d or rel_dir.startswith(d + "/") for d in IGNORED)


def walk_sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel_dir == ".":
            rel_dir = ""
        # Build trees are not sources.
        dirnames[:] = sorted(d for d in dirnames if not d.startswith("build") and not d.startswith("."))
        if rel_dir and ignored(rel_dir):
            dirnames[:] = []
            continue
        for name in sorted(filenames):
            if name.endswith(SOURCE_EXT) or name.endswith(".ui"):
                yield rel_dir, name


def ui_forms(root):
    """Where each form lives: ui_X.h comes from X.ui."""
    forms = {}
    for rel_dir, name in walk_sources(root):
        if name.endswith(".ui"):
            forms.setdefault(name[:-3], rel_dir)
    return forms


def target_dir(root, rel_dir, quote, path, forms):
    """The directory an include points at, relative to root; None for a system header."""
    base = os.path.basename(path)
    if base.startswith("ui_") and base.endswith(".h") and "/" not in path:
        form = forms.get(base[3:-2])
        return form if form is not None else rel_dir
    if quote == '"':
        local = os.path.normpath(os.path.join(root, rel_dir, path))
        if os.path.exists(local):
            return os.path.relpath(os.path.dirname(local), root).replace(os.sep, "/")
    # Includes name their folder from the root of the tree.
    if "/" in path and path.split("/")[0] in TOP_FOLDERS:
        return os.path.dirname(os.path.normpath(path)).replace(os.sep, "/")
    if quote == '"' and "/" not in path:
        return rel_dir  # a header beside the unit, or one generated for it
    return None


def rule_text(own):
    if own in APART:
        allowed = sorted(APART[own] - {own})
        return "%s/ may include only itself and %s" % (own, ", ".join(a + "/" for a in allowed))
    below = [f + "/" for f, r in sorted(RANK.items(), key=lambda kv: kv[1]) if r < RANK[own]]
    text = "%s/ (%s) may include only itself" % (own, ROW[own])
    return text + (" and the layers below: " + ", ".join(below) if below else "")


def restricted(rel_dir, target):
    """Why rel_dir may not include a restricted library in target, or None."""
    callers = RESTRICTED.get(target)
    if callers is None:
        return None
    if any(rel_dir == c or rel_dir.startswith(c + "/") for c in callers):
        return None
    return "%s/ is called only from %s" % (target, ", ".join(c + "/" for c in sorted(callers)))


def verdict(own, target):
    """None when allowed, else why not."""
    if target == own:
        return None
    if own in APART:
        allowed = APART[own]
        return None if allowed is None or target in allowed else "outside what it may see"
    if target not in RANK:
        return "%s/ is not a layer of the program" % target
    if RANK[target] == RANK[own]:
        return "sideways: %s/ stands beside it" % target
    if RANK[target] > RANK[own]:
        return "looks up: %s/ is above it" % target
    return None


def check(root):
    forms = ui_forms(root)
    problems = []
    for rel_dir, name in walk_sources(root):
        if not rel_dir:
            continue
        own = folder_of(rel_dir)
        rel_file = rel_dir + "/" + name
        if own is None:
            problems.append("%s: folder %s/ is not in the table of layers (scripts/check_layers.py)"
                            % (rel_file, rel_dir))
            continue
        with open(os.path.join(root, rel_dir, name), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        refs = []
        if name.endswith(".ui"):
            for n, line in enumerate(lines, 1):
                for m in UI_HEADER_RE.finditer(line):
                    refs.append((n, '"', m.group(1), "<header>%s</header>" % m.group(1)))
        else:
            for n, line in enumerate(lines, 1):
                m = INCLUDE_RE.match(line)
                if m:
                    refs.append((n, m.group(1), m.group(2).strip(), line.strip()))
        for n, quote, path, shown in refs:
            target = target_dir(root, rel_dir, quote, path, forms)
            if target is None:
                continue
            tfolder = folder_of(target) if target else None
            if tfolder is None:
                if target and not ignored(target):
                    problems.append("%s:%d: %s\n    %s/ is not in the table of layers" % (rel_file, n, shown, target))
                continue
            why = verdict(own, tfolder)
            if why:
                problems.append("%s:%d: %s\n    %s; %s" % (rel_file, n, shown, why, rule_text(own)))
                continue
            why = restricted(rel_dir, tfolder)
            if why:
                problems.append("%s:%d: %s\n    %s" % (rel_file, n, shown, why))
    return problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print("Layer check failed: %d include(s) against the layers; see the table in scripts/check_layers.py."
              % len(problems))
        return 1
    print("Layer check passed.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

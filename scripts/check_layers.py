#!/usr/bin/env python3
"""Checks that every #include between the source folders follows the layers
declared in the folders' CMakeLists (written by CMake to <build>/layers.txt),
and that the folders' includes form no cycle.

usage: check_layers.py <layers.txt> <source root>
Prints one line per violation and exits 1 when there is any."""
import os
import re
import sys

UI_FILE = re.compile(r"(Form|Frame|Dialog|Window|Windows|View)\.(cpp|h)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/([^"]+)"', re.M)
# The simulator is an independent peer: the only thing it shares with the
# program is the header of the chosen device codes.
SIM_ALLOWED = {"core/HARTDeviceCodes.h"}


def read_layers(path):
    headless, ui, uses, ui_uses = [], [], {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            folder, a, b = line.split("|")
            if folder == "@headless":
                headless = a.split()
            elif folder == "@ui":
                ui = a.split()
            else:
                uses[folder] = a.split()
                ui_uses[folder] = b.split()
    return headless, ui, uses, ui_uses


def closure(start, uses):
    seen, todo = set(), list(start)
    while todo:
        f = todo.pop()
        if f in seen:
            continue
        seen.add(f)
        todo.extend(uses.get(f, []))
    return seen


def allowed_sets(uses, ui_uses):
    """(headless folders a headless file may include, headless and window
    folders a window file may include) per folder."""
    headless_ok = {f: closure([f], uses) for f in uses}
    ui_ok = {}
    for f in uses:
        windows = closure([f], ui_uses)
        heads = set()
        for w in windows:
            heads |= headless_ok.get(w, {w})
        ui_ok[f] = (heads, windows)
    return headless_ok, ui_ok


def find_cycles(edges):
    """Strongly connected components of more than one node (Tarjan)."""
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def check(layers_path, root):
    _, _, uses, ui_uses = read_layers(layers_path)
    headless_ok, ui_ok = allowed_sets(uses, ui_uses)
    problems = []
    edges = {}
    folders = sorted(uses) + ["sim"]
    for folder in folders:
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                is_ui = bool(UI_FILE.search(name))
                is_main = name == "main.cpp"
                node = folder + ("_ui" if (is_ui or is_main) and folder != "sim" else "")
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target, header in INCLUDE.findall(text):
                    if target not in uses and target != "sim":
                        continue
                    target_ui = bool(UI_FILE.search(header))
                    inc = f"{target}/{header}"
                    edges.setdefault(node, set())
                    if target != folder or target_ui != (node.endswith("_ui")):
                        edges[node].add(target + ("_ui" if target_ui else ""))
                    if folder == "sim":
                        if inc not in SIM_ALLOWED and target != "sim":
                            problems.append(f"{rel}: the simulator includes {inc}; it may share only the device codes")
                        continue
                    if target == "sim":
                        problems.append(f"{rel}: includes the simulator ({inc})")
                        continue
                    if is_main:
                        continue  # the program's entry links what it names
                    if not is_ui:
                        if target_ui:
                            problems.append(f"{rel}: headless code includes the window header {inc}")
                        elif target not in headless_ok[folder]:
                            problems.append(f"{rel}: {folder}/ may not use {target}/ ({inc}); it declares {' '.join(uses[folder]) or 'nothing'}")
                    else:
                        heads, windows = ui_ok[folder]
                        if target_ui and target not in windows:
                            problems.append(f"{rel}: the {folder} windows may not use the {target} windows ({inc})")
                        elif not target_ui and target not in heads:
                            problems.append(f"{rel}: the {folder} windows may not use {target}/ ({inc})")
    for comp in find_cycles(edges):
        problems.append("include cycle between folders: " + " -> ".join(comp + [comp[0]]))
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    problems = check(argv[1], argv[2])
    for p in problems:
        print(p)
    print(f"layers: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Checks the library graph: no cycles, no upward links, no includes past the links.

CMake accepts cycles between static libraries, so this script refuses them.
Usage: scripts/check-graph.py [build-dir]  (a configured build; default: build)

Rules:
- the link graph between our own targets has no cycle;
- host libraries link only host libraries, and host files include no game code;
- a game subsystem links only the subsystems below it:
  core <- characters <- vehicles; voxels on core; quests on those four;
  ui, story and services on core and quests;
- nothing but executables links the composition in app/ or a tool's library;
- a library's files include only headers of itself, of what it links
  (directly or through others), or of header-only folders such as host/math;
  a header-only folder includes only header-only folders. Tests and
  benchmarks are not checked for includes: their executables share folders.
"""

import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Each subsystem and the subsystems it may stand on directly.
GAME_ORDER = {
    "core": [],
    "characters": ["core"],
    "vehicles": ["core", "characters"],
    "voxels": ["core"],
    "quests": ["core", "characters", "vehicles", "voxels"],
    "ui": ["core", "quests"],
    "story": ["core", "quests"],
    "services": ["core", "quests"],
}
TARGET_CALL = re.compile(r"^\s*(kestrine_library|kestrine_test|add_library|add_executable)\(\s*([A-Za-z0-9_]+)", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SKIPPED_DIRS = {".git", "content"}


def game_allowed(subsystem):
    seen, todo = set(), list(GAME_ORDER.get(subsystem, []))
    while todo:
        below = todo.pop()
        if below not in seen:
            seen.add(below)
            todo.extend(GAME_ORDER[below])
    return seen


def read_targets():
    """Our targets: name -> (folder relative to the root, kind)."""
    targets = {}
    for folder, dirs, files in os.walk(ROOT):
        rel = os.path.relpath(folder, ROOT)
        dirs[:] = [d for d in dirs if rel != "." or (d not in SKIPPED_DIRS and not d.startswith("build"))]
        if "CMakeLists.txt" not in files or rel == ".":
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
            text = f.read()
        for call, name in TARGET_CALL.findall(text):
            kind = "library" if call in ("kestrine_library", "add_library") else "executable"
            targets[name] = (rel.replace(os.sep, "/"), kind)
    return targets


def read_links(build):
    """Edges between targets from CMake's --graphviz output."""
    out = os.path.join(build, "graph")
    os.makedirs(out, exist_ok=True)
    dot = os.path.join(out, "targets.dot")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "--graphviz=" + dot], check=True, stdout=subprocess.DEVNULL)
    with open(dot, encoding="utf-8") as f:
        text = f.read()
    labels = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', text))
    links = {}
    for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        links.setdefault(labels[a], set()).add(labels[b])
    return links


def layer(folder):
    top = folder.split("/")[0]
    if top == "host":
        return "host"
    if top in GAME_ORDER:
        return "game"
    return top  # app, tools, tests, bench, fuzz


def find_cycle(nodes, links):
    state, stack = {}, []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(links.get(n, ())):
            if m not in nodes:
                continue
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(nodes):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def check_links(targets, links, problems):
    cycle = find_cycle(set(targets), links)
    if cycle:
        problems.append("link cycle: " + " -> ".join(cycle))
    for name, (folder, kind) in sorted(targets.items()):
        for dep in sorted(links.get(name, ())):
            if dep not in targets:
                continue
            dep_folder, dep_kind = targets[dep]
            where, dep_where = layer(folder), layer(dep_folder)
            edge = f"{name} ({folder}) links {dep} ({dep_folder})"
            if where == "host" and dep_where != "host":
                problems.append("host links game code: " + edge)
            elif where == "game":
                sub, dep_sub = folder.split("/")[0], dep_folder.split("/")[0]
                if dep_where == "game" and dep_sub != sub and dep_sub not in game_allowed(sub):
                    problems.append("upward or sideways link between subsystems: " + edge)
                elif dep_where not in ("game", "host"):
                    problems.append("a subsystem links above the game: " + edge)
            if kind == "library" and dep_where in ("app", "tools", "tests", "bench", "fuzz") and where != dep_where:
                problems.append("a library links the composition, a tool or a test: " + edge)


def closure(name, links, targets):
    seen, todo = set(), [name]
    while todo:
        n = todo.pop()
        for m in links.get(n, ()):
            if m in targets and m not in seen:
                seen.add(m)
                todo.append(m)
    return seen


def owner_of(path, folders):
    """The target owning a repository file: the one of its deepest folder."""
    folder = os.path.dirname(path)
    while folder:
        if folder in folders:
            return folders[folder]
        folder = os.path.dirname(folder)
    return None


def check_includes(targets, links, problems):
    # A folder's library owns its files; executables own none (tests and
    # benchmarks keep many in one folder).
    folders = {folder: name for name, (folder, kind) in targets.items() if kind == "library"}
    for top in ["host", *GAME_ORDER, "app"]:
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs.sort()
            for file in sorted(files):
                if not file.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, file), ROOT).replace(os.sep, "/")
                owner = owner_of(path, folders)
                with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                    includes = INCLUDE.findall(f.read())
                reach = closure(owner, links, targets) | {owner} if owner else set()
                for inc in includes:
                    if not os.path.isfile(os.path.join(ROOT, inc)):
                        continue  # beside the file, or not ours
                    if path.startswith("host/") and not inc.startswith("host/"):
                        problems.append(f"host includes game code: {path} includes {inc}")
                        continue
                    inc_owner = owner_of(inc, folders)
                    if inc_owner is None:
                        continue  # a header-only folder
                    if owner is None:
                        problems.append(f"header-only folder includes a library: {path} includes {inc}")
                    elif inc_owner not in reach:
                        problems.append(f"{path} includes {inc} of {inc_owner}, which {owner} does not link")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    targets = read_targets()
    links = read_links(os.path.abspath(build))
    problems = []
    check_links(targets, links, problems)
    check_includes(targets, links, problems)
    if problems:
        print("Library graph problems:", file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Fails when the source folders include each other in a cycle.

Each top-level folder is a node; a file in folder A that includes a header
of folder B is an edge A -> B. Includes are folder-prefixed
("adaptive/tileLayout.h"), so the edge is read off the include line itself.
Tests and benchmarks sit on top of everything and are left out.

Usage: check-folder-cycles.py [REPO]   (exit 1 and the cycle on a cycle)
"""
import os
import re
import sys

repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
repo = os.path.abspath(repo)
left_out = {'tests', 'bench', 'build', 'scripts', 'docs', 'packaging', 'samples', 'cmake'}
include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)

folders = sorted(d for d in os.listdir(repo)
                 if os.path.isdir(os.path.join(repo, d))
                 and not d.startswith(('.', 'build')) and d not in left_out)
edges = {f: {} for f in folders}
for folder in folders:
    for root, _, files in os.walk(os.path.join(repo, folder)):
        for name in files:
            if not name.endswith(('.h', '.cpp', '.c')):
                continue
            path = os.path.join(root, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                for target in include.findall(f.read()):
                    if target != folder and target in edges:
                        edges[folder].setdefault(target, os.path.relpath(path, repo))

# Depth-first search; a grey node met again closes a cycle.
state = {}
stack = []


def visit(node):
    state[node] = 'grey'
    stack.append(node)
    for nxt in sorted(edges[node]):
        if state.get(nxt) == 'grey':
            cycle = stack[stack.index(nxt):] + [nxt]
            print('include cycle between folders: ' + ' -> '.join(cycle))
            for a, b in zip(cycle, cycle[1:]):
                print(f'  {a} -> {b}: {edges[a][b]}')
            sys.exit(1)
        if nxt not in state:
            visit(nxt)
    stack.pop()
    state[node] = 'black'


for f in folders:
    if f not in state:
        visit(f)
print(f'no include cycle among {len(folders)} folders')

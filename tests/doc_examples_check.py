#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Every kalmira-calc example of the README and the manual pages, run exactly
# as printed there, so that an example changed or added is tested as it is.
#
#   README.md: each line of a ```sh block that starts with "kalmira-calc" or
#   "$ kalmira-calc". After a "$" line, the lines up to the next "$" line or
#   the block's end are its output, as printed; a line "..." stands for the
#   rest of the output, which is then compared up to there.
#   docs/*.1: the lines of the EXAMPLES section (between .nf and .fi), with
#   the roff escapes \- and \e read as "-" and "\".
#
# An example ends with exit status 0 and prints no "Fehler:" line; one with
# its output printed prints exactly that. Each runs in bash, in a folder of
# its own (charts are written there), with the built kalmira-calc first on
# PATH.
#
# Usage: doc_examples_check.py SOURCE_DIR KALMIRA_CALC WORK_DIR

import os
import re
import subprocess
import sys

source, calc, work = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]


def readme_examples(path):
    """(command, expected output or None, where) for each README example."""
    examples = []
    block = None
    lines = open(path, encoding="utf-8").read().split("\n")
    for number, line in enumerate(lines, 1):
        if block is None:
            if line.startswith("```sh"):
                block = []
            continue
        if line.startswith("```"):
            examples += block_examples(block, path)
            block = None
            continue
        block.append((number, line))
    return examples


def block_examples(block, path):
    examples = []
    current = None
    for number, line in block:
        where = f"{os.path.basename(path)}:{number}"
        if line.startswith("$ "):
            current = [line[2:], [], where]
            examples.append(current)
        elif current is not None:
            current[1].append(line)
        elif line.startswith("kalmira-calc"):
            examples.append([line, None, where])
    return [(command, output, where) for command, output, where in examples if command.startswith("kalmira-calc")]


def man_examples(path):
    text = open(path, encoding="utf-8").read()
    section = re.search(r"^\.SH EXAMPLES\n(.*?)(?=^\.SH |\Z)", text, re.M | re.S)
    if not section:
        return []
    examples = []
    inside = False
    start = text[: section.start(1)].count("\n") + 1
    for offset, line in enumerate(section.group(1).split("\n")):
        if line == ".nf":
            inside = True
        elif line == ".fi":
            inside = False
        elif inside and line.strip():
            command = line.replace("\\-", "-").replace("\\e", "\\")
            examples.append((command, None, f"{os.path.basename(path)}:{start + offset}"))
    return examples


examples = readme_examples(os.path.join(source, "README.md"))
docs = os.path.join(source, "docs")
for name in sorted(os.listdir(docs)):
    if re.fullmatch(r".*\.[1-8]", name):
        examples += man_examples(os.path.join(docs, name))

failures = []
environment = dict(os.environ, PATH=os.path.dirname(calc) + os.pathsep + os.environ.get("PATH", ""))
for index, (command, output, where) in enumerate(examples):
    folder = os.path.join(work, str(index))
    os.makedirs(folder, exist_ok=True)
    r = subprocess.run(["bash", "-c", command], cwd=folder, env=environment, capture_output=True)
    out = r.stdout.decode("utf-8", "replace")
    if r.returncode != 0:
        failures.append(f"{where}: {command}: exit {r.returncode}, {out!r} {r.stderr!r}")
        continue
    if "\nFehler:" in "\n" + out:
        failures.append(f"{where}: {command}: a Fehler line in {out!r}")
    if output is not None:
        got = out.split("\n")[:-1]
        if "..." in output:
            shown = output[: output.index("...")]
            ok = got[: len(shown)] == shown and len(got) > len(shown)
        else:
            shown = output
            ok = got == shown
        if not ok:
            failures.append(f"{where}: {command}: printed {got!r}, the example shows {shown!r}")
    print(f"{where}: {command}")

# The files must hold examples at all: a parse that finds none tests nothing.
if len([e for e in examples if e[2].startswith("README")]) < 4:
    failures.append("fewer than four examples found in README.md")
if len([e for e in examples if ".1:" in e[2]]) < 5:
    failures.append("fewer than five examples found in the manual pages")

for f in failures:
    print("FAIL:", f)
print(f"{len(examples)} examples, {len(failures)} failures")
sys.exit(1 if failures else 0)

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# kalmira-calc --chart=FILE.svg as a user runs it: the SVG read back with
# Python's XML parser, the refusals and their exit statuses. Expected counts
# by hand:
#  binomial n = 20, p = 0,7 (the initial texts): P(X = 0) = 0,3^20 = 3,5e-11
#    and P(X = 20) = 0,7^20 = 8e-4 are both above half of 10^-12, so all 21
#    bars are shown; --interval=10:14 shades 5 of them.
#  Poisson lambda = 4: P(X >= k) falls below 5e-13 near k = 26 (4^26 e^-4 /
#    26! = 4e-13), so the chart is cut on the right and says so.
#  normal: a curve and its shaded area, no bars.
# Usage: chart_cli_check.py KALMIRA_CALC WORK_FOLDER
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

calc, work = sys.argv[1], sys.argv[2]
NS = "{http://www.w3.org/2000/svg}"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(*args):
    return subprocess.run([calc, *args], capture_output=True, text=True, cwd=work)


def of_class(root, tag, cls):
    return [e for e in root.iter(NS + tag) if e.get("class") == cls]


def texts(root):
    return [e.text for e in root.iter(NS + "text")]


# 1. Bars with an interval, the answer line as without --chart.
path = os.path.join(work, "binomial \u00e4.svg")
r = run("--dist=binomial", "--interval=10:14", f"--chart={path}")
check(r.returncode == 0, f"binomial: exit 0, got {r.returncode} {r.stderr}")
check(r.stdout.startswith("P(10 \u2264 X \u2264 14)="), f"binomial: the answer line, got {r.stdout!r}")
root = ET.parse(path).getroot()
check(len(of_class(root, "rect", "bar")) == 21, "binomial: 21 bars")
check(len(of_class(root, "rect", "shaded")) == 5, "binomial: 5 shaded")
t = texts(root)
check("Binomialverteilung: n = 20, p = 0,7" in t, "binomial: the title")
check(any(x and x.startswith("P(10 \u2264 X \u2264 14) = 0,") for x in t), "binomial: the answer on the chart")
check("k" in t and "P(X = k)" in t, "binomial: axis names")

# 2. Written again over the old file, nothing left beside it.
r = run("--dist=binomial", "--upper", f"--chart={path}")
check(r.returncode == 0, "binomial again: exit 0")
root = ET.parse(path).getroot()
# P(X >= 8) at the initial k = 8: bars 8..20, 13 shaded.
check(len(of_class(root, "rect", "shaded")) == 13, "binomial upper: 13 shaded")
check(sorted(os.listdir(work)) == ["binomial \u00e4.svg"], f"only the chart in the folder: {os.listdir(work)}")

# 3. Clipped on the right.
path = os.path.join(work, "poisson.svg")
r = run("--dist=poisson", "--quantile=0,5", f"--chart={path}")
check(r.returncode == 0, "poisson: exit 0")
t = texts(ET.parse(path).getroot())
check(any(x and x.startswith("gezeigt: k von 0 bis ") and x.endswith("au\u00dferhalb zusammen < 10\u207b\u00b9\u00b2")
          for x in t), f"poisson: the note on clipping in {t}")

# 4. A curve.
path = os.path.join(work, "normal.svg")
r = run("--dist=normal", "--interval=0:2", f"--chart={path}")
root = ET.parse(path).getroot()
check(r.returncode == 0, "normal: exit 0")
check(len(of_class(root, "path", "curve")) == 1 and len(of_class(root, "path", "shaded")) == 1,
      "normal: a curve and a shaded area")
check("Dichte \u03c6(x)" in texts(root), "normal: the density's name")

# 5. Refusals: a file that cannot be written (1), usage errors (2), a bad
# parameter text (3, as the run's Fehler line).
r = run("--dist=binomial", f"--chart={work}/no such folder/x.svg")
check(r.returncode == 1, f"unwritable: exit 1, got {r.returncode}")
check(r.stdout == f"Fehler: Die Datei \u201e{work}/no such folder/x.svg\u201c kann nicht geschrieben werden: "
      "Ordner nicht gefunden.\n",
      f"unwritable: the message, got {r.stdout!r}")
for args in (["--chart=x.svg"], ["--dist=binomial", "--chart="], ["--check", "--dist=binomial", "--chart=x.svg"]):
    r = run(*args)
    check(r.returncode == 2, f"{args}: exit 2, got {r.returncode}")
r = run("--dist=binomial", "Edit_p_BinVert=0,7x", f"--chart={work}/bad.svg")
check(r.returncode == 3, f"bad text: exit 3, got {r.returncode}")
check(r.stdout == "Fehler: Feld Edit_p_BinVert: '0,7x' ist kein g\u00fcltiger Gleitkommawert.\n",
      f"bad text: got {r.stdout!r}")
check(not os.path.exists(f"{work}/bad.svg") and not os.path.exists(f"{work}/x.svg"), "no file after a refusal")
# Only SVG is written: a name of another format is a usage error, and no
# file is made; a name without an ending, or ".svg" in capitals, is taken.
for name in ("x.png", "x.PNG", "chart.svg.png", "x.pdf"):
    r = run("--dist=binomial", f"--chart={work}/{name}")
    ending = name.rsplit(".", 1)[1].lower()
    check(r.returncode == 2, f"{name}: exit 2, got {r.returncode}")
    check(r.stderr.startswith(f"kalmira-calc: --chart schreibt nur SVG, keine .{ending}-Datei: "
                              "--chart=FILE.svg oder --chart=-\n"), f"{name}: the message, got {r.stderr!r}")
    check(not os.path.exists(f"{work}/{name}"), f"{name}: no file")
for name in ("diagramm", "x.SVG", ".diagramm"):
    r = run("--dist=binomial", f"--chart={work}/{name}")
    check(r.returncode == 0 and os.path.exists(f"{work}/{name}"), f"{name}: written, got {r.returncode} {r.stderr!r}")
    os.remove(f"{work}/{name}")

# 6. Every separator the command line takes above the ASCII range ("€",
# "·", "×", ...) is written as its character in UTF-8, in the tick
# labels and the title: with p = 0,25 the chart's axis of P(X = k) has ticks
# at fractions (its highest bar, P(X = 5) = 0,2023, by hand).
accepted = 0
for byte in range(0x80, 0x100):
    try:
        sep = bytes([byte]).decode("cp1252")
    except UnicodeDecodeError:
        continue  # no character in the code page
    r = subprocess.run([calc, f"--sep={sep}", "--dist=binomial", f"Edit_p_BinVert=0{sep}25", "--chart=-"],
                       capture_output=True, cwd=work)
    if r.returncode == 2:
        continue  # a separator the command line refuses
    accepted += 1
    check(r.returncode == 0, f"--sep={sep}: exit 0, got {r.returncode} {r.stdout[:200]!r}")
    try:
        t = texts(ET.fromstring(r.stdout))
    except ET.ParseError as e:
        check(False, f"--sep={sep} (0x{byte:02X}): not well-formed: {e}")
        continue
    check(f"Binomialverteilung: n = 20, p = 0{sep}25" in t, f"--sep={sep}: the title in {t}")
    check(any(x and x.startswith(f"0{sep}") for x in t), f"--sep={sep}: a tick label 0{sep}... in {t}")
check(accepted >= 90, f"separators above 0x7F tried: {accepted}")

for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)

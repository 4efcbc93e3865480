#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A random command-line fuzzer for kalmira-calc: fields with ordinary,
# extreme and malformed texts, separators, --check, --dist with its questions
# and --chart, in random combinations. Seeded, so a case that fails is found
# again by its seed and number; bounded by the number of cases, not by time.
#
# Each run must
#   - end with exit status 0, 1, 2 or 3 (never a signal, never 130);
#   - print only lines of its forms: FIELD=TEXT for a read-out field,
#     "Meldung: ...", "Fehler: ..." (the last line, exactly when the status
#     is 3 or 1), "FIELD: ..." after --check, the questions' answer lines and
#     table rows; nothing on standard output for a usage error (2), which
#     says why on standard error followed by the German hint;
#   - give every probability it prints (P(...)= lines, the run's
#     probability fields, a table's probability columns) within [0, 1];
#   - with --chart and exit status 0, leave a well-formed SVG file; with any
#     other status no file; and never a temporary file beside it.
#
# Usage: cli_fuzz.py KALMIRA_CALC WORK_DIR [--seed N] [--cases N]

import argparse
import os
import random
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

parser = argparse.ArgumentParser()
parser.add_argument("calc")
parser.add_argument("work")
parser.add_argument("--seed", type=int, default=1)
parser.add_argument("--cases", type=int, default=300)
parser.add_argument("--first", type=int, default=0, help="start at this case (to repeat one)")
options = parser.parse_args()

# The 16 parameter fields by group, with their kind: i integer, r real.
GROUPS = {
    "binomial": [("Edit_n_BinVert", "i"), ("Edit_p_BinVert", "p"), ("Edit_k_BinVert", "i")],
    "hypergeometric": [("Edit_M_Hyp", "i"), ("Edit_NGross_Hyp", "i"), ("Edit_nHyp", "i"), ("Edit_kHyp", "i")],
    "poisson": [("Edit_MuePoisson", "r"), ("Edit_kPoisson", "i")],
    "geometric": [("Edit_p_GeoVert", "p"), ("Edit_k_GeoVert", "i")],
    "normal": [("Edit_xNormalVert", "s"), ("Edit_MueNormalVert", "s"), ("Edit_SigmNormalVert", "r")],
    "exponential": [("Edit_LambdaExpoVert", "r"), ("Edit_xExpoVert", "r")],
}
DISCRETE = {"binomial", "hypergeometric", "poisson", "geometric"}
READ_OUTS = {
    "Edit_mue_BinVert": None, "Edit_sigma_BinVert": None,
    "Edit_BinBnpkErg": "p", "Edit_BinFnpkErg": "p", "Edit_HypergeoErg": "p", "Edit_HypoFMNnkErg": "p",
    "Edit_PoissonErg": "p", "Edit_PoissFmuekErg": "p", "Edit_GeometrErg": "p", "Edit_GeoFpkErg": "p",
    "Edit_NormalvertErg": "density", "Edit_PhiNormalVErg": "p",
    "Edit_ExponentialErg": "density", "Edit_ExpoFxLambdaErg": "p",
}
PARAMETER_FIELDS = [name for fields in GROUPS.values() for name, _ in fields]

# Characters that are trouble in a text: controls, bidirectional controls,
# characters outside the code page, the code page's own upper half.
ODD = ["\t", "\n", "\r", "\x1b", "\x7f", "\x85", "\u202e", "\u2066", "\u200f", "\u061c", "ä", "€", "→",
       "·", "×", "#", "$", "E", "e", "+", "-", " ", "\u00a0", "\u00ad", "?", "\\", "'", '"', ";", ":"]

rng = random.Random(options.seed)


def digits(n):
    return "".join(rng.choice("0123456789") for _ in range(n))


def number_text(kind, sep):
    """A text for a field or a point: mostly numbers of the kind, some not."""
    roll = rng.random()
    if roll < 0.08:  # malformed
        return rng.choice(["", "x", "1" + sep + "2" + sep + "3", " 5", "5 ", "0x10", "1e", "--1", sep,
                           "".join(rng.choice(ODD + list("0123456789")) for _ in range(rng.randint(1, 6)))])
    if roll < 0.22:  # the edges of the types and of the domains
        return rng.choice(["0", "1", "-1", "2147483647", "-2147483648", "2147483648", "1E308", "1E309",
                           "1E-308", "1E-309", "1E4932", "1E-4950", "1E5000", "-1E308", "1E9", "1000000000",
                           "#7FFFFFFF", "$FF", "0" + sep + "5", "1" + sep + "0000000001",
                           "1" + sep + "18E4932", "4" + sep + "9E-4951"])
    if kind == "i":
        return str(rng.choice([rng.randint(0, 30), rng.randint(0, 300), rng.randint(-5, 2000)]))
    if kind == "p":
        return rng.choice(["0", "1", "0" + sep + digits(rng.randint(1, 4)), "0" + sep + "5"])
    sign = "-" if kind == "s" and rng.random() < 0.4 else ""
    whole = str(rng.choice([rng.randint(0, 20), rng.randint(0, 1000)]))
    if rng.random() < 0.5:
        return sign + whole
    text = sign + whole + sep + digits(rng.randint(1, 5))
    if rng.random() < 0.2:
        text += "E" + str(rng.randint(-30, 30))
    return text


def separator():
    roll = rng.random()
    if roll < 0.45:
        return None, ","
    if roll < 0.55:
        return "--sep=,", ","
    if roll < 0.85:
        return "--sep=.", "."
    choice = rng.choice(["/", "ä", "€", "·", ";", "5", "?", "ab", "", "\t"])
    return "--sep=" + choice, choice


def question(dist, sep):
    kind = "i" if dist in DISCRETE else "s"
    roll = rng.random()
    if roll < 0.3:
        return f"--interval={number_text(kind, sep)}:{number_text(kind, sep)}"
    if roll < 0.45:
        return "--upper"
    if roll < 0.7:
        q = rng.choice(["0" + sep + digits(rng.randint(1, 6)), "0" + sep + "5", "0", "1",
                        "0" + sep + "999999999999", "1E-300", number_text("r", sep)])
        return f"--quantile={q}"
    # Tables of a few rows mostly; now and then the most allowed or more.
    start = rng.randint(-5, 40)
    if rng.random() < 0.1:
        return rng.choice(["--table=0:9999", "--table=0:10000", f"--table={number_text(kind, sep)}:5"])
    end = start + rng.randint(0, 30)
    if dist in DISCRETE:
        step = "" if rng.random() < 0.6 else ":" + str(rng.randint(0, 4))
    else:
        step = ":" + rng.choice(["1", "0" + sep + "5", "2" + sep + "5", "0", "-1"])
    return f"--table={start}:{end}{step}"


def case(number):
    """The arguments of one run and the chart file it may write."""
    args = []
    sep_arg, sep = separator()
    if sep_arg is not None:
        args.append(sep_arg)
    mode = rng.random()
    dist = rng.choice(list(GROUPS))
    chart = None
    if mode < 0.25:
        chosen = rng.sample(PARAMETER_FIELDS, rng.randint(0, 4))
    else:
        chosen = [name for name, _ in GROUPS[dist] if rng.random() < 0.6]
    kinds = {name: kind for fields in GROUPS.values() for name, kind in fields}
    for name in chosen:
        args.append(f"{name}={number_text(kinds[name], sep)}")
    if mode < 0.25:
        pass  # a run of the whole calculation
    elif mode < 0.35:
        args.insert(0, "--check")
    else:
        args.append("--dist=" + (dist if rng.random() < 0.97 else "gauss"))
        for _ in range(rng.randint(0 if rng.random() < 0.05 else 1, 4)):
            args.append(question(dist, sep))
        if rng.random() < 0.3:
            chart = os.path.join(options.work, f"seed{options.seed}-case{number}", "chart.svg")
            args.append("--chart=" + chart)
    if rng.random() < 0.02:
        args.insert(rng.randint(0, len(args)), rng.choice(["--frobnicate", "Edit_mue_BinVert=1", "justtext"]))
    rng.shuffle(args) if rng.random() < 0.1 else None
    return args, sep, chart


def value_of(text, sep):
    """A number text as printed (the separator, an exponent) as a float."""
    return float(text.replace(sep, ".") if sep != "." else text)


ANSWER = re.compile(r"^(P\(.* ≤ X ≤ .*\)|P\(X ≥ .*\)|P\(X > .*\)|Quantil\(.*\))=(.*)$")


def check_run(args, sep, chart, r, where):
    problems = []
    out = r.stdout.decode("utf-8", "replace")
    err = r.stderr.decode("utf-8", "replace")
    if r.returncode not in (0, 1, 2, 3):
        return [f"exit status {r.returncode}"]
    lines = out.split("\n")
    if out and lines[-1] != "":
        problems.append("output does not end with a line end")
    lines = lines[:-1]
    if r.returncode == 2:
        if out:
            problems.append(f"usage error with output {out!r}")
        if not err.endswith("\nAufruf und Felder: kalmira-calc --help\n") or not err.startswith("kalmira-calc: "):
            problems.append(f"usage error says {err!r}")
        return problems
    fehler = [i for i, line in enumerate(lines) if line.startswith("Fehler: ")]
    if r.returncode in (1, 3):
        if fehler != [len(lines) - 1]:
            problems.append(f"exit {r.returncode} without one Fehler line at the end")
    elif fehler:
        problems.append("a Fehler line with exit 0")
    if r.returncode == 1 and not (chart and lines and "Datei" in lines[-1]):
        problems.append(f"exit 1 without a file named: {err!r}")
    check = "--check" in args
    column = ";" if sep == "," else ","
    in_table = None
    for line in lines:
        if line.startswith("Fehler: ") or line.startswith("Meldung: "):
            in_table = None
            continue
        if check:
            m = re.match(r"^(\w+): (ok|Fehler an der Position [0-9]+|Fehler: .*)$", line)
            if not m or m.group(1) not in PARAMETER_FIELDS:
                problems.append(f"not a check line: {line!r}")
            continue
        m = re.match(r"^(Edit_\w+)=(.*)$", line)
        if m and "--dist" not in " ".join(args):
            if m.group(1) not in READ_OUTS:
                problems.append(f"not a read-out field: {line!r}")
            elif READ_OUTS[m.group(1)] == "p":
                problems += probability(m.group(2), sep, line)
            continue
        header = column.join(["k", "P(X = k)", "P(X ≤ k)", "P(X ≥ k)"])
        header_x = column.join(["x", "f(x)", "P(X ≤ x)", "P(X > x)"])
        if line in (header, header_x):
            in_table = "k" if line == header else "x"
            continue
        m = ANSWER.match(line)
        if m:
            in_table = None
            if m.group(1).startswith("P("):
                problems += probability(m.group(2), sep, line)
            continue
        if in_table:
            cells = line.split(column) if sep not in (",", ".") or column not in sep else None
            if cells is None or len(cells) != 4:
                # With "," as both column and separator no split is sure;
                # the separators chosen never make it so (";" for ",").
                problems.append(f"not a table row: {line!r}")
                continue
            for i, cell in enumerate(cells[1:], 1):
                if i == 1 and in_table == "x":
                    continue  # a density, not a probability
                problems += probability(cell, sep, line)
            continue
        problems.append(f"a line of no form: {line!r}")
    if chart:
        folder = os.path.dirname(chart)
        left = [f for f in os.listdir(folder) if f != "chart.svg"] if os.path.isdir(folder) else []
        if left:
            problems.append(f"left beside the chart: {left}")
        if r.returncode == 0:
            try:
                ET.parse(chart)
            except Exception as e:  # noqa: BLE001 - any parse failure is the finding
                problems.append(f"chart not well-formed: {e}")
        elif os.path.exists(chart):
            problems.append(f"a chart file after exit {r.returncode}")
    return problems


def probability(text, sep, line):
    try:
        v = value_of(text, sep)
    except ValueError:
        return [f"not a number: {text!r} in {line!r}"]
    if not (0.0 <= v <= 1.0):
        return [f"probability outside [0, 1]: {text!r} in {line!r}"]
    return []


failures = 0
for number in range(options.cases):
    args, sep, chart = case(number)
    if number < options.first:
        continue
    if chart:
        os.makedirs(os.path.dirname(chart), exist_ok=True)
    where = f"seed {options.seed} case {number}"
    r = subprocess.run([options.calc] + args, capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    problems = check_run(args, sep, chart, r, where)
    if problems:
        failures += 1
        print(f"FAIL {where}: kalmira-calc {' '.join(repr(a) for a in args)}")
        for p in problems:
            print("   ", p)
print(f"{options.cases - options.first} cases, {failures} failed")
sys.exit(1 if failures else 0)

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads back the SVG files chart_svg_samples writes, with Python's XML
# parser (so they are well-formed), and checks what they hold. The expected
# counts are derived by hand from the samples' distributions:
#  bars.svg: k = 0..9, one bar each; 2, 3, 4 asked: 3 shaded.
#  million.svg: 10^6 values in a 536-unit plot: 2000 a bar, 500 bars; the
#    bars from 250000 on (indices 125..499) hold asked values: 375 shaded.
#  curve.svg: one curve and one shaded area, no bars.
import sys
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def load(name):
    root = ET.parse(f"{sys.argv[1]}/{name}").getroot()
    check(root.tag == NS + "svg", f"{name}: root is svg")
    return root


def of_class(root, tag, cls):
    return [e for e in root.iter(NS + tag) if e.get("class") == cls]


def texts(root):
    return [e.text for e in root.iter(NS + "text")]


bars = load("bars.svg")
check(len(of_class(bars, "rect", "bar")) == 10, "bars.svg: 10 bars")
shaded = of_class(bars, "rect", "shaded")
check(len(shaded) == 3, f"bars.svg: 3 shaded, found {len(shaded)}")
# The shaded bars are the third to fifth from the left: their x in order.
all_x = sorted(float(e.get("x")) for e in of_class(bars, "rect", "bar"))
shaded_x = sorted(float(e.get("x")) for e in shaded)
check(shaded_x == all_x[2:5], "bars.svg: the shaded bars are k = 2, 3, 4")
t = texts(bars)
for wanted in ["k", "P(X = k)", "P(2 \u2264 X \u2264 4) = 0,3",
               "Gleichverteilung <10 Werte> & \"mehr\" \u2013 \u00e4\u00f6\u00fc", "0,1"]:
    check(wanted in t, f"bars.svg: label {wanted!r}")
check(any(e.get("transform", "").startswith("rotate(-90") for e in bars.iter(NS + "text")),
      "bars.svg: the vertical axis name is turned")

million = load("million.svg")
check(len(of_class(million, "rect", "bar")) == 500, "million.svg: 500 bars")
check(len(of_class(million, "rect", "shaded")) == 375, "million.svg: 375 shaded")
t = texts(million)
check("je 2000 Werte von k zu einem Balken zusammengefasst" in t, "million.svg: the note on grouping")
check("P(X = k), je Balken summiert" in t, "million.svg: the axis name of grouped bars")

curve = load("curve.svg")
check(len(of_class(curve, "path", "curve")) == 1, "curve.svg: one curve")
check(len(of_class(curve, "path", "shaded")) == 1, "curve.svg: one shaded area")
check(not of_class(curve, "rect", "bar"), "curve.svg: no bars")
t = texts(curve)
check("Dichte f(x)" in t and "x" in t, "curve.svg: axis names")
check("gezeigt: x von 0 bis 2; au\u00dferhalb zusammen < 10\u207b\u2076" in t, "curve.svg: the note on clipping")

for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)

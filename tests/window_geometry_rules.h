// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules the main window's layout follows, checked on the geometry a
// window really has (each window's test reads it from its own controls), for
// the tests of both windows. The rules and the values in them are derived by
// hand from how the window is designed, each beside its check; none is read
// from the form description.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kalmira::test {

struct PlacedControl {
    std::string name, kind, parent;  // kind as in window_layout_table.h; parent "" for the outer box
    int left, top, width, height;    // in the parent's client coordinates
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    int Middle() const { return top + height / 2; }
};

inline bool IsField(const PlacedControl& c)
{
    return c.kind == "param" || c.kind == "readout" || c.kind == "readonly";
}

inline bool IsCaption(const PlacedControl& c)
{
    return c.kind == "label" || c.kind == "panel";
}

// What breaks the rules, one line each; empty when the layout keeps them.
// `tabSequence` is the order of the tab stops, the button first.
inline std::vector<std::string> LayoutRuleViolations(const std::vector<PlacedControl>& controls,
                                                     const std::vector<std::string>& tabSequence,
                                                     int clientWidth, int clientHeight)
{
    std::vector<std::string> broken;
    const auto fail = [&](const std::string& what) { broken.push_back(what); };
    std::map<std::string, const PlacedControl*> byName;
    for (const PlacedControl& c : controls) byName[c.name] = &c;
    if (byName.count("GroupBox_Verteilungen") == 0 || byName.count("Btn_Berechne_Verteilungen") == 0)
        return {"the outer box or the button is missing"};
    const PlacedControl& outer = *byName.at("GroupBox_Verteilungen");
    const PlacedControl& button = *byName.at("Btn_Berechne_Verteilungen");

    // 1. The outer box fills the client area the content needs (889 x 729)
    //    with a margin of 4 on the left and 5 at the top, and none on the
    //    other two sides: 4 + 885 = 889, 5 + 724 = 729.
    if (outer.left != 4 || outer.top != 5 || outer.Right() != clientWidth || outer.Bottom() != clientHeight)
        fail("the outer box does not fill the client area from 4, 5");

    // 2. Every control lies wholly inside its parent.
    for (const PlacedControl& c : controls) {
        if (c.parent.empty()) continue;
        const PlacedControl& p = *byName.at(c.parent);
        if (c.left < 0 || c.top < 0 || c.Right() > p.width || c.Bottom() > p.height)
            fail(c.name + " reaches out of " + c.parent);
    }

    // 3. The six distribution groups stand one below the other in the outer
    //    box, below its caption (from 30), 105 high with 10 between them, all
    //    from the same left edge 16; all but the last end at the same right
    //    edge; the last (exponential) is narrower, so that the button stands
    //    to its right, level with it.
    std::vector<const PlacedControl*> groups;
    for (const PlacedControl& c : controls)
        if (c.kind == "group" && c.parent == outer.name) groups.push_back(&c);
    std::sort(groups.begin(), groups.end(), [](auto* a, auto* b) { return a->top < b->top; });
    if (groups.size() != 6) return {"not six distribution groups"};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const PlacedControl& g = *groups[i];
        if (g.left != 16 || g.height != 105 || g.top != 30 + static_cast<int>(i) * (105 + 10))
            fail(g.name + " is not in its place in the column of groups");
        if (i + 1 < groups.size() && g.Right() != groups[0]->Right())
            fail(g.name + " does not end where the other groups end");
    }
    const PlacedControl& last = *groups.back();
    if (last.Right() >= button.left || last.Right() >= groups[0]->Right())
        fail("the last group does not leave room for the button on its right");
    if (button.top < last.top || button.Bottom() > last.Bottom())
        fail("the button does not stand level with the last group");

    // 4. In each group, the fields stand in two rows: the parameters (and the
    //    binomial's mean and deviation) in the first, the results below it;
    //    no field overlaps another.
    for (const PlacedControl* g : groups) {
        std::vector<const PlacedControl*> fields;
        for (const PlacedControl& c : controls)
            if (c.parent == g->name && IsField(c)) fields.push_back(&c);
        int firstRow = 1 << 30;
        for (const PlacedControl* f : fields) firstRow = std::min(firstRow, f->top);
        for (const PlacedControl* f : fields) {
            const bool inFirst = f->top == firstRow;
            const bool below = f->top >= firstRow + f->height;
            if (!inFirst && !below) fail(f->name + " stands in neither row");
            if (f->kind == "param" && !inFirst) fail(f->name + " is a parameter outside the first row");
            for (const PlacedControl* o : fields)
                if (o != f && f->left < o->Right() && o->left < f->Right() && f->top < o->Bottom() &&
                    o->top < f->Bottom())
                    fail(f->name + " overlaps " + o->name);
        }

        // 5. Each field has its caption on its left in its row: the nearest
        //    caption whose middle lies within the field's height, after the
        //    field before it in the row, reaching at most one pixel into the
        //    field (as "B(n;p;k) =" and the exponential's "P(X<=x) =" do).
        for (const PlacedControl* f : fields) {
            int rowStart = 0;
            for (const PlacedControl* o : fields)
                if (o->top == f->top && o->Right() <= f->left) rowStart = std::max(rowStart, o->Right());
            const PlacedControl* caption = nullptr;
            for (const PlacedControl& c : controls)
                if (c.parent == g->name && IsCaption(c) && c.Middle() >= f->top &&
                    c.Middle() <= f->Bottom() && c.left >= rowStart && c.left < f->left &&
                    (caption == nullptr || c.left > caption->left))
                    caption = &c;
            if (caption == nullptr)
                fail(f->name + " has no caption on its left");
            else if (caption->Right() > f->left + 1)
                fail(caption->name + " reaches into " + f->name);
        }
    }

    // 6. The tab order reads the window as text is read: the button first,
    //    then the groups from the top down, and in each group row by row,
    //    left to right.
    for (std::size_t i = 1; i + 1 < tabSequence.size(); ++i) {
        const PlacedControl& a = *byName.at(tabSequence[i]);
        const PlacedControl& b = *byName.at(tabSequence[i + 1]);
        const PlacedControl& groupA = *byName.at(a.parent);
        const PlacedControl& groupB = *byName.at(b.parent);
        const bool inOrder = a.parent == b.parent ? (a.top < b.top || (a.top == b.top && a.left < b.left))
                                                  : groupA.top < groupB.top;
        if (!inOrder) fail(b.name + " comes after " + a.name + " in the tab order, out of reading order");
    }
    if (tabSequence.empty() || tabSequence.front() != button.name) fail("the button is not the first stop");
    return broken;
}

}  // namespace kalmira::test

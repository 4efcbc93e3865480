// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window as plain data, without any toolkit: the form itself, every
// control on it (kind, parent, place, caption, font, colour), the order in
// which the labels are painted, the tab chain and the handlers each field
// kind gets. A front end builds the window from this and nothing else; the
// Qt window and the Win32 window do.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "input/UZahlenEditfeldCheck.h"
#include "run/fields.h"

namespace kalmira {

struct Geometry {
    int left, top, width, height;
};

enum class FontStyle { Regular, Bold };

// A font by the face the layout names (Arial, MS Sans Serif, MS Serif,
// Symbol), at a height in pixels. Captions in the Symbol face are stored as
// that face encodes them: "m" shows μ, "s" σ, "l" λ, "j" φ, "F" Φ.
struct Font {
    std::string_view face;
    int pixels;
    FontStyle style;
};

struct Rgb {
    std::uint8_t red, green, blue;
};

// A colour by the name the layout gives it. clWindow is the desktop's own
// colour for the inside of fields, whatever its value; Inherited takes the
// container's.
enum class Colour { Inherited, clWindow, clWhite, clCream, GroupColour };

// The value of every colour but clWindow and Inherited.
constexpr std::optional<Rgb> ColourValue(Colour colour)
{
    switch (colour) {
        case Colour::clWhite:
            return Rgb{255, 255, 255};
        case Colour::clCream:
            return Rgb{255, 251, 240};
        case Colour::GroupColour:
            return Rgb{244, 250, 255};  // the very light blue, stored as 16775924
        default:
            return std::nullopt;
    }
}

// Group boxes frame other controls; panels and labels are captions; the
// button starts the calculation run; edits are the fields of the table.
enum class ControlKind { GroupBox, Button, Panel, Label, Edit };

struct Control {
    ControlKind kind;
    std::string_view name;
    std::string_view parent;   // empty: the form's client area
    Geometry place;            // relative to the parent's top-left corner
    std::string_view caption;  // UTF-8; for an edit its initial text
    Font font;
    // The background: for an edit the inside of the field, for the form and
    // a group box what it and the controls inside it paint on.
    Colour colour = Colour::Inherited;
    std::optional<Field> field = std::nullopt;  // an edit's field
    bool readOnly = false;
    // What a screen reader says for the control (UTF-8); empty for the
    // captions, which name the fields they stand beside instead. A field's
    // name is its caption and its group ("n, Binomialverteilung"), a
    // read-out's with ", Ergebnis"; a group box's its caption.
    std::string_view accessibleName = {};
};

// The form around the controls.
struct Form {
    std::string_view name;
    std::string_view title;
    Font font;
    Colour colour;
    int clientWidth, clientHeight;  // what the controls need, frame excluded
    int left, top;                  // where the window first appears
};

// What a field does with a typed key and when the focus leaves it, by its
// kind; read-outs have neither.
struct FieldHandlers {
    void (*onKeyPress)(FocusWindow& window, char& key);
    void (*onExit)(CheckedField& field);
};
FieldHandlers HandlersFor(FieldKind kind);

struct FormDescription {
    Form form;
    // In the order they are made: a control's parent comes before it, later
    // controls lie on top of earlier ones of the same parent, and the tab
    // chain runs through the tab stops in this order.
    std::span<const Control> controls;
    // Labels lie beneath every other control of their parent, in this order
    // from the bottom up.
    std::span<const std::string_view> labelsBottomUp;
};

const FormDescription& MainForm();

// A caption as it shows on the screen (UTF-8): in the Symbol face the letters
// stored for μ, σ, λ, φ and Φ are those Greek letters.
std::string CaptionAsShown(std::string_view caption, const Font& font);

// What a screen reader says for the control (UTF-8): its accessible name,
// or for a caption, which has none, the caption as it shows.
std::string SpokenNameOf(const Control& control);

// The dialog a long run shows: its text and the caption of its one button
// (UTF-8).
inline constexpr std::string_view kProgressText = "Berechnung läuft …";
inline constexpr std::string_view kProgressCancel = "Abbrechen";

// Whether a control of this kind is in the tab chain.
constexpr bool IsTabStop(ControlKind kind)
{
    return kind == ControlKind::Button || kind == ControlKind::Edit;
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
// The window on Windows as a screen reader gets it: every control read back
// through the system's accessibility interface (AccessibleObjectFromWindow,
// IAccessible), its name, role, group and a field's description.
#include <gtest/gtest.h>
#include <windows.h>

#include <oleacc.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/meldung.h"
#include "companion_form/companion_form.h"
#include "numbertext/decimal_separator.h"
#include "win32/companion_window.h"
#include "win32/main_window.h"
#include "win32/native_text.h"
#include "window/event_handler.h"

using namespace kalmira;

namespace {

// The names are the Qt window's (tests/main_window_test.cpp,
// screenReadersHearEveryControl), written out here again by hand: a field by
// its caption and group, a read-out with ", Ergebnis", a box by its caption,
// the button as the word; a caption by its text as it shows, the Symbol
// face's letters as the Greek ones they are drawn as.
struct SpokenRow {
    const char* control;
    long role;
    const char* name;   // UTF-8
    const char* group;  // the group box it lies in, as named; nullptr: none below the outer box
};

const SpokenRow kSpoken[] = {
    {"GroupBox_Verteilungen", ROLE_SYSTEM_GROUPING, "Verteilungen", nullptr},
    {"Btn_Berechne_Verteilungen", ROLE_SYSTEM_PUSHBUTTON, "Start", "Verteilungen"},
    {"GroupBoxBinVert", ROLE_SYSTEM_GROUPING, "Binomialverteilung", "Verteilungen"},
    {"GroupBoxHyperGeo", ROLE_SYSTEM_GROUPING, "Hypergeometrische Verteilung", "Verteilungen"},
    {"GroupBoxPoissonVert", ROLE_SYSTEM_GROUPING, "Poissonverteilung", "Verteilungen"},
    {"GroupBoxGeometrischeV", ROLE_SYSTEM_GROUPING, "Geometrische Verteilung", "Verteilungen"},
    {"GroupBoxNormalVert", ROLE_SYSTEM_GROUPING, "Normalverteilung", "Verteilungen"},
    {"GroupBoxExponentialVert", ROLE_SYSTEM_GROUPING, "Exponentialverteilung", "Verteilungen"},
    // Binomial
    {"PanelnBinV", ROLE_SYSTEM_STATICTEXT, "n =", "Binomialverteilung"},
    {"Edit_n_BinVert", ROLE_SYSTEM_TEXT, "n, Binomialverteilung", "Binomialverteilung"},
    {"PanelpBinVert", ROLE_SYSTEM_STATICTEXT, "p =", "Binomialverteilung"},
    {"Edit_p_BinVert", ROLE_SYSTEM_TEXT, "p, Binomialverteilung", "Binomialverteilung"},
    {"PanelkBinVert", ROLE_SYSTEM_STATICTEXT, "k =", "Binomialverteilung"},
    {"Edit_k_BinVert", ROLE_SYSTEM_TEXT, "k, Binomialverteilung", "Binomialverteilung"},
    {"LabelMueBinV", ROLE_SYSTEM_STATICTEXT, "μ =", "Binomialverteilung"},
    {"Edit_mue_BinVert", ROLE_SYSTEM_TEXT, "Erwartungswert μ, Binomialverteilung, Ergebnis",
     "Binomialverteilung"},
    {"LabelSigmBinV", ROLE_SYSTEM_STATICTEXT, "σ =", "Binomialverteilung"},
    {"Edit_sigma_BinVert", ROLE_SYSTEM_TEXT, "Standardabweichung σ, Binomialverteilung, Ergebnis",
     "Binomialverteilung"},
    {"PanelBinVertErg", ROLE_SYSTEM_STATICTEXT, "B(n;p;k) =", "Binomialverteilung"},
    {"Edit_BinBnpkErg", ROLE_SYSTEM_TEXT, "P(X = k), Binomialverteilung, Ergebnis", "Binomialverteilung"},
    {"PanelBinSummeErg", ROLE_SYSTEM_STATICTEXT, "P(X<=k) =", "Binomialverteilung"},
    {"Edit_BinFnpkErg", ROLE_SYSTEM_TEXT, "P(X ≤ k), Binomialverteilung, Ergebnis", "Binomialverteilung"},
    // Hypergeometric
    {"LabelNHyper", ROLE_SYSTEM_STATICTEXT, "N =", "Hypergeometrische Verteilung"},
    {"Edit_NGross_Hyp", ROLE_SYSTEM_TEXT, "N, Hypergeometrische Verteilung", "Hypergeometrische Verteilung"},
    {"LabelMHyper", ROLE_SYSTEM_STATICTEXT, "M=", "Hypergeometrische Verteilung"},
    {"Edit_M_Hyp", ROLE_SYSTEM_TEXT, "M, Hypergeometrische Verteilung", "Hypergeometrische Verteilung"},
    {"LabelnHyp", ROLE_SYSTEM_STATICTEXT, "nHyp=", "Hypergeometrische Verteilung"},
    {"Edit_nHyp", ROLE_SYSTEM_TEXT, "n, Hypergeometrische Verteilung", "Hypergeometrische Verteilung"},
    {"LabelkHyp", ROLE_SYSTEM_STATICTEXT, "kHyp=", "Hypergeometrische Verteilung"},
    {"Edit_kHyp", ROLE_SYSTEM_TEXT, "k, Hypergeometrische Verteilung", "Hypergeometrische Verteilung"},
    {"LabelHypergeoVertErg", ROLE_SYSTEM_STATICTEXT, "Phypgeo = ", "Hypergeometrische Verteilung"},
    {"Edit_HypergeoErg", ROLE_SYSTEM_TEXT, "P(X = k), Hypergeometrische Verteilung, Ergebnis",
     "Hypergeometrische Verteilung"},
    {"Panel2", ROLE_SYSTEM_STATICTEXT, "P(X<=k) =", "Hypergeometrische Verteilung"},
    {"Edit_HypoFMNnkErg", ROLE_SYSTEM_TEXT, "P(X ≤ k), Hypergeometrische Verteilung, Ergebnis",
     "Hypergeometrische Verteilung"},
    // Poisson: " μ = λ ", the blank strip Label4, "σ ", "² = ", "λ ".
    {"LabelLambdaPoisson", ROLE_SYSTEM_STATICTEXT, "λ =", "Poissonverteilung"},
    {"Edit_MuePoisson", ROLE_SYSTEM_TEXT, "λ, Poissonverteilung", "Poissonverteilung"},
    {"Panel1", ROLE_SYSTEM_STATICTEXT, "k =", "Poissonverteilung"},
    {"Edit_kPoisson", ROLE_SYSTEM_TEXT, "k, Poissonverteilung", "Poissonverteilung"},
    {"Label1", ROLE_SYSTEM_STATICTEXT, " μ = λ ", "Poissonverteilung"},
    {"Label4", ROLE_SYSTEM_STATICTEXT, "", "Poissonverteilung"},
    {"Label5", ROLE_SYSTEM_STATICTEXT, "σ ", "Poissonverteilung"},
    {"Panel7", ROLE_SYSTEM_STATICTEXT, "² = ", "Poissonverteilung"},
    {"Label6", ROLE_SYSTEM_STATICTEXT, "λ ", "Poissonverteilung"},
    {"LabelPoissonVertErg", ROLE_SYSTEM_STATICTEXT, "Ppoiss = ", "Poissonverteilung"},
    {"Edit_PoissonErg", ROLE_SYSTEM_TEXT, "P(X = k), Poissonverteilung, Ergebnis", "Poissonverteilung"},
    {"Panel3", ROLE_SYSTEM_STATICTEXT, "P(X<=k) =", "Poissonverteilung"},
    {"Edit_PoissFmuekErg", ROLE_SYSTEM_TEXT, "P(X ≤ k), Poissonverteilung, Ergebnis", "Poissonverteilung"},
    // Geometric
    {"PanelpGeoVert", ROLE_SYSTEM_STATICTEXT, "p =", "Geometrische Verteilung"},
    {"Edit_p_GeoVert", ROLE_SYSTEM_TEXT, "p, Geometrische Verteilung", "Geometrische Verteilung"},
    {"PanelkGeoVert", ROLE_SYSTEM_STATICTEXT, "k =", "Geometrische Verteilung"},
    {"Edit_k_GeoVert", ROLE_SYSTEM_TEXT, "k, Geometrische Verteilung", "Geometrische Verteilung"},
    {"LabelGeomVertErg", ROLE_SYSTEM_STATICTEXT, "Pgeo =", "Geometrische Verteilung"},
    {"Edit_GeometrErg", ROLE_SYSTEM_TEXT, "P(X = k), Geometrische Verteilung, Ergebnis",
     "Geometrische Verteilung"},
    {"Panel4", ROLE_SYSTEM_STATICTEXT, "P(X<=k) =", "Geometrische Verteilung"},
    {"Edit_GeoFpkErg", ROLE_SYSTEM_TEXT, "P(X ≤ k), Geometrische Verteilung, Ergebnis",
     "Geometrische Verteilung"},
    // Normal: "φ" "(x) = ", "Φ" "(x) = P(X<=x) =".
    {"LabelNormalVertErg", ROLE_SYSTEM_STATICTEXT, "x = ", "Normalverteilung"},
    {"Edit_xNormalVert", ROLE_SYSTEM_TEXT, "x, Normalverteilung", "Normalverteilung"},
    {"LabelMueNormalV", ROLE_SYSTEM_STATICTEXT, "μ =", "Normalverteilung"},
    {"Edit_MueNormalVert", ROLE_SYSTEM_TEXT, "μ, Normalverteilung", "Normalverteilung"},
    {"LabelSigmNormalV", ROLE_SYSTEM_STATICTEXT, "σ =", "Normalverteilung"},
    {"Edit_SigmNormalVert", ROLE_SYSTEM_TEXT, "σ, Normalverteilung", "Normalverteilung"},
    {"PanelkleinPhiNormalV", ROLE_SYSTEM_STATICTEXT, "φ", "Normalverteilung"},
    {"Label2", ROLE_SYSTEM_STATICTEXT, "(x) = ", "Normalverteilung"},
    {"Edit_NormalvertErg", ROLE_SYSTEM_TEXT, "Dichte φ(x), Normalverteilung, Ergebnis", "Normalverteilung"},
    {"PanelPhiNormalV", ROLE_SYSTEM_STATICTEXT, "Φ", "Normalverteilung"},
    {"Panel6", ROLE_SYSTEM_STATICTEXT, "(x) = P(X<=x) =", "Normalverteilung"},
    {"Edit_PhiNormalVErg", ROLE_SYSTEM_TEXT, "Φ(x) = P(X ≤ x), Normalverteilung, Ergebnis",
     "Normalverteilung"},
    // Exponential
    {"LabellLambdaExp", ROLE_SYSTEM_STATICTEXT, "λ =", "Exponentialverteilung"},
    {"Edit_LambdaExpoVert", ROLE_SYSTEM_TEXT, "λ, Exponentialverteilung", "Exponentialverteilung"},
    {"PanelxExpVert", ROLE_SYSTEM_STATICTEXT, "x =", "Exponentialverteilung"},
    {"Edit_xExpoVert", ROLE_SYSTEM_TEXT, "x, Exponentialverteilung", "Exponentialverteilung"},
    {"Label1ExponentialVertErg", ROLE_SYSTEM_STATICTEXT, "Pexp = ", "Exponentialverteilung"},
    {"Edit_ExponentialErg", ROLE_SYSTEM_TEXT, "Dichte f(x), Exponentialverteilung, Ergebnis",
     "Exponentialverteilung"},
    {"Panel5", ROLE_SYSTEM_STATICTEXT, "P(X<=x) =", "Exponentialverteilung"},
    {"Edit_ExpoFxLambdaErg", ROLE_SYSTEM_TEXT, "P(X ≤ x), Exponentialverteilung, Ergebnis",
     "Exponentialverteilung"},
};

// The companion of the normal distribution as the Qt companion gives it to
// screen readers (tests/companion_window_test.cpp, everyControlHasAName, and
// the controls' names there), written out here by hand: the control's word
// and the distribution, the answer with ", Ergebnis"; the role of the Qt
// widget each is (a label, a push button, a radio button, a line edit, the
// table view, the chart a plain widget).
struct CompanionSpokenRow {
    CompanionControl control;
    long role;
    const char* name;  // UTF-8
};

const CompanionSpokenRow kCompanionSpoken[] = {
    {CompanionControl::Parameters, ROLE_SYSTEM_STATICTEXT, "Parameter, Normalverteilung"},
    {CompanionControl::Refresh, ROLE_SYSTEM_PUSHBUTTON, "Aktualisieren, Normalverteilung"},
    {CompanionControl::IntervalChoice, ROLE_SYSTEM_RADIOBUTTON, "Intervall, Normalverteilung"},
    {CompanionControl::UpperChoice, ROLE_SYSTEM_RADIOBUTTON, "Obere Seite, Normalverteilung"},
    {CompanionControl::QuantileChoice, ROLE_SYSTEM_RADIOBUTTON, "Quantil, Normalverteilung"},
    {CompanionControl::A, ROLE_SYSTEM_TEXT, "a, Normalverteilung"},
    {CompanionControl::B, ROLE_SYSTEM_TEXT, "b, Normalverteilung"},
    {CompanionControl::Q, ROLE_SYSTEM_TEXT, "q, Normalverteilung"},
    {CompanionControl::Ask, ROLE_SYSTEM_PUSHBUTTON, "Berechnen, Normalverteilung"},
    {CompanionControl::Answer, ROLE_SYSTEM_STATICTEXT, "Antwort, Normalverteilung, Ergebnis"},
    {CompanionControl::Message, ROLE_SYSTEM_STATICTEXT, "Meldung, Normalverteilung"},
    {CompanionControl::Chart, ROLE_SYSTEM_CLIENT, "Diagramm, Normalverteilung"},
    {CompanionControl::From, ROLE_SYSTEM_TEXT, "Tabelle von, Normalverteilung"},
    {CompanionControl::To, ROLE_SYSTEM_TEXT, "Tabelle bis, Normalverteilung"},
    {CompanionControl::Step, ROLE_SYSTEM_TEXT, "Schrittweite, Normalverteilung"},
    {CompanionControl::Table, ROLE_SYSTEM_TABLE, "Tabelle, Normalverteilung"},
    {CompanionControl::SaveCsv, ROLE_SYSTEM_PUSHBUTTON, "Als CSV speichern, Normalverteilung"},
    {CompanionControl::SaveChart, ROLE_SYSTEM_PUSHBUTTON, "Diagramm speichern, Normalverteilung"},
    {CompanionControl::Saved, ROLE_SYSTEM_STATICTEXT, "Gespeichert, Normalverteilung"},
    {CompanionControl::Close, ROLE_SYSTEM_PUSHBUTTON, "Schließen, Normalverteilung"},
};

VARIANT Self()
{
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// An interface pointer released when it goes.
template <class Interface>
struct Held {
    Interface* pointer = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (pointer != nullptr) pointer->Release();
    }
    Interface* operator->() const { return pointer; }
    void** Out() { return reinterpret_cast<void**>(&pointer); }
};

// What the interface answers for the object itself.
struct Answer {
    bool got = false;
    std::wstring name;
    long role = 0;
    std::wstring description;
};

Answer Ask(IAccessible& object)
{
    Answer answer;
    BSTR text = nullptr;
    if (object.get_accName(Self(), &text) == S_OK && text != nullptr) answer.name = text;
    SysFreeString(text);
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(object.get_accRole(Self(), &role)) && role.vt == VT_I4) answer.role = role.lVal;
    VariantClear(&role);
    text = nullptr;
    if (object.get_accDescription(Self(), &text) == S_OK && text != nullptr) answer.description = text;
    SysFreeString(text);
    answer.got = true;
    return answer;
}

Answer AskControl(HWND control)
{
    Held<IAccessible> object;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          object.Out())) ||
        object.pointer == nullptr)
        return {};
    return Ask(*object.pointer);
}

// The control a group's accessible object finds at the centre of
// `control`, asked for its name: how a screen reader's pointer finds a
// control within its group.
std::wstring NameFoundInGroup(HWND group, HWND control)
{
    Held<IAccessible> object;
    if (FAILED(AccessibleObjectFromWindow(group, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          object.Out())))
        return L"(no group object)";
    RECT place;
    GetWindowRect(control, &place);
    VARIANT found;
    VariantInit(&found);
    if (FAILED(object->accHitTest((place.left + place.right) / 2, (place.top + place.bottom) / 2, &found)))
        return L"(nothing found)";
    HWND window = nullptr;
    if (found.vt == VT_DISPATCH && found.pdispVal != nullptr) {
        Held<IAccessible> inside;
        if (SUCCEEDED(found.pdispVal->QueryInterface(__uuidof(IAccessible), inside.Out())))
            WindowFromAccessibleObject(inside.pointer, &window);
    }
    VariantClear(&found);
    return window != nullptr ? AskControl(window).name : L"(not a control)";
}

class Win32AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the program's start does: the screen reader's requests are
        // answered through COM.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        SetDecimalSeparator(',');
        SetErrorBoxSink([this](const std::string& text) { errorBoxes.push_back(text); });
        window = std::make_unique<MainWindow>();
        window->Show(SW_SHOWNORMAL);
    }
    void TearDown() override
    {
        window.reset();
        SetErrorBoxSink(nullptr);
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        CoUninitialize();
    }

    std::vector<std::string> errorBoxes;
    ScopedMeldungSink meldungSink{[](const std::string&) {}};
    std::unique_ptr<MainWindow> window;
};

TEST_F(Win32AccessibilityTest, EveryControlAnswersWithItsNameRoleAndGroup)
{
    std::set<std::string> listed;
    for (const SpokenRow& row : kSpoken) {
        SCOPED_TRACE(row.control);
        listed.insert(row.control);
        const HWND control = window->Control(row.control);
        ASSERT_NE(control, nullptr);
        const Answer answer = AskControl(control);
        ASSERT_TRUE(answer.got) << "no accessible object";
        EXPECT_EQ(answer.name, WideFromUtf8(row.name)) << Cp1252FromWide(answer.name);
        EXPECT_EQ(answer.role, row.role);
    }
    // Each control lies in its group: the group's object finds it there.
    for (const SpokenRow& row : kSpoken) {
        // The blank strip lies beneath " μ = λ ", which is found there.
        if (row.group == nullptr || std::string(row.control) == "Label4") continue;
        SCOPED_TRACE(row.control);
        HWND group = nullptr;
        for (const SpokenRow& box : kSpoken)
            if (box.role == ROLE_SYSTEM_GROUPING && std::string(box.name) == row.group)
                group = window->Control(box.control);
        EXPECT_EQ(NameFoundInGroup(group, window->Control(row.control)), WideFromUtf8(row.name));
    }
    // Every control of the form is in the table, and only the blank strip
    // beneath " μ = λ " says nothing (it has no caption).
    for (const kalmira::Control& control : MainForm().controls) {
        SCOPED_TRACE(std::string(control.name));
        EXPECT_EQ(listed.count(std::string(control.name)), 1u);
        if (control.name != "Label4") {
            EXPECT_FALSE(AskControl(window->Control(control.name)).name.empty());
        }
    }
    EXPECT_EQ(listed.size(), MainForm().controls.size());
    EXPECT_TRUE(errorBoxes.empty());
}

// A parameter field describes itself with its tooltip, as the Qt window's
// fields do; a read-out has none of its own.
TEST_F(Win32AccessibilityTest, ParameterFieldsAreDescribedByTheirTooltip)
{
    EXPECT_EQ(AskControl(window->Edit(Field::Edit_n_BinVert)).description,
              L"n: Anzahl der Versuche, 0 bis 2147483647");
    EXPECT_EQ(AskControl(window->Edit(Field::Edit_BinBnpkErg)).description, L"");
}

// The object stays the control's own for everything the form does not name:
// the field's text is its value, and the window behind it is the control.
TEST_F(Win32AccessibilityTest, TheRestIsTheSystemsAnswer)
{
    Held<IAccessible> object;
    const HWND field = window->Edit(Field::Edit_n_BinVert);
    ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(field, static_cast<DWORD>(OBJID_CLIENT),
                                                     __uuidof(IAccessible), object.Out())));
    HWND behind = nullptr;
    EXPECT_TRUE(SUCCEEDED(WindowFromAccessibleObject(object.pointer, &behind)));
    EXPECT_EQ(behind, field);
    BSTR value = nullptr;
    ASSERT_EQ(object->get_accValue(Self(), &value), S_OK);
    EXPECT_EQ(std::wstring(value), L"20");
    SysFreeString(value);
}

// The companion "Tabelle und Diagramm": every control answers with the name
// and role the Qt companion gives it; the rest (a field's text as its value)
// stays the system's.
TEST_F(Win32AccessibilityTest, EveryCompanionControlAnswersWithItsNameAndRole)
{
    Companions companions(*window);
    CompanionWindow& companion = companions.Open(FieldGroup::Normal);
    std::set<CompanionControl> listed;
    for (const CompanionSpokenRow& row : kCompanionSpoken) {
        SCOPED_TRACE(row.name);
        listed.insert(row.control);
        const HWND control = companion.Control(row.control);
        ASSERT_NE(control, nullptr);
        const Answer answer = AskControl(control);
        ASSERT_TRUE(answer.got) << "no accessible object";
        EXPECT_EQ(answer.name, WideFromUtf8(row.name)) << Cp1252FromWide(answer.name);
        EXPECT_EQ(answer.role, row.role);
    }
    // All but the tasks' controls, which the normal distribution's window
    // leaves out.
    std::size_t offered = 0;
    for (const CompanionControlFacts& facts : CompanionControls())
        offered += IsTaskControl(facts.control) ? 0 : 1;
    EXPECT_EQ(listed.size(), offered);
    // The binomial distribution's window names its tasks' choice and list.
    CompanionWindow& binomial = companions.Open(FieldGroup::Binomial);
    const Answer choice = AskControl(binomial.Control(CompanionControl::TaskChoice));
    EXPECT_EQ(choice.name, L"Aufgabe, Binomialverteilung");
    EXPECT_EQ(choice.role, ROLE_SYSTEM_RADIOBUTTON);
    const Answer list = AskControl(binomial.Control(CompanionControl::TaskList));
    EXPECT_EQ(list.name, L"Aufgabe w\u00e4hlen, Binomialverteilung");
    EXPECT_EQ(list.role, ROLE_SYSTEM_COMBOBOX);

    Held<IAccessible> object;
    const HWND field = companion.Control(CompanionControl::Q);
    ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(field, static_cast<DWORD>(OBJID_CLIENT),
                                                     __uuidof(IAccessible), object.Out())));
    BSTR value = nullptr;
    ASSERT_EQ(object->get_accValue(Self(), &value), S_OK);
    EXPECT_EQ(std::wstring(value), L"0,5");
    SysFreeString(value);
    EXPECT_TRUE(errorBoxes.empty());
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/UHauptfenster.h"

#include <QShowEvent>

#include "input/UZahlenEditfeldCheck.h"
#include "window/event_handler.h"
#include "window/look.h"

namespace kalmira {

TForm1* Form1 = nullptr;

namespace {

struct Place {
    int left, top, width, height;
};

template <class Control>
Control* Placed(Control* control, const char* name, Place p, const QFont& font)
{
    control->setObjectName(name);
    control->setGeometry(p.left, p.top, p.width, p.height);
    control->setFont(font);
    return control;
}

TGroupBox* MakeGroupBox(QWidget* parent, const char* name, Place p, const QString& caption, const QFont& font)
{
    auto* box = Placed(new TGroupBox(parent), name, p, font);
    box->SetCaption(caption);
    return box;
}

TPanel* MakePanel(QWidget* parent, const char* name, Place p, const QString& caption, const QFont& font)
{
    auto* panel = Placed(new TPanel(parent), name, p, font);
    panel->setText(caption);
    return panel;
}

TLabel* MakeLabel(QWidget* parent, const char* name, Place p, const QString& caption, const QFont& font)
{
    auto* label = Placed(new TLabel(parent), name, p, font);
    label->setText(caption);
    return label;
}

TEdit* MakeEdit(QWidget* parent, const char* name, Place p, const QString& text, const QColor& background,
                const QFont& font)
{
    auto* edit = Placed(new TEdit(parent), name, p, font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, background);
    edit->setPalette(palette);
    edit->setText(text);
    edit->setCursorPosition(0);
    return edit;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    // Code running while the window is built already sees it as Form1.
    Form1 = this;
    runner = new CalculationRunner(this);
    BuildLayout();
    WireHandlers();
    ChainTabOrder();
}

TForm1::~TForm1()
{
    // The run reads and writes this window's fields: it ends before they go.
    runner->StopAndWait();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::BuildLayout()
{
    setObjectName("Form1");
    setWindowTitle("   Kalmira 2019   ");
    setFont(LayoutFont("MS Sans Serif", 11, FontStyle::Regular));
    QPalette white = palette();
    white.setColor(QPalette::Window, clWhite);
    setPalette(white);
    setAutoFillBackground(true);
    ClientArea()->setAutoFillBackground(true);
    SetClientSize(889, 729);
    // The client area the content needs; the window manager adds frame and
    // title bar around it (with a 10-pixel frame and a 32-pixel title bar,
    // 909 x 771 outside).
    resize(889, 729);
    move(366, 135);

    const QFont group = LayoutFont("Arial", 15, FontStyle::Bold);
    const QFont symbol = LayoutFont("Symbol", 16, FontStyle::Bold);
    const QFont symbol19 = LayoutFont("Symbol", 19, FontStyle::Bold);
    const QColor window = palette().color(QPalette::Base);  // clWindow

    GroupBox_Verteilungen = MakeGroupBox(ClientArea(), "GroupBox_Verteilungen", {4, 5, 885, 724},
                                         "  Verteilungen  ", LayoutFont("Arial", 19, FontStyle::Bold));
    QPalette blue = GroupBox_Verteilungen->palette();
    blue.setColor(QPalette::Window, kGroupColour);
    GroupBox_Verteilungen->setPalette(blue);  // inherited by everything inside

    QWidget* outer = GroupBox_Verteilungen;
    Btn_Berechne_Verteilungen = Placed(new TButton(outer), "Btn_Berechne_Verteilungen", {744, 624, 121, 65},
                                       LayoutFont("MS Serif", 20, FontStyle::Bold));
    Btn_Berechne_Verteilungen->setText("S t a r t");
    GroupBoxBinVert = MakeGroupBox(outer, "GroupBoxBinVert", {16, 30, 841, 105}, "  BinomialVerteilung  ", group);
    GroupBoxHyperGeo = MakeGroupBox(outer, "GroupBoxHyperGeo", {16, 145, 841, 105},
                                    "  Hypergeometrische Verteilung  ", group);
    GroupBoxPoissonVert = MakeGroupBox(outer, "GroupBoxPoissonVert", {16, 260, 841, 105}, "  PoissonVerteilung  ", group);
    GroupBoxGeometrischeV = MakeGroupBox(outer, "GroupBoxGeometrischeV", {16, 375, 841, 105},
                                         "  Geometrische Verteilung  ", group);
    GroupBoxNormalVert = MakeGroupBox(outer, "GroupBoxNormalVert", {16, 490, 841, 105}, "  NormalVerteilung  ", group);
    GroupBoxExponentialVert = MakeGroupBox(outer, "GroupBoxExponentialVert", {16, 605, 681, 105},
                                           "  ExponentialVerteilung  ", group);

    // Binomial group.
    QWidget* g = GroupBoxBinVert;
    PanelnBinV = MakePanel(g, "PanelnBinV", {25, 24, 27, 25}, "n =", group);
    Edit_n_BinVert = MakeEdit(g, "Edit_n_BinVert", {58, 24, 49, 26}, "20", window, group);
    PanelpBinVert = MakePanel(g, "PanelpBinVert", {121, 24, 27, 25}, "p =", group);
    Edit_p_BinVert = MakeEdit(g, "Edit_p_BinVert", {152, 24, 57, 26}, "0,7", window, group);
    PanelkBinVert = MakePanel(g, "PanelkBinVert", {233, 24, 27, 25}, "k =", group);
    Edit_k_BinVert = MakeEdit(g, "Edit_k_BinVert", {264, 24, 49, 26}, "8", window, group);
    LabelMueBinV = MakeLabel(g, "LabelMueBinV", {376, 26, 25, 20}, FromSymbolFont("m ="), symbol);
    Edit_mue_BinVert = MakeEdit(g, "Edit_mue_BinVert", {408, 24, 105, 26}, "", clCream, group);
    LabelSigmBinV = MakeLabel(g, "LabelSigmBinV", {528, 26, 26, 20}, FromSymbolFont("s ="), symbol);
    Edit_sigma_BinVert = MakeEdit(g, "Edit_sigma_BinVert", {558, 24, 105, 26}, "", clCream, group);
    PanelBinVertErg = MakePanel(g, "PanelBinVertErg", {16, 65, 73, 25}, "B(n;p;k) =", group);
    Edit_BinBnpkErg = MakeEdit(g, "Edit_BinBnpkErg", {88, 65, 185, 26}, "", clCream, group);
    PanelBinSummeErg = MakePanel(g, "PanelBinSummeErg", {328, 65, 73, 25}, "P(X<=k) =", group);
    Edit_BinFnpkErg = MakeEdit(g, "Edit_BinFnpkErg", {408, 65, 185, 26}, "", clCream, group);
    Edit_BinBnpkErg->setReadOnly(true);
    Edit_BinFnpkErg->setReadOnly(true);

    // Hypergeometric group.
    g = GroupBoxHyperGeo;
    LabelNHyper = MakeLabel(g, "LabelNHyper", {21, 28, 24, 18}, "N =", group);
    Edit_NGross_Hyp = MakeEdit(g, "Edit_NGross_Hyp", {48, 24, 49, 26}, "50", window, group);
    LabelMHyper = MakeLabel(g, "LabelMHyper", {124, 28, 22, 18}, "M=", group);
    Edit_M_Hyp = MakeEdit(g, "Edit_M_Hyp", {152, 24, 49, 26}, "30", window, group);
    LabelnHyp = MakeLabel(g, "LabelnHyp", {240, 28, 45, 18}, "nHyp=", group);
    Edit_nHyp = MakeEdit(g, "Edit_nHyp", {288, 24, 49, 26}, "5", window, group);
    LabelkHyp = MakeLabel(g, "LabelkHyp", {383, 28, 44, 18}, "kHyp=", group);
    Edit_kHyp = MakeEdit(g, "Edit_kHyp", {433, 24, 49, 26}, "3", window, group);
    LabelHypergeoVertErg = MakeLabel(g, "LabelHypergeoVertErg", {16, 68, 79, 18}, "Phypgeo = ", group);
    Edit_HypergeoErg = MakeEdit(g, "Edit_HypergeoErg", {104, 65, 185, 26}, "", clCream, group);
    Panel2 = MakePanel(g, "Panel2", {328, 65, 73, 25}, "P(X<=k) =", group);
    Edit_HypoFMNnkErg = MakeEdit(g, "Edit_HypoFMNnkErg", {416, 65, 185, 26}, "", clCream, group);

    // Poisson group: λ = [field] k = [field] μ = λ σ² = λ.
    g = GroupBoxPoissonVert;
    LabelLambdaPoisson = MakeLabel(g, "LabelLambdaPoisson", {44, 26, 25, 20}, FromSymbolFont("l ="), symbol);
    Edit_MuePoisson = MakeEdit(g, "Edit_MuePoisson", {80, 24, 49, 26}, "4", window, group);
    Panel1 = MakePanel(g, "Panel1", {233, 24, 27, 25}, "k =", group);
    Edit_kPoisson = MakeEdit(g, "Edit_kPoisson", {264, 24, 49, 26}, "8", window, group);
    Label1 = MakeLabel(g, "Label1", {376, 26, 50, 20}, FromSymbolFont(" m = l "), symbol);
    Label4 = MakeLabel(g, "Label4", {404, 26, 5, 20}, "", symbol);
    Label5 = MakeLabel(g, "Label5", {552, 26, 16, 20}, FromSymbolFont("s "), symbol);
    Panel7 = MakePanel(g, "Panel7", {566, 24, 30, 25}, QString::fromUtf8("² = "), LayoutFont("Arial", 16, FontStyle::Bold));
    Label6 = MakeLabel(g, "Label6", {596, 26, 15, 20}, FromSymbolFont("l "), symbol);
    LabelPoissonVertErg = MakeLabel(g, "LabelPoissonVertErg", {32, 68, 65, 18}, "Ppoiss = ", group);
    Edit_PoissonErg = MakeEdit(g, "Edit_PoissonErg", {104, 65, 185, 26}, "", clCream, group);
    Panel3 = MakePanel(g, "Panel3", {328, 65, 73, 25}, "P(X<=k) =", group);
    Edit_PoissFmuekErg = MakeEdit(g, "Edit_PoissFmuekErg", {416, 65, 185, 26}, "", clCream, group);

    // Geometric group.
    g = GroupBoxGeometrischeV;
    PanelpGeoVert = MakePanel(g, "PanelpGeoVert", {121, 24, 27, 25}, "p =", group);
    Edit_p_GeoVert = MakeEdit(g, "Edit_p_GeoVert", {152, 24, 57, 26}, "0,03", window, group);
    PanelkGeoVert = MakePanel(g, "PanelkGeoVert", {233, 24, 27, 25}, "k =", group);
    Edit_k_GeoVert = MakeEdit(g, "Edit_k_GeoVert", {264, 24, 49, 26}, "35", window, group);
    LabelGeomVertErg = MakeLabel(g, "LabelGeomVertErg", {24, 68, 50, 18}, "Pgeo =", group);
    Edit_GeometrErg = MakeEdit(g, "Edit_GeometrErg", {104, 65, 185, 26}, "", clCream, group);
    Panel4 = MakePanel(g, "Panel4", {328, 65, 73, 25}, "P(X<=k) =", group);
    Edit_GeoFpkErg = MakeEdit(g, "Edit_GeoFpkErg", {416, 65, 185, 26}, "", clCream, group);

    // Normal group: φ(x) = [field] Φ(x) = P(X<=x) = [field].
    g = GroupBoxNormalVert;
    LabelNormalVertErg = MakeLabel(g, "LabelNormalVertErg", {8, 28, 25, 18}, "x = ", group);
    Edit_xNormalVert = MakeEdit(g, "Edit_xNormalVert", {58, 24, 63, 26}, "1,5", window, group);
    LabelMueNormalV = MakeLabel(g, "LabelMueNormalV", {144, 26, 25, 20}, FromSymbolFont("m ="), symbol);
    Edit_MueNormalVert = MakeEdit(g, "Edit_MueNormalVert", {176, 24, 57, 26}, "0,7", window, group);
    LabelSigmNormalV = MakeLabel(g, "LabelSigmNormalV", {264, 26, 26, 20}, FromSymbolFont("s ="), symbol);
    Edit_SigmNormalVert = MakeEdit(g, "Edit_SigmNormalVert", {296, 24, 57, 26}, "2,5", window, group);
    PanelkleinPhiNormalV = MakePanel(g, "PanelkleinPhiNormalV", {13, 60, 23, 25}, FromSymbolFont("j"), symbol19);
    Label2 = MakeLabel(g, "Label2", {35, 68, 35, 18}, "(x) = ", group);
    Edit_NormalvertErg = MakeEdit(g, "Edit_NormalvertErg", {70, 65, 185, 26}, "", clCream, group);
    PanelPhiNormalV = MakePanel(g, "PanelPhiNormalV", {280, 64, 25, 26}, FromSymbolFont("F"), symbol19);
    Panel6 = MakePanel(g, "Panel6", {305, 65, 104, 25}, "(x) = P(X<=x) =", group);
    Edit_PhiNormalVErg = MakeEdit(g, "Edit_PhiNormalVErg", {416, 65, 185, 26}, "", clCream, group);

    // Exponential group.
    g = GroupBoxExponentialVert;
    LabellLambdaExp = MakeLabel(g, "LabellLambdaExp", {44, 26, 25, 20}, FromSymbolFont("l ="), symbol);
    Edit_LambdaExpoVert = MakeEdit(g, "Edit_LambdaExpoVert", {82, 24, 49, 26}, "0,02", window, group);
    PanelxExpVert = MakePanel(g, "PanelxExpVert", {177, 24, 27, 25}, "x =", group);
    Edit_xExpoVert = MakeEdit(g, "Edit_xExpoVert", {210, 24, 63, 26}, "20", window, group);
    Label1ExponentialVertErg = MakeLabel(g, "Label1ExponentialVertErg", {40, 68, 53, 18}, "Pexp = ", group);
    Edit_ExponentialErg = MakeEdit(g, "Edit_ExponentialErg", {96, 65, 185, 26}, "", clCream, group);
    Panel5 = MakePanel(g, "Panel5", {328, 65, 73, 25}, "P(X<=x) =", group);
    Edit_ExpoFxLambdaErg = MakeEdit(g, "Edit_ExpoFxLambdaErg", {400, 65, 185, 26}, "", clCream, group);

    // Labels paint beneath their container's fields and panels, in their
    // declaration order, except that Label4, the empty strip overlapping
    // Label1, goes beneath it: with the free faces Label1's text runs wider,
    // so the strip would fall on the lambda of " mu = lambda " and erase part
    // of it.
    const QList<TLabel*> labels = {LabelMueBinV, LabelSigmBinV, LabelnHyp, LabelkHyp, LabelMHyper, LabelNHyper,
                                   LabelHypergeoVertErg, LabelPoissonVertErg, LabelGeomVertErg,
                                   LabelNormalVertErg, Label1ExponentialVertErg, Label4, Label1, LabellLambdaExp,
                                   LabelMueNormalV, LabelSigmNormalV, Label2, LabelLambdaPoisson,
                                   Label5, Label6};
    for (auto it = labels.rbegin(); it != labels.rend(); ++it)
        (*it)->lower();
}

void TForm1::WireHandlers()
{
    Edit_n_BinVert->SetOnKeyPress([this](char& key) { Edit_n_BinVertKeyPress(key); });
    Edit_p_BinVert->SetOnKeyPress([this](char& key) { Edit_p_BinVertKeyPress(key); });
    Edit_k_BinVert->SetOnKeyPress([this](char& key) { Edit_k_BinVertKeyPress(key); });
    Edit_NGross_Hyp->SetOnKeyPress([this](char& key) { Edit_NGross_HypKeyPress(key); });
    Edit_M_Hyp->SetOnKeyPress([this](char& key) { Edit_M_HypKeyPress(key); });
    Edit_nHyp->SetOnKeyPress([this](char& key) { Edit_nHypKeyPress(key); });
    Edit_kHyp->SetOnKeyPress([this](char& key) { Edit_kHypKeyPress(key); });
    Edit_MuePoisson->SetOnKeyPress([this](char& key) { Edit_MuePoissonKeyPress(key); });
    Edit_kPoisson->SetOnKeyPress([this](char& key) { Edit_kPoissonKeyPress(key); });
    Edit_p_GeoVert->SetOnKeyPress([this](char& key) { Edit_p_GeoVertKeyPress(key); });
    Edit_k_GeoVert->SetOnKeyPress([this](char& key) { Edit_k_GeoVertKeyPress(key); });
    Edit_xNormalVert->SetOnKeyPress([this](char& key) { Edit_xNormalVertKeyPress(key); });
    Edit_MueNormalVert->SetOnKeyPress([this](char& key) { Edit_MueNormalVertKeyPress(key); });
    Edit_SigmNormalVert->SetOnKeyPress([this](char& key) { Edit_SigmNormalVertKeyPress(key); });
    Edit_LambdaExpoVert->SetOnKeyPress([this](char& key) { Edit_LambdaExpoVertKeyPress(key); });
    Edit_xExpoVert->SetOnKeyPress([this](char& key) { Edit_xExpoVertKeyPress(key); });

    Edit_n_BinVert->SetOnExit([this] { Edit_n_BinVertExit(); });
    Edit_p_BinVert->SetOnExit([this] { Edit_p_BinVertExit(); });
    Edit_k_BinVert->SetOnExit([this] { Edit_k_BinVertExit(); });
    Edit_NGross_Hyp->SetOnExit([this] { Edit_NGross_HypExit(); });
    Edit_M_Hyp->SetOnExit([this] { Edit_M_HypExit(); });
    Edit_nHyp->SetOnExit([this] { Edit_nHypExit(); });
    Edit_kHyp->SetOnExit([this] { Edit_kHypExit(); });
    Edit_MuePoisson->SetOnExit([this] { Edit_MuePoissonExit(); });
    Edit_kPoisson->SetOnExit([this] { Edit_kPoissonExit(); });
    Edit_p_GeoVert->SetOnExit([this] { Edit_p_GeoVertExit(); });
    Edit_k_GeoVert->SetOnExit([this] { Edit_k_GeoVertExit(); });
    Edit_xNormalVert->SetOnExit([this] { Edit_xNormalVertExit(); });
    Edit_MueNormalVert->SetOnExit([this] { Edit_MueNormalVertExit(); });
    Edit_SigmNormalVert->SetOnExit([this] { Edit_SigmNormalVertExit(); });
    Edit_LambdaExpoVert->SetOnExit([this] { Edit_LambdaExpoVertExit(); });
    Edit_xExpoVert->SetOnExit([this] { Edit_xExpoVertExit(); });

    connect(Btn_Berechne_Verteilungen, &QPushButton::clicked, this,
            [this] { RunEventHandler([this] { Btn_Berechne_VerteilungenClick(); }); });
    connect(Btn_Berechne_Verteilungen, &TButton::arrowPressed, this, &TForm1::ArrowFromButton);
    for (TGroupBox* group : {GroupBoxBinVert, GroupBoxHyperGeo, GroupBoxPoissonVert, GroupBoxGeometrischeV,
                             GroupBoxNormalVert, GroupBoxExponentialVert})
        connect(group, &TGroupBox::arrowPressed, this, &TForm1::ArrowFromButton);
}

QList<QWidget*> TForm1::TabStops() const
{
    return {Btn_Berechne_Verteilungen,
            Edit_n_BinVert, Edit_p_BinVert, Edit_k_BinVert, Edit_mue_BinVert, Edit_sigma_BinVert,
            Edit_BinBnpkErg, Edit_BinFnpkErg,
            Edit_NGross_Hyp, Edit_M_Hyp, Edit_nHyp, Edit_kHyp, Edit_HypergeoErg, Edit_HypoFMNnkErg,
            Edit_MuePoisson, Edit_kPoisson, Edit_PoissonErg, Edit_PoissFmuekErg,
            Edit_p_GeoVert, Edit_k_GeoVert, Edit_GeometrErg, Edit_GeoFpkErg,
            Edit_xNormalVert, Edit_MueNormalVert, Edit_SigmNormalVert, Edit_NormalvertErg, Edit_PhiNormalVErg,
            Edit_LambdaExpoVert, Edit_xExpoVert, Edit_ExponentialErg, Edit_ExpoFxLambdaErg};
}

void TForm1::ChainTabOrder()
{
    const QList<QWidget*> stops = TabStops();
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

bool TForm1::focusNextPrevChild(bool next)
{
    // A group holding the focus (reached with the arrows on the button)
    // continues with its own first stop on Tab, and with the stop before it on
    // Shift+Tab.
    const QList<QWidget*> stops = TabStops();
    for (QWidget* group : {static_cast<QWidget*>(GroupBoxBinVert), static_cast<QWidget*>(GroupBoxHyperGeo),
                           static_cast<QWidget*>(GroupBoxPoissonVert), static_cast<QWidget*>(GroupBoxGeometrischeV),
                           static_cast<QWidget*>(GroupBoxNormalVert),
                           static_cast<QWidget*>(GroupBoxExponentialVert)}) {
        if (focusWidget() != group)
            continue;
        qsizetype first = 0;
        while (first < stops.size() && stops[first]->parentWidget() != group)
            ++first;
        const qsizetype target = next ? first : (first + stops.size() - 1) % stops.size();
        stops[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return TForm::focusNextPrevChild(next);
}

void TForm1::ArrowFromButton(bool forward)
{
    const QList<QWidget*> ring = {Btn_Berechne_Verteilungen, GroupBoxBinVert,       GroupBoxHyperGeo,
                                  GroupBoxPoissonVert,       GroupBoxGeometrischeV, GroupBoxNormalVert,
                                  GroupBoxExponentialVert};
    const qsizetype at = ring.indexOf(focusWidget());
    if (at < 0)
        return;
    const qsizetype to = (at + (forward ? 1 : ring.size() - 1)) % ring.size();
    ring[to]->setFocus(Qt::OtherFocusReason);
}

void TForm1::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    if (!shownBefore) {
        shownBefore = true;
        Btn_Berechne_Verteilungen->setFocus(Qt::OtherFocusReason);
    }
}

// The run itself goes on another thread so that the window stays alive
// during long calculations; it reads and writes this window's fields.
void TForm1::Btn_Berechne_VerteilungenClick() { runner->Start(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    runner->Cancel();
    TForm::closeEvent(event);
}

// The key handlers pass the program-wide Form1, the window whose focus Enter
// moves.
void TForm1::Edit_n_BinVertKeyPress(char& key) { TasteGanzzahl(*Form1, key); }
void TForm1::Edit_p_BinVertKeyPress(char& key) { TasteReellPositiv(*Form1, key); }
void TForm1::Edit_k_BinVertKeyPress(char& key) { TasteGanzzahl(*Form1, key); }
void TForm1::Edit_NGross_HypKeyPress(char& key) { TasteGanzzahl(*Form1, key); }
void TForm1::Edit_M_HypKeyPress(char& key) { TasteGanzzahl(*Form1, key); }
void TForm1::Edit_nHypKeyPress(char& key) { TasteGanzzahl(*Form1, key); }
void TForm1::Edit_kHypKeyPress(char& key) { TasteGanzzahl(*Form1, key); }
void TForm1::Edit_MuePoissonKeyPress(char& key) { TasteReellPositiv(*Form1, key); }
void TForm1::Edit_kPoissonKeyPress(char& key) { TasteGanzzahl(*Form1, key); }
void TForm1::Edit_p_GeoVertKeyPress(char& key) { TasteReellPositiv(*Form1, key); }
void TForm1::Edit_k_GeoVertKeyPress(char& key) { TasteGanzzahl(*Form1, key); }
void TForm1::Edit_xNormalVertKeyPress(char& key) { TasteReellMitVorzeichen(*Form1, key); }
void TForm1::Edit_MueNormalVertKeyPress(char& key) { TasteReellMitVorzeichen(*Form1, key); }
void TForm1::Edit_SigmNormalVertKeyPress(char& key) { TasteReellPositiv(*Form1, key); }
void TForm1::Edit_LambdaExpoVertKeyPress(char& key) { TasteReellPositiv(*Form1, key); }
void TForm1::Edit_xExpoVertKeyPress(char& key) { TasteReellPositiv(*Form1, key); }

void TForm1::Edit_n_BinVertExit() { PruefeGanzFeld(*Edit_n_BinVert); }
void TForm1::Edit_p_BinVertExit() { PruefeReellFeld(*Edit_p_BinVert); }
void TForm1::Edit_k_BinVertExit() { PruefeGanzFeld(*Edit_k_BinVert); }
void TForm1::Edit_NGross_HypExit() { PruefeGanzFeld(*Edit_NGross_Hyp); }
void TForm1::Edit_M_HypExit() { PruefeGanzFeld(*Edit_M_Hyp); }
void TForm1::Edit_nHypExit() { PruefeGanzFeld(*Edit_nHyp); }
void TForm1::Edit_kHypExit() { PruefeGanzFeld(*Edit_kHyp); }
void TForm1::Edit_MuePoissonExit() { PruefeReellFeld(*Edit_MuePoisson); }
void TForm1::Edit_kPoissonExit() { PruefeGanzFeld(*Edit_kPoisson); }
void TForm1::Edit_p_GeoVertExit() { PruefeReellFeld(*Edit_p_GeoVert); }
void TForm1::Edit_k_GeoVertExit() { PruefeGanzFeld(*Edit_k_GeoVert); }
void TForm1::Edit_xNormalVertExit() { PruefeReellFeld(*Edit_xNormalVert); }
void TForm1::Edit_MueNormalVertExit() { PruefeReellFeld(*Edit_MueNormalVert); }
void TForm1::Edit_SigmNormalVertExit() { PruefeReellFeld(*Edit_SigmNormalVert); }
void TForm1::Edit_LambdaExpoVertExit() { PruefeReellFeld(*Edit_LambdaExpoVert); }
void TForm1::Edit_xExpoVertExit() { PruefeReellFeld(*Edit_xExpoVert); }

}  // namespace kalmira

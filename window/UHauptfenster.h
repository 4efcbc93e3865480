// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: an outer group box framing six distribution groups and the
// button "S t a r t". Its handlers only forward: key presses to the field's
// filter, exits to the field's check, the click to the calculation run.

#include "window/TEdit.h"
#include "window/calculation_runner.h"
#include "window/TForm.h"
#include "window/controls.h"

namespace kalmira {

class TForm1 : public TForm {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, in the order the window declares them.
    TGroupBox* GroupBox_Verteilungen;
    TButton* Btn_Berechne_Verteilungen;
    TGroupBox* GroupBoxBinVert;
    TGroupBox* GroupBoxHyperGeo;
    TGroupBox* GroupBoxGeometrischeV;
    TGroupBox* GroupBoxPoissonVert;
    TPanel* PanelnBinV;
    TEdit* Edit_n_BinVert;
    TPanel* PanelpBinVert;
    TEdit* Edit_p_BinVert;
    TPanel* PanelkBinVert;
    TEdit* Edit_k_BinVert;
    TEdit* Edit_BinBnpkErg;
    TPanel* PanelBinVertErg;
    TEdit* Edit_BinFnpkErg;
    TPanel* PanelBinSummeErg;
    TEdit* Edit_mue_BinVert;
    TLabel* LabelMueBinV;
    TLabel* LabelSigmBinV;
    TEdit* Edit_sigma_BinVert;
    TLabel* LabelnHyp;
    TEdit* Edit_nHyp;
    TLabel* LabelkHyp;
    TEdit* Edit_kHyp;
    TLabel* LabelMHyper;
    TEdit* Edit_M_Hyp;
    TLabel* LabelNHyper;
    TEdit* Edit_NGross_Hyp;
    TEdit* Edit_HypergeoErg;
    TLabel* LabelHypergeoVertErg;
    TEdit* Edit_PoissonErg;
    TLabel* LabelPoissonVertErg;
    TEdit* Edit_GeometrErg;
    TLabel* LabelGeomVertErg;
    TGroupBox* GroupBoxNormalVert;
    TGroupBox* GroupBoxExponentialVert;
    TEdit* Edit_NormalvertErg;
    TLabel* LabelNormalVertErg;
    TEdit* Edit_ExponentialErg;
    TLabel* Label1ExponentialVertErg;
    TLabel* Label1;
    TPanel* Panel1;
    TEdit* Edit_kPoisson;
    TPanel* PanelkGeoVert;
    TEdit* Edit_k_GeoVert;
    TLabel* LabellLambdaExp;
    TEdit* Edit_LambdaExpoVert;
    TPanel* PanelpGeoVert;
    TEdit* Edit_p_GeoVert;
    TEdit* Edit_MueNormalVert;
    TLabel* LabelMueNormalV;
    TPanel* PanelkleinPhiNormalV;
    TLabel* LabelSigmNormalV;
    TEdit* Edit_xNormalVert;
    TEdit* Edit_SigmNormalVert;
    TPanel* PanelxExpVert;
    TEdit* Edit_xExpoVert;
    TPanel* PanelPhiNormalV;
    TEdit* Edit_PhiNormalVErg;
    TEdit* Edit_MuePoisson;
    TEdit* Edit_ExpoFxLambdaErg;
    TEdit* Edit_GeoFpkErg;
    TEdit* Edit_PoissFmuekErg;
    TEdit* Edit_HypoFMNnkErg;
    TPanel* Panel2;
    TPanel* Panel3;
    TPanel* Panel4;
    TPanel* Panel5;
    TPanel* Panel6;
    TLabel* Label2;
    TLabel* LabelLambdaPoisson;
    TLabel* Label4;
    TPanel* Panel7;
    TLabel* Label5;
    TLabel* Label6;

    // The handlers, each a one-liner.
    void Btn_Berechne_VerteilungenClick();
    void Edit_n_BinVertKeyPress(char& key);
    void Edit_p_BinVertKeyPress(char& key);
    void Edit_k_BinVertKeyPress(char& key);
    void Edit_NGross_HypKeyPress(char& key);
    void Edit_M_HypKeyPress(char& key);
    void Edit_nHypKeyPress(char& key);
    void Edit_kHypKeyPress(char& key);
    void Edit_MuePoissonKeyPress(char& key);
    void Edit_kPoissonKeyPress(char& key);
    void Edit_p_GeoVertKeyPress(char& key);
    void Edit_k_GeoVertKeyPress(char& key);
    void Edit_xNormalVertKeyPress(char& key);
    void Edit_MueNormalVertKeyPress(char& key);
    void Edit_SigmNormalVertKeyPress(char& key);
    void Edit_LambdaExpoVertKeyPress(char& key);
    void Edit_xExpoVertKeyPress(char& key);
    void Edit_n_BinVertExit();
    void Edit_p_BinVertExit();
    void Edit_k_BinVertExit();
    void Edit_NGross_HypExit();
    void Edit_M_HypExit();
    void Edit_nHypExit();
    void Edit_kHypExit();
    void Edit_MuePoissonExit();
    void Edit_kPoissonExit();
    void Edit_p_GeoVertExit();
    void Edit_k_GeoVertExit();
    void Edit_xNormalVertExit();
    void Edit_MueNormalVertExit();
    void Edit_SigmNormalVertExit();
    void Edit_LambdaExpoVertExit();
    void Edit_xExpoVertExit();

    // The 31 tab stops in order.
    QList<QWidget*> TabStops() const;

    // The calculation started by "S t a r t", running off the window's thread.
    CalculationRunner& Runner() { return *runner; }

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    // Closing during a run stops it (and closes its open box, if any); the
    // program ends as always.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void WireHandlers();
    void ChainTabOrder();
    // On the button, arrows move among the button and the six groups.
    void ArrowFromButton(bool forward);
    bool shownBefore = false;
    CalculationRunner* runner = nullptr;
};

// The one main window, set when it is built and cleared when it goes.
extern TForm1* Form1;

}  // namespace kalmira

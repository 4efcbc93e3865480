// SPDX-License-Identifier: GPL-3.0-or-later
#include "companion/companion_window.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "chart/axis_ticks.h"
#include "chart/file_output.h"
#include "chart/question_sources.h"
#include "companion/chart_view.h"
#include "companion/table_view.h"
#include "encoding/codepage.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "run/error_box_text.h"
#include "window/UHauptfenster.h"
#include "window/qt_text.h"

namespace kalmira {

namespace {

// The main window's parameter texts as the questions read them.
class WindowFields : public FieldTexts {
public:
    explicit WindowFields(TForm1& form) : form(form) {}
    std::string Text(Field field) const override { return form.Edit(field)->Text(); }
    void SetText(Field, const std::string&) override {}

private:
    TForm1& form;
};

// The field of the group's point: its k, or its x.
Field PointField(FieldGroup group)
{
    switch (group) {
    case FieldGroup::Binomial:
        return Field::Edit_k_BinVert;
    case FieldGroup::Hypergeometric:
        return Field::Edit_kHyp;
    case FieldGroup::Poisson:
        return Field::Edit_kPoisson;
    case FieldGroup::Geometric:
        return Field::Edit_k_GeoVert;
    case FieldGroup::Normal:
        return Field::Edit_xNormalVert;
    case FieldGroup::Exponential:
        break;
    }
    return Field::Edit_xExpoVert;
}

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString Name(FieldGroup group) { return Utf8(DistributionName(group)); }
std::string Cp1252(const QString& text) { return Cp1252FromQString(text); }
// A number read from a field, written back as the answer names it.
std::string Shown(extended value) { return Utf8FromCp1252(ReellAlsText(value, 15, 0)); }
std::string FromCp1252(const std::string& text) { return Utf8FromCp1252(text); }

QString CurrentErrorText() { return QStringFromCp1252(ErrorBoxTextOf(std::current_exception())); }

QString CompanionObjectName(FieldGroup group)
{
    return QStringLiteral("Companion_%1").arg(static_cast<int>(group));
}

}  // namespace

QString CompanionTitle(FieldGroup group) { return QString::fromUtf8("Tabelle und Diagramm – ") + Name(group); }

CompanionWindow::CompanionWindow(TForm1& form, FieldGroup group)
    : QDialog(&form), form(form), group(group), discrete(questions::IsDiscrete(group))
{
    setObjectName(CompanionObjectName(group));
    setWindowTitle(CompanionTitle(group));
    setModal(false);
    Build();
    // Follows the group's fields as they change.
    for (const FieldFacts& facts : kParameterFields)
        if (facts.group == group)
            connect(form.Edit(facts.field), &QLineEdit::textChanged, this, [this] {
                if (isVisible())
                    Refresh();
            });
}

void CompanionWindow::Build()
{
    const QString name = Name(group);
    const auto named = [&](QWidget* widget, const QString& caption) {
        widget->setAccessibleName(caption + ", " + name);
        return widget;
    };
    auto* layout = new QVBoxLayout(this);

    // 1. The parameters as read, and the button that reads them again.
    auto* head = new QHBoxLayout;
    title = new QLabel(this);
    named(title, "Parameter");
    title->setObjectName("Parameters");
    auto* refresh = new QPushButton(QString::fromUtf8("A&ktualisieren"), this);
    named(refresh, "Aktualisieren");
    refresh->setObjectName("Refresh");
    refresh->setAutoDefault(false);
    head->addWidget(title, 1);
    head->addWidget(refresh);
    layout->addLayout(head);

    // 2. The question: its kind, a, b and q.
    const QString upperText = discrete ? "&Obere Seite: P(X ≥ a)" : "&Obere Seite: P(X > a)";
    const QString quantileText = discrete ? "Qua&ntil: kleinstes k mit P(X ≤ k) ≥ q"
                                          : "Qua&ntil: x mit P(X ≤ x) = q";
    intervalChoice = new QRadioButton(QString::fromUtf8("&Intervall: P(a ≤ X ≤ b)"), this);
    upperChoice = new QRadioButton(upperText, this);
    quantileChoice = new QRadioButton(quantileText, this);
    named(intervalChoice, "Intervall");
    named(upperChoice, "Obere Seite");
    named(quantileChoice, "Quantil");
    intervalChoice->setObjectName("IntervalChoice");
    upperChoice->setObjectName("UpperChoice");
    quantileChoice->setObjectName("QuantileChoice");
    choices = new QButtonGroup(this);
    choices->addButton(intervalChoice);
    choices->addButton(upperChoice);
    choices->addButton(quantileChoice);
    upperChoice->setChecked(true);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(intervalChoice);
    kinds->addWidget(upperChoice);
    kinds->addWidget(quantileChoice);
    kinds->addStretch(1);
    layout->addLayout(kinds);

    const QString pointText = QStringFromCp1252(form.Edit(PointField(group))->Text());
    auto* values = new QHBoxLayout;
    const auto field = [&](const QString& caption, const QString& spoken, const QString& initial) {
        auto* label = new QLabel(caption, this);
        auto* edit = new QLineEdit(initial, this);
        label->setBuddy(edit);
        named(edit, spoken);
        values->addWidget(label);
        values->addWidget(edit);
        return edit;
    };
    aField = field("&a:", "a", pointText);
    aField->setObjectName("A");
    bField = field("&b:", "b", pointText);
    bField->setObjectName("B");
    qField = field("&q:", "q", QStringLiteral("0") + QChar(DecimalSeparator()) + "5");
    qField->setObjectName("Q");
    auto* ask = new QPushButton("Be&rechnen", this);
    named(ask, "Berechnen");
    ask->setObjectName("Ask");
    ask->setDefault(true);
    values->addWidget(ask);
    values->addStretch(1);
    layout->addLayout(values);

    // 3. The answer, or the message that refused it.
    answer = new QLabel(this);
    answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    named(answer, "Antwort")->setAccessibleName("Antwort, " + name + ", Ergebnis");
    message = new QLabel(this);
    message->setStyleSheet("color: #b00000");
    named(message, "Meldung");
    answer->setObjectName("Answer");
    message->setObjectName("Message");
    layout->addWidget(answer);
    layout->addWidget(message);

    // 4. The chart.
    chart = new ChartView(this);
    named(chart, "Diagramm");
    layout->addWidget(chart, 3);

    // 5. The table: its range, the rows, saving them.
    auto* range = new QHBoxLayout;
    const auto rangeField = [&](const QString& caption, const QString& spoken) {
        auto* label = new QLabel(caption, this);
        auto* edit = new QLineEdit(this);
        label->setBuddy(edit);
        named(edit, spoken);
        range->addWidget(label);
        range->addWidget(edit);
        return edit;
    };
    auto* tableLabel = new QLabel("&Tabelle", this);
    range->addWidget(tableLabel);
    fromField = rangeField("&von:", "Tabelle von");
    fromField->setObjectName("From");
    toField = rangeField("bi&s:", "Tabelle bis");
    toField->setObjectName("To");
    stepField = rangeField("Schritt&weite:", "Schrittweite");
    stepField->setObjectName("Step");
    range->addStretch(1);
    layout->addLayout(range);

    model = new QStandardItemModel(this);
    table = new CopyingTableView(this);
    table->setModel(model);
    tableLabel->setBuddy(table);
    named(table, "Tabelle");
    table->setObjectName("Table");
    chart->setObjectName("Chart");
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(table, 2);

    auto* foot = new QHBoxLayout;
    auto* save = new QPushButton(QString::fromUtf8("Als &CSV speichern …"), this);
    named(save, "Als CSV speichern");
    save->setObjectName("SaveCsv");
    save->setAutoDefault(false);
    auto* close = new QPushButton(QString::fromUtf8("Sc&hließen"), this);
    named(close, QString::fromUtf8("Schließen"));
    close->setAutoDefault(false);
    close->setObjectName("Close");
    foot->addWidget(save);
    foot->addStretch(1);
    foot->addWidget(close);
    layout->addLayout(foot);

    connect(refresh, &QPushButton::clicked, this, &CompanionWindow::Refresh);
    connect(ask, &QPushButton::clicked, this, &CompanionWindow::Refresh);
    connect(choices, &QButtonGroup::buttonClicked, this, [this] { Refresh(); });
    connect(save, &QPushButton::clicked, this, &CompanionWindow::AskCsvFile);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    resize(760, 720);
}

CompanionWindow::Question CompanionWindow::Asked() const
{
    if (intervalChoice->isChecked())
        return Question::Interval;
    if (quantileChoice->isChecked())
        return Question::Quantile;
    return Question::Upper;
}

QString CompanionWindow::AnswerText() const { return answer->text(); }
QString CompanionWindow::MessageText() const { return message->text(); }

void CompanionWindow::ShowMessage(const QString& text)
{
    if (message->text().isEmpty())
        message->setText(text);
}

void CompanionWindow::Refresh()
{
    // The answers are computed here, on the window's thread: for large
    // parameters that takes seconds, and the cursor says so.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    message->clear();
    answer->clear();
    // 1. The parameters, as a run reads them.
    questions::Parameters parameters;
    try {
        parameters = questions::ReadParameters(WindowFields(form), group, DecimalSeparator());
    } catch (...) {
        title->setText(Name(group));
        ShowMessage(CurrentErrorText());
        chart->SetMaker(nullptr);
        model->clear();
        return;
    }
    title->setText(Utf8(ChartTitle(parameters)));
    // 2. The answer and its chart, 3. the table.
    Answer(parameters);
    FillTable(parameters);
}

void CompanionWindow::Answer(const questions::Parameters& parameters)
{
    const char separator = DecimalSeparator();
    Area area;
    std::string text;
    try {
        switch (Asked()) {
        case Question::Interval: {
            area.kind = AreaKind::Interval;
            area.a = questions::ReadPoint(group, Cp1252(aField->text()), separator);
            area.b = questions::ReadPoint(group, Cp1252(bField->text()), separator);
            const questions::Probability p = questions::Interval(parameters, area.a, area.b, separator);
            text = "P(" + Shown(area.a) + " ≤ X ≤ " + Shown(area.b) + ") = " + FromCp1252(p.text);
            break;
        }
        case Question::Upper: {
            area.kind = AreaKind::Upper;
            area.a = questions::ReadPoint(group, Cp1252(aField->text()), separator);
            const questions::Probability p = questions::UpperAt(parameters, area.a, separator);
            text = std::string(discrete ? "P(X ≥ " : "P(X > ") + Shown(area.a) + ") = " + FromCp1252(p.text);
            break;
        }
        case Question::Quantile: {
            area.kind = AreaKind::Quantile;
            area.q = questions::ReadProbability(Cp1252(qField->text()), separator);
            const questions::Quantile found = questions::QuantileOf(parameters, area.q, separator);
            text = discrete ? "kleinstes k mit P(X ≤ k) ≥ " + Shown(area.q) + ": k = " + FromCp1252(found.text)
                            : "x mit P(X ≤ x) = " + Shown(area.q) + ": x = " + FromCp1252(found.text);
            break;
        }
        }
        answer->setText(Utf8(text));
    } catch (...) {
        ShowMessage(CurrentErrorText());
        area = {};
        text.clear();
    }
    const std::string chartTitle = ChartTitle(parameters);
    chart->SetMaker([parameters, area, text, chartTitle](double width, double height) -> std::optional<kalmira::Chart> {
        ChartRequest request;
        request.width = width;
        request.height = height;
        request.title = chartTitle;
        request.areaText = text;
        request.area = area;
        try {
            return QuestionChart(parameters, request);
        } catch (...) {
            return std::nullopt;
        }
    });
}

void CompanionWindow::SetDefaultRange(const questions::Parameters& parameters)
{
    // The middle of the range the chart shows: every k there, at most 51
    // rows (a row of a distribution with large parameters can take a tenth
    // of a second), or x at a round step giving about 20 rows.
    ChartRequest request;
    const kalmira::Chart shown = QuestionChart(parameters, request);
    const auto text = [](extended value) { return QStringFromCp1252(ReellAlsText(value, 15, 0)); };
    if (discrete) {
        constexpr extended kRows = 51;
        const extended middle = std::floor((shown.shownFrom + shown.shownTo) / 2);
        const extended from = std::max(shown.shownFrom, middle - (kRows - 1) / 2);
        fromField->setText(text(from));
        toField->setText(text(std::min(shown.shownTo, from + kRows - 1)));
        stepField->setText("1");
        return;
    }
    const extended step = StepValue(RoundStepAtLeast((shown.shownTo - shown.shownFrom) / 20));
    fromField->setText(text(std::ceil(shown.shownFrom / step) * step));
    toField->setText(text(std::floor(shown.shownTo / step) * step));
    stepField->setText(text(step));
}

void CompanionWindow::FillTable(const questions::Parameters& parameters)
{
    model->clear();
    const char separator = DecimalSeparator();
    try {
        if (fromField->text().isEmpty() && toField->text().isEmpty() && stepField->text().isEmpty())
            SetDefaultRange(parameters);
        const extended from = questions::ReadPoint(group, Cp1252(fromField->text()), separator);
        const extended to = questions::ReadPoint(group, Cp1252(toField->text()), separator);
        const extended step = questions::ReadPoint(group, Cp1252(stepField->text()), separator);
        const std::vector<questions::TableRow> rows = questions::Table(parameters, from, to, step, separator);
        const QString density = Utf8(QuestionContinuousSource(parameters).DensityName());
        model->setHorizontalHeaderLabels(
            discrete ? QStringList{"k", "P(X = k)", QString::fromUtf8("P(X ≤ k)"), QString::fromUtf8("P(X ≥ k)")}
                     : QStringList{"x", density, QString::fromUtf8("P(X ≤ x)"), "P(X > x)"});
        for (const questions::TableRow& row : rows) {
            QList<QStandardItem*> cells;
            for (const std::string* cell : {&row.atText, &row.point.text, &row.lower.text, &row.upper.text}) {
                auto* item = new QStandardItem(QStringFromCp1252(*cell));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                cells << item;
            }
            model->appendRow(cells);
        }
    } catch (...) {
        ShowMessage(CurrentErrorText());
    }
}

std::optional<QString> CompanionWindow::SaveCsv(const QString& path)
{
    // UTF-8 with its byte order mark, so that spreadsheets read "≤" right.
    const QByteArray csv = "\xEF\xBB\xBF" + CsvText(*model).toUtf8();
    try {
        ReplaceFile(path.toUtf8().toStdString(), std::string_view(csv.constData(), static_cast<std::size_t>(csv.size())));
    } catch (...) {
        return CurrentErrorText();
    }
    return std::nullopt;
}

void CompanionWindow::AskCsvFile()
{
    const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8("Tabelle als CSV speichern"), QString(),
                                                      "CSV-Dateien (*.csv)");
    if (path.isEmpty())
        return;
    message->clear();
    if (const std::optional<QString> failed = SaveCsv(path))
        ShowMessage(*failed);
}

CompanionWindow* OpenCompanion(TForm1& form, FieldGroup group)
{
    auto* companion = form.findChild<CompanionWindow*>(CompanionObjectName(group), Qt::FindDirectChildrenOnly);
    if (companion == nullptr)
        companion = new CompanionWindow(form, group);
    companion->show();
    companion->raise();
    companion->activateWindow();
    companion->Refresh();
    return companion;
}

void AttachCompanions(TForm1& form)
{
    for (const FieldGroup group : {FieldGroup::Binomial, FieldGroup::Hypergeometric, FieldGroup::Poisson,
                                   FieldGroup::Geometric, FieldGroup::Normal, FieldGroup::Exponential}) {
        // The group's box is the parent of its fields.
        QWidget* box = form.Edit(PointField(group))->parentWidget();
        // The key is named in the menu as German keyboards label it; Qt would
        // name it in English without translations of its own installed.
        auto* action = new QAction(QString::fromUtf8("Tabelle und Diagramm …\tStrg+T"), box);
        action->setObjectName("CompanionAction");
        action->setShortcut(kCompanionShortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setShortcutVisibleInContextMenu(true);
        box->addAction(action);
        QObject::connect(action, &QAction::triggered, &form, [&form, group] { OpenCompanion(form, group); });
        auto* menu = new QMenu(box);
        menu->setObjectName("CompanionMenu");
        menu->addAction(action);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(box, &QWidget::customContextMenuRequested, menu,
                         [box, menu](const QPoint& at) { menu->popup(box->mapToGlobal(at)); });
    }
}

}  // namespace kalmira

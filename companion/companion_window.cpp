// SPDX-License-Identifier: GPL-3.0-or-later
#include "companion/companion_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>
#include <thread>

#include "chart/file_output.h"
#include "chart/question_sources.h"
#include "chart/svg_writer.h"
#include "chart/table_file.h"
#include "common/run_control.h"
#include "common/thread_start.h"
#include "companion/chart_view.h"
#include "companion/table_view.h"
#include "encoding/codepage.h"
#include "form/companion_placement.h"
#include "input/UZahlenEditfeldCheck.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "run/error_box_text.h"
#include "run/window_calls.h"
#include "window/TEdit.h"
#include "window/UHauptfenster.h"
#include "window/qt_text.h"
#include "x87/fpu_setting.h"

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

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
QString Name(FieldGroup group)
{
    return Utf8(std::string(DistributionName(group)));
}
std::string Cp1252(const QString& text)
{
    return Cp1252FromQString(text);
}

// The answer line while a work has computed for half a second.
QString WorkingText()
{
    return QString::fromUtf8("Berechnung läuft …");
}

QString CurrentErrorText()
{
    return QStringFromCp1252(ErrorBoxTextOf(std::current_exception()));
}

// A label wraps only at blanks: a word longer than a line (a text quoted
// as typed, a path) gets a zero-width space after each of its characters
// from the 20th on, where the line may break; Unbroken takes them out.
constexpr QChar kBreak(0x200B);
QString Breakable(const QString& text)
{
    QString shown;
    int run = 0;
    for (const QChar c : text) {
        shown += c;
        run = c.isSpace() ? 0 : run + 1;
        if (run >= 20) shown += kBreak;
    }
    return shown;
}
QString Unbroken(QString shown)
{
    return shown.remove(kBreak);
}

// Enter in a field of this window asks (the default button), so the filter
// moves no focus.
class NoFocusMove : public FocusWindow {
public:
    void SelectNext() override {}
};

// The main window's rule for real fields, typed or pasted: "." becomes ",",
// a character outside the field's set is refused.
void FilterAsRealField(TEdit* edit, KeyFilter filter)
{
    edit->SetOnKeyPress([filter](char& key) {
        NoFocusMove window;
        filter(window, key);
    });
    edit->SetOnPaste([filter](const std::string& pasted) { return EinfuegeText(filter, pasted); });
}

// The dialog asked before replacing the name it was given; an ending added
// afterwards names another file, which is asked for here.
bool MayReplaceAdded(QWidget* parent, const QString& chosen, const QString& path)
{
    if (path == chosen || !QFileInfo::exists(path)) return true;
    return QMessageBox::question(parent, QString::fromUtf8("Datei ersetzen"),
                                 QString::fromUtf8("Die Datei „%1“ gibt es schon. Ersetzen?")
                                     .arg(QDir::toNativeSeparators(path))) == QMessageBox::Yes;
}

QString CompanionObjectName(FieldGroup group)
{
    return QStringLiteral("Companion_%1").arg(static_cast<int>(group));
}

}  // namespace

QString CompanionTitle(FieldGroup group)
{
    return QString::fromUtf8("Tabelle und Diagramm – ") + Name(group);
}

CompanionWindow::CompanionWindow(TForm1& form, FieldGroup group)
    : QDialog(&form), form(form), group(group), discrete(questions::IsDiscrete(group))
{
    setObjectName(CompanionObjectName(group));
    setWindowTitle(CompanionTitle(group));
    setModal(false);
    Build();
    workingNote = new QTimer(this);
    workingNote->setSingleShot(true);
    workingNote->setInterval(500);
    connect(workingNote, &QTimer::timeout, this, [this] { ShowWorking(true); });
    connect(chart, &ChartView::sizeChanged, this, &CompanionWindow::RemakeChart);
    // Follows the group's fields as they change.
    for (const FieldFacts& facts : kParameterFields)
        if (facts.group == group)
            connect(form.Edit(facts.field), &QLineEdit::textChanged, this, [this] {
                if (isVisible()) Refresh();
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
    const QString quantileText =
        discrete ? "Qua&ntil: kleinstes k mit P(X ≤ k) ≥ q" : "Qua&ntil: x mit P(X ≤ x) = q";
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
    const auto field = [&](const QString& caption, const QString& spoken, const QString& initial,
                           KeyFilter filter) {
        auto* label = new QLabel(caption, this);
        auto* edit = new TEdit(this);
        edit->setText(initial);
        FilterAsRealField(edit, filter);
        label->setBuddy(edit);
        named(edit, spoken);
        values->addWidget(label);
        values->addWidget(edit);
        return edit;
    };
    // Each field takes what the main window's real fields take: a, b and the
    // table's ends with a sign, q and the step without.
    aField = field("&a:", "a", pointText, TasteReellMitVorzeichen);
    aField->setObjectName("A");
    bField = field("&b:", "b", pointText, TasteReellMitVorzeichen);
    bField->setObjectName("B");
    qField = field("&q:", "q", QStringLiteral("0") + QChar(DecimalSeparator()) + "5", TasteReellPositiv);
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
    // A message may quote a long text as typed, or a long path: it wraps
    // (Breakable), and asks for no width of its own, so that it never
    // widens the window beyond the screen.
    message->setWordWrap(true);
    message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    const auto rangeField = [&](const QString& caption, const QString& spoken, KeyFilter filter) {
        auto* label = new QLabel(caption, this);
        auto* edit = new TEdit(this);
        FilterAsRealField(edit, filter);
        label->setBuddy(edit);
        named(edit, spoken);
        range->addWidget(label);
        range->addWidget(edit);
        return edit;
    };
    auto* tableLabel = new QLabel("&Tabelle", this);
    range->addWidget(tableLabel);
    fromField = rangeField("&von:", "Tabelle von", TasteReellMitVorzeichen);
    fromField->setObjectName("From");
    toField = rangeField("bi&s:", "Tabelle bis", TasteReellMitVorzeichen);
    toField->setObjectName("To");
    stepField = rangeField("Schritt&weite:", "Schrittweite", TasteReellPositiv);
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
    save = new QPushButton(QString::fromUtf8("Als &CSV speichern …"), this);
    named(save, "Als CSV speichern");
    save->setObjectName("SaveCsv");
    save->setAutoDefault(false);
    save->setEnabled(false);
    const auto offerSaving = [this] { save->setEnabled(model->rowCount() > 0); };
    connect(model, &QAbstractItemModel::modelReset, this, offerSaving);
    connect(model, &QAbstractItemModel::rowsInserted, this, offerSaving);
    connect(model, &QAbstractItemModel::rowsRemoved, this, offerSaving);
    saveChart = new QPushButton(QString::fromUtf8("&Diagramm speichern …"), this);
    named(saveChart, "Diagramm speichern");
    saveChart->setObjectName("SaveChart");
    saveChart->setAutoDefault(false);
    saved = new QLabel(this);
    saved->setObjectName("Saved");
    saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    saved->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    named(saved, "Gespeichert");
    auto* close = new QPushButton(QString::fromUtf8("Sc&hließen"), this);
    named(close, QString::fromUtf8("Schließen"));
    close->setAutoDefault(false);
    close->setObjectName("Close");
    foot->addWidget(save);
    foot->addWidget(saveChart);
    foot->addWidget(saved, 1);
    foot->addWidget(close);
    layout->addLayout(foot);

    connect(refresh, &QPushButton::clicked, this, &CompanionWindow::Refresh);
    connect(ask, &QPushButton::clicked, this, &CompanionWindow::Refresh);
    connect(choices, &QButtonGroup::buttonClicked, this, [this] { Refresh(); });
    connect(save, &QPushButton::clicked, this, &CompanionWindow::AskCsvFile);
    connect(saveChart, &QPushButton::clicked, this, &CompanionWindow::AskChartFile);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    resize(760, 720);
}

CompanionSnapshot::Question CompanionWindow::Asked() const
{
    if (intervalChoice->isChecked()) return CompanionSnapshot::Question::Interval;
    if (quantileChoice->isChecked()) return CompanionSnapshot::Question::Quantile;
    return CompanionSnapshot::Question::Upper;
}

QString CompanionWindow::AnswerText() const
{
    return answer->text();
}
QString CompanionWindow::MessageText() const
{
    return Unbroken(message->text());
}
bool CompanionWindow::Computing() const
{
    return running != nullptr || waiting.has_value();
}

// The answer's refusal before the table's, as they were asked.
void CompanionWindow::ShowMessages()
{
    message->setText(Breakable(answerMessage.isEmpty() ? tableMessage : answerMessage));
}

void CompanionWindow::Refresh()
{
    // 1. The parameters, as a run reads them: a short scan, done here, so
    // that a bad text is named at once.
    questions::Parameters parameters;
    try {
        parameters = questions::ReadParameters(WindowFields(form), group);
    } catch (...) {
        StopWork();
        last.reset();
        title->setText(Name(group));
        answer->clear();
        answerMessage = CurrentErrorText();
        tableMessage.clear();
        ShowMessages();
        chart->SetChart(std::nullopt);
        saveChart->setEnabled(false);
        model->clear();
        return;
    }
    title->setText(Utf8(ChartTitle(parameters)));
    // 2. The question and the table's range as typed; the answer, its chart
    // and the table are computed from them off this thread.
    CompanionSnapshot snapshot;
    snapshot.parameters = parameters;
    snapshot.chartTitle = ChartTitle(parameters);
    snapshot.question = Asked();
    snapshot.a = Cp1252(aField->text());
    snapshot.b = Cp1252(bField->text());
    snapshot.q = Cp1252(qField->text());
    snapshot.from = Cp1252(fromField->text());
    snapshot.to = Cp1252(toField->text());
    snapshot.step = Cp1252(stepField->text());
    snapshot.separator = DecimalSeparator();
    snapshot.chartWidth = chart->width();
    snapshot.chartHeight = chart->height();
    snapshot.withTable = true;
    last = snapshot;
    Submit(std::move(snapshot));
}

// The chart of the last answer for the view's new size; the table stays.
void CompanionWindow::RemakeChart()
{
    if (!last || !isVisible() || (last->chartWidth == chart->width() && last->chartHeight == chart->height()))
        return;
    last->chartWidth = chart->width();
    last->chartHeight = chart->height();
    CompanionSnapshot snapshot = *last;
    snapshot.withTable = false;
    Submit(std::move(snapshot));
}

struct CompanionWindow::Work {
    RunControl control;
    std::thread thread;
    CompanionSnapshot snapshot;
    std::uint64_t generation = 0;
};

void CompanionWindow::Submit(CompanionSnapshot snapshot)
{
    // A table asked for before and not yet shown is still owed: a chart of
    // a new size must not drop it.
    tableOwed = tableOwed || snapshot.withTable;
    snapshot.withTable = tableOwed;
    ++generation;
    answerOwed = true;
    waiting = std::move(snapshot);
    if (!workingNote->isActive()) workingNote->start();
    if (running)
        running->control.RequestCancel();  // it ends at its next poll; WorkEnded starts the newest
    else
        StartWaiting();
}

void CompanionWindow::StartWaiting()
{
    auto work = std::make_unique<Work>();
    work->snapshot = std::move(*waiting);
    work->generation = generation;
    waiting.reset();
    Work* w = work.get();
    std::optional<std::thread> thread = TryStartThread([this, w] { Compute(*w); });
    if (!thread) {
        // Computed here instead, a large chart would freeze both windows for
        // seconds, with nothing to stop it: nothing is computed, and the
        // message line says why.
        tableOwed = false;
        answer->clear();
        answerMessage = QStringFromCp1252(kNoThreadForTheRun);
        tableMessage.clear();
        ShowMessages();
        ShowWorking(false);
        return;
    }
    work->thread = std::move(*thread);
    running = std::move(work);
}

// On the work's thread: no widget is touched here, and nothing leaves as an
// exception. Each part goes to the window's thread as a queued call, which
// the window drops with its posted events if it is gone first (it waits for
// this thread before it goes).
void CompanionWindow::Compute(Work& work) noexcept
{
    EstablishFloatingPointSetting();
    const ScopedRunControl control(&work.control);
    const std::uint64_t made = work.generation;
    try {
        WaitWhileCompanionWorkHeld();
        auto answerPart = std::make_shared<const CompanionAnswer>(ComputeCompanionAnswer(work.snapshot));
        QMetaObject::invokeMethod(
            this, [this, made, answerPart] { ShowAnswer(made, *answerPart); }, Qt::QueuedConnection);
        if (work.snapshot.withTable) {
            auto tablePart = std::make_shared<const CompanionTable>(ComputeCompanionTable(work.snapshot));
            QMetaObject::invokeMethod(
                this, [this, made, tablePart] { ShowTable(made, *tablePart); }, Qt::QueuedConnection);
        }
    } catch (...) {
        // Stopped (RunCancelled), or out of memory: this work shows nothing
        // more, and the next one, if any, starts.
    }
    QMetaObject::invokeMethod(this, &CompanionWindow::WorkEnded, Qt::QueuedConnection);
}

void CompanionWindow::WorkEnded()
{
    if (!running) return;
    running->thread.join();
    running.reset();
    if (waiting) {
        StartWaiting();
        return;
    }
    // Stopped with nothing after it: a table owed comes with the next refresh.
    tableOwed = false;
    ShowWorking(false);
}

// Stops the work going on and forgets the one waiting: nothing of either is
// shown. The thread ends at its next poll, a few milliseconds on.
void CompanionWindow::StopWork()
{
    ++generation;
    waiting.reset();
    tableOwed = false;
    if (running) running->control.RequestCancel();
    ShowWorking(false);
}

CompanionWindow::~CompanionWindow()
{
    StopWork();
    if (running) running->thread.join();
}

void CompanionWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    BoundToScreen();
    if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &CompanionWindow::BoundToScreen, Qt::UniqueConnection);
}

// No larger than the available area of the screen it is on, frame and all:
// a window many screens large would take gigabytes for its picture and
// seconds to paint it.
void CompanionWindow::BoundToScreen()
{
    const QScreen* shown = screen();
    if (shown == nullptr) return;
    const QSize frame = frameGeometry().size() - size();
    setMaximumSize((shown->availableGeometry().size() - frame).expandedTo(QSize(1, 1)));
}

// Beside the main window where the screen has room (form/companion_placement);
// the frame is taken to be as wide as the main window's, as this window has
// none before it is shown.
void CompanionWindow::PlaceBesideOwner()
{
    const QScreen* shown = form.screen();
    if (shown == nullptr) return;
    const QRect owner = form.frameGeometry();
    const QSize frame = owner.size() - form.size();
    const QRect area = shown->availableGeometry();
    const QSize wanted = size() + frame;
    const QSize least = minimumSizeHint().expandedTo(minimumSize()) + frame;
    const Geometry placed =
        PlaceBeside({owner.x(), owner.y(), owner.width(), owner.height()}, {wanted.width(), wanted.height()},
                    {least.width(), least.height()}, {area.x(), area.y(), area.width(), area.height()});
    resize(QSize(placed.width, placed.height) - frame);
    move(placed.left, placed.top);
}

// Closing the window stops its work; opening it again refreshes.
void CompanionWindow::hideEvent(QHideEvent* event)
{
    // A window minimised with the main window is hidden by the system: its
    // work goes on.
    if (!event->spontaneous()) StopWork();
    QDialog::hideEvent(event);
}

void CompanionWindow::ShowAnswer(std::uint64_t made, const CompanionAnswer& result)
{
    if (made != generation) return;
    answerOwed = false;
    const QString text = Utf8(result.answer);
    answer->setText(text);
    answerMessage = QStringFromCp1252(result.message);
    ShowMessages();
    chart->SetChart(result.chart);
    saveChart->setEnabled(result.chart.has_value());
    chart->SetWorking(false);
    emit answerShown(text);
}

void CompanionWindow::ShowTable(std::uint64_t made, const CompanionTable& result)
{
    if (made != generation) return;
    tableOwed = false;
    if (result.chosenRange) {
        fromField->setText(QStringFromCp1252((*result.chosenRange)[0]));
        toField->setText(QStringFromCp1252((*result.chosenRange)[1]));
        stepField->setText(QStringFromCp1252((*result.chosenRange)[2]));
    }
    tableMessage = QStringFromCp1252(result.message);
    ShowMessages();
    model->clear();
    if (result.message.empty()) {
        if (last) table->SetHeading(Utf8(TableHeading(last->parameters)));
        model->setHorizontalHeaderLabels(
            discrete
                ? QStringList{"k", "P(X = k)", QString::fromUtf8("P(X ≤ k)"), QString::fromUtf8("P(X ≥ k)")}
                : QStringList{"x", Utf8(result.densityName), QString::fromUtf8("P(X ≤ x)"), "P(X > x)"});
        for (const questions::TableRow& row : result.rows) {
            QList<QStandardItem*> cells;
            for (const std::string* cell : {&row.atText, &row.point.text, &row.lower.text, &row.upper.text}) {
                auto* item = new QStandardItem(QStringFromCp1252(*cell));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                cells << item;
            }
            model->appendRow(cells);
        }
    }
    table->setEnabled(true);
}

// After half a second of work the answer line says so and the old chart
// and table are greyed; both come back with the new results.
void CompanionWindow::ShowWorking(bool working)
{
    if (!working) {
        workingNote->stop();
        answerOwed = false;
        chart->SetWorking(false);
        table->setEnabled(true);
        if (answer->text() == WorkingText()) answer->clear();
        return;
    }
    if (!Computing()) return;
    if (answerOwed) {
        answer->setText(WorkingText());
        chart->SetWorking(true);
    }
    if (tableOwed) table->setEnabled(false);
}

std::optional<QString> CompanionWindow::SaveCsv(const QString& path)
{
    // A refused table leaves no rows: an empty file over a good one would
    // lose it.
    if (model->rowCount() == 0) return QString::fromUtf8("Es gibt keine Tabelle zum Speichern.");
    // UTF-8 with its byte order mark, so that spreadsheets read "≤" right.
    const QByteArray csv = "\xEF\xBB\xBF" + CsvText(table->Heading(), *model).toUtf8();
    return WriteFile(path, csv);
}

std::optional<QString> CompanionWindow::WriteFile(const QString& path, const QByteArray& contents)
{
    try {
        ReplaceFile(path.toUtf8().toStdString(),
                    std::string_view(contents.constData(), static_cast<std::size_t>(contents.size())));
    } catch (...) {
        saved->clear();
        return CurrentErrorText();
    }
    saved->setText(Breakable(QString::fromUtf8("Gespeichert: ") + QDir::toNativeSeparators(path)));
    saved->setToolTip(QDir::toNativeSeparators(path));
    return std::nullopt;
}

QString CompanionWindow::SavedText() const
{
    return Unbroken(saved->text());
}

QString CompanionWindow::SuggestedPath(const char* extension) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = last ? Utf8(SuggestedFileName(last->parameters, extension))
                              : QString::fromUtf8("tabelle.") + QString::fromUtf8(extension);
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

std::optional<QString> CompanionWindow::SaveChart(const QString& path)
{
    const std::optional<kalmira::Chart>& shown = chart->Current();
    if (!shown) return QString::fromUtf8("Es gibt kein Diagramm zum Speichern.");
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        const std::string svg = ChartSvg(*shown);
        return WriteFile(path, QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    }
    // The picture as the view draws it, at the size the chart was made for,
    // on white as the SVG has it (the view shows the window's colour).
    QImage image(
        QSize(static_cast<int>(shown->width), static_cast<int>(shown->height)).expandedTo(QSize(1, 1)),
        QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawChart(painter, *shown);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QString::fromUtf8("Das Diagramm kann nicht als PNG-Bild geschrieben werden.");
    return WriteFile(path, png);
}

void CompanionWindow::AskChartFile()
{
    const QString svgFilter = QString::fromUtf8("SVG-Bilder (*.svg)");
    const QString pngFilter = QString::fromUtf8("PNG-Bilder (*.png)");
    QString chosen = svgFilter;
    const QString chosenPath =
        QFileDialog::getSaveFileName(this, QString::fromUtf8("Diagramm speichern"), SuggestedPath("svg"),
                                     svgFilter + ";;" + pngFilter, &chosen);
    if (chosenPath.isEmpty()) return;
    QString path = chosenPath;
    // A name with neither ending gets the chosen kind's.
    if (!path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) &&
        !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path = Utf8(WithExtension(path.toUtf8().toStdString(), chosen == pngFilter ? "png" : "svg"));
    if (!MayReplaceAdded(this, chosenPath, path)) return;
    if (const std::optional<QString> failed = SaveChart(path))
        message->setText(Breakable(*failed));
    else
        ShowMessages();
}

void CompanionWindow::AskCsvFile()
{
    const QString chosen = QFileDialog::getSaveFileName(this, QString::fromUtf8("Tabelle als CSV speichern"),
                                                        SuggestedPath("csv"), "CSV-Dateien (*.csv)");
    if (chosen.isEmpty()) return;
    const QString path = Utf8(WithExtension(chosen.toUtf8().toStdString(), "csv"));
    if (!MayReplaceAdded(this, chosen, path)) return;
    // A failure shows over a refusal of the answer, which comes back with the
    // next save that succeeds.
    if (const std::optional<QString> failed = SaveCsv(path))
        message->setText(Breakable(*failed));
    else
        ShowMessages();
}

CompanionWindow* OpenCompanion(TForm1& form, FieldGroup group)
{
    auto* companion =
        form.findChild<CompanionWindow*>(CompanionObjectName(group), Qt::FindDirectChildrenOnly);
    if (companion == nullptr) {
        companion = new CompanionWindow(form, group);
        companion->PlaceBesideOwner();
    }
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

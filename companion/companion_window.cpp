// SPDX-License-Identifier: GPL-3.0-or-later
#include "companion/companion_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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

#include "chart/svg_writer.h"
#include "companion/chart_view.h"
#include "companion/table_view.h"
#include "encoding/codepage.h"
#include "form/companion_placement.h"
#include "numbertext/decimal_separator.h"
#include "run/window_calls.h"
#include "window/TEdit.h"
#include "window/UHauptfenster.h"
#include "window/qt_text.h"

namespace kalmira {

namespace {

// The main window's parameter texts as the companion reads them.
class WindowFields : public FieldTexts {
public:
    explicit WindowFields(TForm1& form) : form(form) {}
    std::string Text(Field field) const override { return form.Edit(field)->Text(); }
    void SetText(Field, const std::string&) override {}

private:
    TForm1& form;
};

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string Cp1252(const QString& text)
{
    return Cp1252FromQString(text);
}
std::string PathText(const QString& path)
{
    return path.toUtf8().toStdString();
}
QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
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

// Typed or pasted, through the field's filter (companion_form).
void FilterAsCompanionField(TEdit* edit, CompanionControl field)
{
    edit->SetOnKeyPress([field](char& key) { FilterCompanionKey(field, key); });
    edit->SetOnPaste([field](const std::string& pasted) { return EinfuegeText(FilterOf(field), pasted); });
}

// The dialog asked before replacing the name it was given; an ending added
// afterwards names another file, which is asked for here.
bool MayReplaceAdded(QWidget* parent, const QString& chosen, const QString& path)
{
    if (path == chosen || !QFileInfo::exists(path)) return true;
    return QMessageBox::question(parent, Utf8(kReplaceTitle), Utf8(ReplaceQuestion(PathText(Shown(path))))) ==
           QMessageBox::Yes;
}

QString CompanionObjectName(FieldGroup group)
{
    return QStringLiteral("Companion_%1").arg(static_cast<int>(group));
}

}  // namespace

CompanionWindow::CompanionWindow(TForm1& form, FieldGroup group)
    : QDialog(&form), form(form), group(group), discrete(questions::IsDiscrete(group))
{
    setObjectName(CompanionObjectName(group));
    setWindowTitle(Utf8(CompanionTitle(group)));
    setModal(false);
    Build();
    session = std::make_unique<CompanionSession>(static_cast<CompanionView&>(*this));
    workingNote = new QTimer(this);
    workingNote->setSingleShot(true);
    workingNote->setInterval(500);
    connect(workingNote, &QTimer::timeout, this, [this] { session->WorkingNoteDue(); });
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
    const auto named = [&](QWidget* widget, CompanionControl control) {
        widget->setAccessibleName(Utf8(AccessibleNameOf(control, group)));
        widget->setObjectName(Utf8(FactsOf(control).objectName));
        return widget;
    };
    const auto button = [&](CompanionControl control) {
        auto* made = new QPushButton(Utf8(CaptionOf(control, group)), this);
        named(made, control);
        made->setAutoDefault(false);
        return made;
    };
    auto* layout = new QVBoxLayout(this);

    // 1. The parameters as read, and the button that reads them again.
    auto* head = new QHBoxLayout;
    title = new QLabel(this);
    named(title, CompanionControl::Parameters);
    QPushButton* refresh = button(CompanionControl::Refresh);
    head->addWidget(title, 1);
    head->addWidget(refresh);
    layout->addLayout(head);

    // 2. The question: its kind, a, b and q.
    const auto choice = [&](CompanionControl control) {
        auto* made = new QRadioButton(Utf8(CaptionOf(control, group)), this);
        named(made, control);
        return made;
    };
    intervalChoice = choice(CompanionControl::IntervalChoice);
    upperChoice = choice(CompanionControl::UpperChoice);
    quantileChoice = choice(CompanionControl::QuantileChoice);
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

    const WindowFields mainFields(form);
    QHBoxLayout* row = nullptr;
    const auto field = [&](CompanionControl control) {
        auto* label = new QLabel(Utf8(CaptionOf(control, group)), this);
        auto* edit = new TEdit(this);
        edit->setText(QStringFromCp1252(InitialText(control, mainFields, group, DecimalSeparator())));
        FilterAsCompanionField(edit, control);
        label->setBuddy(edit);
        named(edit, control);
        row->addWidget(label);
        row->addWidget(edit);
        return edit;
    };
    auto* values = new QHBoxLayout;
    row = values;
    aField = field(CompanionControl::A);
    bField = field(CompanionControl::B);
    qField = field(CompanionControl::Q);
    auto* ask = new QPushButton(Utf8(CaptionOf(CompanionControl::Ask, group)), this);
    named(ask, CompanionControl::Ask);
    ask->setDefault(true);
    values->addWidget(ask);
    values->addStretch(1);
    layout->addLayout(values);

    // 3. The answer, or the message that refused it.
    answer = new QLabel(this);
    answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    named(answer, CompanionControl::Answer);
    message = new QLabel(this);
    message->setStyleSheet("color: #b00000");
    // A message may quote a long text as typed, or a long path: it wraps
    // (Breakable), and asks for no width of its own, so that it never
    // widens the window beyond the screen.
    message->setWordWrap(true);
    message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    named(message, CompanionControl::Message);
    layout->addWidget(answer);
    layout->addWidget(message);

    // 4. The chart.
    chart = new ChartView(this);
    named(chart, CompanionControl::Chart);
    layout->addWidget(chart, 3);

    // 5. The table: its range, the rows, saving them.
    auto* range = new QHBoxLayout;
    row = range;
    auto* tableLabel = new QLabel(Utf8(kTableCaption), this);
    range->addWidget(tableLabel);
    fromField = field(CompanionControl::From);
    toField = field(CompanionControl::To);
    stepField = field(CompanionControl::Step);
    range->addStretch(1);
    layout->addLayout(range);

    model = new QStandardItemModel(this);
    table = new CopyingTableView(model, this);
    tableLabel->setBuddy(table);
    named(table, CompanionControl::Table);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(table, 2);

    auto* foot = new QHBoxLayout;
    save = button(CompanionControl::SaveCsv);
    save->setEnabled(false);
    const auto offerSaving = [this] { save->setEnabled(model->rowCount() > 0); };
    connect(model, &QAbstractItemModel::modelReset, this, offerSaving);
    connect(model, &QAbstractItemModel::rowsInserted, this, offerSaving);
    connect(model, &QAbstractItemModel::rowsRemoved, this, offerSaving);
    saveChart = button(CompanionControl::SaveChart);
    saved = new QLabel(this);
    saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    saved->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    named(saved, CompanionControl::Saved);
    QPushButton* close = button(CompanionControl::Close);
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

CompanionQuestion CompanionWindow::Asked() const
{
    if (intervalChoice->isChecked()) return QuestionOf(CompanionControl::IntervalChoice);
    if (quantileChoice->isChecked()) return QuestionOf(CompanionControl::QuantileChoice);
    return QuestionOf(CompanionControl::UpperChoice);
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
    return session->Computing();
}

void CompanionWindow::ShowMessages()
{
    message->setText(Breakable(Utf8(ShownMessage(answerMessage, tableMessage))));
}

void CompanionWindow::Refresh()
{
    const CompanionTexts texts{Cp1252(aField->text()),    Cp1252(bField->text()),  Cp1252(qField->text()),
                               Cp1252(fromField->text()), Cp1252(toField->text()), Cp1252(stepField->text())};
    CompanionRead read = ReadCompanion(WindowFields(form), group, Asked(), texts, DecimalSeparator(),
                                       chart->width(), chart->height());
    title->setText(Utf8(read.parametersText));
    if (!read.snapshot) {
        session->Forget();
        answer->clear();
        answerMessage = read.message;
        tableMessage.clear();
        ShowMessages();
        chart->SetChart(std::nullopt);
        saveChart->setEnabled(false);
        table->SetTable({});
        return;
    }
    session->Submit(std::move(*read.snapshot));
}

// The chart of the last answer for the view's new size; the table stays.
void CompanionWindow::RemakeChart()
{
    if (isVisible()) session->ResizeChart(chart->width(), chart->height());
}

CompanionWindow::~CompanionWindow()
{
    // Waits for the work before the widgets go.
    session.reset();
}

void CompanionWindow::Post(std::function<void()> call)
{
    // Dropped with the window's posted events if it is gone first (it waits
    // for the work's thread before it goes).
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CompanionWindow::StartWorkingNote()
{
    workingNote->start();
}

void CompanionWindow::StopWorkingNote()
{
    workingNote->stop();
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
    if (!event->spontaneous()) session->Stop();
    QDialog::hideEvent(event);
}

void CompanionWindow::ShowAnswer(const CompanionAnswer& result)
{
    const QString text = Utf8(result.answer);
    answer->setText(text);
    answerMessage = result.message;
    ShowMessages();
    chart->SetChart(result.chart);
    saveChart->setEnabled(result.chart.has_value());
    chart->SetWorking(false);
    emit answerShown(text);
}

void CompanionWindow::ShowTable(const CompanionTable& result)
{
    if (result.chosenRange) {
        fromField->setText(QStringFromCp1252((*result.chosenRange)[0]));
        toField->setText(QStringFromCp1252((*result.chosenRange)[1]));
        stepField->setText(QStringFromCp1252((*result.chosenRange)[2]));
    }
    tableMessage = result.message;
    ShowMessages();
    if (session->Last()) table->SetTable(TableTextOf(*session->Last(), result));
    table->setEnabled(true);
}

// After half a second of work the answer line says so and the old chart
// and table are greyed; both come back with the new results.
void CompanionWindow::ShowWorking(bool answerOwed, bool tableOwed)
{
    if (!answerOwed && !tableOwed) {
        chart->SetWorking(false);
        table->setEnabled(true);
        if (answer->text() == Utf8(kWorkingText)) answer->clear();
        return;
    }
    if (answerOwed) {
        answer->setText(Utf8(kWorkingText));
        chart->SetWorking(true);
    }
    if (tableOwed) table->setEnabled(false);
}

void CompanionWindow::ShowNoThread()
{
    answer->clear();
    answerMessage = kNoThreadForTheRun;
    tableMessage.clear();
    ShowMessages();
}

std::optional<QString> CompanionWindow::SaveCsv(const QString& path)
{
    if (table->Shown().rows.empty()) return Utf8(kNoTableToSave);
    return WriteFile(path, QByteArray::fromStdString(CsvContents(table->Shown())));
}

std::optional<QString> CompanionWindow::WriteFile(const QString& path, const QByteArray& contents)
{
    if (const std::optional<std::string> failed =
            SaveFile(PathText(path),
                     std::string_view(contents.constData(), static_cast<std::size_t>(contents.size())))) {
        saved->clear();
        return Utf8(*failed);
    }
    saved->setText(Breakable(Utf8(kalmira::SavedText(PathText(Shown(path))))));
    saved->setToolTip(Shown(path));
    return std::nullopt;
}

QString CompanionWindow::SavedText() const
{
    return Unbroken(saved->text());
}

QString CompanionWindow::SuggestedPath(const char* extension) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = Utf8(SuggestedName(session->Last(), extension));
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

std::optional<QString> CompanionWindow::SaveChart(const QString& path)
{
    const std::optional<kalmira::Chart>& shown = chart->Current();
    if (!shown) return Utf8(kNoChartToSave);
    if (!IsPngName(PathText(path))) {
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
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return Utf8(kNoPngWritten);
    return WriteFile(path, png);
}

void CompanionWindow::AskChartFile()
{
    const QString svgFilter = Utf8(kSvgFilter);
    const QString pngFilter = Utf8(kPngFilter);
    QString chosen = svgFilter;
    const QString chosenPath = QFileDialog::getSaveFileName(
        this, Utf8(kChartDialogTitle), SuggestedPath("svg"), svgFilter + ";;" + pngFilter, &chosen);
    if (chosenPath.isEmpty()) return;
    const QString path = Utf8(ChartFilePath(PathText(chosenPath), chosen == pngFilter));
    if (!MayReplaceAdded(this, chosenPath, path)) return;
    if (const std::optional<QString> failed = SaveChart(path))
        message->setText(Breakable(*failed));
    else
        ShowMessages();
}

void CompanionWindow::AskCsvFile()
{
    const QString chosen =
        QFileDialog::getSaveFileName(this, Utf8(kCsvDialogTitle), SuggestedPath("csv"), Utf8(kCsvFilter));
    if (chosen.isEmpty()) return;
    const QString path = Utf8(CsvFilePath(PathText(chosen)));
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
    for (const FieldGroup group : kCompanionGroups) {
        // The group's box is the parent of its fields.
        QWidget* box = form.Edit(PointField(group))->parentWidget();
        // The key is named in the menu as German keyboards label it; Qt would
        // name it in English without translations of its own installed.
        auto* action =
            new QAction(Utf8(std::string(kCompanionEntryText) + "\t" + std::string(kCompanionKeyText)), box);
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/form_builder.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include "form/window_placement.h"
#include "window/TEdit.h"
#include "window/controls.h"
#include "window/look.h"

namespace kalmira {

namespace {

QWidget* NewControl(ControlKind kind, QWidget* parent)
{
    switch (kind) {
        case ControlKind::GroupBox:
            return new TGroupBox(parent);
        case ControlKind::Button:
            return new TButton(parent);
        case ControlKind::Panel:
            return new TPanel(parent);
        case ControlKind::Label:
            return new TLabel(parent);
        case ControlKind::Edit:
            break;
    }
    return new TEdit(parent);
}

// The background of a control that has its own: a box's for everything
// inside it, an edit's inside the field.
void SetColour(QWidget& control, const Control& description, const QColor& desktopBase)
{
    if (description.colour == Colour::Inherited) return;
    QPalette palette = control.palette();
    const QPalette::ColorRole role =
        description.kind == ControlKind::Edit ? QPalette::Base : QPalette::Window;
    palette.setColor(role, LayoutColour(description.colour, desktopBase));
    control.setPalette(palette);
}

void SetCaption(QWidget& control, const Control& description)
{
    const QString caption = LayoutCaption(description.caption, description.font);
    if (auto* box = qobject_cast<TGroupBox*>(&control)) {
        box->SetCaption(caption);
    } else if (auto* edit = qobject_cast<TEdit*>(&control)) {
        edit->setText(caption);
        edit->setCursorPosition(0);
        if (description.readOnly) edit->setReadOnly(true);
    } else if (auto* label = qobject_cast<QLabel*>(&control)) {
        label->setText(caption);
    } else if (auto* button = qobject_cast<QPushButton*>(&control)) {
        button->setText(caption);
    }
}

// The window manager's frame and title bar are known only once the window is
// shown; a frame of 10 pixels with a 32-pixel title bar is at least what the
// common desktops draw, so a window placed with it lies on the screen.
constexpr FrameMargins kFrameAllowance{10, 32, 10, 10};

// The client area the content needs at the designed place, where that lies
// on the screen; else moved and sized onto it (the scroll bars reach the
// rest). The screen is the one at the designed place, or the primary one.
void PlaceOnScreen(TForm& form, const Form& description)
{
    // The menu bar lies between the title bar and the client area: for the
    // placement it is part of the frame.
    const int menuBar = form.MenuBarHeight();
    const QScreen* screen = QGuiApplication::screenAt(QPoint(description.left, description.top));
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        form.resize(description.clientWidth, description.clientHeight + menuBar);
        form.move(description.left, description.top);
        return;
    }
    const QRect area = screen->availableGeometry();
    const int scrollBarWidth = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &form);
    FrameMargins frame = kFrameAllowance;
    frame.top += menuBar;
    const WindowPlacement placed = PlaceWindow(description, frame, scrollBarWidth,
                                               {area.left(), area.top(), area.width(), area.height()});
    // A top-level widget's position is that of its frame.
    form.resize(placed.clientWidth, placed.clientHeight + menuBar);
    form.move(placed.frameLeft, placed.frameTop);
}

void SetUpForm(TForm& form, const Form& description)
{
    form.setObjectName(LayoutText(description.name));
    form.setWindowTitle(LayoutText(description.title));
    form.setFont(LayoutFont(description.font));
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, LayoutColour(description.colour, palette.color(QPalette::Base)));
    form.setPalette(palette);
    form.setAutoFillBackground(true);
    form.ClientArea()->setAutoFillBackground(true);
    form.SetClientSize(description.clientWidth, description.clientHeight);
    PlaceOnScreen(form, description);
}

// A group box is drawn by the window itself; screen readers get it as a
// group (with its accessible name), as they would a toolkit's own group box.
QAccessibleInterface* GroupBoxAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String(TGroupBox::staticMetaObject.className()) || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
}

}  // namespace

QList<QWidget*> BuildForm(TForm& form, const FormDescription& description)
{
    static const bool groupsAccessible = (QAccessible::installFactory(GroupBoxAccessible), true);
    (void)groupsAccessible;

    // 1. The form.
    SetUpForm(form, description.form);
    const QColor desktopBase = form.palette().color(QPalette::Base);

    // 2. The controls, each on its parent made before it.
    QList<QWidget*> controls;
    QHash<QString, QWidget*> byName;
    QHash<QWidget*, QLabel*> lastCaption;
    for (const Control& control : description.controls) {
        QWidget* parent =
            control.parent.empty() ? form.ClientArea() : byName.value(LayoutText(control.parent));
        QWidget* made = NewControl(control.kind, parent);
        made->setObjectName(LayoutText(control.name));
        made->setGeometry(control.place.left, control.place.top, control.place.width, control.place.height);
        made->setFont(LayoutFont(control.font));
        SetColour(*made, control, desktopBase);
        SetCaption(*made, control);
        if (!control.accessibleName.empty())
            made->setAccessibleName(QString::fromUtf8(control.accessibleName.data(),
                                                      static_cast<qsizetype>(control.accessibleName.size())));
        // The caption made last in the same box stands beside the field and
        // labels it, for screen readers too.
        if (auto* caption = qobject_cast<QLabel*>(made))
            lastCaption[parent] = caption;
        else if (control.kind == ControlKind::Edit && lastCaption.value(parent) != nullptr)
            lastCaption.take(parent)->setBuddy(made);
        controls.append(made);
        byName.insert(made->objectName(), made);
    }

    // 3. Labels beneath the other controls of their box: lowering each, the
    // last first, leaves the first at the bottom.
    for (auto it = description.labelsBottomUp.rbegin(); it != description.labelsBottomUp.rend(); ++it)
        byName.value(LayoutText(*it))->lower();

    // 4. The tab chain.
    QWidget* previous = nullptr;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        if (!IsTabStop(description.controls[static_cast<std::size_t>(i)].kind)) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, controls[i]);
        previous = controls[i];
    }
    return controls;
}

}  // namespace kalmira

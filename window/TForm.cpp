// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TForm.h"

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include "window/TEdit.h"

namespace kalmira {

TForm::TForm(QWidget* parent) : QWidget(parent), scroller(new QScrollArea(this)), client(new QWidget)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
    scroller->setFrameShape(QFrame::NoFrame);
    // The scroll area is no control of its own: it must not take the focus
    // from a click between the controls.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(false);
    scroller->setWidget(client);
}

void TForm::SetClientSize(int width, int height)
{
    client->setFixedSize(width, height);
}

void TForm::SetMenuBar(QMenuBar* bar)
{
    menuBar = bar;
    // Set explicitly, so that the form's own font and colours, set for its
    // controls, do not reach the menu bar.
    bar->setFont(QApplication::font(bar));
    bar->setPalette(QApplication::palette(bar));
    bar->setAutoFillBackground(true);
    layout()->setMenuBar(bar);
}

int TForm::MenuBarHeight() const
{
    return menuBar == nullptr ? 0 : menuBar->sizeHint().height();
}

void TForm::SelectNext()
{
    focusNextPrevChild(true);
}

bool TForm::focusNextPrevChild(bool next)
{
    if (!MayLeaveFocusedField()) return true;  // handled: the focus is back in the field
    return QWidget::focusNextPrevChild(next);
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!watchingWindow && windowHandle() != nullptr) {
        windowHandle()->installEventFilter(this);
        watchingWindow = true;
    }
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == windowHandle() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QWidget* target = ClickFocusTarget(mouse->position().toPoint());
        if (target != nullptr && target != focusWidget()) {
            // A double click follows its second press: if that press was
            // dropped, the double click is too, without a second check.
            if (type == QEvent::MouseButtonDblClick) {
                const auto* field = qobject_cast<TEdit*>(focusWidget());
                return field != nullptr && field->HasOnExit();
            }
            if (!MayLeaveFocusedField())
                return true;  // dropped: the field keeps the focus, the target sees nothing
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm::MayLeaveFocusedField()
{
    auto* field = qobject_cast<TEdit*>(focusWidget());
    if (field == nullptr || field->window() != this) return true;
    return field->RunExit();
}

QWidget* TForm::ClickFocusTarget(const QPoint& position) const
{
    for (QWidget* w = childAt(position); w != nullptr; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

}  // namespace kalmira

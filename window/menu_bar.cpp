// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>

#include "form/field_texts.h"
#include "window/UHauptfenster.h"
#include "window/event_handler.h"
#include "window/qt_text.h"

namespace kalmira {

namespace {

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString CommandName(MenuCommand command)
{
    switch (command) {
        case MenuCommand::Companion:
            return "Companion";
        case MenuCommand::CopyResults:
            return "CopyResults";
        case MenuCommand::Quit:
            return "Quit";
        case MenuCommand::Undo:
            return "Undo";
        case MenuCommand::Cut:
            return "Cut";
        case MenuCommand::Copy:
            return "Copy";
        case MenuCommand::Paste:
            return "Paste";
        case MenuCommand::Delete:
            return "Delete";
        case MenuCommand::SelectAll:
            return "SelectAll";
        case MenuCommand::Help:
            return "Help";
        case MenuCommand::About:
            break;
    }
    return "About";
}

// The key as Qt reads it: the German names the menu shows are Qt's English
// ones ("Strg" is "Ctrl").
QKeySequence KeyOf(std::string_view key)
{
    QString text = Utf8(key);
    text.replace("Strg", "Ctrl");
    return QKeySequence(text);
}

// The field the editing commands act on: the one that has the focus.
TEdit* FocusedField(const TForm1& form)
{
    return qobject_cast<TEdit*>(form.focusWidget());
}

bool IsEditingCommand(MenuCommand command)
{
    return command == MenuCommand::Undo || command == MenuCommand::Cut || command == MenuCommand::Copy ||
           command == MenuCommand::Paste || command == MenuCommand::Delete ||
           command == MenuCommand::SelectAll;
}

bool EditingCommandApplies(MenuCommand command, const TEdit& field)
{
    const bool writable = !field.isReadOnly();
    switch (command) {
        case MenuCommand::Undo:
            return writable && field.isUndoAvailable();
        case MenuCommand::Cut:
        case MenuCommand::Delete:
            return writable && field.hasSelectedText();
        case MenuCommand::Copy:
            return field.hasSelectedText();
        case MenuCommand::Paste:
            return writable && !QApplication::clipboard()->text().isEmpty();
        case MenuCommand::SelectAll:
            return !field.text().isEmpty();
        default:
            return false;
    }
}

void RunEditingCommand(MenuCommand command, TEdit& field)
{
    switch (command) {
        case MenuCommand::Undo:
            field.undo();
            break;
        case MenuCommand::Cut:
            field.cut();
            break;
        case MenuCommand::Copy:
            field.copy();
            break;
        case MenuCommand::Paste:
            field.Paste();
            break;
        case MenuCommand::Delete:
            field.del();
            break;
        case MenuCommand::SelectAll:
            field.selectAll();
            break;
        default:
            break;
    }
}

class WindowTexts : public FieldTexts {
public:
    explicit WindowTexts(const TForm1& window) : form(window) {}
    std::string Text(Field field) const override { return form.Edit(field)->Text(); }
    void SetText(Field, const std::string&) override {}

private:
    const TForm1& form;
};

}  // namespace

std::map<MenuCommand, QAction*> BuildMenuBar(TForm1& form)
{
    auto* bar = new QMenuBar(&form);
    bar->setObjectName("MenuBar");
    std::map<MenuCommand, QAction*> actions;
    for (const Menu& description : MainMenu()) {
        QMenu* menu = bar->addMenu(Utf8(description.title));
        for (const MenuEntry& entry : description.entries) {
            if (entry.separatorBefore) menu->addSeparator();
            QString text = Utf8(entry.text);
            // A key named only is shown after a tab, as the menu shows keys.
            if (entry.scope == KeyScope::NamedOnly) text += "\t" + Utf8(entry.key);
            QAction* action = menu->addAction(text);
            action->setObjectName("Menu_" + CommandName(entry.command));
            if (entry.scope == KeyScope::Window) {
                action->setShortcut(KeyOf(entry.key));
                action->setShortcutContext(Qt::WindowShortcut);
                // Qt would name the key in English without its translations.
                action->setText(text + "\t" + Utf8(entry.key));
            }
            actions[entry.command] = action;
        }
        // The editing entries apply to the focused field as it is now.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [&form, menu] {
            TEdit* field = FocusedField(form);
            for (QAction* action : menu->actions()) {
                const QVariant command = action->data();
                if (!command.isValid()) continue;
                const auto which = static_cast<MenuCommand>(command.toInt());
                action->setEnabled(field != nullptr && EditingCommandApplies(which, *field));
            }
        });
    }
    for (auto& [command, action] : actions)
        if (IsEditingCommand(command)) action->setData(static_cast<int>(command));
    form.SetMenuBar(bar);
    return actions;
}

void WireWindowCommands(TForm1& form, const std::map<MenuCommand, QAction*>& actions)
{
    for (const auto& [command, action] : actions) {
        if (IsEditingCommand(command)) {
            QObject::connect(action, &QAction::triggered, &form, [&form, which = command] {
                if (TEdit* field = FocusedField(form)) RunEditingCommand(which, *field);
            });
        } else if (command == MenuCommand::CopyResults) {
            QObject::connect(action, &QAction::triggered, &form,
                             [&form] { QApplication::clipboard()->setText(ResultsText(form)); });
        } else if (command == MenuCommand::Quit) {
            QObject::connect(action, &QAction::triggered, &form, &QWidget::close);
        }
    }
}

QString ResultsText(const TForm1& form)
{
    QString text;
    for (const std::string& line : ResultLines(WindowTexts(form)))
        text += QString::fromStdString(line) + "\n";
    return text;
}

}  // namespace kalmira

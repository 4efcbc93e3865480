// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help_and_about.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "companion/companion_window.h"
#include "form/main_menu.h"
#include "window/UHauptfenster.h"

namespace kalmira {

namespace {

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The group of the field or box that has the focus; the binomial group when
// the focus is on "S t a r t".
FieldGroup FocusedGroup(const TForm1& form)
{
    for (const QWidget* w = form.focusWidget(); w != nullptr && w != &form; w = w->parentWidget())
        for (const FieldFacts& facts : kFields)
            if (form.Edit(facts.field) == w || form.Edit(facts.field)->parentWidget() == w)
                return facts.group;
    return FieldGroup::Binomial;
}

}  // namespace

void WireApplicationCommands(TForm1& form)
{
    QObject::connect(form.MenuAction(MenuCommand::Companion), &QAction::triggered, &form,
                     [&form] { OpenCompanion(form, FocusedGroup(form)); });
    QObject::connect(form.MenuAction(MenuCommand::Help), &QAction::triggered, &form,
                     [&form] { ShowHelp(form); });
    QObject::connect(form.MenuAction(MenuCommand::About), &QAction::triggered, &form,
                     [&form] { ShowAbout(form); });
}

QString HelpPage()
{
    QFile page(QStringLiteral(":/kalmira/kalmira-hilfe.html"));
    if (!page.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(page.readAll());
}

QDialog* ShowHelp(QWidget& parent)
{
    auto* help = parent.findChild<QDialog*>("HelpWindow", Qt::FindDirectChildrenOnly);
    if (help == nullptr) {
        help = new QDialog(&parent, Qt::Window);
        help->setObjectName("HelpWindow");
        help->setWindowTitle(Utf8(kHelpTitle));
        auto* page = new QTextBrowser(help);
        page->setObjectName("HelpPage");
        page->setOpenExternalLinks(false);
        page->setHtml(HelpPage());
        auto* layout = new QVBoxLayout(help);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        help->resize(720, 640);
    }
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

QMessageBox* ShowAbout(QWidget& parent)
{
    auto* about = new QMessageBox(QMessageBox::Information, Utf8(kAboutTitle), Utf8(AboutText()),
                                  QMessageBox::Ok, &parent);
    about->setObjectName("AboutBox");
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setIconPixmap(parent.windowIcon().pixmap(48, 48));
    about->open();
    return about;
}

}  // namespace kalmira

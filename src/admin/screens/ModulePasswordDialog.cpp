/*
 * Asks for the current module password and the new one twice, and leaves the checking and storing
 * to ModulePassword::change(). The save button and Enter in the last box both lead to save(),
 * which closes the screen as accepted on success and keeps it open for another try on refusal. The
 * caller of the static change() learns the outcome from that accepted state.
 */
#include "ModulePasswordDialog.h"

#include "Dialogs.h"
#include "EnterAsTab.h"
#include "ModulePassword.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QLineEdit *maskedEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}
} // namespace

// Both references are kept for save(), so the settings and the dialogs must outlive the screen.
ModulePasswordDialog::ModulePasswordDialog(AppSettings &settings, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_dialogs(dialogs)
{
    setWindowTitle(caption());
    m_old = maskedEdit(u"oldPasswordEdit"_s, this);
    m_new = maskedEdit(u"newPasswordEdit"_s, this);
    m_repeat = maskedEdit(u"repeatPasswordEdit"_s, this);
    auto *form = new QFormLayout;
    form->addRow(u"Eski Şifre"_s, m_old);
    form->addRow(u"Yeni Şifre"_s, m_new);
    form->addRow(u"Yeni Şifre (Tekrar)"_s, m_repeat);

    auto *save = new QPushButton(u"Kaydet"_s, this);
    save->setObjectName(u"saveButton"_s);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a box could
    // then click one of them.
    for (QPushButton *button : {save, cancel})
        button->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &ModulePasswordDialog::save);
    connect(cancel, &QPushButton::clicked, this, &ModulePasswordDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_repeat->installEventFilter(this);
    EnterAsTabFilter::install(this);
}

QString ModulePasswordDialog::caption()
{
    return u"Modül Şifresi Değiştir"_s;
}

// save() holds the one call to accept(), so leaving by cancel, Escape or the window's close button
// gives false.
bool ModulePasswordDialog::change(AppSettings &settings, Dialogs &dialogs, QWidget *parent)
{
    ModulePasswordDialog screen(settings, dialogs, parent);
    return screen.exec() == QDialog::Accepted;
}

bool ModulePasswordDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_repeat && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            save();
            // The key press is used up here, so neither the box nor the dialog acts on it a second
            // time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ModulePasswordDialog::save()
{
    // An empty text means the password was changed; any other text is the reason for the refusal,
    // shown to the user as it is.
    const QString refused = ModulePassword::change(m_settings, m_old->text(), m_new->text(),
                                                   m_repeat->text());
    if (!refused.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Warning, caption(), refused);
        // The new password is typed again whatever was wrong; a wrong old one too.
        const bool oldWrong = !ModulePassword::check(m_settings, m_old->text());
        // The old password was checked before this point because clearing the box would lose the
        // text to check. The same answer decides where typing resumes.
        if (oldWrong)
            m_old->clear();
        m_new->clear();
        m_repeat->clear();
        (oldWrong ? m_old : m_new)->setFocus();
        return;
    }
    m_dialogs.message(Dialogs::Icon::Information, caption(), u"Modül şifresi değiştirildi."_s);
    accept();
}

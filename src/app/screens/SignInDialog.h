#pragma once

#include <QDialog>

#include <functional>

class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class DataModule;

// The sign-in screen. On "Tamam" it signs the user in through LoginService and, when accepted,
// has the institution chosen; the session's loginAccepted tells the caller the result.
class SignInDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens a screen behind a status-bar panel, for the administrator who was let through (the
    // name the audit trail records).
    using Opener = std::function<void(QWidget *parent, const QString &administrator)>;

    SignInDialog(DataModule &dm, Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows the screen modally; true when the sign-in was accepted and an institution chosen.
    // An empty `terminalSettings` keeps the terminal settings screen over network terminals; an
    // empty `sqlScreen` leaves that panel without a screen.
    static bool signIn(DataModule &dm, Dialogs &dialogs, QWidget *parent,
                       const Opener &terminalSettings = {}, const Opener &sqlScreen = {});

    // The screens behind the status-bar panels. Both ask for an administrator's user name and
    // password first, since nobody has signed in yet; a panel without an opener does nothing.
    void setTerminalSettingsOpener(Opener opener) { m_terminalSettings = std::move(opener); }
    void setSqlScreenOpener(Opener opener);

    void reject() override;

    // Text of the box that stands in for the fallback password, which is kept only as a hash.
    static QString prefilledPasswordText();
    // What a panel says when the person asking is not let through.
    static QString refusedAdministratorText();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ok();
    void openGuarded(const Opener &opener);

    DataModule &m_dm;
    Dialogs &m_dialogs;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QComboBox *m_workingMode = nullptr;
    QLabel *m_terminalPanel = nullptr;
    QLabel *m_sqlPanel = nullptr;
    Opener m_terminalSettings;
    Opener m_sqlScreen;
    bool m_prefilled = false;
};

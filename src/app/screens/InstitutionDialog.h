#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class RecordCommandBar;
class RecordForm;
class RecordScreen;
class DataModule;

// "Kurum Tanım": the institutions, edited row by row. "Yeni Kayıt" numbers the new institution
// and copies the database file for it.
class InstitutionDialog : public QDialog
{
    Q_OBJECT
public:
    using FilePicker = std::function<QString(QWidget *parent)>;
    // Chooses a folder, starting in `start`; empty when cancelled.
    using FolderPicker = std::function<QString(QWidget *parent, const QString &start)>;

    InstitutionDialog(DataModule &dm, Dialogs &dialogs, QWidget *parent = nullptr);
    ~InstitutionDialog() override;

    // Shows the screen modally.
    static void edit(DataModule &dm, Dialogs &dialogs, QWidget *parent);

    // Chooses the logo file for "Logo Ekle"; by default a file dialog for bitmaps.
    void setLogoFilePicker(FilePicker picker) { m_pickLogo = std::move(picker); }
    // Chooses the backup folder for the "…" button beside "Yedek Alma Yolu"; by default Qt's
    // folder dialog.
    void setBackupFolderPicker(FolderPicker picker) { m_pickFolder = std::move(picker); }

    // Leaving keeps the operator's unsaved edits, as moving to another row does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void bindFields();
    void addLogo();
    void pickBackupFolder();
    void setLogo(const QString &base64);

    Dialogs &m_dialogs;
    std::unique_ptr<RecordScreen> m_records;
    RecordForm *m_form = nullptr;
    QString m_logo; // base64 of the picture file, as LOGO keeps it
    FilePicker m_pickLogo;
    FolderPicker m_pickFolder;
    QString m_dataFolder;

    QLineEdit *m_code = nullptr;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_manager = nullptr;
    QLineEdit *m_identity = nullptr;
    QLineEdit *m_taxOffice = nullptr;
    QLineEdit *m_taxNumber = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_phone2 = nullptr;
    QLineEdit *m_mobile = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QCheckBox *m_active = nullptr;
    QComboBox *m_workingMode = nullptr;
    QLineEdit *m_backupFolder = nullptr;
    QLabel *m_logoView = nullptr;
    QLineEdit *m_emailUser = nullptr;
    QLineEdit *m_emailPassword = nullptr;
    QLineEdit *m_recipient = nullptr;
    RecordCommandBar *m_bar = nullptr;
};

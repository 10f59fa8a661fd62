#pragma once

#include "DefinitionLists.h"
#include "TerminalFactories.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>
#include <memory>

class Clock;
class Dialogs;
class PersonnelRegister;
class QAction;
class PickBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class RecordForm;
class RegisterSearchModel;
class QToolButton;
class SmackBioTerminal;

// "Personel Kayıt Ekranı": the persons browsed, searched, edited and deleted; their allowances,
// passages, photograph and card. The logic is PersonnelRegister; this binds the widgets to it.
class PersonnelRegisterDialog : public QDialog
{
    Q_OBJECT
public:
    // The controls "Tanımla" writes through, each to the terminals of its family.
    using TerminalMaker = TerminalFactories;
    // Opens the definition screen of a list modally ("Ekle"); the list is read again afterwards.
    using DefinitionOpener = std::function<void(DefinitionLists::List list, QWidget *parent)>;
    using FilePicker = std::function<QString(QWidget *parent)>;
    // Opens the personnel list screen modally for a list kind (1 to 6).
    using ListOpener = std::function<void(int reportKind, QWidget *parent)>;
    // Shows "Kişisel Veri Raporu" of the person with this SIRA.
    using PersonReportOpener = std::function<void(const QVariant &sira, QWidget *parent)>;

    PersonnelRegisterDialog(QSqlDatabase db, Dialogs &dialogs, const Clock &clock,
                            TerminalMaker makeTerminal, QWidget *parent = nullptr);
    ~PersonnelRegisterDialog() override;

    // Shows the screen modally.
    static void browse(QSqlDatabase db, Dialogs &dialogs, const Clock &clock,
                       TerminalMaker makeTerminal, QWidget *parent, ListOpener openList = {},
                       PersonReportOpener openPersonReport = {});

    PersonnelRegister &records() { return *m_register; }
    // By default "Ekle" opens the definition screen modally; an empty opener disables it.
    void setDefinitionOpener(DefinitionOpener opener);
    // The report sub-menu is enabled only with an opener.
    void setListOpener(ListOpener opener);
    // "Kişisel Veri Raporu" is offered only with an opener (administrators get one).
    void setPersonReportOpener(PersonReportOpener opener);
    // Chooses the picture file; by default the "Resim Seç" file dialog.
    void setPhotoFilePicker(FilePicker picker) { m_pickPhoto = std::move(picker); }

private:
    QWidget *buildCommandBar();
    QWidget *buildSearchPage();
    QWidget *buildGeneralPage();
    QWidget *buildIdentityPage();
    QWidget *buildAllowancePage();
    QWidget *buildPassagePage();
    QLineEdit *text(const QString &name, const QString &column, int maxLength);
    QLineEdit *date(const QString &name, const QString &column, const QString &label);
    QComboBox *choice(const QString &name, const QString &column, const QStringList &items);
    QComboBox *pickList(DefinitionLists::List list, const QString &name, const QString &column,
                        const QString &caption);
    void loadList(DefinitionLists::List list);
    void loadAccounts();
    void showPerson();
    // Reads the search list's register again, or only the person `sira` when valid (after a
    // save or a removal of that person), and searches the typed text in it.
    void readSearchList(const QVariant &sira = QVariant());
    QVariant currentSira() const;
    void showPhoto();
    void showPassages();
    void updateTitle();
    void addPhotoFromFile();
    void pastePhoto();
    void copyPhoto();
    void chooseAccount(int index);

    Dialogs &m_dialogs;
    std::unique_ptr<PersonnelRegister> m_register;
    TerminalMaker m_makeTerminal;
    DefinitionOpener m_openDefinition;
    FilePicker m_pickPhoto;
    RecordForm *m_personForm = nullptr;
    RecordForm *m_allowanceForm = nullptr;
    RegisterSearchModel *m_search = nullptr;
    QString m_typed; // the search text, upper-cased
    QTableView *m_searchList = nullptr;
    QStandardItemModel *m_passages = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_emptyHint = nullptr;
    QLabel *m_photo = nullptr;
    QByteArray m_photoBytes;
    QLineEdit *m_sira = nullptr;
    QLineEdit *m_adi = nullptr;
    QLineEdit *m_soyadi = nullptr;
    PickBox *m_account = nullptr;
    QLineEdit *m_count = nullptr;
    QList<std::pair<DefinitionLists::List, PickBox *>> m_lists;
    QList<QWidget *> m_addButtons;
    ListOpener m_openList;
    PersonReportOpener m_openPersonReport;
    QAction *m_personReportAction = nullptr;
    QToolButton *m_reportsButton = nullptr;
};

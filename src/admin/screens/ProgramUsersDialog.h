#pragma once

#include "ProgramUsers.h"

#include <QDialog>

#include <functional>

class DataModule;
class Dialogs;
class QLabel;
class QTableView;
class RecordForm;

// "Kullanıcı Kayıt Ekranı": the program users, one at a time, over the list of all users, with
// the photograph, the password field that is empty for a stored user, and the toolbar.
class ProgramUsersDialog : public QDialog
{
    Q_OBJECT
public:
    // Asks for the picture file; empty when cancelled. Tests hand in their own.
    using PhotoPicker = std::function<QString(QWidget *parent)>;

    ProgramUsersDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ProgramUsersDialog() override;

    static void edit(DataModule &dm, Dialogs &dialogs, QWidget *parent);

    ProgramUsers &users() { return m_users; }
    void setPhotoPicker(PhotoPicker picker) { m_pickPhoto = std::move(picker); }

private:
    QWidget *buildPage();
    void addPhotoFromFile();
    void clearPhoto();
    void showPhoto();

    ProgramUsers m_users;
    RecordForm *m_form = nullptr;
    QLabel *m_photo = nullptr;
    QTableView *m_list = nullptr;
    PhotoPicker m_pickPhoto;
};

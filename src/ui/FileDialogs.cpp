#include "FileDialogs.h"
#include "WindowSize.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

QString &lastFolder()
{
    static QString folder;
    return folder;
}

// A size that shows long names, within the screen.
void fit(QFileDialog &dialog)
{
    resizeWithinScreen(&dialog, {960, 600});
    if (auto *files = dialog.findChild<QTreeView *>()) {
        // The name column takes what the size, date and kind columns leave.
        files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        files->header()->setStretchLastSection(false);
    }
}

QStringList run(QFileDialog &dialog)
{
    fit(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty()) {
        const QFileInfo first(chosen.constFirst());
        lastFolder() = first.isDir() && dialog.fileMode() == QFileDialog::Directory
                           ? first.absoluteFilePath()
                           : first.absolutePath();
    }
    return chosen;
}

} // namespace

namespace FileDialogs {

QString startFolder()
{
    const QString last = lastFolder();
    return !last.isEmpty() && QDir(last).exists() ? last : QDir::homePath();
}

QString openFile(QWidget *parent, const QString &title, const QString &filter)
{
    QFileDialog dialog(parent, title, startFolder(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList chosen = run(dialog);
    return chosen.value(0);
}

QStringList openFiles(QWidget *parent, const QString &title, const QString &filter)
{
    QFileDialog dialog(parent, title, startFolder(), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return run(dialog);
}

QString saveFile(QWidget *parent, const QString &title, const QString &proposed,
                 const QString &filter, QString *chosenFilter)
{
    QFileDialog dialog(parent, title, startFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!proposed.isEmpty())
        dialog.selectFile(QDir(startFolder()).filePath(proposed));
    const QStringList chosen = run(dialog);
    if (chosenFilter && !chosen.isEmpty())
        *chosenFilter = dialog.selectedNameFilter();
    return chosen.value(0);
}

QString folder(QWidget *parent, const QString &title, const QString &start)
{
    QFileDialog dialog(parent, title,
                       !start.isEmpty() && QDir(start).exists() ? start : startFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog).value(0);
}

} // namespace FileDialogs

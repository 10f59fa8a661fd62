#pragma once

#include "ImportBoxes.h"
#include "PersonImport.h"
#include "TerminalFactories.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class Clock;
class DataModule;
class Dialogs;
class ImportFileMappingDialog;
class QPlainTextEdit;
class ProgressStrip;
class QPushButton;
class SmackBioTerminal;

// What both import screens share: one paste box per column, "Veri Aktarımı Başlat", which
// imports the lines one by one with a progress bar while the window keeps painting, and
// "Dosyadan Al", which fills the boxes from a spreadsheet file.
class ImportBoxesDialog : public QDialog
{
    Q_OBJECT
public:
    // The controls the cards are written through, each to the terminals of its family.
    using TerminalMaker = TerminalFactories;
    using FilePicker = std::function<QString(QWidget *parent)>;
    // Shows the column chooser; true when the operator accepted it.
    using MappingRunner = std::function<bool(ImportFileMappingDialog &)>;

    struct Setup
    {
        ImportKind kind;
        QString windowTitle;
        QString header;      // the title strip
        bool closesWhenDone; // the personnel and card import closes after its message
        int boxesPerRow;
    };

    ImportBoxesDialog(DataModule &dm, Dialogs &dialogs, const Clock &clock, TerminalMaker terminal,
                      const Setup &setup, QWidget *parent = nullptr);
    ~ImportBoxesDialog() override;

    // Makes an import screen after the module password; a wrong one ends the program and
    // makes no screen.
    template<typename Screen>
    static std::unique_ptr<Screen> makeScreen(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                                              TerminalMaker terminal, QWidget *parent)
    {
        if (!passGate(dm, dialogs))
            return nullptr;
        return std::make_unique<Screen>(dm, dialogs, clock, std::move(terminal), parent);
    }
    // The same, shown modally.
    template<typename Screen>
    static void openScreen(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                           TerminalMaker terminal, QWidget *parent)
    {
        if (const auto screen = makeScreen<Screen>(dm, dialogs, clock, std::move(terminal), parent))
            screen->exec();
    }

    QPlainTextEdit *box(ImportBox box) const { return m_boxes.value(box); }
    void setFilePicker(FilePicker picker) { m_pickFile = std::move(picker); }
    void setMappingRunner(MappingRunner runner) { m_runMapping = std::move(runner); }

    bool isImporting() const;
    // While lines are being imported the screen cannot be left: every line saved stays, and
    // the operator sees the import through to its end.
    void reject() override;

    // "Dosyadan Al" with a chosen file.
    void fillFromFile(const QString &path);

signals:
    void importFinished();

private:
    static bool passGate(DataModule &dm, Dialogs &dialogs);
    void pickFile();
    void startImport();
    void finish(bool completed, const QString &text);
    void setImporting(bool importing);

    DataModule &m_dm;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    TerminalMaker m_terminal;
    Setup m_setup;
    FilePicker m_pickFile;
    MappingRunner m_runMapping;
    std::unique_ptr<PersonImport> m_import;
    QHash<ImportBox, QPlainTextEdit *> m_boxes;
    ProgressStrip *m_strip;
    QPushButton *m_start;
    QPushButton *m_file;
    QPushButton *m_close;
};

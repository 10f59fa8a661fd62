/*
 * Takes persons as parallel columns of text, one box per field, and imports them through
 * PersonImport. The boxes are filled by pasting or from a file, whose columns the operator first
 * maps to boxes; either way startImport reads what the boxes hold at that moment. The run goes on
 * inside the progress strip, whose running state blocks closing, picking a file and a second
 * start. Once started, a run ends in finish, completed or stopped.
 */
#include "ImportBoxesDialog.h"

#include "AccessibleNames.h"
#include "Clock.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "FileDialogs.h"
#include "FormFields.h"
#include "ImportFile.h"
#include "ImportFileMappingDialog.h"
#include "ImportGate.h"
#include "ImportMapping.h"
#include "PastedLines.h"
#include "ProgressStrip.h"
#include "SmackBioTerminal.h"
#include "WindowSize.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ImportBoxesDialog::ImportBoxesDialog(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                                     TerminalMaker terminal, const Setup &setup, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_dialogs(dialogs)
    , m_clock(clock)
    , m_terminal(std::move(terminal))
    , m_setup(setup)
    , m_pickFile([](QWidget *p) {
        return FileDialogs::openFile(p, u"Dosyadan Al"_s, ImportFile::dialogFilter());
    })
    , m_runMapping([](ImportFileMappingDialog &d) { return d.exec() == QDialog::Accepted; })
{
    setWindowTitle(setup.windowTitle);
    QLabel *title = FormFields::titleStrip(setup.header, this);

    auto *grid = new QGridLayout;
    int index = 0;
    for (const ImportBoxSpec &spec : ImportBoxes::of(setup.kind)) {
        auto *label = new QLabel(spec.caption, this);
        auto *edit = new QPlainTextEdit(this);
        edit->setObjectName(spec.key + u"Edit"_s);
        // Without wrapping, one line of text is one line on screen, so the entries of a person
        // stay level across the boxes.
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Tab would otherwise be typed into the text instead of moving to the next box.
        edit->setTabChangesFocus(true);
        AccessibleNames::label(label, edit);
        // A box takes two grid rows, its label above its editor. With four boxes per row, index 5
        // gives row 2 and column 1: the label lies in row 2, the editor in row 3. boxesPerRow must
        // not be zero.
        const int row = (index / setup.boxesPerRow) * 2;
        const int column = index % setup.boxesPerRow;
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row + 1, column);
        grid->setRowStretch(row + 1, 1);
        m_boxes.insert(spec.box, edit);
        ++index;
    }

    m_strip = new ProgressStrip(u"İşlem Durumu"_s, ProgressStrip::Shown::WhileRunningOrCounted,
                                false, this);
    m_start = FormFields::button(u"startButton"_s, u"Veri Aktarımı Başlat"_s, this);
    m_file = FormFields::button(u"fileButton"_s, u"Dosyadan Al"_s, this);
    m_close = FormFields::button(u"closeButton"_s, u"Kapat"_s, this);
    connect(m_start, &QPushButton::clicked, this, &ImportBoxesDialog::startImport);
    connect(m_file, &QPushButton::clicked, this, &ImportBoxesDialog::pickFile);
    connect(m_close, &QPushButton::clicked, this, &ImportBoxesDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_strip, 1);
    bottom->addWidget(m_file);
    bottom->addWidget(m_start);
    bottom->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);
    resizeWithinScreen(this, {180 * setup.boxesPerRow, 520});
}

ImportBoxesDialog::~ImportBoxesDialog() = default;

bool ImportBoxesDialog::passGate(DataModule &dm, Dialogs &dialogs)
{
    return ImportGate::pass(dm.settings(), dialogs);
}

bool ImportBoxesDialog::isImporting() const
{
    return m_strip->isRunning();
}

void ImportBoxesDialog::reject()
{
    if (!isImporting())
        QDialog::reject();
}

void ImportBoxesDialog::pickFile()
{
    if (isImporting())
        return;
    // An empty path means that nothing was picked; the boxes keep their text.
    const QString path = m_pickFile(this);
    if (!path.isEmpty())
        fillFromFile(path);
}

// Reads the file, lets the operator map its columns, checks the mapping, remembers it and only
// then fills the boxes. Each early return comes before the last two steps, so an unreadable file,
// a cancelled dialog or a refused mapping changes neither the boxes nor the remembered mapping.
void ImportBoxesDialog::fillFromFile(const QString &path)
{
    QString error;
    const std::optional<ImportTable> table = ImportFile::read(path, &error);
    if (!table) {
        m_dialogs.message(Dialogs::Icon::Warning, u"Uyarı"_s, error);
        return;
    }
    AppSettings &settings = m_dm.settings();
    const bool header = ImportMapping::rememberedHeaderRow(settings, m_setup.kind);
    ImportFileMappingDialog mapping(*table, m_setup.kind,
                                    ImportMapping::remembered(settings, m_setup.kind, *table,
                                                              header),
                                    header, this);
    if (!m_runMapping(mapping))
        return;
    if (!ImportMapping::check(*table, m_setup.kind, mapping.map(), mapping.firstRowIsHeader(),
                              &error)) {
        m_dialogs.message(Dialogs::Icon::Warning, u"Uyarı"_s, error);
        return;
    }
    // Comes after the check, so that a mapping that was refused is not offered again for the next
    // file.
    ImportMapping::remember(settings, m_setup.kind, *table, mapping.firstRowIsHeader(),
                            mapping.map());
    const ImportColumns columns = ImportMapping::fill(*table, m_setup.kind, mapping.map(),
                                                      mapping.firstRowIsHeader());
    // Goes over all boxes, not just the mapped ones: a box without a column in the file gets an
    // empty column, so no old lines remain beside the new persons.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        (*it)->setPlainText(pasteText(columns.value(it.key())));
}

void ImportBoxesDialog::startImport()
{
    if (isImporting())
        return;
    ImportColumns columns;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        // Raw text: the plain text turns a non-breaking space into a blank, and a card number
        // such as "1 234<nbsp>567" is read by its non-breaking space.
        columns.insert(it.key(), pastedLines((*it)->document()->toRawText()));
    // Each start makes a new PersonImport, so the count of created persons begins at zero, and the
    // institution and today's date are those of this moment. A terminal whose maker is not set is
    // passed as null.
    m_import = std::make_unique<PersonImport>(m_dm.database(), m_setup.kind,
                                              m_dm.session().activeInstitutionCode, m_clock.today(),
                                              m_terminal.smackBio ? m_terminal.smackBio() : nullptr,
                                              m_terminal.zk ? m_terminal.zk() : nullptr);
    QString error;
    // A refusal here comes before the screen is locked and before importAll, so the operator can
    // correct the boxes and start again.
    if (!m_import->start(columns, &error)) {
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
        return;
    }
    ImportStop stop;
    bool ok = false;
    setImporting(true);
    m_strip->run([&](const Progress &progress) { ok = m_import->importAll(&stop, progress); });
    if (!ok) {
        // Starting again would register the saved persons twice: say how far it got.
        finish(false, u"%1\r%2 personel kaydedildi; bu satır ve sonrakiler kaydedilmedi."_s
                          .arg(stop.text(1, u"kutusu"_s))
                          .arg(m_import->created().size()));
    } else {
        finish(true, m_import->doneText());
    }
}

// Unlocks the screen first, so it is usable once the message is closed. importFinished is emitted
// after a stopped run too, since the persons saved before the stop remain. Only a completed run
// may close the screen; after a stop the boxes stay open with their text.
void ImportBoxesDialog::finish(bool completed, const QString &text)
{
    setImporting(false);
    m_dialogs.message(completed ? Dialogs::Icon::Information : Dialogs::Icon::Critical,
                      completed ? u"Bilgi"_s : u"Hata"_s, text);
    emit importFinished();
    if (completed && m_setup.closesWhenDone)
        accept();
}

void ImportBoxesDialog::setImporting(bool importing)
{
    // Read-only rather than disabled: the text can still be scrolled and selected during the run.
    // as_const keeps the loop from detaching the container.
    for (QPlainTextEdit *edit : std::as_const(m_boxes))
        edit->setReadOnly(importing);
    m_start->setEnabled(!importing);
    m_file->setEnabled(!importing);
    m_close->setEnabled(!importing);
}

#pragma once

#include "ImportMapping.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QTableWidget;

// "Dosyadan Al": the first rows of a file, and for each box the column that fills it.
class ImportFileMappingDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PreviewRows = 10;

    ImportFileMappingDialog(const ImportTable &table, ImportKind kind,
                            const ImportMapping::Map &initial, bool firstRowIsHeader,
                            QWidget *parent = nullptr);

    ImportMapping::Map map() const;
    bool firstRowIsHeader() const;
    // The chooser of one box, for tests: item 0 is "no column", item n column n-1.
    QComboBox *chooser(ImportBox box) const { return m_choosers.value(box); }

private:
    void showPreview();

    const ImportTable &m_table;
    QTableWidget *m_preview;
    QCheckBox *m_header;
    QHash<ImportBox, QComboBox *> m_choosers;
};

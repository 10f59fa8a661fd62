/*
 * Builds a grid of read-only boxes once and refills them from a table model whenever a row is
 * shown. The constructor walks a table of captions, object names and model fields, and m_boxes
 * keeps each box paired with its field. showRow works from that list alone, so an entry added to
 * the table is filled without touching showRow.
 */
#include "PassageDetailsView.h"

#include "AccessibleNames.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

PassageDetailsView::PassageDetailsView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"passageDetails"_s);
    using F = PassageTableModel;
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    // The box is made without a parent and is owned only once the grid takes it, so a box made
    // here must also be added to the grid.
    auto box = [this](const QString &name, PassageTableModel::Field field) {
        auto *edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setReadOnly(true);
        // A whole date ("04.01.2027") stays readable; a narrow window scrolls the panel instead.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u"00.00.00000"_s) + 8);
        m_boxes.append({edit, field});
        return edit;
    };
    auto label = [](const QString &text, QLineEdit *edit) {
        auto *shown = new QLabel(text);
        AccessibleNames::label(shown, edit);
        return shown;
    };

    // Rows of two: a labelled box and either an unlabelled companion or a second labelled box.
    // A companion is known by the passage grid's caption of its column.
    const struct
    {
        QString leftLabel, leftName;
        PassageTableModel::Field leftField;
        QString rightLabel, rightName;
        PassageTableModel::Field rightField;
        bool rightLabelShown;
    } rows[] = {
        {u"İşlem Tarihi"_s, u"tarihEdit"_s, F::Tarih, u"İşlem Adı"_s, u"islemAdEdit"_s, F::IslemAd,
         false},
        {u"Parmak İzi No"_s, u"parmakIziNoEdit"_s, F::ParmakIziNo, u"Adı Soyadı"_s, u"kisiAdEdit"_s,
         F::IlgiliKisiAd, false},
        {u"Telefonu"_s, u"telefonEdit"_s, F::Tel, u"Cep Tel"_s, u"cepTelEdit"_s, F::Tel, true},
        {u"Şirketi"_s, u"sirketEdit"_s, F::Sirketi, u"Departmanı"_s, u"departmanEdit"_s,
         F::Departman, true},
        {u"Bölümü"_s, u"bolumEdit"_s, F::BolumAdi, u"Grubu"_s, u"grupEdit"_s, F::Grubu, true},
        {u"Giriş Tarihi"_s, u"girisTarihiEdit"_s, F::GidisTarihi, u"Giriş Saati"_s,
         u"girisSaatiEdit"_s, F::GelisSaat, true},
    };
    int row = 0;
    for (const auto &p : rows) {
        // Both boxes come before their labels, because label() needs the box it names.
        QLineEdit *left = box(p.leftName, p.leftField);
        QLineEdit *right = box(p.rightName, p.rightField);
        grid->addWidget(label(p.leftLabel, left), row, 0);
        grid->addWidget(left, row, 1);
        if (p.rightLabelShown) {
            grid->addWidget(label(p.rightLabel, right), row, 2);
            grid->addWidget(right, row, 3);
        } else {
            // With no caption on screen, the name is given to screen readers only, and the box
            // spans columns 2 and 3 to fill the label's place too.
            AccessibleNames::name(right, p.rightLabel);
            grid->addWidget(right, row, 2, 1, 2);
        }
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void PassageDetailsView::showRow(const PassageTableModel &model, int row)
{
    for (const Box &b : m_boxes) {
        b.edit->setText(model.text(row, b.field));
        // setText leaves the cursor at the end, which would show the tail of a long text; position
        // 0 shows its beginning.
        b.edit->setCursorPosition(0);
    }
}

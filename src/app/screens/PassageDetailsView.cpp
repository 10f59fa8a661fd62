/*
 * Builds a grid of read-only boxes and refills all of them from one row of a passage model on
 * request. The constructor's box helper records every edit it makes in m_boxes together with its
 * field, so showRow needs to know nothing of the layout. A box added without that helper would
 * stay empty.
 */
#include "PassageDetailsView.h"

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
    // The edit starts without a parent; adding it to the grid hands it to this widget, which then
    // owns it.
    auto box = [this](const QString &name, PassageTableModel::Field field) {
        auto *edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setReadOnly(true);
        m_boxes.append({edit, field});
        return edit;
    };
    auto label = [](const QString &text) { return new QLabel(text); };

    // Rows of two: a labelled box and either an unlabelled companion or a second labelled box.
    grid->addWidget(label(u"İşlem Tarihi"_s), 0, 0);
    grid->addWidget(box(u"tarihEdit"_s, F::Tarih), 0, 1);
    grid->addWidget(box(u"islemAdEdit"_s, F::IslemAd), 0, 2, 1, 2);
    grid->addWidget(label(u"Parmak İzi No"_s), 1, 0);
    grid->addWidget(box(u"parmakIziNoEdit"_s, F::ParmakIziNo), 1, 1);
    grid->addWidget(box(u"kisiAdEdit"_s, F::IlgiliKisiAd), 1, 2, 1, 2);
    const struct
    {
        QString leftLabel, leftName;
        PassageTableModel::Field leftField;
        QString rightLabel, rightName;
        PassageTableModel::Field rightField;
    } pairs[] = {
        {u"Telefonu"_s, u"telefonEdit"_s, F::Tel, u"Cep Tel"_s, u"cepTelEdit"_s, F::Tel},
        {u"Şirketi"_s, u"sirketEdit"_s, F::Sirketi, u"Departmanı"_s, u"departmanEdit"_s,
         F::Departman},
        {u"Bölümü"_s, u"bolumEdit"_s, F::BolumAdi, u"Grubu"_s, u"grupEdit"_s, F::Grubu},
        {u"Giriş Tarihi"_s, u"girisTarihiEdit"_s, F::GidisTarihi, u"Giriş Saati"_s,
         u"girisSaatiEdit"_s, F::GelisSaat},
    };
    // Rows 0 and 1 are placed by hand above, so the four pairs take rows 2 to 5.
    int row = 2;
    for (const auto &p : pairs) {
        grid->addWidget(label(p.leftLabel), row, 0);
        grid->addWidget(box(p.leftName, p.leftField), row, 1);
        grid->addWidget(label(p.rightLabel), row, 2);
        grid->addWidget(box(p.rightName, p.rightField), row, 3);
        ++row;
    }
    // Only the box columns stretch; the labels keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void PassageDetailsView::showRow(const PassageTableModel &model, int row)
{
    for (const Box &b : m_boxes) {
        b.edit->setText(model.text(row, b.field));
        // setText leaves the cursor at the end, which would show the tail of a text longer than
        // its box.
        b.edit->setCursorPosition(0);
    }
}

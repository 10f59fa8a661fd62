#include "PaperReceipt.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

ReportPage page()
{
    ReceiptFigures figures;
    figures.firstName = u"Ayşe"_s;
    figures.lastName = u"Yılmaz"_s;
    figures.loaded = 1250.5;
    figures.spent = 16;
    return ReceiptPrinter::page(u"Kurum"_s, figures,
                                QDateTime(QDate(2026, 12, 20), QTime(21, 49, 43)));
}

} // namespace

class TestPaperReceipt : public QObject
{
    Q_OBJECT
private slots:
    void printing();
};

void TestPaperReceipt::printing()
{
    // On a machine without printers the receipt is quietly not printed.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        QString error;
        QCOMPARE(PaperReceipt::print(page(), &error), ReceiptPrinter::Outcome::NoPrinter);
        QVERIFY(error.isEmpty());
    }

    // A printer that takes the job gets one receipt-sized page.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"fis.pdf"_s));
    QString error;
    QCOMPARE(PaperReceipt::printOn(printer, page(), &error), ReceiptPrinter::Outcome::Printed);
    QCOMPARE(printer.pageLayout().fullRect(QPageLayout::Millimeter).size().toSize(), QSize(80, 90));
    QVERIFY(printer.fullPage()); // placed from the paper's corner, not inside its margins
    QVERIFY(QFileInfo(dir.filePath(u"fis.pdf"_s)).size() > 0);

    // A printer that cannot take it gives the caller a message to show.
    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    broken.setOutputFileName(dir.filePath(u"yok/fis.pdf"_s));
    QCOMPARE(PaperReceipt::printOn(broken, page(), &error), ReceiptPrinter::Outcome::Failed);
    QVERIFY2(error.startsWith(u"Fiş yazdırılamadı"_s), qPrintable(error));
}

QTEST_MAIN(TestPaperReceipt)
#include "tst_paperreceipt.moc"

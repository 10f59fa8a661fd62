#pragma once

#include <QGroupBox>

class QLineEdit;
class QPlainTextEdit;

// The group "Tuvalet Geçiş Hakkı": the day's allowance, used, remaining and the time spent
// inside for the person of the current passage, and the row's KONU and ACIKLAMA.
class AllowancePanelView : public QGroupBox
{
    Q_OBJECT
public:
    explicit AllowancePanelView(QWidget *parent = nullptr);

    void setFigures(const QString &allowance, const QString &used, const QString &remaining,
                    const QString &timeInside);
    void setMemos(const QString &konu, const QString &aciklama);

private:
    QLineEdit *m_allowance;
    QLineEdit *m_used;
    QLineEdit *m_remaining;
    QLineEdit *m_timeInside;
    QPlainTextEdit *m_konu;
    QPlainTextEdit *m_aciklama;
};

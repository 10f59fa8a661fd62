#pragma once

#include <QWidget>

class QPushButton;

// The command bar every record screen shares: first, previous, next, last, new, save, delete and
// exit. Each button emits its own signal. The bar does nothing to data itself: a RecordForm
// connects the signals to the screen's records, whose "Sil" asks its question.
class RecordCommandBar : public QWidget
{
    Q_OBJECT
public:
    explicit RecordCommandBar(QWidget *parent = nullptr);

    // The question of "Sil", for screens that delete outside their records.
    static QString deleteQuestion();

    QPushButton *firstButton() const { return m_first; }
    QPushButton *priorButton() const { return m_prior; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *lastButton() const { return m_last; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *exitButton() const { return m_exit; }

    // Shows where the screen stands, enabling only the moves that lead somewhere and
    // "Kaydet" and "Sil" only with a row.
    void setPosition(int row, int rowCount);

signals:
    void firstRequested();
    void priorRequested();
    void nextRequested();
    void lastRequested();
    void newRequested();
    void saveRequested();
    void deleteRequested();
    void exitRequested();

private:
    QPushButton *addButton(const QString &name, const QString &text, void (RecordCommandBar::*signal)());
    QPushButton *m_first;
    QPushButton *m_prior;
    QPushButton *m_next;
    QPushButton *m_last;
    QPushButton *m_new;
    QPushButton *m_save;
    QPushButton *m_delete;
    QPushButton *m_exit;
};

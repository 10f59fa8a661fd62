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
    // The buttons' texts; some screens name the same commands more briefly.
    struct Captions
    {
        QString first, prior, next, last, add, save, remove, exit;
    };
    static Captions longCaptions();  // "İlk Kayıt" ... "Yeni Kayıt" ...
    static Captions shortCaptions(); // "İlk", "Önce", "Sonra", "Son", "Yeni" ...

    explicit RecordCommandBar(QWidget *parent = nullptr, const Captions &captions = longCaptions());

    // A command of the screen's own, placed before "Çıkış"; the screen connects its click.
    QPushButton *addCommand(const QString &name, const QString &text);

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
    QPushButton *makeButton(const QString &name, const QString &text);
    QPushButton *addButton(const QString &name, const QString &text,
                           void (RecordCommandBar::*signal)());
    QPushButton *m_first;
    QPushButton *m_prior;
    QPushButton *m_next;
    QPushButton *m_last;
    QPushButton *m_new;
    QPushButton *m_save;
    QPushButton *m_delete;
    QPushButton *m_exit;
};

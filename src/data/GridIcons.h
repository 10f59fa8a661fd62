#pragma once

#include <QIcon>
#include <QString>

// Small glyphs of the grids, drawn in code so that no resource file is needed. Made once by the
// model that shows them (pixmaps need the application object to exist).
class GridIcons
{
public:
    GridIcons();

    // "Giriş": a green arrow pointing in; "Çıkış": a blue arrow pointing out.
    QIcon passageKind(const QString &islemTipi) const;
    // A check for the two granted texts (green for an entry, blue for an exit), a red cross for
    // a refusal; no icon for any other text.
    QIcon verdict(const QString &aciklama) const;
    // A green dot for a connected terminal, a red one otherwise.
    QIcon connection(bool connected) const;

private:
    QIcon m_entry;
    QIcon m_exit;
    QIcon m_entryGranted;
    QIcon m_exitGranted;
    QIcon m_refused;
    QIcon m_connected;
    QIcon m_notConnected;
};

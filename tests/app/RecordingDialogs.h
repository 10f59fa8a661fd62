#pragma once

#include "Dialogs.h"

#include <QStringList>

// Dialogs for the sign-in and institution tests: replays queued answers and records every text
// shown, so a test can check what the operator was told.
class RecordingDialogs : public Dialogs
{
public:
    void message(Icon, const QString &, const QString &text) override { shown.append(text); }
    bool askYesNo(Icon, const QString &, const QString &text) override
    {
        shown.append(text);
        return yesNoAnswers.isEmpty() ? false : yesNoAnswers.takeFirst();
    }
    std::optional<QString> inputText(const QString &title, const QString &prompt, bool masked,
                                     const QString &) override
    {
        shown.append(title + u'|' + prompt);
        lastInputMasked = masked;
        if (inputAnswers.isEmpty())
            return std::nullopt;
        return inputAnswers.takeFirst();
    }
    void endProgram() override { ended = true; }

    QStringList shown;
    QList<bool> yesNoAnswers;
    QList<std::optional<QString>> inputAnswers;
    bool lastInputMasked = false;
    bool ended = false;
};

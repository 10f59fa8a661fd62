#pragma once

#include "Dialogs.h"

// Dialogs for a benchmark: questions are answered No, inputs cancelled, and the last message
// kept for the report.
class BenchDialogs : public Dialogs
{
public:
    void message(Icon, const QString &, const QString &text) override { last = text; }
    bool askYesNo(Icon, const QString &, const QString &, Preferred) override { return false; }
    std::optional<QString> inputText(const QString &, const QString &, bool,
                                     const QString &) override
    {
        return std::nullopt;
    }
    void endProgram() override {}

    QString last;
};

#pragma once

#include <QString>

#include <optional>

// Everything the program asks of or tells the person at the desk goes through this interface, so
// that the logic runs headless in tests with scripted answers. The Qt implementation shows real
// message and input boxes; the scripted one (tests/support) replays answers and records what was
// shown.
class Dialogs
{
public:
    enum class Icon { Information, Warning, Critical, Question };

    virtual ~Dialogs() = default;

    // A message with one button, "OK".
    virtual void message(Icon icon, const QString &title, const QString &text) = 0;
    // A message whose one button is "Yes": the screens that confirm a save that way. Where
    // buttons have no words (a console), it is a plain message.
    virtual void messageWithYes(Icon icon, const QString &title, const QString &text)
    {
        message(icon, title, text);
    }
    // Which button of a question Enter presses. No, unless the question offers what a first
    // start needs to go on.
    enum class Preferred { No, Yes };
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(Icon icon, const QString &title, const QString &text,
                          Preferred preferred = Preferred::No)
        = 0;
    // An input box; the typed text is hidden when `masked`. Empty optional when cancelled.
    virtual std::optional<QString> inputText(const QString &title, const QString &prompt,
                                             bool masked, const QString &initial = QString())
        = 0;
    // "The program ends at once": the Qt implementation quits the application without further
    // questions; callers return right after calling it.
    virtual void endProgram() = 0;
};

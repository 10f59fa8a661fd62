/*
 * Builds one style sheet from a single list of editor types and sets it on the application.
 */
#include "EditorStyle.h"

#include <QApplication>
#include <QFont>

using namespace Qt::StringLiterals;

QString editorStyleSheet()
{
    const QString editors = u"QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, "
                            "QDoubleSpinBox, QDateEdit, QTimeEdit, QDateTimeEdit"_s;
    QStringList focused;
    // The state has to follow each type name; written once after the whole list it would apply to
    // the last type alone.
    for (const QString &editor : editors.split(u", "_s))
        focused << editor + u":focus"_s;
    return editors + u" { font-family: \"Cambria\"; font-size: 12px; }\n"_s + focused.join(u", "_s)
           + u" { background-color: rgb(255, 255, 196); }\n"_s;
}

void applyEditorStyle(QApplication &app)
{
    app.setStyleSheet(editorStyleSheet());
}

#pragma once

#include <QString>

// What `velindo --help` says of the options that modes share ("--output", "--from", ...): the
// value's format and meaning, in Turkish.
namespace OptionHelp {

// The description of the value option `name`; `mode` is the first mode that uses it.
QString describe(const QString &name, const QString &mode);
// The name the help shows for the option's value ("gg.aa.yyyy", "KOD", ...).
QString valueName(const QString &name);
// The program's version, as the build declares it.
QString version();

} // namespace OptionHelp

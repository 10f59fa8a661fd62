#pragma once

#include <QString>

// The six guarded terminal data screens.
enum class DeviceScreen { NameSync, UserImport, Transfer, UserDelete, AdminRemoval, Wipe };

// The texts of a screen's frame: caption, hint (empty where it has none), work button, the
// status line at start and the confirmation shown once the module password matched.
struct DeviceScreenTexts
{
    QString caption;
    QString hint;
    QString workButton;
    QString startStatus;
    QString confirmation;
};

const DeviceScreenTexts &deviceScreenTexts(DeviceScreen screen);

#pragma once

#include <QString>

// Which control a guarded screen drives for a terminal, by the registry row's PASSWORD.
enum class DeviceBrand {
    ZkTeco,    // "ZKSOFTWARE", "MAGICPASS"
    SmackBio,  // "SMACKBIO"
    SmackBio2, // "SMACKBIO2": only the name synchronisation talks to it
    Other,     // "GOLDENKEY", "MAGICPASS 2" and any typed code: nothing is contacted
};

DeviceBrand deviceBrand(const QString &password);

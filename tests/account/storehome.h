#pragma once

#include "account/securestore.h"
#include "common/testhome.h"

#include <QString>

// A throw-away user for the protected store: its own HOME, settings file and
// data folder, and its master key (in the test desktop's Secret Service, or in
// the key file when none runs). The machine identity is the test's to set.
// Skips a test whose resets would forget the master key of a person's own keyring.
#define REQUIRE_TEST_KEYRING() \
    do { \
        if (!StoreHome::mayForgetMasterKey()) \
            QSKIP("runs only on the test desktop's own keyring (scripts/test.sh)"); \
    } while (false)

class StoreHome
{
public:
    StoreHome();

    // A store as the program opens it at start-up, on the machine named.
    authcore::SecureStore open() const;
    authcore::SecureStore openOn(const QString &machine) const;

    QString machine = QStringLiteral("4c4c4544004d3510804bb4c04f563232");
    authcore::StoreContext context() const;   // the program's own

    QString settingsPath() const;             // the settings file the store writes
    QString storedText(const QString &key) const;   // a value as kept there
    void setStoredText(const QString &key, const QString &text) const;
    bool holds(const QString &key) const;
    QString dataDir() const;

    // Whether this user's master key has been made (in either place).
    static bool masterKeyKept();

    // Forgets everything of this user: settings, key file, the kept master key.
    void reset() const;
    // Another user of the same machine: the settings stay, the master key goes.
    void forgetMasterKey() const;

    // The master key's place this run must find (TODO_EXPECT_SECRET_SERVICE=0: the file).
    static authcore::MasterKeyPlace expectedPlace();
    // Whether this user's master key may be forgotten: only in the key file
    // or in the test desktop's own keyring (TODO_TEST_KEYRING=1, set by
    // scripts/common.sh start_keyring), never in a person's own.
    static bool mayForgetMasterKey();

private:
    TestHome m_home;
};

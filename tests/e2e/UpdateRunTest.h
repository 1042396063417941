#pragma once
// Whole update runs in the real main window: a loopback update site served by
// http_server.py, a simulated unit, and every message box, dialog and file
// chooser answered by clicking its buttons.

#include "WindowTestSupport.h"

#include "FyxBuilder.h"
#include "HttpTestServer.h"
#include "ModalAnswers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The unit's firmware before an update, and the packages the tests offer.
inline constexpr int16_t kUnitMajor = 1;
inline constexpr int16_t kUnitMinor = 2;
inline constexpr int16_t kUnitBuild = 7;

// The members of the test packages: code at block 10 (more than one piece, so
// the flash runs over several openings of the link) and a database at block 50.
inline constexpr int32_t kCodeBlock = 10;
inline constexpr int32_t kCodeSize = 300000;
inline constexpr int32_t kDatabaseBlock = 50;
inline constexpr int32_t kDatabaseSize = 20000;

class UpdateRunTest : public WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A package of the test members at `version` (stored in the package and
    // in every member), written to `path`; `codeCrc` stores a false CRC.
    static void WritePackage(const QString& path, int16_t major, int16_t minor, int16_t build,
                             std::optional<int32_t> codeCrc = std::nullopt);
    static QByteArray CodeData() { return PatternBytes(kCodeSize, 1); }
    static QByteArray DatabaseData() { return PatternBytes(kDatabaseSize, 2); }

    // A file of the update site ("fw/list_EN.txt").
    void WriteSiteFile(const QString& path, const QByteArray& bytes) const;
    QString SitePath(const QString& path) const { return siteDir.filePath(path); }
    // "@name, version, date, size" and the note lines, as the firmware list holds it.
    QByteArray ListEntry(const QString& name, const QString& version, const QString& date = "2024-03-09",
                         const QStringList& notes = {}) const;
    // The site's location of a file.
    QString SiteLocation(const QString& path) const { return server->Server() + u'/' + path; }

    // Settings with the Internet forced on, the program list at `programList`
    // (the site's list without newer files when empty), the firmware lists at
    // the site's fw/list_??.txt, a recorded download when `fileName` is set,
    // and any `extra` lines.
    void WriteSettingsFor(const QString& programList = {}, bool adminMode = false, const QString& fileName = {},
                          const QString& fileVersion = {}, const QByteArray& extra = {}) const;
    // The unit initialised and plugged in, switching itself on again shortly
    // after a power-down; then the window started and the unit found.
    void StartWithUnit(const QStringList& initOptions = {});
    // One press of the update key; a window still open after a generous limit
    // fails the test and is closed, so a wrong path cannot hang the suite.
    void RunUpdate();

    QString ProgramFile(const QString& name) const { return programFolder + u'/' + name; }
    QStringList ProgramFolderFiles() const;
    // The settings file's "Key = value" value.
    QString SettingsValue(const QString& key) const;
    QByteArray FlashAt(int32_t block, int32_t length) const;
    QString UnitFirmware() const;
    QStringList Said() const { return voice->Said(); }

    QTemporaryDir siteDir;
    std::unique_ptr<HttpTestServer> server;
    testsupport::MessageBoxAnswerer messages;
    testsupport::FormAnswerer confirmations{"ui::frmLumivaneDialog"};
    testsupport::PlainMessageAnswerer plainBoxes;
};

// Prompts of the message windows, one string each.
QStringList Prompts(const QList<testsupport::ShownMessage>& shown);

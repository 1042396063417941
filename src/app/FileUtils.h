#pragma once
// Small services over the platform for the main window's workflows that add
// a rule of their own: closing a window by title, update-location parsing,
// file times and the Internet state. They keep no state of their own. The
// other helpers of this kind are the platform's own (platform::WindowExists,
// platform::ShellOpen, platform::GetDirectoryPart, platform::GetFileNamePart,
// platform::FileExists).

#include <QDateTime>
#include <QString>

#include <cstdint>

// Asks the window showing this title to close, then lets pending events run once
// when there was such a window. True when the request went out; it does not
// wait for the window to close.
bool CloseWindowByTitle(const QString& title);

// Splits an update location "[user:password@]server/path/file" ("\" counts
// as "/"): path starts with "/" and is empty when there is only one "/"; file
// starts with "/". A location without any "/" gives empty parts. A server part
// whose first ":" stands after its "@" (or that has no ":") stays whole.
void SplitURL(const QString& location, QString& user, QString& password, QString& server, QString& path, QString& file);

// Stamps the existing file with `localTime`'s date and time of day, read as
// local time; the access time stays. False when it could not be set.
bool SetFileModifiedTime(const QString& path, const QDateTime& localTime);

// True when the Internet setting says so or a network connection is up; the
// platform is asked either way and its connection flags are stored in `flags`.
bool IsInternetConnected(int16_t& flags);

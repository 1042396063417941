/*
 * Builds a Qt open-file dialog from the NUL-separated filter string and the initial path, flushes
 * pending paints, runs it modally and returns the first selected path.
 */
#include "platform/desktop/OpenDialog.h"

#include "platform/core/MessageLoop.h"
#include "platform/desktop/PathParts.h"
#include "platform/forms/NativeWindow.h"

#include <QFileDialog>
#include <QStringList>

namespace {

// For "Text\0*.txt;*.log\0\0" the split gives Text, *.txt;*.log and two empty parts, producing
// "Text (*.txt *.log)"; the loop ends at the first empty display text or at a text with no pattern
// after it.
QStringList NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QChar(0));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

} // namespace

QString ShowOpenDialog(QWidget* owner, const QString& initialPath, const QString& defaultExtension,
                       const QString& title, const QString& filter)
{
    QFileDialog dialog(owner, title, platform::GetDirectoryPart(initialPath));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultExtension);
    // The display texts already name their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = NameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    const QString name = platform::GetFileNamePart(initialPath);
    if (!name.isEmpty())
        dialog.selectFile(name);
    // winId() forces the dialog's native window to be created before UseScreenColormap is given
    // the dialog.
    dialog.winId();
    platform::UseScreenColormap(dialog);
    // What the windows drew is on the screen before the dialog comes up.
    platform::PaintNow();
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string should an accepted dialog report no files.
    return dialog.selectedFiles().value(0);
}

/*
 * Shows an Open or Save dialog and brings its result into the form of the classic dialog request,
 * with names cut to a fixed length. ShowOpen and ShowSave share one routine, which asks the active
 * test script when there is one and the Qt dialog otherwise. Both ways yield a path, and an empty
 * path means Cancel. The scripts form a chain, each remembering the one that was active before it.
 */
#include "client/core/FileDlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace qemm {

namespace {
FileDlgScript* g_script = nullptr;
} // namespace

FileDlg::FileDlg() { m_filters.AddFilter(QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")); }

// A new object gives "All Files (*.*)", zero, "*.*", zero, and the closing zero.
QString FileDlg::filterText() const
{
    QString text;
    for (const auto& f : m_filters.items())
        text += f.first + QChar(0) + f.second + QChar(0);
    return text + QChar(0);
}

bool FileDlg::ShowOpen(QWidget* owner) { return show(owner, false); }
bool FileDlg::ShowSave(QWidget* owner) { return show(owner, true); }

bool FileDlg::show(QWidget* owner, bool save)
{
    // The request's buffers hold 255 characters and end at their first zero character.
    const auto buffered = [](const QString& text) {
        // Cut to length first, then at the first zero: "a.txt", zero, "b" becomes "a.txt".
        QString t = text.left(kBufferChars);
        const qsizetype zero = t.indexOf(QChar(0));
        return zero >= 0 ? t.left(zero) : t;
    };
    QString proposed = buffered(FileName);

    QString chosen;
    if (FileDlgScript* script = FileDlgScript::active()) {
        FileDlgRecord record;
        record.save = save;
        record.title = Title;
        for (const auto& f : m_filters.items())
            record.patterns << f.second;
        record.proposedName = proposed;
        chosen = script->take(record);
    } else {
        // exec runs an event loop in which the owner, and the dialog with it, can be destroyed;
        // the guarded pointer is therefore tested again afterwards.
        QPointer<QFileDialog> dialog = new QFileDialog(owner, Title, InitDir);
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(save ? QFileDialog::AnyFile
                                 : ((Flags & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
        // The caller asks its own question before it overwrites a file.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        QStringList nameFilters;
        // Qt reads the pattern from the parentheses, so it is added where the description lacks
        // it: "Text" with "*.txt" becomes "Text (*.txt)".
        for (const auto& f : m_filters.items())
            nameFilters << (f.first.contains(f.second) ? f.first : f.first + QStringLiteral(" (") + f.second + QLatin1Char(')'));
        dialog->setNameFilters(nameFilters);
        // FilterIndex counts from 1; 0 or a number past the list leaves the dialog's own choice.
        if (FilterIndex > 0 && FilterIndex <= nameFilters.size())
            dialog->selectNameFilter(nameFilters.at(FilterIndex - 1));
        if (!DefExt.isEmpty())
            dialog->setDefaultSuffix(DefExt);
        if (!proposed.isEmpty())
            dialog->selectFile(proposed);
        const bool accepted = dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty();
        if (dialog) {
            if (accepted)
                chosen = dialog->selectedFiles().constFirst();
            // Taken over after Cancel too, as long as the dialog still exists.
            const qsizetype index = nameFilters.indexOf(dialog->selectedNameFilter());
            if (index >= 0)
                FilterIndex = qint32(index + 1);
            delete dialog;
        }
    }

    if (chosen.isEmpty()) {
        m_cancelled = true;
        FileName = proposed;
        FileTitle = buffered(FileTitle);
        return false;
    }
    FileName = buffered(chosen);
    // Taken from the shortened path, so the two fields agree.
    FileTitle = QFileInfo(FileName).fileName();
    return true;
}

FileDlgScript::FileDlgScript() : m_previous(g_script) { g_script = this; }

FileDlgScript::~FileDlgScript()
{
    // Scripts should end in the reverse order of their creation, since each restores its
    // predecessor only while it is the active one.
    if (g_script == this)
        g_script = m_previous;
}

FileDlgScript& FileDlgScript::choose(const QString& path)
{
    m_queue.append(path);
    return *this;
}

FileDlgScript* FileDlgScript::active() { return g_script; }

QString FileDlgScript::take(FileDlgRecord record)
{
    // Recorded as well as counted, so a test can see which dialog had no answer.
    if (m_queue.isEmpty()) {
        ++m_failures;
        m_dialogs.append(record);
        return {};
    }
    record.chosen = m_queue.takeFirst();
    m_dialogs.append(record);
    return record.chosen;
}

} // namespace qemm

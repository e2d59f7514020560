#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The file dialogs of the client: FileDlg holds a dialog's settings and shows the system's Open
// or Save dialog, Filters its list of file types; FileDlgScript answers the dialogs in tests.
namespace qemm {

// An ordered list of file types: (description, pattern) pairs.
class Filters {
public:
    void Clear() { m_items.clear(); }
    void AddFilter(const QString& description, const QString& pattern) { m_items.append({description, pattern}); }
    int Count() const { return int(m_items.size()); }
    const QList<QPair<QString, QString>>& items() const { return m_items; }

private:
    QList<QPair<QString, QString>> m_items;
};

// One Open or Save dialog. A new object offers "All Files (*.*)"; once a dialog was closed
// without a choice, Cancelled stays true for the object's life, so each dialog takes a new one.
class FileDlg {
public:
    // The option flags of the classic dialog request (file must exist, share-aware, explorer
    // style, long names).
    static constexpr qint32 kDefaultFlags = 0x285000;
    static constexpr qint32 kFileMustExist = 0x1000;
    // The longest file name the dialog's buffer holds.
    static constexpr int kBufferChars = 255;

    FileDlg();

    QString Title;
    QString InitDir;
    QString DefExt;
    qint32 FilterIndex = 0;
    qint32 Flags = kDefaultFlags;
    QString FileName;
    QString FileTitle;

    Filters& filters() { return m_filters; }
    bool Cancelled() const { return m_cancelled; }

    // Shows the dialog owned by the window; true when a file was chosen (FileName is then its
    // full path and FileTitle its name without folder).
    bool ShowOpen(QWidget* owner);
    bool ShowSave(QWidget* owner);

    // The filter text of the classic request: each description and pattern followed by a zero
    // character, one more zero at the end.
    QString filterText() const;

private:
    bool show(QWidget* owner, bool save);

    Filters m_filters;
    bool m_cancelled = false;
};

// One dialog as it was asked.
struct FileDlgRecord {
    bool save = false;
    QString title;
    QStringList patterns;
    QString proposedName;
    QString chosen; // empty when it was cancelled
};

// A scripted answerer for tests: while it exists no dialog opens; each dialog takes the next
// queued answer (a path, or an empty text for Cancel) and is recorded. A dialog with no answer
// left is cancelled and counted as a failure. The newest script is the active one.
class FileDlgScript {
public:
    FileDlgScript();
    ~FileDlgScript();
    FileDlgScript(const FileDlgScript&) = delete;
    FileDlgScript& operator=(const FileDlgScript&) = delete;

    FileDlgScript& choose(const QString& path);
    FileDlgScript& cancel() { return choose(QString()); }

    const QList<FileDlgRecord>& dialogs() const { return m_dialogs; }
    int pendingAnswers() const { return int(m_queue.size()); }
    int failures() const { return m_failures; }

    static FileDlgScript* active();
    QString take(FileDlgRecord record);

private:
    QStringList m_queue;
    QList<FileDlgRecord> m_dialogs;
    int m_failures = 0;
    FileDlgScript* m_previous = nullptr;
};

} // namespace qemm

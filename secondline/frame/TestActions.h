#pragma once

#include <QString>

// The main window's routines around one test: the welcome page's content, the member's used
// tests and the deletion of a result, a test's information page with its comments and buttons,
// the reading of the test's pack and the start of a test. installTestActions() puts them behind
// the action names the main window's dispatcher runs.
namespace zub {

void installTestActions();

// --- Welcome page and my tests ---
QString TestTopList();
void GetMyTestList();
void UserCmd_OutlogDel(qint32 id);
// The my-tests pane: a link with "tabout." opens the test's page; the blank page gets the text
// shown before a login, any other page an empty body.
void mdocDocument_MyList_onclick(const QString& outerHtml);
void WBMyList_DocumentComplete(const QString& address);

// --- Test information page ---
void TestUrlToIndex(const QString& outerHtml);
void TestDllLoad(qint32 id);
void TestInfoShow(qint32 id);
void NoteListShow(qint32 id, int page, const QString& target);
void TestCmdSet(qint32 id);

// --- Test pack and start ---
// The test's definition page from its pack, its pictures written into the page folder; empty
// when the pack cannot be read (the error path asks about the new version).
QString CreateTestXML(qint32 id, const QString& code);
// The start command: the test's id from the page's start (or again) button, else `fallbackId`.
void UserCmd_TestStart(const QString& fallbackId = {});
bool TestStart(qint32 id);
bool TestStart_New(qint32 id, qint32 step, const QString& answers);

} // namespace zub

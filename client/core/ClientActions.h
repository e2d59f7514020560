#pragma once

#include <QString>

// Client-wide actions the windows share: releasing the library's objects, and hiding and
// showing the client's windows around a foreground task.
namespace qemm {

// Deletes every file of the program folder that matches a wildcard pattern ("*.ads");
// errors are ignored.
void DelFile(const QString& pattern);

// Releases the download object, the test library object and the language object, and deletes
// the leftover "*.ads" files. Errors are ignored.
void ReleaseAll();
// The test library object's release, installed by the step that creates one.
void setTestObjectRelease(void (*release)());

// Hides every visible window of the library except the named one, marking it "hidden".
void HideForms(const QString& name, bool flag);
// Shows the windows marked "hidden" (and a hidden in-program browser window) again.
void ReShowForms();

// The mark HideForms leaves in a window's Tag.
inline constexpr const char* kHiddenTag = "hidden";

} // namespace qemm

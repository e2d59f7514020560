#pragma once

#include <QString>

// The member's favourite pages, kept as a bookmarks file (the HTML bookmark form every browser
// imports) in the per-user data folder.
namespace pilo {

QString favoritesFile();
// Adds the page with its title (the address when the title is empty); an address already kept
// is not added again. False when the file cannot be written.
bool addFavorite(const QString& address, const QString& title);

} // namespace pilo
